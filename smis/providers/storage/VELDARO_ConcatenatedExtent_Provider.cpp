// Concatenated extents: an indexed pair over the OLU table (volumes of several sub-volumes).

#include "VELDARO_ConcatenatedExtent_Provider.h"

#include "Instance_Provider_Frame.h"
#include "Sub_Volume_Index.h"
#include "VELDARO_ConcatenatedExtent_Resource.h"

namespace cimple {

namespace {

// Hooks for concatenated extents, handed as a template argument to Instance_Provider_Frame's
// indexedGet and indexedEnum; each hook that reads entries is given the array address and a table
// view.
struct Concatenated_Extent_Frame {
    using Model = VELDARO_ConcatenatedExtent;

    static bool storage(const Model* model, String& address)
    {
        return Instance_Provider_Frame::storageFromSystemName(model->SystemName, address);
    }

    // Turns the DeviceID key into an OLU number, finds that number's OLU table index and builds on
    // the caller's view; a null or unparsable key or an unknown number gives 1.
    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t olun = 0;
        if (model->DeviceID.null || !VELDARO_ConcatenatedExtent_Resource::divide_DeviceID(model->DeviceID.value.c_str(), &olun))
            return 1;
        const int index = table.searchOlunFromOluTable(olun);
        if (index < 0)
            return 1;
        // The resource may still return 0 without an instance when the entry is not a concatenated
        // volume.
        return VELDARO_ConcatenatedExtent_Resource(address).createInstance(instance, index, table);
    }

    // One resource builds every entry of the walk on the same view.
    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        VELDARO_ConcatenatedExtent_Resource resource(address);
        // Only the entries that can make one are walked.
        const auto index = Sub_Volume_Index::of(table);
        // The walk list is the shared index's concatenated volumes, or null when no index can be
        // had; the OLU count is passed as the bound.
        return Instance_Provider_Frame::enumEntries<Model>(
            index ? &index->concatenatedVolumes() : nullptr, table.getOLUMaxCount(), handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_ConcatenatedExtent_Provider::VELDARO_ConcatenatedExtent_Provider() {}

VELDARO_ConcatenatedExtent_Provider::~VELDARO_ConcatenatedExtent_Provider() {}

// All the work lives in the frame's getOne, reached through indexedGet.
Get_Instance_Status VELDARO_ConcatenatedExtent_Provider::get_instance(const VELDARO_ConcatenatedExtent* model, VELDARO_ConcatenatedExtent*& instance)
{
    return Instance_Provider_Frame::indexedGet<Concatenated_Extent_Frame>(model, instance);
}

// All the work lives in the frame's enumAll, reached through indexedEnum.
Enum_Instances_Status VELDARO_ConcatenatedExtent_Provider::enum_instances(const VELDARO_ConcatenatedExtent* model,
                                                              Enum_Instances_Handler<VELDARO_ConcatenatedExtent>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Concatenated_Extent_Frame>(model, handler);
}

}  // namespace cimple
