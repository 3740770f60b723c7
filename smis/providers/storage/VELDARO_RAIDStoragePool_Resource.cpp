// One RAID group as a concrete storage pool: level, capacity, owner and
// member counts.

#include "VELDARO_RAIDStoragePool_Resource.h"

#include <utility>

#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Number_Text.h"
#include "Pool_Capacity.h"
#include "Raid_Group_Sums.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"
#include "Key_Pattern.h"

namespace cimple {

namespace {

// Mode bit of a RAID group whose space belongs to a thin or tiering pool.
constexpr std::uint8_t MODE_POOL_MEMBER = 0x02;

}  // namespace

// The bits are tested in a fixed order, so the first one set decides the result: mode 0x03 gives 3
// because 0x01 is checked before 0x02, mode 0x0A gives 7, mode 0x08 gives 3, and a mode with none
// of these bits (0x00 or 0x04) gives 2.
std::uint16_t VELDARO_RAIDStoragePool_Resource::usageOfMode(std::uint8_t mode)
{
    if (mode & 0x01)
        return 3;
    if (mode & 0x02)
        return 7;
    if (mode & 0x08)
        return 3;
    return 2;
}

// Opens a table view of its own on _storage and hands it to the three-argument overload. An
// exception thrown while the view is opened, or one that escapes the overload, is logged here and
// yields 1 with instance still null.
int VELDARO_RAIDStoragePool_Resource::createInstance(VELDARO_RAIDStoragePool*& instance, int rluIndex)
{
    // Cleared first so that every return path, including the catch, leaves the caller with no
    // stale pointer.
    instance = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        return createInstance(instance, rluIndex, table);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_RAIDStoragePool_Resource::createInstance(VELDARO_RAIDStoragePool*& instance, int rluIndex,
                                                     const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_RAIDStoragePool* made = nullptr;
    try {
        // The negative test comes before the cast, so -1 is rejected instead of turning into a
        // huge unsigned index. Valid indexes run from 0 to getRLUMaxCount() minus 1.
        if (rluIndex < 0 || static_cast<std::uint32_t>(rluIndex) >= table.getRLUMaxCount())
            return 1;
        const std::uint16_t statusWord = table.getRluStatus(rluIndex);
        // Only the low byte of the status word is compared. The whole word is still passed to
        // setRAIDStoragePool, which masks it again for InternalStatus.
        if ((statusWord & 0xFF) == 3)
            return 0;  // free entry
        const std::uint16_t rlun = table.getRluRlun(rluIndex);
        const std::uint8_t level = table.getRaidLevel(rluIndex);
        int status = 0;
        // A free entry has already returned 0 without reaching this read. A failed SMIS status
        // read is the one table error that is logged and reported as 1.
        if (table.getRluSMISStatus(rluIndex, &status) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // The slot walks of the group summed once per table image when the
        // view has one.
        const auto sums = Raid_Group_Sums::of(table);
        const std::uint8_t mode = table.getRluMode(rluIndex);
        std::uint64_t blocks = 0, remainingBlocks = 0;
        // A group whose space belongs to a thin or tiering pool keeps blocks and remainingBlocks
        // at 0, so its TotalManagedSpace and RemainingManagedSpace come out as 0 bytes.
        if (!(mode & MODE_POOL_MEMBER)) {
            blocks = table.getRlbaCount(rluIndex);
            const std::uint64_t used = sums ? sums->sliceBlocks(table, rluIndex) : table.getTotalSlbaCount(rluIndex);
            // The free space is derived from the group's logical block count and the blocks its
            // slices already use.
            remainingBlocks = Pool_Capacity::remaining(blocks, used);
        }
        const std::uint8_t controller = table.getRluCurrentCMMID(rluIndex);
        const int members = sums ? sums->memberDisks(table, rluIndex) : table.getRaidDiskCount(rluIndex);
        const int spares = table.getRaidHSDiskCount(rluIndex);
        VELDARO_RefTable::Text name;  // read into a room on the stack, not a heap block
        table.getRLUName(rluIndex, name);

        // The instance is allocated only after every table read has succeeded. A throw from
        // setRAIDStoragePool reaches the catch, which destroys made.
        made = Instance_Provider_Frame::newInstance<VELDARO_RAIDStoragePool>();
        setRAIDStoragePool(made, level, rlun, status, blocks, remainingBlocks, statusWord, controller, mode, members,
                           spares, name.get());
        // The pointer is handed over only after the fill has finished, so the caller never
        // receives a half-filled instance.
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

// Runs the same range, free-entry and SMIS status checks in the same order as createInstance, so
// both give the same 0 or 1 for each index. Only the key is built, from the entry's RLUN.
int VELDARO_RAIDStoragePool_Resource::createKeys(VELDARO_RAIDStoragePool*& instance, int rluIndex,
                                                 const VELDARO_RefTable& table)
{
    instance = nullptr;
    try {
        if (rluIndex < 0 || static_cast<std::uint32_t>(rluIndex) >= table.getRLUMaxCount())
            return 1;
        if ((table.getRluStatus(rluIndex) & 0xFF) == 3)
            return 0;  // free entry
        int status = 0;
        // The status value is not used, but the read is kept so that an entry which makes
        // createInstance fail also makes this return 1.
        if (table.getRluSMISStatus(rluIndex, &status) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // The instance is keyed by RLUN, not by table index, so it matches the key that
        // createInstance writes for the same entry.
        instance = keyInstance(table.getRluRlun(rluIndex));
        return instance ? 0 : 1;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

String VELDARO_RAIDStoragePool_Resource::instanceID(std::uint16_t number) const
{
    // "VELDARO:RSP%04d_" + address, written on the stack and copied once:
    // every pool of an enumeration and every pool end of an association is
    // keyed so.
    Fixed_Text<128> id;
    // For number 12 and storage address "A1" this yields "VELDARO:RSP0012_A1".
    return id.put("VELDARO:RSP").dec(number, 4).put('_').put(_storage).str();
}

VELDARO_RAIDStoragePool* VELDARO_RAIDStoragePool_Resource::keyInstance(std::uint16_t number) const
{
    return Instance_Provider_Frame::keyedByInstanceID<VELDARO_RAIDStoragePool>(instanceID(number));
}

// The instance must be non-null because it is written without a check. The level text is converted
// once, used inside Name and then moved into RaidLevel.
int VELDARO_RAIDStoragePool_Resource::setRAIDStoragePool(VELDARO_RAIDStoragePool* instance, std::uint8_t raidLevel,
                                                         std::uint16_t rlun, int status, std::uint64_t blocks,
                                                         std::uint64_t remainingBlocks, std::uint16_t statusWord,
                                                         std::uint8_t currentCMMID, std::uint8_t mode, int memberDisks,
                                                         int spareDisks, const char* name)
{
    String level = VELDARO_ValueConv::convRaidLevelToString(raidLevel);
    instance->InstanceID.set(instanceID(rlun));
    instance->Caption.set("RAID Storage Pool");
    instance->Description.set("RAID Storage Pool");
    instance->ElementName.set(name ? name : "");
    // "RAID Group%04d(%s)" with the level, without printf.
    String poolName("RAID Group");
    // For rlun 12 and level text L, poolName becomes "RAID Group0012(L)".
    Number_Text::append(poolName, rlun, 10, 4);
    poolName.append('(');
    poolName.append(level);
    poolName.append(')');
    // Name gets a copy before PoolID takes the moved string. Reversing these two lines would leave
    // Name empty.
    instance->Name.set(poolName);
    instance->PoolID.set(std::move(poolName));
    Array<uint16> operational;
    operational.append(static_cast<uint16>(status));
    instance->OperationalStatus.set(std::move(operational));
    instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
    instance->Primordial.set(false);
    instance->TotalManagedSpace.set(Pool_Capacity::bytesOf(blocks));
    instance->RemainingManagedSpace.set(Pool_Capacity::bytesOf(remainingBlocks));
    instance->Usage.set(usageOfMode(mode));
    instance->RLUN.set(rlun);
    instance->RaidNumber.set(rlun);
    // level is moved only here, after its last read at the poolName append above.
    instance->RaidLevel.set(std::move(level));
    instance->InternalStatus.set(
        VELDARO_ValueConv::convRluStatusToInternalStatus(static_cast<std::uint8_t>(statusWord & 0xFF)));
    // The owner is the low three bits of the controller ID written as one digit. For example, 0x0A
    // & 0x07 = 2 gives "2".
    const char owner[2] = {static_cast<char>('0' + (currentCMMID & 0x07)), '\0'};
    instance->Owner.set(String(owner, 1));
    // Negative counts are clamped to 0 before the unsigned cast, so -1 cannot become 4294967295.
    instance->MemberDisks.set(static_cast<uint32>(memberDisks < 0 ? 0 : memberDisks));
    instance->LocalSpares.set(static_cast<uint32>(spareDisks < 0 ? 0 : spareDisks));
    return 0;
}

// Rejects a null or empty key and a null output. The number after "VELDARO:RSP" is read through
// Key_Pattern and then narrowed to 16 bits.
bool VELDARO_RAIDStoragePool_Resource::divide_InstanceID(const char* key, std::uint16_t* rlun)
{
    if (!key || !*key || !rlun)
        return false;
    unsigned number = 0;
    if (!Key_Pattern::read(key, "VELDARO:RSP%4d", Key_Pattern::ADDRESS, {&number}))
        return false;
    *rlun = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
