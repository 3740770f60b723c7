// SCSI target endpoints of the FC and SAS ports of one array.

#include "VELDARO_SCSIProtocolEndpoint_Resource.h"

#include <cstring>
#include <utility>

#include "CA_Port_Name.h"
#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

VELDARO_SCSIProtocolEndpoint_Resource::~VELDARO_SCSIProtocolEndpoint_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_SCSIProtocolEndpoint_Resource::createSCSIProtocolEndpoint()
{
    // No filter, so every FC and SAS port is built.
    return build(nullptr, nullptr);
}

int VELDARO_SCSIProtocolEndpoint_Resource::createSCSIProtocolEndpointOn(const CA_Port_Name& port)
{
    // Filters by module first, then by the exact port name.
    return build(&port, nullptr);
}

int VELDARO_SCSIProtocolEndpoint_Resource::createSCSIProtocolEndpointNamed(const char* wwn)
{
    // A null WWN builds nothing and returns 0.
    return wwn ? build(nullptr, wwn) : 0;
}

int VELDARO_SCSIProtocolEndpoint_Resource::createSCSIProtocolEndpointKeys()
{
    // The key-only build with no filter.
    return build(nullptr, nullptr, true);
}

int VELDARO_SCSIProtocolEndpoint_Resource::build(const CA_Port_Name* onPort, const char* named, bool keysAlone)
{
    VELDARO_SCSIProtocolEndpoint* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        // A non-zero result is returned before any CA is read.
        if (first != 0)
            return first;

        for (std::uint32_t c = 0; c < VELDARO_RefTable::getCAMaxCount(); ++c) {
            const int ca = static_cast<int>(c);
            // Status 0 means no CA in this slot.
            if (table.getCAStatus(ca) == 0)
                continue;
            const std::uint16_t mask = table.getMaskCARealType(ca);
            const char* kindText = nullptr;
            std::uint16_t connectionType = 0;
            // The masked real type picks the kind and ConnectionType: 0 and 0x5000 are FC (2),
            // 0xA000 is SAS (8); any other type yields no endpoint.
            if (mask == 0x0000 || mask == 0x5000) {
                kindText = "FC Port";
                connectionType = 2;
            } else if (mask == 0xA000) {
                kindText = "SAS Port";
                connectionType = 8;
            } else {
                continue;
            }
            const std::uint32_t itemId = table.getCAItemId(ca);
            const std::uint8_t moduleId = table.getCAModuleId(ca);
            // Skips every port of a CA on another module before any port is read.
            if (onPort && !onPort->onModule(moduleId))
                continue;

            for (std::uint32_t p = 0; p < VELDARO_RefTable::getCAPortMaxCount(); ++p) {
                const int port = static_cast<int>(p);
                if (table.getCAPortStatus(ca, port) == 0)
                    continue;
                // The name is made from the module id and the port's number, and it is compared
                // whole against onPort.
                const CA_Port_Name name = CA_Port_Name::of(moduleId, table.getCAPortNo(ca, port));
                if (onPort && name != *onPort)
                    continue;
                VELDARO_RefTable::Text wwn;  // read into a room on the stack, not a heap block
                table.getCAPortWwn(ca, port, wwn);
                // An exact, case-sensitive match against the stored WWN.
                if (named && std::strcmp(wwn.get(), named) != 0)
                    continue;
                int status = 0;
                // The status table is addressed by the port's index in its CA.
                if (table.getCAPortSMISStatus(itemId, port, &status) != 0) {
                    Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                    // A failing status read ends the build with 1; endpoints appended earlier stay
                    // in _instances.
                    return 1;
                }

                // The key-only path runs after the status read, so it fails where the full build
                // fails.
                if (keysAlone) {
                    made = VELDARO_SCSIProtocolEndpoint::create(true);
                    setKeys(made, name, wwn.get());
                    _instances.append(made);
                    made = nullptr;
                    continue;
                }
                made = Instance_Provider_Frame::newInstance<VELDARO_SCSIProtocolEndpoint>();
                made->Caption.set("SCSI Protocol End Point");
                made->Description.set("SCSI Protocol End Point");
                Fixed_Text<64> elementName;  // kind + " - CM%02uCA%02uP%02u"
                // For example "FC Port - CM01CA02P03".
                elementName.put(kindText).put(" - CM").dec(name.cm, 2).put("CA").dec(name.ca, 2).put('P').dec(name.port, 2);
                made->ElementName.set(elementName.str());
                // Both paths call setKeys, so key-only and full endpoints carry the same keys.
                setKeys(made, name, wwn.get());
                made->NameFormat.set("WWN");
                Array<uint16> operational;
                operational.append(static_cast<uint16>(status));
                made->OperationalStatus.set(std::move(operational));
                made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
                made->ProtocolIFType.set(1);
                made->OtherTypeDescription.set("SCSI");
                made->ConnectionType.set(connectionType);
                made->Role.set(3);
                made->RAMode.set(table.getCAPortRAMode(ca, port));
                _instances.append(made);
                // Cleared once listed, so the catch does not destroy a listed endpoint.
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

void VELDARO_SCSIProtocolEndpoint_Resource::setKeys(VELDARO_SCSIProtocolEndpoint* instance, const CA_Port_Name& name,
                                                    const char* wwn) const
{
    // The WWN is the Name key; SystemName is the address alone, without the box id prefix that
    // remote endpoints use.
    instance->Name.set(wwn);
    instance->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    instance->SystemName.set(_storage);
    instance->CreationClassName.set("VELDARO_SCSIProtocolEndpoint");
    instance->CMSlotNumber.set(name.cm);
    instance->CASlotNumber.set(name.ca);
    instance->PortNo.set(name.port);
}

}  // namespace cimple
