#pragma once
// The distinct disk products (product id, vendor id, revision) of an array,
// in the order of the first disk of each: built once per table image (and
// its bounds) and shared by every reader of that image, so that answering
// the products costs by their number instead of reading the texts of every
// disk on each request.

#include <string>
#include <vector>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Disk_Product_Index : public Table_Image_Index<Disk_Product_Index> {
public:
    struct Product {
        std::string product, vendor, revision;
    };

    explicit Disk_Product_Index(const VELDARO_RefTable& table);

    const std::vector<Product>& products() const { return _products; }

private:
    std::vector<Product> _products;
};

}  // namespace cimple
