// The logical devices the physical elements realise: each physical disk its
// disk drive, each channel-adapter card the Ethernet ports it carries
// directly, each SFP module the FC or Ethernet port it serves.

#include "CIM_Realizes_Provider.h"

#include <cstring>

#include "Association_End.h"
#include "CIM_Realizes.h"
#include "Key_Index.h"
#include "Same_Index_Walk.h"
#include "Table_Entries.h"
#include "VELDARO_ChannelAdapterCard.h"
#include "VELDARO_ChannelAdapterCard_Resource.h"
#include "VELDARO_DiskDrive.h"
#include "VELDARO_DiskDrive_Resource.h"
#include "VELDARO_EthernetPort.h"
#include "VELDARO_EthernetPort_Resource.h"
#include "VELDARO_FCPort.h"
#include "VELDARO_FCPort_Resource.h"
#include "VELDARO_PhysicalDisk.h"
#include "VELDARO_PhysicalDisk_Resource.h"
#include "VELDARO_SFP.h"
#include "VELDARO_SFP_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;
using Walk = Same_Index_Walk;

// ---- physical disks and their drives ----

bool disksDrives(Frame& frame, int diskIndex, Walk::Far far)
{
    // The disk and drive lists are read from the same storage as the frame, and the walk starts at
    // diskIndex in the disk table (0 when enumerating). far names the end opposite the source:
    // SECOND for a physical-disk source and FIRST for a disk-drive source, as the routes below
    // pass it.
    VELDARO_PhysicalDisk_Resource disks(frame.storage());
    VELDARO_DiskDrive_Resource drives(frame.storage());
    return Walk::resourcePairs<CIM_Realizes, VELDARO_PhysicalDisk, VELDARO_DiskDrive>(
        frame, frame.walk(diskIndex, Table_Entries::DISKS), far, true,
        {"Table access conflict - Can't create DiskDrive by PLUN that could create PhysicalDisk: %d"}, __FILE__,
        __LINE__, disks, drives);
}

// ---- list elements: cards and SFP modules with their ports ----

bool equal(const Property<uint32>& a, const Property<uint32>& b)
{
    return a.value == b.value;
}

// False when the property is absent or text is null; otherwise an exact, case-sensitive strcmp
// match.
bool textEquals(const Instance* instance, const char* name, const char* text)
{
    const String* value = Common::stringValue(instance, name);
    return value && text && std::strcmp(value->c_str(), text) == 0;
}

// Keeps bits 12 to 15 of RealType as the port's class, e.g. a RealType of 0x2105 gives 0x2000 and
// one of 0x3A01 gives 0x3000.
unsigned realTypeClass(const VELDARO_EthernetPort& port)
{
    return port.RealType.value & 0xF000u;
}

// Ethernet ports on the card itself, and ports behind an SFP module.
bool onCard(const VELDARO_EthernetPort& port)
{
    // The classes accepted here (0x2000, 0x4000) and by behindSfp (0x3000) do not overlap, so an
    // Ethernet port passes at most one of the two filters.
    return realTypeClass(port) == 0x2000 || realTypeClass(port) == 0x4000;
}
bool behindSfp(const VELDARO_EthernetPort& port)
{
    return realTypeClass(port) == 0x3000;
}

// Works for any pair of types that carry CMSlotNumber and CASlotNumber properties; both slot
// numbers must be equal.
template <class A, class D>
bool sameSlots(const A& a, const D& d)
{
    return equal(a.CMSlotNumber, d.CMSlotNumber) && equal(a.CASlotNumber, d.CASlotNumber);
}
// An SFP serves a port only when the port sits in the same CM and CA slots and has the SFP's
// PortNo.
template <class D>
bool sameSlotsAndPort(const VELDARO_SFP& sfp, const D& port)
{
    return sameSlots(sfp, port) && equal(sfp.PortNo, port.PortNo);
}

// Every physical element of its list (only the first whose Tag is
// antecedentTag when given) with the accepted ports that match it: all of
// them when everyMatch, else the first. (element, port, port).
template <class A_Resource, class D_Resource, class Accept, class Match>
bool elementsWithPorts(Frame& frame, int (A_Resource::*buildA)(), int (D_Resource::*buildD)(),
                       const char* antecedentTag, bool everyMatch, Accept accept, Match match)
{
    // The ports are built first: a build result of 1 fails the whole call, and an empty port list
    // succeeds with no pairs before the elements are ever read.
    return Common::guard(__FILE__, __LINE__, [&] {
        D_Resource ports(frame.storage());
        if ((ports.*buildD)() == 1)
            return false;
        if (listedOf(ports).size() == 0)
            return true;
        A_Resource elements(frame.storage());
        if ((elements.*buildA)() == 1)
            return false;
        for (std::size_t e = 0; e < listedOf(elements).size(); ++e) {
            const auto* element = listedOf(elements)[e];
            // With a tag, elements whose Tag differs are skipped; the break at the end of the
            // outer loop then stops after the first element that passes.
            if (!element || (antecedentTag && !textEquals(element, "Tag", antecedentTag)))
                continue;
            for (std::size_t p = 0; p < listedOf(ports).size(); ++p) {
                const auto* port = listedOf(ports)[p];
                if (!port || !accept(*port) || !match(*element, *port))
                    continue;
                // The port is copied once and used as both the dependent and the far end of the
                // pair.
                Instance* dependent = frame.copyEnd(port);
                frame.emit<CIM_Realizes>(frame.copyEnd(element), dependent, dependent);
                // SFP walks pass everyMatch false, so each SFP pairs with its first matching port;
                // card walks pass true and emit every on-card port in the card's slots.
                if (!everyMatch)
                    break;
            }
            if (antecedentTag)
                break;
        }
        return true;
    });
}

// The port whose DeviceID is deviceId, when accepted, with the first
// physical element that matches it: (element, port, element).
template <class A_Resource, class D_Resource, class Accept, class Match>
bool portWithElement(Frame& frame, int (A_Resource::*buildA)(), int (D_Resource::*buildD)(), const char* deviceId,
                     Accept accept, Match match)
{
    // The mirror of elementsWithPorts: here the elements are built first, so an empty element list
    // succeeds without reading the ports.
    return Common::guard(__FILE__, __LINE__, [&] {
        A_Resource elements(frame.storage());
        if ((elements.*buildA)() == 1)
            return false;
        if (listedOf(elements).size() == 0)
            return true;
        D_Resource ports(frame.storage());
        if ((ports.*buildD)() == 1)
            return false;
        for (std::size_t p = 0; p < listedOf(ports).size(); ++p) {
            const auto* port = listedOf(ports)[p];
            // A port with the wanted DeviceID that the filter rejects is skipped, so the search
            // moves on to later ports with the same DeviceID.
            if (!port || !textEquals(port, "DeviceID", deviceId) || !accept(*port))
                continue;
            for (std::size_t e = 0; e < listedOf(elements).size(); ++e) {
                const auto* element = listedOf(elements)[e];
                if (element && match(*element, *port)) {
                    Instance* antecedent = frame.copyEnd(element);
                    frame.emit<CIM_Realizes>(antecedent, frame.copyEnd(port), antecedent);
                    break;
                }
            }
            // Only the first accepted port with the DeviceID is handled, whether or not any
            // element matched it.
            break;
        }
        return true;
    });
}

// FC ports need no class filter; the matchers adapt sameSlots and sameSlotsAndPort to the
// (element, port) order the walks call them in.
const auto anyFCPort = [](const VELDARO_FCPort&) { return true; };
const auto cardSlots = [](const VELDARO_ChannelAdapterCard& c, const VELDARO_EthernetPort& p) { return sameSlots(c, p); };
const auto sfpOfEthernet = [](const VELDARO_SFP& s, const VELDARO_EthernetPort& p) { return sameSlotsAndPort(s, p); };
const auto sfpOfFC = [](const VELDARO_SFP& s, const VELDARO_FCPort& p) { return sameSlotsAndPort(s, p); };

bool cardsEthernetPorts(Frame& frame, const char* cardTag = nullptr)
{
    return elementsWithPorts(frame, &VELDARO_ChannelAdapterCard_Resource::createChannelAdapterCard,
                             &VELDARO_EthernetPort_Resource::createEthernetPort, cardTag, true, onCard, cardSlots);
}

bool sfpsFCPorts(Frame& frame, const char* sfpTag = nullptr)
{
    return elementsWithPorts(frame, &VELDARO_SFP_Resource::createSFP, &VELDARO_FCPort_Resource::createFCPort, sfpTag,
                             false, anyFCPort, sfpOfFC);
}

bool sfpsEthernetPorts(Frame& frame, const char* sfpTag = nullptr)
{
    return elementsWithPorts(frame, &VELDARO_SFP_Resource::createSFP,
                             &VELDARO_EthernetPort_Resource::createEthernetPort, sfpTag, false, behindSfp,
                             sfpOfEthernet);
}

bool ethernetPortCard(Frame& frame, const char* deviceId)
{
    return portWithElement(frame, &VELDARO_ChannelAdapterCard_Resource::createChannelAdapterCard,
                           &VELDARO_EthernetPort_Resource::createEthernetPort, deviceId, onCard, cardSlots);
}

bool fcPortSfp(Frame& frame, const char* deviceId)
{
    return portWithElement(frame, &VELDARO_SFP_Resource::createSFP, &VELDARO_FCPort_Resource::createFCPort, deviceId,
                           anyFCPort, sfpOfFC);
}

bool ethernetPortSfp(Frame& frame, const char* deviceId)
{
    return portWithElement(frame, &VELDARO_SFP_Resource::createSFP, &VELDARO_EthernetPort_Resource::createEthernetPort,
                           deviceId, behindSfp, sfpOfEthernet);
}

// The key text of a source, "" when it has none.
const char* keyOf(const Instance* source, const char* name)
{
    // A null key from keyText becomes "", so the filters receive a non-null string.
    const char* key = Common::keyText(source, name);
    return key ? key : "";
}

// One route per source class, each with the key it is found by and an index resolver. Only the
// disk and drive routes resolve an index in the disk table; the other handlers ignore the index
// and filter by the source's own key.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_PhysicalDisk::static_meta_class, Common::BY_TAG,
     Key_Index::of<&VELDARO_PhysicalDisk_Resource::divide_Tag, &VELDARO_RefTable::searchPlunFromDiskTable,
                   Key_Index::TAG>,
     [](Frame& frame, const Instance*, int disk) { return disksDrives(frame, disk, Walk::Far::SECOND); }},
    {&VELDARO_DiskDrive::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_DiskDrive_Resource::divide_DeviceID, &VELDARO_RefTable::searchPlunFromDiskTable,
                   Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int disk) { return disksDrives(frame, disk, Walk::Far::FIRST); }},
    {&VELDARO_ChannelAdapterCard::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return cardsEthernetPorts(frame, keyOf(source, "Tag")); }},
    {&VELDARO_FCPort::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) { return fcPortSfp(frame, keyOf(source, "DeviceID")); }},
    {&VELDARO_EthernetPort::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* key = keyOf(source, "DeviceID");
         // The && runs the SFP lookup only when the card lookup returns true. Since onCard and
         // behindSfp exclude each other, at most one of the two lookups emits a pair for a given
         // port.
         return ethernetPortCard(frame, key) && ethernetPortSfp(frame, key);
     }},
    {&VELDARO_SFP::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* key = keyOf(source, "Tag");
         // An SFP is looked up against FC ports first, then Ethernet ports; a failure in the FC
         // walk skips the Ethernet walk.
         return sfpsFCPorts(frame, key) && sfpsEthernetPorts(frame, key);
     }},
};

}  // namespace

CIM_Realizes_Provider::CIM_Realizes_Provider() {}

CIM_Realizes_Provider::~CIM_Realizes_Provider() {}

bool CIM_Realizes_Provider::_enumPairs()
{
    // The four walks run in order and the chain stops at the first one that fails. Pairs emitted
    // by earlier walks have already been emitted by then.
    return disksDrives(*this, 0, Walk::Far::SECOND) && cardsEthernetPorts(*this) && sfpsFCPorts(*this) &&
           sfpsEthernetPorts(*this);
}

int CIM_Realizes_Provider::_request(const Instance* source)
{
    // route matches the source against the ROUTES table and runs the handler of the matching
    // class.
    return route(source, ROUTES);
}

}  // namespace cimple
