#pragma once
// The blocks of the member disks of each RAID group entry, below the
// block's maximum count. Built once per table image: the primordial pool's
// allocation to every RAID pool adds up each group's disks slot by slot.

#include <cstdint>
#include <vector>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Raid_Disk_Blocks : public Table_Image_Index<Raid_Disk_Blocks> {
public:
    explicit Raid_Disk_Blocks(const VELDARO_RefTable& table);

    // The blocks of group entry rlu (read from the tables outside the count).
    std::uint64_t blocks(const VELDARO_RefTable& table, int rlu) const;

    // The same read from the tables, without an index.
    static std::uint64_t read(const VELDARO_RefTable& table, int rlu);

private:
    std::vector<std::uint64_t> _blocks;
};

}  // namespace cimple
