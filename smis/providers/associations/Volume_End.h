#pragma once
// A volume as one end of an association: whole where the request may hand
// it on as a far end (Association_Parent_Frame::wholeFarEnds()), otherwise
// its keys alone, since the end is only ever written as a reference. Both
// answer alike whether the SLU entry gives a volume, and fail alike.

#include "Association_End.h"
#include "Association_Parent_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_StorageVolume.h"
#include "VELDARO_StorageVolume_Resource.h"

namespace cimple {

inline Association_End<VELDARO_StorageVolume> volumeEnd(bool whole, VELDARO_StorageVolume_Resource& volumes, int slu,
                                                         const VELDARO_RefTable& table)
{
    if (whole)
        return Association_End<VELDARO_StorageVolume>::build(volumes, slu);
    return Association_End<VELDARO_StorageVolume>::with(
        [&](VELDARO_StorageVolume*& out) { return volumes.createKeys(out, slu, table); });
}

inline Association_End<VELDARO_StorageVolume> volumeEnd(const Association_Parent_Frame& frame,
                                                         VELDARO_StorageVolume_Resource& volumes, int slu,
                                                         const VELDARO_RefTable& table)
{
    return volumeEnd(frame.wholeFarEnds(), volumes, slu, table);
}

}  // namespace cimple
