// iSCSI target endpoints of the iSCSI ports of one array.

#include "VELDARO_iSCSIProtocolEndpoint_Resource.h"

#include <cstring>
#include <utility>

#include "CA_Port_Name.h"
#include "CA_Port_Walk.h"
#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

VELDARO_iSCSIProtocolEndpoint_Resource::~VELDARO_iSCSIProtocolEndpoint_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpoint()
{
    return build(true);
}

int VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpointKeys()
{
    return build(false);
}

// made holds the instance being built across the lambda so the outer catch can destroy it. It is
// reset to nullptr as soon as the list owns it, so the catch never frees an instance already
// appended.
int VELDARO_iSCSIProtocolEndpoint_Resource::build(bool whole)
{
    VELDARO_iSCSIProtocolEndpoint* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        // A nonzero result of the common first step is returned unchanged, before any port is
        // walked.
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        return CA_Port_Walk::forEachiSCSIPort(table, [&](int ca, int port) {
            RefTable_Text name(table.getCAPortiSCSIName(ca, port));
            // When the table gives no iSCSI name for a port, the failure is logged and the lambda
            // answers 1 to the walk without making an instance. Because of this, setKeys below
            // only receives names that passed this check.
            if (!name) {
                Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
                return 1;
            }
            // The module id and port byte feed both the tag and the CM/CA/port name. Only the low
            // six bits of the module id and the low bit of the port byte count: module id 0x45
            // with port byte 3 gives 5*2+1+1 = 12. The largest possible tag is 63*2+1+1 = 128,
            // which fits the four hex digits of the Name suffix.
            const std::uint8_t moduleId = table.getCAModuleId(ca);
            const std::uint8_t portNo = table.getCAPortNo(ca, port);
            // Target portal group tag: the port's ordinal over all module ids, from 1.
            const auto tag = static_cast<std::uint16_t>((moduleId & 0x3F) * 2 + (portNo & 1) + 1);
            const CA_Port_Name n = CA_Port_Name::of(moduleId, portNo);
            // The keys-only form skips setiSCSIProtocolEndpoint and its own try. An exception in
            // setKeys therefore reaches the outer catch, which destroys the half-built instance.
            if (!whole) {
                made = VELDARO_iSCSIProtocolEndpoint::create(true);
                setKeys(made, n.cm, n.ca, n.port, name.get(), tag, _storage.c_str());
                _instances.append(made);
                made = nullptr;
                return 0;
            }
            made = Instance_Provider_Frame::newInstance<VELDARO_iSCSIProtocolEndpoint>();
            // The RA mode is the only table value besides the name and port identity that the
            // whole form adds.
            if (setiSCSIProtocolEndpoint(made, n.cm, n.ca, n.port, name.get(), tag, _storage.c_str(),
                                         table.getCAPortRAMode(ca, port)) != 0) {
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

int VELDARO_iSCSIProtocolEndpoint_Resource::setiSCSIProtocolEndpoint(VELDARO_iSCSIProtocolEndpoint* instance,
                                                                     std::uint16_t cm, std::uint16_t ca,
                                                                     std::uint16_t port, const char* iscsiName,
                                                                     std::uint16_t tag, const char* storage,
                                                                     std::uint16_t raMode)
{
    try {
        // "%012X" of the tag and "iSP_CM%02uCA%02uP%02u".
        Fixed_Text<16> identifier;
        // Tag 12 gives the Identifier 00000000000C. With CM 1, CA 0 and port 3, the ElementName
        // becomes iSP_CM01CA00P03.
        identifier.hex(tag, 12, true);
        Fixed_Text<32> elementName;
        elementName.put("iSP_CM").dec(cm, 2).put("CA").dec(ca, 2).put('P').dec(port, 2);
        // The keys come from the same helper the keys-only walk uses, so both forms of an endpoint
        // carry an identical Name and port numbers and can be paired.
        setKeys(instance, cm, ca, port, iscsiName, tag, storage);
        instance->Caption.set("iSCSI Protocol End Point");
        instance->Description.set("iSCSI Protocol End Point");
        instance->ElementName.set(elementName.str());
        instance->Identifier.set(identifier.str());
        instance->NameFormat.set("iSCSI Port Name");
        instance->ProtocolIFType.set(1);
        instance->OtherTypeDescription.set("SCSI");
        instance->ConnectionType.set(7);
        instance->Role.set(3);
        instance->HealthState.set(0);
        instance->RAMode.set(raMode);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_iSCSIProtocolEndpoint_Resource::setKeys(VELDARO_iSCSIProtocolEndpoint* instance, std::uint16_t cm,
                                                     std::uint16_t ca, std::uint16_t port, const char* iscsiName,
                                                     std::uint16_t tag, const char* storage)
{
    Fixed_Text<16> tagText;
    // Tag 12 gives the suffix ",t,0x000C", which is appended to the iSCSI name to form the Name
    // key.
    tagText.put(",t,0x").hex(tag, 4, true);
    String name;
    // A null name counts as zero length. The reserve sizes the buffer for the name plus the
    // suffix, so the two appends need no regrowth before the text is moved into Name.
    const std::size_t nameSize = iscsiName ? std::strlen(iscsiName) : 0;
    name.reserve(nameSize + tagText.size());
    name.append(iscsiName, nameSize);
    name.append(tagText.c_str(), tagText.size());
    instance->Name.set(std::move(name));
    instance->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    instance->SystemName.set(storage);
    instance->CreationClassName.set("VELDARO_iSCSIProtocolEndpoint");
    instance->CMSlotNumber.set(cm);
    instance->CASlotNumber.set(ca);
    instance->PortNo.set(port);
}

}  // namespace cimple
