// The iSCSI sessions and connections of each array with the endpoints of
// their port: every session with the iSCSI endpoint of its port, every
// connection with the TCP endpoint of its port.

#include "CIM_EndpointOfNetworkPipe_Provider.h"

#include <cstddef>
#include <vector>

#include "Association_End.h"
#include "CIM_EndpointOfNetworkPipe.h"
#include "Matching_Pair_Walk.h"
#include "Port_Identity.h"
#include "VELDARO_TCPProtocolEndpoint.h"
#include "VELDARO_TCPProtocolEndpoint_Resource.h"
#include "VELDARO_iSCSIConnection.h"
#include "VELDARO_iSCSIConnection_Resource.h"
#include "VELDARO_iSCSIProtocolEndpoint.h"
#include "VELDARO_iSCSIProtocolEndpoint_Resource.h"
#include "VELDARO_iSCSISession.h"
#include "VELDARO_iSCSISession_Resource.h"
#include "iSCSI_Login_Record.h"

namespace cimple {

namespace {

using Common = Association_Provider_Frame;
using Walk = Matching_Pair_Walk;
using port_identity::Same_Port;

// Every endpoint of the first list with every pipe of the second on its
// port; an empty endpoint list has nothing to pair.
template <class Endpoints, class Pipes>
bool endpointsPipes(Association_Map_Frame& frame, int (Endpoints::*listEndpoints)(), int (Pipes::*listPipes)())
{
    return Common::guard(__FILE__, __LINE__, [&] {
        Endpoints endpoints(frame.storage());
        if (!buildList(endpoints, listEndpoints))
            return false;
        if (listedOf(endpoints).size() == 0)
            return true;
        Pipes pipes(frame.storage());
        if (!buildList(pipes, listPipes))
            return false;
        Walk::allMatching<CIM_EndpointOfNetworkPipe>(frame, listedOf(endpoints), listedOf(pipes), Same_Port());
        return true;
    });
}

// The references of one source (whole ends: the host takes the far ends of
// associators from them).
bool sessionPairs(Association_Map_Frame& frame, const Instance*)
{
    return endpointsPipes(frame, &VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpoint,
                          &VELDARO_iSCSISession_Resource::createiSCSISession);
}

bool connectionPairs(Association_Map_Frame& frame, const Instance*)
{
    return endpointsPipes(frame, &VELDARO_TCPProtocolEndpoint_Resource::createTCPProtocolEndpoint,
                          &VELDARO_iSCSIConnection_Resource::createiSCSIConnection);
}

// Each endpoint with every pipe on its port, endpoints outermost (the pairs
// of Walk::allMatching), for an enumeration that writes both ends as
// references: each end handed over as built at its last pairing, copied by
// its keys before.
template <class Endpoints, class Pipes>
void pairsByPort(Association_Map_Frame& frame, Endpoints& endpoints, Pipes& pipes)
{
    std::vector<unsigned> endpointPairings(endpoints.size(), 0);
    std::vector<unsigned> pipePairings(pipes.size(), 0);
    for (std::size_t e = 0; e < endpoints.size(); ++e)
        for (std::size_t p = 0; p < pipes.size(); ++p)
            if (endpoints[e] && pipes[p] && Same_Port()(*endpoints[e], *pipes[p])) {
                ++endpointPairings[e];
                ++pipePairings[p];
            }
    for (std::size_t e = 0; e < endpoints.size(); ++e) {
        // The endpoint leaves its list at its last pairing.
        for (std::size_t p = 0; p < pipes.size() && endpoints[e]; ++p) {
            if (!pipes[p] || !Same_Port()(*endpoints[e], *pipes[p]))
                continue;
            Owned<Instance> endpoint(--endpointPairings[e] == 0 ? takeListed(endpoints, e)
                                                                 : frame.copyEnd(endpoints[e]));
            Instance* pipe = --pipePairings[p] == 0 ? takeListed(pipes, p) : frame.copyEnd(pipes[p]);
            frame.add<CIM_EndpointOfNetworkPipe>(endpoint.release(), pipe);
        }
    }
}

// The whole pass of an array: the pairs of both walks in the same order
// (every session pair before the connection pairs), the sessions and the
// connections from one read of each port's logins.
bool allPairs(Association_Map_Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // Every end from its keys and port where only written as a reference.
        const bool whole = !frame.endsByKeys();
        VELDARO_iSCSIProtocolEndpoint_Resource iscsis(frame.storage());
        if (!buildList(iscsis, whole ? &VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpoint
                                     : &VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpointKeys))
            return false;
        VELDARO_TCPProtocolEndpoint_Resource tcps(frame.storage());
        if (!buildList(tcps, whole ? &VELDARO_TCPProtocolEndpoint_Resource::createTCPProtocolEndpoint
                                   : &VELDARO_TCPProtocolEndpoint_Resource::createTCPProtocolEndpointKeys))
            return false;
        // Pipes are read only for the endpoints there are.
        const bool wantSessions = listedOf(iscsis).size() > 0;
        const bool wantConnections = listedOf(tcps).size() > 0;
        if (!wantSessions && !wantConnections)
            return true;
        VELDARO_iSCSISession_Resource sessions(frame.storage());
        VELDARO_iSCSIConnection_Resource connections(frame.storage());
        const int result =
            forEachiSCSILoginOf(frame.storage(), [&](const VELDARO_RefTable& table, SMIS_Vorpak&, int ca, int port,
                                                     const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login) {
                // The login's names once for its session and connection.
                iSCSI_Login_Record::Names names(iSCSI_Login_Record(login), table.getCAModuleId(ca),
                                                table.getCAPortNo(ca, port), frame.storage());
                const int failed = wantSessions ? sessions.append(names, login, whole) : 0;
                if (failed != 0)
                    return failed;
                return wantConnections ? connections.append(names, login, whole) : 0;
            });
        if (result == Instance_Provider_Frame::BUILD_ERROR)
            return false;
        // An array whose logins cannot be told (or whose table image is not
        // valid) shows no pipes.
        if (result != 0)
            return true;
        if (whole) {
            Walk::allMatching<CIM_EndpointOfNetworkPipe>(frame, listedOf(iscsis), listedOf(sessions), Same_Port());
            Walk::allMatching<CIM_EndpointOfNetworkPipe>(frame, listedOf(tcps), listedOf(connections), Same_Port());
            return true;
        }
        pairsByPort(frame, listedOf(iscsis), listedOf(sessions));
        pairsByPort(frame, listedOf(tcps), listedOf(connections));
        return true;
    });
}

// iSCSI endpoints and sessions are ends of the first walk only, TCP
// endpoints and connections of the second.
const Association_Map_Frame::Source_Route ROUTES[] = {
    {&VELDARO_iSCSIProtocolEndpoint::static_meta_class, sessionPairs},
    {&VELDARO_iSCSISession::static_meta_class, sessionPairs},
    {&VELDARO_TCPProtocolEndpoint::static_meta_class, connectionPairs},
    {&VELDARO_iSCSIConnection::static_meta_class, connectionPairs},
};

}  // namespace

CIM_EndpointOfNetworkPipe_Provider::CIM_EndpointOfNetworkPipe_Provider()
    : Association_Map_Frame(&CIM_EndpointOfNetworkPipe::static_meta_class)
{
    routeSources(ROUTES);
}

CIM_EndpointOfNetworkPipe_Provider::~CIM_EndpointOfNetworkPipe_Provider() {}

bool CIM_EndpointOfNetworkPipe_Provider::_enumPairs()
{
    return allPairs(*this);
}

}  // namespace cimple
