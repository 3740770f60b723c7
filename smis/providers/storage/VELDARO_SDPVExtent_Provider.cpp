// Snap data pool volume extents: an indexed pair over the SLU table.

#include "VELDARO_SDPVExtent_Provider.h"

#include "Instance_Provider_Frame.h"
#include "Sub_Volume_Index.h"
#include "VELDARO_SDPVExtent_Resource.h"

namespace cimple {

namespace {

using Resource = VELDARO_SDPVExtent_Resource;

// Supplies the storage, getOne and enumAll hooks that indexedGet and indexedEnum call for
// VELDARO_SDPVExtent.
struct SDPV_Extent_Frame {
    using Model = VELDARO_SDPVExtent;

    // The array address is taken from the model's SystemName key.
    static bool storage(const Model* model, String& address)
    {
        return Instance_Provider_Frame::storageFromSystemName(model->SystemName, address);
    }

    // Returns 1 when DeviceID is null or does not parse, or when no SLU of the snap data pool type
    // has that OLUN. Otherwise it returns whatever createInstance gives on the caller's open view.
    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t olun = 0;
        if (model->DeviceID.null || !Resource::divide_DeviceID(model->DeviceID.value.c_str(), &olun))
            return 1;
        // The search matches both the LU type and the OLUN, so a DeviceID that names a volume of
        // another type is not found.
        const int slu = table.searchLunByLuTypeFromSluTable(Resource::LU_SNAP_DATA_POOL, olun);
        if (slu < 0)
            return 1;
        return Resource(address).createInstance(instance, slu, table);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        Resource resource(address);
        // Only the entries that can make one are walked.
        const auto index = Sub_Volume_Index::of(table);
        return Instance_Provider_Frame::enumEntries<Model>(
            index ? &index->snapDataPoolVolumes() : nullptr, table.getSLUMaxCount(), handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_SDPVExtent_Provider::VELDARO_SDPVExtent_Provider() {}

VELDARO_SDPVExtent_Provider::~VELDARO_SDPVExtent_Provider() {}

Get_Instance_Status VELDARO_SDPVExtent_Provider::get_instance(const VELDARO_SDPVExtent* model,
                                                              VELDARO_SDPVExtent*& instance)
{
    return Instance_Provider_Frame::indexedGet<SDPV_Extent_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_SDPVExtent_Provider::enum_instances(const VELDARO_SDPVExtent* model,
                                                                  Enum_Instances_Handler<VELDARO_SDPVExtent>* handler)
{
    return Instance_Provider_Frame::indexedEnum<SDPV_Extent_Frame>(model, handler);
}

}  // namespace cimple
