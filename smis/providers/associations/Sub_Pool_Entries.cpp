/*
 * Resolves each tiering pool's sub-pool numbers to thin-pool entries once per table image. It uses
 * a map from pool number to the first in-use thin-pool entry instead of a table search per number.
 * read() builds the same list by searching on each call.
 */
#include "Sub_Pool_Entries.h"

#include <cstdint>
#include <unordered_map>

#include "Table_Entries.h"

namespace cimple {

Sub_Pool_Entries::Sub_Pool_Entries(const VELDARO_RefTable& table)
    : Table_Image_Index(table), _entries(static_cast<std::size_t>(Table_Entries::LAYERIX_POOLS))
{
    // The first entry in use of each pool number, as the search finds it.
    std::unordered_map<std::uint16_t, int> first;
    // try_emplace keeps the first entry for a number: if entries 3 and 8 both carry number 12, 12
    // maps to 3.
    for (int tpp = 0; tpp < Table_Entries::THIN_POOLS; ++tpp)
        if (table.getTppMemDiskCnt(tpp) != 0)
            first.try_emplace(table.getTppPoolNumber(tpp), tpp);
    for (int lxrp = 0; lxrp < Table_Entries::LAYERIX_POOLS; ++lxrp) {
        std::vector<int>& entries = _entries[static_cast<std::size_t>(lxrp)];
        for (int j = 0; j < table.getLxrpSubPoolCnt(lxrp); ++j) {
            const auto found = first.find(table.getLxrpSubPoolNumber(lxrp, j));
            // A number that no in-use entry carries is left out, so the list may be shorter than
            // the sub-pool count.
            if (found != first.end())
                entries.push_back(found->second);
        }
    }
}

const std::vector<int>& Sub_Pool_Entries::entries(int lxrp) const
{
    static const std::vector<int> none;
    return lxrp >= 0 && static_cast<std::size_t>(lxrp) < _entries.size() ? _entries[static_cast<std::size_t>(lxrp)]
                                                                          : none;
}

std::vector<int> Sub_Pool_Entries::read(const VELDARO_RefTable& table, int lxrp)
{
    std::vector<int> out;
    for (int j = 0; j < table.getLxrpSubPoolCnt(lxrp); ++j) {
        const int tpp = table.searchPoolNoFromTppTable(table.getLxrpSubPoolNumber(lxrp, j));
        if (tpp >= 0)
            out.push_back(tpp);
    }
    return out;
}

}  // namespace cimple
