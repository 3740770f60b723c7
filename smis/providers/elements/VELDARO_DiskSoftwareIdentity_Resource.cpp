// The firmware of one disk as a software identity.

#include "VELDARO_DiskSoftwareIdentity_Resource.h"

#include <cstdio>
#include <utility>

#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// The range check runs before onOwnView, so an index outside the disk table returns 1 without
// opening a view.
int VELDARO_DiskSoftwareIdentity_Resource::createInstance(VELDARO_DiskSoftwareIdentity*& instance, int diskIndex)
{
    instance = nullptr;
    if (diskIndex < 0 || diskIndex >= DISK_TABLE_SIZE)
        return 1;
    // onOwnView opens a view for _storage and runs the build on it.
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return build(instance, diskIndex, false, table); });
}

int VELDARO_DiskSoftwareIdentity_Resource::createInstance(VELDARO_DiskSoftwareIdentity*& instance, int diskIndex,
                                                          const VELDARO_RefTable& table)
{
    return build(instance, diskIndex, false, table);
}

int VELDARO_DiskSoftwareIdentity_Resource::createKeys(VELDARO_DiskSoftwareIdentity*& instance, int diskIndex,
                                                      const VELDARO_RefTable& table)
{
    return build(instance, diskIndex, true, table);
}

int VELDARO_DiskSoftwareIdentity_Resource::build(VELDARO_DiskSoftwareIdentity*& instance, int diskIndex,
                                                 bool keysAlone, const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_DiskSoftwareIdentity* made = nullptr;
    try {
        if (diskIndex < 0 || diskIndex >= DISK_TABLE_SIZE)
            return 1;
        // When the low byte of the disk status is 2, the slot is empty. The answer is 0 with no
        // instance, in the key-only build as well.
        if ((table.getDiskStatus(diskIndex) & 0xFF) == 2)
            return 0;  // the slot holds no disk
        const std::uint32_t itemId = table.getDiskItemId(diskIndex);
        const std::uint16_t plun = table.getDiskPlun(diskIndex);
        // Looked up by disk number, not by item id (see Disk_Entry).
        int status = 0;
        // The status is read before the keys path branches off, so createKeys fails in the same
        // cases as createInstance.
        if (table.getDiskSMISStatus(plun, &status) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // "VELDARO:DSI0x%04x_" + address, in one room when the address fits.
        Fixed_Text<128> id;
        id.put("VELDARO:DSI0x").hex(plun, 4).put('_');
        String instanceId =
            id.size() + _storage.size() < 127 ? id.put(_storage).str() : concat(id.c_str(), _storage);
        // The key-only path returns before the revision and vendor texts are read and before the
        // full instance is made.
        if (keysAlone) {
            made = VELDARO_DiskSoftwareIdentity::create(true);
            made->InstanceID.set(std::move(instanceId));
            instance = made;
            return 0;
        }
        // The texts are read into rooms on the stack: an enumeration reads
        // them for every disk.
        VELDARO_RefTable::Text revision;
        VELDARO_RefTable::Text vendor;
        table.getDiskRevision(diskIndex, revision);
        table.getDiskVenderId(diskIndex, vendor);

        made = Instance_Provider_Frame::newInstance<VELDARO_DiskSoftwareIdentity>();
        made->Caption.set("Disk FW");
        made->Description.set("Disk FW");
        // "Disk FW - DE0x%02x:Disk%02u".
        Fixed_Text<128> name;
        // Bits 8-15 of itemId give the DE and bits 0-7 give the disk. For example, itemId 0x0203
        // gives "Disk FW - DE0x02:Disk03".
        name.put("Disk FW - DE0x").hex((itemId >> 8) & 0xFF, 2).put(":Disk").dec(itemId & 0xFF, 2);
        made->ElementName.set(name.str());
        made->InstanceID.set(std::move(instanceId));
        Array<uint16> operational;
        operational.append(static_cast<uint16>(status));
        made->OperationalStatus.set(std::move(operational));
        made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
        made->VersionString.set(revision.get());
        made->Manufacturer.set(vendor.get());
        Array<uint16> classifications;
        classifications.append(10);
        made->Classifications.set(std::move(classifications));
        // The instance is handed over only after every property is set. An exception before this
        // point destroys made in the catch.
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

bool VELDARO_DiskSoftwareIdentity_Resource::divide_InstanceID(const char* key, std::uint16_t* plun)
{
    if (!key || !plun)
        return false;
    unsigned number = 0;
    // Up to four hex digits are read after the prefix, and the address suffix is ignored.
    if (std::sscanf(key, "VELDARO:DSI0x%04x", &number) != 1)
        return false;
    *plun = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
