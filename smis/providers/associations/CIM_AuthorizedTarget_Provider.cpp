// What each privilege opens: each host binding's privilege with the
// affinity-group controller of its group and port, and each default
// privilege with the LUN-mapping controller of its port.

#include "CIM_AuthorizedTarget_Provider.h"

#include "Association_End.h"
#include "CIM_AuthorizedTarget.h"
#include "Masking_Port_Map.h"
#include "Masking_View_Ports.h"
#include "Masking_View_Walk.h"
#include "VELDARO_AffinityGroupController.h"
#include "VELDARO_AffinityGroupController_Resource.h"
#include "VELDARO_AuthorizedPrivilege.h"
#include "VELDARO_AuthorizedPrivilege_Resource.h"
#include "VELDARO_DefaultAuthorizedPrivilege.h"
#include "VELDARO_DefaultAuthorizedPrivilege_Resource.h"
#include "VELDARO_LUNMappingController.h"
#include "VELDARO_LUNMappingController_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;
using Map = Masking_Port_Map;
using View = Masking_View_Walk;
using Privilege = Association_End<VELDARO_AuthorizedPrivilege>;
using Controller = Association_End<VELDARO_AffinityGroupController>;

// Hands both ends to the emitted CIM_AuthorizedTarget, with the privilege first and the target
// second; callers pass ends they have released or copied, so the association takes them over.
void emitTarget(Frame& frame, Instance* privilege, Instance* target)
{
    frame.emit<CIM_AuthorizedTarget>(privilege, target, frame.otherEnd(privilege, target));
}

// The privilege of one binding with the controller of its group.
bool bindingTarget(Frame& frame, int affinity, const CA_Port_Name& port, int host)
{
    // The privilege is looked up by the full binding: affinity group, the port's CM, CA and port
    // number, and the host.
    VELDARO_AuthorizedPrivilege_Resource privileges(frame.storage());
    Privilege privilege = Privilege::build(privileges, affinity, port.cm, port.ca, port.port, host);
    // A failed build fails the whole request, while an end that is simply absent (checked next)
    // only means this binding has no pair.
    if (privilege.failed())
        return false;
    if (!privilege.built())
        return true;
    // The controller needs no host, because one affinity-group controller stands for a group on a
    // port whichever host is bound there.
    VELDARO_AffinityGroupController_Resource controllers(frame.storage());
    Controller controller = Controller::build(controllers, affinity, port.cm, port.ca, port.port);
    if (controller.failed())
        return false;
    // A privilege whose controller is not built emits nothing, and the request still succeeds.
    if (controller.built())
        emitTarget(frame, privilege.release(), controller.release());
    return true;
}

// What the bindings of one walk share: their builders and the texts of
// every group, made once.
struct Binding_Builders {
    // Both resources read the same storage. The two Groups caches start empty and fill as the walk
    // builds ends, so every port of one walk reuses them.
    explicit Binding_Builders(const String& storage) : privileges(storage), controllers(storage) {}
    VELDARO_AuthorizedPrivilege_Resource privileges;
    VELDARO_AffinityGroupController_Resource controllers;
    VELDARO_AuthorizedPrivilege_Resource::Groups privilegeGroups;
    VELDARO_AffinityGroupController_Resource::Groups controllerGroups;
};

// The bindings of one affinity port (all groups, or one when affinity >= 0).
bool portBindings(Frame& frame, const VELDARO_RefTable& table, Binding_Builders& builders, const Map::Port& port,
                  int affinity)
{
    // What the port's privileges and controllers share is read once for
    // all of them.
    const CA_Port_Name& n = port.name;
    // The privilege port is read once per affinity port and reused for every binding slot of that
    // port.
    const VELDARO_AuthorizedPrivilege_Resource::Port privilegePort =
        builders.privileges.portOf(table, n.cm, n.ca, n.port);
    VELDARO_AffinityGroupController_Resource::Port controllerPort;
    // The controller resource's portOf is static and fills controllerPort through its last
    // argument, where the privilege resource's portOf is a member that returns its result.
    VELDARO_AffinityGroupController_Resource::portOf(table, n.cm, n.ca, n.port, controllerPort);
    // eachBinding calls the lambda once per (affinity, host) slot of the port's map; returning
    // false stops the walk and makes portBindings return false.
    return Map::eachBinding(table, port.map, [&](int slotAffinity, int host) {
        // With affinity -1 every slot passes. With affinity 3, for example, only slots of group 3
        // are paired and the rest are skipped as successes.
        if (affinity >= 0 && slotAffinity != affinity)
            return true;
        // Building from the prepared privilegePort and the shared group cache avoids reading the
        // port and group texts again for each slot.
        Privilege privilege = Privilege::build(builders.privileges, table, privilegePort, slotAffinity, host, port.map,
                                               &builders.privilegeGroups);
        if (privilege.failed())
            return false;
        if (!privilege.built())
            return true;
        Controller controller = Controller::build(builders.controllers, table, controllerPort, slotAffinity, port.map,
                                                  &builders.controllerGroups);
        if (controller.failed())
            return false;
        if (controller.built())
            emitTarget(frame, privilege.release(), controller.release());
        return true;
    });
}

// Every affinity port of the array's table is walked, with affinity -1 so that each group's
// bindings are included.
bool privilegesControllers(Frame& frame)
{
    // Common::guard wraps the work with this file and line, and its result is what the request
    // returns.
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        Binding_Builders builders(frame.storage());
        // The affinity ports are listed once per table image.
        return Masking_View_Ports::eachPort(
            table, Map::AFFINITY, [&](const Map::Port& port) { return portBindings(frame, table, builders, port, -1); });
    });
}

// The privileges that open one affinity-group controller source.
bool controllerPrivileges(Frame& frame, const Instance* source)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        View::Binding controller;
        Map::Port port;
        // A source that names no controller, or whose port is not an affinity port, gives no pairs
        // but still succeeds.
        if (!View::controllerOf(table, source, controller) ||
            !Map::portAt(table, controller.port, Map::AFFINITY, port))
            return true;
        // The builders are made only after the controller and its port are found, so a source that
        // leads nowhere costs no resources.
        Binding_Builders builders(frame.storage());
        return portBindings(frame, table, builders, port, controller.affinity);
    });
}

// The controller one privilege source opens.
bool privilegeController(Frame& frame, const Instance* source)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        View::Binding privilege;
        // A source that names no binding succeeds with nothing, and the short-circuit means
        // bindingTarget runs only for a source that does.
        return !View::privilegeOf(table, source, privilege) ||
               bindingTarget(frame, privilege.affinity, privilege.port, privilege.host);
    });
}

// Each default privilege with the first LUN-mapping controller on its
// port; privilegeID / controllerID (either may be null) keep only that
// privilege / that controller.
bool defaultPrivilegesControllers(Frame& frame, const char* privilegeID, const char* controllerID)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_LUNMappingController_Resource controllers(frame.storage());
        VELDARO_DefaultAuthorizedPrivilege_Resource privileges(frame.storage());
        // Each default privilege, found by its InstanceID, is paired with the first LUN-mapping
        // controller on its port, found by its DeviceID. A null filter admits every instance on
        // its side.
        return View::eachWithFirstOnPort(
            privileges, &VELDARO_DefaultAuthorizedPrivilege_Resource::createDefaultAuthorizedPrivilege, "InstanceID",
            privilegeID, controllers, &VELDARO_LUNMappingController_Resource::createLUNMappingController, "DeviceID",
            controllerID, [&](const auto* privilege, const auto* controller) {
                // Both listed instances go through frame.copyEnd before emitting, where the
                // binding paths hand over released ends instead.
                emitTarget(frame, frame.copyEnd(privilege), frame.copyEnd(controller));
            });
    });
}

// Each route ties a source class and its key kind to the handler that answers for it; no row needs
// an index resolver, so the third member is null.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_AuthorizedPrivilege::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) { return privilegeController(frame, source); }},
    {&VELDARO_AffinityGroupController::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) { return controllerPrivileges(frame, source); }},
    {&VELDARO_DefaultAuthorizedPrivilege::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) {
         // A source without an InstanceID key gives no pairs, and the request succeeds.
         const char* key = Common::keyText(source, "InstanceID");
         return !key || defaultPrivilegesControllers(frame, key, nullptr);
     }},
    {&VELDARO_LUNMappingController::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* key = Common::keyText(source, "DeviceID");
         return !key || defaultPrivilegesControllers(frame, nullptr, key);
     }},
};

}  // namespace

CIM_AuthorizedTarget_Provider::CIM_AuthorizedTarget_Provider() {}
CIM_AuthorizedTarget_Provider::~CIM_AuthorizedTarget_Provider() {}

bool CIM_AuthorizedTarget_Provider::_enumPairs()
{
    // Binding pairs are emitted first; if they fail, the default pairs are not attempted at all.
    return privilegesControllers(*this) && defaultPrivilegesControllers(*this, nullptr, nullptr);
}

// route selects the ROUTES row that matches the source's class and calls its handler.
int CIM_AuthorizedTarget_Provider::_request(const Instance* source) { return route(source, ROUTES); }

}  // namespace cimple
