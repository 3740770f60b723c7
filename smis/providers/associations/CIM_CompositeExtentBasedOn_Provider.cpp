// The members of the RAID groups' composite extents: disks under RAID0,
// RAID5 and RAID6 composites, mirrored pairs under RAID1+0 composites,
// striping sub-composites under RAID5+0 composites and the disks under each
// striping sub-composite, with their place and the stripe depth.

#include "CIM_CompositeExtentBasedOn_Provider.h"

#include "Association_End.h"
#include "CIM_CompositeExtentBasedOn.h"
#include "Fixed_End_Walk.h"
#include "Key_Index.h"
#include "RAID_Group_Walk.h"
#include "VELDARO_DiskExtent_Resource.h"
#include "VELDARO_MirroredExtent_Resource.h"
#include "VELDARO_RAIDCompositeExtent_Resource.h"
#include "VELDARO_StripingCompositeExtent_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;
using Group = RAID_Group_Walk;
using Fixed = Fixed_End_Walk;

// Only these levels have disks as direct members; RAID1+0 and RAID5+0 groups reach their disks
// through mirrored and striping extents in rows 2 to 4.
bool stripesOverDisks(std::uint8_t level)
{
    return level == Group::RAID0 || level == Group::RAID5 || level == Group::RAID6;
}

// Byte address of the last block of n blocks, no zero case: a member
// without blocks ends at all ones, which is still set.
std::uint64_t endOf(const Property<uint64>& blocks)
{
    // A null BlockCount counts as 0 blocks, so it takes the all-ones end named above.
    return Common::plainLastByte(blocks.null ? 0 : blocks.value);
}

std::uint16_t mirrorPlace(const VELDARO_MirroredExtent& mirror)
{
    // StripingNumber counts from 0 and OrderIndex from 1: StripingNumber 2 gives place 3, and a
    // null StripingNumber gives place 1.
    return static_cast<std::uint16_t>((mirror.StripingNumber.null ? 0 : mirror.StripingNumber.value) + 1);
}

// A member disk on the walk's view: whole where the request may hand it on,
// from its keys where it is only written as a reference. Nothing for no
// disk (-1).
Association_End<VELDARO_DiskExtent> diskOnView(VELDARO_DiskExtent_Resource& disks, bool whole,
                                               const VELDARO_RefTable& table, int disk)
{
    // A negative index builds nothing, and the walkers skip such a slot instead of failing.
    if (disk < 0)
        return Association_End<VELDARO_DiskExtent>::nothing();
    return Association_End<VELDARO_DiskExtent>::with([&](VELDARO_DiskExtent*& out) {
        // The same table feeds both builders; only how much of the disk is filled in differs.
        return whole ? disks.createInstance(out, disk, table) : disks.createKeys(out, disk, table);
    });
}

// A member disk's last byte, read from the table as its BlockCount is: a
// disk built from its keys has none.
std::uint64_t diskEnd(const VELDARO_RefTable& table, int disk)
{
    // Reading the table, not the instance, gives every disk an end even when it was built from
    // keys only.
    return Common::plainLastByte(table.getDiskWholeBlockCount(disk));
}

// The association's own properties.
auto placed(std::uint16_t order, std::uint64_t end, std::uint64_t stripeDepth)
{
    // Each member is placed from its first byte, so StartingAddress is 0 and EndingAddress is the
    // member's last byte.
    return [=](CIM_CompositeExtentBasedOn& a) {
        a.OrderIndex.set(order);
        a.StartingAddress.set(0);
        a.EndingAddress.set(end);
        // Row 3 passes Common::NO_VALUE, so striping sub-composites under RAID5+0 composites get
        // no UserDataStripeDepth.
        Common::setUnlessNoValue(a.UserDataStripeDepth, stripeDepth);
    };
}

// The emitter of one member and its composite; the far end is lent as
// built.
void emit(Frame& frame, Instance* member, Instance* composite, std::uint16_t order, std::uint64_t end,
          std::uint64_t stripeDepth)
{
    // The member is passed first and the composite second, the same order compositeWithMembers
    // uses with the composite as the fixed second end.
    frame.emit<CIM_CompositeExtentBasedOn>(member, composite, frame.otherEnd(member, composite), false,
                                           placed(order, end, stripeDepth));
}

// The composite (kept) with each member build(k) gives for k in range, in
// order, numbered from 1 among the members built; end(member, k) is the
// last byte of member k.
template <class Member, class Composite, class Build, class End>
bool compositeWithMembers(Frame& frame, const Composite* composite, Index_Range range, std::uint64_t stripeDepth,
                          Build build, End end)
{
    // The composite is the fixed second end. Order counts only the members that build, so slots 0
    // to 3 with slot 1 empty give places 1, 2 and 3.
    return Fixed::numbered<CIM_CompositeExtentBasedOn, Member>(
        frame, composite, Fixed::Fixed::SECOND, range, Fixed::Far::OTHER_END, false, build,
        [&](CIM_CompositeExtentBasedOn& a, const Member& member, std::uint16_t order, int k) {
            // The end is worked out from the member that was built and its slot k, then set with
            // the shared placed() setter.
            placed(order, end(member, k), stripeDepth)(a);
        });
}

// The RAID composites of the walk's groups whose level passes, each with
// members(composite, rlu).
template <class Level, class Members>
bool eachRAIDComposite(Frame& frame, int rluEntry, Level level, Members members)
{
    // The table and the resource are built again from the frame's storage on each call.
    VELDARO_RefTable table(frame.storage().c_str());
    VELDARO_RAIDCompositeExtent_Resource composites(frame.storage());
    // frame.walk turns rluEntry and the table's RLU count into the RLU indexes to visit;
    // enumeration passes 0, and the routes pass the source's RLU.
    const auto range = frame.walk(rluEntry, static_cast<int>(table.getRLUMaxCount()));
    for (int rlu = range.begin; rlu < range.end; ++rlu) {
        // Free groups and groups whose level fails the filter are skipped, not treated as errors.
        if (Group::isFree(table, rlu) || !level(table.getRaidLevel(rlu)))
            continue;
        // A failed build stops the whole walk with false; a composite that builds nothing only
        // skips that group.
        auto composite = Association_End<VELDARO_RAIDCompositeExtent>::build(composites, rlu);
        if (composite.failed())
            return false;
        // members returning false stops the loop and fails the call.
        if (composite.built() && !members(table, composite.get(), rlu))
            return false;
    }
    return true;
}

// One member of one composite, at place.
template <class Member, class Composite>
bool oneMember(Frame& frame, Association_End<Composite> composite, Association_End<Member> member, std::uint64_t end,
               std::uint16_t place, std::uint64_t stripeDepth)
{
    // A failure at either end fails the call, and an end that builds nothing drops the pair
    // without error. Only when both ends are built are they released into emit.
    if (composite.failed())
        return false;
    if (!composite.built())
        return true;
    if (member.failed())
        return false;
    if (!member.built())
        return true;
    emit(frame, member.release(), composite.release(), place, end, stripeDepth);
    return true;
}

// ---- row 1: disks under RAID0/5/6 composites ----

bool disksOfRAIDComposites(Frame& frame, int rluEntry)
{
    // The guard is given this file and line for the whole row-1 walk.
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_DiskExtent_Resource disks(frame.storage());
        // Read once per request, so every member disk in this walk is built the same way.
        const bool whole = frame.wholeFarEnds();
        return eachRAIDComposite(
            frame, rluEntry, stripesOverDisks,
            [&](const VELDARO_RefTable& table, const VELDARO_RAIDCompositeExtent* composite, int rlu) {
                // Zero-initialised; memberDisks fills it and returns n, and only the first n
                // entries are read.
                disk_idx_list_in_rlu list{};
                const int n = Group::memberDisks(table, rlu, list);
                return compositeWithMembers<VELDARO_DiskExtent>(
                    frame, composite, Index_Range::all(n), table.getRluStripeSize(rlu),
                    [&](int k) { return diskOnView(disks, whole, table, static_cast<int>(list.DiskIdx[k])); },
                    [&](const VELDARO_DiskExtent&, int k) { return diskEnd(table, static_cast<int>(list.DiskIdx[k])); });
            });
    });
}

// Reverse of row 1: from one disk to the RAID0/5/6 composite of its group.
bool diskOfRAIDComposite(Frame& frame, int disk)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        int dlu = -1, rlu = -1;
        // A disk in no group, or in a group of another level, gives no pair and no error.
        if (!Group::groupOfDisk(table, disk, dlu, rlu) || !stripesOverDisks(table.getRaidLevel(rlu)))
            return true;
        // placeInGroup gives the disk's place counted from 1; 0 means the disk is not among the
        // group's members.
        const int place = Group::placeInGroup(table, rlu, disk);
        if (place == 0)
            return true;
        auto composite = Association_End<VELDARO_RAIDCompositeExtent>::build(
            VELDARO_RAIDCompositeExtent_Resource(frame.storage()), rlu);
        // A composite that built nothing ends the call with true, and a failed one with false.
        if (!composite.built())
            return !composite.failed();
        auto member = Association_End<VELDARO_DiskExtent>::build(VELDARO_DiskExtent_Resource(frame.storage()), disk);
        // end is only read when the member was built, because oneMember returns before emit
        // otherwise.
        const std::uint64_t end = member.built() ? endOf(member->BlockCount) : 0;
        // The place comes from the group as a whole, not from the renumbering among built members
        // that enumeration uses.
        return oneMember(frame, std::move(composite), std::move(member), end, static_cast<std::uint16_t>(place),
                         table.getRluStripeSize(rlu));
    });
}

// ---- row 2: mirrored pairs under RAID1+0 composites ----

bool mirrorsOfRAIDComposites(Frame& frame, int rluEntry)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_MirroredExtent_Resource mirrors(frame.storage());
        return eachRAIDComposite(
            frame, rluEntry, [](std::uint8_t level) { return level == Group::RAID10; },
            [&](const VELDARO_RefTable& table, const VELDARO_RAIDCompositeExtent* composite, int rlu) {
                // The group's stripe size is stamped on the association of each of its mirrored
                // pairs.
                const std::uint64_t depth = table.getRluStripeSize(rlu);
                // Each member slot j with a DLU becomes a mirror end; a slot with a negative DLU
                // builds nothing and is skipped.
                return eachEnd<VELDARO_MirroredExtent>(
                    Index_Range::all(Group::memberCount(table, rlu)),
                    [&](int j) {
                        const int dlu = Group::memberDlu(table, rlu, j);
                        return dlu < 0 ? Association_End<VELDARO_MirroredExtent>::nothing()
                                       : Association_End<VELDARO_MirroredExtent>::build(mirrors, rlu, dlu);
                    },
                    [&](Association_End<VELDARO_MirroredExtent>& mirror, int) {
                        // The place comes from the mirror's own StripingNumber, not from the slot
                        // index j.
                        const std::uint16_t order = mirrorPlace(*mirror);
                        const std::uint64_t end = endOf(mirror->NumberOfBlocks);
                        // The composite stays with the walk for the next mirrors, so each emit
                        // takes frame.copyEnd of it, while the mirror itself is released.
                        emit(frame, mirror.release(), frame.copyEnd(composite), order, end, depth);
                        return true;
                    });
            });
    });
}

bool mirrorOfRAIDComposite(Frame& frame, int disk)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        // Goes from the disk's DLUN to its DLU, then from that DLU's RLUN to its RLU; -1 at either
        // step means there is no pair.
        const int dlu = table.searchDlunFromDluTable(table.getDiskDlun(disk));
        const int rlu = dlu < 0 ? -1 : table.searchRlunFromRluTable(table.getDluRlun(dlu));
        if (rlu < 0 || table.getRaidLevel(rlu) != Group::RAID10)
            return true;
        auto composite = Association_End<VELDARO_RAIDCompositeExtent>::build(
            VELDARO_RAIDCompositeExtent_Resource(frame.storage()), rlu);
        if (!composite.built())
            return !composite.failed();
        auto mirror =
            Association_End<VELDARO_MirroredExtent>::build(VELDARO_MirroredExtent_Resource(frame.storage()), rlu, dlu);
        // Place and end are only read from a built mirror; otherwise oneMember returns before
        // using them.
        const std::uint16_t place = mirror.built() ? mirrorPlace(*mirror) : 0;
        const std::uint64_t end = mirror.built() ? endOf(mirror->NumberOfBlocks) : 0;
        return oneMember(frame, std::move(composite), std::move(mirror), end, place, table.getRluStripeSize(rlu));
    });
}

// ---- row 3: striping sub-composites under RAID5+0 composites ----

auto stripingMember(const VELDARO_RefTable& table, VELDARO_StripingCompositeExtent_Resource& stripings, int rlu)
{
    // The lambda holds the table and the resource by reference, so it may only be called while
    // both are alive, as it is inside compositeWithMembers.
    return [&table, &stripings, rlu](int j) {
        const int dlu = Group::memberDlu(table, rlu, j);
        return dlu < 0 ? Association_End<VELDARO_StripingCompositeExtent>::nothing()
                       : Association_End<VELDARO_StripingCompositeExtent>::build(stripings, rlu, dlu);
    };
}

// Row 3: the striping sub-composites of each RAID5+0 composite, numbered among those built, with
// no stripe depth.
bool stripingOfRAIDComposites(Frame& frame, int rluEntry)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_StripingCompositeExtent_Resource stripings(frame.storage());
        return eachRAIDComposite(
            frame, rluEntry, [](std::uint8_t level) { return level == Group::RAID50; },
            [&](const VELDARO_RefTable& table, const VELDARO_RAIDCompositeExtent* composite, int rlu) {
                return compositeWithMembers<VELDARO_StripingCompositeExtent>(
                    frame, composite, Index_Range::all(Group::memberCount(table, rlu)), Common::NO_VALUE,
                    stripingMember(table, stripings, rlu),
                    [](const VELDARO_StripingCompositeExtent& m, int) { return endOf(m.NumberOfBlocks); });
            });
    });
}

// Reverse of row 3 for one sub-composite (rlu, dlu); its place is one more than the first member
// slot holding that DLU's DLUN.
bool stripingOfRAIDComposite(Frame& frame, int rlu, int dlu)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        if (Group::isFree(table, rlu) || table.getRaidLevel(rlu) != Group::RAID50)
            return true;
        const std::uint16_t dlun = table.getDluDlun(dlu);
        int place = 0;
        const int members = Group::memberCount(table, rlu);
        // The loop stops at the first match: a DLUN found in slot 2 gives place 3.
        for (int j = 0; j < members && place == 0; ++j)
            if (table.getRluDlun(rlu, j) == dlun)
                place = j + 1;
        // A DLU that is not a member of this group gives no pair.
        if (place == 0)
            return true;
        auto composite = Association_End<VELDARO_RAIDCompositeExtent>::build(
            VELDARO_RAIDCompositeExtent_Resource(frame.storage()), rlu);
        if (!composite.built())
            return !composite.failed();
        auto member = Association_End<VELDARO_StripingCompositeExtent>::build(
            VELDARO_StripingCompositeExtent_Resource(frame.storage()), rlu, dlu);
        const std::uint64_t end = member.built() ? endOf(member->NumberOfBlocks) : 0;
        return oneMember(frame, std::move(composite), std::move(member), end, static_cast<std::uint16_t>(place),
                         Common::NO_VALUE);
    });
}

// ---- row 4: disks under the striping sub-composites ----

bool disksOfStripings(Frame& frame, int rluEntry, int dluEntry)
{
    // Row 4: within each RAID5+0 group, each striping sub-composite is a fixed end and its slot
    // disks are its members.
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        VELDARO_StripingCompositeExtent_Resource stripings(frame.storage());
        VELDARO_DiskExtent_Resource disks(frame.storage());
        const bool whole = frame.wholeFarEnds();
        const auto range = frame.walk(rluEntry, static_cast<int>(table.getRLUMaxCount()));
        for (int rlu = range.begin; rlu < range.end; ++rlu) {
            if (Group::isFree(table, rlu) || table.getRaidLevel(rlu) != Group::RAID50)
                continue;
            // The disks in every sub-composite of the group share the group's stripe size.
            const std::uint64_t depth = table.getRluStripeSize(rlu);
            const bool done = eachEnd<VELDARO_StripingCompositeExtent>(
                Index_Range::all(Group::memberCount(table, rlu)),
                [&](int j) {
                    const int dlu = Group::memberDlu(table, rlu, j);
                    // When the request has one entry, only the sub-composite whose DLU matches
                    // dluEntry is built; the rest build nothing.
                    if (dlu < 0 || (frame.oneEntry() && dlu != dluEntry))
                        return Association_End<VELDARO_StripingCompositeExtent>::nothing();
                    return Association_End<VELDARO_StripingCompositeExtent>::build(stripings, rlu, dlu);
                },
                [&](Association_End<VELDARO_StripingCompositeExtent>& striping, int j) {
                    // The DLU is looked up again from j, because the end callback is only given
                    // the slot index.
                    const int dlu = Group::memberDlu(table, rlu, j);
                    return compositeWithMembers<VELDARO_DiskExtent>(
                        frame, striping.get(), Index_Range::all(Group::DISK_SLOTS), depth,
                        [&](int slot) { return diskOnView(disks, whole, table, Group::slotDisk(table, dlu, slot)); },
                        [&](const VELDARO_DiskExtent&, int slot) {
                            return diskEnd(table, Group::slotDisk(table, dlu, slot));
                        });
                });
            if (!done)
                return false;
        }
        return true;
    });
}

// Reverse of row 4: from one disk to the striping sub-composite of its RAID5+0 group.
bool diskOfStriping(Frame& frame, int disk)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        int dlu = -1, rlu = -1;
        if (!Group::groupOfDisk(table, disk, dlu, rlu) || table.getRaidLevel(rlu) != Group::RAID50)
            return true;
        // The place is the disk's place in the whole group rlu; 0 means it was not found there.
        const int place = Group::placeInGroup(table, rlu, disk);
        if (place == 0)
            return true;
        // The sub-composite is named by the group and by the disk's own DLU that groupOfDisk
        // returned.
        auto striping = Association_End<VELDARO_StripingCompositeExtent>::build(
            VELDARO_StripingCompositeExtent_Resource(frame.storage()), rlu, dlu);
        if (!striping.built())
            return !striping.failed();
        auto member = Association_End<VELDARO_DiskExtent>::build(VELDARO_DiskExtent_Resource(frame.storage()), disk);
        const std::uint64_t end = member.built() ? endOf(member->BlockCount) : 0;
        return oneMember(frame, std::move(striping), std::move(member), end, static_cast<std::uint16_t>(place),
                         table.getRluStripeSize(rlu));
    });
}

// The DLU index of the striping sub-composite a key names, with its RLU
// index; -1 when it names none.
int stripingDlu(const VELDARO_RefTable& table, const Instance* source, int& rlu)
{
    // DeviceID is split into an RLUN and a member slot; a slot at or past MEMBER_SLOTS is rejected
    // before it is used.
    std::uint16_t rlun = 0, member = 0;
    const char* key = Common::keyText(source, "DeviceID");
    if (!key || !VELDARO_StripingCompositeExtent_Resource::divide_DeviceID(key, &rlun, &member) ||
        member >= Group::MEMBER_SLOTS)
        return -1;
    // rlu is written only once the key parses, so on an early -1 it keeps the caller's value.
    rlu = table.searchRlunFromRluTable(rlun);
    return rlu < 0 ? -1 : Group::memberDlu(table, rlu, member);
}

using Find = int (VELDARO_RefTable::*)(std::uint16_t) const;
// Disk-table search handed to Key_Index::of to turn a disk key into a disk index.
constexpr Find DISK = &VELDARO_RefTable::searchPlunFromDiskTable;

int mirroredDisk(const VELDARO_RefTable& table, const Instance* source)
{
    // Only the first part of the mirrored DeviceID is used to find the disk; the second part is
    // read and left unused.
    std::uint16_t plun = 0, second = 0;
    const char* key = Common::keyText(source, "DeviceID");
    return key && VELDARO_MirroredExtent_Resource::divide_DeviceID(key, &plun, &second)
               ? table.searchPlunFromDiskTable(plun)
               : -1;
}

// Each row names a source class, how its key becomes a table index, and the walks run for that
// index.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_DiskExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_DiskExtent_Resource::divide_DeviceID, DISK, Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int disk) {
         // groupOfDisk gives the disk one group with one level, so at most one of these two walks
         // emits a pair.
         return diskOfRAIDComposite(frame, disk) && diskOfStriping(frame, disk);
     }},
    {&VELDARO_MirroredExtent::static_meta_class, Common::BY_SYSTEM_NAME, mirroredDisk,
     [](Frame& frame, const Instance*, int disk) { return mirrorOfRAIDComposite(frame, disk); }},
    {&VELDARO_RAIDCompositeExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     Key_Index::of<&VELDARO_RAIDCompositeExtent_Resource::divide_DeviceID, &VELDARO_RefTable::searchRlunFromRluTable,
                   Key_Index::DEVICE_ID>,
     [](Frame& frame, const Instance*, int rlu) {
         // All three rows run for the RLU, but each keeps only groups of its own level, so only
         // the row matching this group's level emits.
         return disksOfRAIDComposites(frame, rlu) && mirrorsOfRAIDComposites(frame, rlu) &&
                stripingOfRAIDComposites(frame, rlu);
     }},
    {&VELDARO_StripingCompositeExtent::static_meta_class, Common::BY_SYSTEM_NAME,
     [](const VELDARO_RefTable& table, const Instance* source) {
         // The index handed on is the DLU; the RLU found along the way is dropped here.
         int rlu = -1;
         return stripingDlu(table, source, rlu);
     },
     [](Frame& frame, const Instance* source, int dlu) {
         VELDARO_RefTable table(frame.storage().c_str());
         int rlu = -1;
         // The RLU is parsed again from the source, because the handler is only given the DLU.
         stripingDlu(table, source, rlu);
         // The sub-composite is the member in row 3 and the composite in row 4.
         return stripingOfRAIDComposite(frame, rlu, dlu) && disksOfStripings(frame, rlu, dlu);
     }},
};

}  // namespace

CIM_CompositeExtentBasedOn_Provider::CIM_CompositeExtentBasedOn_Provider() {}

CIM_CompositeExtentBasedOn_Provider::~CIM_CompositeExtentBasedOn_Provider() {}

bool CIM_CompositeExtentBasedOn_Provider::_enumPairs()
{
    // Enumeration runs all four rows from entry 0, and && stops at the first row that fails.
    return disksOfRAIDComposites(*this, 0) && mirrorsOfRAIDComposites(*this, 0) && stripingOfRAIDComposites(*this, 0) &&
           disksOfStripings(*this, 0, 0);
}

int CIM_CompositeExtentBasedOn_Provider::_request(const Instance* source)
{
    // A request with a source goes to the ROUTES row for the source's class, which turns its key
    // into an index and runs that row's walks.
    return route(source, ROUTES);
}

}  // namespace cimple
