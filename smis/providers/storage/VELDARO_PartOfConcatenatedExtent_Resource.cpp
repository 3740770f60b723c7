// One sub-volume of a volume made of several sub-volumes.

#include "VELDARO_PartOfConcatenatedExtent_Resource.h"

#include <cstdio>

#include "Extent_Common.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Opens a view of its own storage through onOwnView and runs the three-argument overload on it.
// The instance is cleared first so that a failure before the build still leaves it null.
int VELDARO_PartOfConcatenatedExtent_Resource::createInstance(VELDARO_PartOfConcatenatedExtent*& instance, int sluIndex)
{
    instance = nullptr;
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createInstance(instance, sluIndex, table); });
}

int VELDARO_PartOfConcatenatedExtent_Resource::createInstance(VELDARO_PartOfConcatenatedExtent*& instance, int sluIndex,
    const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_PartOfConcatenatedExtent* made = nullptr;
    try {
        // An index outside the SLU table is an error (1), unlike the skips below, which answer 0
        // with no instance.
        if (sluIndex < 0 || static_cast<std::uint32_t>(sluIndex) >= table.getSLUMaxCount())
            return 1;
        if ((table.getSluStatus(sluIndex) & 0xFF) == 6)
            return 0;
        // Finds the OLU row that owns this SLU; a missing row, or one that is not a concatenated
        // volume, is skipped rather than treated as an error.
        const int olu = table.searchOlunFromOluTable(table.getSluOlun(sluIndex));
        if (olu < 0 || !table.isConcatenatedLogicalVolume(olu))
            return 0;
        const std::uint16_t slun = table.getSluSlun(sluIndex);
        int first = 0, second = 0;
        // The two status values are looked up by SLU number, not by row index; a failed lookup is
        // logged and answers 1.
        if (table.getSluSMISStatus(slun, &first, &second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        const std::uint8_t luType = table.getLuType(sluIndex);
        const std::uint64_t blocks = table.getSlbaCount(sluIndex);

        // made is kept apart from instance so the catch can destroy a half-built object; the
        // caller receives it only after every property is set.
        made = Instance_Provider_Frame::newInstance<VELDARO_PartOfConcatenatedExtent>();
        if (setPartOfConcatenatedExtent(made, _storage, slun, first, second, luType, blocks) != 0) {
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

int VELDARO_PartOfConcatenatedExtent_Resource::setPartOfConcatenatedExtent(VELDARO_PartOfConcatenatedExtent* made,
                                                                           String storage, std::uint16_t slun,
                                                                           int first, int second, std::uint8_t luType,
                                                                           std::uint64_t blocks)
{
    try {
        if (!made) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        made->Caption.set("Part Of Concatenated Extent");
        made->Description.set("Part Of Concatenated Extent");
        // "LogicalVolume%05d(JBOD)", "%-8s+%-16s+%05X", "PVD%05d" and "%05d+0x%02x".
        Fixed_Text<64> element;
        // SLU number 12 gives LogicalVolume00012(JBOD).
        made->ElementName.set(element.put("LogicalVolume").sdec(slun, 5).put("(JBOD)").str());
        Fixed_Text<64> name;
        // With SLU number 12 the Name reads VELDARO padded to 8, then Logical Volume padded to 16,
        // then 0000C.
        made->Name.set(name.left("VELDARO", 8).put('+').left("Logical Volume", 16).put('+').hex(slun, 5, true).str());
        Extent_Common::setStatusPair(made, first, second);
        Fixed_Text<64> deviceId;
        // The DeviceID PVD00012 is the form divide_DeviceID reads back, so a later get finds the
        // same row.
        Extent_Common::setDeviceKeys(made, storage, "VELDARO_PartOfConcatenatedExtent",
                                     deviceId.put("PVD").sdec(slun, 5).c_str());
        Fixed_Text<64> purpose;
        const auto volumeType = static_cast<unsigned>(VELDARO_ValueConv::convLuTypeToVolumeType(luType));
        // SLU number 12 with volume type 1 gives 00012+0x01.
        purpose.sdec(slun, 5).put("+0x").hex(volumeType, 2);
        made->Purpose.set(purpose.str());
        made->DataOrganization.set(2);
        made->Access.set(3);
        made->BlockSize.set(512);
        made->NumberOfBlocks.set(blocks);
        // Both block counts are the SLU's SLBA count, in 512-byte blocks.
        made->ConsumableBlocks.set(blocks);
        made->IsBasedOnUnderlyingRedundancy.set(false);
        made->SequentialAccess.set(false);
        made->NoSinglePointOfFailure.set(false);
        made->DataRedundancy.set(1);
        made->PackageRedundancy.set(0);
        made->Primordial.set(false);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_PartOfConcatenatedExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* slun)
{
    if (!key || !*key || !slun)
        return false;
    int number = 0;
    // The literal PVD must match, and then at most five digits are read; trailing text is ignored,
    // so PVD00012X still yields 12.
    if (std::sscanf(key, "PVD%05d", &number) != 1)
        return false;
    *slun = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
