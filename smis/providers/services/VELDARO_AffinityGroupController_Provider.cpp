// Affinity group controllers: a keyed pair over the map table's bindings.

#include "VELDARO_AffinityGroupController_Provider.h"

#include "CA_Port_Name.h"
#include "Instance_Provider_Frame.h"
#include "Masking_Port_Map.h"
#include "VELDARO_AffinityGroupController_Resource.h"

namespace cimple {

namespace {

// The hooks the indexed get and enumerate of Instance_Provider_Frame take as template argument:
// the array address from SystemName, one controller from its key, and every controller the map
// table binds.
struct Affinity_Group_Controller_Frame {
    using Model = VELDARO_AffinityGroupController;

    static bool storage(const Model* model, String& address)
    {
        return Instance_Provider_Frame::storageFromSystemName(model->SystemName, address);
    }

    // Answers 1 when DeviceID is null or does not split into group, CM, CA and port numbers, or
    // when no affinity table entry has that group number. Otherwise the entry's index and the
    // key's port numbers go to createInstance, which reads the table itself.
    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t group = 0, cm = 0, ca = 0, port = 0;
        if (model->DeviceID.null ||
            !VELDARO_AffinityGroupController_Resource::divide_DeviceID(model->DeviceID.value.c_str(), &group, &cm,
                                                                       &ca, &port))
            return 1;
        const int index = table.searchAffinityNumberFromAffinityTable(group);
        if (index < 0)
            return 1;
        return VELDARO_AffinityGroupController_Resource(address).createInstance(instance, index, cm, ca, port);
    }

    // Walks each allocated port of the map table and, within it, each group bound on that map.
    // Port facts and group texts are each read once and shared.
    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        VELDARO_AffinityGroupController_Resource resource(address);
        int result = 0;
        VELDARO_AffinityGroupController_Resource::Port port;
        // Every group is on many ports: its texts are made once.
        VELDARO_AffinityGroupController_Resource::Groups groups;
        Masking_Port_Map::eachAllocated(table, [&](int map, const CA_Port_Name& n) {
            // What the port's controllers share is read once for all of them.
            port = VELDARO_AffinityGroupController_Resource::Port();
            VELDARO_AffinityGroupController_Resource::portOf(table, n.cm, n.ca, n.port, port);
            return Masking_Port_Map::eachGroup(table, map, [&](int affinity) {
                Model* instance = nullptr;
                // Passing the current map as fromMap skips the map table check, since the group
                // came from this map. A group not usable on this port yields 0 with no instance,
                // so nothing is delivered.
                result = resource.createInstance(instance, table, port, affinity, map, &groups);
                if (instance)
                    Instance_Provider_Frame::deliver(handler, instance);
                // Returns false once a build fails. The last build's result is what enumAll
                // answers.
                return result == 0;
            });
        });
        return result;
    }
};

}  // namespace

VELDARO_AffinityGroupController_Provider::VELDARO_AffinityGroupController_Provider() {}

VELDARO_AffinityGroupController_Provider::~VELDARO_AffinityGroupController_Provider() {}

Get_Instance_Status VELDARO_AffinityGroupController_Provider::get_instance(
    const VELDARO_AffinityGroupController* model, VELDARO_AffinityGroupController*& instance)
{
    return Instance_Provider_Frame::indexedGet<Affinity_Group_Controller_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_AffinityGroupController_Provider::enum_instances(
    const VELDARO_AffinityGroupController* model, Enum_Instances_Handler<VELDARO_AffinityGroupController>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Affinity_Group_Controller_Frame>(model, handler);
}

}  // namespace cimple
