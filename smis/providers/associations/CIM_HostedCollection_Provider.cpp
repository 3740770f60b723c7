// The connectivity collections the storage system hosts.

#include "CIM_HostedCollection_Provider.h"

#include "CIM_HostedCollection.h"
#include "Matching_Pair_Walk.h"
#include "VELDARO_ConnectivityCollection.h"
#include "VELDARO_ConnectivityCollection_Resource.h"
#include "VELDARO_StorageComputerSystem.h"
#include "VELDARO_StorageComputerSystem_Resource.h"

namespace cimple {

namespace {

using Common = Association_Provider_Frame;
using Walk = Matching_Pair_Walk;

// The storage system with each collection.
bool systemCollections(Association_Map_Frame& frame)
{
    // Common::guard runs the whole walk and receives this file and line; the lambda's bool is the
    // provider's result.
    return Common::guard(__FILE__, __LINE__, [&] {
        using Systems = VELDARO_StorageComputerSystem_Resource;
        using Collections = VELDARO_ConnectivityCollection_Resource;
        // When the ends are to be written whole, Matching_Pair_Walk pairs the first storage system
        // with every collection, both built with all their properties.
        if (!frame.endsByKeys())
            return Walk::leadWith<CIM_HostedCollection>(frame, &Systems::createStorageComputerSystem,
                                                        Walk::Each::FIRST, &Collections::createConnectivityCollection,
                                                        Walk::Others::EVERY);
        // Written as references only: both ends by their keys alone (after
        // the same reads), each collection handed over as built.
        Systems systems(frame.storage());
        // A failed key build returns false before any pair is added.
        if (!buildList(systems, &Systems::createStorageComputerSystemKeys))
            return false;
        const VELDARO_StorageComputerSystem* system = firstListed(systems);
        // With no storage system listed there is nothing to host, which is an empty answer (true)
        // rather than a failure.
        if (!system)
            return true;
        Collections collections(frame.storage());
        if (!buildList(collections, &Collections::createConnectivityCollectionKeys))
            return false;
        auto& listed = listedOf(collections);
        for (std::size_t k = 0; k < listed.size(); ++k) {
            // Null list entries are passed over.
            if (!listed[k])
                continue;
            // Each pair gets its own copy of the system end, held by Owned until add takes it. The
            // collection itself is taken out of the list by takeListed rather than cloned.
            Owned<Instance> lead(frame.copyEnd(system));
            frame.add<CIM_HostedCollection>(lead.release(), takeListed(listed, k));
        }
        return true;
    });
}

}  // namespace

CIM_HostedCollection_Provider::CIM_HostedCollection_Provider()
    : Association_Map_Frame(&CIM_HostedCollection::static_meta_class)
{
}

CIM_HostedCollection_Provider::~CIM_HostedCollection_Provider() {}

bool CIM_HostedCollection_Provider::_enumPairs()
{
    // Enumeration is the only entry point; each pair is found from the system side.
    return systemCollections(*this);
}

}  // namespace cimple
