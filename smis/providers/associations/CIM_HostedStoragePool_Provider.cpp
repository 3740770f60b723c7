// The storage system of an array with every pool it hosts: primordial,
// RAID, SDPV, snapshot data, thin-provisioning, tiering and tiering
// sub-pools.

#include "CIM_HostedStoragePool_Provider.h"

#include <utility>

#include "Association_End.h"
#include "CIM_HostedStoragePool.h"
#include "Indexed_End_Builder.h"
#include "Sdpv_Pool_Span.h"
#include "Fixed_End_Walk.h"
#include "Key_Index.h"
#include "Storage_System_List.h"
#include "Table_Entries.h"
#include "VELDARO_LayerixPool_Resource.h"
#include "VELDARO_LayerixSubPool_Resource.h"
#include "VELDARO_PrimordialStoragePool_Resource.h"
#include "VELDARO_RAIDStoragePool_Resource.h"
#include "VELDARO_SDPVPool_Resource.h"
#include "VELDARO_SnapDataPool_Resource.h"
#include "VELDARO_StorageComputerSystem_Resource.h"
#include "VELDARO_ThinProvisioningPool_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;

// All pairs (the system is the source or the array is enumerated), or the
// one pool given by the source.
enum class Form { ALL, ONE };

// The end a request hands on: the system when a pool is the source.
Fixed_End_Walk::Far farOf(Form form)
{
    // Form::ALL yields WALKED, so each pool is the far end. Form::ONE yields FIXED, so the system
    // is the far end.
    return form == Form::ONE ? Fixed_End_Walk::Far::FIXED : Fixed_End_Walk::Far::WALKED;
}

// The array's storage system with each pool that build(i) gives for i in
// range; false when a build fails. The system is built from its keys where
// the request writes it as a reference only (Storage_System_List::asEnd).
template <class Model, class Build>
bool hostPools(Frame& frame, Form form, Index_Range range, Build build)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return Storage_System_List::asEnd(frame, [&](VELDARO_StorageComputerSystem_Resource& systems) {
            // The first listed storage system is the fixed end paired with every pool that build
            // gives over the range.
            return Fixed_End_Walk::pairs<CIM_HostedStoragePool, Model>(
                frame, firstListed(systems), Fixed_End_Walk::Fixed::FIRST, range, farOf(form), true, build);
        });
    });
}

// Entries of a pool table that can build a pool of the walk's class.
using In_Use = bool (*)(const VELDARO_RefTable&, int);

// Pools built by table index over range, on one view
// (Indexed_End_Builder); the entries inUse (when given) turns down are
// passed over before the build.
template <class Resource, class Model>
bool hostIndexedPools(Frame& frame, Form form, Index_Range range, In_Use inUse = nullptr)
{
    Resource pools(frame.storage());
    Indexed_End_Builder<Model, Resource> ends(frame, pools);
    // Without an inUse test, the builder is called for every index of the range.
    if (!inUse)
        return hostPools<Model>(frame, form, range, [&](int i) { return ends(i); });
    // One table view serves both the inUse test and ends.on, so the test and the build read the
    // same data.
    const VELDARO_RefTable table(frame.storage().c_str());
    return hostPools<Model>(frame, form, range, [&](int i) {
        // An entry inUse turns down gives Association_End::nothing() instead of a build, so the
        // index is passed over without failing.
        return inUse(table, i) ? ends.on(table, i) : Association_End<Model>::nothing();
    });
}

// Every index below count, or the given one.
template <class Resource, class Model>
bool hostIndexedPools(Frame& frame, Form form, int entry, int count, In_Use inUse = nullptr)
{
    // Form::ONE with entry 5 gives the range {5, 6}, which is index 5 alone, and count is ignored.
    // Form::ALL with count 128 gives Index_Range::all(128), and entry is ignored.
    return hostIndexedPools<Resource, Model>(
        frame, form, form == Form::ONE ? Index_Range{entry, entry + 1} : Index_Range::all(count), inUse);
}

// The array's storage system with each pool of a list builder that
// accept(pool) takes, both cloned.
template <class Resource, class Accept>
bool hostListedPools(Frame& frame, Form form, int (Resource::*build)(), Accept accept)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return Storage_System_List::asEnd(frame, [&](VELDARO_StorageComputerSystem_Resource& systems) {
            // The first listed system is the system end for every pool of the list.
            VELDARO_StorageComputerSystem* system = firstListed(systems);
            Resource pools(frame.storage());
            return eachListed(pools, build, [&](auto* pool) {
                // Both ends are copied from the listed instances. The far end is the system under
                // Form::ONE (a pool is the source) and the pool otherwise.
                if (accept(*pool))
                    frame.emit<CIM_HostedStoragePool>(frame.copyEnd(system), frame.copyEnd(pool),
                                                      form == Form::ONE ? static_cast<Instance*>(system) : pool);
                // Returning true keeps eachListed going past pools that accept turns down.
                return true;
            });
        });
    });
}

int rluCount(const String& storage)
{
    // The table's RLU maximum count bounds the RAID pool indices walked.
    return static_cast<int>(VELDARO_RefTable(storage.c_str()).getRLUMaxCount());
}

// The first primordial pool only.
bool hostPrimordialStoragePool(Frame& frame, Form form)
{
    bool first = true;
    // std::exchange returns the old value and stores false, so only the first listed pool is
    // accepted. The flag is local to each call, so every call starts afresh.
    return hostListedPools(frame, form, &VELDARO_PrimordialStoragePool_Resource::createPrimordialStoragePool,
                           [&](const VELDARO_PrimordialStoragePool&) { return std::exchange(first, false); });
}

bool hostSnapDataPools(Frame& frame, Form form, const String& instanceId)
{
    return hostListedPools(
        frame, form, &VELDARO_SnapDataPool_Resource::createSnapDataPool, [&](const VELDARO_SnapDataPool& pool) {
            // Under ALL every snap data pool is taken. Under ONE only the pool whose InstanceID is
            // non-null and equals instanceId is taken.
            return form == Form::ALL || (!pool.InstanceID.null && pool.InstanceID.value == instanceId);
        });
}

bool hostRAIDStoragePools(Frame& frame)
{
    // Every RLU index from 0 to the count is tried, and the entry argument 0 is unused under ALL.
    return hostIndexedPools<VELDARO_RAIDStoragePool_Resource, VELDARO_RAIDStoragePool>(frame, Form::ALL, 0,
                                                                                      rluCount(frame.storage()));
}

bool hostRAIDStoragePool(Frame& frame, int rlu)
{
    // The count 0 is unused under ONE; the range is {rlu, rlu + 1}.
    return hostIndexedPools<VELDARO_RAIDStoragePool_Resource, VELDARO_RAIDStoragePool>(frame, Form::ONE, rlu, 0);
}

bool hostSDPVPools(Frame& frame, Form form, int slu)
{
    // A single SDPV pool is built from the index the route gives.
    if (form == Form::ONE)
        return hostIndexedPools<VELDARO_SDPVPool_Resource, VELDARO_SDPVPool>(frame, form, slu, 0);
    // Under ALL, the index range comes from sdpvPoolSpan over the table rather than from a count.
    return hostIndexedPools<VELDARO_SDPVPool_Resource, VELDARO_SDPVPool>(
        frame, form, sdpvPoolSpan(VELDARO_RefTable(frame.storage().c_str())));
}

bool hostThinProvisioningPools(Frame& frame, Form form, int tpp)
{
    // Only thin-provisioning table entries that inUse accepts are built; the others are passed
    // over before any build.
    return hostIndexedPools<VELDARO_ThinProvisioningPool_Resource, VELDARO_ThinProvisioningPool>(
        frame, form, tpp, Table_Entries::THIN_POOLS, &VELDARO_ThinProvisioningPool_Resource::inUse);
}

bool hostLayerixPools(Frame& frame, Form form, int lxrp)
{
    // Layerix pools have no inUse test, so every index below LAYERIX_POOLS is offered to the
    // builder.
    return hostIndexedPools<VELDARO_LayerixPool_Resource, VELDARO_LayerixPool>(frame, form, lxrp,
                                                                               Table_Entries::LAYERIX_POOLS);
}

bool hostLayerixSubPools(Frame& frame, Form form, int tpp)
{
    // Sub-pools walk the same THIN_POOLS index range as thin-provisioning pools, but without the
    // inUse filter.
    return hostIndexedPools<VELDARO_LayerixSubPool_Resource, VELDARO_LayerixSubPool>(frame, form, tpp,
                                                                                     Table_Entries::THIN_POOLS);
}

bool hostEveryPool(Frame& frame)
{
    // The pool kinds are emitted in this order; && stops at the first kind that fails, and the
    // later kinds are not walked.
    return hostPrimordialStoragePool(frame, Form::ALL) && hostRAIDStoragePools(frame) &&
           hostSDPVPools(frame, Form::ALL, 0) && hostSnapDataPools(frame, Form::ALL, String()) &&
           hostThinProvisioningPools(frame, Form::ALL, 0) && hostLayerixPools(frame, Form::ALL, 0) &&
           hostLayerixSubPools(frame, Form::ALL, 0);
}

using Find = int (VELDARO_RefTable::*)(std::uint16_t) const;
// These table searches are what Key_Index::of applies to the number divide_InstanceID takes from a
// source pool's key. The index found is handed to the route's handler as its int argument.
constexpr Find RLU = &VELDARO_RefTable::searchRlunFromRluTable;
constexpr Find TPP = &VELDARO_RefTable::searchPoolNoFromTppTable;
constexpr Find LXRP = &VELDARO_RefTable::searchPoolNoFromLxrpTable;

// Each route names a source class, how its array is found, an optional key-to-index function and
// the handler. Routes with no index function (system, primordial and snap data pools) ignore their
// int argument.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_StorageComputerSystem::static_meta_class, Common::BY_NAME, nullptr,
     [](Frame& frame, const Instance*, int) { return hostEveryPool(frame); }},
    {&VELDARO_PrimordialStoragePool::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return hostPrimordialStoragePool(frame, Form::ONE); }},
    {&VELDARO_RAIDStoragePool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_RAIDStoragePool_Resource::divide_InstanceID, RLU, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int rlu) { return hostRAIDStoragePool(frame, rlu); }},
    {&VELDARO_SDPVPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::snapDataVolume<&VELDARO_SDPVPool_Resource::divide_InstanceID, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int slu) { return hostSDPVPools(frame, Form::ONE, slu); }},
    {&VELDARO_SnapDataPool::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) {
         // A snap data pool source is matched by its InstanceID text rather than by a table index.
         return hostSnapDataPools(frame, Form::ONE, *Common::stringValue(source, "InstanceID"));
     }},
    {&VELDARO_ThinProvisioningPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_ThinProvisioningPool_Resource::divide_InstanceID, TPP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return hostThinProvisioningPools(frame, Form::ONE, tpp); }},
    {&VELDARO_LayerixPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_LayerixPool_Resource::divide_InstanceID, LXRP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int lxrp) { return hostLayerixPools(frame, Form::ONE, lxrp); }},
    {&VELDARO_LayerixSubPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_LayerixSubPool_Resource::divide_InstanceID, TPP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int tpp) { return hostLayerixSubPools(frame, Form::ONE, tpp); }},
};

}  // namespace

CIM_HostedStoragePool_Provider::CIM_HostedStoragePool_Provider() {}

CIM_HostedStoragePool_Provider::~CIM_HostedStoragePool_Provider() {}

bool CIM_HostedStoragePool_Provider::_enumPairs()
{
    // Enumeration relates the system to every pool kind, the same as a storage system source.
    return hostEveryPool(*this);
}

int CIM_HostedStoragePool_Provider::_request(const Instance* source)
{
    // route picks the entry whose class matches the source and runs its handler.
    return route(source, ROUTES);
}

}  // namespace cimple
