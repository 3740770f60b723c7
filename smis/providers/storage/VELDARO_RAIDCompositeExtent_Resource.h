#pragma once
// Builds VELDARO_RAIDCompositeExtent instances: one per RAID group (RLU).

#include <cimple/cimple.h>

#include <cstdint>

#include "VELDARO_RAIDCompositeExtent.h"

namespace cimple {

class VELDARO_RefTable;

class VELDARO_RAIDCompositeExtent_Resource {
public:
    explicit VELDARO_RAIDCompositeExtent_Resource(const String& storage) : _storage(storage) {}

    // 0 with an instance, 0 without one (free entry), 1 error.
    int createInstance(VELDARO_RAIDCompositeExtent*& instance, int rluIndex);
    // The same answers on the caller's view, the instance holding its keys
    // alone (every other property null), for an end only ever written as a
    // reference.
    int createKeys(VELDARO_RAIDCompositeExtent*& instance, int rluIndex, const VELDARO_RefTable& table);

    // Key "VD%04d" of the RLU number.
    static bool divide_DeviceID(const char* key, std::uint16_t* rlun);

private:
    // createInstance on a view, or createKeys.
    int build(VELDARO_RAIDCompositeExtent*& instance, int rluIndex, const VELDARO_RefTable& table, bool keysAlone);

    String _storage;
};

}  // namespace cimple
