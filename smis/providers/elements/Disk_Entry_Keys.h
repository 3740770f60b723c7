#pragma once
// The keys of a physical element that one disk entry names (physical disk,
// medium, disk slot): its class name and its tag, made from the disk's
// number. What an association writes of such an end when it only refers
// to it.
//
//   int VELDARO_DiskSlot_Resource::createKeys(VELDARO_DiskSlot*& out, int i, const VELDARO_RefTable& t)
//   {
//       return diskEntryKeys("VELDARO_DiskSlot", out, i, t, [this](std::uint16_t n) { return tagOf(n); });
//   }

#include "Disk_Entry.h"
#include "Instance_Provider_Frame.h"

namespace cimple {

// 0 with or without an instance (no disk in the entry), 1 on failure
// (logged), as the resources' createInstance.
template <class Model, class Tag_Of>
int diskEntryKeys(const char* className, Model*& instance, int diskIndex, const VELDARO_RefTable& table,
                  const Tag_Of& tagOf)
{
    instance = nullptr;
    Model* made = nullptr;
    try {
        Disk_Entry disk;
        const int read = Disk_Entry::read(table, diskIndex, disk);
        if (read != Disk_Entry::PRESENT)
            return read == Disk_Entry::ABSENT ? 0 : 1;
        made = Model::create(true);
        made->CreationClassName.set(className);
        made->Tag.set(tagOf(disk.number));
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

}  // namespace cimple
