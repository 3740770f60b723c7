// One volume of an array: an OLU-table volume (one or several sub-volumes),
// a mainframe volume (MLU) or a pool volume (a sub-volume published by
// itself), read through one of its sub-volume entries.

#include "VELDARO_StorageVolume_Resource.h"

#include "RefTable_Text.h"

#include <cstdio>
#include <cstring>

#include "Extent_Common.h"
#include "Instance_Provider_Frame.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"
#include "Key_Pattern.h"
#include "Number_Text.h"

namespace cimple {

namespace {

// Maps a DeviceID prefix to its LU type. No prefix begins another, so the order of tries never
// changes which one matches.
struct Prefix {
    const char* text;
    std::uint8_t luType;
};

// In the order the key parser tries them.
constexpr Prefix DEVICE_ID_PREFIXES[] = {
    {"VOL", 1}, {"MLU", 2}, {"MVV", 3}, {"SDV", 4}, {"TPPV", 8}, {"TPPC", 9}, {"LXV", 11}, {"WSV", 13},
};

// The two published types outside the OLU table. The mainframe type takes its number from the MLU
// entry and the pool volume type from the SLU number; both get LUN 65535.
constexpr std::uint8_t LU_MAINFRAME = 2;
constexpr std::uint8_t LU_POOL_VOLUME = 8;

// The Purpose text: the volume number in five digits or more, "+0x" and the
// volume type in two hex digits or more (as "%05d+0x%02x"); every volume an
// enumeration or association builds has one, so it is made without printf.
void purposeText(char (&buf)[64], int number, unsigned volumeType)
{
    // Number_Text::put takes an unsigned value, so a negative number uses the printf form.
    // Otherwise put returns the end of what it wrote: number 123 with type 3 gives "00123+0x03".
    if (number < 0) {
        std::snprintf(buf, sizeof buf, "%05d+0x%02x", number, volumeType);
        return;
    }
    char* end = Number_Text::put(buf, static_cast<unsigned>(number), 10, 5);
    std::memcpy(end, "+0x", 3);
    end = Number_Text::put(end + 3, volumeType, 16, 2);
    *end = '\0';
}

// Thin types report ThinlyProvisioned, are sized by the virtual OLBA count and carry the OLU
// threshold as AttentionLevelRange.
bool isThin(std::uint8_t luType)
{
    return luType == 9 || luType == 11;
}

}  // namespace

// The mainframe and pool volume types plus the six OLU types; any other LU type is never
// published.
bool VELDARO_StorageVolume_Resource::isPublishedLuType(std::uint8_t luType)
{
    return luType == LU_MAINFRAME || luType == LU_POOL_VOLUME || isOluType(luType);
}

bool VELDARO_StorageVolume_Resource::isOluType(std::uint8_t luType)
{
    switch (luType) {
    case 1: case 3: case 4: case 9: case 11: case 13:
        return true;
    default:
        return false;
    }
}

// Fails for a free entry, an unpublished type or a missing OLU or RLU row. An OLU volume of
// several sub-volumes stops after setting parts and leaves rlu and level unread, because it is
// reported as JBOD. Single-part OLU volumes and MLU or pool volumes take their level from the
// sub-volume's RAID group.
bool VELDARO_StorageVolume_Resource::shapeOf(const VELDARO_RefTable& table, int sluIndex, Shape& shape)
{
    if ((table.getSluStatus(sluIndex) & 0xFF) == FREE_ENTRY)
        return false;
    shape.luType = table.getLuType(sluIndex);
    if (!isPublishedLuType(shape.luType))
        return false;
    if (isOluType(shape.luType)) {
        shape.olu = table.searchOlunFromOluTable(table.getSluOlun(sluIndex));
        if (shape.olu < 0)
            return false;
        // For example, an OLU spanning three sub-volumes gives parts 3, and raidLevelText then
        // answers "JBOD" whatever level holds.
        const unsigned sluCount = table.getOluSluCount(shape.olu);
        if (sluCount > 1) {
            shape.parts = sluCount;
            return true;
        }
    }
    shape.rlu = table.searchRlunFromRluTable(table.getSluRlun(sluIndex));
    if (shape.rlu < 0)
        return false;
    shape.level = table.getRaidLevel(shape.rlu);
    return true;
}

bool VELDARO_StorageVolume_Resource::raidLevelOf(const VELDARO_RefTable& table, int sluIndex, String& level)
{
    Shape shape;
    // The index is checked against the SLU table size before shapeOf reads the entry. False means
    // out of range or not published.
    if (sluIndex < 0 || static_cast<std::uint32_t>(sluIndex) >= table.getSLUMaxCount() ||
        !shapeOf(table, sluIndex, shape))
        return false;
    level = raidLevelText(shape.level, shape.parts);
    return true;
}

String VELDARO_StorageVolume_Resource::raidLevelText(std::uint8_t raidLevel, unsigned parts)
{
    // Zero or one part gives the group's level text; more parts give "JBOD".
    return parts <= 1 ? VELDARO_ValueConv::convRaidLevelToString(raidLevel) : String("JBOD");
}

// Returns 1 for an index out of range or any failure. Returns 0 with instance still null for an
// entry shapeOf rejects.
int VELDARO_StorageVolume_Resource::createInstance(VELDARO_StorageVolume*& instance, int sluIndex)
{
    instance = nullptr;
    VELDARO_StorageVolume* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        if (sluIndex < 0 || static_cast<std::uint32_t>(sluIndex) >= table.getSLUMaxCount())
            return 1;
        Shape shape;
        if (!shapeOf(table, sluIndex, shape))
            return 0;
        const std::uint8_t luType = shape.luType;

        std::uint16_t number = 0;
        std::uint64_t blocks = 0;
        std::uint16_t threshold = 0;
        int first = 0, second = 0;
        char* name = nullptr;

        if (isOluType(luType)) {
            const int olu = shape.olu;
            if (shape.parts <= 1) {
                // A single-part volume of type 4 or a thin type is sized by the sub-volume's
                // virtual OLBA count. Other single-part OLU volumes and all multi-part ones use
                // the OLU's OLBA count, and MLU and pool volumes use the sub-volume's SLBA count.
                blocks = (luType == 4 || isThin(luType)) ? table.getVirtualOlbaCount(sluIndex)
                                                         : table.getOluOlbaCount(olu);
                if (isThin(luType))
                    threshold = table.getOluThreshold(olu);
            } else {
                blocks = table.getOluOlbaCount(olu);
            }
        } else {
            blocks = table.getSlbaCount(sluIndex);
        }
        const bool status = statusOf(table, sluIndex, shape, number, first, second);
        // The name is read only for OLU types after a successful status lookup; mainframe and pool
        // volumes get a generated ElementName instead.
        if (status && isOluType(luType))
            name = table.getOLUName(shape.olu);
        RefTable_Text nameText(name);
        if (!status) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }

        std::uint8_t wwn[8] = {};
        table.getPartOfSysNodeWWN(wwn);
        made = Instance_Provider_Frame::newInstance<VELDARO_StorageVolume>();
        if (setStorageVolume(made, shape.level, number, luType, first, second, blocks, shape.parts, _storage,
                             threshold, wwn, nameText.get()) != 0) {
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

// Picks the number by type: the OLU row's number for OLU types, the SLU's MLU number for
// mainframe, and the SLU's own number otherwise. first and second become the operational and
// extent status pair. A nonzero lookup result is reported as false.
bool VELDARO_StorageVolume_Resource::statusOf(const VELDARO_RefTable& table, int sluIndex, const Shape& shape,
                                             std::uint16_t& number, int& first, int& second)
{
    if (isOluType(shape.luType)) {
        number = table.getOluOlun(shape.olu);
        return table.getOluSMISStatus(number, &first, &second) == 0;
    }
    if (shape.luType == LU_MAINFRAME) {
        number = table.getSluMlun(sluIndex);
        return table.getMluSMISStatus(number, &first, &second) == 0;
    }
    number = table.getSluSlun(sluIndex);
    return table.getSluSMISStatus(number, &first, &second) == 0;
}

int VELDARO_StorageVolume_Resource::createKeys(VELDARO_StorageVolume*& instance, int sluIndex)
{
    instance = nullptr;
    // Opens its own table view and delegates to the three-argument form, which lets a caller that
    // already holds a view reuse it.
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createKeys(instance, sluIndex, table); });
}

int VELDARO_StorageVolume_Resource::createKeys(VELDARO_StorageVolume*& instance, int sluIndex,
                                               const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_StorageVolume* made = nullptr;
    try {
        if (sluIndex < 0 || static_cast<std::uint32_t>(sluIndex) >= table.getSLUMaxCount())
            return 1;
        Shape shape;
        // The same range, shape and status rules as createInstance apply, so both forms accept the
        // same entries and derive the same DeviceID.
        if (!shapeOf(table, sluIndex, shape))
            return 0;
        std::uint16_t number = 0;
        int first = 0, second = 0;
        if (!statusOf(table, sluIndex, shape, number, first, second)) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // createInstance would fail on a volume without a Name, but every LU
        // type has one (convLuTypeToName writes a 32-digit VPD name or the
        // logical-volume text), so the name is not made for the keys.
        made = VELDARO_StorageVolume::create(true);
        Extent_Common::setDeviceKeys(made, _storage, "VELDARO_StorageVolume",
                                     VELDARO_ValueConv::convLuTypeToLVolId(shape.luType, number));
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

int VELDARO_StorageVolume_Resource::setStorageVolume(VELDARO_StorageVolume* made, std::uint8_t raidLevel,
                                                     std::uint16_t number, std::uint8_t luType,
                                                     int operationalStatus, int extentStatus, std::uint64_t blocks,
                                                     unsigned parts, String storage, std::uint16_t threshold,
                                                     const std::uint8_t* nodeWWN, const char* name)
{
    try {
        if (!made) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // An empty name fails the whole build, so no volume is published without a Name.
        const String volumeName = VELDARO_ValueConv::convLuTypeToName(luType, number, nodeWWN);
        if (volumeName.size() == 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        char buf[64];
        Extent_Common::setDeviceKeys(made, storage, "VELDARO_StorageVolume",
                                     VELDARO_ValueConv::convLuTypeToLVolId(luType, number));
        made->Caption.set("Storage Volume");
        made->Description.set("Storage Volume");
        if (luType == LU_MAINFRAME) {
            // Number 42 gives "Mainframe 00042"; the pool branch gives "Pool Volume 00042".
            std::snprintf(buf, sizeof buf, "Mainframe %05d", number);
            made->ElementName.set(buf);
        } else if (luType == LU_POOL_VOLUME) {
            std::snprintf(buf, sizeof buf, "Pool Volume %05d", number);
            made->ElementName.set(buf);
        } else {
            made->ElementName.set(name ? name : "");
        }
        made->Name.set(volumeName);
        made->NameFormat.set(static_cast<uint16>(VELDARO_ValueConv::convLuTypeToNameNameformat(luType)));
        made->NameNamespace.set(static_cast<uint16>(VELDARO_ValueConv::convLuTypeToNameNamespace(luType)));
        Extent_Common::setStatusPair(made, operationalStatus, extentStatus);
        made->DataOrganization.set(2);
        purposeText(buf, number, static_cast<unsigned>(VELDARO_ValueConv::convLuTypeToVolumeType(luType)));
        made->Purpose.set(buf);
        made->Access.set(3);
        made->BlockSize.set(512);
        made->NumberOfBlocks.set(blocks);
        made->ConsumableBlocks.set(blocks);
        made->IsBasedOnUnderlyingRedundancy.set(true);
        // A multi-part volume reports the same redundancy values as the JBOD storage setting: data
        // 1, package 0 and NoSinglePointOfFailure false.
        if (parts <= 1) {
            made->DataRedundancy.set(static_cast<uint16>(VELDARO_ValueConv::convRaidLevelToDataRedundancy(raidLevel)));
            made->PackageRedundancy.set(
                static_cast<uint16>(VELDARO_ValueConv::convRaidLevelToPackageRedundancy(raidLevel)));
            made->NoSinglePointOfFailure.set(VELDARO_ValueConv::convRaidLevelToNoSinglePoint(raidLevel) != 0);
        } else {
            made->DataRedundancy.set(1);
            made->PackageRedundancy.set(0);
            made->NoSinglePointOfFailure.set(false);
        }
        made->RaidLevel.set(raidLevelText(raidLevel, parts));
        made->DeltaReservation.set(100);
        made->ThinlyProvisioned.set(isThin(luType));
        // Only OLU volumes carry their number as LUN; the other two published types report 65535.
        made->LUN.set((luType == LU_MAINFRAME || luType == LU_POOL_VOLUME) ? 65535u : number);
        made->Usage.set(static_cast<uint16>(VELDARO_ValueConv::convLuTypeToUsage(luType)));
        made->AttentionLevelRange.set(threshold);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// Runs the full property build with zero RAID level, statuses, blocks and threshold, one part, a
// zero node WWN and no name. It then calls __set_null_flags on the result.
int VELDARO_StorageVolume_Resource::setKeyProperties(VELDARO_StorageVolume* made, std::uint16_t number,
                                                     std::uint8_t luType, String storage)
{
    static const std::uint8_t NO_WWN[8] = {};
    if (setStorageVolume(made, 0, number, luType, 0, 0, 0, 1, storage, 0, NO_WWN, nullptr) != 0)
        return 1;
    __set_null_flags(made, false, true, 1);
    return 0;
}

bool VELDARO_StorageVolume_Resource::divide_DeviceID(const char* key, std::uint8_t* luType, std::uint16_t* number)
{
    // Null or empty input, or a null output pointer, fails before any prefix is tried.
    if (!key || !*key || !luType || !number)
        return false;
    // For example, "VOL00042" gives LU type 1 and number 42.
    for (const Prefix& p : DEVICE_ID_PREFIXES) {
        const std::size_t length = std::strlen(p.text);
        if (std::strncmp(key, p.text, length) != 0)
            continue;
        unsigned value = 0;
        // The first matching prefix decides. If its digits do not read or exceed 0xFFFF, as in
        // "VOL70000", the key fails without trying other prefixes.
        if (!Key_Pattern::read(key + length, "%5d", Key_Pattern::END, {&value}) || value > 0xFFFF)
            return false;
        *luType = p.luType;
        *number = static_cast<std::uint16_t>(value);
        return true;
    }
    return false;
}

}  // namespace cimple
