// Disk firmware identities: an indexed pair over the disk table.

#include "VELDARO_DiskSoftwareIdentity_Provider.h"

#include "Instance_Provider_Frame.h"
#include "VELDARO_DiskSoftwareIdentity_Resource.h"

namespace cimple {

namespace {

// Adapts this class to Instance_Provider_Frame's indexed get and enumeration. storage takes the
// address from a key, getOne builds the instance named by the keys, and enumAll walks the disk
// table on one view.
struct Disk_Software_Frame {
    using Model = VELDARO_DiskSoftwareIdentity;

    static bool storage(const Model* model, String& address)
    {
        // The array address is the suffix of InstanceID after the "_" that follows the PLU number.
        return Instance_Provider_Frame::storageFromKeySuffix(model->InstanceID, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t plun = 0;
        // A key that does not parse as this class is answered with 1 before the table is searched.
        if (!VELDARO_DiskSoftwareIdentity_Resource::divide_InstanceID(model->InstanceID.value.c_str(), &plun))
            return 1;
        // The PLU number from the key is mapped back to its disk table index. A negative index
        // means no disk carries that number.
        const int index = table.searchPlunFromDiskTable(plun);
        if (index < 0)
            return 1;
        // Builds on the caller's view, and an empty slot gives 0 with no instance.
        return VELDARO_DiskSoftwareIdentity_Resource(address).createInstance(instance, index, table);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        VELDARO_DiskSoftwareIdentity_Resource resource(address);
        // Entries without a disk build nothing: only the occupied ones are
        // walked, all on the enumeration's view.
        return Instance_Provider_Frame::enumEntries<Model>(
            table.getOccupiedDiskIndexes(), VELDARO_DiskSoftwareIdentity_Resource::DISK_TABLE_SIZE, handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_DiskSoftwareIdentity_Provider::VELDARO_DiskSoftwareIdentity_Provider() {}

VELDARO_DiskSoftwareIdentity_Provider::~VELDARO_DiskSoftwareIdentity_Provider() {}

Get_Instance_Status VELDARO_DiskSoftwareIdentity_Provider::get_instance(const VELDARO_DiskSoftwareIdentity* model,
                                                                        VELDARO_DiskSoftwareIdentity*& instance)
{
    return Instance_Provider_Frame::indexedGet<Disk_Software_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_DiskSoftwareIdentity_Provider::enum_instances(
    const VELDARO_DiskSoftwareIdentity* model, Enum_Instances_Handler<VELDARO_DiskSoftwareIdentity>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Disk_Software_Frame>(model, handler);
}

}  // namespace cimple
