// Host identifiers: a keyed pair over the FC/SAS and the iSCSI host tables.

#include "VELDARO_StorageHardwareID_Provider.h"

#include "Instance_Provider_Frame.h"
#include "VELDARO_StorageHardwareID_Resource.h"

namespace cimple {

namespace {

// These are the hooks that indexedGet and indexedEnum are instantiated with. Model and Resource
// name the types, storage finds the array from a model's key, and getOne and enumAll build from a
// table view.
struct Storage_Hardware_ID_Frame {
    using Model = VELDARO_StorageHardwareID;
    using Resource = VELDARO_StorageHardwareID_Resource;

    static bool storage(const Model* model, String& address)
    {
        // The storage address is taken from the end of InstanceID, since every key closes with "_"
        // and that address.
        return Instance_Provider_Frame::storageFromKeySuffix(model->InstanceID, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        char identifier[Resource::IDENTIFIER_SIZE] = {};
        char hostAddress[Resource::ADDRESS_SIZE] = {};
        // A null or malformed InstanceID gives 1, the same result as a host that is not
        // registered.
        if (model->InstanceID.null ||
            !Resource::divide_InstanceID(model->InstanceID.value.c_str(), identifier, hostAddress))
            return 1;
        int idType = 0;
        // An empty host address is passed as nullptr, so the search matches by identifier alone.
        // idType, filled by the search, then picks the table that createInstance reads.
        const int slot = table.searchHostNameFromHostTable(identifier, idType, hostAddress[0] ? hostAddress : nullptr);
        if (slot < 0)
            return 1;
        return Resource(address).createInstance(instance, idType, slot, table);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        Resource resource(address);
        // Only the valid entries of either table build an identifier: the
        // walk costs by the hosts the array has, not by the tables' size.
        // The entries of those lists are known to be valid; without a list
        // every slot is walked and checked.
        const std::vector<int>* hosts = table.getValidHostIndexes();
        // FC/SAS hosts come first: a host type of 2 is given the SAS kind (6), and any other type
        // the WWN kind (2).
        const int built = Instance_Provider_Frame::enumEntries<Model>(
            hosts, Resource::HOST_TABLE_SIZE, handler, [&](int slot, Model*& instance) {
                const int idType = table.getHostType(slot) == 2 ? Resource::ID_TYPE_SAS : Resource::ID_TYPE_WWN;
                return hosts ? resource.createListed(instance, idType, slot, table)
                             : resource.createInstance(instance, idType, slot, table);
            });
        // A nonzero result from the first table stops the walk, so iSCSI hosts are enumerated only
        // after all FC/SAS hosts succeeded.
        if (built != 0)
            return built;
        const std::vector<int>* iscsiHosts = table.getValidiSCSIHostIndexes();
        return Instance_Provider_Frame::enumEntries<Model>(
            iscsiHosts, Resource::HOST_TABLE_SIZE, handler, [&](int slot, Model*& instance) {
                // Every iSCSI host is of kind 5. Slots from the valid list go through
                // createListed, which skips the valid-flag read.
                return iscsiHosts ? resource.createListed(instance, Resource::ID_TYPE_ISCSI, slot, table)
                                  : resource.createInstance(instance, Resource::ID_TYPE_ISCSI, slot, table);
            });
    }
};

}  // namespace

VELDARO_StorageHardwareID_Provider::VELDARO_StorageHardwareID_Provider() {}

VELDARO_StorageHardwareID_Provider::~VELDARO_StorageHardwareID_Provider() {}

Get_Instance_Status VELDARO_StorageHardwareID_Provider::get_instance(const VELDARO_StorageHardwareID* model,
                                                                     VELDARO_StorageHardwareID*& instance)
{
    return Instance_Provider_Frame::indexedGet<Storage_Hardware_ID_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_StorageHardwareID_Provider::enum_instances(
    const VELDARO_StorageHardwareID* model, Enum_Instances_Handler<VELDARO_StorageHardwareID>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Storage_Hardware_ID_Frame>(model, handler);
}

}  // namespace cimple
