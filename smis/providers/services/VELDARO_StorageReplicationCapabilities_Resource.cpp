// The two storage replication capabilities of an array. Only the values
// below are published; every other property is null.

#include "VELDARO_StorageReplicationCapabilities_Resource.h"

#include "Fixed_Text.h"

namespace cimple {

namespace {

// All properties are first marked null, so only the ones set below are published. An exception
// destroys the half-built instance and is rethrown, so build never receives it. The InstanceID
// reads "VELDARO:SRC_", the name, '_' and the storage address.
VELDARO_StorageReplicationCapabilities* makeCapabilities(const char* name, const String& storage, uint16 syncType,
                                                        uint16 hostAccessible)
{
    VELDARO_StorageReplicationCapabilities* c = VELDARO_StorageReplicationCapabilities::create(true);
    __set_null_flags(c, true, true, 1);
    try {
        Fixed_Text<256> id;  // written on the stack, copied once
        c->InstanceID.set(id.put("VELDARO:SRC_").put(name).put('_').put(storage).str());
        c->Caption.set("Storage Replication Capabilities");
        c->Description.set("Storage Replication Capabilities");
        c->ElementName.set("VELDARO_StorageReplicationCapabilities");
        c->SupportedSynchronizationType.set(syncType);
        Array<uint16> accessible;
        accessible.append(hostAccessible);
        c->HostAccessibleState.set(accessible);
        c->InitialReplicationState.set(2);
        c->ReplicaHostAccessibility.set(3);
        c->MaximumReplicasPerSource.set(32);
        c->MaximumLocalReplicationDepth.set(1);
    } catch (...) {
        destroy(c);
        throw;
    }
    return c;
}

}  // namespace

int VELDARO_StorageReplicationCapabilities_Resource::createStorageReplicationCapabilities()
{
    // Both capabilities are appended within one build call. Sync uses synchronization type 3 with
    // host state 13, and the delta one uses type 5 with 11; each then sets one property of its
    // own.
    return build(__FILE__, __LINE__, [&](const VELDARO_RefTable&) {
        VELDARO_StorageReplicationCapabilities* sync = makeCapabilities("Sync", _storage, 3, 13);
        sync->LocalMirrorSnapshotSupported.set(false);
        _list.append(sync);
        VELDARO_StorageReplicationCapabilities* delta = makeCapabilities("UnSyncAssoc-Delta", _storage, 5, 11);
        delta->DeltaReplicaPoolAccess.set(4);
        _list.append(delta);
    });
}

}  // namespace cimple
