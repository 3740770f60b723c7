// IP endpoints of the iSCSI ports of one array.

#include "VELDARO_IPProtocolEndpoint_Resource.h"

#include "CA_Port_Name.h"
#include "CA_Port_Walk.h"
#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"

namespace cimple {

VELDARO_IPProtocolEndpoint_Resource::~VELDARO_IPProtocolEndpoint_Resource()
{
    // The list owns its instances, so pointers taken from instances() are invalid once the
    // resource is gone.
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_IPProtocolEndpoint_Resource::createIPProtocolEndpoint()
{
    return build(false);
}

int VELDARO_IPProtocolEndpoint_Resource::createIPProtocolEndpointKeys()
{
    return build(true);
}

int VELDARO_IPProtocolEndpoint_Resource::build(bool keysAlone)
{
    // made holds only an instance that is not yet in the list, so the catch frees nothing the list
    // owns.
    VELDARO_IPProtocolEndpoint* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        // A nonzero answer from the common first step is returned as it is, including 2 for an
        // image that is not valid.
        if (first != 0)
            return first;
        // The build returns whatever the walk returns, and each port's lambda answers 0 or 1.
        return CA_Port_Walk::forEachiSCSIPort(table, [&](int ca, int port) {
            RefTable_Text ip(table.getiSCSI_IPAddress(ca, port));
            // Address and mask are read and checked in keys-only mode too, so both modes list the
            // same endpoints and fail alike.
            if (!ip) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            RefTable_Text mask(table.getCAPortiSCSISubnetMask(ca, port));
            if (!mask) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            const CA_Port_Name n = CA_Port_Name::of(table.getCAModuleId(ca), table.getCAPortNo(ca, port));
            if (keysAlone) {
                made = VELDARO_IPProtocolEndpoint::create(true);
                setKeys(made, n.cm, n.ca, n.port, _storage.c_str());
                _instances.append(made);
                // Reset after the append, since the list now owns the instance and the catch must
                // not destroy it.
                made = nullptr;
                return 0;
            }
            made = Instance_Provider_Frame::newInstance<VELDARO_IPProtocolEndpoint>();
            // When the fill fails, the instance is destroyed and the port answers 1; earlier
            // endpoints stay in the list.
            if (setIPProtocolEndpoint(made, n.cm, n.ca, n.port, ip.get(), _storage.c_str(), mask.get()) != 0) {
                destroy(made);
                made = nullptr;
                return 1;
            }
            _instances.append(made);
            made = nullptr;
            return 0;
        });
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_IPProtocolEndpoint_Resource::setIPProtocolEndpoint(VELDARO_IPProtocolEndpoint* instance, std::uint16_t cm,
                                                               std::uint16_t ca, std::uint16_t port,
                                                               const char* ipAddress, const char* storage,
                                                               const char* subnetMask)
{
    try {
        instance->Caption.set("IP Protocol End Point");
        instance->Description.set("IP Protocol End Point");
        setKeys(instance, cm, ca, port, storage);
        // ElementName copies Name, so setKeys must have run before this line.
        instance->ElementName.set(instance->Name.value);
        instance->NameFormat.set("Type and Port");
        instance->IPv4Address.set(ipAddress);
        instance->SubnetMask.set(subnetMask);
        instance->ProtocolIFType.set(4096);
        instance->HealthState.set(0);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_IPProtocolEndpoint_Resource::setKeys(VELDARO_IPProtocolEndpoint* instance, std::uint16_t cm,
                                                  std::uint16_t ca, std::uint16_t port, const char* storage)
{
    // "IP_CM%02uCA%02uP%02u"
    Fixed_Text<32> name;
    // For cm 1, ca 2 and port 3, the name is "IP_CM01CA02P03".
    name.put("IP_CM").dec(cm, 2).put("CA").dec(ca, 2).put('P').dec(port, 2);
    instance->Name.set(name.str());
    instance->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    instance->SystemName.set(storage);
    instance->CreationClassName.set("VELDARO_IPProtocolEndpoint");
    instance->CMSlotNumber.set(cm);
    instance->CASlotNumber.set(ca);
    instance->PortNo.set(port);
}

}  // namespace cimple
