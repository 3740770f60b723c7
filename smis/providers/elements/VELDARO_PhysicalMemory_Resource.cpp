// The memory modules of the controller modules.

#include "VELDARO_PhysicalMemory_Resource.h"

#include "Fixed_Text.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_System_Resource.h"

namespace cimple {

int VELDARO_PhysicalMemory_Resource::createPhysicalMemory()
{
    // The full build; see build.
    return build(false);
}

int VELDARO_PhysicalMemory_Resource::createPhysicalMemoryKeys()
{
    // The same walk, but keeping only the key properties.
    return build(true);
}

int VELDARO_PhysicalMemory_Resource::build(bool keysAlone)
{
    VELDARO_PhysicalMemory* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        // A non-zero result is passed on unchanged, before any entry is read.
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        for (int i = 0; i < CM_DETAIL_COUNT; ++i) {
            // A CM detail entry counts only when its master CPU module id is found in the CM
            // table.
            if (table.searchCMModuleIdFromCMTable(table.getCMMasterCPUMid(i)) < 0)
                continue;
            for (int j = 0; j < MEMORY_SLOTS; ++j) {
                // Status 0 is an empty slot, so it yields no instance.
                if (table.getCMMemoryStatus(i, j) == 0)
                    continue;
                const std::uint32_t itemId = table.getCMMemoryItemId(i, j);
                // Bits 8 to 10 of the item id give the CM number and the low 8 bits give the
                // memory number; 0x0203 gives CM 2, memory 3 and key "PM0x0203_" + address.
                const unsigned cm = (itemId >> 8) & 7;
                Fixed_Text<128> head;  // "PM0x%04x_", then the address
                // The key is built before the branch, so full and key-only instances carry the
                // same Tag.
                String key = head.put("PM0x").hex(itemId & 0x7FF, 4).put('_').str();
                key.append(_storage);
                if (keysAlone) {
                    // The key-only path skips the text reads below, so a slot with missing texts
                    // does not fail here.
                    made = VELDARO_PhysicalMemory::create(true);  // every property but the keys null
                    made->Tag.set(key);
                    made->CreationClassName.set("VELDARO_PhysicalMemory");
                    made->CMSlotNumber.set(cm);
                    _list.append(made);
                    // Cleared once the list holds the instance, so the catch never destroys an
                    // instance that is already listed.
                    made = nullptr;
                    continue;
                }
                RefTable_Text part(table.getCMMemoryPartNo(i, j));
                RefTable_Text serial(table.getCMMemorySerialNo(i, j));
                RefTable_Text revision(table.getCMMemoryRevision(i, j));
                // Any missing text ends the whole build with 1; instances appended earlier stay in
                // _list.
                if (part.missing() || serial.missing() || revision.missing()) {
                    Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                    return 1;
                }
                const std::uint64_t size = table.getCMMemorySize(i, j);
                const unsigned memory = itemId & 0xFF;

                made = Instance_Provider_Frame::newInstance<VELDARO_PhysicalMemory>();
                made->Caption.set("Controller Memory");
                made->Description.set("Controller Memory");
                Fixed_Text<128> name;  // "Controller Memory - CM%02uM%02u"
                // CM 2, memory 3 gives "Controller Memory - CM02M03".
                made->ElementName.set(name.put("Controller Memory - CM").dec(cm, 2).put('M').dec(memory, 2).str());
                made->Name.set(VELDARO_System_Resource::SERVER_NAME);
                made->Tag.set(key);
                made->CreationClassName.set("VELDARO_PhysicalMemory");
                made->Manufacturer.set("VELDARO");
                made->Model.set("Unknown");
                made->SerialNumber.set(serial.str());
                made->Version.set(revision.str());
                made->PartNumber.set(part.str());
                made->CanBeFRUed.set(true);
                made->RemovalConditions.set(4);
                made->FormFactor.set(8);
                made->Capacity.set(size);
                made->CMSlotNumber.set(cm);
                _list.append(made);
                made = nullptr;
            }
        }
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
