// Parts of concatenated extents: an indexed pair over the SLU table (the sub-volumes of volumes of several sub-volumes).

#include "VELDARO_PartOfConcatenatedExtent_Provider.h"

#include "Instance_Provider_Frame.h"
#include "Sub_Volume_Index.h"
#include "VELDARO_PartOfConcatenatedExtent_Resource.h"

namespace cimple {

namespace {

// Policy type handed to Instance_Provider_Frame's indexedGet and indexedEnum: storage finds the
// array address, getOne resolves one key to an SLU row, and enumAll walks the rows.
struct Part_Of_Concatenated_Frame {
    using Model = VELDARO_PartOfConcatenatedExtent;

    static bool storage(const Model* model, String& address)
    {
        // The address comes from the SystemName key, and the frame's answer is passed on
        // unchanged.
        return Instance_Provider_Frame::storageFromSystemName(model->SystemName, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t slun = 0;
        // A null DeviceID, or one not of the form PVD plus digits, answers 1 before the table is
        // read; PVD00012 gives SLU number 12.
        if (model->DeviceID.null || !VELDARO_PartOfConcatenatedExtent_Resource::divide_DeviceID(model->DeviceID.value.c_str(), &slun))
            return 1;
        const int index = table.searchSlunFromSluTable(slun);
        if (index < 0)
            return 1;
        // This can still answer 0 with no instance, when the SLU row is skipped as not part of a
        // concatenated volume.
        return VELDARO_PartOfConcatenatedExtent_Resource(address).createInstance(instance, index, table);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        VELDARO_PartOfConcatenatedExtent_Resource resource(address);
        // Only the entries that can make one are walked.
        const auto index = Sub_Volume_Index::of(table);
        return Instance_Provider_Frame::enumEntries<Model>(
            index ? &index->concatenationParts() : nullptr, table.getSLUMaxCount(), handler,
            [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

}  // namespace

VELDARO_PartOfConcatenatedExtent_Provider::VELDARO_PartOfConcatenatedExtent_Provider() {}

VELDARO_PartOfConcatenatedExtent_Provider::~VELDARO_PartOfConcatenatedExtent_Provider() {}

Get_Instance_Status VELDARO_PartOfConcatenatedExtent_Provider::get_instance(const VELDARO_PartOfConcatenatedExtent* model, VELDARO_PartOfConcatenatedExtent*& instance)
{
    return Instance_Provider_Frame::indexedGet<Part_Of_Concatenated_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_PartOfConcatenatedExtent_Provider::enum_instances(const VELDARO_PartOfConcatenatedExtent* model,
                                                              Enum_Instances_Handler<VELDARO_PartOfConcatenatedExtent>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Part_Of_Concatenated_Frame>(model, handler);
}

}  // namespace cimple
