#pragma once
// Builds VELDARO_DeviceEnclosure: one drive enclosure per in-use entry of the
// drive enclosure table, keyed DE0x<de id>_<address>.

#include <cimple/cimple.h>

#include <array>
#include <cstdint>
#include <optional>

#include "VELDARO_DeviceEnclosure.h"
#include "Table_Entries.h"

namespace cimple {

class VELDARO_RefTable;

class VELDARO_DeviceEnclosure_Resource {
public:
    static constexpr int DE_TABLE_SIZE = Table_Entries::DRIVE_ENCLOSURES;

    explicit VELDARO_DeviceEnclosure_Resource(const String& storage) : _storage(storage) {}

    // 0 with an instance, 0 without one (entry not in use), 1 error (logged).
    int createInstance(VELDARO_DeviceEnclosure*& instance, int index);
    // The same enclosure with its keys alone (Tag, CreationClassName), on a
    // view of this array the caller holds, for an end only ever written as
    // a reference: the same answer, instance or not, and the same status
    // failures as createInstance, without its texts.
    int createKeys(VELDARO_DeviceEnclosure*& instance, int index, const VELDARO_RefTable& table);

    // Tag "DE0x%02x...": the drive enclosure number.
    static bool divide_Tag(const char* key, std::uint8_t* deId);

private:
    // The status pair of drive enclosure de, from the status data read at
    // the resource's first build (an enumeration builds every enclosure from
    // it); -1 when it cannot be read (logged).
    int statusOf(std::uint8_t de, int& first, int& second);

    // "DE0x<de>_<address>".
    String tagOf(std::uint8_t de) const;

    String _storage;
    // The status byte of each enclosure number, from its first entry in the
    // status data (-1: not listed), once read; all -1 when it could not be
    // read. An enumeration looks every enclosure up in it by number.
    std::optional<std::array<std::int16_t, 256>> _statuses;
};

}  // namespace cimple
