// The snapshot data pools of one array with their capacity and usage alarm.

#include "VELDARO_SnapDataPool_Resource.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "Pool_Capacity.h"
#include "VELDARO_RefTable.h"

namespace cimple {

VELDARO_SnapDataPool_Resource::~VELDARO_SnapDataPool_Resource()
{
    // Destroys every instance collected in _list by either build mode.
    Instance_Provider_Frame::destroyAll(_list);
}

// Value k joins words 2k (low) and 2k+1 (high). For example, k=4 uses Values8[2] and Values8[3].
// Any k outside 0 to 5 gives 0.
std::uint64_t VELDARO_SnapDataPool_Resource::capacityValue(const SMIS_COPY_SDP_INFO& record, int k)
{
    // Words 0-5 come from pool record bytes 32-55, words 6-11 from bytes 8-31.
    auto word = [&](int w) -> std::uint64_t { return w < 6 ? record.Values32[w] : record.Values8[w - 6]; };
    if (k < 0 || k > 5)
        return 0;
    return word(2 * k) | (word(2 * k + 1) << 32);
}

// Both entry points share build: the full instances here, and key-only instances in
// createSnapDataPoolKeys.
int VELDARO_SnapDataPool_Resource::createSnapDataPool() { return build(false); }

int VELDARO_SnapDataPool_Resource::createSnapDataPoolKeys() { return build(true); }

int VELDARO_SnapDataPool_Resource::build(bool keysAlone)
{
    VELDARO_SnapDataPool* made = nullptr;
    // Declared outside the try block so the array is freed on every return and during the catch.
    std::unique_ptr<SMIS_COPY_SDP_INFO, decltype(&std::free)> records(nullptr, &std::free);
    try {
        VELDARO_RefTable table(_storage.c_str());
        SMIS_CopyLib copies(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        // A nonzero result from the common first check is returned unchanged.
        if (first != 0)
            return first;
        SMIS_COPY_SDP_INFO* raw = nullptr;
        std::uint8_t count = 0;
        const int result = copies.getSDPInfo(SMIS_CopyLib::ALL_POOLS, raw, count);
        records.reset(raw);
        if (result != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // A null array is treated as empty whatever count says.
        if (!records)
            count = 0;
        for (unsigned i = 0; i < count; ++i) {
            const SMIS_COPY_SDP_INFO& r = records.get()[i];
            const unsigned pool = r.PoolNumber;
            // The key-only mode sets just InstanceID and SDPID and skips the capacity and
            // threshold reads.
            if (keysAlone) {
                made = Instance_Provider_Frame::newInstance<VELDARO_SnapDataPool>();
                Fixed_Text<256> id;  // "VELDARO:SDP%02u_" + address, copied once
                // Pool 3 and address "A1" give "VELDARO:SDP03_A1", the same key that the full path
                // builds below.
                made->InstanceID.set(id.put("VELDARO:SDP").dec(pool, 2).put('_').put(_storage).str());
                made->SDPID.set(pool);
                _list.append(made);
                made = nullptr;
                continue;
            }
            // Values 0 and 3 make up the pool, 1, 2, 4 and 5 its use.
            const std::uint64_t totalBlocks = Pool_Capacity::sum(capacityValue(r, 0), capacityValue(r, 3));
            const std::uint64_t usedBlocks =
                Pool_Capacity::sum(Pool_Capacity::sum(capacityValue(r, 1), capacityValue(r, 2)),
                                   Pool_Capacity::sum(capacityValue(r, 4), capacityValue(r, 5)));
            // Both sums are in blocks and are turned into bytes only after they are added.
            const std::uint64_t total = Pool_Capacity::bytesOf(totalBlocks);
            const std::uint64_t used = Pool_Capacity::bytesOf(usedBlocks);
            // The three alarm thresholds are read per pool, with level indexes 0, 1 and 2.
            const unsigned attention = table.getSdpPercent(static_cast<int>(pool), 0);
            const unsigned warning = table.getSdpPercent(static_cast<int>(pool), 1);
            const unsigned severe = table.getSdpPercent(static_cast<int>(pool), 2);

            made = Instance_Provider_Frame::newInstance<VELDARO_SnapDataPool>();
            Fixed_Text<16> number;  // "SDP%02u"
            const String name = number.put("SDP").dec(pool, 2).str();
            Fixed_Text<256> id;  // "VELDARO:" + name + "_" + address, copied once
            made->InstanceID.set(id.put("VELDARO:").put(name).put('_').put(_storage).str());
            made->Caption.set("Snap Data Pool");
            made->Description.set("Snap Data Pool");
            made->ElementName.set(name);
            made->Name.set(name);
            made->PoolID.set(name);
            Array<uint16> operational;
            // OperationalStatus 2 and Status "OK" are fixed for every pool and do not depend on
            // the table.
            operational.append(2);
            made->OperationalStatus.set(operational);
            made->Status.set("OK");
            made->Primordial.set(false);
            made->TotalManagedSpace.set(total);
            // The remaining space is worked out in bytes from the same total and used values the
            // alarm uses.
            made->RemainingManagedSpace.set(Pool_Capacity::remaining(total, used));
            made->SDPID.set(pool);
            made->AttentionLevelRange.set(static_cast<uint16>(attention));
            made->WarningLevelRange.set(static_cast<uint16>(warning));
            made->SevereLevelRange.set(static_cast<uint16>(severe));
            // The alarm status is chosen from the usage percent of used over total compared with
            // the three thresholds.
            made->AlarmStatus.set(
                Pool_Capacity::alarmStatus(Pool_Capacity::usagePercent(used, total), attention, warning, severe));
            _list.append(made);
            // made is cleared once _list owns the instance, so the catch cannot destroy it a
            // second time.
            made = nullptr;
        }
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
