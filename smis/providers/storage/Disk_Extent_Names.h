#pragma once
// The Name of every disk extent of an array ("%-8s+%-16s+%s": vendor,
// product and serial number of its disk): built once per table image and
// shared by every reader of that image, so that an enumeration of the
// extents copies each name instead of reading three texts of every disk and
// writing them out again.

#include <cimple/cimple.h>

#include <vector>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Disk_Extent_Names : public Table_Image_Index<Disk_Extent_Names> {
public:
    explicit Disk_Extent_Names(const VELDARO_RefTable& table);

    // The name of the extent of disk entry index; null for an entry outside
    // the table or without a disk.
    const String* nameOf(int index) const;

    // The same name read from the view's entry.
    static String read(const VELDARO_RefTable& table, int index);

private:
    std::vector<String> _names;  // by disk entry
    std::vector<bool> _held;
};

}  // namespace cimple
