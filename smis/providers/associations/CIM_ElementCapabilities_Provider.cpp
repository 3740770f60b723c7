// Each managed element of an array with its capabilities: the storage
// system with its masking and iSCSI capabilities, the configuration service
// with the configuration and storage-replication capabilities, the
// replication service with its capabilities, every pool
// with the capabilities of its kind (RAID group, thin-provisioning and
// tiering sub-pools by RAID level), and every thin-provisioning pool also
// with the configuration capabilities.

#include "CIM_ElementCapabilities_Provider.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "Association_End.h"
#include "CIM_ElementCapabilities.h"
#include "Indexed_End_Builder.h"
#include "Sdpv_Pool_Span.h"
#include "Fixed_End_Walk.h"
#include "Key_Index.h"
#include "Setting_Match.h"
#include "Table_Entries.h"
#include "VELDARO_LayerixCapabilities_Resource.h"
#include "VELDARO_LayerixPool_Resource.h"
#include "VELDARO_LayerixSubCapabilities_Resource.h"
#include "VELDARO_LayerixSubPool_Resource.h"
#include "VELDARO_PrimordialStorageCapabilities_Resource.h"
#include "VELDARO_PrimordialStoragePool_Resource.h"
#include "VELDARO_ProtocolControllerMaskingCapabilities_Resource.h"
#include "VELDARO_RAIDStorageCapabilities_Resource.h"
#include "VELDARO_RAIDStoragePool_Resource.h"
#include "VELDARO_ReplicationServiceCapabilities_Resource.h"
#include "VELDARO_ReplicationService_Resource.h"
#include "VELDARO_SDPVCapabilities_Resource.h"
#include "VELDARO_SDPVPool_Resource.h"
#include "VELDARO_SnapDataCapabilities_Resource.h"
#include "VELDARO_SnapDataPool_Resource.h"
#include "VELDARO_StorageComputerSystem_Resource.h"
#include "VELDARO_StorageConfigurationCapabilities_Resource.h"
#include "VELDARO_StorageConfigurationService_Resource.h"
#include "VELDARO_StorageReplicationCapabilities_Resource.h"
#include "VELDARO_ThinProvisioningCapabilities_Resource.h"
#include "VELDARO_ThinProvisioningPool_Resource.h"
#include "VELDARO_ValueConv.h"
#include "VELDARO_iSCSICapabilities_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;
using Capable = CIM_ElementCapabilities;

// A request hands on the end that is not of the source's class; the far
// end goes out as built (null properties stay null).
void pair(Frame& frame, Instance* element, Instance* capabilities)
{
    // Every caller hands in ends it has just made, either copyEnd results or a released pool
    // build, so the source lists keep their own instances; the element always comes first and the
    // capabilities second.
    frame.emit<Capable>(element, capabilities, frame.otherEnd(element, capabilities), false);
}

// Which elements of the element list take part: its first one, or all.
enum class Elements { FIRST, ALL };
// Which capabilities of the capabilities list take part.
enum class Capabilities { FIRST, ALL };

// Which list is built first: an empty first list ends the row with no
// pair before the second is built.
enum class Built_First { ELEMENTS, CAPABILITIES };

// Elements of one list builder with capabilities of another, both cloned:
// the first element with the first capabilities (rows of singletons), the
// first element with every capabilities, or every element with the first
// capabilities.
template <class ER, class CR>
bool listedPairs(Frame& frame, int (ER::*elements)(), Elements whichElements, int (CR::*capabilities)(),
                 Capabilities whichCapabilities, Built_First first = Built_First::ELEMENTS)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // Both resources are made up front but filled only through the two lambdas below, so the
        // `first` switch can order the builds without repeating the build calls.
        ER elementList(frame.storage());
        CR capabilitiesList(frame.storage());
        const auto elementsBuilt = [&] { return buildList(elementList, elements); };
        const auto capabilitiesBuilt = [&] { return buildList(capabilitiesList, capabilities); };
        // snapDataPools is the only row that builds capabilities first: with no snap-data
        // capabilities listed, its pool list is never built at all.
        if (first == Built_First::ELEMENTS) {
            if (!elementsBuilt())
                return false;
            // An empty first list is a success with no pairs, not a failure.
            if (listedOf(elementList).size() == 0)
                return true;
            if (!capabilitiesBuilt())
                return false;
        } else {
            if (!capabilitiesBuilt())
                return false;
            if (listedOf(capabilitiesList).size() == 0)
                return true;
            if (!elementsBuilt())
                return false;
        }
        auto& es = listedOf(elementList);
        auto& cs = listedOf(capabilitiesList);
        // Only the first-built list is known to be non-empty here, so FIRST takes min(size, 1)
        // rather than 1. For example, with three elements and an empty capabilities list, eCount
        // is 1 and cCount is 0, and no entry is indexed.
        const std::size_t eCount = whichElements == Elements::FIRST ? std::min<std::size_t>(es.size(), 1) : es.size();
        const std::size_t cCount =
            whichCapabilities == Capabilities::FIRST ? std::min<std::size_t>(cs.size(), 1) : cs.size();
        // A null element is tested in the inner loop condition, so it yields no pairs. With ALL
        // elements (3) and FIRST capabilities (1), the loop makes up to three pairs, each with its
        // own copy of cs[0].
        for (std::size_t e = 0; e < eCount; ++e)
            for (std::size_t c = 0; es[e] && c < cCount; ++c)
                if (cs[c])
                    pair(frame, frame.copyEnd(es[e]), frame.copyEnd(cs[c]));
        // The row succeeds even when no pair is made, for example when every listed entry is null.
        return true;
    });
}

// Entries of a pool table that can build a pool of the walk's class; the
// others are passed over before the build.
using In_Use = bool (*)(const VELDARO_RefTable&, int);

// Each pool built by index over range with the first listed capabilities;
// the entries inUse (when given) turns down are passed over.
template <class Pool, class PR, class CR>
bool indexedPoolsWithFirst(Frame& frame, Index_Range range, int (CR::*capabilities)(), In_Use inUse = nullptr)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        CR capabilitiesList(frame.storage());
        // Capabilities are built before any pool; the walk then pairs each index's pool with the
        // first of them.
        if (!buildList(capabilitiesList, capabilities))
            return false;
        PR pools(frame.storage());
        Indexed_End_Builder<Pool, PR> ends(frame, pools);
        std::optional<VELDARO_RefTable> table;
        // The reference table is read only when a filter is given, because the lambda dereferences
        // it only in that case.
        if (inUse)
            table.emplace(frame.storage().c_str());
        return Fixed_End_Walk::pairs<Capable, Pool>(
            frame, firstListed(capabilitiesList), Fixed_End_Walk::Fixed::SECOND, range,
            Fixed_End_Walk::Far::OTHER_END, false, [&](int i) {
                if (!inUse)
                    return ends(i);
                // An entry that the filter turns down gives an empty end without any build call,
                // so it makes no pair and no error.
                return inUse(*table, i) ? ends.on(*table, i) : Association_End<Pool>::nothing();
            });
    });
}

// Capabilities by RAID level. While enumerating, and given the
// capabilities, each capabilities instance goes with every pool of the
// range whose level code equals its level's; a level the system does not
// know converts to code 0 and goes with the entries of code 0. Given a
// pool, the pool goes with the first capabilities of equal RaidLevel text.
// Entries that inUse (when given) turns down are passed over.
using Level_Of = std::uint8_t (VELDARO_RefTable::*)(int) const;

template <class Pool, class PR, class CR>
bool poolsByLevel(Frame& frame, Index_Range range, int (CR::*capabilities)(), Level_Of levelOf,
                  In_Use inUse = nullptr)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        CR capabilitiesList(frame.storage());
        if (!buildList(capabilitiesList, capabilities))
            return false;
        auto& cs = listedOf(capabilitiesList);
        // A single table serves both the level reads below and every pool build by entry.
        VELDARO_RefTable table(frame.storage().c_str());
        PR pools(frame.storage());
        Indexed_End_Builder<Pool, PR> ends(frame, pools);
        // Each entry's level code is read once for all the capabilities (an
        // entry passed over keeps NO_LEVEL); a capabilities instance then
        // walks the entries of its code only.
        constexpr int NO_LEVEL = -1;
        std::vector<int> levels;
        // A range whose end is not past its begin reserves nothing, and neither loop below runs.
        levels.reserve(static_cast<std::size_t>(std::max(range.end - range.begin, 0)));
        for (int i = range.begin; i < range.end; ++i)
            levels.push_back(!inUse || inUse(table, i) ? (table.*levelOf)(i) : NO_LEVEL);
        for (std::size_t c = 0; c < cs.size(); ++c) {
            // Capabilities with a null RaidLevel go with no pool.
            if (!cs[c] || cs[c]->RaidLevel.null)
                continue;
            const int code = VELDARO_ValueConv::convRaidLevelStringToRaidLevel(cs[c]->RaidLevel.value);
            for (int i = range.begin; i < range.end; ++i) {
                // Entries are stored relative to range.begin: for a range starting at 10, entry 12
                // is levels[2]. If levels are {1,5,1,NO_LEVEL} and the code is 1, entries 0 and 2
                // of the range are built.
                if (levels[static_cast<std::size_t>(i - range.begin)] != code)
                    continue;
                // Checked before each build, so a request whose client has left stops mid-walk and
                // fails the row.
                if (SMIS_RequestContext::currentClientGone())
                    return false;
                // The pool is built anew for each matching capabilities instance. Two capabilities
                // with the same code therefore each get their own built pool and their own pair.
                auto pool = ends.on(table, i);
                if (pool.failed())
                    return false;
                // An entry that builds no pool is passed over rather than treated as a failure.
                if (pool.built())
                    pair(frame, pool.release(), frame.copyEnd(cs[c]));
            }
        }
        // A client that left after the last build still fails the row.
        return !SMIS_RequestContext::currentClientGone();
    });
}

template <class Pool, class PR, class CR>
bool poolWithItsLevel(Frame& frame, int index, int (CR::*capabilities)())
{
    return Common::guard(__FILE__, __LINE__, [&] {
        CR capabilitiesList(frame.storage());
        if (!buildList(capabilitiesList, capabilities))
            return false;
        // With no capabilities listed, the pool is never built.
        if (listedOf(capabilitiesList).size() == 0)
            return true;
        // The pool is built by index from a temporary resource; only the end outlives this line.
        auto pool = Association_End<Pool>::build(PR(frame.storage()), index);
        if (pool.failed())
            return false;
        // An index with no pool is a success with no pair.
        if (!pool.built())
            return true;
        auto& cs = listedOf(capabilitiesList);
        for (std::size_t c = 0; c < cs.size(); ++c)
            if (cs[c] && Setting_Match::SameRaidLevel()(*cs[c], *pool)) {
                pair(frame, pool.release(), frame.copyEnd(cs[c]));
                // The pool was released into the pair just made, so the loop must stop there. A
                // second match would find the end already handed over, and so a pool gets one pair
                // at most.
                break;
            }
        return true;
    });
}

int rluCount(const String& storage)
{
    // Each call reads its own table; the count bounds the all-RLU range used while enumerating and
    // when RAID capabilities are given.
    return static_cast<int>(VELDARO_RefTable(storage.c_str()).getRLUMaxCount());
}

int sluCount(const String& storage)
{
    // Read only to bound the single SDPV index given by a pool's key.
    return static_cast<int>(VELDARO_RefTable(storage.c_str()).getSLUMaxCount());
}

// ---- the rows ----

// The storage system: from its keys where the request writes it as a
// reference only.
using System_Build = int (VELDARO_StorageComputerSystem_Resource::*)();
System_Build systemBuild(const Frame& frame)
{
    // systemMasking and systemISCSI each call this and build their own system list.
    return frame.wholeFarEnds() ? &VELDARO_StorageComputerSystem_Resource::createStorageComputerSystem
                                : &VELDARO_StorageComputerSystem_Resource::createStorageComputerSystemKeys;
}

bool systemMasking(Frame& frame)
{
    // One pair at most: the first system with the first masking capabilities.
    return listedPairs(frame, systemBuild(frame), Elements::FIRST,
                       &VELDARO_ProtocolControllerMaskingCapabilities_Resource::createProtocolControllerMaskingCapabilities,
                       Capabilities::FIRST);
}

bool systemISCSI(Frame& frame)
{
    return listedPairs(frame, systemBuild(frame), Elements::FIRST,
                       &VELDARO_iSCSICapabilities_Resource::createiSCSICapabilities, Capabilities::FIRST);
}

bool primordialPool(Frame& frame)
{
    return listedPairs(frame, &VELDARO_PrimordialStoragePool_Resource::createPrimordialStoragePool, Elements::FIRST,
                       &VELDARO_PrimordialStorageCapabilities_Resource::createPrimordialStorageCapabilities,
                       Capabilities::FIRST);
}

bool configurationService(Frame& frame)
{
    return listedPairs(frame, &VELDARO_StorageConfigurationService_Resource::createStorageConfigurationService,
                       Elements::FIRST,
                       &VELDARO_StorageConfigurationCapabilities_Resource::createStorageConfigurationCapabilities,
                       Capabilities::FIRST);
}

bool replicationService(Frame& frame)
{
    return listedPairs(frame, &VELDARO_ReplicationService_Resource::createReplicationService, Elements::FIRST,
                       &VELDARO_ReplicationServiceCapabilities_Resource::createReplicationServiceCapabilities,
                       Capabilities::FIRST);
}

bool configurationServiceReplication(Frame& frame)
{
    // One service with every replication capabilities: with N listed, up to N pairs.
    return listedPairs(frame, &VELDARO_StorageConfigurationService_Resource::createStorageConfigurationService,
                       Elements::FIRST,
                       &VELDARO_StorageReplicationCapabilities_Resource::createStorageReplicationCapabilities,
                       Capabilities::ALL);
}

bool snapDataPools(Frame& frame)
{
    return listedPairs(frame, &VELDARO_SnapDataPool_Resource::createSnapDataPool, Elements::ALL,
                       &VELDARO_SnapDataCapabilities_Resource::createSnapDataCapabilities, Capabilities::FIRST,
                       Built_First::CAPABILITIES);
}

bool raidPools(Frame& frame, Index_Range rlus)
{
    // RAID pools have no in-use filter; every RLU in the range has its level read.
    return poolsByLevel<VELDARO_RAIDStoragePool, VELDARO_RAIDStoragePool_Resource>(
        frame, rlus, &VELDARO_RAIDStorageCapabilities_Resource::createRAIDStorageCapabilities,
        &VELDARO_RefTable::getRaidLevel);
}

bool sdpvPools(Frame& frame, Index_Range slus)
{
    // No filter here, so every index of the SDPV span is tried.
    return indexedPoolsWithFirst<VELDARO_SDPVPool, VELDARO_SDPVPool_Resource>(
        frame, slus, &VELDARO_SDPVCapabilities_Resource::createSDPVCapabilities);
}

bool thinPoolsConfiguration(Frame& frame, Index_Range tpps)
{
    // The same thin-pool range as thinPools, but each in-use pool goes with the first
    // configuration capabilities rather than with capabilities of its level.
    return indexedPoolsWithFirst<VELDARO_ThinProvisioningPool, VELDARO_ThinProvisioningPool_Resource>(
        frame, tpps, &VELDARO_StorageConfigurationCapabilities_Resource::createStorageConfigurationCapabilities,
        &VELDARO_ThinProvisioningPool_Resource::inUse);
}

bool thinPools(Frame& frame, Index_Range tpps)
{
    return poolsByLevel<VELDARO_ThinProvisioningPool, VELDARO_ThinProvisioningPool_Resource>(
        frame, tpps, &VELDARO_ThinProvisioningCapabilities_Resource::createThinProvisioningCapabilities,
        &VELDARO_RefTable::getTppRaidLevel, &VELDARO_ThinProvisioningPool_Resource::inUse);
}

bool layerixPools(Frame& frame, Index_Range lxrps)
{
    return indexedPoolsWithFirst<VELDARO_LayerixPool, VELDARO_LayerixPool_Resource>(
        frame, lxrps, &VELDARO_LayerixCapabilities_Resource::createLayerixCapabilities);
}

bool layerixSubPools(Frame& frame, Index_Range tpps)
{
    // Shares the thin-pool range and level reader with thinPools; only the pool class, its filter
    // and the capabilities differ.
    return poolsByLevel<VELDARO_LayerixSubPool, VELDARO_LayerixSubPool_Resource>(
        frame, tpps, &VELDARO_LayerixSubCapabilities_Resource::createLayerixSubCapabilities,
        &VELDARO_RefTable::getTppRaidLevel, &VELDARO_LayerixSubPool_Resource::inUse);
}

// Thin pools and layerix sub-pools both walk this range.
const Index_Range ALL_TPPS = Index_Range::all(Table_Entries::THIN_POOLS);
const Index_Range ALL_LXRPS = Index_Range::all(Table_Entries::LAYERIX_POOLS);

bool everyPair(Frame& frame)
{
    // && stops at the first failing row. Pairs that earlier rows have already emitted are not
    // taken back here. The RLU count and SDPV span are read only when the expression reaches them.
    return systemMasking(frame) && primordialPool(frame) && configurationService(frame) &&
           raidPools(frame, Index_Range::all(rluCount(frame.storage()))) && systemISCSI(frame) &&
           replicationService(frame) && configurationServiceReplication(frame) && sdpvPools(frame, sdpvPoolSpan(VELDARO_RefTable(frame.storage().c_str()))) &&
           snapDataPools(frame) && thinPoolsConfiguration(frame, ALL_TPPS) && thinPools(frame, ALL_TPPS) &&
           layerixPools(frame, ALL_LXRPS) && layerixSubPools(frame, ALL_TPPS);
}

using Find = int (VELDARO_RefTable::*)(std::uint16_t) const;
constexpr Find RLU = &VELDARO_RefTable::searchRlunFromRluTable;
// Thin pools and layerix sub-pools both find their index through the thin-pool table.
constexpr Find TPP = &VELDARO_RefTable::searchPoolNoFromTppTable;
constexpr Find LXRP = &VELDARO_RefTable::searchPoolNoFromLxrpTable;

// No row reads the source instance. Entries with a null index reader ignore the int and rerun
// their whole rows, while the pool entries narrow to the index that Key_Index gives.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_StorageComputerSystem::static_meta_class, Common::BY_NAME, nullptr,
     [](Frame& frame, const Instance*, int) { return systemMasking(frame) && systemISCSI(frame); }},
    {&VELDARO_ProtocolControllerMaskingCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return systemMasking(frame); }},
    {&VELDARO_PrimordialStoragePool::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return primordialPool(frame); }},
    {&VELDARO_PrimordialStorageCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return primordialPool(frame); }},
    {&VELDARO_StorageConfigurationService::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance*, int) {
         // The service is an end of two rows; both run in order, and the second is skipped if the
         // first fails.
         return configurationService(frame) && configurationServiceReplication(frame);
     }},
    {&VELDARO_StorageConfigurationCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) {
         // Configuration capabilities go with the service and also with every in-use thin pool.
         return configurationService(frame) && thinPoolsConfiguration(frame, ALL_TPPS);
     }},
    {&VELDARO_RAIDStorageCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return raidPools(frame, Index_Range::all(rluCount(frame.storage()))); }},
    {&VELDARO_RAIDStoragePool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_RAIDStoragePool_Resource::divide_InstanceID, RLU, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int rlu) {
         // Given a RAID pool, only its RLU is built and it is matched by RaidLevel text, not by
         // the level codes used when enumerating.
         return poolWithItsLevel<VELDARO_RAIDStoragePool, VELDARO_RAIDStoragePool_Resource>(
             frame, rlu, &VELDARO_RAIDStorageCapabilities_Resource::createRAIDStorageCapabilities);
     }},
    {&VELDARO_iSCSICapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return systemISCSI(frame); }},
    {&VELDARO_ReplicationService::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance*, int) { return replicationService(frame); }},
    {&VELDARO_ReplicationServiceCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return replicationService(frame); }},
    {&VELDARO_StorageReplicationCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return configurationServiceReplication(frame); }},
    {&VELDARO_SDPVCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return sdpvPools(frame, sdpvPoolSpan(VELDARO_RefTable(frame.storage().c_str()))); }},
    {&VELDARO_SDPVPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::snapDataVolume<&VELDARO_SDPVPool_Resource::divide_InstanceID, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int slu) {
         // Only the one SDPV index, with the SLU count as its bound.
         return sdpvPools(frame, Index_Range::one(slu, sluCount(frame.storage())));
     }},
    {&VELDARO_SnapDataCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return snapDataPools(frame); }},
    {&VELDARO_SnapDataPool::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return snapDataPools(frame); }},
    {&VELDARO_ThinProvisioningPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_ThinProvisioningPool_Resource::divide_InstanceID, TPP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int tpp) {
         // A thin pool is paired first with the configuration capabilities, through the same
         // in-use filter, and then with the capabilities of its level; a failure of the first
         // skips the second.
         return thinPoolsConfiguration(frame, Index_Range::one(tpp, Table_Entries::THIN_POOLS)) &&
                poolWithItsLevel<VELDARO_ThinProvisioningPool, VELDARO_ThinProvisioningPool_Resource>(
                    frame, tpp, &VELDARO_ThinProvisioningCapabilities_Resource::createThinProvisioningCapabilities);
     }},
    {&VELDARO_ThinProvisioningCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return thinPools(frame, ALL_TPPS); }},
    {&VELDARO_LayerixPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_LayerixPool_Resource::divide_InstanceID, LXRP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int lxrp) {
         // Only the one layerix pool, with the first layerix capabilities.
         return layerixPools(frame, Index_Range::one(lxrp, Table_Entries::LAYERIX_POOLS));
     }},
    {&VELDARO_LayerixSubPool::static_meta_class, Common::BY_INSTANCE_ID,
     Key_Index::of<&VELDARO_LayerixSubPool_Resource::divide_InstanceID, TPP, Key_Index::INSTANCE_ID>,
     [](Frame& frame, const Instance*, int tpp) {
         // Built directly by index through poolWithItsLevel, which applies no in-use filter of its
         // own.
         return poolWithItsLevel<VELDARO_LayerixSubPool, VELDARO_LayerixSubPool_Resource>(
             frame, tpp, &VELDARO_LayerixSubCapabilities_Resource::createLayerixSubCapabilities);
     }},
    {&VELDARO_LayerixCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return layerixPools(frame, ALL_LXRPS); }},
    {&VELDARO_LayerixSubCapabilities::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance*, int) { return layerixSubPools(frame, ALL_TPPS); }},
};

}  // namespace

// The routes are not registered here; they are handed to route on each request in _request.
CIM_ElementCapabilities_Provider::CIM_ElementCapabilities_Provider() {}

CIM_ElementCapabilities_Provider::~CIM_ElementCapabilities_Provider() {}

bool CIM_ElementCapabilities_Provider::_enumPairs()
{
    // Enumeration runs every row, in everyPair's order.
    return everyPair(*this);
}

int CIM_ElementCapabilities_Provider::_request(const Instance* source)
{
    // A source of a listed class runs only the rows it can be an end of, never everyPair.
    return route(source, ROUTES);
}

}  // namespace cimple
