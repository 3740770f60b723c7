// The drive enclosure slot that holds one disk.

#include "VELDARO_DiskSlot_Resource.h"

#include <cstdio>

#include "Disk_Entry.h"
#include "Disk_Entry_Keys.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Physical_Element_Values.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Opens its own view of the array's reference table for this address and builds on it; an
// exception from opening the view or from building is logged and answered with 1, with instance
// left null.
int VELDARO_DiskSlot_Resource::createInstance(VELDARO_DiskSlot*& instance, int diskIndex)
{
    instance = nullptr;
    try {
        const VELDARO_RefTable table(_storage.c_str());
        return createInstance(instance, diskIndex, table);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_DiskSlot_Resource::createInstance(VELDARO_DiskSlot*& instance, int diskIndex, const VELDARO_RefTable& table)
{
    using V = Physical_Element_Values;
    // instance stays null until the end, so every early return and every failure leaves the caller
    // without an instance.
    instance = nullptr;
    VELDARO_DiskSlot* made = nullptr;
    try {
        Disk_Entry disk;
        // An ABSENT entry is an empty slot and is answered with 0 and no instance. Any other
        // result that is not PRESENT is answered with 1.
        const int read = Disk_Entry::read(table, diskIndex, disk);
        if (read != Disk_Entry::PRESENT)
            return read == Disk_Entry::ABSENT ? 0 : 1;

        made = Instance_Provider_Frame::newInstance<VELDARO_DiskSlot>();
        // "DS0x%04x_" + address and "Disk Slot - DE0x%02x:Disk%02u".
        made->Tag.set(tagOf(disk.number));
        made->CreationClassName.set("VELDARO_DiskSlot");
        made->Caption.set("Disk Slot");
        made->Description.set("Disk Slot");
        Fixed_Text<256> name;
        // For example, de 0x01 and slot 3 give "Disk Slot - DE0x01:Disk03".
        made->ElementName.set(name.put("Disk Slot - DE0x").hex(disk.de, 2).put(":Disk").dec(disk.slot, 2).str());
        made->Name.set(V::SERVER_NAME);
        made->OperationalStatus.set(V::statusList(disk.status));
        made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(disk.status));
        made->Manufacturer.set(V::MANUFACTURER);
        made->Model.set(V::UNKNOWN_MODEL);
        made->CanBeFRUed.set(false);
        made->DeID.set(disk.de);
        made->Number.set(static_cast<uint16>(disk.slot));
        // The instance is handed over only after every property is set. If a set throws, the catch
        // destroys the half-built one.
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

int VELDARO_DiskSlot_Resource::createKeys(VELDARO_DiskSlot*& instance, int diskIndex, const VELDARO_RefTable& table)
{
    // The shared key builder gets this class name and tagOf, so a key-only slot carries the same
    // Tag as a full one.
    return diskEntryKeys("VELDARO_DiskSlot", instance, diskIndex, table, [this](std::uint16_t n) { return tagOf(n); });
}

// "DS0x%04x_" + address.
String VELDARO_DiskSlot_Resource::tagOf(std::uint16_t diskNumber) const
{
    Fixed_Text<256> tag;
    // For example, disk number 0x12 and address "A" give "DS0x0012_A".
    return tag.put("DS0x").hex(diskNumber, 4).put('_').put(_storage).str();
}

bool VELDARO_DiskSlot_Resource::divide_Tag(const char* key, std::uint16_t* diskNumber)
{
    if (!key || !*key || !diskNumber)
        return false;
    unsigned number = 0;
    // Up to four hex digits are read after the "DS0x" prefix, and the "_" + address suffix is not
    // checked. A key with any other prefix gives false.
    if (std::sscanf(key, "DS0x%04x", &number) != 1)
        return false;
    *diskNumber = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
