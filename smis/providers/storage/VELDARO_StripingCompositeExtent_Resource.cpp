// One member set (DLU) of a RAID5+0 group as a striping composite extent.

#include "VELDARO_StripingCompositeExtent_Resource.h"

#include <cstdio>

#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Builds the extent for one DLU entry of one RLU entry. It answers 1 when either index is outside
// its table, the status read fails or filling fails. It answers 0 with no instance when the pair
// is not a live RAID5+0 member set, and 0 with an instance otherwise. The table view is opened
// inside the try, so a throw while opening it is logged and answered as 1.
int VELDARO_StripingCompositeExtent_Resource::createInstance(VELDARO_StripingCompositeExtent*& instance, int rluIndex,
                                                             int dluIndex)
{
    // Clearing instance first makes every early return of 0 mean "no instance".
    instance = nullptr;
    VELDARO_StripingCompositeExtent* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        // Here an out-of-range index is an error (1), unlike the entries skipped below with 0.
        if (rluIndex < 0 || static_cast<std::uint32_t>(rluIndex) >= table.getRLUMaxCount() || dluIndex < 0 ||
            static_cast<std::uint32_t>(dluIndex) >= table.getDLUMaxCount())
            return 1;
        const std::uint16_t rlun = table.getRluRlun(rluIndex);
        // Skipped rather than failed: either entry's status low byte is 3, the RAID group is not
        // RAID5+0, or the DLU belongs to another RAID group because its RLUN differs.
        if ((table.getRluStatus(rluIndex) & 0xFF) == 3 || table.getRaidLevel(rluIndex) != RAID50 ||
            (table.getDluStatus(dluIndex) & 0xFF) == 3 || table.getDluRlun(dluIndex) != rlun)
            return 0;

        int first = 0, second = 0;
        // The status pair is read for the whole RAID group by its RLUN, so every member set of a
        // group gets the same OperationalStatus and ExtentStatus.
        if (table.getRluSMISStatus(rlun, &first, &second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        const std::uint64_t blocks = table.getDluBlockCount(dluIndex);
        const int memberDisks = table.getDluMemberDiskCount(dluIndex);
        // The member set number picks the group's Dlun slot and also becomes the DeviceID suffix.
        const std::uint8_t memberSet = table.getDluMemberDiskNumber(dluIndex);
        if (memberSet >= MEMBER_SETS)
            return 0;  // no Dlun slot names this member set
        const std::uint16_t dlun = table.getRluDlun(rluIndex, memberSet);

        // made is declared before the try, so the catch can destroy a half-filled instance;
        // instance receives it only after filling succeeds.
        made = Instance_Provider_Frame::newInstance<VELDARO_StripingCompositeExtent>();
        if (setStripingCompositeExtent(made, rlun, RAID50, first, second, blocks, memberDisks, memberSet, dlun) != 0) {
            destroy(made);
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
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

// Worked values for rlun 300 and member set 1: ElementName "RAID Group0300(" plus the level text
// and ")", Name "VELDARO +RAID Group      +012C", DeviceID "STP0300_S01".
int VELDARO_StripingCompositeExtent_Resource::setStripingCompositeExtent(
    VELDARO_StripingCompositeExtent* made, std::uint16_t rlun, std::uint8_t level, int first, int second,
    std::uint64_t blocks, int memberDiskCount, std::uint8_t memberSet, std::uint16_t dlun)
{
    made->Caption.set("Striping Composite Extent");
    made->Description.set("Striping Composite Extent");
    // "RAID Group%04d(%s)" and "%-8s+%-16s+%04X".
    Fixed_Text<128> element;
    element.put("RAID Group").sdec(rlun, 4).put('(').put(VELDARO_ValueConv::convRaidLevelToString(level)).put(')');
    made->ElementName.set(element.str());
    Fixed_Text<128> name;
    made->Name.set(name.left("VELDARO", 8).put('+').left("RAID Group", 16).put('+').hex(rlun, 4, true).str());
    Array<uint16> operational;
    operational.append(static_cast<uint16>(first));
    made->OperationalStatus.set(operational);
    made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(first));
    made->HealthState.set(static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(first)));
    Array<uint16> extent;
    extent.append(static_cast<uint16>(second));
    made->ExtentStatus.set(extent);
    made->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    made->SystemName.set(_storage);
    made->CreationClassName.set("VELDARO_StripingCompositeExtent");
    Fixed_Text<128> deviceId;  // "STP%04d_S%02d"
    made->DeviceID.set(deviceId.put("STP").sdec(rlun, 4).put("_S").sdec(memberSet, 2).str());
    made->DataOrganization.set(2);
    made->Access.set(3);
    made->BlockSize.set(512);
    made->NumberOfBlocks.set(blocks);
    made->ConsumableBlocks.set(blocks);
    made->IsBasedOnUnderlyingRedundancy.set(VELDARO_ValueConv::convRaidLevelToUnderlyingRedundancy(level) != 0);
    made->NoSinglePointOfFailure.set(VELDARO_ValueConv::convRaidLevelToNoSinglePoint(level) != 0);
    made->DataRedundancy.set(static_cast<uint16>(VELDARO_ValueConv::convRaidLevelToDataRedundancy(level)));
    made->PackageRedundancy.set(static_cast<uint16>(VELDARO_ValueConv::convRaidLevelToPackageRedundancy(level)));
    made->Primordial.set(false);
    // The stripe length is the DLU's own member disk count, so it counts only the disks of this
    // member set.
    made->ExtentStripeLength.set(static_cast<uint64>(memberDiskCount));
    made->IsConcatenated.set(false);
    made->RLUN.set(rlun);
    made->DLUN.set(dlun);
    return 0;
}

// This is the reverse of the DeviceID built above: "STP0300_S01" gives rlun 300 and member set 1.
// It is false on a null or empty key, a null output, or when either number does not parse.
bool VELDARO_StripingCompositeExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* rlun,
                                                               std::uint16_t* memberSet)
{
    if (!key || !*key || !rlun || !memberSet)
        return false;
    int number = 0, set = 0;
    if (std::sscanf(key, "STP%04d_S%02d", &number, &set) != 2)
        return false;
    *rlun = static_cast<std::uint16_t>(number);
    *memberSet = static_cast<std::uint16_t>(set);
    return true;
}

}  // namespace cimple
