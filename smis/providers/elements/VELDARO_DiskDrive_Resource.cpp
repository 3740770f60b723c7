// One disk as a logical device of the array's system.

#include "VELDARO_DiskDrive_Resource.h"

#include <cstdio>

#include "Disk_Entry.h"
#include "Disk_Entry_Keys.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Number_Text.h"
#include "Physical_Element_Values.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Opens a view of this storage's table and builds from it; the three-argument form holds all the
// logic.
int VELDARO_DiskDrive_Resource::createInstance(VELDARO_DiskDrive*& instance, int diskIndex)
{
    instance = nullptr;
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createInstance(instance, diskIndex, table); });
}

int VELDARO_DiskDrive_Resource::createInstance(VELDARO_DiskDrive*& instance, int diskIndex,
                                               const VELDARO_RefTable& table)
{
    using V = Physical_Element_Values;
    instance = nullptr;
    VELDARO_DiskDrive* made = nullptr;
    try {
        Disk_Entry disk;
        // PRESENT builds a drive; ABSENT returns 0 with no instance; any other result returns 1
        // without logging here.
        const int read = Disk_Entry::read(table, diskIndex, disk);
        if (read != Disk_Entry::PRESENT)
            return read == Disk_Entry::ABSENT ? 0 : 1;
        const int health = VELDARO_ValueConv::convOperationalStatusToHealthState(disk.status);
        // The block count gives MaxMediaSize in kilobytes through Disk_Entry, and the block size
        // is reported alongside it.
        const std::uint64_t blocks = Disk_Entry::blockCount(table, diskIndex);

        made = Instance_Provider_Frame::newInstance<VELDARO_DiskDrive>();
        String name("Disk Drive - DE0x");
        Number_Text::append(name, disk.de, 16, 2);
        name.append(":Disk");
        Number_Text::append(name, disk.slot, 10, 2);
        String deviceId("DD0x");
        Number_Text::append(deviceId, disk.number, 16, 4);
        made->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
        // SystemName is the storage, which the provider later reads back to find the array.
        made->SystemName.set(_storage);
        made->CreationClassName.set("VELDARO_DiskDrive");
        made->DeviceID.set(deviceId);
        made->Caption.set("Disk Drive");
        made->Description.set("Disk Drive");
        made->ElementName.set(name);
        made->Name.set(name);
        // A single status value sets OperationalStatus, Status and HealthState.
        made->OperationalStatus.set(V::statusList(disk.status));
        made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(disk.status));
        made->HealthState.set(static_cast<uint16>(health));
        made->MaxMediaSize.set(Disk_Entry::kilobytes(blocks));
        made->DefaultBlockSize.set(Disk_Entry::BLOCK_SIZE);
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

int VELDARO_DiskDrive_Resource::createKeys(VELDARO_DiskDrive*& instance, int diskIndex, const VELDARO_RefTable& table)
{
    // diskEntryKeysWith decides whether an instance exists; the lambda only sets the four keys on
    // one that does.
    return diskEntryKeysWith(instance, diskIndex, table, [this](VELDARO_DiskDrive& made, const Disk_Entry& disk) {
        made.SystemCreationClassName.set("VELDARO_StorageComputerSystem");
        made.SystemName.set(_storage);
        made.CreationClassName.set("VELDARO_DiskDrive");
        Fixed_Text<16> deviceId;  // "DD0x%04x"
        // Disk number 0x12 gives "DD0x0012", the form divide_DeviceID parses.
        deviceId.put("DD0x").hex(disk.number, 4);
        made.DeviceID.set(deviceId.str());
    });
}

bool VELDARO_DiskDrive_Resource::divide_DeviceID(const char* key, std::uint16_t* diskNumber)
{
    if (!key || !*key || !diskNumber)
        return false;
    unsigned number = 0;
    // Reads at most four hex digits after "DD0x": "DD0x0012" gives 0x12, and a key with no digit
    // there fails.
    if (std::sscanf(key, "DD0x%04x", &number) != 1)
        return false;
    *diskNumber = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
