#pragma once
// The SLU entries an enumeration's walk of the SDPV pools visits: from the
// first to the last entry in use of the SDPV type, as the table image lists
// them, none when there is none. Every entry outside the span builds no
// SDPV pool (it is free or of another type), as do the entries inside it
// that are not SDPV pools, so the span answers what the whole table does.

#include <vector>

#include "Association_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_SDPVPool_Resource.h"

namespace cimple {

inline Index_Range sdpvPoolSpan(const VELDARO_RefTable& table)
{
    const std::vector<int>* slus = table.getSluIndexesOfLuType(VELDARO_SDPVPool_Resource::LU_TYPE_SDPV);
    if (!slus || slus->empty())
        return Index_Range{0, 0};
    return Index_Range{slus->front(), slus->back() + 1};
}

}  // namespace cimple
