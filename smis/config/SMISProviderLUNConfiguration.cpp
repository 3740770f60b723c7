// The LUN configuration engine: working copies of the host, host-affinity
// and zone tables of one array, and the commands that apply the changes.

#include "SMISProviderLUNConfiguration.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "SMIS_CLI.h"
#include "RefTable_Text.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {

// Prefix put before each operation name in trace lines, so the trace for "getWWPNList" reads
// "SMISProviderLUNConfiguration::getWWPNList start".
constexpr const char* CLS = "SMISProviderLUNConfiguration::";

// Passes the caller's file and line, plus printf-style arguments, to the module log at information
// level. LC_SEVERE below does the same through the error log at severe level.
#define LC_INFO(...) SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, __VA_ARGS__)
#define LC_SEVERE(...) SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE, __VA_ARGS__)

// "%s start" / "%s end" trace lines of one operation.
class OpTrace {
public:
    // Writes the start line when the object is built. The destructor writes the end line when the
    // object leaves scope, so every way out of an operation gets an end line: normal returns,
    // early error returns and exceptions unwinding the stack.
    explicit OpTrace(const char* op) : _op(op)
    {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL3, "%s%s start", CLS, _op);
    }
    ~OpTrace() { SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL3, "%s%s end", CLS, _op); }

private:
    // Only the pointer is kept. Every caller passes a string literal, which lives for the whole
    // program.
    const char* _op;
};

// Splits a packed binding: the low 16 bits are read as the host number and the high 16 bits as the
// group number. For example, 0x00050003 gives host 3 and group 5.
std::uint16_t hostOf(std::uint32_t packed) { return std::uint16_t(packed & 0xFFFF); }
std::uint16_t groupOf(std::uint32_t packed) { return std::uint16_t(packed >> 16); }

// Copies text into a fixed field of width bytes; a text that fills the
// field is not terminated.
void copyField(char* field, std::size_t width, const String& text)
{
    // Copies at most width bytes, so longer text is cut off. Bytes past a shorter text are left as
    // they were. Every caller zero-initialises the struct first, so those bytes end up zero.
    std::memcpy(field, text.c_str(), std::min(width, text.size()));
}

// Turns the one-letter result of an array command into this class's return code. Zero stays 0
// (success), a letter in the table gives its code, and any other letter gives 4. For example, 'B'
// gives 0x8013 and an unlisted 'Z' gives 4.
int mapLetter(unsigned char rc, std::initializer_list<std::pair<char, int>> table)
{
    if (rc == 0)
        return 0;
    for (const auto& [letter, code] : table)
        if (rc == static_cast<unsigned char>(letter))
            return code;
    return 4;
}

}  // namespace

// Keeps the CA type and the array address. Every table read below opens a new VELDARO_RefTable on
// this address instead of keeping one open.
SMISProviderLUNConfiguration::SMISProviderLUNConfiguration(std::uint16_t caType, const String& storageAddress)
    : _caType(caType), _address(storageAddress)
{
}

SMISProviderLUNConfiguration::SMISProviderLUNConfiguration() {}

SMISProviderLUNConfiguration::~SMISProviderLUNConfiguration() = default;

// Converts the stored CA type. Code in this file treats kind 1 as iSCSI (iSCSI host table and
// names) and kind 2 as the WWN id type with host type 0. Any other kind is sent as SAS and checked
// against host type 2.
int SMISProviderLUNConfiguration::caKind() const { return VELDARO_ValueConv::convCATypeToCAKind(_caType); }

// Reads the limit fresh from a new table view on each call; nothing is cached.
std::uint32_t SMISProviderLUNConfiguration::getMaxSizeOfZone()
{
    VELDARO_RefTable table(_address.c_str());
    return table.getAffinityGrpMaxCount();
}

std::uint32_t SMISProviderLUNConfiguration::getMaxSizeOfHostWWN()
{
    VELDARO_RefTable table(_address.c_str());
    return table.getHostMaxCount();
}

// ---------------------------------------------------------------- host list

int SMISProviderLUNConfiguration::getWWPNList()
{
    // Rebuilds _hosts with one element per host slot of the model. Invalid slots are null, so
    // _hosts[i] always describes host number i. getHostNumber and deleteHost index _hosts by host
    // number and depend on this.
    OpTrace t("getWWPNList");
    LC_INFO("getWWPNList start");
    // Emptied first, so that a second call does not append after the old entries and break the
    // rule that index equals slot.
    freeWWPNList();
    VELDARO_RefTable table(_address.c_str());
    // Kind 1 reads the iSCSI host table; any other kind reads the WWN host table.
    const bool iscsi = caKind() == 1;
    const int slots = int(VELDARO_RefTable::getHostPerModelMaxCount());
    try {
        // Reserving the whole slot count up front means the loop's appends do not reallocate part
        // way through.
        _hosts.reserve(slots);
        for (int i = 0; i < slots; ++i) {
            const std::uint8_t valid = iscsi ? table.getiSCSIHostValidFlag(i) : table.getHostValidFlag(i);
            // A slot whose valid flag is not 1 gets a null placeholder, so later slots keep their
            // own indexes.
            if (valid != 1) {
                _hosts.emplace_back();
                continue;
            }
            RefTable_Text name(iscsi ? table.getiSCSIHostiSCSIName(i) : table.getHostWWN(i));
            // A valid slot with no readable name ends the load with 4. _hosts then holds only the
            // slots before i.
            if (name.missing()) {
                LC_SEVERE("Unexpected Error");
                return 4;
            }
            auto e = std::make_unique<WWPNEntry>();
            e->hostNumber = std::uint32_t(i);
            e->responseTableNumber = iscsi ? table.getiSCSIHostResponseTableNum(i) : table.getHostResponseTableNum(i);
            // Entries read from the array are HOST_REGISTERED. The registration commands send only
            // HOST_CREATE or HOST_DELETE entries, so these stay untouched until deleteHost marks
            // them.
            e->state = HOST_REGISTERED;
            e->name = name.str();
            _hosts.push_back(std::move(e));
        }
    } catch (const std::bad_alloc&) {
        LC_SEVERE("Err:Not enough memory");
        return 4;
    }
    return 0;
}

void SMISProviderLUNConfiguration::freeWWPNList() { _hosts.clear(); }

// Returns null both for a slot outside the list and for a free slot.
const SMISProviderLUNConfiguration::WWPNEntry* SMISProviderLUNConfiguration::hostEntry(int slot) const
{
    if (slot < 0 || std::size_t(slot) >= _hosts.size())
        return nullptr;
    return _hosts[std::size_t(slot)].get();
}

// Matches names case-insensitively and returns the host number. With create set, an unknown name
// takes the lowest free slot as a HOST_CREATE entry for registHost to send. Returns -1 when
// loading or allocation fails, and -2 when the name is unknown and none is created. Example: slots
// 0 and 2 used, slot 1 null, unknown name with create gives 1.
int SMISProviderLUNConfiguration::getHostNumber(const String& name, bool create, const char* alias)
{
    OpTrace t("getHostNumber");
    // The list is loaded only while it is empty. A loaded list is not refreshed, so created
    // entries stay until freeWWPNList.
    if (_hosts.empty() && getWWPNList() != 0)
        return -1;
    // A value equal to the size means no free slot has been seen yet.
    std::size_t firstFree = _hosts.size();
    for (std::size_t i = 0; i < _hosts.size(); ++i) {
        const WWPNEntry* e = _hosts[i].get();
        if (!e) {
            if (firstFree == _hosts.size())
                firstFree = i;
            continue;
        }
        if (e->name.equali(name)) {
            LC_INFO("Found host number is 0x%08x", e->hostNumber);
            return int(e->hostNumber);
        }
    }
    // Creating needs the create flag and a free slot below the model's host count; otherwise the
    // name is reported as not found.
    if (!create || firstFree >= _hosts.size() || firstFree >= VELDARO_RefTable::getHostPerModelMaxCount()) {
        LC_INFO("Not found host number");
        return -2;
    }
    try {
        VELDARO_RefTable table(_address.c_str());
        auto e = std::make_unique<WWPNEntry>();
        e->hostNumber = std::uint32_t(firstFree);
        // The new entry takes the response table number the array holds for that slot, from the
        // table matching the host kind.
        e->responseTableNumber = caKind() == 1 ? table.getiSCSIHostResponseTableNum(int(firstFree))
                                               : table.getHostResponseTableNum(int(firstFree));
        e->state = HOST_CREATE;
        e->name = name;
        e->alias = String(alias ? alias : "");
        // Fills the null placeholder, so the same slot is not handed out twice while this list
        // lives.
        _hosts[firstFree] = std::move(e);
    } catch (const std::bad_alloc&) {
        LC_SEVERE("Err:Not enough memory");
        return -1;
    }
    LC_INFO("New host number is 0x%08x", unsigned(firstFree));
    return int(firstFree);
}

// Looks up without creating. Any negative result, including a failed load, reads as absent.
bool SMISProviderLUNConfiguration::hasWWN(const String& name) { return getHostNumber(name, false, nullptr) >= 0; }

bool SMISProviderLUNConfiguration::checkHostType(const String& name)
{
    OpTrace t("checkHostType");
    const int kind = caKind();
    // The name's form first: one the array cannot take would be left out of
    // the host registration and only found missing after the group is made.
    if (kind == 1)
        return isiSCSIName(name);
    if (!isWWPN(name))
        return false;
    const int host = getHostNumber(name, false, nullptr);
    // A name the table does not hold yet has no stored type that could conflict, so it passes.
    if (host < 0)
        return true;
    VELDARO_RefTable table(_address.c_str());
    const std::uint8_t type = table.getHostType(host);
    // A registered WWN host must carry type 0 when the kind is 2, and type 2 for every other kind.
    return type == (kind == 2 ? 0 : 2);
}

// Accepts exactly 16 hex digits in either case, with no separators. "500a0b1234567890" passes; a
// colon-separated form fails on its length.
bool SMISProviderLUNConfiguration::isWWPN(const String& name)
{
    if (name.size() != 16)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name.c_str()[i])))
            return false;
    return true;
}

bool SMISProviderLUNConfiguration::isiSCSIName(const String& name)
{
    // Letters, digits and the separators of iSCSI names: nothing that could
    // end or split an option on the array's command line.
    if (name.size() == 0 || name.size() > CMM_ISCSI_HOST_INFO::ISCSI_NAME_SIZE)
        return false;
    // Each byte is checked: "iqn.x:a-1" passes, while a name with a space or a comma fails.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name.c_str()[i]);
        if (!std::isalnum(c) && c != '.' && c != ':' && c != '-' && c != '_')
            return false;
    }
    return true;
}

// Sends every HOST_CREATE entry of the kind's table. Returns 0 without a command when there are
// none.
int SMISProviderLUNConfiguration::registHost()
{
    OpTrace t("registHost");
    LC_INFO("registHost start");
    return caKind() == 1 ? registiSCSIHostList(int(HOST_CREATE)) : registHostWWNList(int(HOST_CREATE));
}

// Marks each name's slot HOST_DELETE and then sends the deletions. An unknown name stops with 4
// before any command is sent, but names before it stay marked and go out with the next deletion
// sent for this list.
int SMISProviderLUNConfiguration::deleteHost(const Array<String>& names)
{
    OpTrace t("deleteHost");
    LC_INFO("deleteHost start");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int host = getHostNumber(names[i], false, nullptr);
        if (host < 0) {
            LC_SEVERE("Invalid WWPN");
            return 4;
        }
        // A non-negative result always indexes a non-null entry, because getHostNumber returns
        // only slots whose entry matched the name.
        _hosts[std::size_t(host)]->state = HOST_DELETE;
    }
    return caKind() == 1 ? registiSCSIHostList(int(HOST_DELETE)) : registHostWWNList(int(HOST_DELETE));
}

// Rolls back registHost by turning every entry this object created into a deletion. Entries
// already in HOST_DELETE are sent again in the same command.
int SMISProviderLUNConfiguration::unregistCreatedHosts()
{
    OpTrace t("unregistCreatedHosts");
    for (const auto& e : _hosts)
        if (e && e->state == HOST_CREATE)
            e->state = HOST_DELETE;
    return caKind() == 1 ? registiSCSIHostList(int(HOST_DELETE)) : registHostWWNList(int(HOST_DELETE));
}

// Before rolling back, drops each created entry whose slot the array does not show holding that
// same name. Only hosts the array registered under this object's name are then deleted.
int SMISProviderLUNConfiguration::unregistShownCreatedHosts()
{
    OpTrace t("unregistShownCreatedHosts");
    {
        VELDARO_RefTable table(_address.c_str());
        const bool iscsi = caKind() == 1;
        for (auto& e : _hosts) {
            if (!e || e->state != HOST_CREATE)
                continue;
            const int slot = int(e->hostNumber);
            // A slot the array left free, or holds for another name, is not
            // this call's to remove.
            const std::uint8_t valid = iscsi ? table.getiSCSIHostValidFlag(slot) : table.getHostValidFlag(slot);
            if (valid != 1) {
                // A reset entry reads as a free slot to later lookups and is not sent.
                e.reset();
                continue;
            }
            RefTable_Text name(iscsi ? table.getiSCSIHostiSCSIName(slot) : table.getHostWWN(slot));
            if (name.missing() || !e->name.equali(name.str()))
                e.reset();
        }
    }
    // The table view above belongs to the inner block, so it is closed before the deletion
    // commands run.
    return unregistCreatedHosts();
}

// Any mode other than HOST_CREATE or HOST_DELETE sends nothing and returns 0.
int SMISProviderLUNConfiguration::registHostWWNList(int mode)
{
    OpTrace t("registHostWWNList");
    if (mode != int(HOST_CREATE) && mode != int(HOST_DELETE))
        return 0;
    std::vector<SMIS_HOST_WWN_INFO> entries;
    try {
        for (const auto& e : _hosts) {
            // Entries whose name is not 16 hex digits are skipped without any error.
            if (!e || e->state != std::uint32_t(mode) || !isWWPN(e->name))
                continue;
            // Zero-initialised so that copyField leaves the unused bytes of the id and alias at
            // zero.
            SMIS_HOST_WWN_INFO info{};
            info.hostNumber = std::uint16_t(e->hostNumber);
            info.responseNumber = std::uint16_t(e->responseTableNumber);
            copyField(info.id, sizeof info.id, e->name);
            copyField(info.name, sizeof info.name, e->alias);
            entries.push_back(info);
        }
    } catch (const std::bad_alloc&) {
        LC_SEVERE("Err:Not enough memory");
        return 4;
    }
    // Nothing in the requested state (or nothing that can be sent): no command.
    if (entries.empty())
        return 0;
    // Kind 2 sends the WWN id type; every other kind sends SAS.
    const IDType type = caKind() == 2 ? IDTYPE_WWN : IDTYPE_SAS;
    SMIS_CLI cli(_address);
    // Sends the entries in chunks of MAX_HOSTS: 2*MAX_HOSTS+1 entries take three commands, the
    // last with one entry. The first failing chunk stops the loop, and chunks already accepted
    // stay on the array.
    for (std::size_t at = 0; at < entries.size(); at += SMIS_CLI::MAX_HOSTS) {
        const unsigned n = unsigned(std::min<std::size_t>(SMIS_CLI::MAX_HOSTS, entries.size() - at));
        const unsigned char rc = mode == int(HOST_CREATE) ? cli.createHostWWNList(&entries[at], n, type)
                                                          : cli.deleteHostWWNList(&entries[at], n, type);
        const int code = mapLetter(rc, {{'A', 5}, {'B', 0x8013}, {'F', 0x8014}, {'J', 0x8003}, {'K', 0x8031}});
        if (code != 0)
            return code;
    }
    return 0;
}

// Follows registHostWWNList for iSCSI names. The failure letters differ: here 'L' and 'M' carry
// the codes that 'K' and 'J' carry for WWN hosts.
int SMISProviderLUNConfiguration::registiSCSIHostList(int mode)
{
    OpTrace t("registiSCSIHostList");
    if (mode != int(HOST_CREATE) && mode != int(HOST_DELETE))
        return 0;
    std::vector<CMM_ISCSI_HOST_INFO> entries;
    try {
        for (const auto& e : _hosts) {
            if (!e || e->state != std::uint32_t(mode) || !isiSCSIName(e->name))
                continue;
            CMM_ISCSI_HOST_INFO info{};
            info.hostNumber = std::uint16_t(e->hostNumber);
            info.responseNumber = std::uint16_t(e->responseTableNumber);
            copyField(info.iscsiName, sizeof info.iscsiName, e->name);
            copyField(info.name, sizeof info.name, e->alias);
            entries.push_back(info);
        }
    } catch (const std::bad_alloc&) {
        LC_SEVERE("Err:Not enough memory");
        return 4;
    }
    if (entries.empty())
        return 0;
    SMIS_CLI cli(_address);
    for (std::size_t at = 0; at < entries.size(); at += SMIS_CLI::MAX_HOSTS) {
        const unsigned n = unsigned(std::min<std::size_t>(SMIS_CLI::MAX_HOSTS, entries.size() - at));
        const unsigned char rc = mode == int(HOST_CREATE) ? cli.createiSCSIHostList(&entries[at], n)
                                                          : cli.deleteiSCSIHostList(&entries[at], n);
        const int code = mapLetter(rc, {{'A', 5}, {'B', 0x8013}, {'F', 0x8014}, {'L', 0x8031}, {'M', 0x8003}});
        if (code != 0)
            return code;
    }
    return 0;
}

// ------------------------------------------------------ ports and affinity

int SMISProviderLUNConfiguration::getIndexofOpenMap(std::uint16_t logicalID)
{
    // The high byte of the logical ID is the CA module and the low byte is the port. For example,
    // 0x0102 gives module 1, port 2. Returns the first map entry that holds the port, or -1.
    VELDARO_RefTable table(_address.c_str());
    const std::uint8_t module = std::uint8_t(logicalID >> 8);
    const std::uint8_t port = std::uint8_t(logicalID & 0xFF);
    for (int i = 0; i < MAP_ENTRIES; ++i)
        if (VELDARO_RefTable::mapEntryHoldsPort(table.getMapCAModuleID(i), table.getMapCAPortNo(i), module, port))
            return i;
    return -1;
}

int SMISProviderLUNConfiguration::getHostZoneList(std::uint16_t logicalID)
{
    OpTrace t("getHostZoneList");
    // Appends the port's bindings as the array holds them to _current.hostMappings.
    // makePortCurrent clears _current before calling this.
    const int map = getIndexofOpenMap(logicalID);
    if (map < 0) {
        LC_INFO("getIndexofOpenMap is invalid");
        return 4;
    }
    VELDARO_RefTable table(_address.c_str());
    // The count is capped at MAP_SLOTS, so a larger stored count cannot read past the map's slots.
    const int count = std::min<int>(table.getMapValidCnt(map), MAP_SLOTS);
    for (int j = 0; j < count; ++j) {
        // The map holds the affinity table number; the bindings are kept by
        // group number, as the requests name them.
        const std::uint16_t tableNo = table.getMapAffinityTableNo(map, j);
        // A slot with no affinity table keeps NONE as its group, so the host still appears but
        // names no group.
        const std::uint16_t group = tableNo == NONE ? NONE : table.getAffinityGroupNumber(tableNo);
        _current.hostMappings.push_back(pack(table.getMapHostWWNTableNo(map, j), group));
    }
    return 0;
}

int SMISProviderLUNConfiguration::SearchHostAffinity(std::uint16_t logicalID) const
{
    for (std::size_t i = 0; i < _affinities.size(); ++i)
        if (_affinities[i]->logicalID == logicalID)
            return int(i);
    return -1;
}

// Moves the saved record into _current and takes it out of the list. A port's pending record is
// then in one place only, until addHostZoneList puts it back.
void SMISProviderLUNConfiguration::LoadHostAffinity(int index)
{
    if (index < 0 || std::size_t(index) >= _affinities.size())
        return;
    _current = *_affinities[std::size_t(index)];
    _affinities.erase(_affinities.begin() + index);
}

void SMISProviderLUNConfiguration::ClearHostAffinityInfo() { _current = HOST_AFFINITY(); }

// Saves _current under the given port and clears it. On allocation failure the failure is only
// logged, and _current is still cleared, so that port's pending changes are gone.
void SMISProviderLUNConfiguration::addHostZoneList(std::uint16_t logicalID)
{
    try {
        auto record = std::make_unique<HOST_AFFINITY>(_current);
        record->logicalID = logicalID;
        _affinities.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        LC_SEVERE("Err:Not enough memory");
    }
    ClearHostAffinityInfo();
}

void SMISProviderLUNConfiguration::addHostMappingToHostList(std::uint16_t host, std::uint16_t group)
{
    // hostMappings holds the bindings the port has; targetList (below) holds the pairs the next
    // command sends.
    _current.hostMappings.push_back(pack(host, group));
}

void SMISProviderLUNConfiguration::addHostMappingToTargetList(std::uint16_t host, std::uint16_t group)
{
    _current.targetList.push_back(pack(host, group));
}

// Checks only the current port's present bindings, not the pairs queued in its target list.
bool SMISProviderLUNConfiguration::isSameHostAffinity(std::uint16_t host, std::uint16_t group) const
{
    const auto& m = _current.hostMappings;
    const bool same = std::find(m.begin(), m.end(), pack(host, group)) != m.end();
    LC_INFO(same ? "isSameHostAffinity is true" : "isSameHostAffinity is false");
    return same;
}

// Reads the array directly, so pending changes in this object do not count: a host removed here
// but not yet sent still reads as present.
bool SMISProviderLUNConfiguration::isDuplicateHost(std::uint16_t logicalID, std::uint16_t host)
{
    const int map = getIndexofOpenMap(logicalID);
    if (map < 0) {
        LC_SEVERE("Invalid LogicalID");
        return false;
    }
    VELDARO_RefTable table(_address.c_str());
    const int count = std::min<int>(table.getMapValidCnt(map), MAP_SLOTS);
    for (int j = 0; j < count; ++j) {
        if (table.getMapHostWWNTableNo(map, j) == host) {
            LC_INFO("isDuplicateHost is true");
            return true;
        }
    }
    LC_INFO("isDuplicateHost is false");
    return false;
}

// Every port change starts here and ends with addHostZoneList. A port with a pending record
// continues from it; otherwise the bindings are read fresh from the array.
bool SMISProviderLUNConfiguration::makePortCurrent(std::uint16_t logicalID)
{
    const int found = SearchHostAffinity(logicalID);
    if (found >= 0) {
        LoadHostAffinity(found);
        return true;
    }
    ClearHostAffinityInfo();
    if (getHostZoneList(logicalID) != 0) {
        LC_SEVERE("Invalid LogicalID");
        return false;
    }
    return true;
}

// Keeps each group once, in the order in which it was first removed.
void SMISProviderLUNConfiguration::noteRemovedZone(std::uint16_t group)
{
    if (std::find(_removedZones.begin(), _removedZones.end(), group) == _removedZones.end())
        _removedZones.push_back(group);
}

// Returns true only when the exact host and group binding existed. That binding then moves from
// the present bindings to the target list, to be sent as a deletion.
bool SMISProviderLUNConfiguration::removeHostFromCAPort(std::uint16_t logicalID, const String& wwpn,
                                                        std::uint16_t group)
{
    OpTrace t("removeHostFromCAPort");
    if (!makePortCurrent(logicalID))
        return false;
    const int host = getHostNumber(wwpn, false, nullptr);
    LC_INFO("getHostNumber hostNo=0x%08x wwn=%s", unsigned(host), wwpn.c_str());
    if (host < 0) {
        // Stored back before returning, so the port's earlier pending changes survive the failure.
        addHostZoneList(logicalID);
        LC_SEVERE("Invalid WWPN");
        return false;
    }
    auto& m = _current.hostMappings;
    const auto it = std::find(m.begin(), m.end(), pack(std::uint16_t(host), group));
    const bool removed = it != m.end();
    if (removed) {
        noteRemovedZone(group);
        m.erase(it);
        addHostMappingToTargetList(std::uint16_t(host), group);
    }
    addHostZoneList(logicalID);
    return removed;
}

bool SMISProviderLUNConfiguration::removeAffinityGroupFromCAPort(std::uint16_t logicalID, std::uint16_t group,
                                                                 Array<String>& names)
{
    OpTrace t("removeAffinityGroupFromCAPort");
    if (!makePortCurrent(logicalID))
        return false;
    VELDARO_RefTable table(_address.c_str());
    const bool iscsi = caKind() == 1;
    auto& m = _current.hostMappings;
    // Walks backwards so that each erase shifts only items already visited. Example for group 5
    // over [5,7,5]: index 2 is erased, index 1 is kept, index 0 is erased, leaving [7].
    for (std::size_t k = m.size(); k-- > 0;) {
        if (groupOf(m[k]) != group)
            continue;
        const std::uint16_t host = hostOf(m[k]);
        m.erase(m.begin() + std::ptrdiff_t(k));
        addHostMappingToTargetList(host, group);
        char* raw = nullptr;
        if (iscsi) {
            if (table.getiSCSIHostValidFlag(host) == 1)
                raw = table.getiSCSIHostiSCSIName(host);
        } else if (table.getHostValidFlag(host) == 1) {
            raw = table.getHostWWN(host);
        }
        RefTable_Text name(raw);
        // Free slots and empty names are skipped. Each other released host's name is added to
        // names once, compared exactly (case-sensitively).
        if (name.missing() || !*name.c_str())
            continue;
        bool present = false;
        for (std::size_t n = 0; n < names.size() && !present; ++n)
            present = names[n] == name.c_str();
        if (!present)
            names.append(name.str());
    }
    // The group is noted even when none of the port's bindings used it.
    noteRemovedZone(group);
    addHostZoneList(logicalID);
    return true;
}

// Sends the saved port records in list order and stops at the first failure. _affinitiesSent
// counts the records the array accepted, and undoHostAffinities reverses only those.
int SMISProviderLUNConfiguration::registHostAffinity(LCAccsMode mode)
{
    OpTrace t("registHostAffinity");
    LC_INFO("registHostAffinity start");
    if (mode != LC_SET && mode != LC_DELETE)
        return 0;
    SMIS_CLI cli(_address);
    // Kept so that the undo can send the opposite command.
    _affinityMode = mode;
    _affinitiesSent = 0;
    for (std::size_t i = 0; i < _affinities.size(); ++i) {
        const int code = sendHostAffinity(cli, *_affinities[i], mode);
        if (code != 0)
            return code;
        _affinitiesSent = i + 1;
    }
    return 0;
}

// Replays the first _affinitiesSent records in the opposite mode. Example: with three records
// where the set failed on the third, the count is 2 and the first two are deleted. On failure the
// count is kept, so a later undo starts again from the first record.
int SMISProviderLUNConfiguration::undoHostAffinities()
{
    OpTrace t("undoHostAffinities");
    const LCAccsMode reverse = _affinityMode == LC_SET ? LC_DELETE : LC_SET;
    SMIS_CLI cli(_address);
    for (std::size_t i = 0; i < _affinitiesSent && i < _affinities.size(); ++i) {
        const int code = sendHostAffinity(cli, *_affinities[i], reverse);
        if (code != 0)
            return code;
    }
    _affinitiesSent = 0;
    return 0;
}

// One command per port carries every queued pair. The port's two address bytes come from the
// logical ID's high and low bytes.
int SMISProviderLUNConfiguration::sendHostAffinity(SMIS_CLI& cli, const HOST_AFFINITY& record, LCAccsMode mode)
{
    // A port that was only looked at has nothing to send.
    if (record.targetList.empty())
        return 0;
    std::vector<affinity_info> entries;
    try {
        for (std::uint32_t packed : record.targetList) {
            affinity_info e{};
            e.hostNumber = hostOf(packed);
            e.agNumber = groupOf(packed);
            entries.push_back(e);
        }
    } catch (const std::bad_alloc&) {
        LC_SEVERE("Err:Not enough memory");
        return 0x8030;
    }
    const unsigned char p = std::uint8_t(record.logicalID >> 8);
    const unsigned char q = std::uint8_t(record.logicalID & 0xFF);
    const unsigned n = unsigned(entries.size());
    const unsigned char rc = mode == LC_SET ? cli.setHostAffinity(p, q, entries.data(), n)
                                            : cli.deleteHostAffinity(p, q, entries.data(), n);
    return mapLetter(rc, {{'A', 5}, {'B', 0x8013}, {'R', 0x1003}, {'U', 0x8005}});
}

// -------------------------------------------------------------------- zones

bool SMISProviderLUNConfiguration::ReadZoneInf(std::uint32_t zoneNumber, bool isLUNMapping)
{
    // Loads _zone from the pending list if the zone is there, otherwise from the array. A number
    // above 0xFFFF is rejected as if no entry held it.
    OpTrace t("ReadZoneInf");
    LC_INFO("addZoneInf(zoneNo=0x%08x) start", zoneNumber);
    const int inList = searchZoneInf(zoneNumber);
    if (inList >= 0) {
        LC_INFO("load from zoneInfmap");
        loadZoneInf(inList);
        return true;
    }
    LC_INFO("load from CMT");
    VELDARO_RefTable table(_address.c_str());
    const std::uint16_t number = std::uint16_t(zoneNumber);
    const int entry = zoneNumber > 0xFFFF                ? -1
                      : isLUNMapping ? table.searchLUNMappingNumberFromLUNMappingTable(number)
                                     : table.searchAffinityNumberFromAffinityTable(number);
    if (entry < 0) {
        LC_SEVERE("Invalid Affinity Group Number");
        return false;
    }
    // Cleared only after an entry is found, so a failed read leaves _zone unchanged.
    ClearZoneInfMap();
    std::uint16_t olun[MAX_LUN_PER_ZONE];
    if (isLUNMapping)
        table.copyLUNMapOLUMapping(entry, olun);
    else
        table.copyAffinityOLUMapping(entry, olun);
    // Every LUN index whose value is below NONE becomes a pair. Example: olun[0]=12, olun[1]=NONE,
    // olun[2]=30 gives (0,12) and (2,30).
    for (int lun = 0; lun < MAX_LUN_PER_ZONE; ++lun)
        if (olun[lun] < NONE)
            addLUNMappingToZoneInf(std::uint16_t(lun), olun[lun]);
    _zone.zoneNumber = zoneNumber;
    return true;
}

// Saves _zone under the given number and clears it. On allocation failure the failure is only
// logged and the zone's pending changes are lost.
void SMISProviderLUNConfiguration::addZoneInf(std::uint32_t zoneNumber)
{
    try {
        auto record = std::make_unique<ZoneInfMap>(_zone);
        record->zoneNumber = zoneNumber;
        _zones.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        LC_SEVERE("Err:Not enough memory");
    }
    ClearZoneInfMap();
}

int SMISProviderLUNConfiguration::searchZoneInf(std::uint32_t zoneNumber) const
{
    for (std::size_t i = 0; i < _zones.size(); ++i)
        if (_zones[i]->zoneNumber == zoneNumber)
            return int(i);
    return -1;
}

// Moves the record into _zone and out of the list, as LoadHostAffinity does for ports.
void SMISProviderLUNConfiguration::loadZoneInf(int index)
{
    if (index < 0 || std::size_t(index) >= _zones.size())
        return;
    _zone = *_zones[std::size_t(index)];
    _zones.erase(_zones.begin() + index);
}

void SMISProviderLUNConfiguration::ClearZoneInfMap() { _zone = ZoneInfMap(); }

// Ignores -1 and other out-of-range indexes, so callers may pass searchZoneInf's result directly.
void SMISProviderLUNConfiguration::ClearZoneInfMapIndex(int index)
{
    if (index >= 0 && std::size_t(index) < _zones.size())
        _zones.erase(_zones.begin() + index);
}

void SMISProviderLUNConfiguration::ClearZoneInfMapList() { _zones.clear(); }

// lunList and volumeList are parallel: index i of both forms one pair. They are always added to
// and erased from together.
void SMISProviderLUNConfiguration::addLUNMappingToZoneInf(std::uint16_t lun, std::uint16_t volume)
{
    _zone.lunList.push_back(lun);
    _zone.volumeList.push_back(volume);
}

void SMISProviderLUNConfiguration::deleteLUNMappingFromZoneInf(int i)
{
    if (i < 0 || std::size_t(i) >= _zone.lunList.size())
        return;
    _zone.lunList.erase(_zone.lunList.begin() + i);
    _zone.volumeList.erase(_zone.volumeList.begin() + i);
}

void SMISProviderLUNConfiguration::addLUNMappingToTargetList(std::uint16_t lun, std::uint16_t volume)
{
    _zone.targetLunList.push_back(lun);
    _zone.targetVolumeList.push_back(volume);
}

// True when the volume is already mapped in the current zone, or when the LUN is already taken. A
// LUN of NONE means the caller has no LUN yet, and only the volume is checked.
bool SMISProviderLUNConfiguration::isDuplicateLUN(std::uint16_t lun, std::uint16_t volume) const
{
    const auto& v = _zone.volumeList;
    const auto& l = _zone.lunList;
    const bool dup = std::find(v.begin(), v.end(), volume) != v.end() ||
                     (lun != NONE && std::find(l.begin(), l.end(), lun) != l.end());
    LC_INFO(dup ? "isDuplicateLUN is true" : "isDuplicateLUN is false");
    return dup;
}

// Returns the lowest LUN not used in the current zone: for lunList [0,1,3] that is 2. Returns NONE
// when all MAX_LUN_PER_ZONE are taken.
std::uint16_t SMISProviderLUNConfiguration::getFreeLUN() const
{
    bool used[MAX_LUN_PER_ZONE] = {};
    for (std::uint16_t lun : _zone.lunList)
        if (lun < MAX_LUN_PER_ZONE)
            used[lun] = true;
    for (int lun = 0; lun < MAX_LUN_PER_ZONE; ++lun)
        if (!used[lun])
            return std::uint16_t(lun);
    return NONE;
}

// Counts the pairs left in a saved zone, not in _zone. Returns -1 when the zone is not in the
// list.
int SMISProviderLUNConfiguration::getMappingLUNCount(std::uint16_t group) const
{
    const int i = searchZoneInf(group);
    if (i < 0) {
        LC_SEVERE("Invalid Affinity Group Number");
        return -1;
    }
    return int(_zones[std::size_t(i)]->lunList.size());
}

bool SMISProviderLUNConfiguration::removeLUNFromZone(std::uint32_t zoneNumber, std::uint16_t volume,
                                                     bool isLUNMapping)
{
    OpTrace t("removeLUNFromZone");
    LC_INFO("removeLUNFromZone start");
    if (!ReadZoneInf(zoneNumber, isLUNMapping))
        return false;
    // Every pair of the volume goes: a zone may map one volume under several
    // LUNs, and a host would still see it under any pair left behind.
    bool removed = false;
    for (std::size_t i = 0; i < _zone.volumeList.size();) {
        if (_zone.volumeList[i] != volume) {
            ++i;
            continue;
        }
        const std::uint16_t lun = _zone.lunList[i];
        deleteLUNMappingFromZoneInf(int(i));
        addLUNMappingToTargetList(lun, volume);
        removed = true;
    }
    // Saved back even when nothing was removed, so later reads of this zone use this copy.
    addZoneInf(zoneNumber);
    return removed;
}

namespace {

// Pairs the two target lists by index, stopping at the shorter list.
std::vector<CMM_WT_LUN_MAP_LUN_OLU> pairsOf(const SMISProviderLUNConfiguration::ZoneInfMap& zone)
{
    std::vector<CMM_WT_LUN_MAP_LUN_OLU> out;
    for (std::size_t i = 0; i < zone.targetLunList.size() && i < zone.targetVolumeList.size(); ++i)
        out.push_back({zone.targetLunList[i], zone.targetVolumeList[i]});
    return out;
}

}  // namespace

// Any mode other than LC_SET or LC_DELETE sends nothing. Otherwise sends one command for each
// saved zone with queued pairs, stopping at the first failure.
int SMISProviderLUNConfiguration::registLUNMapping(LCAccsMode mode)
{
    OpTrace t("registLUNMapping");
    if (mode != LC_SET && mode != LC_DELETE)
        return 0;
    SMIS_CLI cli(_address);
    for (const auto& zone : _zones) {
        std::vector<CMM_WT_LUN_MAP_LUN_OLU> pairs;
        try {
            pairs = pairsOf(*zone);
        } catch (const std::bad_alloc&) {
            LC_SEVERE("Err:Not enough memory");
            return 4;
        }
        // A zone only read for checks has nothing to send.
        if (pairs.empty())
            continue;
        // The two address bytes come from the zone number: zone 5 gives p = 0x40|2 = 0x42 and q =
        // 1.
        const unsigned char p = std::uint8_t(0x40 | ((zone->zoneNumber >> 1) & 0xFF));
        const unsigned char q = std::uint8_t(zone->zoneNumber & 1);
        const unsigned n = unsigned(pairs.size());
        const unsigned char rc = mode == LC_SET ? cli.setLUNMapping(p, q, pairs.data(), n)
                                                : cli.deleteLUNMapping(p, q, pairs.data(), n);
        const int code = mapLetter(rc, {{'A', 5}, {'B', 0x8013}, {'R', 0x1003}});
        if (code != 0)
            return code;
    }
    return 0;
}

int SMISProviderLUNConfiguration::registAffinityGroup(LCAccsMode mode)
{
    OpTrace t("registAffinityGroup");
    SMIS_CLI cli(_address);
    for (const auto& zone : _zones) {
        std::vector<CMM_WT_LUN_MAP_LUN_OLU> pairs;
        try {
            pairs = pairsOf(*zone);
        } catch (const std::bad_alloc&) {
            LC_SEVERE("Err:Not enough memory");
            return 4;
        }
        // Nothing to send for this zone. Above all, a delete without pairs
        // would remove the whole group from the array.
        if (pairs.empty())
            continue;
        // The group number is the zone number cut to 16 bits.
        const std::uint16_t group = std::uint16_t(zone->zoneNumber);
        const unsigned n = unsigned(pairs.size());
        unsigned char rc = 0;
        // A mode outside these three leaves rc at 0, which counts as success.
        switch (mode) {
        case LC_CREATE: rc = cli.createAffinityGroup(group, nullptr, pairs.data(), n); break;
        case LC_SET: rc = cli.setAffinityGroup(group, nullptr, pairs.data(), n); break;
        case LC_DELETE: rc = cli.deleteAffinityGroup(group, pairs.data(), n); break;
        }
        const int code = mapLetter(rc, {{'A', 5}, {'B', 0x8013}, {'O', 0x8004}});
        if (code != 0)
            return code;
    }
    return 0;
}

bool SMISProviderLUNConfiguration::groupsBoundAfterRelease(const Array<std::uint16_t>& logicalIDs,
                                                           std::set<std::uint16_t>& bound)
{
    // Collects the groups still bound on the given ports once the pending releases apply. Returns
    // false when the array's table is not valid.
    OpTrace t("groupsBoundAfterRelease");
    bound.clear();
    VELDARO_RefTable table(_address.c_str());
    if (!table.isValidCMT()) {
        LC_SEVERE("No table of the array: the groups left unbound cannot be told");
        return false;
    }
    for (std::size_t i = 0; i < logicalIDs.size(); ++i) {
        // A port this object changed keeps the bindings it read less those
        // it releases.
        const int changed = SearchHostAffinity(logicalIDs[i]);
        if (changed >= 0) {
            for (std::uint32_t packed : _affinities[std::size_t(changed)]->hostMappings)
                if (groupOf(packed) != NONE)
                    bound.insert(groupOf(packed));
            continue;
        }
        // A port without a map entry binds no group.
        const int map = getIndexofOpenMap(logicalIDs[i]);
        if (map < 0)
            continue;
        const int count = std::min<int>(table.getMapValidCnt(map), MAP_SLOTS);
        for (int j = 0; j < count; ++j) {
            const std::uint16_t tableNo = table.getMapAffinityTableNo(map, j);
            if (tableNo != NONE)
                bound.insert(table.getAffinityGroupNumber(tableNo));
        }
    }
    return true;
}

int SMISProviderLUNConfiguration::unregisteredAffinityGroup(const std::set<std::uint16_t>& bound)
{
    OpTrace t("unregisteredAffinityGroup");
    for (std::uint16_t group : _removedZones) {
        if (!bound.count(group)) {
            // No listed port still binds the group, so the whole group is deleted on the array.
            // Its zone record is dropped so registAffinityGroup sends no pair deletions for it. A
            // failure stops the loop, and groups deleted before it stay deleted.
            const int rc = deleteZoneInf(0, group);
            if (rc != 0)
                return rc;
            _deletedGroups.insert(group);
            ClearZoneInfMapIndex(searchZoneInf(group));
        } else if (getMappingLUNCount(group) == 0) {
            ClearZoneInfMapIndex(searchZoneInf(group));
        }
    }
    return registAffinityGroup(LC_DELETE);
}

int SMISProviderLUNConfiguration::deleteZoneInf(std::uint32_t, std::uint16_t group)
{
    // Deletes the whole group by sending no pairs: a null list with a count of 0.
    OpTrace t("deleteZoneInf");
    SMIS_CLI cli(_address);
    return mapLetter(cli.deleteAffinityGroup(group, nullptr, 0), {{'A', 5}, {'B', 0x8013}});
}

int SMISProviderLUNConfiguration::deleteZoneInfEx()
{
    // Deletes the queued groups in the order addDeleteZoneList added them, stopping at the first
    // failure.
    for (std::uint32_t packed : _deleteZones) {
        const int rc = deleteZoneInf(packed & 0xFFFF, groupOf(packed));
        if (rc != 0)
            return rc;
    }
    return 0;
}

void SMISProviderLUNConfiguration::addDeleteZoneList(std::uint16_t first, std::uint16_t group)
{
    _deleteZones.push_back(pack(first, group));
}

bool SMISProviderLUNConfiguration::getUnusedZoneNumList(Array<std::uint16_t>& out)
{
    OpTrace t("getUnusedZoneNumList");
    out.clear();
    VELDARO_RefTable table(_address.c_str());
    // A group number is in use when a defined entry carries it, wherever
    // that entry sits in the table; the free numbers are the others below
    // the model's group count.
    std::set<std::uint16_t> used;
    // A group number counts as used when any defined entry carries it, wherever that entry sits.
    // Example: defined entries carrying 0 and 3 with a limit of 5 give 1, 2 and 4.
    const std::uint32_t slots = VELDARO_RefTable::getAffinityGrpPerModelMaxCount();
    for (std::uint32_t i = 0; i < slots; ++i)
        if (table.getAffinityDefinition(int(i)) != 0)
            used.insert(table.getAffinityGroupNumber(int(i)));
    // Only numbers below the smaller of the array's group count and the model's slot count are
    // listed.
    const std::uint32_t limit = std::min(table.getAffinityGrpMaxCount(), slots);
    for (std::uint32_t g = 0; g < limit; ++g)
        if (!used.count(std::uint16_t(g)))
            out.append(std::uint16_t(g));
    return true;
}

bool SMISProviderLUNConfiguration::getZoneNumListFromZoneTbl(Array<std::uint16_t>& out)
{
    // Lists the group numbers of defined entries in table order, keeping duplicates.
    out.clear();
    VELDARO_RefTable table(_address.c_str());
    for (int i = 0; i < 2048; ++i)
        if (table.getAffinityDefinition(i) != 0)
            out.append(table.getAffinityGroupNumber(i));
    return true;
}

bool SMISProviderLUNConfiguration::isModifyZone(std::uint16_t group)
{
    OpTrace t("isModifyZone");
    LC_INFO("isModifyZone start");
    VELDARO_RefTable table(_address.c_str());
    const int i = table.searchAffinityNumberFromAffinityTable(group);
    if (i < 0 || table.getAffinityDefinition(i) == 0) {
        LC_SEVERE("Invalid Affinity Group Number");
        return false;
    }
    // True only for a defined group whose previous and next numbers are both NONE.
    return table.getAffinityPrevNumber(i) == NONE && table.getAffinityNextNumber(i) == NONE;
}

// -------------------------------------------------------------- port checks

bool SMISProviderLUNConfiguration::findPort(const VELDARO_RefTable& table, std::uint16_t logicalID, int& ca,
                                            int& port) const
{
    // The module byte finds the CA index and the port byte finds the port index within it; each
    // failure is logged by name.
    ca = table.searchCAModuleIdFromCATable(std::uint8_t(logicalID >> 8));
    if (ca < 0) {
        LC_SEVERE("Invalid CA ModuleID");
        return false;
    }
    port = table.searchCAPortNoFromPortTable(ca, std::uint8_t(logicalID & 0xFF));
    if (port < 0) {
        LC_SEVERE("Invalid Port Number");
        return false;
    }
    return true;
}

// Returns -1 when the port is not found. A null mode just tests that the port exists.
int SMISProviderLUNConfiguration::getSecurityModeFromLogicalID(std::uint16_t logicalID, std::uint8_t* mode)
{
    VELDARO_RefTable table(_address.c_str());
    int ca = 0, port = 0;
    if (!findPort(table, logicalID, ca, port))
        return -1;
    if (mode)
        *mode = table.getCAPortSecurityMode(ca, port);
    return 0;
}

// The two checks below are opposites only for ports that are found; an unknown port gives false
// for both.
bool SMISProviderLUNConfiguration::isHostZone(std::uint16_t logicalID)
{
    std::uint8_t mode = 0;
    return getSecurityModeFromLogicalID(logicalID, &mode) == 0 && mode == 0x80;
}

bool SMISProviderLUNConfiguration::isZoneSettingOfCAPort(std::uint16_t logicalID)
{
    std::uint8_t mode = 0;
    return getSecurityModeFromLogicalID(logicalID, &mode) == 0 && mode != 0x80;
}

// True when the port's RA mode is 0 or 4; an unknown port gives false.
bool SMISProviderLUNConfiguration::isFCCASettingOfCAPort(std::uint16_t logicalID)
{
    LC_INFO("isFCCASettingOfCAPort start");
    VELDARO_RefTable table(_address.c_str());
    int ca = 0, port = 0;
    if (!findPort(table, logicalID, ca, port))
        return false;
    const std::uint8_t ra = table.getCAPortRAMode(ca, port);
    return ra == 0 || ra == 4;
}

// Returns false for every port.
bool SMISProviderLUNConfiguration::isDefaultSettingOfCAPort(std::uint16_t) const { return false; }

// Appends to out without clearing it, unlike the zone list getters. Each active port of each
// active CA gives module ID << 8 | port number: module 0x11, port 2 gives 0x1102.
int SMISProviderLUNConfiguration::getAllLogicalID(Array<std::uint16_t>& out)
{
    VELDARO_RefTable table(_address.c_str());
    for (std::uint32_t ca = 0; ca < VELDARO_RefTable::getCAMaxCount(); ++ca) {
        if (table.getCAStatus(int(ca)) == 0)
            continue;
        for (std::uint32_t p = 0; p < VELDARO_RefTable::getCAPortMaxCount(); ++p)
            if (table.getCAPortStatus(int(ca), int(p)) != 0)
                out.append(std::uint16_t(table.getCAModuleId(int(ca)) << 8 | table.getCAPortNo(int(ca), int(p))));
    }
    return 0;
}

}  // namespace cimple
