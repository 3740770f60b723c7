// iSCSI (Ethernet) ports of one array from the CA and CA port tables and
// the live port link status.

#include "VELDARO_EthernetPort_Resource.h"

#include <cstdio>

#include "CA_Port_Name.h"
#include "CA_Port_Walk.h"
#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "Owned_Records.h"
#include "RefTable_Text.h"
#include "SMIS_Vorpak.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Every instance still held in _instances is destroyed together with this object.
VELDARO_EthernetPort_Resource::~VELDARO_EthernetPort_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_EthernetPort_Resource::createEthernetPort()
{
    return build(false);
}

int VELDARO_EthernetPort_Resource::createEthernetPortKeys()
{
    return build(true);
}

// Opens one view of the table and walks every present iSCSI CA. Each CA's link status is read
// once, and each of its present ports is then built. Instances are appended to _instances as they
// are made.
int VELDARO_EthernetPort_Resource::build(bool keysAlone)
{
    try {
        VELDARO_RefTable table(_storage.c_str());
        // A nonzero result of the common check is returned unchanged. The header lists 2 as the
        // result for a table image that is not valid.
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        SMIS_Vorpak vorpak(_storage.c_str());

        for (std::uint32_t c = 0; c < VELDARO_RefTable::getCAMaxCount(); ++c) {
            const int ca = static_cast<int>(c);
            // A CA with status 0 is not present and is skipped along with all its ports.
            if (table.getCAStatus(ca) == 0)
                continue;
            const std::uint16_t realType = table.getCARealType(ca);
            if (!CA_Port_Walk::isiSCSIRealType(realType))
                continue;
            const std::uint32_t itemId = table.getCAItemId(ca);
            const std::uint8_t moduleId = table.getCAModuleId(ca);

            Owned_Records<CMM_RSP_GET_CA_PORT_LINK_STS> link;
            // The link status is asked only for a CA whose type is not 0. Otherwise link stays
            // empty, and linkWord is given null.
            if (table.getCAType(ca) != 0) {
                CMM_RSP_GET_CA_PORT_LINK_STS* record = nullptr;
                // Bit 0x800 is cleared from the item id before the query. For example, 0x0A05
                // becomes 0x0205.
                const unsigned char rc = vorpak.getCAPortLinkStatus(itemId & ~0x800UL, record);
                // The record goes into link before rc is checked, so it is freed on every return
                // path.
                link.reset(record);
                // A busy channel ends the whole build rather than skipping this CA.
                if (rc == SMIS_Vorpak::CHANNEL_BUSY)
                    return Instance_Provider_Frame::failChannelBusy(__FILE__, __LINE__);
                // Any other error drops the record, and the CA's ports are still built with no
                // link status.
                if (rc != 0)
                    link.reset();
            }

            for (std::uint32_t p = 0; p < VELDARO_RefTable::getCAPortMaxCount(); ++p) {
                const int port = static_cast<int>(p);
                if (table.getCAPortStatus(ca, port) == 0)
                    continue;
                int status = 0;
                // The status, IP and MAC reads run for the key-only build too. This is why both
                // builds list the same ports and fail in the same cases.
                if (table.getCAPortSMISStatus(itemId, port, &status) != 0) {
                    Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                    return 1;
                }
                RefTable_Text ip(table.getiSCSI_IPAddress(ca, port));
                if (!ip) {
                    Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                    return 1;
                }
                RefTable_Text mac(table.getCAPortMacAddress(ca, port));
                if (!mac) {
                    Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                    return 1;
                }
                const std::uint8_t portNo = table.getCAPortNo(ca, port);
                const CA_Port_Name name = CA_Port_Name::of(moduleId, portNo);
                if (keysAlone) {
                    VELDARO_EthernetPort* made = VELDARO_EthernetPort::create(true);
                    // If setKeys throws, the fresh instance is destroyed before the rethrow,
                    // because it is not in _instances yet. The outer catch then logs the failure.
                    try {
                        setKeys(made, name.cm, name.ca, name.port, _storage.c_str());
                    } catch (...) {
                        destroy(made);
                        throw;
                    }
                    _instances.append(made);
                    continue;
                }
                VELDARO_EthernetPort* made = Instance_Provider_Frame::newInstance<VELDARO_EthernetPort>();
                // setEthernetPort logs its own failure. The instance is destroyed here because it
                // was never appended.
                if (setEthernetPort(made, name.cm, name.ca, name.port, ip.get(), _storage.c_str(),
                                    static_cast<std::uint16_t>(status), mac.get(), table.getCAPortFactor(ca, port),
                                    table.getCAPortTransferRate(ca, port), realType,
                                    CA_Port_Walk::linkWord(link.get(), moduleId, portNo)) != 0) {
                    destroy(made);
                    return 1;
                }
                _instances.append(made);
            }
        }
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_EthernetPort_Resource::setEthernetPort(VELDARO_EthernetPort* instance, std::uint16_t cm, std::uint16_t ca,
                                                   std::uint16_t port, const char* ipAddress, const char* storage,
                                                   std::uint16_t status, const char* macAddress, std::uint8_t factor,
                                                   std::uint8_t transferRate, std::uint16_t realType,
                                                   std::uint16_t linkWord)
{
    try {
        // Only the top nibble of the real type is used for the speed and auto-sense conversions.
        // MaxSpeed is converted from the full real type.
        const std::uint16_t mask = realType & 0xF000;
        char factorText[8];
        // For example, factor 0x1f gives "0x1f". Eight bytes hold the longest result, "0xff", plus
        // its terminator.
        std::snprintf(factorText, sizeof factorText, "0x%02x", static_cast<unsigned>(factor));

        instance->Caption.set("iSCSI Port");
        instance->Description.set("iSCSI Port");
        setKeys(instance, cm, ca, port, storage);
        // ElementName copies DeviceID, so setKeys must run before this line.
        instance->ElementName.set(instance->DeviceID.value);
        instance->Name.set(ipAddress);
        Array<uint16> operational;
        operational.append(status);
        instance->OperationalStatus.set(operational);
        instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
        instance->HealthState.set(static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(status)));
        instance->Speed.set(VELDARO_ValueConv::convCAPortLinkStatusToSpeed(mask, linkWord));
        instance->MaxSpeed.set(VELDARO_ValueConv::convCATypeToMaxSpeed(realType));
        // UsageRestriction 2, PortType 105, LinkTechnology 2 and FullDuplex true are the same for
        // every iSCSI port.
        instance->UsageRestriction.set(2);
        instance->PortType.set(105);
        instance->LinkTechnology.set(2);
        instance->PermanentAddress.set(macAddress);
        Array<String> addresses;
        addresses.append(String(ipAddress));
        instance->NetworkAddresses.set(addresses);
        instance->FullDuplex.set(true);
        instance->AutoSense.set(VELDARO_ValueConv::convTransferRateToAutoSense(mask, transferRate));
        instance->Factor.set(factorText);
        instance->RealType.set(realType);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_EthernetPort_Resource::setKeys(VELDARO_EthernetPort* instance, std::uint16_t cm, std::uint16_t ca,
                                            std::uint16_t port, const char* storage)
{
    // "iSCSIP_CM%02uCA%02uP%02u"
    Fixed_Text<32> id;
    // For example, cm 0, ca 1 and port 2 give "iSCSIP_CM00CA01P02".
    id.put("iSCSIP_CM").dec(cm, 2).put("CA").dec(ca, 2).put('P').dec(port, 2);
    instance->DeviceID.set(id.str());
    instance->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    instance->SystemName.set(storage);
    instance->CreationClassName.set("VELDARO_EthernetPort");
    instance->CMSlotNumber.set(cm);
    instance->CASlotNumber.set(ca);
    instance->PortNo.set(port);
}

}  // namespace cimple
