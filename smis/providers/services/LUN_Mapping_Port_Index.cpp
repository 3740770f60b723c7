/*
 * Indexes the CA table entries by the published port name they serve, so a port's entries are
 * found with one lookup. The constructor walks every adapter and each of its ports in table order,
 * keeps only those that pass adapterServes, portServes and the name checks, and appends each under
 * the key keyOf packs from the name. on() applies the same name checks and the same key, so a
 * lookup finds exactly what construction stored.
 */
#include "LUN_Mapping_Port_Index.h"

#include "RefTable_Text.h"

namespace cimple {

namespace {

// A shared empty list lets on() return a reference for a port with no entries.
const std::vector<LUN_Mapping_Port_Index::Entry> NONE;

}  // namespace

LUN_Mapping_Port_Index::LUN_Mapping_Port_Index(const VELDARO_RefTable& table) : Table_Image_Index(table)
{
    for (std::uint32_t entry = 0; entry < VELDARO_RefTable::getCAMaxCount(); ++entry) {
        const int ca = int(entry);
        bool iscsi = false;
        // adapterServes sets iscsi once per adapter; every port of that adapter reuses it.
        if (!adapterServes(table, ca, iscsi))
            continue;
        const std::uint8_t moduleId = table.getCAModuleId(ca);
        for (std::uint32_t p = 0; p < VELDARO_RefTable::getCAPortMaxCount(); ++p) {
            if (!portServes(table, ca, int(p)))
                continue;
            const std::uint8_t portNo = table.getCAPortNo(ca, int(p));
            const CA_Port_Name name = CA_Port_Name::of(moduleId, portNo);
            // Only an adapter of the port's own slot that holds the port (the
            // adapters a build on the port reads) counts for it.
            if (!name.valid() || name.port > 3 || (moduleId & 0x3F) != (name.moduleId() & 0x3F) ||
                !name.onModule(moduleId))
                continue;
            // Several adapters may add to one key; push_back keeps adapter-then-port order within
            // it.
            _ports[keyOf(name)].push_back(
                Entry{ca, int(p), moduleId, portNo, iscsi, textsMissing(table, ca, int(p), iscsi)});
        }
    }
}

bool LUN_Mapping_Port_Index::adapterServes(const VELDARO_RefTable& table, int ca, bool& iscsi)
{
    // A dead adapter returns before iscsi is set, leaving it false.
    if (table.getCAStatus(ca) == 0)
        return false;
    const std::uint16_t type = table.getMaskCARealType(ca);
    iscsi = type == 0x2000 || type == 0x3000;
    return iscsi || type == 0x0000 || type == 0x5000 || type == 0xA000;
}

bool LUN_Mapping_Port_Index::portServes(const VELDARO_RefTable& table, int ca, int p)
{
    if (table.getCAPortStatus(ca, p) == 0 || table.getCAPortSecurityMode(ca, p) == 0x80)
        return false;
    const std::uint8_t ra = table.getCAPortRAMode(ca, p);
    return ra == 0 || ra == 4;
}

bool LUN_Mapping_Port_Index::textsMissing(const VELDARO_RefTable& table, int ca, int p, bool iscsi)
{
    // An iSCSI port needs both its alias and its iSCSI name; any other port needs only its WWN.
    return iscsi ? RefTable_Text(table.getCAPortAliasName(ca, p)).missing() ||
                       RefTable_Text(table.getCAPortiSCSIName(ca, p)).missing()
                 : RefTable_Text(table.getCAPortWwn(ca, p)).missing();
}

const std::vector<LUN_Mapping_Port_Index::Entry>& LUN_Mapping_Port_Index::on(const CA_Port_Name& port) const
{
    // Numbers no port has name none (nor another port's entries).
    if (!port.valid() || port.port > 3)
        return NONE;
    const auto found = _ports.find(keyOf(port));
    return found == _ports.end() ? NONE : found->second;
}

}  // namespace cimple
