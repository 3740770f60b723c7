// The SFP modules of the channel adapter ports.

#include "VELDARO_SFP_Resource.h"

#include <utility>

#include "Fixed_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_System_Resource.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {

// Adapter kinds that carry SFP modules: FC (0x0000, 0x5000) and 0x3000.
bool carriesSfp(std::uint16_t maskedType)
{
    // Any other masked type is skipped with all its ports.
    return maskedType == 0x0000 || maskedType == 0x5000 || maskedType == 0x3000;
}

}  // namespace

int VELDARO_SFP_Resource::createSFP()
{
    VELDARO_SFP* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        for (int i = 0; i < static_cast<int>(VELDARO_RefTable::getCAMaxCount()); ++i) {
            // A missing CA, or one whose kind has no SFP, yields nothing.
            if (table.getCAStatus(i) == 0 || !carriesSfp(table.getMaskCARealType(i)))
                continue;
            for (int j = 0; j < static_cast<int>(VELDARO_RefTable::getCAPortMaxCount()); ++j) {
                if (table.getCAPortStatus(i, j) == 0)
                    continue;
                // Read into rooms on the stack, not a heap block each.
                VELDARO_RefTable::Text part, serial, revision;
                table.getSFPPartsNo(i, j, part);
                table.getSFPSerialNo(i, j, serial);
                table.getSFPRevision(i, j, revision);
                const std::uint8_t portNo = table.getCAPortNo(i, j);
                // The status of this port entry: the ports of a module half
                // are numbered 2 and 3, so the number is no entry index.
                int status = 0;
                // Addressed by the entry index j within the CA.
                if (table.getCAPortSMISStatus(table.getCAItemId(i), j, &status) != 0) {
                    Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                    // A failing status read ends the build with 1; SFPs listed earlier stay in
                    // _list.
                    return 1;
                }
                made = Instance_Provider_Frame::newInstance<VELDARO_SFP>();
                // On a non-zero result only this instance is freed before returning 1.
                if (setSFP(made, table.getCAModuleId(i), portNo, serial.get(), revision.get(), part.get(), status) !=
                    0) {
                    destroy(made);
                    return 1;
                }
                _list.append(made);
                // Cleared once listed, so the catch frees only an unlisted instance.
                made = nullptr;
            }
        }
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_SFP_Resource::setSFP(VELDARO_SFP* instance, unsigned char caModuleId, unsigned char portNo,
                                 const char* serialNumber, const char* revision, const char* partNumber, int status)
{
    // The low 3 bits give CM, bits 4 and 5 give CA, and bit 3 (weight 2) plus the low bit of
    // portNo give the port; 0x19 with portNo 3 gives CM 1, CA 1, P 3, that is "CM01CA01P03".
    const unsigned cm = caModuleId & 7;
    const unsigned ca = (caModuleId >> 4) & 3;
    const unsigned port = ((caModuleId & 8u) >> 2) | (portNo & 1u);
    // "Small Form Factor Pluggable - CM%02uCA%02uP%02u" and "SFP_CM%02uCA%02uP%02u_" + address
    Fixed_Text<64> name;
    name.put("Small Form Factor Pluggable - ");
    // Marks where "CM" begins, so the Tag reuses exactly the digits of the ElementName.
    const std::size_t numbersAt = name.size();
    name.put("CM").dec(cm, 2).put("CA").dec(ca, 2).put('P').dec(port, 2);
    const char* numbers = name.c_str() + numbersAt;
    String tag;
    // Room for "SFP_", the digits, "_" and the address, so the appends need no regrowth.
    tag.reserve(4 + (name.size() - numbersAt) + 1 + _storage.size());
    tag.append("SFP_");
    tag.append(numbers);
    tag.append("_");
    tag.append(_storage);

    instance->Caption.set("Small Form Factor Pluggable");
    instance->Description.set("Small Form Factor Pluggable");
    instance->ElementName.set(name.str());
    // Name is the shared server name, not per module; the Tag tells the modules apart.
    instance->Name.set(VELDARO_System_Resource::SERVER_NAME);
    instance->Tag.set(std::move(tag));
    instance->CreationClassName.set("VELDARO_SFP");
    Array<uint16> operational;
    operational.append(static_cast<uint16>(status));
    // A single-entry list holding the port's status.
    instance->OperationalStatus.set(operational);
    instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
    instance->Manufacturer.set("VELDARO");
    instance->Model.set("Unknown");
    instance->SerialNumber.set(serialNumber);
    instance->Version.set(revision);
    instance->PartNumber.set(partNumber);
    instance->CanBeFRUed.set(true);
    instance->RemovalConditions.set(4);
    instance->CMSlotNumber.set(cm);
    instance->CASlotNumber.set(ca);
    instance->PortNo.set(port);
    return 0;
}

}  // namespace cimple
