// The FC port each protocol controller sits on: the affinity-group
// controllers of a port in affinity mode and the LUN-mapping controller of
// a port in another mode.

#include "CIM_ProtocolControllerForPort_Provider.h"

#include "Association_End.h"
#include "CA_Port_Name.h"
#include "CIM_ProtocolControllerForPort.h"
#include "Masking_Port_Map.h"
#include "Masking_View_Ports.h"
#include "Masking_View_Walk.h"
#include "Matching_Pair_Walk.h"
#include "Port_Identity.h"
#include "VELDARO_AffinityGroupController.h"
#include "VELDARO_AffinityGroupController_Resource.h"
#include "VELDARO_FCPort.h"
#include "VELDARO_FCPort_Resource.h"
#include "VELDARO_LUNMappingController.h"
#include "VELDARO_LUNMappingController_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;
using Map = Masking_Port_Map;
using View = Masking_View_Walk;
using Controller = Association_End<VELDARO_AffinityGroupController>;
using port_identity::Same_Port;

void emitPort(Frame& frame, Instance* controller, Instance* port)
{
    frame.emit<CIM_ProtocolControllerForPort>(controller, port, frame.otherEnd(controller, port));
}

// Fills a list with every element of the array (on null) or with the
// elements on the one port `on` only; false when the builder fails.
template <class R>
bool listOn(R& resource, int (R::*every)(), int (R::*onPort)(const CA_Port_Name&), const CA_Port_Name* on)
{
    return (on ? (resource.*onPort)(*on) : (resource.*every)()) != 1;
}

// The same with the builders of whole elements (whole) or of their keys
// and port numbers alone.
template <class R>
bool listOn(R& resource, bool whole, int (R::*every)(), int (R::*everyKeys)(), int (R::*onPort)(const CA_Port_Name&),
            int (R::*onPortKeys)(const CA_Port_Name&), const CA_Port_Name* on)
{
    return whole ? listOn(resource, every, onPort, on) : listOn(resource, everyKeys, onPortKeys, on);
}

// The affinity-group controllers of each FC port listed that is in
// affinity mode, each group once.
bool portsAffinityGroups(Frame& frame, const Array<VELDARO_FCPort*>& listed)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        // The port of each name is looked up in the image's port index, not
        // searched in the map for every FC port.
        const auto index = Masking_View_Ports::of(table);
        if (index && index->ofMode(Map::AFFINITY).empty())
            return true;
        // The controllers whole where they may be handed on, by their keys
        // alone where they are only written as references.
        const bool whole = frame.wholeFarEnds();
        VELDARO_AffinityGroupController_Resource controllers(frame.storage());
        VELDARO_AffinityGroupController_Resource::Groups groups;
        for (std::size_t k = 0; k < listed.size(); ++k) {
            VELDARO_FCPort* fcPort = listed[k];
            if (!fcPort)
                continue;
            Map::Port port;
            const CA_Port_Name name = View::portOf(*fcPort);
            if (!(index ? index->portAt(table, name, Map::AFFINITY, port)
                        : Map::portAt(table, name, Map::AFFINITY, port)))
                continue;
            // What the port's controllers share is read once for all of them.
            VELDARO_AffinityGroupController_Resource::Port facts;
            VELDARO_AffinityGroupController_Resource::portOf(table, port.name.cm, port.name.ca, port.name.port,
                                                             facts);
            const bool built = Map::eachGroup(table, port.map, [&](int affinity) {
                Controller controller = Controller::with([&](VELDARO_AffinityGroupController*& out) {
                    return whole ? controllers.createInstance(out, table, facts, affinity, port.map, &groups)
                                 : controllers.createKeys(out, table, facts, affinity, port.map, groups);
                });
                if (controller.failed())
                    return false;
                if (controller.built())
                    emitPort(frame, controller.release(), frame.copyEnd(fcPort));
                return true;
            });
            if (!built)
                return false;
        }
        return true;
    });
}

// The FC port of one affinity-group controller source: the first FC port
// on the controller's port.
bool controllerPort(Frame& frame, const Instance* source)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        View::Binding named;
        if (!View::controllerOf(table, source, named))
            return true;
        VELDARO_AffinityGroupController_Resource controllers(frame.storage());
        Controller controller =
            Controller::build(controllers, named.affinity, named.port.cm, named.port.ca, named.port.port);
        if (controller.failed())
            return false;
        if (!controller.built())
            return true;
        VELDARO_FCPort_Resource ports(frame.storage());
        if (ports.createFCPortOn(View::portOf(*controller)) == 1)
            return false;
        if (const auto* fcPort = Matching_Pair_Walk::firstMatch(listedOf(ports), *controller, Same_Port()))
            emitPort(frame, controller.release(), frame.copyEnd(fcPort));
        return true;
    });
}

// Each LUN-mapping controller (only those on `on` when one is given) with
// the first of the FC ports listed on its port; controllerDeviceID /
// portDeviceID (either may be null) keep only that controller / that port.
bool lunMappingsPorts(Frame& frame, Array<VELDARO_FCPort*>& fcPorts, const CA_Port_Name* on,
                      const char* controllerDeviceID, const char* portDeviceID)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        if (fcPorts.size() == 0)
            return true;
        // Every controller of the array by its keys and port numbers alone
        // where it is only written as a reference; one port's whole.
        VELDARO_LUNMappingController_Resource controllers(frame.storage());
        const bool byKeys = !on && !frame.wholeFarEnds();
        const bool listed = !byKeys
                                ? listOn(controllers, &VELDARO_LUNMappingController_Resource::createLUNMappingController,
                                         &VELDARO_LUNMappingController_Resource::createLUNMappingControllerOn, on)
                                : buildList(controllers,
                                            &VELDARO_LUNMappingController_Resource::createLUNMappingControllerKeys);
        if (!listed)
            return false;
        auto& built = listedOf(controllers);
        const port_identity::Port_Places controllerPlaces(built);
        const port_identity::Port_Places portPlaces(fcPorts);
        for (std::size_t k = 0; k < built.size(); ++k) {
            const auto* controller = built[k];
            if (!controller || (controllerDeviceID && !View::hasKey(controller, "DeviceID", controllerDeviceID)))
                continue;
            const std::size_t at = portPlaces.first(*controller);
            if (at == port_identity::NONE || (portDeviceID && !View::hasKey(fcPorts[at], "DeviceID", portDeviceID)))
                continue;
            if (!byKeys) {
                emitPort(frame, frame.copyEnd(controller), frame.copyEnd(fcPorts[at]));
                continue;
            }
            // By their keys, the controller (an end of one association) and
            // its port (the last walk over the ports, unless a later
            // controller on the same port finds it again) are handed over as
            // built.
            Owned<Instance> port(controllerPlaces.later(k) ? frame.copyEnd(fcPorts[at]) : takeListed(fcPorts, at));
            emitPort(frame, takeListed(built, k), port.release());
        }
        return true;
    });
}

// The FC ports of the array (on null) or of the one port `on`, built once
// for both kinds of controller: the controllers of the ports in affinity
// mode, then the LUN-mapping controllers (only that of portDeviceID when
// one is given).
bool fcPortsControllers(Frame& frame, const CA_Port_Name* on, const char* portDeviceID)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // Whole where they may be handed on, by their keys and port numbers
        // alone (link status read all the same) where they are only written
        // as references.
        VELDARO_FCPort_Resource ports(frame.storage());
        if (!listOn(ports, frame.wholeFarEnds(), &VELDARO_FCPort_Resource::createFCPort,
                    &VELDARO_FCPort_Resource::createFCPortKeys, &VELDARO_FCPort_Resource::createFCPortOn,
                    &VELDARO_FCPort_Resource::createFCPortKeysOn, on))
            return false;
        return portsAffinityGroups(frame, listedOf(ports)) &&
               lunMappingsPorts(frame, listedOf(ports), on, nullptr, portDeviceID);
    });
}

// A LUN-mapping controller source with the first FC port on its port.
bool lunMappingPort(Frame& frame, const CA_Port_Name& on, const char* controllerDeviceID)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_FCPort_Resource ports(frame.storage());
        if (ports.createFCPortOn(on) == 1)
            return false;
        return lunMappingsPorts(frame, listedOf(ports), &on, controllerDeviceID, nullptr);
    });
}

// A LUN-mapping controller or an FC port source is paired on its own port
// only: its DeviceID names the port.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_AffinityGroupController::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) { return controllerPort(frame, source); }},
    {&VELDARO_LUNMappingController::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* key = Common::keyText(source, "DeviceID");
         CA_Port_Name on;
         return !CA_Port_Name::ofKey(key, "LM_", on) || lunMappingPort(frame, on, key);
     }},
    {&VELDARO_FCPort::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* key = Common::keyText(source, "DeviceID");
         CA_Port_Name on;
         if (!CA_Port_Name::ofKey(key, "FCP_", on))
             return key != nullptr;
         return fcPortsControllers(frame, &on, key);
     }},
};

}  // namespace

CIM_ProtocolControllerForPort_Provider::CIM_ProtocolControllerForPort_Provider() {}
CIM_ProtocolControllerForPort_Provider::~CIM_ProtocolControllerForPort_Provider() {}

bool CIM_ProtocolControllerForPort_Provider::_enumPairs()
{
    return fcPortsControllers(*this, nullptr, nullptr);
}

int CIM_ProtocolControllerForPort_Provider::_request(const Instance* source) { return route(source, ROUTES); }

}  // namespace cimple
