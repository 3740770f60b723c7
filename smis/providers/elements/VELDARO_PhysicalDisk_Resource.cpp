// One disk as a physical package: vendor texts, kind, enclosure and speed.

#include "VELDARO_PhysicalDisk_Resource.h"

#include <cstdio>
#include <cstring>

#include "Disk_Entry.h"
#include "Disk_Entry_Keys.h"
#include "Instance_Provider_Frame.h"
#include "Number_Text.h"
#include "Physical_Element_Values.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {

// The fixed texts, made once: copying a made text needs no length count.
const String CLASS("VELDARO_PhysicalDisk");
// CAPTION serves as both Caption and Description, and CLASS is also handed to diskEntryKeys, so
// full and key-only instances carry the same class name.
const String CAPTION("Physical Disk");

// "0x" and value in at least four lower-case hex digits ("0x%04x").
String hex4(unsigned value)
{
    // The braces set the first two characters to "0x" and zero the rest; the digits start at text
    // + 2, and the room left is Number_Text::MAX characters.
    char text[2 + Number_Text::MAX] = {'0', 'x'};
    // Number_Text::put returns the end of what it wrote, so the length is end minus start and no
    // terminator is needed: value 0x1a with four digits gives "0x001a", 6 characters.
    return String(text, static_cast<std::size_t>(Number_Text::put(text + 2, value, 16, 4) - text));
}

}  // namespace

int VELDARO_PhysicalDisk_Resource::createInstance(VELDARO_PhysicalDisk*& instance, int diskIndex)
{
    instance = nullptr;
    // Opens a view on _storage through onOwnView and builds on it; instance is cleared first, so
    // the caller sees null unless the three-argument overload hands one over.
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createInstance(instance, diskIndex, table); });
}

int VELDARO_PhysicalDisk_Resource::createInstance(VELDARO_PhysicalDisk*& instance, int diskIndex,
                                                  const VELDARO_RefTable& table)
{
    using V = Physical_Element_Values;
    instance = nullptr;
    VELDARO_PhysicalDisk* made = nullptr;
    try {
        Disk_Entry disk;
        // PRESENT goes on to build; ABSENT means no disk in this entry and returns 0 with a null
        // instance; any other result returns 1.
        const int read = Disk_Entry::read(table, diskIndex, disk);
        if (read != Disk_Entry::PRESENT)
            return read == Disk_Entry::ABSENT ? 0 : 1;
        const Disk_Entry::Texts texts(table, diskIndex);
        const unsigned factor = table.getDiskFactor(diskIndex);
        const std::uint16_t rotation = table.getDiskRotation(diskIndex);

        made = Instance_Provider_Frame::newInstance<VELDARO_PhysicalDisk>();
        // "Physical Disk - DE0x%02x:Disk%02u" and "PD0x%04x_" + address,
        // without printf.
        char name[64] = "Physical Disk - DE0x";
        // "Physical Disk - DE0x" is exactly 20 characters, so the two hex digits of de start at
        // offset 20.
        char* at = Number_Text::put(name + 20, disk.de, 16, 2);
        // Copies the five letters without their terminator; the slot digits follow straight after,
        // so de 1, slot 3 gives "Physical Disk - DE0x01:Disk03".
        std::memcpy(at, ":Disk", 5);
        at = Number_Text::put(at + 5, disk.slot, 10, 2);
        // The length comes from the write position, since the buffer holds no terminator after the
        // digits.
        const String nameText(name, static_cast<std::size_t>(at - name));
        // The Tag is built by tagOf, for example disk number 0x12 with storage S gives
        // "PD0x0012_S"; createKeys uses the same function, so both paths yield the same Tag.
        made->Tag.set(tagOf(disk.number));
        made->CreationClassName.set(CLASS);
        made->Caption.set(CAPTION);
        made->Description.set(CAPTION);
        made->ElementName.set(nameText);
        made->Name.set(nameText);
        made->OperationalStatus.set(V::statusList(disk.status));
        made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(disk.status));
        made->Manufacturer.set(String(texts.vendor.get()));
        made->Model.set(String(texts.product.get()));
        made->SerialNumber.set(String(texts.serial.get()));
        made->Version.set(String(texts.revision.get()));
        // PartNumber repeats the four hex digits of the Tag, without its prefix or address.
        made->PartNumber.set(hex4(disk.number));
        made->CanBeFRUed.set(true);
        made->RemovalConditions.set(V::REMOVABLE_WHEN_ON);
        made->DeID.set(disk.de);
        made->Type.set(VELDARO_ValueConv::convDiskKindToString(table.getDiskKind(diskIndex)));
        // de is narrowed to 8 bits for the converter.
        made->ChassisID.set(VELDARO_ValueConv::convDeIdToChassisID(static_cast<std::uint8_t>(disk.de)));
        made->Factor.set(hex4(factor));
        made->RPM.set(rotation);
        made->SpindleSpeed.set(rotation);
        // The instance is handed over only after every property is set, so a throw on any set
        // leaves the caller's pointer null.
        instance = made;
        return 0;
    } catch (...) {
        // Destroys a half-filled instance; made is still null if the throw came before
        // newInstance.
        if (made)
            destroy(made);
        instance = nullptr;
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_PhysicalDisk_Resource::createKeys(VELDARO_PhysicalDisk*& instance, int diskIndex, const VELDARO_RefTable& table)
{
    // Delegates to the shared key builder with this class name and tagOf, so present, absent and
    // failing entries behave as in createInstance.
    return diskEntryKeys(CLASS.c_str(), instance, diskIndex, table, [this](std::uint16_t n) { return tagOf(n); });
}

String VELDARO_PhysicalDisk_Resource::tagOf(std::uint16_t diskNumber) const
{
    String tag("PD0x");
    Number_Text::append(tag, diskNumber, 16, 4);
    tag.append('_');
    tag.append(_storage);
    return tag;
}

bool VELDARO_PhysicalDisk_Resource::divide_Tag(const char* key, std::uint16_t* diskNumber)
{
    // Rejects a null or empty key and a null output pointer.
    if (!key || !*key || !diskNumber)
        return false;
    unsigned number = 0;
    // Needs the literal "PD0x" followed by hex digits; %04x reads at most four of them and ignores
    // what follows, so "PD0x001a_S" yields 26 whatever the address is.
    if (std::sscanf(key, "PD0x%04x", &number) != 1)
        return false;
    *diskNumber = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
