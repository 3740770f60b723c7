#pragma once
// The sums a RAID pool is built from that walk every slot of its group
// entry: the blocks of the group's slices and the count of its member
// disks. Built once per table image: every RAID pool of an enumeration
// reads them, each a walk over hundreds of slots.

#include <cstdint>
#include <vector>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Raid_Group_Sums : public Table_Image_Index<Raid_Group_Sums> {
public:
    explicit Raid_Group_Sums(const VELDARO_RefTable& table);

    // getTotalSlbaCount and getRaidDiskCount of group entry rlu (read from
    // the tables outside the count).
    std::uint64_t sliceBlocks(const VELDARO_RefTable& table, int rlu) const;
    int memberDisks(const VELDARO_RefTable& table, int rlu) const;

private:
    struct Sums {
        std::uint64_t sliceBlocks;
        int memberDisks;
    };
    bool holds(int rlu) const { return rlu >= 0 && static_cast<std::size_t>(rlu) < _sums.size(); }

    std::vector<Sums> _sums;
};

}  // namespace cimple
