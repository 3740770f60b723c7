#pragma once
// The usable ports that present each masking view: for an affinity group,
// the affinity-mode ports whose map entry binds it; for a LUN-mapping
// number, the LUN-mapping-mode ports whose map entry uses it. Both in map
// order, each port once. Also the usable ports of each mode in map order
// (what Masking_Port_Map::eachPort walks) and the usable port of each
// published port name (what Masking_Port_Map::portAt finds).
//
// Built once per table image (and its bounds) with the port map's own
// rules and shared by every reader of that image, so the controllers of
// one view cost in proportion to its ports instead of a walk over the
// whole port map.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Masking_Port_Map.h"
#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Masking_View_Ports : public Table_Image_Index<Masking_View_Ports> {
public:
    using Ports = std::vector<Masking_Port_Map::Port>;

    explicit Masking_View_Ports(const VELDARO_RefTable& table);

    // The affinity ports whose map entry binds the affinity table index
    // (Masking_Port_Map::eachPort with isSetToMapTable for any host).
    const Ports& ofGroup(int affinity) const { return find(_groups, affinity); }
    // The LUN-mapping ports whose map entry's LUNMappingNo is the number.
    const Ports& ofMapping(std::uint16_t number) const { return find(_mappings, number); }
    // Every usable port of the mode, in map order.
    const Ports& ofMode(Masking_Port_Map::Mode mode) const
    {
        return mode == Masking_Port_Map::AFFINITY ? _affinityPorts : _mappingPorts;
    }
    // Masking_Port_Map::eachPort from the image's index (walked in the
    // tables without one).
    template <class Body>
    static bool eachPort(const VELDARO_RefTable& table, Masking_Port_Map::Mode mode, Body body)
    {
        const auto index = of(table);
        if (!index)
            return Masking_Port_Map::eachPort(table, mode, body);
        for (const Masking_Port_Map::Port& port : index->ofMode(mode))
            if (!body(port))
                return false;
        return true;
    }
    // A port in default LUN-mapping view: its CA and port table entries
    // and its published name.
    struct Default_Port {
        int ca;
        int port;
        CA_Port_Name name;
    };
    // The ports Masking_Port_Map::eachDefaultPort walks, in its order.
    const std::vector<Default_Port>& defaultPorts() const { return _defaultPorts; }
    // Masking_Port_Map::eachDefaultPort from the image's index (walked in
    // the tables without one).
    template <class Body>
    static bool eachDefaultPort(const VELDARO_RefTable& table, Body body)
    {
        const auto index = of(table);
        if (!index)
            return Masking_Port_Map::eachDefaultPort(table, body);
        for (const Default_Port& port : index->defaultPorts())
            if (!body(port.ca, port.port, static_cast<const CA_Port_Name&>(port.name)))
                return false;
        return true;
    }
    // Masking_Port_Map::portAt of the name and mode: the ports a channel
    // adapter can have (port 0 to 3) are looked up here, any other name in
    // the tables.
    bool portAt(const VELDARO_RefTable& table, const CA_Port_Name& name, Masking_Port_Map::Mode mode,
                Masking_Port_Map::Port& port) const;

private:
    using Map = std::unordered_map<int, Ports>;
    static const Ports& find(const Map& m, int key);
    // The place of a name of CM 0-7, CA 0-3, port 0-3; -1 for another.
    static int slotOf(const CA_Port_Name& name);
    static constexpr int NAMES = 8 * 4 * 4;

    Map _groups, _mappings;
    Ports _affinityPorts, _mappingPorts;
    std::vector<Default_Port> _defaultPorts;
    // The port portAt finds for each name in each mode (map -1: none).
    Masking_Port_Map::Port _at[2][NAMES];
};

}  // namespace cimple
