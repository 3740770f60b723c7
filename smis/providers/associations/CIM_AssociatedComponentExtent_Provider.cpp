// Each storage pool with the extents that make it up: the primordial pool
// with the disks, and every other pool with its own extent.

#include "CIM_AssociatedComponentExtent_Provider.h"

#include "Association_End.h"
#include "CIM_AssociatedComponentExtent.h"
#include "Indexed_End_Builder.h"
#include "Fixed_End_Walk.h"
#include "Key_Index.h"
#include "Same_Index_Walk.h"
#include "Snap_Data_Pairs.h"
#include "Table_Entries.h"
#include "VELDARO_DiskExtent_Resource.h"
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
#include "VELDARO_ThinProvisioningPool_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;

constexpr std::uint8_t LU_SDP = 7;

// The primordial pool with every disk extent, or with the one given disk.
// The far end is lent as built.
bool primordialToDiskExtents(Frame& frame, int oneDisk)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_PrimordialStoragePool_Resource pools(frame.storage());
        // The primordial pool list is built first, and a failed build returns false before any
        // disk is read; the first listed pool is the fixed end of every pair, so only that one
        // pool is ever paired with disks.
        if (!buildList(pools, &VELDARO_PrimordialStoragePool_Resource::createPrimordialStoragePool))
            return false;
        VELDARO_DiskExtent_Resource disks(frame.storage());
        Indexed_End_Builder<VELDARO_DiskExtent, VELDARO_DiskExtent_Resource> extents(frame, disks);
        // A negative oneDisk walks every disk table entry, while any other value is a one-wide
        // range; for example, oneDisk 3 gives {3, 4}, so only disk 3 is paired.
        const Index_Range range =
            oneDisk < 0 ? Index_Range::all(Table_Entries::DISKS) : Index_Range{oneDisk, oneDisk + 1};
        // The pool is held as the first end, and extents(i) builds the disk extent for each index
        // in the range, which becomes the far end of that pair.
        return Fixed_End_Walk::pairs<CIM_AssociatedComponentExtent, VELDARO_DiskExtent>(
            frame, firstListed(pools), Fixed_End_Walk::Fixed::FIRST, range, Fixed_End_Walk::Far::OTHER_END, false,
            [&](int i) { return extents(i); });
    });
}

// A pool and the extent of the same table index.
template <class PoolResource, class Pool, class ExtentResource, class Extent>
bool sameIndex(Frame& frame, int entry, int count)
{
    // Both resources read the same storage, so a pool and an extent built at one index come from
    // the same table entry.
    PoolResource pools(frame.storage());
    ExtentResource extents(frame.storage());
    // frame.walk turns the entry and the entry count into the indexes walked; _enumPairs passes 0
    // while a route passes the index its key was found at, so one call serves both.
    return Same_Index_Walk::resourcePairs<CIM_AssociatedComponentExtent, Pool, Extent>(
        frame, frame.walk(entry, count), Same_Index_Walk::Far::OTHER_END, false, Same_Index_Walk::PASS_OVER, __FILE__,
        __LINE__, pools, extents);
}

// Each call opens a fresh table view of the storage and narrows the maximum RLU count to int.
int rluCount(const String& storage)
{
    return static_cast<int>(VELDARO_RefTable(storage.c_str()).getRLUMaxCount());
}

int sluCount(const String& storage)
{
    return static_cast<int>(VELDARO_RefTable(storage.c_str()).getSLUMaxCount());
}

// RAID pools and composite extents share the RLU index, so the walk is bounded by the RLU count
// read from the table.
bool raidPoolToCompositeExtent(Frame& frame, int rlu)
{
    return sameIndex<VELDARO_RAIDStoragePool_Resource, VELDARO_RAIDStoragePool, VELDARO_RAIDCompositeExtent_Resource,
                     VELDARO_RAIDCompositeExtent>(frame, rlu, rluCount(frame.storage()));
}

// SDPV pools and extents share the SLU index and are bounded by the SLU count, not the RLU count.
bool sdpvPoolToExtent(Frame& frame, int slu)
{
    return sameIndex<VELDARO_SDPVPool_Resource, VELDARO_SDPVPool, VELDARO_SDPVExtent_Resource, VELDARO_SDPVExtent>(
        frame, slu, sluCount(frame.storage()));
}

// Thin pools use a fixed count of table entries rather than a count read from the table.
bool thinPoolToExtent(Frame& frame, int tpp)
{
    return sameIndex<VELDARO_ThinProvisioningPool_Resource, VELDARO_ThinProvisioningPool,
                     VELDARO_ThinProvisioningExtent_Resource, VELDARO_ThinProvisioningExtent>(
        frame, tpp, Table_Entries::THIN_POOLS);
}

bool layerixPoolToExtent(Frame& frame, int lxrp)
{
    return sameIndex<VELDARO_LayerixPool_Resource, VELDARO_LayerixPool, VELDARO_LayerixExtent_Resource,
                     VELDARO_LayerixExtent>(frame, lxrp, Table_Entries::LAYERIX_POOLS);
}

// Sub pools are numbered by the thin-pool table, so they use the thin-pool count, and their routes
// look keys up with TPP.
bool subPoolToSubExtent(Frame& frame, int tpp)
{
    return sameIndex<VELDARO_LayerixSubPool_Resource, VELDARO_LayerixSubPool, VELDARO_LayerixSubExtent_Resource,
                     VELDARO_LayerixSubExtent>(frame, tpp, Table_Entries::THIN_POOLS);
}

// Clones of a snapshot pool and its extent; the far end is lent as built.
void emitSnapData(Frame& frame, const Instance* pool, const Instance* extent)
{
    // Both ends are copies, so the pool and extent handed in by the callback stay with their
    // owner.
    Instance* first = frame.copyEnd(pool);
    Instance* second = frame.copyEnd(extent);
    // The far end is chosen from the two copies rather than from the instances passed in.
    frame.emit<CIM_AssociatedComponentExtent>(first, second, frame.otherEnd(first, second), false);
}

// Each snapshot data pool (or the one whose InstanceID is given) with the
// first composite extent of its SDP id.
bool snapDataPoolToCompositeExtent(Frame& frame, const char* instanceId)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // A null instanceId is what _enumPairs passes in order to pair every snapshot data pool.
        return Snap_Data_Pairs::poolsWithComposites(
            frame.storage(), instanceId, [&](auto* pool, auto* extent) { emitSnapData(frame, pool, extent); });
    });
}

bool compositeExtentToSnapDataPool(Frame& frame, const char* deviceId)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // The pairs come back through the same emitter as the pool direction, so both directions
        // write the pool first and the extent second.
        return Snap_Data_Pairs::compositeWithPool(frame.storage(), deviceId,
                                                  [&](auto* pool, auto* extent) { emitSnapData(frame, pool, extent); });
    });
}

using Find = int (VELDARO_RefTable::*)(std::uint16_t) const;
// These lookups map a key's number to a table index; a pool route and its extent route share one
// lookup, so both ends resolve to the same index.
constexpr Find RLU = &VELDARO_RefTable::searchRlunFromRluTable;
constexpr Find TPP = &VELDARO_RefTable::searchPoolNoFromTppTable;
constexpr Find LXRP = &VELDARO_RefTable::searchPoolNoFromLxrpTable;

// Each route gives the source class, whether its key is an InstanceID (pools) or a system-named
// DeviceID (extents), and the key-to-index function. A null function means the handler reads the
// key itself. The handler then gets the index found.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_PrimordialStoragePool::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return primordialToDiskExtents(frame, -1); }},
    {&VELDARO_DiskExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_DiskExtent_Resource::divide_DeviceID, &VELDARO_RefTable::searchPlunFromDiskTable,
                   Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int disk) { return primordialToDiskExtents(frame, disk); }},
    {&VELDARO_RAIDStoragePool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_RAIDStoragePool_Resource::divide_InstanceID, RLU, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int rlu) { return raidPoolToCompositeExtent(frame, rlu); }},
    {&VELDARO_RAIDCompositeExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_RAIDCompositeExtent_Resource::divide_DeviceID, RLU, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int rlu) { return raidPoolToCompositeExtent(frame, rlu); }},
    {&VELDARO_SDPVPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::snapDataVolume<&VELDARO_SDPVPool_Resource::divide_InstanceID, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int slu) { return sdpvPoolToExtent(frame, slu); }},
    {&VELDARO_SDPVExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::snapDataVolume<&VELDARO_SDPVExtent_Resource::divide_DeviceID, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int slu) { return sdpvPoolToExtent(frame, slu); }},
    {&VELDARO_SnapDataPool::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) {
         // This key is passed on without a null check, whereas the extent route below stops on a
         // missing key.
         return snapDataPoolToCompositeExtent(frame, Common::keyText(source, "InstanceID"));
     }},
    {&VELDARO_SnapDataCompositeExtent::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* deviceId = Common::keyText(source, "DeviceID");
         // A source with no DeviceID gives true with no pairs, so the request succeeds empty.
         return !deviceId || compositeExtentToSnapDataPool(frame, deviceId);
     }},
    {&VELDARO_ThinProvisioningPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_ThinProvisioningPool_Resource::divide_InstanceID, TPP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return thinPoolToExtent(frame, tpp); }},
    {&VELDARO_ThinProvisioningExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_ThinProvisioningExtent_Resource::divide_DeviceID, TPP, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return thinPoolToExtent(frame, tpp); }},
    {&VELDARO_LayerixPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_LayerixPool_Resource::divide_InstanceID, LXRP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int lxrp) { return layerixPoolToExtent(frame, lxrp); }},
    {&VELDARO_LayerixExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_LayerixExtent_Resource::divide_DeviceID, LXRP, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int lxrp) { return layerixPoolToExtent(frame, lxrp); }},
    {&VELDARO_LayerixSubPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_LayerixSubPool_Resource::divide_InstanceID, TPP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return subPoolToSubExtent(frame, tpp); }},
    {&VELDARO_LayerixSubExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_LayerixSubExtent_Resource::divide_DeviceID, TPP, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return subPoolToSubExtent(frame, tpp); }},
};

}  // namespace

CIM_AssociatedComponentExtent_Provider::CIM_AssociatedComponentExtent_Provider() {}

CIM_AssociatedComponentExtent_Provider::~CIM_AssociatedComponentExtent_Provider() {}

bool CIM_AssociatedComponentExtent_Provider::_enumPairs()
{
    // The && chain stops at the first kind that fails, so later kinds are not walked. Every
    // same-index walk gets entry 0, and the snapshot pools get a null id.
    return primordialToDiskExtents(*this, -1) && raidPoolToCompositeExtent(*this, 0) && sdpvPoolToExtent(*this, 0) &&
           snapDataPoolToCompositeExtent(*this, nullptr) && thinPoolToExtent(*this, 0) &&
           layerixPoolToExtent(*this, 0) && subPoolToSubExtent(*this, 0);
}

int CIM_AssociatedComponentExtent_Provider::_request(const Instance* source)
{
    // The source is dispatched by its class to one entry of ROUTES, which turns its key into an
    // index and calls that entry's handler.
    return route(source, ROUTES);
}

}  // namespace cimple
