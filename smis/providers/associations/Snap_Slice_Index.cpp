/*
 * Sorts the volume entries of LU types 4 and 7 into two lists in table order, once per table
 * image. ofType hands back the list for a requested type, or null.
 */
#include "Snap_Slice_Index.h"

namespace cimple {

Snap_Slice_Index::Snap_Slice_Index(const VELDARO_RefTable& table) : Table_Image_Index(table)
{
    const int slus = static_cast<int>(table.getSLUMaxCount());
    for (int i = 0; i < slus; ++i) {
        const std::uint8_t luType = table.getLuType(i);
        if (luType == LU_SNAPSHOT)
            _snapshots.push_back(i);
        else if (luType == LU_SNAP_DATA_POOL)
            _snapDataPools.push_back(i);
    }
}

const std::vector<int>* Snap_Slice_Index::ofType(std::uint8_t luType) const
{
    if (luType == LU_SNAPSHOT)
        return &_snapshots;
    if (luType == LU_SNAP_DATA_POOL)
        return &_snapDataPools;
    return nullptr;
}

}  // namespace cimple
