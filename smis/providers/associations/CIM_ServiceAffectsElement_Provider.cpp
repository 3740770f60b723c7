// The array's replication service with each connectivity collection it
// affects.

#include "CIM_ServiceAffectsElement_Provider.h"

#include "Association_End.h"
#include "CIM_ServiceAffectsElement.h"
#include "Matching_Pair_Walk.h"
#include "VELDARO_ConnectivityCollection.h"
#include "VELDARO_ConnectivityCollection_Resource.h"
#include "VELDARO_ReplicationService.h"
#include "VELDARO_ReplicationService_Resource.h"

namespace cimple {

namespace {

bool servicePairs(Association_Map_Frame& frame, const Instance* = nullptr)
{
    return Association_Provider_Frame::guard(__FILE__, __LINE__, [&] {
        return Matching_Pair_Walk::leadWith<CIM_ServiceAffectsElement>(
            frame, &VELDARO_ReplicationService_Resource::createReplicationService, Matching_Pair_Walk::Each::SECOND,
            &VELDARO_ConnectivityCollection_Resource::createConnectivityCollection,
            Matching_Pair_Walk::Others::EVERY);
    });
}

// Only the service and the collections are ends: a source of another class
// is not walked.
const Association_Map_Frame::Source_Route ROUTES[] = {
    {&VELDARO_ReplicationService::static_meta_class, servicePairs},
    {&VELDARO_ConnectivityCollection::static_meta_class, servicePairs},
};

}  // namespace

CIM_ServiceAffectsElement_Provider::CIM_ServiceAffectsElement_Provider()
    : Association_Map_Frame(&CIM_ServiceAffectsElement::static_meta_class)
{
    routeSources(ROUTES);
}

CIM_ServiceAffectsElement_Provider::~CIM_ServiceAffectsElement_Provider() {}

bool CIM_ServiceAffectsElement_Provider::_enumPairs()
{
    return servicePairs(*this);
}

}  // namespace cimple
