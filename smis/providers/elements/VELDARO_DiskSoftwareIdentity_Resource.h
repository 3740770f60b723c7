#pragma once
// Builds VELDARO_DiskSoftwareIdentity: the firmware of one installed disk per
// disk table entry, keyed "VELDARO:DSI0x%04x" (PLU number) + "_" + address.

#include <cimple/cimple.h>

#include <cstdint>

#include "VELDARO_DiskSoftwareIdentity.h"
#include "Table_Entries.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class VELDARO_DiskSoftwareIdentity_Resource {
public:
    static constexpr int DISK_TABLE_SIZE = Table_Entries::DISKS;

    explicit VELDARO_DiskSoftwareIdentity_Resource(const String& storage) : _storage(storage) {}

    // 0 with an instance, 0 without one (no disk in the slot), 1 error.
    int createInstance(VELDARO_DiskSoftwareIdentity*& instance, int diskIndex);
    // The same on a view of this array the caller holds open: an
    // enumeration reads every disk on one view.
    int createInstance(VELDARO_DiskSoftwareIdentity*& instance, int diskIndex, const VELDARO_RefTable& table);
    // The same identity with its key alone (InstanceID; every other
    // property null or at its class default), for an end only ever written
    // as a reference: the same answer, instance or not, and the same
    // failures as createInstance.
    int createKeys(VELDARO_DiskSoftwareIdentity*& instance, int diskIndex, const VELDARO_RefTable& table);

    // The PLU number of an InstanceID; false when the key is not of this class.
    static bool divide_InstanceID(const char* key, std::uint16_t* plun);

private:
    // createInstance (keysAlone false) and createKeys.
    int build(VELDARO_DiskSoftwareIdentity*& instance, int diskIndex, bool keysAlone, const VELDARO_RefTable& table);
    String _storage;
};

}  // namespace cimple
