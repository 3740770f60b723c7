// The fans of the controller enclosure; a fan's item id holds its number in
// bits 8-15.

#include "VELDARO_FAN_Resource.h"

#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Physical_Element_Values.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Opens one view, runs the common check, and appends one instance for each fan table entry whose
// status is nonzero. A failed SMIS status read ends the build with 1.
int VELDARO_FAN_Resource::createFAN()
{
    VELDARO_FAN* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int check = Instance_Common::icFirstCommonProcess(&table);
        if (check != 0)
            return check;
        for (int i = 0; i < FAN_TABLE_SIZE; ++i) {
            if (table.getFANStatus(i) == 0)
                continue;
            const std::uint32_t itemId = table.getFANItemId(i);
            int status = 0;
            if (table.getFANSMISStatus(itemId, &status) != 0) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            made = Instance_Provider_Frame::newInstance<VELDARO_FAN>();
            // setFAN logs its own failure. The instance is destroyed here because it was never
            // appended.
            if (setFAN(made, itemId, status) != 0) {
                destroy(made);
                return 1;
            }
            _list.append(made);
            // made is cleared once the instance is listed, so a later exception does not destroy
            // an instance the list owns.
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

int VELDARO_FAN_Resource::setFAN(VELDARO_FAN* instance, std::uint32_t itemId, int operationalStatus)
{
    using V = Physical_Element_Values;
    if (!instance)
        return 1;
    try {
        // The fan number is bits 8-15 of the item id. For example, 0x0300 gives 3.
        const unsigned number = (itemId >> 8) & 0xFF;
        Fixed_Text<64> text;  // "FAN - CE0x00:FAN%02u"
        // For example, fan 3 gives "FAN - CE0x00:FAN03", and the Tag becomes "FAN03_CE0x00_"
        // followed by the address.
        const String name = text.put("FAN - CE0x00:FAN").dec(number, 2).str();
        Fixed_Text<64> head;  // "FAN%02u_CE0x00_", then the address
        String tag = head.put("FAN").dec(number, 2).put("_CE0x00_").str();
        tag.append(_storage);
        instance->Tag.set(tag);
        instance->CreationClassName.set("VELDARO_FAN");
        instance->Caption.set("FAN");
        instance->Description.set("FAN");
        instance->ElementName.set(name);
        instance->Name.set(name);
        instance->Manufacturer.set(V::MANUFACTURER);
        instance->Model.set(V::UNKNOWN_MODEL);
        instance->CanBeFRUed.set(true);
        instance->RemovalConditions.set(V::REMOVABLE_WHEN_ON);
        instance->ChassisID.set(V::CONTROLLER_ENCLOSURE);
        instance->CMSlotNumber.set(V::NO_NUMBER);
        Fixed_Text<16> position;  // "%u"
        // Width 0 means no padding, so fan 3 gives "3".
        instance->PhysicalPosition.set(position.dec(number, 0).str());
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
