// Disk extents: an indexed pair over the disk table.

#include "VELDARO_DiskExtent_Provider.h"

#include "Instance_Provider_Frame.h"
#include "VELDARO_DiskExtent_Resource.h"

namespace cimple {

namespace {

// Hooks for disk extents, handed as a template argument to Instance_Provider_Frame's indexedGet
// and indexedEnum.
struct Disk_Extent_Frame {
    using Model = VELDARO_DiskExtent;

    static bool storage(const Model* model, String& address)
    {
        return Instance_Provider_Frame::storageFromSystemName(model->SystemName, address);
    }

    // Turns the "DE0x" key into a physical disk number and builds from the disk table index of
    // that number on the caller's view.
    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t plun = 0;
        // A null or unparsable key gives 1, as does a number with no disk in the table.
        if (model->DeviceID.null || !VELDARO_DiskExtent_Resource::divide_DeviceID(model->DeviceID.value.c_str(), &plun))
            return 1;
        const int index = table.searchPlunFromDiskTable(plun);
        if (index < 0)
            return 1;
        // A found disk can still give 0 without an instance when its slot holds no disk.
        return VELDARO_DiskExtent_Resource(address).createInstance(instance, index, table);
    }

    // One resource serves the whole walk, so the disk names it keeps for the view's image are
    // looked up once rather than once per disk.
    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        VELDARO_DiskExtent_Resource resource(address);
        // Entries without a disk build nothing: only the occupied ones are
        // walked, all on the enumeration's view.
        return Instance_Provider_Frame::enumEntries<Model>(
            table.getOccupiedDiskIndexes(), VELDARO_DiskExtent_Resource::DISK_TABLE_SIZE, handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_DiskExtent_Provider::VELDARO_DiskExtent_Provider() {}

VELDARO_DiskExtent_Provider::~VELDARO_DiskExtent_Provider() {}

// All the work lives in the frame's getOne, reached through indexedGet.
Get_Instance_Status VELDARO_DiskExtent_Provider::get_instance(const VELDARO_DiskExtent* model,
                                                              VELDARO_DiskExtent*& instance)
{
    return Instance_Provider_Frame::indexedGet<Disk_Extent_Frame>(model, instance);
}

// All the work lives in the frame's enumAll, reached through indexedEnum.
Enum_Instances_Status VELDARO_DiskExtent_Provider::enum_instances(const VELDARO_DiskExtent* model,
                                                                  Enum_Instances_Handler<VELDARO_DiskExtent>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Disk_Extent_Frame>(model, handler);
}

}  // namespace cimple
