// The controller firmware of each controller module, version form
// "V%sL%s-%s".

#include "VELDARO_StorageComputerSystemSoftwareIdentity_Resource.h"

#include <cstdio>

#include "Controller_Firmware_Identity.h"
#include "Fixed_Text.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

int VELDARO_StorageComputerSystemSoftwareIdentity_Resource::createStorageComputerSystemSoftwareIdentity()
{
    return build(false);
}

int VELDARO_StorageComputerSystemSoftwareIdentity_Resource::createStorageComputerSystemSoftwareIdentityKeys()
{
    return build(true);
}

// Both public builds run this one walk. keysAlone only decides how each instance is filled: every
// check and read before that is the same, so both return 1 on the same faults.
int VELDARO_StorageComputerSystemSoftwareIdentity_Resource::build(bool keysAlone)
{
    VELDARO_StorageComputerSystemSoftwareIdentity* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        // A nonzero result, such as 2 for a table image that is not valid, is returned as is,
        // before any firmware or module is read.
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        // Read for keys alone too: an array without a firmware generation
        // fails both builds.
        RefTable_Text version(table.getTotalFirmVersion(2));
        if (version.missing()) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // Eight master CPU slots are tried. A slot whose module is not found in the CM table (m <
        // 0) is skipped, so an array with fewer modules yields fewer instances.
        for (int i = 0; i < 8; ++i) {
            const int m = table.searchCMModuleIdFromCMTable(table.getCMMasterCPUMid(i));
            if (m < 0)
                continue;
            const std::uint32_t itemId = table.getCMItemId(m);
            int status = 0;
            // The status is read in both modes, so a failed read also ends the keys build with 1.
            if (table.getCMSMISStatus(itemId, &status) != 0) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            if (keysAlone) {
                made = VELDARO_StorageComputerSystemSoftwareIdentity::create(true);  // every property but the key null
                // Bits 8 to 10 of the item id give the CM number: item id 0x0312 gives 0x03 & 7 =
                // 3.
                fillControllerFirmwareKeys(*made, (itemId >> 8) & 7, "VELDARO:SCSSI", _storage);
            } else {
                made = Instance_Provider_Frame::newInstance<VELDARO_StorageComputerSystemSoftwareIdentity>();
                if (setStorageComputerSystemSoftwareIdentity(made, version.str(), itemId, status) != 0) {
                    destroy(made);
                    return 1;
                }
            }
            _list.append(made);
            // made is cleared once the list holds it, so the catch below never destroys an
            // instance the list owns.
            made = nullptr;
        }
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_StorageComputerSystemSoftwareIdentity_Resource::setStorageComputerSystemSoftwareIdentity(
    VELDARO_StorageComputerSystemSoftwareIdentity* instance, const String& version, unsigned long cmItemId, int status)
{
    const unsigned cm = (cmItemId >> 8) & 7;
    fillControllerFirmware(*instance, cm, "VELDARO:SCSSI", _storage, version, status);
    return 0;
}

}  // namespace cimple
