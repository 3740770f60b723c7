// Affinity group controllers: a group bound on a port in the map table.

#include "VELDARO_AffinityGroupController_Resource.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "CA_Port_Name.h"
#include "Instance_Provider_Frame.h"
#include "Masking_Port_Map.h"
#include "Number_Text.h"
#include "VELDARO_RefTable.h"
#include "Key_Pattern.h"

namespace cimple {

namespace {

// The fixed texts, made once: copying a made text needs no length count.
const String CAPTION("Affinity Group");
// Kept as made Strings so each instance copies them without measuring a C string.
const String SYSTEM_CLASS("VELDARO_StorageComputerSystem");
const String CLASS("VELDARO_AffinityGroupController");
const String OTHER_NAME_FORMAT("AffinityGroupName");
constexpr char KEY_PREFIX[] = "AFG";

}  // namespace

// Builds one controller from a fresh read of the array's table. fromMap -1 makes groupOn check the
// binding in the map table. Answers 0 with a null instance when the group is not on that port, and
// 1 after logging any exception.
int VELDARO_AffinityGroupController_Resource::createInstance(VELDARO_AffinityGroupController*& instance,
                                                             int affinityIndex, std::uint16_t cm, std::uint16_t ca,
                                                             std::uint16_t port)
{
    instance = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        Port facts;
        portOf(table, cm, ca, port, facts);
        return createInstance(instance, table, facts, affinityIndex, -1);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// With cm 1, ca 2 and port 3 this gives "_CM01CA02P03". It is left unterminated, because deviceId
// copies it by keyTailLength alone.
void VELDARO_AffinityGroupController_Resource::keyTailOf(const CA_Port_Name& n, Port& port)
{
    // "_CM%02uCA%02uP%02u", made without printf.
    char* at = port.keyTail;
    *at++ = '_';
    *at++ = 'C';
    *at++ = 'M';
    at = Number_Text::put(at, n.cm, 10, 2);
    *at++ = 'C';
    *at++ = 'A';
    at = Number_Text::put(at, n.ca, 10, 2);
    *at++ = 'P';
    at = Number_Text::put(at, n.port, 10, 2);
    port.keyTailLength = static_cast<std::size_t>(at - port.keyTail);
}

// Number 5 and name "HOST" give keyHead "AFG0005", name "HOST" and elementName "Affinity
// Group0005(HOST)". The reserve calls size each string once, so the appends need no regrowth.
void VELDARO_AffinityGroupController_Resource::groupTexts(std::uint16_t number, const char* name,
                                                          std::size_t nameLength, Group& group)
{
    char digits[Number_Text::MAX];
    const std::size_t digitsLength = static_cast<std::size_t>(Number_Text::put(digits, number, 10, 4) - digits);
    group.number = number;
    group.keyHead.reserve(sizeof KEY_PREFIX - 1 + digitsLength);
    group.keyHead.assign(KEY_PREFIX, sizeof KEY_PREFIX - 1);
    group.keyHead.append(digits, digitsLength);
    group.name.assign(name, nameLength);
    constexpr char NAME_PREFIX[] = "Affinity Group";
    group.elementName.reserve(sizeof NAME_PREFIX - 1 + digitsLength + nameLength + 2);
    group.elementName.assign(NAME_PREFIX, sizeof NAME_PREFIX - 1);
    group.elementName.append(digits, digitsLength);
    group.elementName.append('(');
    group.elementName.append(name, nameLength);
    group.elementName.append(')');
}

// False for an undefined entry (definition 0), which then gets no controller. Otherwise the
// group's texts are built from its number and name.
bool VELDARO_AffinityGroupController_Resource::readGroup(const VELDARO_RefTable& table, int affinityIndex,
                                                         Group& group)
{
    if (table.getAffinityDefinition(affinityIndex) == 0)
        return false;
    // Read into a room on the stack.
    VELDARO_RefTable::Text name;
    table.getAffinityGroupName(affinityIndex, name);
    groupTexts(table.getAffinityGroupNumber(affinityIndex), name.get(), std::strlen(name.get()), group);
    return true;
}

// The name and key tail are always set, even for invalid port numbers, so a key can still be
// formed. Each table lookup runs only after the one before it succeeded. Callers therefore pass a
// freshly made Port.
void VELDARO_AffinityGroupController_Resource::portOf(const VELDARO_RefTable& table, std::uint16_t cm,
                                                      std::uint16_t ca, std::uint16_t number, Port& port)
{
    const CA_Port_Name fields = CA_Port_Name::fields(cm, ca, number);
    // The key names the port as the table's numbers give it back.
    port.name = CA_Port_Name::of(fields.moduleId(), fields.portNumber());
    keyTailOf(port.name, port);
    // Emptied first, so the alias reads empty unless one of the two real types below fills it.
    port.alias.value[0] = '\0';
    if (!fields.valid())
        return;
    port.map = table.searchCAModuleIdAndCAPortNoFromMapTable(fields.moduleId(), fields.portNumber());
    if (port.map < 0)
        return;
    port.caIndex = table.searchCAModuleIdFromCATable(fields.moduleId());
    if (port.caIndex < 0)
        return;
    port.portIndex = table.searchCAPortNoFromPortTable(port.caIndex, fields.portNumber());
    if (port.portIndex < 0)
        return;
    port.realType = table.getMaskCARealType(port.caIndex);
    if (port.realType == 0x2000 || port.realType == 0x3000)
        table.getCAPortAliasName(port.caIndex, port.portIndex, port.alias);
}

// Checks run in order: a valid map and index, the binding, the CA and port entries, then the real
// type. Answers null at the first failure.
const VELDARO_AffinityGroupController_Resource::Group* VELDARO_AffinityGroupController_Resource::groupOn(
    const VELDARO_RefTable& table, const Port& port, int affinityIndex, int fromMap, Groups* groups, Group& own,
    std::uint16_t& nameFormat)
{
    // The group is bound on the port (for any host), defined, and the
    // port's CA and port entries are in the table.
    if (port.map < 0 || affinityIndex < 0 ||
        affinityIndex >= int(VELDARO_RefTable::getAffinityGrpPerModelMaxCount()))
        return nullptr;
    // When fromMap equals the port's map, the caller is iterating that map's own groups, so the
    // binding is already known. Otherwise the map table is asked whether the group is set on the
    // map for any host.
    if (fromMap != port.map && !table.isSetToMapTable(port.map, affinityIndex, Masking_Port_Map::NONE))
        return nullptr;
    if (port.caIndex < 0 || port.portIndex < 0)
        return nullptr;
    // The two types whose alias portOf read get name format 3, three others get 1, and any other
    // real type has no controller.
    if (port.realType == 0x2000 || port.realType == 0x3000)
        nameFormat = 3;
    else if (port.realType == 0x0000 || port.realType == 0x5000 || port.realType == 0xA000)
        nameFormat = 1;
    else
        return nullptr;
    // The shared cache is used when there is one. Otherwise the group is read into the caller's
    // own storage, so the answer points to either the cache or own.
    if (groups)
        return groups->of(table, affinityIndex);
    return readGroup(table, affinityIndex, own) ? &own : nullptr;
}

int VELDARO_AffinityGroupController_Resource::createInstance(VELDARO_AffinityGroupController*& instance,
                                                             const VELDARO_RefTable& table, const Port& port,
                                                             int affinityIndex, int fromMap, Groups* groups)
{
    return build(instance, table, port, affinityIndex, fromMap, groups, false);
}

int VELDARO_AffinityGroupController_Resource::createKeys(VELDARO_AffinityGroupController*& instance,
                                                         const VELDARO_RefTable& table, const Port& port,
                                                         int affinityIndex, int fromMap, Groups& groups)
{
    return build(instance, table, port, affinityIndex, fromMap, &groups, true);
}

// A null instance with 0 means "no such controller", not an error. Only an exception gives 1, and
// a half-built instance is destroyed first. keysAlone sets just the four key properties.
int VELDARO_AffinityGroupController_Resource::build(VELDARO_AffinityGroupController*& instance,
                                                    const VELDARO_RefTable& table, const Port& port,
                                                    int affinityIndex, int fromMap, Groups* groups, bool keysAlone)
{
    instance = nullptr;
    VELDARO_AffinityGroupController* made = nullptr;
    try {
        Group own;
        std::uint16_t nameFormat = 0;
        const Group* group = groupOn(table, port, affinityIndex, fromMap, groups, own, nameFormat);
        if (!group)
            return 0;
        if (keysAlone) {
            made = VELDARO_AffinityGroupController::create(true);
            made->SystemCreationClassName.set(SYSTEM_CLASS);
            made->SystemName.set(_storage);
            made->CreationClassName.set(CLASS);
            made->DeviceID.set(deviceId(port, *group));
        } else {
            made = Instance_Provider_Frame::newInstance<VELDARO_AffinityGroupController>();
            // The alias is passed only for name format 3. fill then uses it as ElementName and
            // leaves OtherNameFormat unset.
            fill(made, port, *group, nameFormat == 3 ? port.alias.get() : nullptr, nameFormat, _storage);
        }
        instance = made;
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// Group 5 on cm 1, ca 2, port 3 gives "AFG0005_CM01CA02P03", 19 characters copied into the stack
// buffer by their known lengths.
String VELDARO_AffinityGroupController_Resource::deviceId(const Port& port, const Group& group)
{
    // "AFG%04u" + "_CM%02uCA%02uP%02u": the group's head and the port's tail.
    char key[64];
    const std::size_t headLength = group.keyHead.size();
    std::memcpy(key, group.keyHead.c_str(), headLength);
    std::memcpy(key + headLength, port.keyTail, port.keyTailLength);
    return String(key, headLength + port.keyTailLength);
}

// Builds the controller's properties from bare numbers, without reading the table. A null group
// name counts as empty.
void VELDARO_AffinityGroupController_Resource::setAffinityGroupController(
    VELDARO_AffinityGroupController* instance, std::uint8_t moduleId, std::uint8_t portNo, std::uint16_t group,
    const char* alias, const char* groupName, std::uint16_t nameFormat, const String& storage)
{
    Port port;
    port.name = CA_Port_Name::of(moduleId, portNo);
    keyTailOf(port.name, port);
    Group texts;
    groupTexts(group, groupName ? groupName : "", groupName ? std::strlen(groupName) : 0, texts);
    fill(instance, port, texts, alias, nameFormat, storage);
}

void VELDARO_AffinityGroupController_Resource::fill(VELDARO_AffinityGroupController* instance, const Port& port,
                                                    const Group& group, const char* alias, std::uint16_t nameFormat,
                                                    const String& storage)
{
    instance->Caption.set(CAPTION);
    instance->Description.set(CAPTION);
    if (alias) {
        instance->ElementName.set(alias);
    } else {
        instance->ElementName.set(group.elementName);
        instance->OtherNameFormat.set(OTHER_NAME_FORMAT);
    }
    instance->Name.set(group.name);
    instance->HealthState.set(0);
    instance->SystemCreationClassName.set(SYSTEM_CLASS);
    instance->SystemName.set(storage);
    instance->CreationClassName.set(CLASS);
    instance->DeviceID.set(deviceId(port, group));
    instance->MaxUnitsControlled.set(256);
    instance->NameFormat.set(nameFormat);
    instance->AffinityGroupNumber.set(group.number);
    instance->CMSlotNumber.set(port.name.cm);
    instance->CASlotNumber.set(port.name.ca);
    instance->PortNo.set(port.name.port);
}

int VELDARO_AffinityGroupController_Resource::setKeyProperties(VELDARO_AffinityGroupController* instance,
                                                               std::uint8_t moduleId, std::uint8_t portNo,
                                                               std::uint16_t group)
{
    try {
        if (!instance)
            return 1;
        // The alias is an empty but non-null string, so fill sets ElementName to "" and leaves
        // OtherNameFormat unset. Name format is 0.
        setAffinityGroupController(instance, moduleId, portNo, group, "", "", 0, _storage);
        __set_null_flags(instance, false, true, 1);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// Rejects a null or empty key and any key longer than 64 characters before matching the pattern.
// "AFG0005_CM01CA02P03" gives group 5, cm 1, ca 2, port 3. Each value is narrowed to 16 bits, and
// a null output pointer is skipped.
bool VELDARO_AffinityGroupController_Resource::divide_DeviceID(const char* key, std::uint16_t* group,
                                                               std::uint16_t* cm, std::uint16_t* ca,
                                                               std::uint16_t* port)
{
    if (!key || !*key || std::strlen(key) > 64)
        return false;
    unsigned g = 0, m = 0, a = 0, p = 0;
    if (!Key_Pattern::read(key, "AFG%4d_CM%2dCA%2dP%2d", Key_Pattern::END, {&g, &m, &a, &p}))
        return false;
    if (group) *group = std::uint16_t(g);
    if (cm) *cm = std::uint16_t(m);
    if (ca) *ca = std::uint16_t(a);
    if (port) *port = std::uint16_t(p);
    return true;
}

}  // namespace cimple
