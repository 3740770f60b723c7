// LUN mapping controllers: the default view of each active port in
// LUN-mapping mode.

#include "VELDARO_LUNMappingController_Resource.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "CA_Module_Index.h"
#include "CA_Port_Name.h"
#include "Instance_Common.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "Key_Pattern.h"
#include "LUN_Mapping_Port_Index.h"
#include "Number_Text.h"

namespace cimple {

// Builds a full controller for every serving port of the array. It passes no port filter to the
// overload that opens its own view of the table.
int VELDARO_LUNMappingController_Resource::createLUNMappingController()
{
    return build(nullptr);
}

// Builds only the controllers whose port name equals port. It opens its own view, so it can return
// 2 when that image is not valid.
int VELDARO_LUNMappingController_Resource::createLUNMappingControllerOn(const CA_Port_Name& port)
{
    return build(&port);
}

// A caller's view is used only when isValidCMT() holds. Otherwise the one-argument build opens and
// checks a fresh view, returning its first-process code.
int VELDARO_LUNMappingController_Resource::createLUNMappingControllerOn(const CA_Port_Name& port,
                                                                        const VELDARO_RefTable& table)
{
    // A view without an image takes the first reading's course of its own.
    return table.isValidCMT() ? build(&port, table) : build(&port);
}

// With a valid image, only the keys and port numbers are set. Without one, it falls back to
// build(&port), which opens its own view and passes no keysAlone.
int VELDARO_LUNMappingController_Resource::createKeysOn(const CA_Port_Name& port, const VELDARO_RefTable& table)
{
    return table.isValidCMT() ? build(&port, table, true) : build(&port);
}

// Opens its own view and lists every controller of the array with its keys and port numbers only.
int VELDARO_LUNMappingController_Resource::createLUNMappingControllerKeys()
{
    return build(nullptr, true);
}

int VELDARO_LUNMappingController_Resource::build(const CA_Port_Name* only, bool keysAlone)
{
    try {
        // The view is opened on the storage address this resource was made for.
        VELDARO_RefTable table(_storage.c_str());
        // Any nonzero result of the common first step is returned unchanged, so no list is built.
        // The header gives 2 as the code for an image that is not valid.
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        return build(only, table, keysAlone);
    } catch (...) {
        // Any exception from opening or checking the view is logged here and reported as 1.
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_LUNMappingController_Resource::build(const CA_Port_Name* only, const VELDARO_RefTable& table,
                                                 bool keysAlone)
{
    // Holds an instance that is built but not yet appended, so the catch below can destroy it. It
    // is reset to null as soon as _list takes the instance.
    VELDARO_LUNMappingController* made = nullptr;
    try {
        // The controller of one CA port entry, listed; a port whose texts are
        // missing fails the build (by its keys alone too: the texts are read
        // as for the whole controller).
        // known: whether the texts are missing, when the image's list tells.
        const auto add = [&](int ca, int p, std::uint8_t moduleId, std::uint8_t portNo, bool iscsi,
                             const bool* known = nullptr) {
            if (keysAlone) {
                // When the entry comes from the port index, its recorded flag decides. Otherwise
                // the texts are read from the table, so a key-only build fails exactly where a
                // full build would.
                if (known ? *known : LUN_Mapping_Port_Index::textsMissing(table, ca, p, iscsi))
                    throw 1;
                const CA_Port_Name name = CA_Port_Name::of(moduleId, portNo);
                made = VELDARO_LUNMappingController::create(true);
                setKeys(made, name);
                made->CMSlotNumber.set(name.cm);
                made->CASlotNumber.set(name.ca);
                made->PortNo.set(name.port);
            } else if (iscsi) {
                made = Instance_Provider_Frame::newInstance<VELDARO_LUNMappingController>();
                RefTable_Text alias(table.getCAPortAliasName(ca, p));
                RefTable_Text name(table.getCAPortiSCSIName(ca, p));
                // throw 1 goes to the catch below, which destroys made and turns the whole call
                // into 1.
                if (alias.missing() || name.missing())
                    throw 1;
                setLUNMappingController(made, moduleId, portNo, alias.c_str(), name.c_str(), 3);
            } else {
                made = Instance_Provider_Frame::newInstance<VELDARO_LUNMappingController>();
                RefTable_Text wwn(table.getCAPortWwn(ca, p));
                if (wwn.missing())
                    throw 1;
                // A non-iSCSI port is named by its WWN with NameFormat 2. Passing no alias leaves
                // ElementName as "LUN Mapping".
                setLUNMappingController(made, moduleId, portNo, nullptr, wwn.c_str(), 2);
            }
            _list.append(made);
            made = nullptr;
        };
        // One port's controllers: its own entries, from the image's list of
        // them (the adapters of its slot, from the image's index of them,
        // where the view has no list; every adapter without either).
        if (const auto ports = only ? LUN_Mapping_Port_Index::of(table) : nullptr) {
            // The index path is taken only when one port is asked for and the image has a port
            // index. It returns after that port's entries, without scanning adapters.
            for (const LUN_Mapping_Port_Index::Entry& e : ports->on(*only))
                add(e.ca, e.port, e.moduleId, e.portNo, e.iscsi, &e.textsMissing);
            return 0;
        }
        // every is filled only when there is no slot index, either because no port was given or
        // because the image lacks one. It then holds adapters 0 to getCAMaxCount()-1.
        std::vector<int> every;
        const auto slots = only ? CA_Module_Index::of(table) : nullptr;
        if (!slots)
            for (std::uint32_t ca = 0; ca < VELDARO_RefTable::getCAMaxCount(); ++ca)
                every.push_back(int(ca));
        for (const int ca : slots ? slots->adaptersOf(*only) : every) {
            const std::uint8_t moduleId = table.getCAModuleId(ca);
            // Adapters on other modules are skipped before any port of theirs is read.
            if (only && !only->onModule(moduleId))
                continue;
            bool iscsi = false;
            // adapterServes also sets iscsi, which then holds for every port of this adapter.
            if (!LUN_Mapping_Port_Index::adapterServes(table, ca, iscsi))
                continue;
            for (std::uint32_t p = 0; p < VELDARO_RefTable::getCAPortMaxCount(); ++p) {
                if (!LUN_Mapping_Port_Index::portServes(table, ca, int(p)))
                    continue;
                const std::uint8_t portNo = table.getCAPortNo(ca, int(p));
                // An exact port match, so at most the requested port's controller is added.
                if (only && CA_Port_Name::of(moduleId, portNo) != *only)
                    continue;
                add(ca, int(p), moduleId, portNo, iscsi);
            }
        }
        return 0;
    } catch (...) {
        // Only an instance still owned here is destroyed. Instances already appended are left in
        // _list.
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_LUNMappingController_Resource::setLUNMappingController(VELDARO_LUNMappingController* instance,
                                                                    std::uint8_t moduleId, std::uint8_t portNo,
                                                                    const char* alias, const char* name,
                                                                    std::uint16_t nameFormat)
{
    const CA_Port_Name n = CA_Port_Name::of(moduleId, portNo);
    instance->Caption.set("LUN Mapping");
    instance->Description.set("LUN Mapping");
    // A null alias gives the fixed caption, and a null name gives an empty Name.
    instance->ElementName.set(alias ? alias : "LUN Mapping");
    instance->Name.set(name ? name : "");
    instance->HealthState.set(0);
    // The keys come from the module and port numbers alone, so DeviceID is the same whether or not
    // the texts were read.
    setKeys(instance, n);
    instance->MaxUnitsControlled.set(256);
    instance->NameFormat.set(nameFormat);
    instance->CMSlotNumber.set(n.cm);
    instance->CASlotNumber.set(n.ca);
    instance->PortNo.set(n.port);
}

// Sets the four keys. The system keys name the array by its storage address, and DeviceID is built
// by deviceIdOf.
void VELDARO_LUNMappingController_Resource::setKeys(VELDARO_LUNMappingController* instance, const CA_Port_Name& name)
{
    instance->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    instance->SystemName.set(_storage);
    instance->CreationClassName.set("VELDARO_LUNMappingController");
    instance->DeviceID.set(deviceIdOf(name));
}

// Each number is written in base 10 at width 2; with CM 1, CA 0 and port 3 the result is
// "LM_CM01CA00P03".
String VELDARO_LUNMappingController_Resource::deviceIdOf(const CA_Port_Name& port)
{
    // "LM_CM%02uCA%02uP%02u", made without printf or a std::string: every
    // controller built writes it.
    char buf[8 + 3 * Number_Text::MAX];
    char* end = buf;
    for (const char c : {'L', 'M', '_', 'C', 'M'})
        *end++ = c;
    end = Number_Text::put(end, port.cm, 10, 2);
    *end++ = 'C';
    *end++ = 'A';
    end = Number_Text::put(end, port.ca, 10, 2);
    *end++ = 'P';
    end = Number_Text::put(end, port.port, 10, 2);
    *end = '\0';
    return String(buf);
}

// Returns 1 for a null instance or when filling it throws, which is logged. It fills with an empty
// Name and NameFormat 0 before __set_null_flags runs.
int VELDARO_LUNMappingController_Resource::setKeyProperties(VELDARO_LUNMappingController* instance,
                                                            std::uint8_t moduleId, std::uint8_t portNo)
{
    try {
        if (!instance)
            return 1;
        setLUNMappingController(instance, moduleId, portNo, nullptr, "", 0);
        __set_null_flags(instance, false, true, 1);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// Rejects a null or empty key and any key longer than 64 characters. Each output pointer may be
// null and is then left unwritten; "LM_CM01CA02P03" gives 1, 2 and 3.
bool VELDARO_LUNMappingController_Resource::divide_DeviceID(const char* key, std::uint16_t* cm, std::uint16_t* ca,
                                                            std::uint16_t* port)
{
    if (!key || !*key || std::strlen(key) > 64)
        return false;
    unsigned m = 0, a = 0, p = 0;
    if (!Key_Pattern::read(key, "LM_CM%2dCA%2dP%2d", Key_Pattern::END, {&m, &a, &p}))
        return false;
    if (cm) *cm = std::uint16_t(m);
    if (ca) *ca = std::uint16_t(a);
    if (port) *port = std::uint16_t(p);
    return true;
}

}  // namespace cimple
