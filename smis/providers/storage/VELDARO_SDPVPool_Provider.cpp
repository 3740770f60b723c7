// Snapshot data pool volumes as pools: an indexed pair over the sub-volume
// table.

#include "VELDARO_SDPVPool_Provider.h"

#include "Instance_Provider_Frame.h"
#include "Sub_Volume_Index.h"
#include "VELDARO_SDPVPool_Resource.h"

namespace cimple {

namespace {

// Supplies the storage, getOne and enumAll hooks that indexedGet and indexedEnum call for
// VELDARO_SDPVPool.
struct SDPV_Pool_Frame {
    using Model = VELDARO_SDPVPool;

    static bool storage(const Model* model, String& address)
    {
        // The array address is taken from the suffix of the InstanceID key, the part written after
        // the OLUN.
        return Instance_Provider_Frame::storageFromKeySuffix(model->InstanceID, address);
    }

    // Returns 1 when InstanceID is null or does not parse, or when no SLU of type 7 has that OLUN.
    // Otherwise it returns createInstance's result on the caller's view.
    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t olun = 0;
        if (model->InstanceID.null ||
            !VELDARO_SDPVPool_Resource::divide_InstanceID(model->InstanceID.value.c_str(), &olun))
            return 1;
        const int index = table.searchLunByLuTypeFromSluTable(VELDARO_SDPVPool_Resource::LU_TYPE_SDPV, olun);
        if (index < 0)
            return 1;
        return VELDARO_SDPVPool_Resource(address).createInstance(instance, index, table);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        VELDARO_SDPVPool_Resource resource(address);
        // Only the entries that can make one are walked.
        const auto index = Sub_Volume_Index::of(table);
        // When the table has no index, a null list is passed along with the SLU table size. The
        // resource and table captured by reference live for the whole call.
        return Instance_Provider_Frame::enumEntries<Model>(
            index ? &index->snapDataPoolVolumes() : nullptr, table.getSLUMaxCount(), handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_SDPVPool_Provider::VELDARO_SDPVPool_Provider() {}

VELDARO_SDPVPool_Provider::~VELDARO_SDPVPool_Provider() {}

Get_Instance_Status VELDARO_SDPVPool_Provider::get_instance(const VELDARO_SDPVPool* model, VELDARO_SDPVPool*& instance)
{
    return Instance_Provider_Frame::indexedGet<SDPV_Pool_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_SDPVPool_Provider::enum_instances(const VELDARO_SDPVPool* model,
                                                                Enum_Instances_Handler<VELDARO_SDPVPool>* handler)
{
    return Instance_Provider_Frame::indexedEnum<SDPV_Pool_Frame>(model, handler);
}

}  // namespace cimple
