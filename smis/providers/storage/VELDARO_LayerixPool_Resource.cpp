// One tiering pool: the capacity of its sub-pools and its usage alarm.

#include "VELDARO_LayerixPool_Resource.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Pool_Capacity.h"
#include "RefTable_Text.h"
#include "SMIS_CMTAccess.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {

// Marks a capacity as unknown in both block counts; createInstance reports such a pool with 0
// total and 0 used.
constexpr std::uint64_t ALL_ONES = ~std::uint64_t{0};

}  // namespace

// Both outputs start as ALL_ONES, so they hold real sums only when every sub-pool of the entry has
// a record; each early return leaves them unknown.
bool VELDARO_LayerixPool_Resource::_getLxrpPoolLbaCount(const VELDARO_RefTable& table, int lxrpIndex,
                                                       std::uint64_t* totalBlocks, std::uint64_t* usedBlocks)
{
    *totalBlocks = ALL_ONES;
    *usedBlocks = ALL_ONES;
    // Without the table cache the answer is false, and createInstance then returns 0 with no
    // instance.
    if (!SMIS_CMTAccess::getInstance())
        return false;
    // The records are read once per resource; _recordsRead is set even if the read gives nothing,
    // so a failed read is not retried for later pools.
    if (!_recordsRead) {
        _records.reset(Pool_Capacity::readRecords(_storage, _recordCount));
        _recordsRead = true;
    }
    // With no records the answer is still true, so the pool is built, with unknown (then zero)
    // capacity.
    if (!_records)
        return true;
    // The entry has SUB_POOL_SLOTS slots; a larger count names none beyond them.
    int slots = table.getLxrpSubPoolCnt(lxrpIndex);
    // For example, a count of 7 uses slots 0 to 4; a count of zero or less runs no loop, leaving
    // both sums at 0 rather than unknown.
    if (slots > SUB_POOL_SLOTS)
        slots = SUB_POOL_SLOTS;
    std::uint64_t totalMiB = 0, usedMiB = 0;
    for (int i = 0; i < slots; ++i) {
        Pool_Capacity::Record record;
        // One missing record discards the sums already made: with sub-pools A and B found and C
        // missing, both outputs stay ALL_ONES.
        if (!Pool_Capacity::findRecord(_records.get(), _recordCount, table.getLxrpSubPoolNumber(lxrpIndex, i),
                                       record))
            return true;  // a sub-pool without a record: the pool's size is unknown
        // Sums are kept in MiB and converted to blocks once, after the loop.
        totalMiB += record.totalMiB;
        usedMiB += record.usedMiB;
    }
    *totalBlocks = Pool_Capacity::blocksOfMiB(totalMiB);
    *usedBlocks = Pool_Capacity::blocksOfMiB(usedMiB);
    return true;
}

// The index is checked before any view is opened; onOwnView then runs the three-argument overload
// on a view of _storage.
int VELDARO_LayerixPool_Resource::createInstance(VELDARO_LayerixPool*& instance, int lxrpIndex)
{
    instance = nullptr;
    if (lxrpIndex < 0 || lxrpIndex >= LXRP_TABLE_SIZE)
        return 0;
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createInstance(instance, lxrpIndex, table); });
}

// Checks run in the order index, valid flag, status, capacity, and allocation comes last, so every
// return before it has nothing to free.
int VELDARO_LayerixPool_Resource::createInstance(VELDARO_LayerixPool*& instance, int lxrpIndex,
                                                 const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_LayerixPool* made = nullptr;
    try {
        if (lxrpIndex < 0 || lxrpIndex >= LXRP_TABLE_SIZE)
            return 0;
        // An entry with a zero valid flag is absent (0), not an error.
        if (table.getLxrpValidFlag(lxrpIndex) == 0)
            return 0;
        const std::uint16_t pool = table.getLxrpPoolNumber(lxrpIndex);
        int status = 0;
        if (table.getLxrpSMISStatus(lxrpIndex, &status) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        std::uint64_t total = 0, used = 0;
        // False means no table cache, which gives 0 with no instance, as the header documents.
        if (!_getLxrpPoolLbaCount(table, lxrpIndex, &total, &used))
            return 0;
        if (total == ALL_ONES || used == ALL_ONES)
            total = used = 0;

        // The name text must outlive setLayerixPool, which receives its c_str().
        RefTable_Text name(table.getLxrpPoolName(lxrpIndex));
        made = Instance_Provider_Frame::newInstance<VELDARO_LayerixPool>();
        // The Y and R thresholds feed both the alarm status and the two level range properties.
        if (setLayerixPool(made, pool, status, total, used, name.c_str(), table.getLxrpThreshold_Y(lxrpIndex),
                           table.getLxrpThreshold_R(lxrpIndex)) != 0) {
            destroy(made);
            return 1;
        }
        // instance is set only after every property is filled, so callers never receive a partial
        // instance.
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

// Repeats the index, valid-flag and cache checks of createInstance so both give the same
// instance-or-not answer, then sets only the key.
int VELDARO_LayerixPool_Resource::createKeys(VELDARO_LayerixPool*& instance, int lxrpIndex,
                                             const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_LayerixPool* made = nullptr;
    try {
        if (lxrpIndex < 0 || lxrpIndex >= LXRP_TABLE_SIZE)
            return 0;
        if (table.getLxrpValidFlag(lxrpIndex) == 0)
            return 0;
        // The status the whole build reads cannot fail for an entry of the
        // table, so the keys need no status.
        // Without the table cache createInstance reads no capacity and makes
        // no pool.
        if (!SMIS_CMTAccess::getInstance())
            return 0;
        made = VELDARO_LayerixPool::create(true);
        // Uses the same key builder as the full build, so a key made here matches the InstanceID
        // of a full instance.
        made->InstanceID.set(instanceId(table.getLxrpPoolNumber(lxrpIndex)));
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

String VELDARO_LayerixPool_Resource::instanceId(std::uint16_t pool) const
{
    Fixed_Text<128> id;  // "VELDARO:LXP%04d_%s"
    // For example, pool 7 on storage "S" gives "VELDARO:LXP0007_S".
    id.put("VELDARO:LXP").dec(pool, 4).put('_').put(_storage);
    return id.str();
}

int VELDARO_LayerixPool_Resource::setLayerixPool(VELDARO_LayerixPool* instance, std::uint16_t pool, int status,
                                                 std::uint64_t totalBlocks, std::uint64_t usedBlocks,
                                                 const char* name, std::uint16_t thresholdY, std::uint16_t thresholdR)
{
    try {
        instance->InstanceID.set(instanceId(pool));
        instance->Caption.set("Layerix Pool");
        instance->Description.set("Layerix Pool");
        instance->ElementName.set(name ? name : "");
        Fixed_Text<32> text;  // "Layerix Pool%04d"
        // For example, pool 7 gives Name "Layerix Pool0007" and PoolID "LXP0007".
        text.put("Layerix Pool").dec(pool, 4);
        instance->Name.set(text.str());
        Fixed_Text<32> poolId;  // "LXP%04d"
        poolId.put("LXP").dec(pool, 4);
        instance->PoolID.set(poolId.str());
        Array<uint16> operational;
        // OperationalStatus is a one-element array holding the table status; Status is derived
        // from the same value.
        operational.append(static_cast<uint16>(status));
        instance->OperationalStatus.set(std::move(operational));
        instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
        instance->Primordial.set(false);
        instance->TotalManagedSpace.set(Pool_Capacity::bytesOf(totalBlocks));
        // Remaining space is derived from the total and used blocks through
        // Pool_Capacity::remaining, then converted to bytes.
        instance->RemainingManagedSpace.set(Pool_Capacity::bytesOf(Pool_Capacity::remaining(totalBlocks, usedBlocks)));
        instance->Usage.set(3);
        instance->SpaceLimit.set(Pool_Capacity::THIN_SPACE_LIMIT);
        instance->SpaceLimitDetermination.set(3);
        // The alarm compares used blocks, as a percentage of the total, with the two thresholds.
        instance->AlarmStatus.set(
            Pool_Capacity::alarmStatus(Pool_Capacity::usagePercent(usedBlocks, totalBlocks), thresholdY, thresholdR));
        instance->AttentionLevelRange.set(thresholdY);
        instance->WarningLevelRange.set(thresholdR);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_LayerixPool_Resource::divide_InstanceID(const char* key, std::uint16_t* pool)
{
    // A null or empty key, or a null output, is rejected before parsing.
    if (!key || !*key || !pool)
        return false;
    int number = 0;
    // sscanf must convert the number: "VELDARO:LXP0012_S" gives 12 and ignores the suffix, while
    // "VELDARO:LXSP0012_S" fails at the "S" after "LX".
    if (std::sscanf(key, "VELDARO:LXP%04d", &number) != 1)
        return false;
    *pool = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
