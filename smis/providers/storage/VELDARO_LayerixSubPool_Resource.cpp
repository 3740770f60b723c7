// One tiering sub-pool: a thin-provisioning pool of one RAID level inside a
// tiering pool.

#include "VELDARO_LayerixSubPool_Resource.h"

#include <cstdio>

#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Pool_Capacity.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// An out-of-range index gives 0 before any view is opened.
int VELDARO_LayerixSubPool_Resource::createInstance(VELDARO_LayerixSubPool*& instance, int tppIndex)
{
    instance = nullptr;
    try {
        if (tppIndex < 0 || tppIndex >= TPP_TABLE_SIZE)
            return 0;
        // The temporary view lives for the whole call; an exception while opening it is logged and
        // gives 1.
        return createInstance(instance, VELDARO_RefTable(_storage.c_str()), tppIndex);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_LayerixSubPool_Resource::createInstance(VELDARO_LayerixSubPool*& instance, const VELDARO_RefTable& table,
                                                    int tppIndex)
{
    instance = nullptr;
    VELDARO_LayerixSubPool* made = nullptr;
    try {
        // inUse covers the range, a nonzero member disk count and tiering membership; failing any
        // of these gives 0 with no instance.
        if (!inUse(table, tppIndex))
            return 0;
        const std::uint8_t level = table.getTppRaidLevel(tppIndex);
        const std::uint16_t pool = table.getTppPoolNumber(tppIndex);
        int status = 0;
        // A failed status read is a logged error, and nothing has been allocated yet.
        if (table.getTppSMISStatus(tppIndex, &status) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        RefTable_Text name(table.getTppPoolName(tppIndex));
        made = Instance_Provider_Frame::newInstance<VELDARO_LayerixSubPool>();
        // Total space comes from the entry's maximum pool LBA count; no used count is read.
        if (setLayerixSubPool(made, level, pool, status, table.getTppMaxPoolLbaCount(tppIndex), name.c_str()) != 0) {
            // A failed fill destroys the new instance, so none is returned half set.
            destroy(made);
            return 1;
        }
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

// Uses the same inUse test as createInstance, so both agree on whether there is an instance.
int VELDARO_LayerixSubPool_Resource::createKeys(VELDARO_LayerixSubPool*& instance, int tppIndex,
                                                const VELDARO_RefTable& table)
{
    instance = nullptr;
    try {
        // The status the whole build reads cannot fail for an entry of the
        // table (inUse), so the keys need no status.
        if (!inUse(table, tppIndex))
            return 0;
        // A null result from keyedByInstanceID is reported as error 1.
        instance = Instance_Provider_Frame::keyedByInstanceID<VELDARO_LayerixSubPool>(
            instanceID(table.getTppPoolNumber(tppIndex)));
        return instance ? 0 : 1;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// The range is tested first, so the table getters never see an index outside the table.
bool VELDARO_LayerixSubPool_Resource::inUse(const VELDARO_RefTable& table, int tppIndex)
{
    return tppIndex >= 0 && tppIndex < TPP_TABLE_SIZE && table.getTppMemDiskCnt(tppIndex) != 0 &&
           table.isLayerixSubPool(tppIndex);
}

String VELDARO_LayerixSubPool_Resource::instanceID(std::uint16_t pool) const
{
    Fixed_Text<128> id;
    // For example, pool 12 on storage "S" gives "VELDARO:LXSP0012_S".
    return id.put("VELDARO:LXSP").sdec(pool, 4).put('_').put(_storage).str();
}

int VELDARO_LayerixSubPool_Resource::setLayerixSubPool(VELDARO_LayerixSubPool* instance, std::uint8_t raidLevel,
                                                       std::uint16_t pool, int status, std::uint64_t totalBlocks,
                                                       const char* name)
{
    try {
        // The level text is computed once and shared by Name, PoolID and RaidLevel.
        const String level = VELDARO_ValueConv::convRaidLevelToString(raidLevel);
        // "VELDARO:LXSP%04d_%s", "Layerix Sub Pool%04d(%s)" and "LXSP%04d(%s)".
        instance->InstanceID.set(instanceID(pool));
        instance->Caption.set("Layerix Sub Pool");
        instance->Description.set("Layerix Sub Pool");
        instance->ElementName.set(name ? name : "");
        Fixed_Text<128> poolName;
        // For example, pool 12 gives Name "Layerix Sub Pool0012(<level text>)" and PoolID
        // "LXSP0012(<level text>)".
        instance->Name.set(poolName.put("Layerix Sub Pool").sdec(pool, 4).put('(').put(level).put(')').str());
        Fixed_Text<128> poolId;
        instance->PoolID.set(poolId.put("LXSP").sdec(pool, 4).put('(').put(level).put(')').str());
        Array<uint16> operational;
        operational.append(static_cast<uint16>(status));
        instance->OperationalStatus.set(operational);
        instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
        instance->Primordial.set(false);
        instance->TotalManagedSpace.set(Pool_Capacity::bytesOf(totalBlocks));
        // Remaining space and the space limit are fixed at 0, unlike the tiering pool, which
        // computes remaining space and sets THIN_SPACE_LIMIT.
        instance->RemainingManagedSpace.set(0);
        instance->Usage.set(3);
        instance->SpaceLimit.set(0);
        instance->SpaceLimitDetermination.set(3);
        instance->RaidLevel.set(level);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_LayerixSubPool_Resource::divide_InstanceID(const char* key, std::uint16_t* pool)
{
    if (!key || !*key || !pool)
        return false;
    int number = 0;
    // For example, "VELDARO:LXSP0012_S" gives 12, while a tiering pool key "VELDARO:LXP0012_S"
    // fails at the "P".
    if (std::sscanf(key, "VELDARO:LXSP%04d", &number) != 1)
        return false;
    *pool = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
