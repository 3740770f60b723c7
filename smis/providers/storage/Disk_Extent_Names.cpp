/*
 * Reads the vendor, product and serial texts of each occupied disk entry once, when the index for
 * a table image is built, and keeps the joined name by entry. nameOf then returns a pointer into
 * that vector, which is not changed after construction.
 */
#include "Disk_Extent_Names.h"

#include "Disk_Entry.h"
#include "Fixed_Text.h"
#include "Table_Entries.h"

namespace cimple {

Disk_Extent_Names::Disk_Extent_Names(const VELDARO_RefTable& table)
    : Table_Image_Index(table), _names(Table_Entries::DISKS), _held(Table_Entries::DISKS, false)
{
    // _held records which slots got a name, so an empty slot's default String is never returned as
    // a name.
    Disk_Entry::eachOccupied(table, [&](int i) {
        _names[static_cast<std::size_t>(i)] = read(table, i);
        _held[static_cast<std::size_t>(i)] = true;
    });
}

const String* Disk_Extent_Names::nameOf(int index) const
{
    // A negative index or one at or beyond DISKS gives null, as does an entry without a disk.
    if (index < 0 || static_cast<std::size_t>(index) >= _held.size() || !_held[static_cast<std::size_t>(index)])
        return nullptr;
    return &_names[static_cast<std::size_t>(index)];
}

String Disk_Extent_Names::read(const VELDARO_RefTable& table, int index)
{
    const Disk_Entry::Texts texts(table, index, false);
    Fixed_Text<160> name;  // "%-8s+%-16s+%s"
    name.left(texts.vendor.get(), 8).put('+').left(texts.product.get(), 16).put('+').put(texts.serial.get());
    return name.str();
}

}  // namespace cimple
