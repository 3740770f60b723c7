/*
 * Builds the port index of one table image in a single pass over the port map. Affinity ports are
 * grouped under each group their entry binds, LUN-mapping ports under their entry's mapping
 * number, and default-view ports are kept in a list. A fixed array holds the port each CM/CA/port
 * name resolves to in each mode. Lookups then read these containers, and names outside the array
 * fall back to the tables.
 */
#include "Masking_View_Ports.h"


namespace cimple {

namespace {

using Port_Map = Masking_Port_Map;

// find returns a reference to this empty list for a missing key, so the reference stays valid
// after the call.
const Masking_View_Ports::Ports NONE;

}  // namespace

Masking_View_Ports::Masking_View_Ports(const VELDARO_RefTable& table)
    : Table_Image_Index(table)
{
    Port_Map::eachPort(table, Port_Map::AFFINITY, [&](const Port_Map::Port& port) {
        _affinityPorts.push_back(port);
        // The groups the entry's slots name, as the binding test reads them.
        return Port_Map::eachGroup(table, port.map, [&](int affinity) {
            if (table.isSetToMapTable(port.map, affinity, Port_Map::NONE))
                _groups[affinity].push_back(port);
            return true;
        });
    });
    Port_Map::eachPort(table, Port_Map::LUN_MAPPING, [&](const Port_Map::Port& port) {
        _mappingPorts.push_back(port);
        // Ports append in map order, so each mapping number's list keeps that order.
        _mappings[table.getMapLUNMappingNo(port.map)].push_back(port);
        return true;
    });
    Port_Map::eachDefaultPort(table, [&](int ca, int port, const CA_Port_Name& name) {
        _defaultPorts.push_back({ca, port, name});
        return true;
    });
    // Each name is searched in the map once here rather than by every
    // reader of a port.
    for (std::uint16_t cm = 0; cm < 8; ++cm)
        for (std::uint16_t ca = 0; ca < 4; ++ca)
            for (std::uint16_t p = 0; p < 4; ++p) {
                const CA_Port_Name name = CA_Port_Name::fields(cm, ca, p);
                for (const Port_Map::Mode mode : {Port_Map::AFFINITY, Port_Map::LUN_MAPPING}) {
                    Port_Map::Port& port = _at[mode][slotOf(name)];
                    // A name the map lacks is reset to a default Port, which portAt reads as none
                    // through a negative map.
                    if (!Port_Map::portAt(table, name, mode, port))
                        port = Port_Map::Port();
                }
            }
}

int Masking_View_Ports::slotOf(const CA_Port_Name& name)
{
    if (name.cm > 7 || name.ca > 3 || name.port > 3)
        return -1;
    // For example cm 2, ca 1, port 3 gives (2*4+1)*4+3 = 39, and the largest name gives 127, which
    // is NAMES - 1.
    return (name.cm * 4 + name.ca) * 4 + name.port;
}

bool Masking_View_Ports::portAt(const VELDARO_RefTable& table, const CA_Port_Name& name, Port_Map::Mode mode,
                                Port_Map::Port& port) const
{
    const int slot = slotOf(name);
    // A name outside the array's range is looked up in the tables, as if there were no index.
    if (slot < 0)
        return Port_Map::portAt(table, name, mode, port);
    if (_at[mode][slot].map < 0)
        return false;
    port = _at[mode][slot];
    return true;
}

const Masking_View_Ports::Ports& Masking_View_Ports::find(const Map& m, int key)
{
    auto it = m.find(key);
    return it == m.end() ? NONE : it->second;
}

}  // namespace cimple
