// Which storage extent is built on which, from the disks up through RAID
// groups, mirrored pairs, free space, concatenations, snapshot data, thin
// pools and tiering pools to the volumes.

#include "CIM_BasedOn_Provider.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "Association_End.h"
#include "ByteOrder.h"
#include "CIM_BasedOn.h"
#include "Indexed_End_Builder.h"
#include "Fixed_End_Walk.h"
#include "Free_Extent_List.h"
#include "Key_Index.h"
#include "RAID_Group_Walk.h"
#include "SMIS_CMTAccess.h"
#include "SMIS_TraceLog.h"
#include "Table_Entries.h"
#include "VELDARO_ConcatenatedExtent_Resource.h"
#include "VELDARO_DiskExtent_Resource.h"
#include "VELDARO_FreeExtent_Resource.h"
#include "VELDARO_LayerixExtent_Resource.h"
#include "VELDARO_LayerixSubExtent_Resource.h"
#include "VELDARO_MirroredExtent_Resource.h"
#include "VELDARO_PartOfConcatenatedExtent_Resource.h"
#include "VELDARO_RAIDCompositeExtent_Resource.h"
#include "VELDARO_SDPVExtent_Resource.h"
#include "VELDARO_SnapDataCompositeExtent_Resource.h"
#include "VELDARO_StorageVolume_Resource.h"
#include "Volume_End.h"
#include "VELDARO_ThinProvisioningExtent_Resource.h"
#include "VELDARO_ThinProvisioningFreeExtent_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;
using Group = RAID_Group_Walk;

// Caps how many sub-pool numbers of a tiering pool are read, whatever count the table reports.
constexpr int LXRP_SUB_POOL_SLOTS = 5;
// The byte count of one MiB, used to turn the MiB sizes of allocation records into byte addresses.
constexpr std::uint64_t MIB = 1048576;

// LU type codes.
constexpr std::uint8_t LU_VOL = 1;
constexpr std::uint8_t LU_MLU = 2;
constexpr std::uint8_t LU_MVV = 3;
constexpr std::uint8_t LU_SDV = 4;
constexpr std::uint8_t LU_SDP = 7;
constexpr std::uint8_t LU_TPPV = 8;
constexpr std::uint8_t LU_TPPC = 9;
constexpr std::uint8_t LU_LXV = 11;
constexpr std::uint8_t LU_WSV = 13;

// A null property counts as 0, so a missing block count or address gives addresses based at zero
// instead of failing.
std::uint64_t valueOf(const Property<uint64>& p)
{
    return p.null ? 0 : p.value;
}

// Logged when an SLU index is named by the concatenation or group lists but its
// PartOfConcatenatedExtent cannot be built; the caller then fails the request.
void logNoPart(int slu)
{
    SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE,
                                 "Table access conflict - Can't create PartOfConcatenatedExtent by "
                                 "searched SLU Index: %d",
                                 slu);
}

// Logged when an RLU index from the table's own links yields no RAIDCompositeExtent; the caller
// then fails the request.
void logNoComposite(int rlu)
{
    SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE,
                                 "Table access conflict - Can't create "
                                 "RAIDCompositeExtent by searched RLU Index: %d",
                                 rlu);
}

// ---- the ends and the walk every row shares ----

// An end class with the Resource that builds it; make(frame, args...) is
// a builder of the end at the given table indexes, for onePair.
template <class T, class R>
struct End_Of {
    using Model = T;
    using Resource = R;
    // The returned builder copies the indexes but refers to frame, so it must run while frame
    // lives. Each call constructs a new Resource on the frame's storage.
    template <class... Args>
    static auto make(Frame& frame, Args... args)
    {
        return [&frame, args...] { return Association_End<T>::build(R(frame.storage()), args...); };
    }
};
using CompositeEnd = End_Of<VELDARO_RAIDCompositeExtent, VELDARO_RAIDCompositeExtent_Resource>;
using DiskEnd = End_Of<VELDARO_DiskExtent, VELDARO_DiskExtent_Resource>;
using MirrorEnd = End_Of<VELDARO_MirroredExtent, VELDARO_MirroredExtent_Resource>;
using VolumeEnd = End_Of<VELDARO_StorageVolume, VELDARO_StorageVolume_Resource>;
using PartEnd = End_Of<VELDARO_PartOfConcatenatedExtent, VELDARO_PartOfConcatenatedExtent_Resource>;
using ConcatenationEnd = End_Of<VELDARO_ConcatenatedExtent, VELDARO_ConcatenatedExtent_Resource>;
using SdpvEnd = End_Of<VELDARO_SDPVExtent, VELDARO_SDPVExtent_Resource>;
using ThinPoolEnd = End_Of<VELDARO_ThinProvisioningExtent, VELDARO_ThinProvisioningExtent_Resource>;
using ThinFreeEnd = End_Of<VELDARO_ThinProvisioningFreeExtent, VELDARO_ThinProvisioningFreeExtent_Resource>;
using TieringPoolEnd = End_Of<VELDARO_LayerixExtent, VELDARO_LayerixExtent_Resource>;
using SubPoolEnd = End_Of<VELDARO_LayerixSubExtent, VELDARO_LayerixSubExtent_Resource>;

// How many entries of a table a walk covers.
using Count = int (*)(const VELDARO_RefTable&);
// Captureless lambdas convert to the Count function pointer; the two table-wide maxima are read
// per call from the table image.
constexpr Count GROUPS = [](const VELDARO_RefTable& t) { return static_cast<int>(t.getRLUMaxCount()); };
constexpr Count CONCATENATIONS = [](const VELDARO_RefTable& t) { return static_cast<int>(t.getOLUMaxCount()); };
constexpr Count THIN_POOLS = [](const VELDARO_RefTable&) { return Table_Entries::THIN_POOLS; };
constexpr Count TIERING_POOLS = [](const VELDARO_RefTable&) { return Table_Entries::LAYERIX_POOLS; };

// A filter that admits every index, for rows that pair every entry with an instance.
constexpr auto EVERY = [](const VELDARO_RefTable&, int) { return true; };

// Runs body(table) with the request's array's table, under the builder's
// guard.
template <class Body>
bool withTable(Frame& frame, Body body)
{
    // A new VELDARO_RefTable is opened from the storage name on each call, and the body only ever
    // sees it as const.
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        return body(static_cast<const VELDARO_RefTable&>(table));
    });
}

// The walk of the rows: for each index of the request's range over
// count(table) entries that wanted(table, index) passes, the end of class
// E::Model built there goes to body(table, end, index). A failed end or a
// false body fails the walk; an index without an instance is passed over.
template <class E, class Wanted, class Body>
bool eachOf(Frame& frame, int entry, Count count, Wanted wanted, Body body)
{
    using T = typename E::Model;
    // The Resource lives for the whole walk, so every index is built through the same one.
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        typename E::Resource resource(frame.storage());
        return eachEnd<T>(
            frame.walk(entry, count(table)),
            [&](int i) {
                // An index that the filter rejects yields nothing(), which eachEnd passes over in
                // the same way as an unused entry.
                return wanted(table, i) ? Association_End<T>::build(resource, i) : Association_End<T>::nothing();
            },
            [&](Association_End<T>& end, int i) { return body(table, end, i); });
    });
}

// What a request about one pair answers when an end is not there: nothing
// (the entry is not in use), or, where the other end's entry names it, a
// table conflict that is logged and fails the request.
struct Missing {
    // With conflict null, a missing end only means the entry is not in use; with it set,
    // conflict(index) is called to log before the request fails.
    void (*conflict)(int) = nullptr;
    int index = 0;
};
// A missing end under NOTHING is simply skipped.
constexpr Missing NOTHING{};

// Called only for an end that is not built. A failed end returns false, a conflict is logged and
// returns false, and a plain absence returns true.
template <class T>
bool unbuilt(const Association_End<T>& end, Missing missing)
{
    // A build error outranks the conflict check, so it is never logged as a table conflict.
    if (end.failed())
        return false;
    if (missing.conflict) {
        missing.conflict(missing.index);
        return false;
    }
    return true;
}

// A built end with the end that second() builds: place(first, second)
// emits the pair.
template <class First, class Second, class Place>
bool thenPair(First& first, Second second, Missing noSecond, Place place)
{
    // second() runs only after the first end is built, so the two builds never run in the opposite
    // order.
    auto other = second();
    if (!other.built())
        return unbuilt(other, noSecond);
    // place receives both ends by reference and takes from them what the association needs.
    place(first, other);
    return true;
}

// The one pair a request about one end asks for: first() is built, then
// second(), and place(first, second) emits them.
template <class First, class Second, class Place>
bool onePair(First first, Missing noFirst, Second second, Missing noSecond, Place place)
{
    // A first end that is not built gives unbuilt(end, noFirst) without building the second end at
    // all.
    auto end = first();
    return end.built() ? thenPair(end, second, noSecond, place) : unbuilt(end, noFirst);
}

// ---- the emitter ----

// The association of the lower extent (antecedent) and the extent built on
// it: place fills its order and addresses (an address of NO_VALUE stays
// null), emitWith emits it with set(association) as the filler.
void place(CIM_BasedOn& a, std::uint16_t order, std::uint64_t start, std::uint64_t end)
{
    // The order is always written, even when both addresses stay null.
    a.OrderIndex.set(order);
    Common::setUnlessNoValue(a.StartingAddress, start);
    Common::setUnlessNoValue(a.EndingAddress, end);
}

// The antecedent is the lower extent and the dependent is the extent built on it; set fills the
// association before it is emitted.
template <class Set>
void emitWith(Frame& frame, Instance* antecedent, Instance* dependent, Set set)
{
    frame.emit<CIM_BasedOn>(antecedent, dependent, frame.otherEnd(antecedent, dependent), true, set);
}

void emit(Frame& frame, Instance* antecedent, Instance* dependent, std::uint16_t order, std::uint64_t start,
          std::uint64_t end)
{
    emitWith(frame, antecedent, dependent, [&](CIM_BasedOn& a) { place(a, order, start, end); });
}

// The fixed end (kept) with each member of class T that build(k) gives for
// k < count, the fixed end standing as antecedent (Fixed::FIRST) or as
// dependent (Fixed::SECOND); set(association, member, number, k) fills the
// order and addresses, number counting from 1 the members built.
template <class T, class Build, class Set>
bool membersOf(Frame& frame, const Instance* fixed, Fixed_End_Walk::Fixed at, int count, Build build, Set set)
{
    // The walk covers indexes 0 to count-1. Members build(k) does not build take no number, so the
    // numbers of the built ones stay contiguous.
    return Fixed_End_Walk::numbered<CIM_BasedOn, T>(frame, fixed, at, Index_Range::all(count),
                                                    Fixed_End_Walk::Far::OTHER_END, true, build, set);
}

// ---- rows 1 and 2: disks under RAID1 composites and mirrored pairs ----

void placeDisk(CIM_BasedOn& a, const VELDARO_DiskExtent& disk, std::uint16_t order)
{
    // The disk's extent runs from byte 0 to the last byte of its block count, and a null count is
    // read as 0.
    place(a, order, 0, Common::lastByte(valueOf(disk.BlockCount)));
}

// The composite (kept) with each disk build(k) gives for k < count,
// numbered from 1 among the disks built, each from byte 0 to its last byte.
template <class Build>
bool disksUnder(Frame& frame, const Instance* composite, int count, Build build)
{
    // The composite stays fixed in the dependent position, and each disk is the antecedent.
    return membersOf<VELDARO_DiskExtent>(
        frame, composite, Fixed_End_Walk::Fixed::SECOND, count, build,
        [](CIM_BasedOn& a, const VELDARO_DiskExtent& disk, std::uint16_t order, int) { placeDisk(a, disk, order); });
}

// The disk (antecedent) with the extent of its group at its place there.
template <class Whole>
void emitDisk(Frame& frame, Association_End<VELDARO_DiskExtent>& disk, Whole& whole, std::uint16_t order)
{
    // The reference is taken before release(), so that placeDisk can still read the disk's block
    // count while the association fills.
    const VELDARO_DiskExtent& member = *disk;
    emitWith(frame, disk.release(), whole.release(), [&](CIM_BasedOn& a) { placeDisk(a, member, order); });
}

// Pairs disks with composites only for RAID groups in use at RAID1; RAID1+0 disks are related to
// their mirrored pairs instead.
bool disksOfMirrorGroups(Frame& frame, int rluEntry)
{
    return eachOf<CompositeEnd>(
        frame, rluEntry, GROUPS,
        [](const VELDARO_RefTable& table, int rlu) {
            return !Group::isFree(table, rlu) && table.getRaidLevel(rlu) == Group::RAID1;
        },
        [&](const VELDARO_RefTable& table, auto& composite, int rlu) {
            disk_idx_list_in_rlu list{};
            // memberDisks fills list.DiskIdx and returns how many entries are valid; only those n
            // are read.
            const int n = Group::memberDisks(table, rlu, list);
            VELDARO_DiskExtent_Resource disks(frame.storage());
            return disksUnder(frame, composite.get(), n, [&](int k) {
                return Association_End<VELDARO_DiskExtent>::build(disks, static_cast<int>(list.DiskIdx[k]));
            });
        });
}

// The request for one disk walks its group's member list and never scans every group.
bool diskOfMirrorGroup(Frame& frame, int disk)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        const int rlu = Group::groupOfDisk(table, disk);
        // A disk with no group, or with a group at another RAID level, succeeds with no pair.
        if (rlu < 0 || table.getRaidLevel(rlu) != Group::RAID1)
            return true;
        disk_idx_list_in_rlu list{};
        const int n = Group::memberDisks(table, rlu, list);
        // The disk's order is its position in the group's member list, plus one; the third listed
        // disk, for example, gets order 3.
        const auto* at = std::find(list.DiskIdx, list.DiskIdx + n, static_cast<std::uint32_t>(disk));
        if (at == list.DiskIdx + n)
            return true;
        // The composite is named by the disk's own group link, so a composite that fails to build
        // is logged as a conflict. A disk that is not built gives nothing.
        return onePair(CompositeEnd::make(frame, rlu), Missing{logNoComposite, rlu}, DiskEnd::make(frame, disk),
                       NOTHING, [&](auto& composite, auto& member) {
                           emitDisk(frame, member, composite, static_cast<std::uint16_t>(at - list.DiskIdx + 1));
                       });
    });
}

// The disks of one mirrored pair (DLU) of a RAID1+0 group.
bool disksOfMirroredPair(Frame& frame, const VELDARO_RefTable& table, int rlu, int dlu)
{
    // The pair is built and checked before any disk, and an unbuilt pair gives nothing.
    auto mirror = MirrorEnd::make(frame, rlu, dlu)();
    if (!mirror.built())
        return unbuilt(mirror, NOTHING);
    VELDARO_DiskExtent_Resource disks(frame.storage());
    // Every one of the DISK_SLOTS slots of the DLU is tried; slots without a disk give nothing and
    // take no number.
    return disksUnder(frame, mirror.get(), Group::DISK_SLOTS, [&](int slot) {
        const int disk = Group::slotDisk(table, dlu, slot);
        return disk < 0 ? Association_End<VELDARO_DiskExtent>::nothing()
                        : Association_End<VELDARO_DiskExtent>::build(disks, disk);
    });
}

// This walk is written by hand because one RAID1+0 group contributes several mirrored pairs, one
// for each member DLU.
bool disksOfMirroredPairs(Frame& frame, int rluEntry)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        const auto range = frame.walk(rluEntry, GROUPS(table));
        for (int rlu = range.begin; rlu < range.end; ++rlu) {
            if (Group::isFree(table, rlu) || table.getRaidLevel(rlu) != Group::RAID10)
                continue;
            const int members = Group::memberCount(table, rlu);
            for (int j = 0; j < members; ++j) {
                const int dlu = Group::memberDlu(table, rlu, j);
                // A member with no DLU entry (dlu < 0) is skipped, and the first pair that fails
                // ends the whole walk.
                if (dlu >= 0 && !disksOfMirroredPair(frame, table, rlu, dlu))
                    return false;
            }
        }
        return true;
    });
}

// The RLU index of a disk's RAID1+0 group (-1 for none), with its DLU.
int mirroredGroupOf(const VELDARO_RefTable& table, int disk, int& dlu)
{
    // The link runs from the disk's DLU number to the DLU index, then from that DLU's RLU number
    // to the RLU index. dlu is written even when the function returns -1.
    dlu = table.searchDlunFromDluTable(table.getDiskDlun(disk));
    const int rlu = dlu < 0 ? -1 : table.searchRlunFromRluTable(table.getDluRlun(dlu));
    // Any link that breaks, or a group that is not RAID1+0, gives -1.
    return rlu < 0 || table.getRaidLevel(rlu) != Group::RAID10 ? -1 : rlu;
}

// The mirrored pair of a disk with every disk of it (a mirrored extent
// source names the pair by one of its disks).
bool disksOfMirroredPairOfDisk(Frame& frame, int disk)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        int dlu = -1;
        const int rlu = mirroredGroupOf(table, disk, dlu);
        // A disk outside any RAID1+0 group, or one in a free group, succeeds with nothing.
        return rlu < 0 || Group::isFree(table, rlu) || disksOfMirroredPair(frame, table, rlu, dlu);
    });
}

bool diskOfMirroredPair(Frame& frame, int disk)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        int dlu = -1;
        const int rlu = mirroredGroupOf(table, disk, dlu);
        if (rlu < 0)
            return true;
        // The disk's place is the first DLU slot that uses its PLU number, plus one; a disk found
        // in slot 1, for example, gets order 2.
        const std::uint16_t plun = table.getDiskPlun(disk);
        int place = 0;
        for (int slot = 0; slot < Group::DISK_SLOTS && place == 0; ++slot)
            if (table.getDluUsePlu(dlu, slot) == plun)
                place = slot + 1;
        // A disk that no slot of its DLU uses (place still 0) gives no pair.
        return place == 0 || onePair(MirrorEnd::make(frame, rlu, dlu), NOTHING, DiskEnd::make(frame, disk), NOTHING,
                                     [&](auto& mirror, auto& member) {
                                         emitDisk(frame, member, mirror, static_cast<std::uint16_t>(place));
                                     });
    });
}

// ---- row 3: free areas of the RAID groups ----

void emitFree(Frame& frame, Instance* composite, VELDARO_FreeExtent* free, std::uint16_t order)
{
    // The start is used directly as a byte address, and the end adds the last byte of the
    // consumable blocks to it.
    const std::uint64_t start = valueOf(free->StartingAddress);
    const std::uint64_t end = Common::lastByte(valueOf(free->ConsumableBlocks)) + start;
    emit(frame, composite, free, order, start, end);
}

// The free extents of each group in the request's range are listed in place order; a group's
// composite is copied for each free extent, because one composite serves them all.
bool freeOfGroups(Frame& frame, int rluEntry)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        VELDARO_RAIDCompositeExtent_Resource composites(frame.storage());
        VELDARO_FreeExtent_Resource frees(frame.storage());
        return Free_Extent_List::eachGroup<VELDARO_RAIDCompositeExtent>(
            composites, frees, frame.walk(rluEntry, GROUPS(table)),
            [&](auto& composite, VELDARO_FreeExtent* free, std::size_t place) {
                // An empty place in a group's list emits nothing but still counts toward the order
                // of the places after it.
                if (free)
                    emitFree(frame, composite.copy(), free, static_cast<std::uint16_t>(place + 1));
            });
    });
}

// place is the free extent's position in its group's list, and the order emitted is place + 1.
bool freeOfGroup(Frame& frame, int rlu, int place)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        Free_Extent_List extents;
        VELDARO_FreeExtent_Resource frees(frame.storage());
        // A list that cannot be built fails the request; a place out of range or empty succeeds
        // with nothing.
        if (!extents.build(frees, rlu))
            return false;
        if (place < 0 || static_cast<std::size_t>(place) >= extents.size() || !extents.at(place))
            return true;
        // take(place) hands that extent over from the list to the end, and the composite is named
        // by the free extent's group, so a missing composite is a conflict.
        return onePair(
            CompositeEnd::make(frame, rlu), Missing{logNoComposite, rlu},
            [&] { return Association_End<VELDARO_FreeExtent>::of(extents.take(place)); }, NOTHING,
            [&](auto& composite, auto& free) {
                emitFree(frame, composite.release(), free.release(), static_cast<std::uint16_t>(place + 1));
            });
    });
}

// ---- volume lists of an RLU ----

enum class Slu_List { VOLUMES, CONCATENATION_MEMBERS, SNAP_DATA };

// The SLU indexes of the slices of RAID group rlu that the row relates, in
// list order: body(slu) for each; false from body stops the walk.
template <class Body>
void eachOfSluList(const VELDARO_RefTable& table, int rlu, Slu_List which, Body body)
{
    // The group's SLU numbers come from its RLU number; each is then turned into an SLU index, and
    // numbers without an entry are skipped.
    Array<std::uint16_t> numbers;
    table.getSlunListWithRlu(table.getRluRlun(rlu), numbers);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int slu = table.searchSlunFromSluTable(numbers[i]);
        if (slu < 0)
            continue;
        const std::uint8_t type = table.getLuType(slu);
        // A slice counts as concatenated only when its OLU entry exists; a slice without an OLU
        // entry fails both tests.
        auto concatenated = [&](bool wanted) {
            const int olu = table.searchOlunFromOluTable(table.getSluOlun(slu));
            return olu >= 0 && table.isConcatenatedLogicalVolume(olu) == wanted;
        };
        bool keep = false;
        switch (which) {
        case Slu_List::VOLUMES:
            // MLU and TPPV slices are always kept; VOL, MVV, SDV and WSV slices are kept only when
            // their OLU entry exists and is not concatenated.
            keep = type == LU_MLU || type == LU_TPPV ||
                   ((type == LU_VOL || type == LU_MVV || type == LU_SDV || type == LU_WSV) && concatenated(false));
            break;
        case Slu_List::CONCATENATION_MEMBERS:
            // Any LU type counts here, provided its OLU entry is a concatenated volume.
            keep = concatenated(true);
            break;
        case Slu_List::SNAP_DATA:
            keep = type == LU_SDP;
            break;
        }
        // A kept slice whose body returns false ends the list; slices that are not kept are
        // skipped without any call.
        if (keep && !body(slu))
            return;
    }
}

// The same as a list.
std::vector<int> sluList(const VELDARO_RefTable& table, int rlu, Slu_List which)
{
    // Collects the whole list, so that membersOf can address it by position.
    std::vector<int> out;
    eachOfSluList(table, rlu, which, [&](int slu) {
        out.push_back(slu);
        return true;
    });
    return out;
}

// The place of SLU entry slu in its group's list (-1: not in it); the list
// is read only up to it.
int placeInSluList(const VELDARO_RefTable& table, int rlu, Slu_List which, int slu)
{
    // place counts only the kept slices. If the kept list is [4, 9, 12] and slu is 9, the result
    // is 1, and placeSlice then gives order 2.
    int at = -1, place = 0;
    eachOfSluList(table, rlu, which, [&](int listed) {
        if (listed == slu) {
            at = place;
            return false;
        }
        ++place;
        return true;
    });
    return at;
}

// ---- rows 4, 5 and 8: slices of the RAID groups ----

// A slice at place k of its group's list, addressed in the group.
void placeSlice(CIM_BasedOn& a, const VELDARO_RefTable& table, int slu, std::size_t k)
{
    // getSluStartRlba is a block number within the group, so the starting byte is that number
    // multiplied by Common::BLOCK_SIZE.
    const std::uint64_t start = table.getSluStartRlba(slu);
    place(a, static_cast<std::uint16_t>(k + 1), start * Common::BLOCK_SIZE,
          Common::lastByte(start + table.getSlbaCount(slu)));
}

// Shared by the volume, concatenation-member and snapshot-data rows; SliceEnd decides which extent
// class stands for each slice.
template <class SliceEnd>
bool slicesOfGroups(Frame& frame, int rluEntry, Slu_List which)
{
    using T = typename SliceEnd::Model;
    // Groups are not filtered here; a group that yields no composite is passed over by eachOf.
    return eachOf<CompositeEnd>(
        frame, rluEntry, GROUPS, EVERY, [&](const VELDARO_RefTable& table, auto& composite, int rlu) {
            const std::vector<int> list = sluList(table, rlu, which);
            typename SliceEnd::Resource slices(frame.storage());
            // The slices are only placed by their entries: built on the
            // walk's view, by their keys where only written as references.
            Indexed_End_Builder<T, typename SliceEnd::Resource> sliceEnds(frame, slices);
            // The composite is the fixed antecedent. Each slice's order comes from its list
            // position k, not from the number of slices built, so it matches placeInSluList.
            return membersOf<T>(
                frame, composite.get(), Fixed_End_Walk::Fixed::FIRST, static_cast<int>(list.size()),
                [&](int k) { return sliceEnds.on(table, list[k]); },
                [&](CIM_BasedOn& a, const T&, std::uint16_t, int k) {
                    placeSlice(a, table, list[k], static_cast<std::size_t>(k));
                });
        });
}

// The slice a request is about: a source volume is only ever written as a
// reference, so it is built by its keys on the request's view.
template <class SliceEnd>
auto sourceSlice(Frame& frame, const VELDARO_RefTable& table, int slu)
{
    // The branch is chosen at compile time, so only the volume row builds a StorageVolume by its
    // keys.
    if constexpr (std::is_same_v<SliceEnd, VolumeEnd>)
        return [&frame, &table, slu] {
            return Association_End<VELDARO_StorageVolume>::with([&](VELDARO_StorageVolume*& out) {
                return VELDARO_StorageVolume_Resource(frame.storage()).createKeys(out, slu, table);
            });
        };
    else
        return SliceEnd::make(frame, slu);
}

// The group's composite as the far end of a request about one of its
// slices: by its keys where the request writes it as a reference only.
auto farComposite(Frame& frame, const VELDARO_RefTable& table, int rlu)
{
    // The lambda keeps table by reference, so it may only run while the table lives, which holds
    // inside withTable.
    return [&frame, &table, rlu] {
        VELDARO_RAIDCompositeExtent_Resource composites(frame.storage());
        // Where the frame asks for whole far ends the full composite is built; otherwise only its
        // keys are written.
        if (frame.wholeFarEnds())
            return Association_End<VELDARO_RAIDCompositeExtent>::build(composites, rlu);
        return Association_End<VELDARO_RAIDCompositeExtent>::with(
            [&](VELDARO_RAIDCompositeExtent*& out) { return composites.createKeys(out, rlu, table); });
    };
}

template <class SliceEnd>
bool sliceOfGroup(Frame& frame, int slu, Slu_List which)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        // A slice with no group entry, or one missing from its group's list of this kind, succeeds
        // with nothing.
        const int rlu = table.searchRlunFromRluTable(table.getSluRlun(slu));
        if (rlu < 0)
            return true;
        const int at = placeInSluList(table, rlu, which, slu);
        if (at < 0)
            return true;
        // A concatenation member named by its group's list must build, so its absence is logged as
        // a conflict; other slices may simply be absent.
        const Missing noSlice = which == Slu_List::CONCATENATION_MEMBERS ? Missing{logNoPart, slu} : NOTHING;
        return onePair(farComposite(frame, table, rlu), Missing{logNoComposite, rlu},
                       sourceSlice<SliceEnd>(frame, table, slu), noSlice, [&](auto& composite, auto& slice) {
                           // The composite is the antecedent and the slice the dependent, numbered
                           // by its list position.
                           emitWith(frame, composite.release(), slice.release(), [&](CIM_BasedOn& a) {
                               placeSlice(a, table, slu, static_cast<std::size_t>(at));
                           });
                       });
    });
}

// ---- rows 6 and 7: concatenated volumes ----

// A member slice of a concatenation, numbered `order` there and addressed
// in the concatenation.
void placePart(CIM_BasedOn& a, const VELDARO_RefTable& table, int slu, std::uint16_t order)
{
    // The start is a block number within the concatenation, and the byte addresses are derived
    // from it in the same way as for group slices.
    const std::uint64_t start = table.getSluStartOlba(slu);
    place(a, order, start * Common::BLOCK_SIZE, Common::lastByte(start + table.getOlbaCount(slu)));
}

// Each concatenation in range, as the fixed dependent, is paired with its member parts as
// antecedents.
bool partsOfConcatenations(Frame& frame, int oluEntry)
{
    return eachOf<ConcatenationEnd>(
        frame, oluEntry, CONCATENATIONS, EVERY, [&](const VELDARO_RefTable& table, auto& whole, int olu) {
            Array<int> members;
            // The member list holds SLU indexes in concatenation order.
            table.getSluIndexListInOlu(olu, members);
            VELDARO_PartOfConcatenatedExtent_Resource parts(frame.storage());
            return membersOf<VELDARO_PartOfConcatenatedExtent>(
                frame, whole.get(), Fixed_End_Walk::Fixed::SECOND, static_cast<int>(members.size()),
                [&](int k) { return Association_End<VELDARO_PartOfConcatenatedExtent>::build(parts, members[k]); },
                [&](CIM_BasedOn& a, const VELDARO_PartOfConcatenatedExtent&, std::uint16_t order, int k) {
                    // The order here counts members built, while partOfConcatenation uses the list
                    // position.
                    placePart(a, table, members[k], order);
                });
        });
}

// Finds the slice's position among the members of its OLU; a slice that is not listed gives
// nothing.
bool partOfConcatenation(Frame& frame, int slu)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        const int olu = table.searchOlunFromOluTable(table.getSluOlun(slu));
        if (olu < 0)
            return true;
        Array<int> members;
        table.getSluIndexListInOlu(olu, members);
        std::size_t place = 0;
        while (place < members.size() && members[place] != slu)
            ++place;
        if (place == members.size())
            return true;
        // The concatenation is the slice's own OLU, so an unbuilt part is the logged conflict and
        // an unbuilt concatenation is not.
        return onePair(ConcatenationEnd::make(frame, olu), NOTHING, PartEnd::make(frame, slu), Missing{logNoPart, slu},
                       [&](auto& whole, auto& part) {
                           emitWith(frame, part.release(), whole.release(), [&](CIM_BasedOn& a) {
                               placePart(a, table, slu, static_cast<std::uint16_t>(place + 1));
                           });
                       });
    });
}

// The volume lies on the whole concatenation as its one antecedent: order 1, from byte 0 to the
// last byte of NumberOfBlocks.
void emitVolumeOfConcatenation(Frame& frame, Association_End<VELDARO_ConcatenatedExtent>& whole,
                               Association_End<VELDARO_StorageVolume>& volume)
{
    const std::uint64_t end = Common::lastByte(valueOf(whole->NumberOfBlocks));
    emit(frame, whole.release(), volume.release(), 1, 0, end);
}

// The concatenation's volume is the SLU of its first member (member 0). An OLU whose first SLU
// number has no entry succeeds with nothing.
bool volumesOfConcatenations(Frame& frame, int oluEntry)
{
    return eachOf<ConcatenationEnd>(
        frame, oluEntry, CONCATENATIONS, EVERY, [&](const VELDARO_RefTable& table, auto& whole, int olu) {
            const int slu = table.searchSlunFromSluTable(table.getOluSlun(olu, 0));
            return slu < 0 || thenPair(whole, VolumeEnd::make(frame, slu), NOTHING,
                                       [&](auto& w, auto& volume) { emitVolumeOfConcatenation(frame, w, volume); });
        });
}

bool volumeOfConcatenation(Frame& frame, int slu)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        const int olu = table.searchOlunFromOluTable(table.getSluOlun(slu));
        return olu < 0 || onePair(ConcatenationEnd::make(frame, olu), NOTHING, VolumeEnd::make(frame, slu), NOTHING,
                                  [&](auto& whole, auto& volume) { emitVolumeOfConcatenation(frame, whole, volume); });
    });
}

// ---- row 9: snapshot data volumes under their pools' composites ----

bool isUnused(const VELDARO_RefTable& table, int slu)
{
    // Only the low byte of the SLU status is compared.
    return (table.getSluStatus(slu) & 0xFF) == 6;
}

// The snapshot data volume of SLU slu (when built) under the composite of
// its pool (a clone of the list's).
bool sdpvUnder(Frame& frame, const VELDARO_RefTable& table, VELDARO_SDPVExtent_Resource& extents, int slu,
               const VELDARO_SnapDataCompositeExtent* composite)
{
    // The composite is cloned because it is still owned by the composite list, which the other
    // SLUs of the walk keep using.
    auto extent = Association_End<VELDARO_SDPVExtent>::build(extents, slu);
    if (extent.built())
        emit(frame, extent.release(), clone(composite), 1, 0, Common::lastByte(table.getSlbaCount(slu)));
    // A volume that is not built gives nothing and still succeeds; only a failed build returns
    // false.
    return !extent.failed();
}

// The composites are listed once; each SLU in range that is not unused goes under the first
// composite whose SDPID, cut to 8 bits, equals the SLU's SDP ID.
bool snapDataOfSdpvExtents(Frame& frame, int sluEntry)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_SnapDataCompositeExtent_Resource composites(frame.storage());
        // A return of 1 from the listing fails the request.
        if (composites.createSnapDataCompositeExtent() == 1)
            return false;
        const Array<VELDARO_SnapDataCompositeExtent*>& list = composites.list();
        // With no composite there is nothing to pair, and the table is never opened.
        if (list.size() == 0)
            return true;
        VELDARO_RefTable table(frame.storage().c_str());
        VELDARO_SDPVExtent_Resource extents(frame.storage());
        const auto range = frame.walk(sluEntry, static_cast<int>(table.getSLUMaxCount()));
        for (int slu = range.begin; slu < range.end; ++slu) {
            if (isUnused(table, slu))
                continue;
            const std::uint8_t sdp = table.getSluSDPID(slu);
            const VELDARO_SnapDataCompositeExtent* composite = nullptr;
            for (std::size_t i = 0; i < list.size() && !composite; ++i)
                if (list[i] && !list[i]->SDPID.null && static_cast<std::uint8_t>(list[i]->SDPID.value) == sdp)
                    composite = list[i];
            if (composite && !sdpvUnder(frame, table, extents, slu, composite))
                return false;
        }
        return true;
    });
}

// The composite is found by its DeviceID, then every SLU of the table, not just a range, is
// checked against its SDP ID.
bool sdpvExtentsOfSnapData(Frame& frame, const String& deviceId)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_SnapDataCompositeExtent_Resource composites(frame.storage());
        if (composites.createSnapDataCompositeExtent() == 1)
            return false;
        const Array<VELDARO_SnapDataCompositeExtent*>& list = composites.list();
        const VELDARO_SnapDataCompositeExtent* composite = nullptr;
        for (std::size_t i = 0; i < list.size() && !composite; ++i)
            if (list[i] && !list[i]->DeviceID.null && list[i]->DeviceID.value == deviceId)
                composite = list[i];
        // A composite that is not listed, or that has a null SDPID, gives no pairs.
        if (!composite || composite->SDPID.null)
            return true;
        const std::uint8_t sdp = static_cast<std::uint8_t>(composite->SDPID.value);
        VELDARO_RefTable table(frame.storage().c_str());
        VELDARO_SDPVExtent_Resource extents(frame.storage());
        const int count = static_cast<int>(table.getSLUMaxCount());
        for (int slu = 0; slu < count; ++slu)
            if (table.getSluSDPID(slu) == sdp && !sdpvUnder(frame, table, extents, slu, composite))
                return false;
        return true;
    });
}

// ---- rows 10 and 15: RAID groups under thin pools and tiering sub-pools ----

// The TPP index of a group's pool, or -1.
int poolOfGroup(const VELDARO_RefTable& table, int rlu)
{
    // A pool number equal to Group::NONE marks a group outside any pool and gives -1 without a
    // table search.
    const std::uint16_t pool = table.getRluPoolNumber(rlu);
    return pool == Group::NONE ? -1 : table.searchPoolNoFromTppTable(pool);
}

template <class Composite, class Pool>
void emitGroupInPool(Frame& frame, const VELDARO_RefTable& table, Composite& composite, Pool& pool, int rlu)
{
    // The composite is the antecedent with order 1, from byte 0 to plainLastByte of the group's
    // block count.
    emit(frame, composite.release(), pool.release(), 1, 0, Common::plainLastByte(table.getRlbaCount(rlu)));
}

// Used for both thin pools and tiering sub-pools; subPools adds the test that the group is in
// sub-pool mode.
template <class PoolEnd>
bool groupsUnderPools(Frame& frame, int rluEntry, bool subPools)
{
    return eachOf<CompositeEnd>(
        frame, rluEntry, GROUPS,
        [subPools](const VELDARO_RefTable& table, int rlu) {
            // A group passes only when it is in use, is in sub-pool mode where required, and its
            // pool number resolves to a TPP entry.
            return !Group::isFree(table, rlu) && (!subPools || table.isLayerixSubPoolInRluMode(rlu)) &&
                   poolOfGroup(table, rlu) >= 0;
        },
        [&](const VELDARO_RefTable& table, auto& composite, int rlu) {
            // poolOfGroup is called again here, and by the filter's test it is not -1.
            return thenPair(composite, PoolEnd::make(frame, poolOfGroup(table, rlu)), NOTHING,
                            [&](auto& c, auto& pool) { emitGroupInPool(frame, table, c, pool, rlu); });
        });
}

// A pool extent with the composites of its groups.
template <class PoolEnd>
bool groupsOfPool(Frame& frame, int tpp, bool subPool)
{
    // Each group in the pool's RLU list gets the composite as antecedent, with the pool extent as
    // dependent.
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        Array<int> groups;
        if (subPool)
            table.getRluIndexListInLayerixSubPool(tpp, groups);
        else
            table.getRluIndexListInThinPro(tpp, groups);
        for (std::size_t k = 0; k < groups.size(); ++k) {
            // The pool is rebuilt for each group, because each emitted association takes over the
            // end it is given; a pool with no groups is never built.
            auto pool = PoolEnd::make(frame, tpp)();
            if (!pool.built())
                return unbuilt(pool, NOTHING);
            if (!thenPair(pool, CompositeEnd::make(frame, groups[k]), NOTHING,
                          [&](auto& p, auto& composite) { emitGroupInPool(frame, table, composite, p, groups[k]); }))
                return false;
        }
        return true;
    });
}

// ---- rows 11 and 13: volumes of thin pools and tiering pools ----

// The volumes of LU type `type` that lie in the groups, once per group.
std::vector<int> volumesInGroups(const VELDARO_RefTable& table, const Array<int>& groups, std::uint8_t type)
{
    // Volumes keep the order of the groups, then the order of each group's SLU list.
    std::vector<int> out;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        Array<std::uint16_t> numbers;
        table.getSlunListWithRlu(table.getRluRlun(groups[k]), numbers);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            // Group::NONE entries and numbers without an SLU entry are skipped, as are SLUs of any
            // other LU type.
            const int slu = numbers[i] == Group::NONE ? -1 : table.searchSlunFromSluTable(numbers[i]);
            if (slu >= 0 && table.getLuType(slu) == type)
                out.push_back(slu);
        }
    }
    return out;
}

// Each pool of the walk (class PoolEnd) with each volume of
// volumesOf(table, pool index), numbered from 1 among the volumes built,
// without addresses.
template <class PoolEnd, class VolumesOf>
bool volumesOfPools(Frame& frame, int entry, Count count, VolumesOf volumesOf)
{
    // Each pool of the walk is the fixed antecedent; the volumes of volumesOf are the dependents,
    // numbered from 1 among those built.
    return eachOf<PoolEnd>(frame, entry, count, EVERY, [&](const VELDARO_RefTable& table, auto& pool, int index) {
        const std::vector<int> slus = volumesOf(table, index);
        VELDARO_StorageVolume_Resource volumes(frame.storage());
        return membersOf<VELDARO_StorageVolume>(
            frame, pool.get(), Fixed_End_Walk::Fixed::FIRST, static_cast<int>(slus.size()),
            [&](int k) { return volumeEnd(frame, volumes, slus[k], table); },
            [](CIM_BasedOn& a, const VELDARO_StorageVolume&, std::uint16_t order, int) {
                place(a, order, Common::NO_VALUE, Common::NO_VALUE);
            });
    });
}

// A volume with its pool (class PoolEnd, the entry poolOf(table, rlu) of
// the volume's group; -1 for none), without addresses.
template <class PoolEnd, class PoolOf>
bool volumeOfPool(Frame& frame, int slu, PoolOf poolOf)
{
    // The volume's pool is found through its group; a volume without a group or pool succeeds with
    // nothing.
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        const int rlu = table.searchRlunFromRluTable(table.getSluRlun(slu));
        const int pool = rlu < 0 ? -1 : poolOf(table, rlu);
        return pool < 0 ||
               onePair(PoolEnd::make(frame, pool), NOTHING, VolumeEnd::make(frame, slu), NOTHING,
                       [&](auto& p, auto& volume) {
                           emit(frame, p.release(), volume.release(), 1, Common::NO_VALUE, Common::NO_VALUE);
                       });
    });
}

// A thin pool's volumes are the TPPC-type SLUs in the groups listed for it.
bool volumesOfThinPools(Frame& frame, int tppEntry)
{
    return volumesOfPools<ThinPoolEnd>(frame, tppEntry, THIN_POOLS, [](const VELDARO_RefTable& table, int tpp) {
        Array<int> groups;
        table.getRluIndexListInThinPro(tpp, groups);
        return volumesInGroups(table, groups, LU_TPPC);
    });
}

// Only a group in thin-provisioning RLU mode links its volume to a thin pool.
bool volumeOfThinPool(Frame& frame, int slu)
{
    return volumeOfPool<ThinPoolEnd>(frame, slu, [](const VELDARO_RefTable& table, int rlu) {
        return table.isThinproPoolInRluMode(rlu) ? poolOfGroup(table, rlu) : -1;
    });
}

// ---- row 12: free space of the thin pools ----

// The pools' allocation records (table 11): pool number, total and used
// size in MiB.
constexpr std::size_t ALLOCATION_RECORD_SIZE = 32;

// One record decoded from the cache, with its sizes in MiB.
struct Allocation {
    std::uint16_t pool;
    std::uint32_t totalMiB;
    std::uint32_t usedMiB;
};

bool allocations(const String& storage, std::vector<Allocation>& out, bool& present)
{
    // Without the cache singleton the request fails, where a cache that returns no table only
    // means there are no records.
    SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
    if (!cache)
        return false;
    long count = 0;
    void* block = cache->GetExTableInfo(storage.c_str(), SMIS_CMTAccess::EX_THIN_POOL_ALARM, nullptr, count);
    // The block comes back malloc-style and is freed on every path out of the function by the
    // unique_ptr.
    std::unique_ptr<void, decltype(&std::free)> held(block, &std::free);
    // No block, or a count of zero or less, leaves present false and out empty, and the call still
    // succeeds.
    present = block != nullptr && count > 0;
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    for (long i = 0; present && i < count; ++i) {
        const std::uint8_t* record = bytes + static_cast<std::size_t>(i) * ALLOCATION_RECORD_SIZE;
        // Each record is read little-endian: the pool number from bytes 0 and 1, the total size
        // from offset 4 and the used size from offset 8.
        out.push_back({smis::loadLE16(record), smis::loadLE32(record + 4), smis::loadLE32(record + 8)});
    }
    return true;
}

bool freeOfThinPools(Frame& frame, int tppEntry)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        std::vector<Allocation> records;
        bool present = false;
        if (!allocations(frame.storage(), records, present))
            return false;
        // Without allocation records no pool has free space to relate, so the walk is skipped.
        if (!present)
            return true;
        return eachOf<ThinPoolEnd>(
            frame, tppEntry, THIN_POOLS, EVERY, [&](const VELDARO_RefTable& table, auto& pool, int tpp) {
                // Records are matched to pools by pool number, not by TPP index.
                const std::uint16_t number = table.getTppPoolNumber(tpp);
                const auto record =
                    std::find_if(records.begin(), records.end(), [&](const Allocation& a) { return a.pool == number; });
                // A pool without an allocation record has no known free
                // space; the other pools still have theirs.
                if (record == records.end())
                    return true;
                return thenPair(pool, ThinFreeEnd::make(frame, tpp), NOTHING, [&](auto& p, auto& free) {
                    const std::uint64_t used = record->usedMiB, total = record->totalMiB;
                    // Sizes in MiB become byte addresses. With used 2 and total 10, the start is
                    // 2097151 and the end 10485759; with used 0, the start is 0.
                    emit(frame, p.release(), free.release(), 1, used == 0 ? 0 : used * MIB - 1, total * MIB - 1);
                });
            });
    });
}

// ---- rows 13 and 14: tiering pools ----

// The TPP indexes of a tiering pool's sub-pools, in sub-pool order (-1
// for a sub-pool number without an entry).
std::vector<int> subPoolsOf(const VELDARO_RefTable& table, int lxrp)
{
    std::vector<int> out;
    // The reported count is capped at LXRP_SUB_POOL_SLOTS: a count of 7, for example, reads only
    // sub-pools 0 to 4.
    const int count = std::min<int>(table.getLxrpSubPoolCnt(lxrp), LXRP_SUB_POOL_SLOTS);
    for (int j = 0; j < count; ++j)
        out.push_back(table.searchPoolNoFromTppTable(table.getLxrpSubPoolNumber(lxrp, j)));
    return out;
}

// A tiering pool's volumes are the LXV-type SLUs of the groups of each of its sub-pools, taken in
// sub-pool order.
bool volumesOfTieringPools(Frame& frame, int lxrpEntry)
{
    return volumesOfPools<TieringPoolEnd>(frame, lxrpEntry, TIERING_POOLS, [](const VELDARO_RefTable& table, int lxrp) {
        std::vector<int> slus;
        for (int tpp : subPoolsOf(table, lxrp)) {
            // A sub-pool number without a TPP entry contributes no volumes.
            if (tpp < 0)
                continue;
            Array<int> groups;
            table.getRluIndexListInLayerixSubPool(tpp, groups);
            const std::vector<int> inSubPool = volumesInGroups(table, groups, LU_LXV);
            slus.insert(slus.end(), inSubPool.begin(), inSubPool.end());
        }
        return slus;
    });
}

// The volume's group must be in sub-pool mode; its TPP entry then gives the tiering-pool number.
bool volumeOfTieringPool(Frame& frame, int slu)
{
    return volumeOfPool<TieringPoolEnd>(frame, slu, [](const VELDARO_RefTable& table, int rlu) {
        if (!table.isLayerixSubPoolInRluMode(rlu))
            return -1;
        const int tpp = poolOfGroup(table, rlu);
        // No TPP entry, or a tiering-pool number of 0xFF, gives -1, and the volume has no tiering
        // pool.
        const std::uint8_t number = tpp < 0 ? 0xFF : table.getTppLxrpNumber(tpp);
        return number == 0xFF ? -1 : table.searchPoolNoFromLxrpTable(number);
    });
}

// A sub-pool at place j of its tiering pool, from byte 0 to its last byte.
void placeSubPool(CIM_BasedOn& a, const VELDARO_RefTable& table, int tpp, std::size_t j)
{
    // j is the position in subPoolsOf, gaps included, so a sub-pool placed after an empty slot
    // keeps its original number; the second slot, for example, gives order 2 whether or not the
    // first resolved.
    place(a, static_cast<std::uint16_t>(j + 1), 0, Common::plainLastByte(table.getTppMaxPoolLbaCount(tpp)));
}

// The sub-pools are the antecedents and their tiering pool the fixed dependent.
bool subPoolsOfTieringPools(Frame& frame, int lxrpEntry)
{
    return eachOf<TieringPoolEnd>(
        frame, lxrpEntry, TIERING_POOLS, EVERY, [&](const VELDARO_RefTable& table, auto& pool, int lxrp) {
            const std::vector<int> members = subPoolsOf(table, lxrp);
            VELDARO_LayerixSubExtent_Resource subs(frame.storage());
            return membersOf<VELDARO_LayerixSubExtent>(
                frame, pool.get(), Fixed_End_Walk::Fixed::SECOND, static_cast<int>(members.size()),
                [&](int j) {
                    // A -1 slot gives nothing, but the order of later sub-pools still comes from
                    // their position j.
                    return members[j] < 0 ? Association_End<VELDARO_LayerixSubExtent>::nothing()
                                          : Association_End<VELDARO_LayerixSubExtent>::build(subs, members[j]);
                },
                [&](CIM_BasedOn& a, const VELDARO_LayerixSubExtent&, std::uint16_t, int j) {
                    // The number from membersOf is ignored in favour of j, so that these orders
                    // match tieringPoolOfSubPool.
                    placeSubPool(a, table, members[j], static_cast<std::size_t>(j));
                });
        });
}

// A sub-pool with no tiering-pool entry, or one missing from that pool's sub-pool list, succeeds
// with nothing.
bool tieringPoolOfSubPool(Frame& frame, int tpp)
{
    return withTable(frame, [&](const VELDARO_RefTable& table) {
        const int lxrp = table.searchPoolNoFromLxrpTable(table.getTppLxrpNumber(tpp));
        if (lxrp < 0)
            return true;
        const std::vector<int> members = subPoolsOf(table, lxrp);
        const auto at = std::find(members.begin(), members.end(), tpp);
        if (at == members.end())
            return true;
        // The order is the sub-pool's position in the list, plus one.
        return onePair(TieringPoolEnd::make(frame, lxrp), NOTHING, SubPoolEnd::make(frame, tpp), NOTHING,
                       [&](auto& pool, auto& sub) {
                           emitWith(frame, sub.release(), pool.release(), [&](CIM_BasedOn& a) {
                               placeSubPool(a, table, tpp, static_cast<std::size_t>(at - members.begin()));
                           });
                       });
    });
}

// The pairs of a storage volume: its group's slice, its concatenation,
// and its thin or tiering pool, as its LU type has them.
bool volumePairs(Frame& frame, const Instance* source, int slu)
{
    // The LU type is read from the source's DeviceID, not from the table.
    std::uint8_t type = 0;
    std::uint16_t number = 0;
    const char* key = Common::keyText(source, "DeviceID");
    // A source without a DeviceID key, or with one that does not divide, gives no pairs.
    if (!key || !VELDARO_StorageVolume_Resource::divide_DeviceID(key, &type, &number))
        return true;
    // Every volume is first tried as a slice of its group; a failure here stops the thin-pool and
    // tiering-pool checks.
    if (!sliceOfGroup<VolumeEnd>(frame, slu, Slu_List::VOLUMES))
        return false;
    // These types take part in the OLU table, so they may be the volume of a concatenation.
    const bool inOluTable = type == LU_VOL || type == LU_MVV || type == LU_SDV || type == LU_SDP || type == LU_TPPC ||
                            type == LU_LXV || type == LU_WSV;
    if (inOluTable && !volumeOfConcatenation(frame, slu))
        return false;
    // A TPPC volume is also looked for under its thin pool, and an LXV volume under its tiering
    // pool.
    if (type == LU_TPPC)
        return volumeOfThinPool(frame, slu);
    if (type == LU_LXV)
        return volumeOfTieringPool(frame, slu);
    return true;
}

using Find = int (VELDARO_RefTable::*)(std::uint16_t) const;
// Each pointer turns a number divided from a DeviceID into an index of its table, for use by
// BY_DEVICE_ID.
constexpr Find DISK = &VELDARO_RefTable::searchPlunFromDiskTable;
constexpr Find OLU = &VELDARO_RefTable::searchOlunFromOluTable;
constexpr Find SLU = &VELDARO_RefTable::searchSlunFromSluTable;
constexpr Find RLU = &VELDARO_RefTable::searchRlunFromRluTable;
constexpr Find TPP = &VELDARO_RefTable::searchPoolNoFromTppTable;
constexpr Find LXRP = &VELDARO_RefTable::searchPoolNoFromLxrpTable;
constexpr auto EXTENT = Common::BY_SYSTEM_NAME;
// A SystemName that names no configured array: as for any other source of
// its class.
constexpr bool ASK = true;

// A key resolver that divides the DeviceID with Parse and looks the number up with Lookup, giving
// the index the route's handler receives.
template <auto Parse, Find Lookup>
constexpr auto BY_DEVICE_ID = Key_Index::of<Parse, Lookup, Key_Index::DEVICE_ID>;

// Each row holds a source class, its key kind, the resolver of its index, the handler, and ASK.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_ConcatenatedExtent::static_meta_class, EXTENT,
     BY_DEVICE_ID<&VELDARO_ConcatenatedExtent_Resource::divide_DeviceID, OLU>,
     [](Frame& frame, const Instance*, int olu) {
         // A concatenation is related both to its parts and to its volume, and the volume is
         // skipped if the parts fail.
         return partsOfConcatenations(frame, olu) && volumesOfConcatenations(frame, olu);
     },
     ASK},
    {&VELDARO_DiskExtent::static_meta_class, EXTENT, BY_DEVICE_ID<&VELDARO_DiskExtent_Resource::divide_DeviceID, DISK>,
     [](Frame& frame, const Instance*, int disk) {
         // A disk may sit in a RAID1 group or in a RAID1+0 mirrored pair, and both are tried.
         return diskOfMirrorGroup(frame, disk) && diskOfMirroredPair(frame, disk);
     },
     ASK},
    {&VELDARO_FreeExtent::static_meta_class, EXTENT, BY_DEVICE_ID<&VELDARO_FreeExtent_Resource::divide_DeviceID, RLU>,
     [](Frame& frame, const Instance* source, int rlu) {
         std::uint16_t number = 0;
         int place = 0;
         // The resolver gives the RLU index, while the free extent's place in that group comes
         // from a second division of the same DeviceID.
         VELDARO_FreeExtent_Resource::divide_DeviceID(Common::keyText(source, "DeviceID"), &number, &place);
         return freeOfGroup(frame, rlu, place);
     },
     ASK},
    {&VELDARO_MirroredExtent::static_meta_class, EXTENT,
     BY_DEVICE_ID<&VELDARO_MirroredExtent_Resource::divide_DeviceID, DISK>,
     [](Frame& frame, const Instance*, int disk) { return disksOfMirroredPairOfDisk(frame, disk); }, ASK},
    {&VELDARO_PartOfConcatenatedExtent::static_meta_class, EXTENT,
     BY_DEVICE_ID<&VELDARO_PartOfConcatenatedExtent_Resource::divide_DeviceID, SLU>,
     [](Frame& frame, const Instance*, int slu) {
         return sliceOfGroup<PartEnd>(frame, slu, Slu_List::CONCATENATION_MEMBERS) && partOfConcatenation(frame, slu);
     },
     ASK},
    {&VELDARO_RAIDCompositeExtent::static_meta_class, EXTENT,
     BY_DEVICE_ID<&VELDARO_RAIDCompositeExtent_Resource::divide_DeviceID, RLU>,
     [](Frame& frame, const Instance*, int rlu) {
         // A composite takes part in seven rows, as their antecedent or dependent; the first one
         // that fails ends the request.
         return disksOfMirrorGroups(frame, rlu) && freeOfGroups(frame, rlu) &&
                slicesOfGroups<VolumeEnd>(frame, rlu, Slu_List::VOLUMES) &&
                slicesOfGroups<PartEnd>(frame, rlu, Slu_List::CONCATENATION_MEMBERS) &&
                slicesOfGroups<SdpvEnd>(frame, rlu, Slu_List::SNAP_DATA) &&
                groupsUnderPools<ThinPoolEnd>(frame, rlu, false) && groupsUnderPools<SubPoolEnd>(frame, rlu, true);
     },
     ASK},
    {&VELDARO_StorageVolume::static_meta_class, EXTENT,
     Key_Index::typedVolume<&VELDARO_StorageVolume_Resource::divide_DeviceID, Key_Index::DEVICE_ID>, volumePairs, ASK},
    {&VELDARO_SDPVExtent::static_meta_class, EXTENT,
     Key_Index::snapDataVolume<&VELDARO_SDPVExtent_Resource::divide_DeviceID, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int slu) {
         // A snapshot data volume is related to its group's composite, then to its pool's
         // composite through snapDataOfSdpvExtents.
         return sliceOfGroup<SdpvEnd>(frame, slu, Slu_List::SNAP_DATA) && snapDataOfSdpvExtents(frame, slu);
     },
     ASK},
    {&VELDARO_SnapDataCompositeExtent::static_meta_class, EXTENT, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const char* key = Common::keyText(source, "DeviceID");
         // The snapshot-data composite has no resolver, so it is matched by comparing its DeviceID
         // text.
         return !key || sdpvExtentsOfSnapData(frame, String(key));
     },
     ASK},
    {&VELDARO_ThinProvisioningExtent::static_meta_class, EXTENT,
     BY_DEVICE_ID<&VELDARO_ThinProvisioningExtent_Resource::divide_DeviceID, TPP>,
     [](Frame& frame, const Instance*, int tpp) {
         // A thin pool is related to its groups, its volumes and its free space, in that order.
         return groupsOfPool<ThinPoolEnd>(frame, tpp, false) && volumesOfThinPools(frame, tpp) &&
                freeOfThinPools(frame, tpp);
     },
     ASK},
    {&VELDARO_ThinProvisioningFreeExtent::static_meta_class, EXTENT,
     BY_DEVICE_ID<&VELDARO_ThinProvisioningFreeExtent_Resource::divide_DeviceID, TPP>,
     [](Frame& frame, const Instance*, int tpp) { return freeOfThinPools(frame, tpp); }, ASK},
    {&VELDARO_LayerixExtent::static_meta_class, EXTENT,
     BY_DEVICE_ID<&VELDARO_LayerixExtent_Resource::divide_DeviceID, LXRP>,
     [](Frame& frame, const Instance*, int lxrp) {
         return volumesOfTieringPools(frame, lxrp) && subPoolsOfTieringPools(frame, lxrp);
     },
     ASK},
    {&VELDARO_LayerixSubExtent::static_meta_class, EXTENT,
     BY_DEVICE_ID<&VELDARO_LayerixSubExtent_Resource::divide_DeviceID, TPP>,
     [](Frame& frame, const Instance*, int tpp) {
         // A sub-pool is related upward to its tiering pool and downward to its groups.
         return tieringPoolOfSubPool(frame, tpp) && groupsOfPool<SubPoolEnd>(frame, tpp, true);
     },
     ASK},
};

}  // namespace

CIM_BasedOn_Provider::CIM_BasedOn_Provider() {}

CIM_BasedOn_Provider::~CIM_BasedOn_Provider() {}

bool CIM_BasedOn_Provider::_enumPairs()
{
    // Every row is walked from entry 0, in a fixed order; the first row that returns false skips
    // all the rows after it.
    return disksOfMirrorGroups(*this, 0) && disksOfMirroredPairs(*this, 0) && freeOfGroups(*this, 0) &&
           slicesOfGroups<VolumeEnd>(*this, 0, Slu_List::VOLUMES) &&
           slicesOfGroups<PartEnd>(*this, 0, Slu_List::CONCATENATION_MEMBERS) && partsOfConcatenations(*this, 0) &&
           volumesOfConcatenations(*this, 0) && slicesOfGroups<SdpvEnd>(*this, 0, Slu_List::SNAP_DATA) &&
           snapDataOfSdpvExtents(*this, 0) && groupsUnderPools<ThinPoolEnd>(*this, 0, false) &&
           volumesOfThinPools(*this, 0) && freeOfThinPools(*this, 0) && volumesOfTieringPools(*this, 0) &&
           subPoolsOfTieringPools(*this, 0) && groupsUnderPools<SubPoolEnd>(*this, 0, true);
}

int CIM_BasedOn_Provider::_request(const Instance* source)
{
    // The row for the source's class picks its index and handler.
    return route(source, ROUTES);
}

}  // namespace cimple
