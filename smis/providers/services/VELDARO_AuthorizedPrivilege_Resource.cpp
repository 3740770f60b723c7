// Privileges of hosts to affinity groups on ports of the map table.

#include "VELDARO_AuthorizedPrivilege_Resource.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "CA_Port_Name.h"
#include "Instance_Provider_Frame.h"
#include "Masking_Port_Map.h"
#include "Number_Text.h"
#include "Privilege_Activities.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_StorageHardwareID_Resource.h"

namespace cimple {

namespace {

// The longest text between a key's first '_' and its last "CM" (host identifier plus optional "_"
// + address) that divide_InstanceID accepts.
constexpr std::size_t MAX_MIDDLE = 240;
// With the group's four digits it forms the key part before the first '_', e.g. "VELDARO:AP0012".
constexpr char KEY_PREFIX[] = "VELDARO:AP";
constexpr char NAME_PREFIX[] = "Affinity Group - ";
constexpr char NAME_SUFFIX[] = "_AP";
// Caption and Description, made once: copying a made text needs no length
// count.
const String CAPTION("Authorized Privilege");

}  // namespace

// The storage address ends every key this resource builds and names the table that the short
// createInstance opens.
VELDARO_AuthorizedPrivilege_Resource::VELDARO_AuthorizedPrivilege_Resource(const String& storage) : _storage(storage)
{
}

// keyEnd is always built, even for invalid numbers. map stays -1 when the numbers are invalid or
// the port is not in the map table. caIndex -1 leaves idType 0, and createInstance makes no
// privilege for idType 0.
VELDARO_AuthorizedPrivilege_Resource::Port VELDARO_AuthorizedPrivilege_Resource::portOf(const VELDARO_RefTable& table,
                                                                                        std::uint16_t cm,
                                                                                        std::uint16_t ca,
                                                                                        std::uint16_t port) const
{
    Port out;
    const CA_Port_Name fields = CA_Port_Name::fields(cm, ca, port);
    // The key names the port as the table's numbers give it back.
    out.name = CA_Port_Name::of(fields.moduleId(), fields.portNumber());
    out.keyEnd = out.name.text();
    out.keyEnd += '_';
    out.keyEnd.append(_storage.c_str(), _storage.size());
    if (!fields.valid())
        return out;
    out.map = table.searchCAModuleIdAndCAPortNoFromMapTable(fields.moduleId(), fields.portNumber());
    if (out.map < 0)
        return out;
    out.caIndex = table.searchCAModuleIdFromCATable(fields.moduleId());
    if (out.caIndex >= 0)
        out.idType = Masking_Port_Map::idTypeOf(table, out.caIndex);
    return out;
}

// Number_Text::put writes the number in base 10, four digits wide, and returns the end of what it
// wrote. The difference from the start is the length, e.g. 12 gives "0012" and length 4.
VELDARO_AuthorizedPrivilege_Resource::Group VELDARO_AuthorizedPrivilege_Resource::groupOf(std::uint16_t number)
{
    Group group;
    group.number = number;
    group.digitsLength = static_cast<std::uint8_t>(Number_Text::put(group.digits, number, 10, 4) - group.digits);
    return group;
}

bool VELDARO_AuthorizedPrivilege_Resource::readGroup(const VELDARO_RefTable& table, int affinityIndex, Group& group)
{
    // A definition of 0 marks an unused affinity entry; readGroup then leaves group untouched.
    if (table.getAffinityDefinition(affinityIndex) == 0)
        return false;
    group = groupOf(table.getAffinityGroupNumber(affinityIndex));
    return true;
}

int VELDARO_AuthorizedPrivilege_Resource::createInstance(VELDARO_AuthorizedPrivilege*& instance, int affinityIndex,
                                                         std::uint16_t cm, std::uint16_t ca, std::uint16_t port,
                                                         int hostIndex)
{
    instance = nullptr;
    try {
        // The host range is checked before the table is opened, so an out-of-range host costs no
        // table read.
        if (hostIndex < 0 || hostIndex >= VELDARO_StorageHardwareID_Resource::HOST_TABLE_SIZE)
            return 0;
        VELDARO_RefTable table(_storage.c_str());
        // fromMap -1 never equals a found map entry, so the binding is always searched in the map
        // table here.
        return createInstance(instance, table, portOf(table, cm, ca, port), affinityIndex, hostIndex, -1);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_AuthorizedPrivilege_Resource::createInstance(VELDARO_AuthorizedPrivilege*& instance,
                                                         const VELDARO_RefTable& table, const Port& port,
                                                         int affinityIndex, int hostIndex, int fromMap,
                                                         Groups* groups)
{
    instance = nullptr;
    VELDARO_AuthorizedPrivilege* made = nullptr;
    try {
        // The binding: the host is in the table's range, the port's map
        // entry binds the group for that host, the group is defined and the
        // port's CA is in the table.
        if (hostIndex < 0 || hostIndex >= VELDARO_StorageHardwareID_Resource::HOST_TABLE_SIZE || port.map < 0)
            return 0;
        // The entry must lie inside the affinity table, whose size is per model.
        if (affinityIndex < 0 || affinityIndex >= int(VELDARO_RefTable::getAffinityGrpPerModelMaxCount()))
            return 0;
        // When the binding came from the port's own entry, the search is skipped. Otherwise the
        // port's map entry must hold this group for this host.
        if (fromMap != port.map && !table.isSetToMapTable(port.map, affinityIndex, hostIndex))
            return 0;
        if (port.caIndex < 0)
            return 0;
        Group own;
        // The group comes from the enumeration's cache or is read into own. A null pointer means
        // the entry is not defined.
        const Group* group = groups ? groups->of(table, affinityIndex)
                                    : readGroup(table, affinityIndex, own) ? &own : nullptr;
        if (!group)
            return 0;
        // The texts are read into rooms on the stack: an enumeration reads
        // them for every binding.
        VELDARO_RefTable::Text hostId;
        VELDARO_RefTable::Text address;
        address.value[0] = '\0';
        // iSCSI CAs key hosts by iSCSI name and IP address. Any other nonzero kind keys them by
        // WWN. Kind 0 yields no privilege.
        if (port.idType == VELDARO_StorageHardwareID_Resource::ID_TYPE_ISCSI) {
            table.getiSCSIHostiSCSIName(hostIndex, hostId);
            table.getiSCSIHostiSCSIIPAddress(hostIndex, address);
        } else if (port.idType != 0) {
            table.getHostWWN(hostIndex, hostId);
        } else {
            return 0;
        }
        // made is kept outside the try block so the catch can destroy a half-filled instance.
        // instance is set only after fill has finished.
        made = Instance_Provider_Frame::newInstance<VELDARO_AuthorizedPrivilege>();
        fill(made, port.name, port.keyEnd.data(), port.keyEnd.size(), *group, hostId.get(), std::strlen(hostId.get()),
             address.get(), std::strlen(address.get()));
        instance = made;
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_AuthorizedPrivilege_Resource::setAuthorizedPrivilege(VELDARO_AuthorizedPrivilege* instance,
                                                                  std::uint8_t moduleId, std::uint8_t portNo,
                                                                  std::uint16_t group, const char* hostId,
                                                                  const char* address)
{
    const CA_Port_Name n = CA_Port_Name::of(moduleId, portNo);
    std::string keyEnd = n.text();
    keyEnd += '_';
    keyEnd.append(_storage.c_str(), _storage.size());
    fill(instance, n, keyEnd.data(), keyEnd.size(), groupOf(group), hostId ? hostId : "",
         hostId ? std::strlen(hostId) : 0, address, address ? std::strlen(address) : 0);
}

void VELDARO_AuthorizedPrivilege_Resource::fill(VELDARO_AuthorizedPrivilege* instance, const CA_Port_Name& name,
                                                const char* keyEnd, std::size_t keyEndLength, const Group& group,
                                                const char* hostId, std::size_t hostLength, const char* address,
                                                std::size_t addressLength)
{
    // The key and the name are made in rooms on the stack (unless a host
    // text is longer than any the tables give) and set at once.
    const char* number = group.digits;
    const std::size_t numberLength = group.digitsLength;
    const std::size_t keyNeed = sizeof KEY_PREFIX + numberLength + 1 + hostLength + 1 +
                                (address ? addressLength : 7) + keyEndLength;
    // Each sizeof again counts a terminator, so the name room has two spare bytes. The name is
    // written right after the key's room, at text.
    const std::size_t nameNeed = sizeof NAME_PREFIX + numberLength + hostLength + sizeof NAME_SUFFIX;
    char room[640];
    std::unique_ptr<char[]> large;
    const std::size_t need = keyNeed + nameNeed;
    // The heap is used only when the key and the name together need more than the 640 bytes on the
    // stack.
    char* key = need <= sizeof room ? room : (large = std::make_unique<char[]>(need)).get();
    char* text = key + keyNeed;

    char* at = key;
    const auto put = [&at](const char* part, std::size_t length) {
        if (length)
            std::memcpy(at, part, length);
        at += length;
    };
    put(KEY_PREFIX, sizeof KEY_PREFIX - 1);
    put(number, numberLength);
    put("_", 1);
    put(hostId, hostLength);
    if (!address) {
        put("_0.0.0.0", 8);
    } else if (addressLength) {
        put("_", 1);
        put(address, addressLength);
    }
    put(keyEnd, keyEndLength);
    const std::size_t keyLength = static_cast<std::size_t>(at - key);

    at = text;
    // The name has no separator between number and host. E.g. group 12, host "h1": "Affinity Group
    // - 0012h1_AP".
    put(NAME_PREFIX, sizeof NAME_PREFIX - 1);
    put(number, numberLength);
    put(hostId, hostLength);
    put(NAME_SUFFIX, sizeof NAME_SUFFIX - 1);

    instance->Caption.set(CAPTION);
    instance->Description.set(CAPTION);
    instance->ElementName.set(String(text, static_cast<std::size_t>(at - text)));
    instance->InstanceID.set(String(key, keyLength));
    instance->Activities.set(readWriteActivities());
    instance->StorageID.set(String(hostId, hostLength));
    instance->AffinityGroupNumber.set(group.number);
    instance->CMSlotNumber.set(name.cm);
    instance->CASlotNumber.set(name.ca);
    instance->PortNo.set(name.port);
}

int VELDARO_AuthorizedPrivilege_Resource::setKeyProperties(VELDARO_AuthorizedPrivilege* instance,
                                                           std::uint8_t moduleId, std::uint8_t portNo,
                                                           std::uint16_t group, const char* hostId,
                                                           const char* address)
{
    try {
        // A null instance gives 1. After every property is filled, the null flags are set over the
        // instance.
        if (!instance)
            return 1;
        setAuthorizedPrivilege(instance, moduleId, portNo, group, hostId, address);
        __set_null_flags(instance, false, true, 1);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_AuthorizedPrivilege_Resource::divide_InstanceID(const char* instanceId, std::uint16_t* group,
                                                             std::uint16_t* cm, std::uint16_t* ca,
                                                             std::uint16_t* port, char* identifier, char* address)
{
    // Steps: cut the prefix at the first '_', cut the tail at the last "CM", then drop the storage
    // address after the tail's last '_'. What lies between is the host identifier, with an address
    // after its last '_' if there is one.
    if (!instanceId || !*instanceId)
        return false;
    const std::string text = instanceId;
    const std::size_t first = text.find('_');
    const std::size_t tailAt = text.rfind("CM");
    // A key without '_', without "CM", or with its last "CM" before the first '_' is rejected.
    if (first == std::string::npos || tailAt == std::string::npos || tailAt <= first)
        return false;
    const std::string prefix = text.substr(0, first);
    const std::string middle = text.substr(first + 1, tailAt - first - 1);
    std::string tail = text.substr(tailAt);
    const std::size_t storageCut = tail.rfind('_');
    if (storageCut == std::string::npos)
        return false;
    tail.erase(storageCut);
    if (middle.size() > MAX_MIDDLE)
        return false;
    std::string hostId = middle;
    std::string hostAddress;
    if (const std::size_t cut = middle.rfind('_'); cut != std::string::npos) {
        hostId = middle.substr(0, cut);
        hostAddress = middle.substr(cut + 1);
    }
    // Both parts must fit their buffers with a terminator, so that the memcpy calls below stay
    // inside them.
    if (hostAddress.size() >= ADDRESS_SIZE || hostId.size() >= IDENTIFIER_SIZE)
        return false;
    unsigned g = 0, m = 0, a = 0, p = 0;
    char end = 0;
    // The trailing %c matches only if a character follows the number. A count of exactly 1
    // therefore means the prefix ends right after at most four digits; "0012x" gives 2 and fails.
    if (std::sscanf(prefix.c_str(), "VELDARO:AP%4u%c", &g, &end) != 1)
        return false;
    // The tail must be exactly "CM" + number + "CA" + number + "P" + number, with nothing after,
    // or the count is 4.
    if (std::sscanf(tail.c_str(), "CM%2uCA%2uP%2u%c", &m, &a, &p, &end) != 3)
        return false;
    // The outputs are written only after every check has passed, so a false result leaves them as
    // they were.
    if (group) *group = std::uint16_t(g);
    if (cm) *cm = std::uint16_t(m);
    if (ca) *ca = std::uint16_t(a);
    if (port) *port = std::uint16_t(p);
    // Copies size + 1 bytes so the terminator comes with the text.
    if (identifier)
        std::memcpy(identifier, hostId.c_str(), hostId.size() + 1);
    if (address)
        std::memcpy(address, hostAddress.c_str(), hostAddress.size() + 1);
    return true;
}

}  // namespace cimple
