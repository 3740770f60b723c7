// Free block ranges of a RAID group: the group's size less the ranges its
// slices occupy (each raised to a whole number of stripes).

#include "VELDARO_FreeExtent_Resource.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "Fixed_Text.h"
#include "Free_Range_Cache.h"
#include "Instance_Provider_Frame.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"
#include "Key_Pattern.h"

namespace cimple {

namespace {

// The top of the block address space, used as the value that sums and products saturate at.
constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

// A block range one slice occupies, already raised to a whole number of stripes.
struct Used_Range {
    std::uint64_t start;
    // Inclusive, so a range that reaches the very top of the address space can still be expressed.
    std::uint64_t end;  // inclusive
};

// count raised to a whole number of stripes, saturating at the top of the
// address space.
std::uint64_t stripeMultiple(std::uint64_t count, std::uint64_t stripe)
{
    // Ceiling division: count 10 with stripe 4 gives 3 stripes, so 12 blocks; stripe must not be
    // 0, which freeRangesOf checks before any call.
    const std::uint64_t stripes = count / stripe + (count % stripe != 0 ? 1 : 0);
    // When stripes times stripe would exceed U64_MAX the result saturates instead of wrapping.
    if (stripes > U64_MAX / stripe)
        return U64_MAX;
    return stripes * stripe;
}

// The free ranges of group rluIndex (an index below the view's RLU count):
// the group's size less the ranges its slices occupy.
void freeRangesOf(const VELDARO_RefTable& table, int rluIndex, Free_Range_Cache::Ranges& out)
{
    const std::uint64_t total = table.getRlbaCount(rluIndex);
    const std::uint64_t stripe = table.getRluStripeSize(rluIndex);
    const unsigned slices = table.getRluSluCount(rluIndex);

    // With no slices the whole group is one free range starting at 0, or nothing when the group
    // has no blocks.
    if (slices == 0) {
        if (total > 0) {
            out.sizes.push_back(total);
            out.starts.push_back(0);
        }
        return;
    }
    // Slices but no stripe: no stripe multiple exists, so the flag is raised and getFreeSpace
    // answers false.
    if (stripe == 0) {
        out.stripeless = true;
        return;
    }

    // Sorted by start, equal starts newest first. Each range goes in from
    // the back: slices are mostly listed by start, so it rarely moves (a
    // group holds hundreds of slices).
    std::vector<Used_Range> used;
    used.reserve(slices);
    for (unsigned j = 0; j < slices; ++j) {
        // The slice number comes from the group's list; slices not found in the slice table, or of
        // an unsupported type, are skipped.
        const int slu = table.searchSlunFromSluTable(table.getRluSlun(rluIndex, static_cast<int>(j)));
        if (slu < 0 || !table.checkSupportLUType(slu))
            continue;
        const std::uint64_t count = table.getSlbaCount(slu);
        if (count == 0)
            continue;  // occupies nothing
        const std::uint64_t start = table.getSluStartRlba(slu);
        const std::uint64_t length = stripeMultiple(count, stripe);
        // Saturating end: start 100 with count 10 and stripe 4 gives length 12 and end 111.
        const std::uint64_t end = length - 1 > U64_MAX - start ? U64_MAX : start + (length - 1);
        std::size_t at = used.size();
        used.push_back(Used_Range{start, end});
        // Shifts up every earlier range whose start is at or above the new start, so a new range
        // with an equal start lands before the older ones.
        for (; at > 0 && used[at - 1].start >= start; --at)
            used[at] = used[at - 1];
        used[at] = Used_Range{start, end};
    }
    if (used.empty())
        return;  // every slice left out: nothing known about the group

    // Clamps the limit to the group size, so no range past the group's end is reported; empty or
    // inverted spans add nothing.
    auto addFree = [&](std::uint64_t from, std::uint64_t limit) {
        limit = std::min(limit, total);
        if (from < limit) {
            out.sizes.push_back(limit - from);
            out.starts.push_back(from);
        }
    };
    // The gap before the first occupied range.
    addFree(0, used[0].start);
    // Ranges may overlap: the candidate start follows the furthest end seen
    // so far, so that space inside an earlier, longer range is never free.
    std::uint64_t furthest = used[0].end;
    // k runs one past the last range, so the final pass adds the gap from the furthest end up to
    // the group size. Trace with total 100 and ranges 10-19, 15-39, 60-69: free 0-9, then nothing
    // at k=1 (20 is past 15), 40-59, and 70-99.
    for (std::size_t k = 1; k <= used.size(); ++k) {
        // Nothing can follow a range that ends at U64_MAX, and adding 1 would wrap to 0.
        if (furthest == U64_MAX)
            break;
        addFree(furthest + 1, k < used.size() ? used[k].start : total);
        if (k < used.size())
            furthest = std::max(furthest, used[k].end);
    }
}

}  // namespace

// Opens a view from the storage address and hands it to the static overload.
bool VELDARO_FreeExtent_Resource::getFreeSpace(int rluIndex, Array<uint64>* sizes, Array<uint64>* starts)
{
    return getFreeSpace(VELDARO_RefTable(_storage.c_str()), rluIndex, sizes, starts);
}

bool VELDARO_FreeExtent_Resource::getFreeSpace(const VELDARO_RefTable& table, int rluIndex, Array<uint64>* sizes,
                                               Array<uint64>* starts)
{
    // Null output arrays or an index outside the RLU count give false with nothing appended.
    if (!sizes || !starts || rluIndex < 0 || static_cast<std::uint32_t>(rluIndex) >= table.getRLUMaxCount())
        return false;
    Free_Range_Cache::Ranges ranges;
    // freeRangesOf is passed in to compute the group's ranges; they come back through
    // Free_Range_Cache.
    Free_Range_Cache::of(table, rluIndex, freeRangesOf, ranges);
    // The warning names the RAID group by its RLU number, not its index.
    if (ranges.stripeless) {
        SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::WARNING,
                                     "RAID group %u has a stripe size of 0; its free ranges are not reported.",
                                     static_cast<unsigned>(table.getRluRlun(rluIndex)));
        return false;
    }
    // Appends to what the arrays already hold rather than replacing it.
    for (std::size_t i = 0; i < ranges.sizes.size(); ++i) {
        sizes->append(ranges.sizes[i]);
        starts->append(ranges.starts[i]);
    }
    return true;
}

// A throw while opening the view is caught here: destroyAll runs on list and 1 is returned.
int VELDARO_FreeExtent_Resource::createInstance(Array<VELDARO_FreeExtent*>& list, int rluIndex)
{
    try {
        return build(list, rluIndex, VELDARO_RefTable(_storage.c_str()), false);
    } catch (...) {
        Instance_Provider_Frame::destroyAll(list);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_FreeExtent_Resource::createInstance(Array<VELDARO_FreeExtent*>& list, int rluIndex,
                                                const VELDARO_RefTable& table)
{
    return build(list, rluIndex, table, false);
}

int VELDARO_FreeExtent_Resource::createKeys(Array<VELDARO_FreeExtent*>& list, int rluIndex,
                                            const VELDARO_RefTable& table)
{
    return build(list, rluIndex, table, true);
}

int VELDARO_FreeExtent_Resource::build(Array<VELDARO_FreeExtent*>& list, int rluIndex, const VELDARO_RefTable& table,
                                       bool keysAlone)
{
    VELDARO_FreeExtent* made = nullptr;
    try {
        if (rluIndex < 0 || static_cast<std::uint32_t>(rluIndex) >= table.getRLUMaxCount())
            return 1;
        // A group whose low status byte is 3 yields no extents and still succeeds.
        if ((table.getRluStatus(rluIndex) & 0xFF) == 3)
            return 0;
        Array<uint64> sizes, starts;
        // A stripeless group, or one with no free space, succeeds with nothing appended.
        if (!getFreeSpace(table, rluIndex, &sizes, &starts) || sizes.size() == 0 || starts.size() == 0)
            return 0;

        const std::uint16_t rlun = table.getRluRlun(rluIndex);
        int first = 0, second = 0;
        // The status pair is looked up by RLU number; a failed lookup is logged and reported as 1.
        if (table.getRluSMISStatus(rlun, &first, &second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        const std::size_t ranges = std::min(sizes.size(), starts.size());
        // The keys branch uses the same ordinals as the full branch, so both give each range the
        // same DeviceID.
        if (keysAlone) {
            for (std::size_t i = 0; i < ranges; ++i) {
                made = VELDARO_FreeExtent::create(true);  // every property but the keys null
                setKeys(*made, rlun, i);
                list.append(made);
                // made is cleared once list holds it, so the catch does not destroy an instance
                // that destroyAll will also destroy.
                made = nullptr;
            }
            return 0;
        }

        const std::uint8_t level = table.getRaidLevel(rluIndex);
        const String levelText = VELDARO_ValueConv::convRaidLevelToString(level);
        const int dataRedundancy = VELDARO_ValueConv::convRaidLevelToDataRedundancy(level);
        const int packageRedundancy = VELDARO_ValueConv::convRaidLevelToPackageRedundancy(level);
        const int noSinglePoint = VELDARO_ValueConv::convRaidLevelToNoSinglePoint(level);
        const int underlying = VELDARO_ValueConv::convRaidLevelToUnderlyingRedundancy(level);

        // Only the low three bits of the current controller id are kept.
        const unsigned controller = table.getRluCurrentCMMID(rluIndex) & 0x07;

        // "RAID Group%04d(%s)", "%-8s+%-16s+%04X" and "%04d+%02u+0x%04x+0x%04x".
        Fixed_Text<64> elementText, nameText, purposeText;
        elementText.put("RAID Group").sdec(rlun, 4).put('(').put(levelText).put(')');
        nameText.left("VELDARO", 8).put('+').left("RAID Group", 16).put('+').hex(rlun, 4, true);
        // Element name, name and purpose depend only on the group, so they are built once and
        // shared by every range.
        purposeText.sdec(rlun, 4).put('+').dec(controller, 2).put("+0x").hex(65534u, 4).put("+0x").hex(65534u, 4);
        const String element = elementText.str();
        const String name = nameText.str();
        const String purpose = purposeText.str();
        for (std::size_t i = 0; i < ranges; ++i) {
            made = Instance_Provider_Frame::newInstance<VELDARO_FreeExtent>();
            made->Caption.set("Free Extent");
            made->Description.set("Free Extent");
            made->ElementName.set(element);
            made->Name.set(name);
            Array<uint16> operational;
            operational.append(static_cast<uint16>(first));
            made->OperationalStatus.set(operational);
            made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(first));
            made->HealthState.set(static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(first)));
            Array<uint16> extent;
            extent.append(static_cast<uint16>(second));
            made->ExtentStatus.set(extent);
            setKeys(*made, rlun, i);
            made->Purpose.set(purpose);
            made->DataOrganization.set(2);
            made->Access.set(3);
            made->BlockSize.set(512);
            made->NumberOfBlocks.set(sizes[i]);
            made->ConsumableBlocks.set(sizes[i]);
            // A byte address; starts beyond the representable range saturate.
            made->StartingAddress.set(starts[i] > U64_MAX / 512 ? U64_MAX : starts[i] * 512);
            made->IsBasedOnUnderlyingRedundancy.set(underlying != 0);
            made->SequentialAccess.set(false);
            made->NoSinglePointOfFailure.set(noSinglePoint != 0);
            made->DataRedundancy.set(static_cast<uint16>(dataRedundancy));
            made->PackageRedundancy.set(static_cast<uint16>(packageRedundancy));
            made->Primordial.set(false);
            list.append(made);
            made = nullptr;
        }
        return 0;
    } catch (...) {
        // Both the instance being built and list are destroyed, and the failure is reported as 1.
        if (made)
            destroy(made);
        Instance_Provider_Frame::destroyAll(list);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// The ordinal is the range's place in ascending order, so the key names a range by its position,
// not by its address.
void VELDARO_FreeExtent_Resource::setKeys(VELDARO_FreeExtent& extent, std::uint16_t rlun, std::size_t ordinal) const
{
    extent.SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    extent.SystemName.set(_storage);
    extent.CreationClassName.set("VELDARO_FreeExtent");
    Fixed_Text<32> id;  // "FE%04d_F%03u"
    extent.DeviceID.set(id.put("FE").sdec(rlun, 4).put("_F").dec(static_cast<unsigned>(ordinal), 3).str());
}

bool VELDARO_FreeExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* rlun, int* ordinal)
{
    // A null or empty key, or any null output pointer, fails without writing anything.
    if (!key || !*key || !rlun || !ordinal)
        return false;
    unsigned number = 0, index = 0;
    // Reads the RLU number and the ordinal back out of a key made by setKeys; both are then
    // narrowed to the output types.
    if (!Key_Pattern::read(key, "FE%4d_F%3d", Key_Pattern::END, {&number, &index}))
        return false;
    *rlun = static_cast<std::uint16_t>(number);
    *ordinal = static_cast<int>(index);
    return true;
}

}  // namespace cimple
