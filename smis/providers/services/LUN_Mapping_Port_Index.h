#pragma once
// The CA table entries LUN-mapping controllers are built from, by published
// port name: for each port, the adapters of its slot that hold it (live, of
// an FC, SAS or iSCSI kind) and their live ports of that name outside
// security mode 0x80 in RA mode 0 or 4, in table order (adapter, then port),
// each with whether the texts its controller is named by are there.
//
// Built once per table image (and its bounds) and shared by every reader
// of that image, so the controllers of one port are built from its own
// entries without walking the adapters of its slot and their ports.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CA_Port_Name.h"
#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class LUN_Mapping_Port_Index : public Table_Image_Index<LUN_Mapping_Port_Index> {
public:
    explicit LUN_Mapping_Port_Index(const VELDARO_RefTable& table);

    struct Entry {
        int ca;
        int port;
        std::uint8_t moduleId;
        std::uint8_t portNo;
        bool iscsi;
        // A text the controller is named by is missing (its build fails).
        bool textsMissing;
    };
    // The entries of the port (none for a port no controller stands on).
    const std::vector<Entry>& on(const CA_Port_Name& port) const;

    // What every build of the controllers asks of the table's entries:
    // whether the adapter is live and of a kind controllers stand on (FC,
    // SAS or iSCSI; iscsi tells the last) ...
    static bool adapterServes(const VELDARO_RefTable& table, int ca, bool& iscsi);
    // ... whether its port is live, outside security mode 0x80 and in RA
    // mode 0 or 4 ...
    static bool portServes(const VELDARO_RefTable& table, int ca, int p);
    // ... and whether a text the port's controller is named by is missing.
    static bool textsMissing(const VELDARO_RefTable& table, int ca, int p, bool iscsi);

private:
    static std::uint32_t keyOf(const CA_Port_Name& port)
    {
        return std::uint32_t(port.cm) << 20 | std::uint32_t(port.ca) << 10 | port.port;
    }
    std::unordered_map<std::uint32_t, std::vector<Entry>> _ports;
};

}  // namespace cimple
