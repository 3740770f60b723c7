// The distinct disk products of an array.

#include "VELDARO_DiskProduct_Resource.h"

#include "Disk_Product_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

// Builds one product for each entry Disk_Product_Index returns, appending each to _list as it is
// made.
int VELDARO_DiskProduct_Resource::createDiskProduct()
{
    VELDARO_DiskProduct* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        // Without an index the build fails and is logged; an index with no products returns 0 and
        // builds nothing.
        const auto index = Disk_Product_Index::of(table);
        if (!index) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        for (const Disk_Product_Index::Product& p : index->products()) {
            const String product(p.product.c_str());
            made = Instance_Provider_Frame::newInstance<VELDARO_DiskProduct>();
            made->Caption.set("Disk Product");
            made->Description.set("Disk Product");
            made->ElementName.set(product);
            // For product "P" on storage "S", Name is "P_S", which keeps products of different
            // arrays apart.
            made->Name.set(concat(product, "_", _storage));
            made->IdentifyingNumber.set(product);
            made->Vendor.set(String(p.vendor.c_str()));
            made->Version.set(String(p.revision.c_str()));
            _list.append(made);
            made = nullptr;
        }
        return 0;
    } catch (...) {
        // Products already appended stay in _list; only the one under construction is destroyed.
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
