// One RAID group as a composite extent with its level, redundancy and size.

#include "VELDARO_RAIDCompositeExtent_Resource.h"

#include <cstdio>

#include "Extent_Common.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Opens a view of its own storage and builds the full instance on it.
int VELDARO_RAIDCompositeExtent_Resource::createInstance(VELDARO_RAIDCompositeExtent*& instance, int rluIndex)
{
    instance = nullptr;
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return build(instance, rluIndex, table, false); });
}

int VELDARO_RAIDCompositeExtent_Resource::createKeys(VELDARO_RAIDCompositeExtent*& instance, int rluIndex,
                                                     const VELDARO_RefTable& table)
{
    return build(instance, rluIndex, table, true);
}

int VELDARO_RAIDCompositeExtent_Resource::build(VELDARO_RAIDCompositeExtent*& instance, int rluIndex,
                                                const VELDARO_RefTable& table, bool keysAlone)
{
    instance = nullptr;
    VELDARO_RAIDCompositeExtent* made = nullptr;
    try {
        // An index outside the RLU table answers 1, while the free-entry skip below answers 0.
        if (rluIndex < 0 || static_cast<std::uint32_t>(rluIndex) >= table.getRLUMaxCount())
            return 1;
        if ((table.getRluStatus(rluIndex) & 0xFF) == 3)
            return 0;  // free entry
        const std::uint16_t rlun = table.getRluRlun(rluIndex);
        int first = 0, second = 0;
        // The status lookup runs before the keys-only branch, so createKeys also fails with 1 when
        // the lookup fails.
        if (table.getRluSMISStatus(rlun, &first, &second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        Fixed_Text<128> deviceId;  // "VD%04d"
        // RLU number 7 gives VD0007, the form divide_DeviceID reads back.
        deviceId.put("VD").sdec(rlun, 4);
        // The keys-only path returns before the level, sizes or controller are read from the
        // table.
        if (keysAlone) {
            // Every other property of a blank instance is null.
            made = VELDARO_RAIDCompositeExtent::create(true);
            Extent_Common::setDeviceKeys(made, _storage, "VELDARO_RAIDCompositeExtent", deviceId.str());
            instance = made;
            return 0;
        }
        made = Instance_Provider_Frame::newInstance<VELDARO_RAIDCompositeExtent>();
        Extent_Common::setDeviceKeys(made, _storage, "VELDARO_RAIDCompositeExtent", deviceId.str());
        Extent_Common::setStatusPair(made, first, second);

        const std::uint8_t level = table.getRaidLevel(rluIndex);
        const std::uint64_t blocks = table.getRlbaCount(rluIndex);
        // Bit 0x02 of the RLU mode makes ConsumableBlocks 0; otherwise every block counts as
        // consumable.
        const std::uint64_t consumable = (table.getRluMode(rluIndex) & 0x02) ? 0 : blocks;
        const int stripeLength = VELDARO_ValueConv::convRaidLevelToStripeLength(level, table.getRaidDiskCount(rluIndex));
        // Only the low three bits are kept, so the controller number is 0 to 7.
        const unsigned controller = table.getRluCurrentCMMID(rluIndex) & 0x07;
        made->Caption.set("RAID Group");
        made->Description.set("RAID Group");
        // "RAID Group%04d(%s)", "%-8s+%-16s+%04X" and "%04d+%02u+0x%04x+0x%04x".
        Fixed_Text<128> element;
        element.put("RAID Group").sdec(rlun, 4).put('(').put(VELDARO_ValueConv::convRaidLevelToString(level)).put(')');
        made->ElementName.set(element.str());
        Fixed_Text<128> name;
        // RLU number 7 gives a Name ending in +0007 after the two padded fields.
        made->Name.set(name.left("VELDARO", 8).put('+').left("RAID Group", 16).put('+').hex(rlun, 4, true).str());
        made->DataOrganization.set(2);
        Fixed_Text<128> purpose;
        // RLU number 7 on controller 1 gives 0007+01, followed by 65534 twice as four hex digits,
        // each after +0x.
        purpose.sdec(rlun, 4).put('+').dec(controller, 2).put("+0x").hex(65534u, 4).put("+0x").hex(65534u, 4);
        made->Purpose.set(purpose.str());
        made->Access.set(3);
        made->BlockSize.set(512);
        made->NumberOfBlocks.set(blocks);
        made->ConsumableBlocks.set(consumable);
        made->SequentialAccess.set(false);
        Extent_Common::setRedundancy(made, level);
        made->Primordial.set(false);
        // A negative stripe length from the conversion is stored as 0.
        made->ExtentStripeLength.set(static_cast<uint64>(stripeLength < 0 ? 0 : stripeLength));
        made->IsConcatenated.set(false);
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

bool VELDARO_RAIDCompositeExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* rlun)
{
    if (!key || !*key || !rlun)
        return false;
    int number = 0;
    // VD must match, and then at most four digits are read; trailing text is ignored, so VD0007
    // and VD0007Z both give 7.
    if (std::sscanf(key, "VD%04d", &number) != 1)
        return false;
    *rlun = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
