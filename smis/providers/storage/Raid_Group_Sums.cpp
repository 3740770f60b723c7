/*
 * For each group below the table's RLU count, stores the slice block total and the member disk
 * count once, since each walks the group's slots. For any index outside that range, the accessors
 * read the table directly.
 */
#include "Raid_Group_Sums.h"

namespace cimple {

Raid_Group_Sums::Raid_Group_Sums(const VELDARO_RefTable& table) : Table_Image_Index(table)
{
    const int count = static_cast<int>(table.getRLUMaxCount());
    // A count of 0 or less reserves nothing, and the loop adds no group.
    _sums.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int rlu = 0; rlu < count; ++rlu)
        _sums.push_back({table.getTotalSlbaCount(rlu), table.getRaidDiskCount(rlu)});
}

std::uint64_t Raid_Group_Sums::sliceBlocks(const VELDARO_RefTable& table, int rlu) const
{
    return holds(rlu) ? _sums[static_cast<std::size_t>(rlu)].sliceBlocks : table.getTotalSlbaCount(rlu);
}

int Raid_Group_Sums::memberDisks(const VELDARO_RefTable& table, int rlu) const
{
    return holds(rlu) ? _sums[static_cast<std::size_t>(rlu)].memberDisks : table.getRaidDiskCount(rlu);
}

}  // namespace cimple
