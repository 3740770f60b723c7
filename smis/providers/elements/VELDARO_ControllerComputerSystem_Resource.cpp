// The controller modules of an array as computer systems.

#include "VELDARO_ControllerComputerSystem_Resource.h"

#include <cstdio>

#include "Fixed_Text.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

int VELDARO_ControllerComputerSystem_Resource::createControllerModuleComputerSystem()
{
    return build(false);
}

int VELDARO_ControllerComputerSystem_Resource::createControllerModuleComputerSystemKeys()
{
    return build(true);
}

int VELDARO_ControllerComputerSystem_Resource::build(bool keysAlone)
{
    // Holds a system only until it is appended, so the catch block destroys only an instance that
    // is not yet in _list.
    VELDARO_ControllerComputerSystem* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;

        for (int i = 0; i < CM_DETAIL_COUNT; ++i) {
            // The CM entry of the detail record's master CPU.
            const int m = table.searchCMModuleIdFromCMTable(table.getCMMasterCPUMid(i));
            // Detail records whose master CPU module is not in the CM table are skipped, and so
            // are entries whose CM status is 0.
            if (m < 0 || table.getCMStatus(m) == 0)
                continue;
            const std::uint32_t itemId = table.getCMItemId(m);
            // Bits 8 to 10 of the item id give the CM number: 0x0305 >> 8 is 3, and 3 & 7 is 3.
            const unsigned cm = (itemId >> 8) & 7;

            int status = 0;
            // The status is read before the key-only branch, so a failed read fails both builds at
            // the same entries.
            if (table.getCMSMISStatus(itemId, &status) != 0) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            Fixed_Text<16> suffix;  // "_CM%02u"
            // CM 3 gives "_CM03", and both branches set Name to the storage followed by this
            // suffix, so the keys agree.
            suffix.put("_CM").dec(cm, 2);
            if (keysAlone) {
                made = VELDARO_ControllerComputerSystem::create(true);  // every property but the keys null
                made->Name.set(concat(_storage, suffix.c_str()));
                made->CreationClassName.set("VELDARO_ControllerComputerSystem");
                made->CMSlotNumber.set(cm);
                _list.append(made);
                made = nullptr;
                continue;
            }
            // The IP comes from the CM entry m; a missing text fails the build, but an empty one
            // only leaves IP null further down.
            RefTable_Text ip(table.getCMIPAddress(m));
            if (ip.missing()) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            Fixed_Text<64> factor;  // "0x%02x", then ",0x%02x" of the pair
            // Factor lists this module's factor and, when its pair module is found, the pair's
            // too: 0x1a and 0x2b give "0x1a,0x2b", and 0x1a alone when the pair's id is not in the
            // table.
            factor.put("0x").hex(static_cast<unsigned>(table.getCMFactor(m)), 2);
            const int pair = table.searchCMModuleIdFromCMTable(table.getCMPairCMCPUMID(m));
            if (pair >= 0)
                factor.put(",0x").hex(static_cast<unsigned>(table.getCMFactor(pair)), 2);
            // Serial and revision come from detail record i, not from CM entry m.
            RefTable_Text serial(table.getCMSerialNo(i));
            RefTable_Text revision(table.getCMHardRevision(i));
            if (serial.missing() || revision.missing()) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }

            made = Instance_Provider_Frame::newInstance<VELDARO_ControllerComputerSystem>();
            made->Caption.set("Controller");
            made->Description.set("Controller");
            Fixed_Text<64> text;  // "Controller%02u"
            text.put("Controller").dec(cm, 2);
            made->ElementName.set(text.str());
            made->Name.set(concat(_storage, suffix.c_str()));
            made->NameFormat.set("Other");
            made->CreationClassName.set("VELDARO_ControllerComputerSystem");
            Array<uint16> operational;
            // OperationalStatus is a one-element array; Status and HealthState are both converted
            // from the same value.
            operational.append(static_cast<uint16>(status));
            made->OperationalStatus.set(operational);
            made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
            made->HealthState.set(static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(status)));
            Array<uint16> dedicated;
            dedicated.append(3);
            dedicated.append(15);
            made->Dedicated.set(dedicated);
            made->CMSlotNumber.set(cm);
            made->Factor.set(factor.str());
            made->SerialNumber.set(serial.str());
            made->HardwareRevision.set(revision.str());
            // An empty address leaves IP null instead of setting it to an empty string.
            if (*ip.c_str())
                made->IP.set(ip.str());
            _list.append(made);
            made = nullptr;
        }
        return 0;
    } catch (...) {
        // Systems already appended stay in _list; only the one under construction is destroyed.
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
