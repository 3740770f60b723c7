// The software installed on each controller system: the first controller
// module identity and the first storage system identity of its slot.

#include "CIM_InstalledSoftwareIdentity_Provider.h"

#include "Association_End.h"
#include "CIM_InstalledSoftwareIdentity.h"
#include "Matching_Pair_Walk.h"
#include "VELDARO_ControllerComputerSystem.h"
#include "VELDARO_ControllerComputerSystem_Resource.h"
#include "VELDARO_ControllerModuleSoftwareIdentity.h"
#include "VELDARO_ControllerModuleSoftwareIdentity_Resource.h"
#include "VELDARO_StorageComputerSystemSoftwareIdentity.h"
#include "VELDARO_StorageComputerSystemSoftwareIdentity_Resource.h"

namespace cimple {

namespace {

using Common = Association_Provider_Frame;
using Walk = Matching_Pair_Walk;

bool controllersSoftware(Association_Map_Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // An enumeration writes both ends as references only: they are
        // built from their keys (and the slot number they pair by).
        const bool keys = frame.endsByKeys();
        using Controllers = VELDARO_ControllerComputerSystem_Resource;
        using Modules = VELDARO_ControllerModuleSoftwareIdentity_Resource;
        using Systems = VELDARO_StorageComputerSystemSoftwareIdentity_Resource;
        Controllers controllers(frame.storage());
        // The keys flag picks the keys-only builders for all three lists, so an enumeration builds
        // no full properties.
        if (!buildList(controllers, keys ? &Controllers::createControllerModuleComputerSystemKeys
                                         : &Controllers::createControllerModuleComputerSystem))
            return false;
        // With no controllers, true is returned before either identity list is built.
        if (listedOf(controllers).size() == 0)
            return true;
        Modules modules(frame.storage());
        Systems systems(frame.storage());
        // Both identity lists are built before any pairing. Either failure returns false with
        // nothing added.
        if (!buildList(modules, keys ? &Modules::createControllerModuleSoftwareIdentityKeys
                                     : &Modules::createControllerModuleSoftwareIdentity) ||
            !buildList(systems, keys ? &Systems::createStorageComputerSystemSoftwareIdentityKeys
                                     : &Systems::createStorageComputerSystemSoftwareIdentity))
            return false;
        auto& list = listedOf(controllers);
        for (std::size_t c = 0; c < list.size(); ++c) {
            const VELDARO_ControllerComputerSystem* controller = list[c];
            // Null controller entries are passed over.
            if (!controller)
                continue;
            // Only the first controller module identity in the controller's slot is paired. A
            // controller with none gets no module pair, but it may still get a storage system
            // pair.
            if (const auto* identity = Walk::firstMatch(listedOf(modules), *controller, Walk::Same_Slot()))
                frame.addClones<CIM_InstalledSoftwareIdentity>(controller, identity);
            // The storage system identity is matched by slot independently, so each controller
            // gets at most two pairs.
            if (const auto* identity = Walk::firstMatch(listedOf(systems), *controller, Walk::Same_Slot()))
                frame.addClones<CIM_InstalledSoftwareIdentity>(controller, identity);
        }
        // Controllers without matches leave no pairs, which is still a success.
        return true;
    });
}

}  // namespace

CIM_InstalledSoftwareIdentity_Provider::CIM_InstalledSoftwareIdentity_Provider()
    : Association_Map_Frame(&CIM_InstalledSoftwareIdentity::static_meta_class)
{
}

CIM_InstalledSoftwareIdentity_Provider::~CIM_InstalledSoftwareIdentity_Provider() {}

bool CIM_InstalledSoftwareIdentity_Provider::_enumPairs()
{
    // Every pair is found by walking the controllers; this provider has no source routes.
    return controllersSoftware(*this);
}

}  // namespace cimple
