/*
 * Walks the OLU entries and then the SLU entries once per image, collecting the entry indexes each
 * list keeps.
 */
#include "Sub_Volume_Index.h"

namespace cimple {

namespace {
// LU type of snap data pool volumes.
constexpr std::uint8_t LU_SNAP_DATA_POOL = 7;
}

Sub_Volume_Index::Sub_Volume_Index(const VELDARO_RefTable& table)
    : Table_Image_Index(table)
{
    const int olus = static_cast<int>(table.getOLUMaxCount());
    for (int i = 0; i < olus; ++i)
        if ((table.getOluStatus(i) & 0xFF) != 6 && table.isConcatenatedLogicalVolume(i))
            _concatenated.push_back(i);
    const int slus = static_cast<int>(table.getSLUMaxCount());
    for (int i = 0; i < slus; ++i) {
        const bool snapDataPool = table.getLuType(i) == LU_SNAP_DATA_POOL;
        // Counted before the status test, so the pool's count includes entries whose status low
        // byte is 6.
        if (snapDataPool)
            ++_snapDataPoolCount[table.getSluSDPID(i)];
        if ((table.getSluStatus(i) & 0xFF) == 6)
            continue;
        if (snapDataPool)
            _snapDataPool.push_back(i);
        // Maps the sub-volume's volume number to its OLU entry. Only an index of 0 or more is
        // tested for concatenation.
        const int olu = table.searchOlunFromOluTable(table.getSluOlun(i));
        if (olu >= 0 && table.isConcatenatedLogicalVolume(olu))
            _parts.push_back(i);
    }
}

}  // namespace cimple
