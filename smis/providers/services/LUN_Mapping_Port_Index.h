#pragma once
// The ports LUN-mapping controllers stand on, by published port name: how
// many CA table entries give a controller on the port (a live adapter of an
// FC, SAS or iSCSI kind in the port's slot, a live port outside security
// mode 0x80 in RA mode 0 or 4) and whether one of them lacks the texts its
// controller is named by (a build on the port then fails).
//
// Built once per table image (and its bounds) and shared by every reader
// of that image, so the controllers of one port are built by their keys
// without walking the adapters of its slot and their ports.

#include <cstdint>
#include <unordered_map>

#include "CA_Port_Name.h"
#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class LUN_Mapping_Port_Index : public Table_Image_Index<LUN_Mapping_Port_Index> {
public:
    explicit LUN_Mapping_Port_Index(const VELDARO_RefTable& table);

    struct Port {
        std::uint16_t controllers = 0;
        bool textsMissing = false;
    };
    // The entries of the port (none for a port no controller stands on).
    Port on(const CA_Port_Name& port) const;

private:
    static std::uint32_t keyOf(const CA_Port_Name& port)
    {
        return std::uint32_t(port.cm) << 20 | std::uint32_t(port.ca) << 10 | port.port;
    }
    std::unordered_map<std::uint32_t, Port> _ports;
};

}  // namespace cimple
