// Every storage pool of an array and the extents that make it up: the
// primordial pool and every disk extent, each RAID group pool and its
// composite and free extents, each SDPV pool and its extent, each snapshot
// data pool and its composite extent (matched by SDPID), each thin pool and
// its extent and free extent, each tiering pool and its extent, each tiering
// sub-pool and its sub-extent.

#include "CIM_ConcreteComponent_Provider.h"

#include "Association_End.h"
#include "CIM_ConcreteComponent.h"
#include "Indexed_End_Builder.h"
#include "Fixed_End_Walk.h"
#include "Free_Extent_List.h"
#include "Key_Index.h"
#include "Same_Index_Walk.h"
#include "Snap_Data_Pairs.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_DiskExtent_Resource.h"
#include "VELDARO_FreeExtent_Resource.h"
#include "VELDARO_LayerixExtent_Resource.h"
#include "VELDARO_LayerixPool_Resource.h"
#include "VELDARO_LayerixSubExtent_Resource.h"
#include "VELDARO_LayerixSubPool_Resource.h"
#include "VELDARO_PrimordialStoragePool_Resource.h"
#include "VELDARO_RAIDCompositeExtent_Resource.h"
#include "VELDARO_RAIDStoragePool_Resource.h"
#include "VELDARO_SDPVExtent_Resource.h"
#include "VELDARO_SDPVPool_Resource.h"
#include "VELDARO_SnapDataCompositeExtent_Resource.h"
#include "VELDARO_SnapDataPool_Resource.h"
#include "VELDARO_ThinProvisioningExtent_Resource.h"
#include "VELDARO_ThinProvisioningFreeExtent_Resource.h"
#include "VELDARO_ThinProvisioningPool_Resource.h"
#include "Table_Entries.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;

// The emitter: the pool is the group, the extent the part. The far end is
// the end that is not of the source's class.
void emit(Frame& frame, Instance* pool, Instance* extent)
{
    // Callers hand over ends they no longer hold: released ends, ends passed through copyEnd, or a
    // copied pool.
    frame.emit<CIM_ConcreteComponent>(pool, extent, frame.otherEnd(pool, extent));
}

// ---- primordial pool and disk extents ----

// Every disk extent with the first primordial pool; with a given disk
// index only that disk.
bool primordialDisks(Frame& frame, int givenDisk)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_PrimordialStoragePool_Resource pools(frame.storage());
        // If the pool list cannot be built, the request fails before any disk extent is read.
        if (!buildList(pools, &VELDARO_PrimordialStoragePool_Resource::createPrimordialStoragePool))
            return false;
        VELDARO_DiskExtent_Resource disks(frame.storage());
        Indexed_End_Builder<VELDARO_DiskExtent, VELDARO_DiskExtent_Resource> extents(frame, disks);
        // A negative givenDisk walks every DISKS entry; otherwise the range holds just that disk,
        // e.g. givenDisk 5 gives {5, 6}, a single index.
        const Index_Range range =
            givenDisk < 0 ? Index_Range::all(Table_Entries::DISKS) : Index_Range{givenDisk, givenDisk + 1};
        // The first listed primordial pool stays fixed as the group end, and each index in the
        // range is built into a disk extent through the extents builder and paired with it.
        return Fixed_End_Walk::pairs<CIM_ConcreteComponent, VELDARO_DiskExtent>(
            frame, firstListed(pools), Fixed_End_Walk::Fixed::FIRST, range, Fixed_End_Walk::Far::OTHER_END, true,
            [&](int i) { return extents(i); });
    });
}

// ---- RAID group pools ----

constexpr const char* NO_COMPOSITE =
    "Table access conflict - Can't create RAIDCompositeExtent by RLUN that could create RAIDStoragePool: %d";

// The walk runs over getRLUMaxCount entries. NO_COMPOSITE is passed where sameIndexPairs passes
// PASS_OVER, so a RAID pool without its composite extent is met with that message rather than
// dropped silently.
bool raidComposites(Frame& frame, int entry)
{
    VELDARO_RefTable table(frame.storage().c_str());
    VELDARO_RAIDStoragePool_Resource pools(frame.storage());
    VELDARO_RAIDCompositeExtent_Resource composites(frame.storage());
    return Same_Index_Walk::resourcePairs<CIM_ConcreteComponent, VELDARO_RAIDStoragePool, VELDARO_RAIDCompositeExtent>(
        frame, frame.walk(entry, static_cast<int>(table.getRLUMaxCount())), Same_Index_Walk::Far::OTHER_END, true,
        {NO_COMPOSITE}, __FILE__, __LINE__, pools, composites);
}

bool raidFreeExtents(Frame& frame, int entry)
{
    // Each RAID group in the walk gets its free list. The pool is copied for every free extent,
    // since one group can pair with several, and each emitted association takes its own pool end.
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        VELDARO_RAIDStoragePool_Resource pools(frame.storage());
        VELDARO_FreeExtent_Resource frees(frame.storage());
        return Free_Extent_List::eachGroup<VELDARO_RAIDStoragePool>(
            pools, frees, frame.walk(entry, static_cast<int>(table.getRLUMaxCount())),
            [&](auto& pool, VELDARO_FreeExtent* free, std::size_t) { emit(frame, pool.copy(), free); });
    });
}

// A RAID composite extent given: its pool.
bool compositeToPool(Frame& frame, int rlu)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        auto pool =
            Association_End<VELDARO_RAIDStoragePool>::build(VELDARO_RAIDStoragePool_Resource(frame.storage()), rlu);
        // A failed build is an error and ends the request with false.
        if (pool.failed())
            return false;
        // With no pool at this RLU there is nothing to relate, and that still counts as success.
        if (!pool.built())
            return true;
        auto composite = Association_End<VELDARO_RAIDCompositeExtent>::build(
            VELDARO_RAIDCompositeExtent_Resource(frame.storage()), rlu);
        if (composite.failed())
            return false;
        // Once the pool exists, its composite extent must too. A missing one is logged as SEVERE
        // with the RLU and fails the request, the same case raidComposites reports.
        if (!composite.built()) {
            SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE, NO_COMPOSITE, rlu);
            return false;
        }
        // Both ends are released into emit, so neither Association_End frees them.
        emit(frame, pool.release(), composite.release());
        return true;
    });
}

// A free extent given (its place in the group's free list): its pool. A
// place beyond the current list relates nothing.
bool freeExtentToPool(Frame& frame, int rlu, int place)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        auto pool =
            Association_End<VELDARO_RAIDStoragePool>::build(VELDARO_RAIDStoragePool_Resource(frame.storage()), rlu);
        if (pool.failed())
            return false;
        if (!pool.built())
            return true;
        Free_Extent_List list;
        VELDARO_FreeExtent_Resource frees(frame.storage());
        // The free list is built for this RLU only after the pool is known to exist, so a missing
        // group never reads the free extent table.
        if (!list.build(frees, rlu))
            return false;
        // This also covers the -1 that freeExtentPlace returns for an unreadable key. For example,
        // with 3 free extents, place 3 relates nothing and place 1 pairs the second extent.
        if (place < 0 || static_cast<std::size_t>(place) >= list.size())
            return true;
        // take hands the extent at that place to emit, and the rest of the list is left behind.
        emit(frame, pool.release(), list.take(static_cast<std::size_t>(place)));
        return true;
    });
}

// ---- pools and extents that share one table index ----

// Pool i with the extent of index i over a table of count entries (one
// entry in a request); a pool without its extent is dropped silently.
template <class PoolResource, class Pool, class ExtentResource, class Extent>
bool sameIndexPairs(Frame& frame, int entry, int count)
{
    PoolResource pools(frame.storage());
    ExtentResource extents(frame.storage());
    // PASS_OVER is what makes a pool with no extent at its index yield no pair instead of an
    // error.
    return Same_Index_Walk::resourcePairs<CIM_ConcreteComponent, Pool, Extent>(
        frame, frame.walk(entry, count), Same_Index_Walk::Far::OTHER_END, true, Same_Index_Walk::PASS_OVER, __FILE__,
        __LINE__, pools, extents);
}

bool sdpvPairs(Frame& frame, int entry)
{
    // The SDPV walk covers getSLUMaxCount entries. The table object lives only in this block,
    // while the count is read.
    int count = 0;
    {
        VELDARO_RefTable table(frame.storage().c_str());
        count = static_cast<int>(table.getSLUMaxCount());
    }
    return sameIndexPairs<VELDARO_SDPVPool_Resource, VELDARO_SDPVPool, VELDARO_SDPVExtent_Resource,
                          VELDARO_SDPVExtent>(frame, entry, count);
}

// Thin pools and their extents share indexes over THIN_POOLS entries. A thin pool source runs this
// walk and thinFreeExtents, and each extent class runs only its own.
bool thinExtents(Frame& frame, int entry)
{
    return sameIndexPairs<VELDARO_ThinProvisioningPool_Resource, VELDARO_ThinProvisioningPool,
                          VELDARO_ThinProvisioningExtent_Resource, VELDARO_ThinProvisioningExtent>(
        frame, entry, Table_Entries::THIN_POOLS);
}

// This is the same walk as thinExtents, with free extents in place of extents.
bool thinFreeExtents(Frame& frame, int entry)
{
    return sameIndexPairs<VELDARO_ThinProvisioningPool_Resource, VELDARO_ThinProvisioningPool,
                          VELDARO_ThinProvisioningFreeExtent_Resource, VELDARO_ThinProvisioningFreeExtent>(
        frame, entry, Table_Entries::THIN_POOLS);
}

bool tieringExtents(Frame& frame, int entry)
{
    return sameIndexPairs<VELDARO_LayerixPool_Resource, VELDARO_LayerixPool, VELDARO_LayerixExtent_Resource,
                          VELDARO_LayerixExtent>(frame, entry, Table_Entries::LAYERIX_POOLS);
}

bool tieringSubExtents(Frame& frame, int entry)
{
    // Sub-pools walk THIN_POOLS entries, matching the TPP lookup that their routes use.
    return sameIndexPairs<VELDARO_LayerixSubPool_Resource, VELDARO_LayerixSubPool, VELDARO_LayerixSubExtent_Resource,
                          VELDARO_LayerixSubExtent>(frame, entry, Table_Entries::THIN_POOLS);
}

// ---- snapshot data pools ----

// Each pool (in a request only the first whose InstanceID is poolKey) with
// the first composite extent of its SDPID.
bool snapDataPairs(Frame& frame, const char* poolKey)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // A null poolKey, as _enumPairs passes, walks every pool. Both ends go through copyEnd
        // before emit.
        return Snap_Data_Pairs::poolsWithComposites(
            frame.storage(), poolKey, [&](auto* pool, auto* extent) { emit(frame, frame.copyEnd(pool), frame.copyEnd(extent)); });
    });
}

// A composite extent given by DeviceID: the first pool of its SDPID.
bool snapDataExtentToPool(Frame& frame, const char* extentKey)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // Emission goes through the same callback as snapDataPairs, so a pair found from its
        // extent is emitted like one found from its pool.
        return Snap_Data_Pairs::compositeWithPool(
            frame.storage(), extentKey, [&](auto* pool, auto* extent) { emit(frame, frame.copyEnd(pool), frame.copyEnd(extent)); });
    });
}

// The place of a free extent in its group's free list, from its key.
int freeExtentPlace(const Instance* source)
{
    std::uint16_t number = 0;
    int place = 0;
    // A missing DeviceID or one that cannot be divided gives -1. The number part is discarded,
    // because the route has already turned the key into an RLU.
    const char* key = Common::keyText(source, "DeviceID");
    return key && VELDARO_FreeExtent_Resource::divide_DeviceID(key, &number, &place) ? place : -1;
}

using Find = int (VELDARO_RefTable::*)(std::uint16_t) const;
// Find is the lookup shape that Key_Index::of takes: a 16-bit number searched in one reference
// table. RLU serves the RAID pool, composite and free extent routes.
constexpr Find RLU = &VELDARO_RefTable::searchRlunFromRluTable;
constexpr Find TPP = &VELDARO_RefTable::searchPoolNoFromTppTable;
constexpr Find LXRP = &VELDARO_RefTable::searchPoolNoFromLxrpTable;
constexpr auto POOL = Common::BY_INSTANCE_ID;
constexpr auto EXTENT = Common::BY_SYSTEM_NAME;
// An extent whose SystemName names no configured array: as for any other
// source of its class.
constexpr bool ASK = true;

// Each route pairs a source class with its key kind, an optional index finder, the handler that
// gets the index, and ASK on extent classes. The snapshot data entries and the primordial pool
// have no finder, and their handlers read the key or ignore it.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_PrimordialStoragePool::static_meta_class, POOL, nullptr,
     [](Frame& frame, const Instance*, int) { return primordialDisks(frame, -1); }},
    {&VELDARO_DiskExtent::static_meta_class, EXTENT,
     Key_Index::of<&VELDARO_DiskExtent_Resource::divide_DeviceID, &VELDARO_RefTable::searchPlunFromDiskTable,
                   Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int disk) { return primordialDisks(frame, disk); }, ASK},
    {&VELDARO_RAIDStoragePool::static_meta_class, POOL,
     Key_Index::of<&VELDARO_RAIDStoragePool_Resource::divide_InstanceID, RLU, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int rlu) { return raidComposites(frame, rlu) && raidFreeExtents(frame, rlu); }},
    {&VELDARO_RAIDCompositeExtent::static_meta_class, EXTENT,
     Key_Index::of<&VELDARO_RAIDCompositeExtent_Resource::divide_DeviceID, RLU, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int rlu) { return compositeToPool(frame, rlu); }, ASK},
    {&VELDARO_FreeExtent::static_meta_class, EXTENT,
     Key_Index::of<&VELDARO_FreeExtent_Resource::divide_DeviceID, RLU, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance* source, int rlu) {
         // The RLU comes from the key's divide_DeviceID through the route, and the place within
         // the group is divided out of the same key again.
         return freeExtentToPool(frame, rlu, freeExtentPlace(source));
     },
     ASK},
    {&VELDARO_SDPVPool::static_meta_class, POOL,
     Key_Index::snapDataVolume<&VELDARO_SDPVPool_Resource::divide_InstanceID, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int slu) { return sdpvPairs(frame, slu); }},
    {&VELDARO_SDPVExtent::static_meta_class, EXTENT,
     Key_Index::snapDataVolume<&VELDARO_SDPVExtent_Resource::divide_DeviceID, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int slu) { return sdpvPairs(frame, slu); }, ASK},
    {&VELDARO_SnapDataPool::static_meta_class, POOL, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* key = Common::keyText(source, "InstanceID");
         // A snapshot data pool with no InstanceID relates nothing but still succeeds.
         return key == nullptr || snapDataPairs(frame, key);
     }},
    {&VELDARO_SnapDataCompositeExtent::static_meta_class, EXTENT, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* key = Common::keyText(source, "DeviceID");
         // A composite extent without DeviceID likewise succeeds with no pair.
         return key == nullptr || snapDataExtentToPool(frame, key);
     },
     ASK},
    {&VELDARO_ThinProvisioningPool::static_meta_class, POOL,
     Key_Index::of<&VELDARO_ThinProvisioningPool_Resource::divide_InstanceID, TPP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return thinExtents(frame, tpp) && thinFreeExtents(frame, tpp); }},
    {&VELDARO_ThinProvisioningExtent::static_meta_class, EXTENT,
     Key_Index::of<&VELDARO_ThinProvisioningExtent_Resource::divide_DeviceID, TPP, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return thinExtents(frame, tpp); }, ASK},
    {&VELDARO_ThinProvisioningFreeExtent::static_meta_class, EXTENT,
     Key_Index::of<&VELDARO_ThinProvisioningFreeExtent_Resource::divide_DeviceID, TPP, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return thinFreeExtents(frame, tpp); }, ASK},
    {&VELDARO_LayerixPool::static_meta_class, POOL,
     Key_Index::of<&VELDARO_LayerixPool_Resource::divide_InstanceID, LXRP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int lxrp) { return tieringExtents(frame, lxrp); }},
    {&VELDARO_LayerixSubPool::static_meta_class, POOL,
     Key_Index::of<&VELDARO_LayerixSubPool_Resource::divide_InstanceID, TPP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return tieringSubExtents(frame, tpp); }},
    {&VELDARO_LayerixExtent::static_meta_class, EXTENT,
     Key_Index::of<&VELDARO_LayerixExtent_Resource::divide_DeviceID, LXRP, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int lxrp) { return tieringExtents(frame, lxrp); }, ASK},
    {&VELDARO_LayerixSubExtent::static_meta_class, EXTENT,
     Key_Index::of<&VELDARO_LayerixSubExtent_Resource::divide_DeviceID, TPP, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return tieringSubExtents(frame, tpp); }, ASK},
};

}  // namespace

CIM_ConcreteComponent_Provider::CIM_ConcreteComponent_Provider() {}

CIM_ConcreteComponent_Provider::~CIM_ConcreteComponent_Provider() {}

bool CIM_ConcreteComponent_Provider::_enumPairs()
{
    // The walks run in this order. && stops at the first one that fails, so pairs of the kinds
    // after it are not added. The snapshot data walk gets nullptr to take every pool.
    return primordialDisks(*this, -1) && raidComposites(*this, 0) && raidFreeExtents(*this, 0) &&
           sdpvPairs(*this, 0) && snapDataPairs(*this, nullptr) && thinExtents(*this, 0) &&
           thinFreeExtents(*this, 0) && tieringExtents(*this, 0) && tieringSubExtents(*this, 0);
}

int CIM_ConcreteComponent_Provider::_request(const Instance* source)
{
    // route picks the ROUTES entry for the source's class, and that entry's finder and handler
    // decide the pairs.
    return route(source, ROUTES);
}

}  // namespace cimple
