#pragma once
// The activities a privilege of the array grants, default or not: read (5)
// and write (6). One list, made once, that each privilege copies.

#include <cimple/Array.h>

namespace cimple {

inline const Array<uint16>& readWriteActivities()
{
    static const Array<uint16> list = [] {
        Array<uint16> made;
        made.append(5);
        made.append(6);
        return made;
    }();
    return list;
}

}  // namespace cimple
