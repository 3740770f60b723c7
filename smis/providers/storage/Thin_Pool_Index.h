#pragma once
// The thin pool table entries in use that are not tiering sub-pools (member
// disk count not 0), in table order: the entries of which the thin pool,
// thin extent and thin free extent builders can make an instance. Built
// once per table image and shared by every reader of that image, so that
// an array without thin pools answers them without a walk of the table.

#include <vector>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Thin_Pool_Index : public Table_Image_Index<Thin_Pool_Index> {
public:
    explicit Thin_Pool_Index(const VELDARO_RefTable& table);

    const std::vector<int>& pools() const { return _pools; }

private:
    std::vector<int> _pools;
};

}  // namespace cimple
