// One thin-provisioning pool with its capacity from the status table and
// its usage alarm.

#include "VELDARO_ThinProvisioningPool_Resource.h"

#include <cstdio>
#include <cstdlib>

#include "Instance_Provider_Frame.h"
#include "Pool_Capacity.h"
#include "RefTable_Text.h"
#include "SMIS_CMTAccess.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"
#include "Key_Pattern.h"

namespace cimple {

// The caller's pointer is cleared first, so it stays null on every path that builds nothing.
// onOwnView is handed _storage and a lambda that runs the three-argument overload on the table it
// is given, and its status is returned unchanged.
int VELDARO_ThinProvisioningPool_Resource::createInstance(VELDARO_ThinProvisioningPool*& instance, int tppIndex)
{
    instance = nullptr;
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createInstance(instance, tppIndex, table); });
}

int VELDARO_ThinProvisioningPool_Resource::createInstance(VELDARO_ThinProvisioningPool*& instance, int tppIndex,
    const VELDARO_RefTable& table)
{
    // Cleared again so a caller that already holds a view also sees null on each early return.
    instance = nullptr;
    VELDARO_ThinProvisioningPool* made = nullptr;
    try {
        // inUse checks the index range before any table getter runs, so an out-of-range index
        // never reaches the reads below.
        if (!inUse(table, tppIndex))
            return 0;  // out of the table, unused entry, or a tiering sub-pool
        const std::uint8_t level = table.getTppRaidLevel(tppIndex);
        const std::uint16_t pool = table.getTppPoolNumber(tppIndex);
        int status = 0;
        // A status that cannot be read is logged and reported as 1. A pool that is merely unused
        // is reported as 0 instead.
        if (table.getTppSMISStatus(tppIndex, &status) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // Without the CMT access singleton this returns 1, and nothing is logged.
        if (!SMIS_CMTAccess::getInstance())
            return 1;

        // Capacity from the pool's status record; without one the pool
        // table's maximum size stands for both.
        std::uint64_t total = table.getTppMaxPoolLbaCount(tppIndex);
        // If no status record matches, used stays equal to total, and setThinProvisioningPool
        // receives the two as equal values.
        std::uint64_t used = total;
        long count = 0;
        // readRecords sets count by reference and returns a malloc-style buffer, which std::free
        // releases below once findRecord has copied the match into record.
        std::uint8_t* records = Pool_Capacity::readRecords(_storage, count);
        Pool_Capacity::Record record;
        if (Pool_Capacity::findRecord(records, count, pool, record)) {
            // The record holds MiB figures, and both are converted to blocks so that they share
            // units with the table's LBA count.
            total = Pool_Capacity::blocksOfMiB(record.totalMiB);
            used = Pool_Capacity::blocksOfMiB(record.usedMiB);
        }
        std::free(records);

        RefTable_Text name(table.getTppPoolName(tppIndex));
        // The new instance stays in made until every property is set, so the catch block can
        // destroy a half-filled object and leave the caller's pointer null.
        made = Instance_Provider_Frame::newInstance<VELDARO_ThinProvisioningPool>();
        setThinProvisioningPool(made, level, pool, status, total, used, name.c_str(), table.getTppThreshold_Y(tppIndex),
                                table.getTppThreshold_R(tppIndex));
        instance = made;
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        instance = nullptr;
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_ThinProvisioningPool_Resource::inUse(const VELDARO_RefTable& table, int tppIndex)
{
    // A slot counts as in use only when it has member disks and is not a tiering sub-pool.
    return tppIndex >= 0 && tppIndex < TPP_TABLE_SIZE && table.getTppMemDiskCnt(tppIndex) != 0 &&
           !table.isLayerixSubPool(tppIndex);
}

String VELDARO_ThinProvisioningPool_Resource::instanceID(std::uint16_t number) const
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "VELDARO:TPP%04d_%s", number, _storage.c_str());
    return String(buf);
}

VELDARO_ThinProvisioningPool* VELDARO_ThinProvisioningPool_Resource::keyInstance(std::uint16_t number) const
{
    // Only InstanceID is set, from the same instanceID text that createInstance uses, so the key
    // matches a fully built instance of the same pool.
    return Instance_Provider_Frame::keyedByInstanceID<VELDARO_ThinProvisioningPool>(instanceID(number));
}

int VELDARO_ThinProvisioningPool_Resource::setThinProvisioningPool(VELDARO_ThinProvisioningPool* instance,
                                                                   std::uint8_t raidLevel, std::uint16_t pool,
                                                                   int status, std::uint64_t totalBlocks,
                                                                   std::uint64_t usedBlocks, const char* name,
                                                                   std::uint16_t attention, std::uint16_t warning)
{
    // One level text serves two places: the bracketed part of Name and PoolID, and RaidLevel.
    const String level = VELDARO_ValueConv::convRaidLevelToString(raidLevel);
    char buf[128];
    instance->InstanceID.set(instanceID(pool));
    instance->Caption.set("Thin Provisioning Pool");
    instance->Description.set("Thin Provisioning Pool");
    instance->ElementName.set(name ? name : "");
    // Name and PoolID share this buffer. Pool 7 gives "TPP0007(" followed by the level text and
    // ")".
    std::snprintf(buf, sizeof buf, "TPP%04d(%s)", pool, level.c_str());
    instance->Name.set(buf);
    instance->PoolID.set(buf);
    Array<uint16> operational;
    // OperationalStatus is a one-element array holding the table status. Status is derived from
    // that same value.
    operational.append(static_cast<uint16>(status));
    instance->OperationalStatus.set(operational);
    instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
    instance->Primordial.set(false);
    instance->TotalManagedSpace.set(Pool_Capacity::bytesOf(totalBlocks));
    // Remaining space is worked out in blocks from total and used, then converted to bytes like
    // TotalManagedSpace.
    instance->RemainingManagedSpace.set(Pool_Capacity::bytesOf(Pool_Capacity::remaining(totalBlocks, usedBlocks)));
    instance->Usage.set(2);
    instance->SpaceLimit.set(Pool_Capacity::THIN_SPACE_LIMIT);
    instance->SpaceLimitDetermination.set(3);
    instance->RaidLevel.set(level);
    // The usage percentage is compared with the attention and warning levels. createInstance takes
    // those levels from the table's Y and R thresholds.
    instance->AlarmStatus.set(
        Pool_Capacity::alarmStatus(Pool_Capacity::usagePercent(usedBlocks, totalBlocks), attention, warning));
    instance->AttentionLevelRange.set(attention);
    instance->WarningLevelRange.set(warning);
    return 0;
}

bool VELDARO_ThinProvisioningPool_Resource::divide_InstanceID(const char* key, std::uint16_t* pool)
{
    // A null or empty key, or a null output, returns false and leaves *pool unchanged.
    if (!key || !*key || !pool)
        return false;
    unsigned number = 0;
    // *pool is written only after the pattern matches. The parsed number is cut to 16 bits.
    if (!Key_Pattern::read(key, "VELDARO:TPP%4d", Key_Pattern::ADDRESS, {&number}))
        return false;
    *pool = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
