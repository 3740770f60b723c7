// Disk drives: an indexed pair over the disk table.

#include "VELDARO_DiskDrive_Provider.h"

#include "Disk_Entry.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_DiskDrive_Resource.h"

namespace cimple {

namespace {

// Gives indexedGet and indexedEnum the model type and three hooks: one reads the storage address
// from a key, one builds a single drive, and one walks every drive.
struct Disk_Drive_Frame {
    using Model = VELDARO_DiskDrive;

    static bool storage(const Model* model, String& address)
    {
        // The address is recovered from SystemName, which the resource sets to the storage.
        return Instance_Provider_Frame::storageFromSystemName(model->SystemName, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t number = 0;
        // A null or unparsable DeviceID, or a disk number that is not in the disk table, answers
        // 1.
        if (model->DeviceID.null || !VELDARO_DiskDrive_Resource::divide_DeviceID(model->DeviceID.value.c_str(), &number))
            return 1;
        const int index = table.searchPlunFromDiskTable(number);
        if (index < 0)
            return 1;
        // Passes on the caller's table, so a get opens no second view.
        return VELDARO_DiskDrive_Resource(address).createInstance(instance, index, table);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        // One resource and the caller's single table view serve every entry of the enumeration.
        VELDARO_DiskDrive_Resource resource(address);
        // Entries without a disk build nothing: only the occupied ones are walked.
        return Instance_Provider_Frame::enumEntries<Model>(
            table.getOccupiedDiskIndexes(), Disk_Entry::DISK_TABLE_SIZE, handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_DiskDrive_Provider::VELDARO_DiskDrive_Provider() {}

VELDARO_DiskDrive_Provider::~VELDARO_DiskDrive_Provider() {}

// Delegates to the indexed frame with Disk_Drive_Frame as the policy.
Get_Instance_Status VELDARO_DiskDrive_Provider::get_instance(const VELDARO_DiskDrive* model, VELDARO_DiskDrive*& instance)
{
    return Instance_Provider_Frame::indexedGet<Disk_Drive_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_DiskDrive_Provider::enum_instances(const VELDARO_DiskDrive* model,
                                                             Enum_Instances_Handler<VELDARO_DiskDrive>* handler)
{
    // Enumerates through the same frame, which ends in enumAll.
    return Instance_Provider_Frame::indexedEnum<Disk_Drive_Frame>(model, handler);
}

}  // namespace cimple
