#pragma once
// Builds VELDARO_DiskExtent instances: one per present disk of the disk table.
// Also used by association providers and configuration engines, which parse
// disk extent keys with divide_DeviceID.

#include <cimple/cimple.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "VELDARO_DiskExtent.h"
#include "Table_Entries.h"

namespace cimple {

class VELDARO_RefTable;
class Disk_Extent_Names;

class VELDARO_DiskExtent_Resource {
public:
    static constexpr int DISK_TABLE_SIZE = Table_Entries::DISKS;

    explicit VELDARO_DiskExtent_Resource(const String& storage) : _storage(storage) {}

    // 0 with an instance, 0 without one (disk not present), 1 error.
    int createInstance(VELDARO_DiskExtent*& instance, int diskIndex);
    // The same on a view of this array the caller holds open.
    int createInstance(VELDARO_DiskExtent*& instance, int diskIndex, const VELDARO_RefTable& table);
    // The same extent with its four keys alone (every other property null or
    // at its class default), for an end only ever written as a reference:
    // the same answer, instance or not, and the same failures as
    // createInstance, without filling the rest.
    int createKeys(VELDARO_DiskExtent*& instance, int diskIndex);
    // The same on a view of this array the caller holds open.
    int createKeys(VELDARO_DiskExtent*& instance, int diskIndex, const VELDARO_RefTable& table);

    // Key "DE0x%04x" of the physical disk number.
    static bool divide_DeviceID(const char* key, std::uint16_t* plun);

private:
    // createInstance (keysAlone false) and createKeys.
    int build(VELDARO_DiskExtent*& instance, int diskIndex, bool keysAlone);
    int build(VELDARO_DiskExtent*& instance, int diskIndex, bool keysAlone, const VELDARO_RefTable& table);
    void setKeys(VELDARO_DiskExtent* made, std::uint16_t plun);
    // The extent's Name from the names kept for the view's image (null
    // when they cannot be had), looked up once per image a resource meets.
    const String* nameOf(const VELDARO_RefTable& table, int diskIndex);
    String _storage;
    std::shared_ptr<const Disk_Extent_Names> _names;
};

}  // namespace cimple
