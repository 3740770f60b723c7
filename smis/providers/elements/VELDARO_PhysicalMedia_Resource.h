#pragma once
// Builds VELDARO_PhysicalMedia: every installed disk of the disk table as a
// medium with its capacity, keyed PM0x<disk number>_<address>.

#include <cimple/cimple.h>

#include <cstdint>

#include "VELDARO_PhysicalMedia.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class VELDARO_PhysicalMedia_Resource {
public:
    explicit VELDARO_PhysicalMedia_Resource(const String& storage) : _storage(storage) {}

    // 0 with an instance, 0 without one (no disk in the entry), 1 error (logged).
    int createInstance(VELDARO_PhysicalMedia*& instance, int diskIndex);
    // The same on a view the caller holds (an enumeration's, for every disk).
    int createInstance(VELDARO_PhysicalMedia*& instance, int diskIndex, const VELDARO_RefTable& table);
    // Its keys alone (CreationClassName, Tag), for an end only ever written
    // as a reference; present, absent and failing as createInstance.
    int createKeys(VELDARO_PhysicalMedia*& instance, int diskIndex, const VELDARO_RefTable& table);

    // Key "PM0x%04x...": the physical disk number.
    static bool divide_Tag(const char* key, std::uint16_t* diskNumber);

private:
    String tagOf(std::uint16_t diskNumber) const;

    String _storage;
};

}  // namespace cimple
