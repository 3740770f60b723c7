#include "Disk_Product_Index.h"

#include <unordered_set>

#include "Disk_Entry.h"

namespace cimple {

Disk_Product_Index::Disk_Product_Index(const VELDARO_RefTable& table)
    : Table_Image_Index(table)
{
    // Products are told apart by "product.vendor.revision", in the table
    // order of the entries that hold a disk.
    std::unordered_set<std::string> seen;
    VELDARO_RefTable::Text product, vendor, revision;
    Disk_Entry::eachOccupied(table, [&](int i) {
        table.getDiskProductId(i, product);
        table.getDiskVenderId(i, vendor);
        table.getDiskRevision(i, revision);
        std::string key = std::string(product.get()) + "." + vendor.get() + "." + revision.get();
        if (seen.insert(std::move(key)).second)
            _products.push_back(Product{product.get(), vendor.get(), revision.get()});
    });
}

}  // namespace cimple
