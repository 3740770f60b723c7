// The snap data pools of an array, each as a composite of its volumes.

#include "VELDARO_SnapDataCompositeExtent_Resource.h"

#include <cstdlib>
#include <limits>
#include <memory>

#include "Extent_Common.h"
#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "SMIS_CopyLib.h"
#include "Sub_Volume_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {

// Lets a unique_ptr release the record array with std::free on every return path.
struct Free_Deleter {
    void operator()(void* p) const { std::free(p); }
};

// The pool's size in blocks: the two 64-bit counts of its record (each the
// first two words of a group, low word first) added, kept at the largest
// value when they would exceed it.
std::uint64_t poolBlocks(const SMIS_COPY_SDP_INFO& record)
{
    // Each count is a low word ORed with a high word shifted by 32. For example, Values32[0]=1 and
    // Values32[1]=2 give 0x200000001.
    const std::uint64_t a = std::uint64_t{record.Values32[0]} | (std::uint64_t{record.Values32[1]} << 32);
    const std::uint64_t b = std::uint64_t{record.Values8[0]} | (std::uint64_t{record.Values8[1]} << 32);
    // The sum saturates instead of wrapping; a = max-1 and b = 5 give max.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

VELDARO_SnapDataCompositeExtent_Resource::~VELDARO_SnapDataCompositeExtent_Resource()
{
    // Destroys every instance collected in _list, including those appended before a later failure.
    Instance_Provider_Frame::destroyAll(_list);
}

int VELDARO_SnapDataCompositeExtent_Resource::createSnapDataCompositeExtent()
{
    VELDARO_SnapDataCompositeExtent* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        SMIS_CopyLib copies(_storage.c_str());
        // A nonzero result from the common first check is returned unchanged, before any copy data
        // is read.
        const int checked = Instance_Common::icFirstCommonProcess(&table);
        if (checked != 0)
            return checked;

        SMIS_COPY_SDP_INFO* raw = nullptr;
        std::uint8_t count = 0;
        const int rc = copies.getSDPInfo(SMIS_CopyLib::ALL_POOLS, raw, count);
        // Ownership is taken right after the call, so the array is freed even when rc is nonzero.
        std::unique_ptr<SMIS_COPY_SDP_INFO, Free_Deleter> records(raw);
        if (rc != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // A null array is treated as empty whatever count says.
        if (!records)
            count = 0;

        const auto index = Sub_Volume_Index::of(table);
        // Unlike the providers, this builder has no fallback without the index and fails with 1.
        if (!index) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // Each pool record adds one instance to _list. Instances appended before a throw stay
        // there for the destructor.
        for (unsigned r = 0; r < count; ++r) {
            const SMIS_COPY_SDP_INFO& record = records.get()[r];
            const std::uint8_t pool = record.PoolNumber;
            const std::uint64_t blocks = poolBlocks(record);
            const std::uint64_t volumes = index->snapDataPoolVolumeCount(pool);

            made = Instance_Provider_Frame::newInstance<VELDARO_SnapDataCompositeExtent>();
            Fixed_Text<64> deviceId;  // "SDCE%02d"
            // Pool 3 gives "SDCE03", used both as a device key and as ElementName.
            const String id = deviceId.put("SDCE").dec(pool, 2).str();
            Extent_Common::setDeviceKeys(made, _storage, "VELDARO_SnapDataCompositeExtent", id);
            made->ElementName.set(id);
            made->Caption.set("Snap Data Composite Extent");
            made->Description.set("Snap Data Composite Extent");
            Fixed_Text<64> name;  // "%-8s+%-16s+%02X"
            // Each field is padded to its width and the pool is written as two uppercase hex
            // digits. For example, pool 10 gives "VELDARO +Snap Data Pool  +0A".
            made->Name.set(name.left("VELDARO", 8).put('+').left("Snap Data Pool", 16).put('+').hex(pool, 2, true).str());
            Extent_Common::setStatusPair(made, 2, 0);
            made->DataOrganization.set(2);
            made->Access.set(3);
            made->BlockSize.set(512);
            made->NumberOfBlocks.set(blocks);
            made->ConsumableBlocks.set(blocks);
            made->IsBasedOnUnderlyingRedundancy.set(false);
            made->NoSinglePointOfFailure.set(false);
            made->DataRedundancy.set(1);
            made->PackageRedundancy.set(0);
            made->Primordial.set(false);
            made->SDPID.set(pool);
            // The stripe length is the number of volumes the index counts in this pool.
            made->ExtentStripeLength.set(volumes);
            made->IsConcatenated.set(false);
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
