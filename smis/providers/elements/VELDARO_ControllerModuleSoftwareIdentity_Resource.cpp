// The controller firmware of each controller module, version form "%s.%s.%s".

#include "VELDARO_ControllerModuleSoftwareIdentity_Resource.h"

#include <cstdio>

#include "Controller_Firmware_Identity.h"
#include "Fixed_Text.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

int VELDARO_ControllerModuleSoftwareIdentity_Resource::createControllerModuleSoftwareIdentity()
{
    return build(false);
}

int VELDARO_ControllerModuleSoftwareIdentity_Resource::createControllerModuleSoftwareIdentityKeys()
{
    return build(true);
}

int VELDARO_ControllerModuleSoftwareIdentity_Resource::build(bool keysAlone)
{
    // Holds an identity only until it is appended, so the catch block destroys just that one.
    VELDARO_ControllerModuleSoftwareIdentity* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        // Read for keys alone too: an array without a firmware generation
        // fails both builds.
        RefTable_Text version(table.getTotalFirmVersion(0));
        if (version.missing()) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // The eight controller module records; a record whose master CPU module id is not in the
        // CM table yields no identity.
        for (int i = 0; i < 8; ++i) {
            const int m = table.searchCMModuleIdFromCMTable(table.getCMMasterCPUMid(i));
            if (m < 0)
                continue;
            const std::uint32_t itemId = table.getCMItemId(m);
            // Bits 8 to 10 of the item id give the CM number 0 to 7, which distinguishes the
            // identities.
            const unsigned cm = (itemId >> 8) & 7;
            int status = 0;
            // Read in both branches, so a failed status read fails the key-only build where it
            // fails the full one.
            if (table.getCMSMISStatus(itemId, &status) != 0) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            if (keysAlone) {
                made = VELDARO_ControllerModuleSoftwareIdentity::create(true);  // every property but the key null
                // The key-only identity gets the CM number, the prefix and the storage; the
                // version and status are left out.
                fillControllerFirmwareKeys(*made, cm, "VELDARO:CMSI", _storage);
            } else {
                made = Instance_Provider_Frame::newInstance<VELDARO_ControllerModuleSoftwareIdentity>();
                // Every full identity carries the same version text, read once from firmware
                // generation 0 before the loop.
                fillControllerFirmware(*made, cm, "VELDARO:CMSI", _storage, version.str(), status);
            }
            _list.append(made);
            made = nullptr;
        }
        return 0;
    } catch (...) {
        // Identities of earlier records stay in _list after a failure.
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
