// Disk slots: an indexed pair over the disk table.

#include "VELDARO_DiskSlot_Provider.h"

#include "Disk_Entry.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_DiskSlot_Resource.h"

namespace cimple {

namespace {

// Supplies the same three hooks as the disk drive frame, keyed by Tag instead of DeviceID.
struct Disk_Slot_Frame {
    using Model = VELDARO_DiskSlot;

    static bool storage(const Model* model, String& address)
    {
        // The storage address is taken from the suffix of the Tag key.
        return Instance_Provider_Frame::storageFromKeySuffix(model->Tag, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t number = 0;
        // The Tag's disk number is looked up in the disk table; an unparsable tag or an unknown
        // number answers 1.
        if (!VELDARO_DiskSlot_Resource::divide_Tag(model->Tag.value.c_str(), &number))
            return 1;
        const int index = table.searchPlunFromDiskTable(number);
        if (index < 0)
            return 1;
        // The caller's table view is not passed to the resource, only the table index.
        return VELDARO_DiskSlot_Resource(address).createInstance(instance, index);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        // One resource serves every occupied entry of the enumeration.
        VELDARO_DiskSlot_Resource resource(address);
        // Entries without a disk build nothing: only the occupied ones are walked.
        return Instance_Provider_Frame::enumEntries<Model>(
            table.getOccupiedDiskIndexes(), Disk_Entry::DISK_TABLE_SIZE, handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i); });
    }
};

}  // namespace

VELDARO_DiskSlot_Provider::VELDARO_DiskSlot_Provider() {}

VELDARO_DiskSlot_Provider::~VELDARO_DiskSlot_Provider() {}

Get_Instance_Status VELDARO_DiskSlot_Provider::get_instance(const VELDARO_DiskSlot* model, VELDARO_DiskSlot*& instance)
{
    // Delegates to the indexed frame with Disk_Slot_Frame as the policy.
    return Instance_Provider_Frame::indexedGet<Disk_Slot_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_DiskSlot_Provider::enum_instances(const VELDARO_DiskSlot* model,
                                                             Enum_Instances_Handler<VELDARO_DiskSlot>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Disk_Slot_Frame>(model, handler);
}

}  // namespace cimple
