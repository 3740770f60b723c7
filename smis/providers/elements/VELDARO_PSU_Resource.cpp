// One power supply unit. An item id whose kind byte is 0x73 names a unit of
// the controller enclosure (its number in bits 8-15); any other names a unit
// of the drive enclosure in bits 8-15, with its number in bits 0-7.

#include "VELDARO_PSU_Resource.h"

#include <cstdio>

#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Physical_Element_Values.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {

// The unit's tag: "PSU<nn>_CE0x00_" or "PSU<nn>_DE0x<de>_", then the
// array's address. The item id's kind, not the table's, places the unit.
String psuTag(std::uint32_t itemId, const String& storage)
{
    // The top byte of the item id holds the kind: 0x73000100 is controller unit 1, and 0xD2000302
    // is unit 2 of drive enclosure 0x03.
    const bool inController = ((itemId >> 24) & 0xFF) == VELDARO_PSU_Resource::CE_PSU;
    const unsigned de = (itemId >> 8) & 0xFF;
    Fixed_Text<64> tag;
    // A controller unit takes its number from bits 8-15, and a drive enclosure unit from bits 0-7,
    // so the two examples become "PSU01_CE0x00_" and "PSU02_DE0x03_".
    tag.put("PSU").dec(inController ? de : itemId & 0xFF, 2);
    if (inController)
        tag.put("_CE0x00_");
    else
        tag.put("_DE0x").hex(de, 2).put('_');
    String key = tag.str();
    key.append(storage);
    return key;
}

}  // namespace

int VELDARO_PSU_Resource::entryOf(const VELDARO_RefTable& table, std::uint8_t kind, int index,
                                  std::uint32_t& itemId, int& status)
{
    // An unknown kind answers -1, like an unused entry, so the callers return 0 with no instance
    // instead of an error.
    const bool ce = kind == CE_PSU;
    if (!ce && kind != DE_PSU)
        return -1;
    // The bound depends on the kind, because the controller and drive enclosure tables can differ
    // in size.
    if (index < 0 || index >= (ce ? CE_PSU_TABLE_SIZE : DE_PSU_TABLE_SIZE))
        return 1;
    // A status of 0 marks an unused entry in either table.
    if ((ce ? table.getCPSUStatus(index) : table.getDPSUStatus(index)) == 0)
        return -1;
    itemId = ce ? table.getCPSUItemId(index) : table.getDPSUItemId(index);
    // The status is looked up by item id, so the same call serves both tables.
    if (table.getPSUSMISStatus(itemId, &status) != 0) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
    return 0;
}

int VELDARO_PSU_Resource::createInstance(VELDARO_PSU*& instance, std::uint8_t kind, int index)
{
    instance = nullptr;
    VELDARO_PSU* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        std::uint32_t itemId = 0;
        int status = 0;
        if (const int entry = entryOf(table, kind, index, itemId, status); entry != 0)
            return entry < 0 ? 0 : 1;
        const bool ce = kind == CE_PSU;
        // Every column below is read from the table the kind selected, never from a mix of the
        // two.
        const std::uint16_t factor = ce ? table.getCPSUFactor(index) : table.getDPSUFactor(index);
        RefTable_Text serial(ce ? table.getCPSUSerialNo(index) : table.getDPSUSerialNo(index));
        RefTable_Text revision(ce ? table.getCPSURevision(index) : table.getDPSURevision(index));
        RefTable_Text part(ce ? table.getCPSUPartsNo(index) : table.getDPSUPartsNo(index));
        // All three texts must be present, or no instance is built.
        if (serial.missing() || revision.missing() || part.missing()) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        made = Instance_Provider_Frame::newInstance<VELDARO_PSU>();
        // The status comes before the strings here, in a different order from setIOM's parameters.
        if (setPSU(made, itemId, status, serial.str(), revision.str(), part.str(), factor) != 0) {
            // The instance is freed on a failed fill, so the caller gets 1 and a null instance.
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

int VELDARO_PSU_Resource::createKeys(VELDARO_PSU*& instance, std::uint8_t kind, int index,
                                     const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_PSU* made = nullptr;
    try {
        std::uint32_t itemId = 0;
        int status = 0;
        if (const int entry = entryOf(table, kind, index, itemId, status); entry != 0)
            return entry < 0 ? 0 : 1;
        made = VELDARO_PSU::create(true);  // every property but the keys null
        // The keys match what setPSU writes, so a reference built from them names the full
        // instance.
        made->Tag.set(psuTag(itemId, _storage));
        made->CreationClassName.set("VELDARO_PSU");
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

int VELDARO_PSU_Resource::setPSU(VELDARO_PSU* instance, std::uint32_t itemId, int operationalStatus,
                                 const String& serialNumber, const String& revision, const String& partNumber,
                                 std::uint16_t factor)
{
    using V = Physical_Element_Values;
    if (!instance)
        return 1;
    try {
        const bool inController = ((itemId >> 24) & 0xFF) == CE_PSU;
        const unsigned de = (itemId >> 8) & 0xFF;
        const unsigned number = inController ? de : itemId & 0xFF;
        // A controller unit is always placed at CE0x00, whatever its bits 8-15 hold, and those
        // bits serve as its number instead.
        const String location = inController ? V::format("CE0x%02x", 0u) : V::format("DE0x%02x", de);
        // For 0xD2000302 the name is "Power Supply Unit - DE0x03:PSU02", and for 0x73000100 it is
        // "Power Supply Unit - CE0x00:PSU01".
        const String name = V::format("Power Supply Unit - %s:PSU%02u", location.c_str(), number);
        instance->Tag.set(psuTag(itemId, _storage));
        instance->CreationClassName.set("VELDARO_PSU");
        instance->Caption.set("Power Supply Unit");
        instance->Description.set("Power Supply Unit");
        instance->ElementName.set(name);
        instance->Name.set(name);
        instance->Manufacturer.set(V::MANUFACTURER);
        instance->Model.set(V::UNKNOWN_MODEL);
        instance->SerialNumber.set(serialNumber);
        instance->Version.set(revision);
        instance->PartNumber.set(partNumber);
        instance->CanBeFRUed.set(true);
        instance->RemovalConditions.set(V::REMOVABLE_WHEN_ON);
        // A controller unit has no drive enclosure id, so it gets the shared no-number value.
        instance->DeID.set(inController ? V::NO_NUMBER : de);
        instance->ChassisID.set(inController ? String(V::CONTROLLER_ENCLOSURE)
                                             : VELDARO_ValueConv::convDeIdToChassisID(static_cast<std::uint8_t>(de)));
        instance->Factor.set(V::format("0x%04x", static_cast<unsigned>(factor)));
        instance->PhysicalPosition.set(V::format("%u", number));
        instance->OperationalStatus.set(V::statusList(operationalStatus));
        instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(operationalStatus));
        // Operational status drives three properties: the list, Status and HealthState.
        instance->HealthState.set(
            static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(operationalStatus)));
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_PSU_Resource::divide_Tag(const char* key, std::uint8_t* kind, std::uint8_t* deId, std::uint8_t* number)
{
    if (!key || !*key || !kind || !deId || !number)
        return false;
    int unit = 0;
    unsigned enclosure = 0;
    // The controller form is tried first: a drive enclosure key stops matching at "DE0x" and falls
    // through to the second pattern, while "PSU01_CE0x05_" parses and is then rejected.
    if (std::sscanf(key, "PSU%02d_CE0x%02x", &unit, &enclosure) == 2) {
        if (enclosure != 0)
            return false;
        *kind = CE_PSU;
    } else if (std::sscanf(key, "PSU%02d_DE0x%02x", &unit, &enclosure) == 2) {
        *kind = DE_PSU;
    } else {
        return false;
    }
    *number = static_cast<std::uint8_t>(unit);
    *deId = static_cast<std::uint8_t>(enclosure);
    return true;
}

}  // namespace cimple
