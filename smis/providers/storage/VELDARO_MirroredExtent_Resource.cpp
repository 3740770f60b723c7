// One mirrored disk set (DLU) of a RAID1+0 group as a composite extent.

#include "VELDARO_MirroredExtent_Resource.h"

#include <cstdio>
#include <string>

#include "Extent_Common.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {
// The level whose stripe length a mirrored set has.
constexpr std::uint8_t RAID1 = 4;
}  // namespace

// Every read uses one view opened here for _storage; the RLU and DLU indexes must name the same
// group to give an instance.
int VELDARO_MirroredExtent_Resource::createInstance(VELDARO_MirroredExtent*& instance, int rluIndex, int dluIndex)
{
    instance = nullptr;
    VELDARO_MirroredExtent* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        // Indexes beyond the table's maximum counts are errors (1), unlike the absent entries
        // below, which give 0.
        if (rluIndex < 0 || static_cast<std::uint32_t>(rluIndex) >= table.getRLUMaxCount() || dluIndex < 0 ||
            static_cast<std::uint32_t>(dluIndex) >= table.getDLUMaxCount())
            return 1;
        const std::uint16_t rlun = table.getRluRlun(rluIndex);
        // There is no instance when either status has low byte 3, the group is not RAID10, or the
        // DLU's RLUN differs from the group's.
        if ((table.getRluStatus(rluIndex) & 0xFF) == 3 || table.getRaidLevel(rluIndex) != RAID10 ||
            (table.getDluStatus(dluIndex) & 0xFF) == 3 || table.getDluRlun(dluIndex) != rlun)
            return 0;

        Array<std::uint16_t> disks;
        // Each of the DISK_SLOTS slots is read; slots holding 0xFFFF are left out, so the key
        // lists only filled slots, in slot order.
        for (unsigned k = 0; k < DISK_SLOTS; ++k) {
            const std::uint16_t plun = table.getDluUsePlu(dluIndex, static_cast<int>(k));
            if (plun != 0xFFFF)
                disks.append(plun);
        }
        if (disks.size() == 0)
            return 0;  // a set without disks has no key

        const std::uint16_t dlun = table.getDluDlun(dluIndex);
        int first = 0, second = 0;
        // The status pair is looked up by RLUN, not by table index.
        if (table.getRluSMISStatus(rlun, &first, &second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // The stripe length is computed as for RAID1, using the whole group's disk count.
        const int stripeLength = VELDARO_ValueConv::convRaidLevelToStripeLength(RAID1, table.getRaidDiskCount(rluIndex));
        const std::uint8_t mode = table.getRluMode(rluIndex);
        const std::uint64_t blocks = table.getDluBlockCount(dluIndex);
        const std::uint8_t memberDiskNumber = table.getDluMemberDiskNumber(dluIndex);

        // The instance is allocated only after every read, so earlier returns have nothing to
        // free.
        made = Instance_Provider_Frame::newInstance<VELDARO_MirroredExtent>();
        if (setMirroredExtent(made, rlun, dlun, RAID10, first, _storage, disks, blocks, second, stripeLength,
                              memberDiskNumber, mode) != 0) {
            destroy(made);
            return 1;
        }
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

// A null target is logged and reported as 1, and so is any exception while setting properties.
int VELDARO_MirroredExtent_Resource::setMirroredExtent(VELDARO_MirroredExtent* made, std::uint16_t rlun,
                                                       std::uint16_t /*dlun*/, std::uint8_t level, int first,
                                                       String storage, Array<std::uint16_t> disks,
                                                       std::uint64_t blocks, int second, int stripeLength,
                                                       std::uint8_t memberDiskNumber, std::uint8_t rluMode)
{
    try {
        if (!made) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        made->Caption.set("Mirrored Extent");
        made->Description.set("Mirrored Extent");
        // "RAID Group%04d(%s)" and "%-8s+%-16s+%04X".
        Fixed_Text<64> element;
        // For example, RLUN 3 gives "RAID Group0003(<level text>)".
        element.put("RAID Group").sdec(rlun, 4).put('(').put(VELDARO_ValueConv::convRaidLevelToString(level)).put(')');
        made->ElementName.set(element.str());
        Fixed_Text<64> name;
        // Left-justified fields padded to 8 and 16 characters, then the RLUN as 4 uppercase hex
        // digits; for example, RLUN 26 ends in "+001A".
        made->Name.set(name.left("VELDARO", 8).put('+').left("RAID Group", 16).put('+').hex(rlun, 4, true).str());
        Extent_Common::setStatusPair(made, first, second);
        std::string deviceId = "MRD";
        // For example, disks 0x12 and 0x13 give "MRD0x0012_0x0013", and a single disk 0x12 gives
        // "MRD0x0012".
        for (size_t k = 0; k < disks.size(); ++k) {
            Fixed_Text<64> disk;  // "%s0x%04x", "_" before all but the first
            disk.put(k == 0 ? "" : "_").put("0x").hex(disks[k], 4);
            deviceId.append(disk.c_str(), disk.size());
        }
        Extent_Common::setDeviceKeys(made, storage, "VELDARO_MirroredExtent", deviceId.c_str());
        made->DataOrganization.set(2);
        made->Access.set(3);
        made->BlockSize.set(512);
        made->NumberOfBlocks.set(blocks);
        // When bit 0x02 of the RLU mode is set, ConsumableBlocks is 0; otherwise it equals
        // NumberOfBlocks.
        made->ConsumableBlocks.set((rluMode & 0x02) ? 0 : blocks);
        Extent_Common::setRedundancy(made, level);
        made->SequentialAccess.set(false);
        made->Primordial.set(false);
        // Widening through int64 keeps the sign, so a negative stripe length such as -1 becomes
        // all ones in 64 bits.
        made->ExtentStripeLength.set(static_cast<uint64>(static_cast<std::int64_t>(stripeLength)));
        made->IsConcatenated.set(false);
        made->StripingNumber.set(memberDiskNumber);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

bool VELDARO_MirroredExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* firstDisk,
                                                      std::uint16_t* secondDisk)
{
    if (!key || !*key || !firstDisk || !secondDisk)
        return false;
    // b starts at 0xFFFF, the marker createInstance skips in disk slots, so a one-disk key
    // "MRD0x0012" yields 0x12 and 0xFFFF.
    unsigned a = 0, b = 0xFFFF;
    // A set of one disk has a key of one number; its instances must be
    // found again like those of a pair.
    if (std::sscanf(key, "MRD0x%04x_0x%04x", &a, &b) < 1)
        return false;
    *firstDisk = static_cast<std::uint16_t>(a);
    *secondDisk = static_cast<std::uint16_t>(b);
    return true;
}

}  // namespace cimple
