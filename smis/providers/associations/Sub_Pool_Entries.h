#pragma once
// The thin-pool entries of each tiering pool's sub-pools, in the order the
// tiering pool lists them: a listed pool number names the first thin-pool
// entry in use (member disk count not 0) that carries it, and a number no
// entry carries is left out. Built once per table image: the pool
// allocations look them up for every tiering pool, and a search per number
// scans the whole thin-pool table.

#include <vector>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Sub_Pool_Entries : public Table_Image_Index<Sub_Pool_Entries> {
public:
    explicit Sub_Pool_Entries(const VELDARO_RefTable& table);

    // The entries of tiering pool entry lxrp (none outside the table).
    const std::vector<int>& entries(int lxrp) const;

    // The same read from the tables, without an index.
    static std::vector<int> read(const VELDARO_RefTable& table, int lxrp);

private:
    std::vector<std::vector<int>> _entries;
};

}  // namespace cimple
