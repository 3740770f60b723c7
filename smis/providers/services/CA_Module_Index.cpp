#include "CA_Module_Index.h"

namespace cimple {

namespace {

const std::vector<int> NONE;

}  // namespace

CA_Module_Index::CA_Module_Index(const VELDARO_RefTable& table) : Table_Image_Index(table)
{
    for (std::uint32_t ca = 0; ca < VELDARO_RefTable::getCAMaxCount(); ++ca)
        _slots[table.getCAModuleId(int(ca)) & (SLOTS - 1)].push_back(int(ca));
}

const std::vector<int>& CA_Module_Index::adaptersOf(const CA_Port_Name& port) const
{
    // A module holds the port when its CM, CA and half bits are the port's;
    // the port's own bit 0 is any. Larger numbers name no port.
    if (!port.valid() || port.port > 3)
        return NONE;
    return _slots[port.moduleId() & (SLOTS - 1)];
}

}  // namespace cimple
