// The hot-spare disk groups of an array.

#include "VELDARO_StorageRedundancySet_Resource.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {
// Low byte of a disk's status that marks a slot with no disk; such entries are skipped.
constexpr unsigned DISK_ABSENT = 2;
constexpr std::uint8_t USAGE_DEDICATED_SPARE = 10;
// The dedicated RAID group value of a spare tied to no group. It is still a valid index into
// handled, which has 0x10000 entries.
constexpr std::uint16_t NO_GROUP = 0xFFFF;
}  // namespace

VELDARO_StorageRedundancySet_Resource::~VELDARO_StorageRedundancySet_Resource()
{
    Instance_Provider_Frame::destroyAll(_list);
}

// Builds one set with no HSRLUN first, then one per RAID group that has a present dedicated spare.
// A nonzero first-check result is returned unchanged before anything is built. After a later
// failure, sets already appended stay in _list and the destructor frees them.
int VELDARO_StorageRedundancySet_Resource::createStorageRedundancySet()
{
    VELDARO_StorageRedundancySet* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;

        made = Instance_Provider_Frame::newInstance<VELDARO_StorageRedundancySet>();
        if (setStorageRedundancySet(made, nullptr) != 0) {
            destroy(made);
            return 1;
        }
        _list.append(made);
        // Cleared after each append so the catch below never destroys an instance the list already
        // owns.
        made = nullptr;

        // One flag per possible 16-bit RAID group number, so several spares dedicated to one group
        // yield a single set.
        std::vector<bool> handled(0x10000, false);
        // A dedicated spare has both spare bits: the image's list of disks
        // with a spare bit holds them all, in table order.
        const std::vector<int>* spares = table.getSpareDiskIndexes();
        // Without the image's spare list, every disk table index is scanned and the status and
        // usage checks below do the filtering.
        const std::size_t count = spares ? spares->size() : static_cast<std::size_t>(DISK_TABLE_SIZE);
        for (std::size_t at = 0; at < count; ++at) {
            const int d = spares ? (*spares)[at] : static_cast<int>(at);
            // The list is in table order, so the first index past the disk table ends the scan.
            if (d >= DISK_TABLE_SIZE)
                break;
            if ((table.getDiskStatus(d) & 0xFF) == DISK_ABSENT || table.getDiskUsage(d) != USAGE_DEDICATED_SPARE)
                continue;
            const std::uint16_t rlun = table.getDiskDedicatedHSRlun(d);
            // A spare dedicated to no RAID group, or to one the array does
            // not have, stands by for no set.
            if (handled[rlun] || rlun == NO_GROUP || table.searchRlunFromRluTable(rlun) < 0)
                continue;
            char text[16];
            // The group number as decimal text: 7 gives "7". It becomes HSRLUN and, read back with
            // atoi, the key digits.
            std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(rlun));
            made = Instance_Provider_Frame::newInstance<VELDARO_StorageRedundancySet>();
            if (setStorageRedundancySet(made, text) != 0) {
                destroy(made);
                return 1;
            }
            _list.append(made);
            made = nullptr;
            handled[rlun] = true;
        }
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// A null rlun makes the array-wide set keyed "VELDARO:SRS_" plus the storage, with no HSRLUN.
// Otherwise rlun 7 gives "VELDARO:SRS0007_" plus the storage, and numbers over four digits print
// in full.
int VELDARO_StorageRedundancySet_Resource::setStorageRedundancySet(VELDARO_StorageRedundancySet* made,
                                                                   const char* rlun)
{
    try {
        if (!made) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        if (rlun) {
            char id[32];
            std::snprintf(id, sizeof id, "VELDARO:SRS%04d_", std::atoi(rlun));
            made->InstanceID.set(concat(id, _storage));
            made->HSRLUN.set(rlun);
        } else {
            made->InstanceID.set(concat("VELDARO:SRS_", _storage));
        }
        made->Caption.set("Hot Spared Disk Group");
        made->Description.set("Hot Spared Disk Group");
        made->ElementName.set("Hot Spared Disk Group");
        made->RedundancyStatus.set(2);
        Array<uint16> type;
        type.append(5);
        made->TypeOfSet.set(type);
        made->MinNumberNeeded.set(0);
        made->MaxNumberSupported.set(0);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
