// The controller module cards of an array: the module number from the item
// id of the module entry, the texts from the controller module record.

#include "VELDARO_ControllerCard_Resource.h"

#include <cstdint>

#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Physical_Element_Values.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

int VELDARO_ControllerCard_Resource::createControllerModuleCard()
{
    return build(false);
}

int VELDARO_ControllerCard_Resource::createControllerModuleCardKeys()
{
    return build(true);
}

int VELDARO_ControllerCard_Resource::build(bool keysAlone)
{
    using V = Physical_Element_Values;
    // Holds the card under construction only between its creation and its append to _list, so the
    // catch block destroys a card that is not yet in the list and never one that already is.
    VELDARO_ControllerCard* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        // A nonzero result, such as 2 for a table image that is not valid, is returned unchanged
        // and nothing is built.
        const int check = Instance_Common::icFirstCommonProcess(&table);
        if (check != 0)
            return check;

        for (int record = 0; record < CM_RECORD_COUNT; ++record) {
            // Maps the record to the CM table entry of its master CPU module; a negative entry
            // means that module is not in the table, and the record produces no card.
            const int entry = table.searchCMModuleIdFromCMTable(table.getCMMasterCPUMid(record));
            if (entry < 0)
                continue;
            const std::uint32_t itemId = table.getCMItemId(entry);
            // Bits 8 to 10 of the item id give the slot, 0 to 7: item id 0x00000A05 gives 0x0A & 7
            // = 2.
            const unsigned cm = (itemId >> 8) & 0x07;
            Fixed_Text<64> head;  // "CC%02u_", then the address
            // For slot 2 and storage "S", the tag is "CC02_S"; full and key-only cards build it
            // the same way, so their keys match.
            String tag = head.put("CC").dec(cm, 2).put('_').str();
            tag.append(_storage);
            if (keysAlone) {
                int status = 0;
                // The status value is unused in this branch, but a failed read still fails the
                // whole key-only build, just as it fails the full build.
                if (table.getCMSMISStatus(itemId, &status) != 0) {
                    Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                    // Cards that earlier records appended stay in _list after this early return.
                    return 1;
                }
                made = VELDARO_ControllerCard::create(true);  // every property but the keys null
                made->Tag.set(tag);
                made->CreationClassName.set("VELDARO_ControllerCard");
                made->CMSlotNumber.set(cm);
                _list.append(made);
                made = nullptr;
                continue;
            }

            // The texts come from the record index, not the CM entry index, and if any one of the
            // three is missing the whole build fails.
            RefTable_Text part(table.getCMPartsNo(record));
            RefTable_Text serial(table.getCMSerialNo(record));
            RefTable_Text revision(table.getCMHardRevision(record));
            if (part.missing() || serial.missing() || revision.missing()) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            int status = 0;
            if (table.getCMSMISStatus(itemId, &status) != 0) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }

            made = Instance_Provider_Frame::newInstance<VELDARO_ControllerCard>();
            made->Tag.set(tag);
            made->CreationClassName.set("VELDARO_ControllerCard");
            made->Caption.set("Controller Card");
            made->Description.set("Controller Card");
            made->Name.set(V::SERVER_NAME);
            Fixed_Text<64> name;  // "Controller Card - CM%02u"
            made->ElementName.set(name.put("Controller Card - CM").dec(cm, 2).str());
            made->Manufacturer.set(V::MANUFACTURER);
            made->Model.set(V::UNKNOWN_MODEL);
            made->SerialNumber.set(serial.str());
            made->Version.set(revision.str());
            made->PartNumber.set(part.str());
            made->CanBeFRUed.set(true);
            made->RemovalConditions.set(V::REMOVABLE_WHEN_ON);
            Fixed_Text<16> position;  // "%u"
            // The position has no padding, so slot 2 gives "2", while ElementName gives
            // "Controller Card - CM02".
            made->PhysicalPosition.set(position.dec(cm, 0).str());
            made->CMSlotNumber.set(cm);
            made->ChassisID.set(V::CONTROLLER_ENCLOSURE);
            // One status value feeds both the OperationalStatus list and the converted Status.
            made->OperationalStatus.set(V::statusList(status));
            made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
            _list.append(made);
            made = nullptr;
        }
        return 0;
    } catch (...) {
        // Only a card that was not yet appended is destroyed; cards already in _list are left
        // there.
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
