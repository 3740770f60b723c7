// Service dependencies of one array: the masking services with the
// controllers, host identifiers and privileges they manage, volumes with
// the disk extents of their RAID groups, and thin volumes with the thin
// pool or Layerix sub-pool they live in.

#include "CIM_ConcreteDependency_Provider.h"

#include <set>

#include "Association_End.h"
#include "CIM_ConcreteDependency.h"
#include "Key_Index.h"
#include "Masking_Port_Map.h"
#include "Masking_View_Walk.h"
#include "RAID_Group_Walk.h"
#include "Table_Entries.h"
#include "VELDARO_AffinityGroupController.h"
#include "VELDARO_AffinityGroupController_Resource.h"
#include "VELDARO_AuthorizedPrivilege.h"
#include "VELDARO_AuthorizedPrivilege_Resource.h"
#include "VELDARO_ControllerConfigurationService.h"
#include "VELDARO_ControllerConfigurationService_Resource.h"
#include "VELDARO_DefaultAuthorizedPrivilege.h"
#include "VELDARO_DefaultAuthorizedPrivilege_Resource.h"
#include "VELDARO_DefaultStorageHardwareID.h"
#include "VELDARO_DefaultStorageHardwareID_Resource.h"
#include "VELDARO_DiskExtent.h"
#include "VELDARO_DiskExtent_Resource.h"
#include "VELDARO_LUNMappingController.h"
#include "VELDARO_LUNMappingController_Resource.h"
#include "VELDARO_LayerixSubPool.h"
#include "VELDARO_LayerixSubPool_Resource.h"
#include "VELDARO_PrivilegeManagementService.h"
#include "VELDARO_PrivilegeManagementService_Resource.h"
#include "VELDARO_StorageHardwareID.h"
#include "VELDARO_StorageHardwareIDManagementService.h"
#include "VELDARO_StorageHardwareIDManagementService_Resource.h"
#include "VELDARO_StorageHardwareID_Resource.h"
#include "VELDARO_StorageVolume.h"
#include "VELDARO_StorageVolume_Resource.h"
#include "Volume_End.h"
#include "VELDARO_ThinProvisioningPool.h"
#include "VELDARO_ThinProvisioningPool_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;
using Map = Masking_Port_Map;
using View = Masking_View_Walk;
using Volume = Association_End<VELDARO_StorageVolume>;
using Extent = Association_End<VELDARO_DiskExtent>;

// LU type value checked against table.getLuType and against the type parsed from a volume's
// DeviceID; only volumes of this type are paired with a thin pool or sub-pool.
constexpr std::uint8_t THIN_VOLUME = 8;

void emitDependency(Frame& frame, Instance* antecedent, Instance* dependent)
{
    // Both ends are passed in as given, and the third argument is whatever frame.otherEnd derives
    // from the same pair. The ConnectorOnPackage emitter instead passes its far end explicitly.
    frame.emit<CIM_ConcreteDependency>(antecedent, dependent, frame.otherEnd(antecedent, dependent));
}

// The array's one instance of a service: body(service) with the first of
// its builder's list; an empty list is no error and no pair.
template <class Resource, class Body>
bool withService(Frame& frame, int (Resource::*build)(), Body body)
{
    Resource services(frame.storage());
    // A failing builder makes the whole walk return false, before body runs.
    if (!buildList(services, build))
        return false;
    // Only the first listed instance is used; any further entries of the list are ignored.
    const auto* service = firstListed(services);
    return !service || body(service);
}

// A built end paired with the service: the association takes it.
template <class T>
bool serviceWith(Frame& frame, const Instance* service, Association_End<T>& end)
{
    // A failed build stops the caller's walk. An end that was simply not built, such as an
    // unregistered host slot, returns true so the walk goes on.
    if (end.failed())
        return false;
    // The service is copied for each pair because the same instance is reused for every end, while
    // each end's own instance is released into the association.
    if (end.built())
        emitDependency(frame, frame.copyEnd(service), end.release());
    return true;
}

// The controller configuration service with its controllers: every
// affinity group once per affinity port, then every LUN-mapping controller.
bool configurationControllers(Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return withService(frame, &VELDARO_ControllerConfigurationService_Resource::createControllerConfigurationService,
                           [&](const Instance* service) {
                               // The reference table is opened on this frame's storage. Every
                               // helper below reads from this one view.
                               VELDARO_RefTable table(frame.storage().c_str());
                               using Controllers = VELDARO_AffinityGroupController_Resource;
                               Controllers controllers(frame.storage());
                               // One Groups object is handed to every controller build of the
                               // walk, so it persists across all ports and groups.
                               Controllers::Groups texts;
                               const bool groups = Map::eachPort(table, Map::AFFINITY, [&](const Map::Port& port) {
                                   // What the port's controllers share is read once.
                                   Controllers::Port facts;
                                   // The port's shared facts are filled before its groups are
                                   // walked, so every build for this port reuses them.
                                   Controllers::portOf(table, port.name.cm, port.name.ca, port.name.port, facts);
                                   // An affinity group bound to two ports is built and paired
                                   // twice, once per port.
                                   return Map::eachGroup(table, port.map, [&](int affinity) {
                                       auto c = Association_End<VELDARO_AffinityGroupController>::build(
                                           controllers, table, facts, affinity, port.map, &texts);
                                       // A false from serviceWith, meaning a failed build, is
                                       // passed back to eachGroup as this callback's result.
                                       return serviceWith(frame, service, c);
                                   });
                               });
                               VELDARO_LUNMappingController_Resource mappings(frame.storage());
                               // The LUN-mapping controllers are listed only when the affinity
                               // walk succeeded; a failure there short-circuits and skips them.
                               return groups &&
                                      eachListed(mappings,
                                                 &VELDARO_LUNMappingController_Resource::createLUNMappingController,
                                                 [&](VELDARO_LUNMappingController* c) {
                                                     // Both the service and the listed controller are
                                                     // copied into each pair.
                                                     emitDependency(frame, frame.copyEnd(service), frame.copyEnd(c));
                                                     return true;
                                                 });
                           });
    });
}

// The hardware ID management service with every registered host
// identifier (FC/SAS hosts, then iSCSI hosts) and the default identifier.
bool managementIdentifiers(Frame& frame, bool hosts, bool defaults)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return withService(
            frame, &VELDARO_StorageHardwareIDManagementService_Resource::createStorageHardwareIDManagementService,
            [&](const Instance* service) {
                using Resource = VELDARO_StorageHardwareID_Resource;
                VELDARO_RefTable table(frame.storage().c_str());
                Resource identifiers(frame.storage());
                // Each host slot is visited twice, once for WWN and once for iSCSI, in that order.
                for (int kind : {Resource::ID_TYPE_WWN, Resource::ID_TYPE_ISCSI}) {
                    // With hosts false the condition fails at once, so no host identifier is built
                    // and only the default identifier can follow.
                    for (int host = 0; hosts && host < Resource::HOST_TABLE_SIZE; ++host) {
                        // In the WWN pass, a host whose type the table reports as 2 is built as a
                        // SAS identifier instead. For example, host 5 of that type gives
                        // ID_TYPE_SAS then ID_TYPE_ISCSI, and the iSCSI pass never switches type.
                        const int idType =
                            kind == Resource::ID_TYPE_WWN && table.getHostType(host) == 2 ? Resource::ID_TYPE_SAS : kind;
                        auto id = Association_End<VELDARO_StorageHardwareID>::build(identifiers, idType, host);
                        if (!serviceWith(frame, service, id))
                            return false;
                    }
                }
                // Every caller in this file passes true for defaults, so this early return is only
                // reached by other callers.
                if (!defaults)
                    return true;
                VELDARO_DefaultStorageHardwareID_Resource defaultIds(frame.storage());
                // A failing default list fails the request even though the host pairs above were
                // already emitted.
                if (!buildList(defaultIds, &VELDARO_DefaultStorageHardwareID_Resource::createDefaultStorageHardwareID))
                    return false;
                // Only the first default identifier is paired; an empty list emits nothing and
                // still succeeds.
                if (const auto* id = firstListed(defaultIds))
                    emitDependency(frame, frame.copyEnd(service), frame.copyEnd(id));
                return true;
            });
    });
}

// The privilege management service with the privilege of every binding
// (one per slot) and every default privilege.
bool managementPrivileges(Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return withService(frame, &VELDARO_PrivilegeManagementService_Resource::createPrivilegeManagementService,
                           [&](const Instance* service) {
                               VELDARO_RefTable table(frame.storage().c_str());
                               using Privileges = VELDARO_AuthorizedPrivilege_Resource;
                               Privileges privileges(frame.storage());
                               Privileges::Groups texts;
                               const bool bound = Map::eachPort(table, Map::AFFINITY, [&](const Map::Port& port) {
                                   // What the port's privileges share is read once.
                                   const Privileges::Port facts =
                                       privileges.portOf(table, port.name.cm, port.name.ca, port.name.port);
                                   // Each binding yields one (affinity, host) pair, so each
                                   // binding gives one privilege.
                                   return Map::eachBinding(table, port.map, [&](int affinity, int host) {
                                       auto p = Association_End<VELDARO_AuthorizedPrivilege>::build(
                                           privileges, table, facts, affinity, host, port.map, &texts);
                                       return serviceWith(frame, service, p);
                                   });
                               });
                               VELDARO_DefaultAuthorizedPrivilege_Resource defaults(frame.storage());
                               // As with the controllers, the default privileges are listed only
                               // after the bound privileges all succeeded.
                               return bound && eachListed(defaults,
                                                          &VELDARO_DefaultAuthorizedPrivilege_Resource::
                                                              createDefaultAuthorizedPrivilege,
                                                          [&](VELDARO_DefaultAuthorizedPrivilege* p) {
                                                              emitDependency(frame, frame.copyEnd(service), frame.copyEnd(p));
                                                              return true;
                                                          });
                           });
    });
}

// One managed element source with its service: end(service) builds the
// source's own instance.
template <class Resource, class Build>
bool managedByService(Frame& frame, int (Resource::*service)(), Build end)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return withService(frame, service, [&](const Instance* s) {
            // The source's own end is built only once the service exists. With no service
            // instance, end() is never called and nothing is emitted.
            auto built = end();
            return serviceWith(frame, s, built);
        });
    });
}

// The listed element of a builder whose key equals the source's, with the
// service.
template <class Resource, class ListResource>
bool listedByService(Frame& frame, int (Resource::*service)(), int (ListResource::*build)(), const Instance* source,
                     const char* key)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return withService(frame, service, [&](const Instance* s) {
            ListResource listed(frame.storage());
            // The whole list is built even though at most one element is paired.
            if (!buildList(listed, build))
                return false;
            // The element is matched by comparing the named key's text with the same key on the
            // source. When nothing matches, no pair is emitted and the result is still true.
            if (const auto* element = View::withKey(listedOf(listed), key, Common::keyText(source, key)))
                emitDependency(frame, frame.copyEnd(s), frame.copyEnd(element));
            return true;
        });
    });
}

// A disk extent end, read through the caller's view: whole where the
// request may hand it on, its keys alone where it is only ever written as a
// reference.
Extent extentEnd(bool whole, VELDARO_DiskExtent_Resource& extents, int disk, const VELDARO_RefTable& table)
{
    return Extent::with([&](VELDARO_DiskExtent*& out) {
        // createKeys fills only the key properties. That suffices where the extent appears solely
        // as a reference in the written association.
        return whole ? extents.createInstance(out, disk, table) : extents.createKeys(out, disk, table);
    });
}

// The volume of an SLU: the volume of its OLU's first SLU when it belongs
// to one, else the SLU's own.
int volumeSluOf(const VELDARO_RefTable& table, int slu)
{
    const std::uint16_t olu = table.getSluOlun(slu);
    // Every SLU of one OLU maps to the same head SLU. For example, if SLUs 4 and 9 both belong to
    // OLU 3 and View::sluOfOlu gives 4 for it, both resolve to volume 4. An SLU with no OLU is its
    // own volume.
    return olu == Map::NONE ? slu : View::sluOfOlu(table, olu);
}

// Each volume of RAID group rlu (each once) with the extents of the given
// disks.
bool groupVolumesExtents(Frame& frame, const VELDARO_RefTable& table, int rlu, const std::vector<int>& disks)
{
    VELDARO_DiskExtent_Resource extentBuilder(frame.storage());
    std::vector<Extent> extents;
    // Whether far ends are built whole is read once and used for both the extents and the volumes.
    const bool whole = frame.wholeFarEnds();
    // The extents are built before any volume, so a failure aborts before anything is emitted.
    // Disks whose extent is not built are left out.
    for (int disk : disks) {
        Extent e = extentEnd(whole, extentBuilder, disk, table);
        if (e.failed())
            return false;
        if (e.built())
            extents.push_back(std::move(e));
    }
    // A group with no built extent (for example, no member disks) reads no volumes at all.
    if (extents.empty())
        return true;
    Array<std::uint16_t> sluNumbers;
    // The RLU index is turned into its RLU number before the group's SLU numbers are looked up.
    table.getSlunListWithRlu(table.getRluRlun(rlu), sluNumbers);
    VELDARO_StorageVolume_Resource volumes(frame.storage());
    std::set<int> seen;
    for (std::size_t k = 0; k < sluNumbers.size(); ++k) {
        // Each SLU number is mapped back to a table index; -1 means the number is absent.
        const int slu = table.searchSlunFromSluTable(sluNumbers[k]);
        const int head = slu < 0 ? -1 : volumeSluOf(table, slu);
        // Two SLUs of the same OLU share one head. The second insert into seen fails and is
        // skipped, so each volume is emitted once per extent.
        if (head < 0 || !seen.insert(head).second)
            continue;
        Volume volume = volumeEnd(whole, volumes, head, table);
        if (volume.failed())
            return false;
        if (!volume.built())
            continue;
        for (const Extent& e : extents)
            emitDependency(frame, frame.copyEnd(e.get()), frame.copyEnd(volume.get()));
    }
    return true;
}

// The member disks of a RAID group.
std::vector<int> groupDisks(const VELDARO_RefTable& table, int rlu)
{
    // The list is zeroed first so that unused entries hold defined values.
    disk_idx_list_in_rlu list{};
    const int n = RAID_Group_Walk::memberDisks(table, rlu, list);
    // A count of zero or below gives an empty vector, and the caller treats that as a group with
    // no extents.
    return std::vector<int>(list.DiskIdx, list.DiskIdx + (n > 0 ? n : 0));
}

bool extentsVolumes(Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        // Every RLU index up to the table's maximum is walked, including unused ones, which yield
        // no disks.
        for (int rlu = 0; rlu < int(table.getRLUMaxCount()); ++rlu)
            if (!groupVolumesExtents(frame, table, rlu, groupDisks(table, rlu)))
                return false;
        return true;
    });
}

// One disk extent source: its own extent with the volumes of its group.
bool extentVolumes(Frame& frame, int disk)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        // A disk that belongs to no RAID group has no dependency and succeeds with no pairs.
        const int rlu = RAID_Group_Walk::groupOfDisk(table, disk);
        // Only the source disk's own extent is built, and it is paired with every volume of its
        // group.
        return rlu < 0 || groupVolumesExtents(frame, table, rlu, {disk});
    });
}

// One volume source: the volume, built once, with the member disk extents
// of every RAID group its SLUs lie in.
bool volumeExtents(Frame& frame, const VELDARO_RefTable& table, int slu)
{
    Array<int> slus;
    const std::uint16_t olu = table.getSluOlun(slu);
    // A volume spread over an OLU gathers all of that OLU's SLUs. If the OLU lookup or the SLU
    // list fails, the source simply has no pairs.
    if (olu != Map::NONE) {
        const int oluIndex = table.searchOlunFromOluTable(olu);
        if (oluIndex < 0 || table.getSluIndexListInOlu(oluIndex, slus) != 0)
            return true;
    } else {
        slus.append(slu);
    }
    // The source volume is only ever written as a reference: its keys.
    VELDARO_StorageVolume_Resource volumes(frame.storage());
    // The source is keyed by its head SLU, the same volume the enumeration in groupVolumesExtents
    // emits.
    const int volumeSlu = volumeSluOf(table, slu);
    Volume volume =
        Volume::with([&](VELDARO_StorageVolume*& out) { return volumes.createKeys(out, volumeSlu, table); });
    if (volume.failed())
        return false;
    if (!volume.built())
        return true;
    VELDARO_DiskExtent_Resource extents(frame.storage());
    // RAID groups are deduplicated by RLU number. Several SLUs in one group therefore yield that
    // group's extents only once.
    std::set<std::uint16_t> groups;
    for (std::size_t k = 0; k < slus.size(); ++k) {
        const std::uint16_t rlun = table.getSluRlun(slus[k]);
        if (!groups.insert(rlun).second)
            continue;
        // An RLU number with no entry in the RLU table is skipped.
        const int rlu = table.searchRlunFromRluTable(rlun);
        if (rlu < 0)
            continue;
        for (int disk : groupDisks(table, rlu)) {
            Extent e = extentEnd(frame.wholeFarEnds(), extents, disk, table);
            if (e.failed())
                return false;
            // The extent is the far end: the volume is copied by its keys.
            if (e.built())
                emitDependency(frame, e.release(), frame.copyNear(volume.get()));
        }
    }
    return true;
}

// The two pool kinds thin volumes live in.
template <class Pool, class Resource>
struct Pool_Kind {
    // The table method that fills the RLU indexes making up the pool at a given pool index.
    int (VELDARO_RefTable::*rlus)(int, Array<int>&) const;
    // The table method that tells whether an RLU index is in this pool kind's mode.
    bool (VELDARO_RefTable::*inMode)(int) const;
};
// The thin provisioning pool kind's two table readers.
const Pool_Kind<VELDARO_ThinProvisioningPool, VELDARO_ThinProvisioningPool_Resource> THIN_POOL{
    &VELDARO_RefTable::getRluIndexListInThinPro, &VELDARO_RefTable::isThinproPoolInRluMode};
// The Layerix sub-pool kind's two table readers.
const Pool_Kind<VELDARO_LayerixSubPool, VELDARO_LayerixSubPool_Resource> SUB_POOL{
    &VELDARO_RefTable::getRluIndexListInLayerixSubPool, &VELDARO_RefTable::isLayerixSubPoolInRluMode};

// Each pool of the kind (only `only` when it is >= 0) with the thin
// volumes of its RAID groups.
template <class Pool, class Resource>
bool poolsVolumes(Frame& frame, const Pool_Kind<Pool, Resource>& kind, int only)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        Resource pools(frame.storage());
        VELDARO_StorageVolume_Resource volumes(frame.storage());
        // Both kinds bound their index range by Table_Entries::THIN_POOLS. A request for one pool
        // narrows the range to that index alone.
        const Index_Range range = only >= 0 ? Index_Range::one(only, Table_Entries::THIN_POOLS)
                                            : Index_Range::all(Table_Entries::THIN_POOLS);
        // Each pool in the range is built and handed here with its index. Returning false from the
        // callback signals a failed volume build.
        return eachEnd<Pool>(pools, range, [&](Association_End<Pool>& pool, int index) {
            Array<int> rlus;
            (table.*kind.rlus)(index, rlus);
            for (std::size_t k = 0; k < rlus.size(); ++k) {
                for (int s = 0; s < int(table.getRluSluCount(rlus[k])); ++s) {
                    const std::uint16_t number = table.getRluSlun(rlus[k], s);
                    // Map::NONE marks an empty SLU slot in the group; it becomes -1 and is skipped
                    // along with non-thin volumes.
                    const int slu = number == Map::NONE ? -1 : table.searchSlunFromSluTable(number);
                    if (slu < 0 || table.getLuType(slu) != THIN_VOLUME)
                        continue;
                    // This volumeEnd takes the frame itself, not the precomputed whole flag that
                    // groupVolumesExtents passes.
                    Volume volume = volumeEnd(frame, volumes, slu, table);
                    if (volume.failed())
                        return false;
                    if (volume.built())
                        emitDependency(frame, frame.copyEnd(pool.get()), volume.release());
                }
            }
            return true;
        });
    });
}

// One thin volume source with the pool of the kind its RAID group is in.
template <class Pool, class Resource>
bool volumePool(Frame& frame, const VELDARO_RefTable& table, const Pool_Kind<Pool, Resource>& kind, int slu)
{
    const int rlu = table.searchRlunFromRluTable(table.getSluRlun(slu));
    // If the volume's group is missing or not in this kind's mode, this kind has no pool for it
    // and the call succeeds with no pair.
    if (rlu < 0 || !(table.*kind.inMode)(rlu))
        return true;
    const std::uint16_t number = table.getRluPoolNumber(rlu);
    // Both kinds look their pool number up in the same TPP table.
    const int index = number == Map::NONE ? -1 : table.searchPoolNoFromTppTable(number);
    if (index < 0)
        return true;
    VELDARO_StorageVolume_Resource volumes(frame.storage());
    // The volume is built before the pool. Either failing returns false, and a pair is written
    // only when both were built.
    Volume volume = Volume::build(volumes, slu);
    if (volume.failed())
        return false;
    auto pool = Association_End<Pool>::build(Resource(frame.storage()), index);
    if (pool.failed())
        return false;
    if (volume.built() && pool.built())
        emitDependency(frame, pool.release(), volume.release());
    return true;
}

bool volumeDependencies(Frame& frame, const Instance* source)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // The source volume is identified by its DeviceID. A missing or unparsable key gives no
        // pairs rather than an error.
        const char* key = Common::keyText(source, "DeviceID");
        std::uint8_t type = 0;
        std::uint16_t number = 0;
        if (!key || !VELDARO_StorageVolume_Resource::divide_DeviceID(key, &type, &number))
            return true;
        VELDARO_RefTable table(frame.storage().c_str());
        // Type and number together locate the SLU; a volume absent from the SLU table has no
        // dependencies.
        const int slu = table.searchLunByLuTypeFromSluTable(type, number);
        if (slu < 0)
            return true;
        // The disk extents come first. A failure there skips the pool lookups.
        if (!volumeExtents(frame, table, slu))
            return false;
        // Only thin volumes are paired with pools. The sub-pool is tried only after the thin-pool
        // step succeeded.
        return type != THIN_VOLUME || (volumePool(frame, table, THIN_POOL, slu) && volumePool(frame, table, SUB_POOL, slu));
    });
}

// The privilege a privilege source names, as built from the tables.
Association_End<VELDARO_AuthorizedPrivilege> privilegeOf(Frame& frame, const Instance* source)
{
    VELDARO_RefTable table(frame.storage().c_str());
    View::Binding b;
    if (!View::privilegeOf(table, source, b))
        return Association_End<VELDARO_AuthorizedPrivilege>::nothing();
    return Association_End<VELDARO_AuthorizedPrivilege>::build(VELDARO_AuthorizedPrivilege_Resource(frame.storage()),
                                                                b.affinity, b.port.cm, b.port.ca, b.port.port, b.host);
}

// The identifier a hardware ID source names, as built from the tables.
Association_End<VELDARO_StorageHardwareID> identifierOf(Frame& frame, const Instance* source)
{
    VELDARO_RefTable table(frame.storage().c_str());
    View::Binding b;
    if (!View::identifierOf(table, source, b))
        return Association_End<VELDARO_StorageHardwareID>::nothing();
    // The identifier is built from (idType, host), the same pair of arguments the enumeration in
    // managementIdentifiers uses.
    return Association_End<VELDARO_StorageHardwareID>::build(VELDARO_StorageHardwareID_Resource(frame.storage()),
                                                              b.idType, b.host);
}

// The controller an affinity-group controller source names.
Association_End<VELDARO_AffinityGroupController> controllerOf(Frame& frame, const Instance* source)
{
    VELDARO_RefTable table(frame.storage().c_str());
    View::Binding b;
    if (!View::controllerOf(table, source, b))
        return Association_End<VELDARO_AffinityGroupController>::nothing();
    return Association_End<VELDARO_AffinityGroupController>::build(
        VELDARO_AffinityGroupController_Resource(frame.storage()), b.affinity, b.port.cm, b.port.ca, b.port.port);
}

using CCS = VELDARO_ControllerConfigurationService_Resource;
using SHIMS = VELDARO_StorageHardwareIDManagementService_Resource;
using PMS = VELDARO_PrivilegeManagementService_Resource;

int tppIndex(const VELDARO_RefTable& table, const Instance* source, bool (*divide)(const char*, std::uint16_t*))
{
    const char* key = Common::keyText(source, "InstanceID");
    std::uint16_t pool = 0;
    // A missing or unparsable InstanceID gives -1; otherwise the parsed pool number is looked up
    // in the TPP table.
    return key && divide(key, &pool) ? table.searchPoolNoFromTppTable(pool) : -1;
}

// Each route gives the source's class, how it is keyed, an optional function turning the source
// into a table index, and the handler. Service sources get all their managed elements; element
// sources get their one service.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_ControllerConfigurationService::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance*, int) { return configurationControllers(frame); }},
    {&VELDARO_StorageHardwareIDManagementService::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance*, int) { return managementIdentifiers(frame, true, true); }},
    {&VELDARO_PrivilegeManagementService::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance*, int) { return managementPrivileges(frame); }},
    {&VELDARO_AffinityGroupController::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         return managedByService(frame, &CCS::createControllerConfigurationService,
                                 [&] { return controllerOf(frame, source); });
     }},
    {&VELDARO_LUNMappingController::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) {
         // A LUN-mapping controller source is matched against the listed controllers by its
         // DeviceID.
         return listedByService(frame, &CCS::createControllerConfigurationService,
                                &VELDARO_LUNMappingController_Resource::createLUNMappingController, source, "DeviceID");
     }},
    {&VELDARO_StorageHardwareID::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) {
         return managedByService(frame, &SHIMS::createStorageHardwareIDManagementService,
                                 [&] { return identifierOf(frame, source); });
     }},
    {&VELDARO_AuthorizedPrivilege::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) {
         return managedByService(frame, &PMS::createPrivilegeManagementService,
                                 [&] { return privilegeOf(frame, source); });
     }},
    {&VELDARO_DiskExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_DiskExtent_Resource::divide_DeviceID, &VELDARO_RefTable::searchPlunFromDiskTable,
                   Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int disk) { return extentVolumes(frame, disk); }},
    {&VELDARO_StorageVolume::static_meta_class, Common::BY_SYSTEM_NAME, nullptr,
     [](Frame& frame, const Instance* source, int) { return volumeDependencies(frame, source); }},
    {&VELDARO_DefaultStorageHardwareID::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) {
         // Default identifiers are matched by InstanceID against the listed defaults.
         return listedByService(frame, &SHIMS::createStorageHardwareIDManagementService,
                                &VELDARO_DefaultStorageHardwareID_Resource::createDefaultStorageHardwareID, source,
                                "InstanceID");
     }},
    {&VELDARO_DefaultAuthorizedPrivilege::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) {
         return listedByService(frame, &PMS::createPrivilegeManagementService,
                                &VELDARO_DefaultAuthorizedPrivilege_Resource::createDefaultAuthorizedPrivilege, source,
                                "InstanceID");
     }},
    {&VELDARO_ThinProvisioningPool::static_meta_class, Common::BY_INSTANCE_ID,
     [](const VELDARO_RefTable& table, const Instance* source) {
         return tppIndex(table, source, &VELDARO_ThinProvisioningPool_Resource::divide_InstanceID);
     },
     [](Frame& frame, const Instance*, int pool) { return poolsVolumes(frame, THIN_POOL, pool); }},
    {&VELDARO_LayerixSubPool::static_meta_class, Common::BY_INSTANCE_ID,
     [](const VELDARO_RefTable& table, const Instance* source) {
         // Sub-pool keys are resolved through the same TPP table as thin pools, only with their
         // own divider.
         return tppIndex(table, source, &VELDARO_LayerixSubPool_Resource::divide_InstanceID);
     },
     [](Frame& frame, const Instance*, int pool) { return poolsVolumes(frame, SUB_POOL, pool); }},
};

}  // namespace

CIM_ConcreteDependency_Provider::CIM_ConcreteDependency_Provider() {}
CIM_ConcreteDependency_Provider::~CIM_ConcreteDependency_Provider() {}

bool CIM_ConcreteDependency_Provider::_enumPairs()
{
    // The walks run in this order and the first false stops the rest. Passing -1 makes both pool
    // walks cover every pool.
    return configurationControllers(*this) && managementIdentifiers(*this, true, true) &&
           managementPrivileges(*this) && extentsVolumes(*this) && poolsVolumes(*this, THIN_POOL, -1) &&
           poolsVolumes(*this, SUB_POOL, -1);
}

// The source is dispatched through ROUTES by its class.
int CIM_ConcreteDependency_Provider::_request(const Instance* source) { return route(source, ROUTES); }

}  // namespace cimple
