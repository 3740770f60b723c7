// TCP endpoints of the iSCSI ports of one array.

#include "VELDARO_TCPProtocolEndpoint_Resource.h"

#include "CA_Port_Name.h"
#include "CA_Port_Walk.h"
#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"

namespace cimple {

// Destroys every instance still in _instances, so a caller that keeps instances beyond the
// resource's life must remove them from the array returned by instances() first.
VELDARO_TCPProtocolEndpoint_Resource::~VELDARO_TCPProtocolEndpoint_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

namespace {

// "TCP_CM%02uCA%02uP%02u".
String endpointName(std::uint16_t cm, std::uint16_t ca, std::uint16_t port)
{
    Fixed_Text<32> name;
    // Each number is written with two decimal digits: CM 1, CA 0 and port 3 give
    // "TCP_CM01CA00P03".
    name.put("TCP_CM").dec(cm, 2).put("CA").dec(ca, 2).put('P').dec(port, 2);
    return name.str();
}

}  // namespace

int VELDARO_TCPProtocolEndpoint_Resource::createTCPProtocolEndpoint()
{
    return build(true);
}

int VELDARO_TCPProtocolEndpoint_Resource::createTCPProtocolEndpointKeys()
{
    return build(false);
}

// Both builds walk the same iSCSI ports; whole only chooses between full properties and keys with
// port numbers.
int VELDARO_TCPProtocolEndpoint_Resource::build(bool whole)
{
    VELDARO_TCPProtocolEndpoint* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        // A nonzero result from the common check, such as 2 for a table image that is not valid,
        // is returned before any port is walked.
        if (first != 0)
            return first;
        // The walk's result is build's result. Each callback returns 0 after appending an
        // instance, or 1 after a failed fill.
        return CA_Port_Walk::forEachiSCSIPort(table, [&](int ca, int port) {
            // The CM, CA and port numbers come from the CA's module id and the port's own number,
            // not from the loop indexes ca and port.
            const CA_Port_Name n = CA_Port_Name::of(table.getCAModuleId(ca), table.getCAPortNo(ca, port));
            if (!whole) {
                made = VELDARO_TCPProtocolEndpoint::create(true);
                setKeys(made, endpointName(n.cm, n.ca, n.port), n.cm, n.ca, n.port, _storage.c_str());
                _instances.append(made);
                // made is cleared as soon as the array holds it, and also after destroy, so the
                // catch never destroys an instance twice or one that the array owns.
                made = nullptr;
                return 0;
            }
            made = Instance_Provider_Frame::newInstance<VELDARO_TCPProtocolEndpoint>();
            // The TCP port number read for this port becomes PortNumber.
            if (setTCPProtocolEndpoint(made, n.cm, n.ca, n.port, table.getCAPortTCPPortNo(ca, port),
                                       _storage.c_str()) != 0) {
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

int VELDARO_TCPProtocolEndpoint_Resource::setTCPProtocolEndpoint(VELDARO_TCPProtocolEndpoint* instance,
                                                                 std::uint16_t cm, std::uint16_t ca,
                                                                 std::uint16_t port, std::uint16_t tcpPort,
                                                                 const char* storage)
{
    try {
        const String name = endpointName(cm, ca, port);
        // setKeys comes first, and the same name is reused as ElementName, so Name and ElementName
        // agree.
        setKeys(instance, name, cm, ca, port, storage);
        instance->Caption.set("TCP Protocol End Point");
        instance->Description.set("TCP Protocol End Point");
        instance->ElementName.set(name);
        instance->NameFormat.set("Type and Port");
        instance->PortNumber.set(tcpPort);
        instance->ProtocolIFType.set(4111);
        instance->HealthState.set(0);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_TCPProtocolEndpoint_Resource::setKeys(VELDARO_TCPProtocolEndpoint* instance, const String& name,
                                                   std::uint16_t cm, std::uint16_t ca, std::uint16_t port,
                                                   const char* storage)
{
    // The four keys place the endpoint in the array's storage system; the three slot numbers are
    // written in both builds so endpoints can be paired by port.
    instance->Name.set(name);
    instance->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    instance->SystemName.set(storage);
    instance->CreationClassName.set("VELDARO_TCPProtocolEndpoint");
    instance->CMSlotNumber.set(cm);
    instance->CASlotNumber.set(ca);
    instance->PortNo.set(port);
}

}  // namespace cimple
