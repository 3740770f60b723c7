// One I/O module of a drive enclosure; its item id names the enclosure
// (bits 8-15) and the module within it (bits 0-7).

#include "VELDARO_IOM_Resource.h"

#include <cstdio>

#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Physical_Element_Values.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {

// The module's tag: "IOM<nn>_DE0x<de>_", then the array's address.
String iomTag(std::uint32_t itemId, const String& storage)
{
    // The tag is a fixed prefix followed by the array's address: for item id 0x0203 (enclosure
    // 0x02, module 3) the prefix is "IOM03_DE0x02_", which is the shape divide_Tag parses back.
    Fixed_Text<64> tag;
    tag.put("IOM").dec(itemId & 0xFF, 2).put("_DE0x").hex((itemId >> 8) & 0xFF, 2).put('_');
    // The address goes after the prefix; divide_Tag reads only the prefix and ignores the rest of
    // the key.
    String key = tag.str();
    key.append(storage);
    return key;
}

}  // namespace

int VELDARO_IOM_Resource::entryOf(const VELDARO_RefTable& table, int index, std::uint32_t& itemId, int& status)
{
    // An index outside the table answers 1, so the callers report an error rather than an unused
    // slot, and nothing is logged on this path.
    if (index < 0 || index >= EXP_TABLE_SIZE)
        return 1;
    // A status of 0 marks an unused entry; the callers turn -1 into 0 with no instance.
    if (table.getEXPStatus(index) == 0)
        return -1;
    itemId = table.getEXPItemId(index);
    // The status is looked up by the entry's item id, not by its index, so the item id must be
    // read first.
    if (table.getEXPSMISStatus(itemId, &status) != 0) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
    return 0;
}

int VELDARO_IOM_Resource::createInstance(VELDARO_IOM*& instance, int index)
{
    // The out parameter is cleared first, so every early return leaves the caller with null.
    instance = nullptr;
    VELDARO_IOM* made = nullptr;
    try {
        // This build opens its own view of the table, while createKeys reads the caller's view so
        // that a batch of keys comes from one image.
        VELDARO_RefTable table(_storage.c_str());
        std::uint32_t itemId = 0;
        int status = 0;
        if (const int entry = entryOf(table, index, itemId, status); entry != 0)
            return entry < 0 ? 0 : 1;
        RefTable_Text part(table.getEXPPartsNo(index));
        RefTable_Text serial(table.getEXPSerialNo(index));
        RefTable_Text revision(table.getEXPRevision(index));
        // Part, serial and revision must all be present, or no instance is built.
        if (part.missing() || serial.missing() || revision.missing()) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        const std::uint16_t factor = table.getEXPFactor(index);
        made = Instance_Provider_Frame::newInstance<VELDARO_IOM>();
        if (setIOM(made, itemId, part.str(), serial.str(), revision.str(), status, factor) != 0) {
            // The half-filled instance is destroyed here, so a failed fill returns 1 with nothing
            // leaked and instance still null.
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

int VELDARO_IOM_Resource::createKeys(VELDARO_IOM*& instance, int index, const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_IOM* made = nullptr;
    try {
        std::uint32_t itemId = 0;
        int status = 0;
        if (const int entry = entryOf(table, index, itemId, status); entry != 0)
            return entry < 0 ? 0 : 1;
        // Only the keys are set below, and they match what setIOM writes, so a reference built
        // from them names the full instance.
        made = VELDARO_IOM::create(true);  // every property but the keys null
        made->Tag.set(iomTag(itemId, _storage));
        made->CreationClassName.set("VELDARO_IOM");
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

int VELDARO_IOM_Resource::setIOM(VELDARO_IOM* instance, std::uint32_t itemId, const String& partNumber,
                                 const String& serialNumber, const String& revision, int operationalStatus,
                                 std::uint16_t factor)
{
    using V = Physical_Element_Values;
    if (!instance)
        return 1;
    try {
        // For item id 0x0203, de is 2 and io is 3, so the name becomes "I/O Module -
        // DE0x02:IOM03".
        const unsigned de = (itemId >> 8) & 0xFF;
        const unsigned io = itemId & 0xFF;
        const String name = V::format("I/O Module - DE0x%02x:IOM%02u", de, io);
        instance->Tag.set(iomTag(itemId, _storage));
        instance->CreationClassName.set("VELDARO_IOM");
        instance->Caption.set("I/O Module");
        instance->Description.set("I/O Module");
        instance->Name.set(name);
        instance->ElementName.set(name);
        instance->Manufacturer.set(V::MANUFACTURER);
        instance->Model.set(V::UNKNOWN_MODEL);
        instance->SerialNumber.set(serialNumber);
        instance->Version.set(revision);
        instance->PartNumber.set(partNumber);
        instance->CanBeFRUed.set(true);
        instance->RemovalConditions.set(V::REMOVABLE_WHEN_ON);
        // The position is the module number in decimal, "3" in the example above.
        instance->PhysicalPosition.set(V::format("%u", io));
        instance->ChassisID.set(VELDARO_ValueConv::convDeIdToChassisID(static_cast<std::uint8_t>(de)));
        // The factor is written as four hex digits, so 0x12 becomes "0x0012".
        instance->Factor.set(V::format("0x%04x", static_cast<unsigned>(factor)));
        instance->OperationalStatus.set(V::statusList(operationalStatus));
        instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(operationalStatus));
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_IOM_Resource::divide_Tag(const char* key, std::uint8_t* iomNumber, std::uint8_t* deId)
{
    if (!key || !*key || !iomNumber || !deId)
        return false;
    int io = 0;
    unsigned de = 0;
    // The call succeeds only when both numbers parse: "IOM03_DE0x02_..." gives module 3 and
    // enclosure 2.
    if (std::sscanf(key, "IOM%02d_DE0x%02x", &io, &de) != 2)
        return false;
    *iomNumber = static_cast<std::uint8_t>(io);
    *deId = static_cast<std::uint8_t>(de);
    return true;
}

}  // namespace cimple
