#include "Primordial_Capacity.h"

#include "Pool_Capacity.h"
#include "Table_Entries.h"

namespace cimple {

namespace {
constexpr std::uint32_t DISK_ITEM_ID = 0x80000000u;
}

Primordial_Capacity::Primordial_Capacity(const VELDARO_RefTable& table)
    : Table_Image_Index(table)
{
    for (int d = 0; d < Table_Entries::DISKS; ++d) {
        if ((table.getDiskStatus(d) & 0xFF) == 2)
            continue;  // slot without a disk
        // An image without a disk table leaves its entries zero: an entry
        // whose item id is not a disk's holds no disk either.
        if ((table.getDiskItemId(d) & 0xFF000000u) != DISK_ITEM_ID)
            continue;
        const std::uint64_t blocks =
            (table.getDiskUsage(d) & 0x02) ? table.getDiskWholeBlockCount(d) : table.getDiskBlockCount(d);
        if (table.checkPluInUse(table.getDiskDlun(d), table.getDiskPlun(d)))
            _used = Pool_Capacity::sum(_used, blocks);
        else
            _free = Pool_Capacity::sum(_free, blocks);
    }
}

}  // namespace cimple
