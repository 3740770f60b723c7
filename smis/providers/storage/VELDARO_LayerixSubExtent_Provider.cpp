// Tiering sub-extents: an indexed pair over the thin provisioning pool (TPP) table,

#include "VELDARO_LayerixSubExtent_Provider.h"

#include "Instance_Provider_Frame.h"
#include "VELDARO_LayerixSubExtent_Resource.h"

namespace cimple {

namespace {

// Hooks that indexedGet and indexedEnum take as their template argument for tiering sub-extents.
struct Frame_Traits {
    using Model = VELDARO_LayerixSubExtent;

    static bool storage(const Model* model, String& address)
    {
        // The DeviceID "LXSE%04d" carries no storage address, so the address comes from SystemName
        // instead.
        return Instance_Provider_Frame::storageFromSystemName(model->SystemName, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t poolNumber = 0;
        // A null DeviceID, or one not of the "LXSE" form followed by a number, is an error (1).
        if (model->DeviceID.null ||
            !VELDARO_LayerixSubExtent_Resource::divide_DeviceID(model->DeviceID.value.c_str(), &poolNumber))
            return 1;
        // The key's number is searched for in the TPP table; a number with no entry is an error.
        const int index = table.searchPoolNoFromTppTable(poolNumber);
        if (index < 0)
            return 1;
        // Builds on the caller's view; an entry with no member disks or outside a tiering pool
        // yields 0 with no instance.
        return VELDARO_LayerixSubExtent_Resource(address).createInstance(instance, index, table);
    }

    // Every entry on the enumeration's view.
    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        VELDARO_LayerixSubExtent_Resource resource(address);
        // Every TPP index is tried on one shared view; entries that are not tiering sub-pools
        // contribute no instance.
        return Instance_Provider_Frame::enumIndexes<Model>(
            VELDARO_LayerixSubExtent_Resource::TPP_TABLE_SIZE, handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_LayerixSubExtent_Provider::VELDARO_LayerixSubExtent_Provider() {}

VELDARO_LayerixSubExtent_Provider::~VELDARO_LayerixSubExtent_Provider() {}

Get_Instance_Status VELDARO_LayerixSubExtent_Provider::get_instance(const VELDARO_LayerixSubExtent* model,
                                                                    VELDARO_LayerixSubExtent*& instance)
{
    return Instance_Provider_Frame::indexedGet<Frame_Traits>(model, instance);
}

Enum_Instances_Status VELDARO_LayerixSubExtent_Provider::enum_instances(
    const VELDARO_LayerixSubExtent* model, Enum_Instances_Handler<VELDARO_LayerixSubExtent>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Frame_Traits>(model, handler);
}

}  // namespace cimple
