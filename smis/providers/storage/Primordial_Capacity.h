#pragma once
// The raw capacity of an array's disks, in blocks: those that belong to RAID
// groups and those still free. Built once per table image (and its bounds)
// and shared by every reader of that image, so that the primordial pool of
// an array costs the same whatever its number of disks.

#include <cstdint>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Primordial_Capacity : public Table_Image_Index<Primordial_Capacity> {
public:
    explicit Primordial_Capacity(const VELDARO_RefTable& table);

    // Saturated sums of the blocks of the disks in use and of the free ones.
    std::uint64_t usedBlocks() const { return _used; }
    std::uint64_t freeBlocks() const { return _free; }

private:
    std::uint64_t _used = 0, _free = 0;
};

}  // namespace cimple
