// FC ports of one array from the CA and CA port tables and the live port
// link status.

#include "VELDARO_FCPort_Resource.h"

#include <utility>
#include <vector>

#include "CA_Port_Name.h"
#include "CA_Port_Walk.h"
#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "Owned_Records.h"
#include "SMIS_Vorpak.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {

// When the link query answers with this code, no later CA of the array is queried.
constexpr unsigned char LINK_UNAVAILABLE = 0x84;

}  // namespace

VELDARO_FCPort_Resource::~VELDARO_FCPort_Resource()
{
    // Every instance still held in _instances is destroyed together with this object.
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_FCPort_Resource::createFCPort()
{
    return build(nullptr);
}

int VELDARO_FCPort_Resource::createFCPortOn(const CA_Port_Name& port)
{
    // Same as createFCPort, but restricted to the one port named.
    return build(&port);
}

int VELDARO_FCPort_Resource::createFCPortKeys()
{
    return build(nullptr, true);
}

int VELDARO_FCPort_Resource::createFCPortKeysOn(const CA_Port_Name& port)
{
    return build(&port, true);
}

int VELDARO_FCPort_Resource::createEach(const VELDARO_RefTable& table, const std::function<void(VELDARO_FCPort*)>& take)
{
    // Works on the caller's view and hands each port to take rather than to _instances. The caller
    // skips the common check that the other entry points run.
    return build(nullptr, table, take);
}

int VELDARO_FCPort_Resource::build(const CA_Port_Name* only, bool keysAlone)
{
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        // Ports built on this object's own view go into _instances.
        return build(only, table, [&](VELDARO_FCPort* made) { _instances.append(made); }, keysAlone);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// Works in two passes. The first reads link status, SMIS status and speed for every port to build.
// The second makes the instances and hands each one to take. A busy channel or a failed status
// read therefore returns before any port has been handed on.
int VELDARO_FCPort_Resource::build(const CA_Port_Name* only, const VELDARO_RefTable& table,
                                   const std::function<void(VELDARO_FCPort*)>& take, bool keysAlone)
{
    VELDARO_FCPort* made = nullptr;
    try {
        SMIS_Vorpak vorpak(_storage.c_str());
        bool queryStopped = false;
        // What each port to build takes from the array's link status and the
        // status table, read first for all ports.
        struct Listed_Port {
            int ca;
            int port;
            CA_Port_Name name;
            std::uint16_t mask;
            std::uint16_t technology;
            std::uint64_t maxSpeed;
            std::uint64_t speed;
            int status;
        };
        std::vector<Listed_Port> listed;

        for (std::uint32_t c = 0; c < VELDARO_RefTable::getCAMaxCount(); ++c) {
            const int ca = static_cast<int>(c);
            if (table.getCAStatus(ca) == 0)
                continue;
            const std::uint16_t mask = table.getMaskCARealType(ca);
            std::uint16_t technology = 0;
            // Mask 0x0000 gives link technology 4 and mask 0x5000 gives 2. A CA with any other
            // mask is not an FC CA and is skipped.
            if (mask == 0x0000)
                technology = 4;
            else if (mask == 0x5000)
                technology = 2;
            else
                continue;
            const std::uint32_t itemId = table.getCAItemId(ca);
            const std::uint8_t moduleId = table.getCAModuleId(ca);
            // The module filter runs before the link query, so a build for one port queries only
            // CAs on that port's module.
            if (only && !only->onModule(moduleId))
                continue;
            const std::uint64_t maxSpeed = VELDARO_ValueConv::convCATypeToMaxSpeed(table.getCARealType(ca));

            // Once the array is found unavailable, later CAs are not asked.
            Owned_Records<CMM_RSP_GET_CA_PORT_LINK_STS> link;
            if (!queryStopped && table.getCAType(ca) != 0) {
                CMM_RSP_GET_CA_PORT_LINK_STS* record = nullptr;
                // Bit 0x800 is cleared from the item id before the query. For example, 0x0A05
                // becomes 0x0205.
                const unsigned long portId = itemId & ~0x800UL;
                const unsigned char rc = vorpak.getCAPortLinkStatus(portId, record);
                // The record goes into link before rc is checked, so it is freed on every return
                // path.
                link.reset(record);
                if (rc == SMIS_Vorpak::CHANNEL_BUSY)
                    return Instance_Provider_Frame::failChannelBusy(__FILE__, __LINE__);
                if (rc != 0) {
                    // Any other error drops the record, and the CA's ports are still listed with
                    // no link status.
                    link.reset();
                    if (rc == LINK_UNAVAILABLE)
                        queryStopped = true;
                }
            }

            for (std::uint32_t p = 0; p < VELDARO_RefTable::getCAPortMaxCount(); ++p) {
                const int port = static_cast<int>(p);
                if (table.getCAPortStatus(ca, port) == 0)
                    continue;
                const std::uint8_t portNo = table.getCAPortNo(ca, port);
                const CA_Port_Name name = CA_Port_Name::of(moduleId, portNo);
                // A build for one port keeps only the port whose name matches.
                if (only && name != *only)
                    continue;
                int status = 0;
                // The status table is addressed by the port's index in its CA.
                if (table.getCAPortSMISStatus(itemId, port, &status) != 0) {
                    Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                    return 1;
                }
                // A CA with no link record passes null to linkWord for each of its ports.
                const std::uint64_t speed =
                    VELDARO_ValueConv::convCAPortLinkStatusToSpeed(mask, CA_Port_Walk::linkWord(link.get(), moduleId, portNo));
                listed.push_back({ca, port, name, mask, technology, maxSpeed, speed, status});
            }
        }

        // Every port is built once all reads succeeded: a port handed on is
        // never followed by the array's failure.
        for (const Listed_Port& at : listed) {
            const int ca = at.ca;
            const int port = at.port;
            const CA_Port_Name& name = at.name;
            const std::uint16_t mask = at.mask;
            const std::uint16_t technology = at.technology;
            const std::uint64_t maxSpeed = at.maxSpeed;
            const std::uint64_t speed = at.speed;
            const int status = at.status;
            // The key-only DeviceID uses the same format as the full build's DeviceID, so both
            // give the same keys.
            if (keysAlone) {
                // "FCP_CM%02uCA%02uP%02u"
                Fixed_Text<32> deviceId;
                deviceId.put("FCP_CM").dec(name.cm, 2).put("CA").dec(name.ca, 2).put('P').dec(name.port, 2);
                made = VELDARO_FCPort::create(true);
                setKeys(made, name, deviceId.c_str());
                VELDARO_FCPort* built = made;
                // made is cleared before take, so an exception raised inside take does not destroy
                // a port the taker already holds.
                made = nullptr;
                take(built);
                continue;
            }
            {
                VELDARO_RefTable::Text wwn;  // read into a room on the stack, not a heap block
                table.getCAPortWwn(ca, port, wwn);
                const std::uint8_t hostConnection = table.getCAPortHostConnection(ca, port);
                const std::uint8_t transferRate = table.getCAPortTransferRate(ca, port);
                const std::uint8_t factor = table.getCAPortFactor(ca, port);
                const std::uint8_t cos = table.getCAPortClass(ca, port);

                // "FC Port - CM%02uCA%02uP%02u", "FCP_CM%02uCA%02uP%02u" and "0x%02x"
                Fixed_Text<32> elementName;
                elementName.put("FC Port - ").put("CM").dec(name.cm, 2).put("CA").dec(name.ca, 2).put('P').dec(name.port, 2);
                Fixed_Text<32> deviceId;
                // Skipping the first 10 characters drops "FC Port - ". For example, "FC Port -
                // CM00CA01P02" gives "FCP_CM00CA01P02", the same DeviceID as the key-only path.
                deviceId.put("FCP_").put(elementName.c_str() + 10);
                Fixed_Text<8> factorText;
                factorText.put("0x").hex(factor, 2);

                made = Instance_Provider_Frame::newInstance<VELDARO_FCPort>();
                made->Caption.set("FC Port");
                made->Description.set("FC Port");
                made->ElementName.set(elementName.str());
                setKeys(made, name, deviceId.c_str());
                made->Name.set(wwn.get());
                Array<uint16> operational;
                operational.append(static_cast<uint16>(status));
                made->OperationalStatus.set(std::move(operational));
                made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
                made->HealthState.set(static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(status)));
                made->Speed.set(speed);
                made->MaxSpeed.set(maxSpeed);
                made->UsageRestriction.set(2);
                made->PortType.set(static_cast<uint16>(VELDARO_ValueConv::convCAPortHostConnectionToPortType(hostConnection)));
                made->PortNumber.set(name.port);
                made->LinkTechnology.set(technology);
                made->PermanentAddress.set(wwn.get());
                made->FullDuplex.set(true);
                made->AutoSense.set(VELDARO_ValueConv::convTransferRateToAutoSense(mask, transferRate));
                // The maximum transmission unit is fixed at 2118 for every FC port.
                made->SupportedMaximumTransmissionUnit.set(2118);
                Array<uint16> classes;
                classes.append(cos);
                made->SupportedCOS.set(classes);
                // classes is moved only after SupportedCOS has been set from it, and the FC4 list
                // follows the same order.
                made->ActiveCOS.set(std::move(classes));
                Array<uint16> fc4;
                fc4.append(8);
                made->SupportedFC4Types.set(fc4);
                made->ActiveFC4Types.set(std::move(fc4));
                made->Factor.set(factorText.str());
                VELDARO_FCPort* built = made;
                made = nullptr;
                take(built);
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

// Both builds set the keys here. SystemName is this object's array address.
void VELDARO_FCPort_Resource::setKeys(VELDARO_FCPort* instance, const CA_Port_Name& name, const char* deviceId) const
{
    instance->DeviceID.set(deviceId);
    instance->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    instance->SystemName.set(_storage);
    instance->CreationClassName.set("VELDARO_FCPort");
    instance->CMSlotNumber.set(name.cm);
    instance->CASlotNumber.set(name.ca);
    instance->PortNo.set(name.port);
}

}  // namespace cimple
