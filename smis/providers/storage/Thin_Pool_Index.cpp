/*
 * Collects, in table order, each thin pool index with a nonzero member disk count that is not a
 * tiering sub-pool.
 */
#include "Thin_Pool_Index.h"

#include "Table_Entries.h"

namespace cimple {

Thin_Pool_Index::Thin_Pool_Index(const VELDARO_RefTable& table)
    : Table_Image_Index(table)
{
    for (int i = 0; i < Table_Entries::THIN_POOLS; ++i)
        if (table.getTppMemDiskCnt(i) != 0 && !table.isLayerixSubPool(i))
            _pools.push_back(i);
}

}  // namespace cimple
