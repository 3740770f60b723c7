#pragma once
// The array's storage system list, which the associations rooted at the
// storage system start from.

#include "Association_End.h"
#include "Association_Map_Frame.h"
#include "Association_Parent_Frame.h"
#include "VELDARO_StorageComputerSystem.h"
#include "VELDARO_StorageComputerSystem_Resource.h"

namespace cimple {

struct Storage_System_List {
    // Builds the list of the array frame.storage() names and runs
    // body(resource) when it holds a system: an array without one has no
    // pairs (true), a failing build fails (false).
    template <class Frame, class Body>
    static bool with(Frame& frame, Body body)
    {
        return build(frame, &VELDARO_StorageComputerSystem_Resource::createStorageComputerSystem, body);
    }

    // The same for a system that is only an end of the pairs: built by its
    // keys alone where the request writes ends as references only.
    template <class Frame, class Body>
    static bool asEnd(Frame& frame, Body body)
    {
        return build(frame,
                     wholeEnds(frame) ? &VELDARO_StorageComputerSystem_Resource::createStorageComputerSystem
                                      : &VELDARO_StorageComputerSystem_Resource::createStorageComputerSystemKeys,
                     body);
    }

private:
    // Whether the request may hand the ends on whole, in either frame shape.
    static bool wholeEnds(const Association_Parent_Frame& frame) { return frame.wholeFarEnds(); }
    static bool wholeEnds(const Association_Map_Frame& frame) { return !frame.endsByKeys(); }

    template <class Frame, class Body>
    static bool build(Frame& frame, int (VELDARO_StorageComputerSystem_Resource::*make)(), Body body)
    {
        VELDARO_StorageComputerSystem_Resource systems(frame.storage());
        if (!buildList(systems, make))
            return false;
        if (!firstListed(systems))
            return true;
        return body(systems);
    }
};

}  // namespace cimple
