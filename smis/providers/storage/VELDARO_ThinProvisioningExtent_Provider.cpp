// Thin provisioning extents: an indexed pair over the TPP table (each pool's whole capacity).

#include "VELDARO_ThinProvisioningExtent_Provider.h"

#include "Instance_Provider_Frame.h"
#include "Thin_Pool_Index.h"
#include "VELDARO_ThinProvisioningExtent_Resource.h"

namespace cimple {

namespace {

using Resource = VELDARO_ThinProvisioningExtent_Resource;

// Hooks called by the indexed get and enumerate templates of Instance_Provider_Frame. storage
// finds the array from the model's SystemName. getOne builds the single instance that a key names.
// enumAll builds every instance on one shared table view.
struct Thin_Provisioning_Extent_Frame {
    using Model = VELDARO_ThinProvisioningExtent;

    static bool storage(const Model* model, String& address)
    {
        return Instance_Provider_Frame::storageFromSystemName(model->SystemName, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t pool = 0;
        // getOne answers 1 when DeviceID is null or does not parse as "TPP%04d". Otherwise
        // createInstance's answer is returned, which can be 0 with no instance for a skipped pool.
        if (model->DeviceID.null || !Resource::divide_DeviceID(model->DeviceID.value.c_str(), &pool))
            return 1;
        const int index = table.searchPoolNoFromTppTable(pool);
        // A pool number held by no TPP entry is an error here, not a skipped entry.
        if (index < 0)
            return 1;
        return Resource(address).createInstance(instance, index, table);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        Resource resource(address);
        // Only the pools in use are walked.
        const auto index = Thin_Pool_Index::of(table);
        return Instance_Provider_Frame::enumEntries<Model>(
            index ? &index->pools() : nullptr, Resource::TPP_TABLE_SIZE, handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_ThinProvisioningExtent_Provider::VELDARO_ThinProvisioningExtent_Provider() {}

VELDARO_ThinProvisioningExtent_Provider::~VELDARO_ThinProvisioningExtent_Provider() {}

Get_Instance_Status VELDARO_ThinProvisioningExtent_Provider::get_instance(const VELDARO_ThinProvisioningExtent* model, VELDARO_ThinProvisioningExtent*& instance)
{
    return Instance_Provider_Frame::indexedGet<Thin_Provisioning_Extent_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_ThinProvisioningExtent_Provider::enum_instances(const VELDARO_ThinProvisioningExtent* model,
                                                              Enum_Instances_Handler<VELDARO_ThinProvisioningExtent>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Thin_Provisioning_Extent_Frame>(model, handler);
}

}  // namespace cimple
