#pragma once
// Builds VELDARO_IOM: one I/O module per in-use entry of the I/O module
// table, keyed IOM<number>_DE0x<de id>_<address>.

#include <cimple/cimple.h>

#include <cstdint>

#include "VELDARO_IOM.h"
#include "VELDARO_RefTable.h"
#include "Table_Entries.h"

namespace cimple {

class VELDARO_IOM_Resource {
public:
    static constexpr int EXP_TABLE_SIZE = tableEntriesOf(CMT_Table::EXP);

    explicit VELDARO_IOM_Resource(const String& storage) : _storage(storage) {}

    // 0 with an instance, 0 without one (entry not in use), 1 error (logged).
    int createInstance(VELDARO_IOM*& instance, int index);
    // The same entry's keys alone (Tag, CreationClassName; every other
    // property null) on the caller's view, for an end written only as a
    // reference: the same answer and failures as createInstance.
    int createKeys(VELDARO_IOM*& instance, int index, const VELDARO_RefTable& table);

    // Fills a new instance; 0, or 1 after a failure (logged).
    int setIOM(VELDARO_IOM* instance, std::uint32_t itemId, const String& partNumber, const String& serialNumber,
               const String& revision, int operationalStatus, std::uint16_t factor);

    // Tag "IOM%02d_DE0x%02x...": the I/O module number and its drive enclosure.
    static bool divide_Tag(const char* key, std::uint8_t* iomNumber, std::uint8_t* deId);

private:
    // The entry's item id and status, read alike by both builds: 0 when it
    // holds a module, -1 when it holds none, 1 when it fails (logged).
    static int entryOf(const VELDARO_RefTable& table, int index, std::uint32_t& itemId, int& status);

    String _storage;
};

}  // namespace cimple
