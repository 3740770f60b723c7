#pragma once
// Builds VELDARO_DiskDrive: every installed disk of the disk table as a
// logical device, DeviceID DD0x<disk number> in the array's system.

#include <cimple/cimple.h>

#include <cstdint>

#include "VELDARO_DiskDrive.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class VELDARO_DiskDrive_Resource {
public:
    explicit VELDARO_DiskDrive_Resource(const String& storage) : _storage(storage) {}

    // 0 with an instance, 0 without one (no disk in the entry), 1 error (logged).
    int createInstance(VELDARO_DiskDrive*& instance, int diskIndex);
    // The same, read from a view of the array's table the caller holds: an
    // enumeration opens one view for all its disks, not one per disk.
    int createInstance(VELDARO_DiskDrive*& instance, int diskIndex, const VELDARO_RefTable& table);
    // The same drive with its four keys alone (every other property null or
    // at its class default), for an end only ever written as a reference:
    // the same answer, instance or not, and the same failures as
    // createInstance.
    int createKeys(VELDARO_DiskDrive*& instance, int diskIndex, const VELDARO_RefTable& table);

    // DeviceID "DD0x%04x": the physical disk number.
    static bool divide_DeviceID(const char* key, std::uint16_t* diskNumber);

private:
    String _storage;
};

}  // namespace cimple
