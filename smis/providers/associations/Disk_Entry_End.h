#pragma once
// An end built from one disk entry (physical disk, medium, disk slot) on the
// walk's view: whole where the request may hand it on as a far end
// (Association_Parent_Frame::wholeFarEnds()), its keys alone where it is
// only ever written as a reference.
//
//   VELDARO_PhysicalDisk* disk = nullptr;
//   if (diskEntryEnd(frame, disks, disk, i, table) != 0) return false;

#include "Association_Parent_Frame.h"
#include "VELDARO_RefTable.h"

namespace cimple {

// 0 with or without an end (no disk in the entry), nonzero on failure, as
// the resource's createInstance.
template <class Model, class Resource>
int diskEntryEnd(const Association_Parent_Frame& frame, Resource& resource, Model*& out, int diskIndex,
                 const VELDARO_RefTable& table)
{
    return frame.wholeFarEnds() ? resource.createInstance(out, diskIndex, table)
                                : resource.createKeys(out, diskIndex, table);
}

}  // namespace cimple
