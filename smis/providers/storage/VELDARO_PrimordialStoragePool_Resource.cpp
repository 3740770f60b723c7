// The primordial pool of one array: the blocks of its disks, split into
// those that belong to RAID groups and those still free.

#include "VELDARO_PrimordialStoragePool_Resource.h"

#include <cstdio>

#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "Pool_Capacity.h"
#include "Primordial_Capacity.h"
#include "VELDARO_RefTable.h"

namespace cimple {

// Destroys every instance left in _list, so each pool appended by createPrimordialStoragePool
// stays owned by this resource.
VELDARO_PrimordialStoragePool_Resource::~VELDARO_PrimordialStoragePool_Resource()
{
    Instance_Provider_Frame::destroyAll(_list);
}

int VELDARO_PrimordialStoragePool_Resource::createPrimordialStoragePool()
{
    VELDARO_PrimordialStoragePool* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        // A nonzero answer from the common check is returned as it is, before any instance exists.
        if (first != 0)
            return first;
        const auto capacity = Primordial_Capacity::of(table);
        if (!capacity) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        const std::uint64_t used = capacity->usedBlocks(), free = capacity->freeBlocks();
        // The total is the byte size of the used plus free blocks, while RemainingManagedSpace
        // below is the byte size of the free blocks alone.
        const std::uint64_t total = Pool_Capacity::bytesOf(Pool_Capacity::sum(used, free));

        made = Instance_Provider_Frame::newInstance<VELDARO_PrimordialStoragePool>();
        const char* text = "Primordial Storage pool for VELDARO storage system";
        char buf[128];
        // InstanceID is VELDARO:PSP_ followed by the storage address, cut to fit the 128-byte
        // buffer.
        std::snprintf(buf, sizeof buf, "VELDARO:PSP_%s", _storage.c_str());
        made->InstanceID.set(buf);
        made->Caption.set(text);
        made->Description.set(text);
        made->ElementName.set(text);
        made->Name.set(text);
        made->PoolID.set("Primordial");
        made->Primordial.set(true);
        made->TotalManagedSpace.set(total);
        made->SpaceLimit.set(total);
        made->RemainingManagedSpace.set(Pool_Capacity::bytesOf(free));
        made->SpaceLimitDetermination.set(2);
        // Each successful call appends one more pool to _list.
        _list.append(made);
        return 0;
    } catch (...) {
        // An exception after newInstance destroys the pool before it is ever appended.
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
