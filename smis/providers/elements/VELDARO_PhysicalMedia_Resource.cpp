// One disk as a medium: vendor texts and the capacity in bytes.

#include "VELDARO_PhysicalMedia_Resource.h"

#include <cstdio>

#include "Disk_Entry.h"
#include "Disk_Entry_Keys.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Physical_Element_Values.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

int VELDARO_PhysicalMedia_Resource::createInstance(VELDARO_PhysicalMedia*& instance, int diskIndex)
{
    // Cleared first, so a throw while opening the view leaves null.
    instance = nullptr;
    try {
        // Opens its own view of _storage; a throw while opening is caught below, logged, and
        // returns 1.
        const VELDARO_RefTable table(_storage.c_str());
        return createInstance(instance, diskIndex, table);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_PhysicalMedia_Resource::createInstance(VELDARO_PhysicalMedia*& instance, int diskIndex, const VELDARO_RefTable& table)
{
    using V = Physical_Element_Values;
    instance = nullptr;
    VELDARO_PhysicalMedia* made = nullptr;
    try {
        Disk_Entry disk;
        // PRESENT builds, ABSENT returns 0 with no instance, anything else returns 1.
        const int read = Disk_Entry::read(table, diskIndex, disk);
        if (read != Disk_Entry::PRESENT)
            return read == Disk_Entry::ABSENT ? 0 : 1;
        const Disk_Entry::Texts texts(table, diskIndex);
        // The block count is turned into bytes for Capacity further down.
        const std::uint64_t blocks = Disk_Entry::blockCount(table, diskIndex);

        made = Instance_Provider_Frame::newInstance<VELDARO_PhysicalMedia>();
        // The medium is named like the disk drive that holds it:
        // "Disk Drive - DE0x%02x:Disk%02u", "PM0x%04x_" + address.
        Fixed_Text<256> nameText;
        // For de 1, slot 3 this gives "Disk Drive - DE0x01:Disk03", the same numbers as the disk's
        // own name.
        nameText.put("Disk Drive - DE0x").hex(disk.de, 2).put(":Disk").dec(disk.slot, 2);
        const String name = nameText.str();
        // For example disk number 0x12 and storage S give "PM0x0012_S".
        made->Tag.set(tagOf(disk.number));
        made->CreationClassName.set("VELDARO_PhysicalMedia");
        made->Caption.set("Physical Media");
        made->Description.set("Physical Media");
        made->ElementName.set(name);
        made->Name.set(name);
        made->OperationalStatus.set(V::statusList(disk.status));
        made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(disk.status));
        made->Manufacturer.set(texts.vendor.get());
        made->Model.set(texts.product.get());
        made->SerialNumber.set(texts.serial.get());
        made->Version.set(texts.revision.get());
        Fixed_Text<16> part;
        // "0x" plus the four hex digits of the disk number, as in the Tag.
        made->PartNumber.set(part.put("0x").hex(disk.number, 4).str());
        made->CanBeFRUed.set(true);
        made->RemovalConditions.set(V::REMOVABLE_WHEN_ON);
        made->Capacity.set(Disk_Entry::bytes(blocks));
        made->MediaType.set(29);
        // Handed over only once fully set, so a throw leaves the caller's pointer null.
        instance = made;
        return 0;
    } catch (...) {
        // Frees a half-built instance; made stays null if newInstance itself threw.
        if (made)
            destroy(made);
        instance = nullptr;
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_PhysicalMedia_Resource::createKeys(VELDARO_PhysicalMedia*& instance, int diskIndex, const VELDARO_RefTable& table)
{
    // The same key builder as the disk, with this class name and this tagOf, so the keys match the
    // full instance.
    return diskEntryKeys("VELDARO_PhysicalMedia", instance, diskIndex, table, [this](std::uint16_t n) { return tagOf(n); });
}

// "PM0x%04x_" + address.
String VELDARO_PhysicalMedia_Resource::tagOf(std::uint16_t diskNumber) const
{
    Fixed_Text<256> tag;
    // put('_') separates the four digits from the address.
    return tag.put("PM0x").hex(diskNumber, 4).put('_').put(_storage).str();
}

bool VELDARO_PhysicalMedia_Resource::divide_Tag(const char* key, std::uint16_t* diskNumber)
{
    // Null or empty key, or null output, returns false.
    if (!key || !*key || !diskNumber)
        return false;
    unsigned number = 0;
    // Needs the literal "PM0x" plus hex digits, reading at most four; the address after them is
    // not checked.
    if (std::sscanf(key, "PM0x%04x", &number) != 1)
        return false;
    *diskNumber = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
