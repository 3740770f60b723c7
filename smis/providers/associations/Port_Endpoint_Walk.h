#pragma once
// Each element of a list builder (an Ethernet port, a TCP endpoint) with
// the first IP endpoint and then the first iSCSI endpoint on its port, for
// the map-shape associations of the iSCSI endpoint stack.

#include "Association_End.h"
#include "Association_Map_Frame.h"
#include "Matching_Pair_Walk.h"
#include "Port_Identity.h"
#include "VELDARO_IPProtocolEndpoint.h"
#include "VELDARO_IPProtocolEndpoint_Resource.h"
#include "VELDARO_iSCSIProtocolEndpoint.h"
#include "VELDARO_iSCSIProtocolEndpoint_Resource.h"

namespace cimple {

struct Port_Endpoint_Walk {
    // The endpoints are built only when the element list is not empty.
    // withIp: where the element stands beside its IP endpoint; it stands
    // first beside its iSCSI endpoint. Every list is built whole, or by its
    // keys alone (keys: the elements' builder of that kind) where the frame
    // writes the ends as references only. False when a builder fails.
    template <class A, class Resource>
    static bool withEndpoints(Association_Map_Frame& frame, int (Resource::*whole)(), int (Resource::*keys)(),
                              Matching_Pair_Walk::Each withIp)
    {
        const bool byKeys = frame.endsByKeys();
        Resource elements(frame.storage());
        if (!buildList(elements, byKeys ? keys : whole))
            return false;
        if (listedOf(elements).size() == 0)
            return true;
        VELDARO_IPProtocolEndpoint_Resource ips(frame.storage());
        if (!buildList(ips, byKeys ? &VELDARO_IPProtocolEndpoint_Resource::createIPProtocolEndpointKeys
                                   : &VELDARO_IPProtocolEndpoint_Resource::createIPProtocolEndpoint))
            return false;
        VELDARO_iSCSIProtocolEndpoint_Resource iscsis(frame.storage());
        if (!buildList(iscsis, byKeys ? &VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpointKeys
                                      : &VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpoint))
            return false;
        if (!byKeys) {
            Matching_Pair_Walk::firstsOfEach<A>(
                frame, listedOf(elements), port_identity::Same_Port(),
                Matching_Pair_Walk::candidates(listedOf(ips), withIp),
                Matching_Pair_Walk::candidates(listedOf(iscsis), Matching_Pair_Walk::Each::FIRST));
            return true;
        }
        // The same pairs, each end handed over as built at its last pairing
        // and copied for those before.
        auto& each = listedOf(elements);
        auto& ipList = listedOf(ips);
        auto& iscsiList = listedOf(iscsis);
        const port_identity::Port_Places eachPlaces(each);
        const port_identity::Port_Places ipPlaces(ipList);
        const port_identity::Port_Places iscsiPlaces(iscsiList);
        for (std::size_t k = 0; k < each.size(); ++k) {
            if (!each[k])
                continue;
            const std::size_t ip = ipPlaces.first(*each[k]);
            const std::size_t iscsi = iscsiPlaces.first(*each[k]);
            // A later element on the same port finds the same endpoints:
            // they are then copied for this one, not handed over.
            const bool again = eachPlaces.later(k);
            if (ip != port_identity::NONE) {
                Owned<Instance> element(iscsi != port_identity::NONE ? frame.copyEnd(each[k]) : takeListed(each, k));
                Owned<Instance> endpoint(again ? frame.copyEnd(ipList[ip]) : takeListed(ipList, ip));
                if (withIp == Matching_Pair_Walk::Each::FIRST)
                    frame.add<A>(element.release(), endpoint.release());
                else
                    frame.add<A>(endpoint.release(), element.release());
            }
            if (iscsi != port_identity::NONE) {
                Owned<Instance> element(takeListed(each, k));
                Owned<Instance> endpoint(again ? frame.copyEnd(iscsiList[iscsi]) : takeListed(iscsiList, iscsi));
                frame.add<A>(element.release(), endpoint.release());
            }
        }
        return true;
    }
};

}  // namespace cimple
