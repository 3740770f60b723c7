/*
 * Sums each RAID group entry's member disk blocks once per table image and serves lookups from
 * that vector. Entries outside it are summed afresh by the static read, which the constructor also
 * uses.
 */
#include "Raid_Disk_Blocks.h"

#include "Disk_Entry.h"
#include "RAID_Group_Walk.h"

namespace cimple {

Raid_Disk_Blocks::Raid_Disk_Blocks(const VELDARO_RefTable& table) : Table_Image_Index(table)
{
    // A negative maximum count reserves nothing and adds no entry.
    const int count = static_cast<int>(table.getRLUMaxCount());
    _blocks.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int rlu = 0; rlu < count; ++rlu)
        _blocks.push_back(read(table, rlu));
}

std::uint64_t Raid_Disk_Blocks::blocks(const VELDARO_RefTable& table, int rlu) const
{
    if (rlu >= 0 && static_cast<std::size_t>(rlu) < _blocks.size())
        return _blocks[static_cast<std::size_t>(rlu)];
    return read(table, rlu);
}

std::uint64_t Raid_Disk_Blocks::read(const VELDARO_RefTable& table, int rlu)
{
    using Group = RAID_Group_Walk;
    std::uint64_t blocks = 0;
    for (int j = 0; j < Group::memberCount(table, rlu); ++j) {
        const int dlu = Group::memberDlu(table, rlu, j);
        // A negative member index skips the slot walk, and a negative slot disk adds nothing.
        for (int slot = 0; dlu >= 0 && slot < Group::DISK_SLOTS; ++slot) {
            const int disk = Group::slotDisk(table, dlu, slot);
            if (disk >= 0)
                blocks += Disk_Entry::blockCount(table, disk);
        }
    }
    return blocks;
}

}  // namespace cimple
