// One volume made of several sub-volumes, as a whole: a concatenated
// composite extent.

#include "VELDARO_ConcatenatedExtent_Resource.h"

#include <cstdio>

#include "Extent_Common.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"

namespace cimple {

// Opens the array's own view with onOwnView and runs the view overload on it; instance is cleared
// first so that an early failure leaves it null.
int VELDARO_ConcatenatedExtent_Resource::createInstance(VELDARO_ConcatenatedExtent*& instance, int oluIndex)
{
    instance = nullptr;
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createInstance(instance, oluIndex, table); });
}

int VELDARO_ConcatenatedExtent_Resource::createInstance(VELDARO_ConcatenatedExtent*& instance, int oluIndex,
    const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_ConcatenatedExtent* made = nullptr;
    try {
        // The negative test comes first so the unsigned cast cannot turn a negative index into a
        // large one; an out-of-range index is an error, not a skipped entry.
        if (oluIndex < 0 || static_cast<std::uint32_t>(oluIndex) >= table.getOLUMaxCount())
            return 1;
        // Entries whose low status byte is 6, or that are not concatenated volumes, return 0 with
        // no instance: skipped, not failed.
        if ((table.getOluStatus(oluIndex) & 0xFF) == 6 || !table.isConcatenatedLogicalVolume(oluIndex))
            return 0;
        const std::uint16_t olun = table.getOluOlun(oluIndex);
        const std::uint64_t blocks = table.getOluOlbaCount(oluIndex);
        int first = 0, second = 0;
        // The status pair is looked up by OLU number, not by index; a failed lookup is logged and
        // reported as 1.
        if (table.getOluSMISStatus(olun, &first, &second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }

        made = Instance_Provider_Frame::newInstance<VELDARO_ConcatenatedExtent>();
        made->Caption.set("Concatenated Extent");
        made->Description.set("Concatenated Extent");
        // "LogicalVolume%05d(JBOD)", "%-8s+%-16s+%05X" and "CAT%05d".
        Fixed_Text<64> element;
        made->ElementName.set(element.put("LogicalVolume").sdec(olun, 5).put("(JBOD)").str());
        Fixed_Text<64> name;
        made->Name.set(name.left("VELDARO", 8).put('+').left("Concat Volume", 16).put('+').hex(olun, 5, true).str());
        Extent_Common::setStatusPair(made, first, second);
        Fixed_Text<64> deviceId;
        // DeviceID keeps the "CAT" form that divide_DeviceID scans, so getOne can find this entry
        // again from the key.
        deviceId.put("CAT").sdec(olun, 5);
        Extent_Common::setDeviceKeys(made, _storage, "VELDARO_ConcatenatedExtent", deviceId.c_str());
        made->DataOrganization.set(2);
        made->Access.set(3);
        made->BlockSize.set(512);
        // Both block counts are the OLU's LBA count, in 512-byte blocks.
        made->NumberOfBlocks.set(blocks);
        made->ConsumableBlocks.set(blocks);
        made->IsBasedOnUnderlyingRedundancy.set(false);
        made->NoSinglePointOfFailure.set(false);
        made->DataRedundancy.set(1);
        made->PackageRedundancy.set(0);
        made->Primordial.set(false);
        made->ExtentStripeLength.set(1);
        made->IsConcatenated.set(true);
        // The instance is handed out only once every property is set, so a throw never leaves a
        // half-built one with the caller.
        instance = made;
        return 0;
    } catch (...) {
        // Any exception destroys the partial instance and turns into error 1 with instance null.
        if (made)
            destroy(made);
        instance = nullptr;
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_ConcatenatedExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* olun)
{
    // A null or empty key, or a null output pointer, fails without writing anything.
    if (!key || !*key || !olun)
        return false;
    int number = 0;
    // Only the prefix and up to five digits are read; whatever follows them is not looked at.
    if (std::sscanf(key, "CAT%05d", &number) != 1)
        return false;
    *olun = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
