// Authorized privileges: a keyed pair over the map table's host bindings.

#include "VELDARO_AuthorizedPrivilege_Provider.h"

#include "Instance_Provider_Frame.h"
#include "Masking_Port_Map.h"
#include "VELDARO_AuthorizedPrivilege_Resource.h"

namespace cimple {

namespace {

// Frame that Instance_Provider_Frame's indexedGet and indexedEnum are built on. It supplies the
// model and resource types, how a key yields its storage address, the lookup of one privilege, and
// the walk over all of them.
struct Authorized_Privilege_Frame {
    using Model = VELDARO_AuthorizedPrivilege;
    using Resource = VELDARO_AuthorizedPrivilege_Resource;

    // The storage address comes from the end of InstanceID; the resource writes every key to end
    // with "_" + storage address.
    static bool storage(const Model* model, String& address)
    {
        return Instance_Provider_Frame::storageFromKeySuffix(model->InstanceID, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        // A null InstanceID, or one that divide_InstanceID rejects, returns 1 before the table is
        // searched. The two buffers have the sizes divide_InstanceID writes into.
        std::uint16_t group = 0, cm = 0, ca = 0, port = 0;
        char identifier[Resource::IDENTIFIER_SIZE] = {};
        char hostAddress[Resource::ADDRESS_SIZE] = {};
        if (model->InstanceID.null || !Resource::divide_InstanceID(model->InstanceID.value.c_str(), &group, &cm, &ca,
                                                                   &port, identifier, hostAddress))
            return 1;
        int idType = 0;
        // An empty address part passes null, so the host is searched by identifier alone. The
        // search fills idType, which this function does not read.
        const int host = table.searchHostNameFromHostTable(identifier, idType, hostAddress[0] ? hostAddress : nullptr);
        // The key holds the group number, not the table entry, so the entry is looked up by that
        // number. If the host or the group is not found, the result is 1.
        const int affinity = table.searchAffinityNumberFromAffinityTable(group);
        if (host < 0 || affinity < 0)
            return 1;
        return Resource(address).createInstance(instance, affinity, cm, ca, port, host);
    }

    // Each allocated port is read once. Then each binding (group, host) on the port's map entry
    // becomes at most one instance.
    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        Resource resource(address);
        // Every group is on many ports: its number text is made once.
        Resource::Groups groups;
        int result = 0;
        Masking_Port_Map::eachAllocated(table, [&](int map, const CA_Port_Name& n) {
            // What the port's privileges share is read once for all of them.
            const Resource::Port port = resource.portOf(table, n.cm, n.ca, n.port);
            return Masking_Port_Map::eachBinding(table, map, [&](int affinity, int host) {
                Model* instance = nullptr;
                // Passing map as fromMap tells createInstance that the binding came from the
                // port's own entry, which skips isSetToMapTable. Returning result == 0 stops the
                // binding walk at the first error.
                result = resource.createInstance(instance, table, port, affinity, host, map, &groups);
                if (instance)
                    Instance_Provider_Frame::deliver(handler, instance);
                return result == 0;
            });
        });
        // Holds the code of the last createInstance call: 0, or the 1 that stopped the walk.
        return result;
    }
};

}  // namespace

VELDARO_AuthorizedPrivilege_Provider::VELDARO_AuthorizedPrivilege_Provider() {}

VELDARO_AuthorizedPrivilege_Provider::~VELDARO_AuthorizedPrivilege_Provider() {}

Get_Instance_Status VELDARO_AuthorizedPrivilege_Provider::get_instance(const VELDARO_AuthorizedPrivilege* model,
                                                                       VELDARO_AuthorizedPrivilege*& instance)
{
    return Instance_Provider_Frame::indexedGet<Authorized_Privilege_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_AuthorizedPrivilege_Provider::enum_instances(
    const VELDARO_AuthorizedPrivilege* model, Enum_Instances_Handler<VELDARO_AuthorizedPrivilege>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Authorized_Privilege_Frame>(model, handler);
}

}  // namespace cimple
