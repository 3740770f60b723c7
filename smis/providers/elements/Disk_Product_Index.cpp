#include "Disk_Product_Index.h"

#include <unordered_set>

#include "Table_Entries.h"

namespace cimple {

Disk_Product_Index::Disk_Product_Index(const VELDARO_RefTable& table)
    : Table_Image_Index(table)
{
    // Entries that hold a disk, in table order (every entry when the list
    // could not be made; empty slots are then skipped by their status).
    const std::vector<int>* occupied = table.getOccupiedDiskIndexes();
    std::vector<int> all;
    if (!occupied) {
        for (int i = 0; i < Table_Entries::DISKS; ++i)
            if ((table.getDiskStatus(i) & 0xFF) != 2)
                all.push_back(i);
        occupied = &all;
    }
    // Products are told apart by "product.vendor.revision".
    std::unordered_set<std::string> seen;
    VELDARO_RefTable::Text product, vendor, revision;
    for (const int i : *occupied) {
        if (i < 0 || i >= Table_Entries::DISKS)
            continue;
        table.getDiskProductId(i, product);
        table.getDiskVenderId(i, vendor);
        table.getDiskRevision(i, revision);
        std::string key = std::string(product.get()) + "." + vendor.get() + "." + revision.get();
        if (seen.insert(std::move(key)).second)
            _products.push_back(Product{product.get(), vendor.get(), revision.get()});
    }
}

}  // namespace cimple
