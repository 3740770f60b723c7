// One drive enclosure: texts from its table entry, status from the drive
// enclosure status data.

#include "VELDARO_DeviceEnclosure_Resource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ByteOrder.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Physical_Element_Values.h"
#include "RefTable_Text.h"
#include "SMIS_CMSLib.h"
#include "SMIS_CMTAccess.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Opens its own view of the array's table for this single enclosure and fills instance only when
// every property has been set.
int VELDARO_DeviceEnclosure_Resource::createInstance(VELDARO_DeviceEnclosure*& instance, int index)
{
    using V = Physical_Element_Values;
    instance = nullptr;
    VELDARO_DeviceEnclosure* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        // An index outside the table returns 1 without logging, unlike the read failures below.
        if (index < 0 || index >= DE_TABLE_SIZE)
            return 1;
        // An entry whose status is 0 returns 0 and leaves instance null.
        if (table.getDEStatus(index) == 0)
            return 0;
        const std::uint8_t de = table.getDEDeId(index);
        RefTable_Text serial(table.getDESerialNo(index));
        RefTable_Text revision(table.getDERevision(index));
        RefTable_Text part(table.getDEPartsNo(index));
        if (serial.missing() || revision.missing() || part.missing()) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        int first = -1, second = -1;
        // statusOf reads the status data once per resource, so an enumeration over one resource
        // reads it only a single time.
        if (statusOf(de, first, second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        const String model = VELDARO_ValueConv::convSystemModelToSMISValue(table.getSysModelTypeFull());
        const String chassis = VELDARO_ValueConv::convDeIdToChassisID(de);
        // Inlet and outlet are shown as four hex digits: 0x12 becomes "0x0012".
        const unsigned inlet = table.getDEInletFactor(index);
        const unsigned outlet = table.getDEOutletFactor(index);

        made = Instance_Provider_Frame::newInstance<VELDARO_DeviceEnclosure>();
        made->Tag.set(tagOf(de));
        made->CreationClassName.set("VELDARO_DeviceEnclosure");
        made->Caption.set("Device Enclosure");
        made->Description.set("Device Enclosure");
        made->Name.set(V::SERVER_NAME);
        made->ElementName.set(chassis);
        made->Manufacturer.set(V::MANUFACTURER);
        made->Model.set(model);
        made->SerialNumber.set(serial.str());
        made->Version.set(revision.str());
        made->PartNumber.set(part.str());
        made->CanBeFRUed.set(true);
        made->RemovalConditions.set(V::REMOVABLE_WHEN_ON);
        made->LockPresent.set(true);
        made->VisibleAlarm.set(true);
        made->ChassisPackageType.set(22);
        made->Inlet.set(V::format("0x%04x", inlet));
        made->Outlet.set(V::format("0x%04x", outlet));
        // Both status values go into OperationalStatus, while Status is converted from the first
        // alone.
        made->OperationalStatus.set(V::statusList(first, second));
        made->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(first));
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

// Performs the same index, in-use and status checks as createInstance, on the caller's table, and
// skips the texts, so both give the same answer for an entry.
int VELDARO_DeviceEnclosure_Resource::createKeys(VELDARO_DeviceEnclosure*& instance, int index,
                                                 const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_DeviceEnclosure* made = nullptr;
    try {
        if (index < 0 || index >= DE_TABLE_SIZE)
            return 1;
        // An entry that is not in use returns 0 and leaves instance null.
        if (table.getDEStatus(index) == 0)
            return 0;
        const std::uint8_t de = table.getDEDeId(index);
        int first = -1, second = -1;
        if (statusOf(de, first, second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        made = VELDARO_DeviceEnclosure::create(true);  // every property but the keys null
        made->Tag.set(tagOf(de));
        made->CreationClassName.set("VELDARO_DeviceEnclosure");
        instance = made;
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_DeviceEnclosure_Resource::statusOf(std::uint8_t de, int& first, int& second)
{
    if (!_statuses) {
        // The table is filled with -1 before any read; when the cache is unavailable or returns no
        // data it stays all -1, and every lookup falls back to the per-enclosure read below.
        _statuses.emplace();
        _statuses->fill(-1);
        if (SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance()) {
            long count = 0;
            // The buffer the cache returns is released with std::free when this scope ends, on
            // every path.
            const std::unique_ptr<std::uint8_t, decltype(&std::free)> data(
                static_cast<std::uint8_t*>(
                    cache->GetExTableInfo(_storage.c_str(), SMIS_CMTAccess::EX_DE_SUMMARY, nullptr, count)),
                &std::free);
            if (data && count >= 1) {
                // A count of entries, then four bytes an entry: enclosure, status.
                const std::uint8_t* p = data.get();
                // Layout: a little-endian entry count in bytes 0 to 3, then four bytes per entry;
                // entry e has the enclosure number at 4 + 4e and its status at 5 + 4e, so entry 1
                // reads bytes 8 and 9. The count is capped at DE_SUMMARY_ENTRIES.
                const std::uint32_t entries =
                    std::min<std::uint32_t>(smis::loadLE32(p), SMIS_CMTAccess::DE_SUMMARY_ENTRIES);
                for (std::uint32_t e = 0; e < entries; ++e) {
                    // An enclosure number is one byte, so it always indexes within the 256 slots.
                    std::int16_t& status = (*_statuses)[p[4 + 4 * e]];
                    if (status < 0)  // the first entry of an enclosure decides
                        status = p[5 + 4 * e];
                }
            }
        }
    }
    // A cached status of 0 or more is split into the status pair; -1 means the enclosure was not
    // listed.
    if (const std::int16_t status = (*_statuses)[de]; status >= 0) {
        SMIS_CMSLib::cms_cnv_smis_sts_machine_ce_de(static_cast<std::uint8_t>(status), &first, &second);
        return 0;
    }
    // Not read, or not listed: the status reader reads it again and logs why.
    return SMIS_CMSLib(_storage).getDESMISStatus(de, &first, &second);
}

String VELDARO_DeviceEnclosure_Resource::tagOf(std::uint8_t de) const
{
    Fixed_Text<256> tag;
    // For enclosure 0x1a on storage "S", the tag is "DE0x1a_S".
    return tag.put("DE0x").hex(de, 2).put('_').put(_storage).str();
}

bool VELDARO_DeviceEnclosure_Resource::divide_Tag(const char* key, std::uint8_t* deId)
{
    if (!key || !*key || !deId)
        return false;
    unsigned de = 0;
    // %02x reads at most two hex digits and ignores the rest, so "DE0x1a_S" gives 0x1a and
    // "DE0x1_S" gives 1; a key with no digit after "DE0x" fails.
    if (std::sscanf(key, "DE0x%02x", &de) != 1)
        return false;
    *deId = static_cast<std::uint8_t>(de);
    return true;
}

}  // namespace cimple
