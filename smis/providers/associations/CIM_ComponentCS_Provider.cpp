// The controller modules as component systems of the storage system.

#include "CIM_ComponentCS_Provider.h"

#include "CIM_ComponentCS.h"
#include "Matching_Pair_Walk.h"
#include "VELDARO_ControllerComputerSystem.h"
#include "VELDARO_ControllerComputerSystem_Resource.h"
#include "VELDARO_StorageComputerSystem.h"
#include "VELDARO_StorageComputerSystem_Resource.h"

namespace cimple {

namespace {

using Common = Association_Provider_Frame;
using Walk = Matching_Pair_Walk;

// Pairs the storage system, built by the first pair of builders and passed with Each::FIRST, with
// the controller modules from the second pair, passed with Others::EVERY.
bool systemControllers(Association_Map_Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // An enumeration writes both ends as references only: they are
        // built from their keys.
        const bool keys = frame.endsByKeys();
        // One flag picks both builders, so the two ends are either both whole instances or both
        // built from their keys, never a mix.
        return Walk::leadWith<CIM_ComponentCS>(
            frame,
            keys ? &VELDARO_StorageComputerSystem_Resource::createStorageComputerSystemKeys
                 : &VELDARO_StorageComputerSystem_Resource::createStorageComputerSystem,
            Walk::Each::FIRST,
            keys ? &VELDARO_ControllerComputerSystem_Resource::createControllerModuleComputerSystemKeys
                 : &VELDARO_ControllerComputerSystem_Resource::createControllerModuleComputerSystem,
            Walk::Others::EVERY);
    });
}

}  // namespace

// Binds the frame to the CIM_ComponentCS meta class.
CIM_ComponentCS_Provider::CIM_ComponentCS_Provider() : Association_Map_Frame(&CIM_ComponentCS::static_meta_class) {}

CIM_ComponentCS_Provider::~CIM_ComponentCS_Provider() {}

bool CIM_ComponentCS_Provider::_enumPairs()
{
    // Enumeration goes straight to the guarded walk and returns its result unchanged.
    return systemControllers(*this);
}

}  // namespace cimple
