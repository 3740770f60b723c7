#pragma once
// The keys of an element that one disk entry names (drive, physical disk,
// medium, disk slot), made from the disk's number: what an association
// writes of such an end when it only refers to it. The physical elements
// are keyed by their class name and tag:
//
//   int VELDARO_DiskSlot_Resource::createKeys(VELDARO_DiskSlot*& out, int i, const VELDARO_RefTable& t)
//   {
//       return diskEntryKeys("VELDARO_DiskSlot", out, i, t, [this](std::uint16_t n) { return tagOf(n); });
//   }

#include "Disk_Entry.h"
#include "Instance_Provider_Frame.h"

namespace cimple {

// 0 with or without an instance (no disk in the entry), 1 on failure
// (logged), as the resources' createInstance; setKeys(made, disk) sets the
// keys of the element the entry's disk names.
template <class Model, class Set_Keys>
int diskEntryKeysWith(Model*& instance, int diskIndex, const VELDARO_RefTable& table, const Set_Keys& setKeys)
{
    instance = nullptr;
    Model* made = nullptr;
    try {
        Disk_Entry disk;
        const int read = Disk_Entry::readKeys(table, diskIndex, disk);
        if (read != Disk_Entry::PRESENT)
            return read == Disk_Entry::ABSENT ? 0 : 1;
        made = Model::create(true);
        setKeys(*made, disk);
        instance = made;
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        instance = nullptr;
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// The same for the elements keyed by their class name and tag.
template <class Model, class Tag_Of>
int diskEntryKeys(const char* className, Model*& instance, int diskIndex, const VELDARO_RefTable& table,
                  const Tag_Of& tagOf)
{
    return diskEntryKeysWith(instance, diskIndex, table, [&](Model& made, const Disk_Entry& disk) {
        made.CreationClassName.set(className);
        made.Tag.set(tagOf(disk.number));
    });
}

}  // namespace cimple
