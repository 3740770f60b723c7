// The battery backup units; a battery's item id holds its number in bits 8-15.

#include "VELDARO_BBU_Resource.h"

#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Physical_Element_Values.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Returns a nonzero code from the table check unchanged. Any lookup failure or missing text stops
// the build with 1, and units already appended stay in _list.
int VELDARO_BBU_Resource::createBBU()
{
    VELDARO_BBU* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int check = Instance_Common::icFirstCommonProcess(&table);
        if (check != 0)
            return check;
        for (int i = 0; i < BBU_TABLE_SIZE; ++i) {
            // Entries whose status is 0 are skipped and build no instance.
            if (table.getBBUStatus(i) == 0)
                continue;
            const std::uint32_t itemId = table.getBBUItemId(i);
            int status = 0;
            // The SMI-S status is looked up by the unit's item id, not by its table index.
            if (table.getBBUSMISStatus(itemId, &status) != 0) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            const std::uint8_t charge = table.getBBUCapacity(i);
            const std::uint16_t factor = table.getBBUFactor(i);
            RefTable_Text serial(table.getBBUSerialNo(i));
            RefTable_Text revision(table.getBBURevision(i));
            RefTable_Text part(table.getBBUPartsNo(i));
            // A single missing text fails the whole build, not just this unit.
            if (serial.missing() || revision.missing() || part.missing()) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            // made is held outside the try so the catch can destroy an instance that has not yet
            // been listed.
            made = Instance_Provider_Frame::newInstance<VELDARO_BBU>();
            if (setBBU(made, itemId, status, charge, factor, serial.str(), revision.str(), part.str()) != 0) {
                destroy(made);
                return 1;
            }
            _list.append(made);
            // Once appended, _list owns the instance; clearing made keeps a later throw from
            // destroying it twice.
            made = nullptr;
        }
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// Returns 1 for a null instance or when a property set throws, which is logged. The caller then
// destroys the instance.
int VELDARO_BBU_Resource::setBBU(VELDARO_BBU* instance, std::uint32_t itemId, int operationalStatus,
                                 std::uint8_t charge, std::uint16_t factor, const String& serialNumber,
                                 const String& revision, const String& partNumber)
{
    using V = Physical_Element_Values;
    if (!instance)
        return 1;
    try {
        // The unit number comes from bits 8-15: item id 0x0203 gives 2, the name "Battery Backup
        // Unit - 02" and a tag of "BBU02_" followed by the storage text.
        const unsigned number = (itemId >> 8) & 0xFF;
        Fixed_Text<64> text;  // "Battery Backup Unit - %02u"
        const String name = text.put("Battery Backup Unit - ").dec(number, 2).str();
        Fixed_Text<64> head;  // "BBU%02u_", then the address
        String tag = head.put("BBU").dec(number, 2).put('_').str();
        tag.append(_storage);
        instance->Tag.set(tag);
        instance->CreationClassName.set("VELDARO_BBU");
        instance->Caption.set("Battery Backup Unit");
        instance->Description.set("Battery Backup Unit");
        instance->ElementName.set(name);
        instance->Name.set(name);
        instance->Manufacturer.set(V::MANUFACTURER);
        instance->Model.set(V::UNKNOWN_MODEL);
        instance->SerialNumber.set(serialNumber);
        instance->Version.set(revision);
        instance->PartNumber.set(partNumber);
        instance->CanBeFRUed.set(true);
        instance->RemovalConditions.set(V::REMOVABLE_WHEN_ON);
        Fixed_Text<16> factorText;  // "0x%04x"
        // The factor is written as four hex digits, zero-padded, so 16 gives "0x0010".
        instance->Factor.set(factorText.put("0x").hex(factor, 4).str());
        Fixed_Text<16> position;  // "%u"
        // Width 0 means no padding, so number 2 gives PhysicalPosition "2".
        instance->PhysicalPosition.set(position.dec(number, 0).str());
        instance->BatteryCharge.set(charge);
        instance->OperationalStatus.set(V::statusList(operationalStatus));
        instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(operationalStatus));
        instance->HealthState.set(
            static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(operationalStatus)));
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
