// The volumes each protocol controller exposes, with the LUN it exposes
// them under: affinity-group controllers (ports in affinity mode) and
// LUN-mapping controllers (the default view of other ports).

#include "CIM_ProtocolControllerForUnit_Provider.h"

#include <cstdio>

#include "Association_End.h"
#include "CIM_ProtocolControllerForUnit.h"
#include "Masking_Port_Map.h"
#include "Masking_View_Ports.h"
#include "Masking_View_Walk.h"
#include "Masking_Volume_Views.h"
#include "Matching_Pair_Walk.h"
#include "VELDARO_AffinityGroupController.h"
#include "VELDARO_AffinityGroupController_Resource.h"
#include "VELDARO_LUNMappingController.h"
#include "VELDARO_LUNMappingController_Resource.h"
#include "VELDARO_StorageVolume.h"
#include "VELDARO_StorageVolume_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;
using Map = Masking_Port_Map;
using View = Masking_View_Walk;
using Controller = Association_End<VELDARO_AffinityGroupController>;
using Volume = Association_End<VELDARO_StorageVolume>;

constexpr uint16 READ_WRITE = 2;

// One pair: the association takes both ends; far is the end a request
// hands on.
void emitUnit(Frame& frame, Instance* controller, Instance* volume, int lun)
{
    // "%04X" of the LUN, without printf: every pair of an enumeration has one.
    char number[16];
    const auto value = static_cast<unsigned>(lun);
    if (value <= 0xFFFF) {
        constexpr char DIGITS[] = "0123456789ABCDEF";
        for (int k = 0; k < 4; ++k)
            number[k] = DIGITS[(value >> (12 - 4 * k)) & 0xF];
        number[4] = '\0';
    } else {
        std::snprintf(number, sizeof number, "%04X", value);
    }
    frame.emit<CIM_ProtocolControllerForUnit>(controller, volume, frame.otherEnd(controller, volume), true,
                                              [&](CIM_ProtocolControllerForUnit& a) {
                                                  a.DeviceNumber.set(number);
                                                  a.DeviceAccess.set(READ_WRITE);
                                              });
}

// The volumes of one affinity group on one port.
bool groupVolumes(Frame& frame, const VELDARO_RefTable& table, const Map::Port& port, int affinity)
{
    VELDARO_AffinityGroupController_Resource controllers(frame.storage());
    VELDARO_StorageVolume_Resource volumes(frame.storage());
    Controller controller = Controller::build(controllers, affinity, port.name.cm, port.name.ca, port.name.port);
    if (controller.failed())
        return false;
    if (!controller.built())
        return true;
    return View::eachMappedVolume(
        table, volumes, frame.wholeFarEnds(), [&](int lun) { return table.getAffinityOlun(affinity, lun); },
        [&](Volume& volume, int lun) {
            emitUnit(frame, frame.copyEnd(controller.get()), volume.release(), lun);
            return true;
        });
}

// Every affinity group of every affinity port, each once per port.
bool affinityGroupsVolumes(Frame& frame, const VELDARO_RefTable& table)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return Map::eachPort(table, Map::AFFINITY, [&](const Map::Port& port) {
            return Map::eachGroup(table, port.map, [&](int affinity) { return groupVolumes(frame, table, port, affinity); });
        });
    });
}

// The volumes of each LUN-mapping controller (only the one with that
// DeviceID when one is given).
bool lunMappingsVolumes(Frame& frame, const VELDARO_RefTable& table, const char* deviceID)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_StorageVolume_Resource volumes(frame.storage());
        VELDARO_LUNMappingController_Resource controllers(frame.storage());
        return eachListed(controllers, &VELDARO_LUNMappingController_Resource::createLUNMappingController,
                          [&](VELDARO_LUNMappingController* controller) {
                              if (deviceID && controller->DeviceID.value != deviceID)
                                  return true;
                              const CA_Port_Name name = View::portOf(*controller);
                              const int map =
                                  table.searchCAModuleIdAndCAPortNoFromMapTable(name.moduleId(), name.portNumber());
                              if (map < 0)
                                  return true;
                              const int entry =
                                  table.searchLUNMappingNumberFromLUNMappingTable(table.getMapLUNMappingNo(map));
                              if (entry < 0 || table.getLUNMapDefinition(entry) == 0)
                                  return true;
                              return View::eachMappedVolume(
                                  table, volumes, frame.wholeFarEnds(),
                                  [&](int lun) { return table.getLUNMapOlun(entry, lun); },
                                  [&](Volume& volume, int lun) {
                                      emitUnit(frame, frame.copyEnd(controller), volume.release(), lun);
                                      return true;
                                  });
                          });
    });
}

// The affinity controller source's volumes: its group on its port.
bool controllerVolumes(Frame& frame, const Instance* source, const VELDARO_RefTable& table)
{
    View::Binding controller;
    Map::Port port;
    if (!View::controllerOf(table, source, controller) || !Map::portAt(table, controller.port, Map::AFFINITY, port))
        return true;
    return Common::guard(__FILE__, __LINE__, [&] { return groupVolumes(frame, table, port, controller.affinity); });
}

// The controllers that expose one volume: each affinity group that maps
// it (under its lowest LUN) on each affinity port it is bound on, and each
// LUN-mapping entry that maps it on every LUN-mapping port that uses that
// entry. The groups, entries and ports come from the image's lists of the
// views of each volume and the ports of each view.
bool volumeControllers(Frame& frame, const VELDARO_RefTable& table, int slu)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        const std::uint16_t olu = table.getSluOlun(slu);
        if (olu == Map::NONE)
            return true;
        // The source volume is only ever written as a reference: its keys.
        VELDARO_StorageVolume_Resource volumes(frame.storage());
        Volume volume = Volume::with([&](VELDARO_StorageVolume*& out) { return volumes.createKeys(out, slu, table); });
        if (volume.failed())
            return false;
        if (!volume.built())
            return true;
        const auto views = Masking_Volume_Views::of(table);
        const auto ports = Masking_View_Ports::of(table);
        if (!views || !ports)
            return false;
        // The controllers are read through the request's view: whole where
        // they may be handed on, their keys alone where they are only
        // written as references.
        using Controllers = VELDARO_AffinityGroupController_Resource;
        Controllers controllers(frame.storage());
        Controllers::Groups groups;
        const bool whole = frame.wholeFarEnds();
        for (const auto& [affinity, lun] : views->affinityGroups(olu)) {
            for (const Map::Port& port : ports->ofGroup(affinity)) {
                Controllers::Port facts;
                Controllers::portOf(table, port.name.cm, port.name.ca, port.name.port, facts);
                Controller controller = Controller::with([&](VELDARO_AffinityGroupController*& out) {
                    return whole ? controllers.createInstance(out, table, facts, affinity, -1)
                                 : controllers.createKeys(out, table, facts, affinity, -1, groups);
                });
                if (controller.failed())
                    return false;
                // The controller is the far end: the volume is copied by
                // its keys.
                if (controller.built())
                    emitUnit(frame, controller.release(), frame.copyNear(volume.get()), lun);
            }
        }
        // Only the controllers of the ports whose entries map the volume are
        // built, each on its own port (its keys alone where it is only
        // written as a reference); the association takes the one of the port
        // out of its list.
        for (const auto& [entry, lun] : views->lunMappings(olu)) {
            for (const Map::Port& port : ports->ofMapping(table.getLUNMapLUNMappingNumber(entry))) {
                VELDARO_LUNMappingController_Resource mapping(frame.storage());
                const int built = whole ? mapping.createLUNMappingControllerOn(port.name, table)
                                        : mapping.createKeysOn(port.name, table);
                if (built == 1)
                    return false;
                // A whole controller is told by the port numbers it
                // publishes; one built with its keys alone is listed only
                // for the port asked (its DeviceID is the port's).
                auto& listed = listedOf(mapping);
                for (std::size_t k = 0; k < listed.size(); ++k) {
                    if (!listed[k] || (whole && !View::On_Port()(*listed[k], port.name)))
                        continue;
                    Instance* controller = listed[k];
                    listed[k] = nullptr;
                    emitUnit(frame, controller, frame.copyNear(volume.get()), lun);
                    break;
                }
            }
        }
        return true;
    });
}

const Frame::Source_Route ROUTES[] = {
    {&VELDARO_AffinityGroupController::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         VELDARO_RefTable table(frame.storage().c_str());
         return controllerVolumes(frame, source, table);
     }},
    {&VELDARO_LUNMappingController::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         VELDARO_RefTable table(frame.storage().c_str());
         return lunMappingsVolumes(frame, table, Common::keyText(source, "DeviceID"));
     }},
    {&VELDARO_StorageVolume::static_meta_class, Common::BY_SYSTEM_NAME, &View::volumeSlu,
     [](Frame& frame, const Instance*, int slu) {
         VELDARO_RefTable table(frame.storage().c_str());
         return volumeControllers(frame, table, slu);
     }},
};

}  // namespace

CIM_ProtocolControllerForUnit_Provider::CIM_ProtocolControllerForUnit_Provider() {}
CIM_ProtocolControllerForUnit_Provider::~CIM_ProtocolControllerForUnit_Provider() {}

bool CIM_ProtocolControllerForUnit_Provider::_enumPairs()
{
    VELDARO_RefTable table(storage().c_str());
    return affinityGroupsVolumes(*this, table) && lunMappingsVolumes(*this, table, nullptr);
}

int CIM_ProtocolControllerForUnit_Provider::_request(const Instance* source) { return route(source, ROUTES); }

}  // namespace cimple
