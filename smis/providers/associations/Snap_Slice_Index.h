#pragma once
// The volume-table entries of the snapshot volumes (LU type 4) and of the
// snap data pool volumes (LU type 7), whatever their status, in table order
// below the block's maximum count. Built once per table image: the pool
// allocations pair every snap data pool with them, where a walk over every
// volume entry per pool cost more than the pairs.

#include <cstdint>
#include <vector>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Snap_Slice_Index : public Table_Image_Index<Snap_Slice_Index> {
public:
    static constexpr std::uint8_t LU_SNAPSHOT = 4;
    static constexpr std::uint8_t LU_SNAP_DATA_POOL = 7;

    explicit Snap_Slice_Index(const VELDARO_RefTable& table);

    // The entries of LU type 4 or 7; null for any other type.
    const std::vector<int>* ofType(std::uint8_t luType) const;

private:
    std::vector<int> _snapshots, _snapDataPools;
};

}  // namespace cimple
