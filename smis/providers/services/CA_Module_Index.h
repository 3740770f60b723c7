#pragma once
// The CA entries of each adapter slot: the CA table indices, in table
// order, whose module ID names a given CM, CA and module half (bits 0-5 of
// the ID, the bits a published port name is made of).
//
// Built once per table image (and its bounds) and shared by every reader
// of that image, so the builders of one port read the adapters of its slot
// instead of walking the whole CA table.

#include <array>
#include <cstdint>
#include <vector>

#include "CA_Port_Name.h"
#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class CA_Module_Index : public Table_Image_Index<CA_Module_Index> {
public:
    explicit CA_Module_Index(const VELDARO_RefTable& table);

    // The CA indices whose module holds the port (CA_Port_Name::onModule),
    // ascending; none for numbers no port has.
    const std::vector<int>& adaptersOf(const CA_Port_Name& port) const;

private:
    static constexpr std::size_t SLOTS = 64;
    std::array<std::vector<int>, SLOTS> _slots;
};

}  // namespace cimple
