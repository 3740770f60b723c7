// One disk of the disk table as a primordial storage extent.

#include "VELDARO_DiskExtent_Resource.h"

#include <cstdio>
#include <string>
#include <utility>

#include "Disk_Extent_Names.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Builds on a view this resource opens itself, with every property filled.
int VELDARO_DiskExtent_Resource::createInstance(VELDARO_DiskExtent*& instance, int diskIndex)
{
    return build(instance, diskIndex, false);
}

int VELDARO_DiskExtent_Resource::createInstance(VELDARO_DiskExtent*& instance, int diskIndex,
                                                const VELDARO_RefTable& table)
{
    return build(instance, diskIndex, false, table);
}

// Keys alone, on a view this resource opens itself.
int VELDARO_DiskExtent_Resource::createKeys(VELDARO_DiskExtent*& instance, int diskIndex)
{
    return build(instance, diskIndex, true);
}

// Sets the four key properties; DeviceID keeps the "DE0x" form that divide_DeviceID reads back
// into the disk number.
void VELDARO_DiskExtent_Resource::setKeys(VELDARO_DiskExtent* made, std::uint16_t plun)
{
    made->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    made->SystemName.set(_storage);
    made->CreationClassName.set("VELDARO_DiskExtent");
    Fixed_Text<16> deviceId;  // "DE0x%04x"
    deviceId.put("DE0x").hex(plun, 4);
    made->DeviceID.set(deviceId.str());
}

int VELDARO_DiskExtent_Resource::createKeys(VELDARO_DiskExtent*& instance, int diskIndex,
                                            const VELDARO_RefTable& table)
{
    return build(instance, diskIndex, true, table);
}

// Opens a view from the storage address; a throw while opening it, or from the build, is logged
// and reported as 1.
int VELDARO_DiskExtent_Resource::build(VELDARO_DiskExtent*& instance, int diskIndex, bool keysAlone)
{
    instance = nullptr;
    try {
        const VELDARO_RefTable table(_storage.c_str());
        return build(instance, diskIndex, keysAlone, table);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_DiskExtent_Resource::build(VELDARO_DiskExtent*& instance, int diskIndex, bool keysAlone,
                                       const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_DiskExtent* made = nullptr;
    try {
        // An index outside 0 to DISK_TABLE_SIZE - 1 is an error, not a skipped slot.
        if (diskIndex < 0 || diskIndex >= DISK_TABLE_SIZE)
            return 1;
        if ((table.getDiskStatus(diskIndex) & 0xFF) == 2)
            return 0;  // slot without a disk
        const std::uint32_t itemId = table.getDiskItemId(diskIndex);
        // The item id packs the enclosure in bits 8 to 15 and the slot in bits 0 to 7: for example
        // 0x0203 gives enclosure 2 and slot 3.
        const unsigned enclosure = (itemId >> 8) & 0xFF;
        const unsigned slot = itemId & 0xFF;
        const std::uint16_t plun = table.getDiskPlun(diskIndex);
        const std::uint8_t usage = table.getDiskUsage(diskIndex);

        // The status is found by disk number, which the item id only
        // matches when its low 16 bits happen to equal it: the extent status
        // of the first disk of that number, converted as
        // getDiskExtentSMISStatus does, which is asked (and logs) only when
        // no disk has the number.
        int first = 0, second = 0;
        const int numbered = table.searchPlunFromDiskTable(plun);
        if (numbered >= 0) {
            VELDARO_RefTable::cms_cnv_smis_sts_extent(table.getDiskStatus(numbered), first, second);
        } else if (table.getDiskExtentSMISStatus(plun, &first, &second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        const std::uint64_t whole = table.getDiskWholeBlockCount(diskIndex);
        // When usage bit 0x02 is set the usable count is the whole count; otherwise it is the
        // disk's separate block count.
        const std::uint64_t usable = (usage & 0x02) ? whole : table.getDiskBlockCount(diskIndex);

        // Status and counts are read before this branch, so createKeys fails and skips exactly
        // where createInstance does.
        if (keysAlone) {
            made = VELDARO_DiskExtent::create(true);
            setKeys(made, plun);
            instance = made;
            return 0;
        }
        made = Instance_Provider_Frame::newInstance<VELDARO_DiskExtent>();
        made->Caption.set("Disk Extent");
        made->Description.set("Disk Extent");
        Fixed_Text<48> name;  // "Disk Drive - DE0x%02x:Disk%02u"
        name.put("Disk Drive - DE0x").hex(enclosure, 2).put(":Disk").dec(slot, 2);
        made->ElementName.set(name.str());
        // The per-image name is preferred; when none is held for this disk the name is read
        // directly from the table.
        if (const String* known = nameOf(table, diskIndex))
            made->Name.set(*known);
        else
            made->Name.set(Disk_Extent_Names::read(table, diskIndex));
        // Both OperationalStatus and, further down, ExtentStatus are one-element arrays; Status
        // and HealthState are derived from the first status value.
        Array<uint16> operational;
        operational.append(static_cast<uint16>(first));
        made->OperationalStatus.set(std::move(operational));
        made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(first));
        made->HealthState.set(static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(first)));
        Array<uint16> extent;
        extent.append(static_cast<uint16>(second));
        made->ExtentStatus.set(std::move(extent));
        setKeys(made, plun);
        made->DataOrganization.set(2);
        made->Access.set(3);
        made->BlockSize.set(512);
        made->NumberOfBlocks.set(usable);
        made->ConsumableBlocks.set(usable);
        made->BlockCount.set(whole);
        // Disk extents are primordial, unlike the concatenated and free extents.
        made->Primordial.set(true);
        made->Usage.set(VELDARO_ValueConv::convDiskUsageToSMISValue(usage));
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

// Replaces the held names when there are none or they belong to another image, so a resource
// walking one view loads them once; returns null when none can be had.
const String* VELDARO_DiskExtent_Resource::nameOf(const VELDARO_RefTable& table, int diskIndex)
{
    if (!_names || !_names->isFor(table))
        _names = Disk_Extent_Names::of(table);
    return _names ? _names->nameOf(diskIndex) : nullptr;
}

bool VELDARO_DiskExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* plun)
{
    // A null or empty key, or a null output pointer, fails without writing anything.
    if (!key || !*key || !plun)
        return false;
    unsigned number = 0;
    // Reads up to four hex digits after the "DE0x" prefix; whatever follows them is not looked at.
    if (std::sscanf(key, "DE0x%04x", &number) != 1)
        return false;
    *plun = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
