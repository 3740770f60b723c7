// RAID storage pools: an indexed pair over the RAID group table, with the
// pool's size and extent methods.

#include "VELDARO_RAIDStoragePool_Provider.h"

#include <cinttypes>
#include <memory>

#include "Instance_Provider_Frame.h"
#include "Pool_Methods.h"
#include "SMISMethodCom.h"
#include "SMISProviderLVConfiguration.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_FreeExtent_Resource.h"
#include "VELDARO_RAIDStoragePool_Resource.h"

namespace cimple {

namespace {

// Policy type for indexedGet and indexedEnum over the RLU table; unlike the concatenated-part
// frame, its enumAll visits every RLU index.
struct RAID_Pool_Frame {
    using Model = VELDARO_RAIDStoragePool;

    static bool storage(const Model* model, String& address)
    {
        // The storage address is taken from the suffix of InstanceID.
        return Instance_Provider_Frame::storageFromKeySuffix(model->InstanceID, address);
    }

    static int getOne(const String& address, const VELDARO_RefTable& table, const Model* model, Model*& instance)
    {
        std::uint16_t rlun = 0;
        // A null InstanceID, or one that divide_InstanceID cannot split, answers 1 before any
        // lookup.
        if (model->InstanceID.null ||
            !VELDARO_RAIDStoragePool_Resource::divide_InstanceID(model->InstanceID.value.c_str(), &rlun))
            return 1;
        const int index = table.searchRlunFromRluTable(rlun);
        if (index < 0)
            return 1;
        // The pool is built on the caller's table view.
        return VELDARO_RAIDStoragePool_Resource(address).createInstance(instance, index, table);
    }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        VELDARO_RAIDStoragePool_Resource resource(address);
        // enumIndexes receives the RLU table size and calls the lambda once per index on the
        // caller's view.
        return Instance_Provider_Frame::enumIndexes<Model>(
            table.getRLUMaxCount(), handler, [&](int i, Model*& instance) { return resource.createInstance(instance, i, table); });
    }
};

// The pool the method's target names, built on its storage without the
// table check or key comparison; NULL when there is none.
VELDARO_RAIDStoragePool* targetPool(const String& address, const VELDARO_RefTable& table,
                                    const VELDARO_RAIDStoragePool* self)
{
    // Resolves the key the same way as getOne, but every failure gives nullptr instead of a code.
    std::uint16_t rlun = 0;
    if (self->InstanceID.null ||
        !VELDARO_RAIDStoragePool_Resource::divide_InstanceID(self->InstanceID.value.c_str(), &rlun))
        return nullptr;
    const int index = table.searchRlunFromRluTable(rlun);
    if (index < 0)
        return nullptr;
    VELDARO_RAIDStoragePool* pool = nullptr;
    // The two-argument createInstance opens its own view, so the table here only resolves the
    // index. A nonzero answer that still produced a pool has that pool destroyed, and an answer of
    // 0 without a pool also yields nullptr.
    if (VELDARO_RAIDStoragePool_Resource(address).createInstance(pool, index) != 0 && pool) {
        destroy(pool);
        pool = nullptr;
    }
    return pool;
}

std::uint32_t availableExtents(const VELDARO_RAIDStoragePool* self, Array<CIM_StorageExtent*>& extents)
{
    String address;
    // When no storage address can be derived from InstanceID, the answer is NO_STORAGE.
    if (!self || !Pool_Methods::storageOf(self->InstanceID, address))
        return Pool_Methods::NO_STORAGE;
    VELDARO_RefTable table(address.c_str());
    // A nonzero code from the table check becomes the method's return value.
    const std::uint32_t check = SMISMethodCom::mcFirstCommonProcess(SMISMethodCom::CHECK_VALID_TABLE, &table);
    if (check != 0)
        return check;
    VELDARO_RAIDStoragePool* pool = targetPool(address, table, self);
    if (!pool)
        return Pool_Methods::NOT_SUPPORTED;
    // Primordial and RLUN are copied out so the pool can be destroyed before any other early
    // return.
    const bool primordial = !pool->Primordial.null && pool->Primordial.value;
    const std::uint16_t rlun = static_cast<std::uint16_t>(pool->RLUN.value);
    destroy(pool);
    if (primordial) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Primordial");
        return Pool_Methods::NOT_SUPPORTED;
    }
    // The RLU is looked up again by the pool's own RLUN; a miss is logged and answers FAILED.
    const int rluIndex = table.searchRlunFromRluTable(rlun);
    if (rluIndex < 0) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Invalid RLU-Number");
        return Pool_Methods::FAILED;
    }
    Array<VELDARO_FreeExtent*> list;
    // On failure the partly filled list is destroyed before answering FAILED.
    if (VELDARO_FreeExtent_Resource(address).createInstance(list, rluIndex) != 0) {
        Instance_Provider_Frame::destroyAll(list);
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Err:Get VELDARO_FreeExtent");
        return Pool_Methods::FAILED;
    }
    // A group with no free ranges answers NO_EXTENTS rather than SUCCESS with an empty array.
    if (list.size() == 0)
        return Pool_Methods::NO_EXTENTS;
    // The pointers are moved into extents and list is cleared, so only the caller's array refers
    // to them.
    for (size_t i = 0; i < list.size(); ++i)
        extents.append(cast<CIM_StorageExtent*>(list[i]));
    list.clear();
    return Pool_Methods::SUCCESS;
}

// The volume sizes that the pool's RAID group can still hold, in bytes:
// minimum, maximum (the largest free range, whole stripes and whole size
// units) and divisor; 0, or -1 when the group cannot be sized.
int getSupportedLVSizeRangeForRepository(const String& address, const VELDARO_RAIDStoragePool* pool,
                                         std::uint64_t sizes[3], const SMISProviderLVConfiguration* lv)
{
    constexpr std::uint64_t MIB = 0x100000;
    VELDARO_RefTable table(address.c_str());
    sizes[0] = 0;
    sizes[1] = 0;
    // The divisor is the volume size unit in MiB, turned into bytes: a unit of 1 gives 1048576.
    sizes[2] = static_cast<std::uint64_t>(lv->getVolumeSizeUnit()) * MIB;
    const std::uint64_t remaining = pool->RemainingManagedSpace.null ? 0 : pool->RemainingManagedSpace.value;
    // With too little free space this answers 0 while the minimum and maximum are still 0, so the
    // method reports SUCCESS with a range of 0 to 0.
    if (remaining < static_cast<std::uint64_t>(lv->getMinVolumeSizeMB()) * MIB) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Free space is too small");
        return 0;
    }
    if (pool->TotalManagedSpace.null || pool->TotalManagedSpace.value == 0) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Invalid TotalManagedSpace");
        return -1;
    }
    const std::uint16_t rlun = static_cast<std::uint16_t>(pool->RLUN.value);
    const int index = table.searchRlunFromRluTable(rlun);
    // A null RLUN, or an RLU number missing from the table, answers -1.
    if (pool->RLUN.null || index < 0) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Invalid RLU-Number");
        return -1;
    }
    const std::uint32_t stripe = table.getRluStripeSize(index);
    // A group that already holds the configured maximum number of volumes cannot be sized, so the
    // answer is -1.
    if (table.getRluSluCount(index) >= lv->getMaxVolumeCountPerRaid()) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "RAID has max volume");
        return -1;
    }
    std::uint64_t start = 0, end = 0;
    // The stripe size must fit the signed 32-bit parameter; start and end are the inclusive block
    // bounds of the largest free range.
    if (stripe > 0x7FFFFFFFu ||
        lv->getFreeSpaceMaxRangeInRaid(rlun, static_cast<std::int32_t>(stripe), start, end) != 0)
        return -1;
    // [0, 0] is also the mark of no room: one block rounds down to nothing below.
    const std::uint64_t blocks = end - start + 1;
    const std::uint64_t largest = static_cast<std::uint64_t>(lv->getMaxVolumeSizeMB()) * MIB;
    // The cap is compared in blocks, so blocks * 512 is formed only when it stays below the cap;
    // for example, a 2048 MB maximum allows 4194304 blocks.
    std::uint64_t size = blocks > largest / 512 ? largest : blocks * 512;
    const std::uint64_t stripeBytes = static_cast<std::uint64_t>(stripe) * 512;
    // Worked example: blocks 0 to 1000000 give 512000512 bytes; a 128-block stripe (65536 bytes)
    // rounds that down to 511967232, and a 1 MiB divisor then rounds it to 511705088 (488 MiB).
    size -= size % stripeBytes;
    if (sizes[2] != 0)
        size -= size % sizes[2];
    // The minimum is the configured minimum volume size and does not depend on the free range.
    sizes[0] = static_cast<std::uint64_t>(lv->getMinVolumeSizeMB()) * MIB;
    sizes[1] = size;
    return 0;
}

// Steps back from the largest size, by whole divisors, to the first size of
// which 100 times falls in the lower half of a GiB (at most 1024 / 100 + 1
// divisors of 1 MiB); the maximum stays when none does.
std::uint64_t adjustMaximum(std::uint64_t maximum, std::uint64_t divisor)
{
    constexpr std::uint64_t GIB = 1ULL << 30;
    if (divisor == 0)
        return maximum;
    const std::uint64_t q = maximum / divisor;
    // n bounds the steps: with a 1 MiB divisor, 1024 / 100 + 1 gives 11 candidates, and i <= q
    // keeps q - i from wrapping below zero.
    const std::uint64_t n = (GIB / divisor) / 100 + 1;
    for (std::uint64_t i = 0; i < n && i <= q; ++i) {
        const std::uint64_t candidate = (q - i) * divisor;
        // Worked example with a 1 MiB divisor and a 488 MiB maximum: 48800 MiB mod 1024 MiB is 672
        // MiB, 487 gives 572 and 486 gives 472, which is below 512, so 486 MiB is returned.
        if ((candidate * 100) % GIB < GIB / 2)
            return candidate;
    }
    return maximum;
}

std::uint32_t supportedSizeRange(const VELDARO_RAIDStoragePool* self, const Property<uint16>& elementType,
                                 std::uint64_t sizes[3])
{
    String address;
    if (!self || !Pool_Methods::storageOf(self->InstanceID, address))
        return Pool_Methods::NO_STORAGE;
    VELDARO_RefTable table(address.c_str());
    const std::uint32_t check = SMISMethodCom::mcFirstCommonProcess(SMISMethodCom::CHECK_VALID_TABLE, &table);
    if (check != 0)
        return check;
    // A null ElementType counts as -1. Only 3 is sized here; 2 and 4 answer NOT_SUPPORTED without
    // a log entry, and any other value is logged as well.
    const int type = elementType.null ? -1 : elementType.value;
    if (type != 3) {
        if (type != 2 && type != 4)
            Pool_Methods::logInvalidElementType(__FILE__, __LINE__, elementType);
        return Pool_Methods::NOT_SUPPORTED;
    }
    VELDARO_RAIDStoragePool* pool = targetPool(address, table, self);
    if (!pool)
        return Pool_Methods::NOT_SUPPORTED;
    // The pool is destroyed on this path too before answering NOT_SUPPORTED.
    if (!pool->Primordial.null && pool->Primordial.value) {
        destroy(pool);
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Primordial");
        return Pool_Methods::NOT_SUPPORTED;
    }
    // When no configuration object is created, computed stays -1 and the method answers
    // NOT_SUPPORTED; an exception while sizing has the same result.
    std::unique_ptr<SMISProviderLVConfiguration> lv(
        SMISProviderLVConfigurationFactory(address).createSMISProviderLVConfiguration());
    int computed = -1;
    try {
        if (lv)
            computed = getSupportedLVSizeRangeForRepository(address, pool, sizes, lv.get());
    } catch (...) {
        computed = -1;
    }
    // The pool is no longer needed after sizing and is destroyed whatever computed holds.
    destroy(pool);
    if (computed != 0)
        return Pool_Methods::NOT_SUPPORTED;
    // The range is logged once as computed and again after adjustMaximum trims the maximum.
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION,
                           "MinimumVolumeSize=0x%016" PRIx64 " MaximumVolumeSize=0x%016" PRIx64
                           " VolumeSizeDivisor=0x%016" PRIx64, sizes[0], sizes[1], sizes[2]);
    // Only the maximum changes; the minimum and divisor are reported as computed.
    sizes[1] = adjustMaximum(sizes[1], sizes[2]);
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION,
                           "MinimumVolumeSize=0x%016" PRIx64 " MaximumVolumeSize=0x%016" PRIx64
                           " VolumeSizeDivisor=0x%016" PRIx64, sizes[0], sizes[1], sizes[2]);
    return Pool_Methods::SUCCESS;
}

}  // namespace

VELDARO_RAIDStoragePool_Provider::VELDARO_RAIDStoragePool_Provider() {}

VELDARO_RAIDStoragePool_Provider::~VELDARO_RAIDStoragePool_Provider() {}

Get_Instance_Status VELDARO_RAIDStoragePool_Provider::get_instance(const VELDARO_RAIDStoragePool* model,
                                                                   VELDARO_RAIDStoragePool*& instance)
{
    return Instance_Provider_Frame::indexedGet<RAID_Pool_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_RAIDStoragePool_Provider::enum_instances(
    const VELDARO_RAIDStoragePool* model, Enum_Instances_Handler<VELDARO_RAIDStoragePool>* handler)
{
    return Instance_Provider_Frame::indexedEnum<RAID_Pool_Frame>(model, handler);
}

Invoke_Method_Status VELDARO_RAIDStoragePool_Provider::GetSupportedSizes(const VELDARO_RAIDStoragePool*,
                                                                         const Property<uint16>& ElementType,
                                                                         const CIM_StorageSetting*,
                                                                         Property<Array<uint64>>&,
                                                                         Property<uint32>& return_value)
{
    Pool_Methods::logStep(__FILE__, __LINE__, "Method Call GetSupportedSizes(RAIDStoragePool) start");
    std::uint32_t result = Pool_Methods::NOT_SUPPORTED;
    try {
        // The common check runs without a table, and a nonzero code becomes the answer before
        // ElementType is read.
        result = SMISMethodCom::mcFirstCommonProcess(0, nullptr);
        if (result == 0) {
            // Volumes are sized by a range; pools and extents are not made here.
            const int type = ElementType.null ? -1 : ElementType.value;
            // The size array output is left unset on every path.
            if (type == 3)
                result = Pool_Methods::USE_OTHER_METHOD;
            else {
                if (type != 2 && type != 4)
                    Pool_Methods::logInvalidElementType(__FILE__, __LINE__, ElementType);
                result = Pool_Methods::NOT_SUPPORTED;
            }
        }
    } catch (...) {
        result = Pool_Methods::NOT_SUPPORTED;
    }
    // The method call itself always answers INVOKE_METHOD_OK, and the outcome travels in
    // return_value.
    return_value.set(result);
    Pool_Methods::logStep(__FILE__, __LINE__, "0x%08x=GetSupportedSizes(RAIDStoragePool) end", result);
    return INVOKE_METHOD_OK;
}

Invoke_Method_Status VELDARO_RAIDStoragePool_Provider::GetSupportedSizeRange(
    const VELDARO_RAIDStoragePool* self, const Property<uint16>& ElementType, const CIM_StorageSetting*,
    Property<uint64>& MinimumVolumeSize, Property<uint64>& MaximumVolumeSize, Property<uint64>& VolumeSizeDivisor,
    Property<uint32>& return_value)
{
    Pool_Methods::logStep(__FILE__, __LINE__, "Method Call GetSupportedSizeRange(RAIDStoragePool) start");
    std::uint32_t result = Pool_Methods::NOT_SUPPORTED;
    try {
        std::uint64_t sizes[3] = {0, 0, 0};
        result = supportedSizeRange(self, ElementType, sizes);
        // The three outputs are set only on SUCCESS and stay unset otherwise.
        if (result == Pool_Methods::SUCCESS) {
            MinimumVolumeSize.set(sizes[0]);
            MaximumVolumeSize.set(sizes[1]);
            VolumeSizeDivisor.set(sizes[2]);
        }
    } catch (...) {
        result = Pool_Methods::NOT_SUPPORTED;
    }
    return_value.set(result);
    Pool_Methods::logStep(__FILE__, __LINE__, "0x%08x=GetSupportedSizeRange(RAIDStoragePool) end", result);
    return INVOKE_METHOD_OK;
}

Invoke_Method_Status VELDARO_RAIDStoragePool_Provider::GetAvailableExtents(const VELDARO_RAIDStoragePool* self,
                                                                           const CIM_StorageSetting*,
                                                                           Array<CIM_StorageExtent*>& AvailableExtents,
                                                                           Property<uint32>& return_value)
{
    Pool_Methods::logStep(__FILE__, __LINE__, "Method Call GetAvailableExtents(RAIDStoragePool) start");
    std::uint32_t result = Pool_Methods::FAILED;
    try {
        // An exception here is logged as a free-extent failure and answers FAILED.
        result = availableExtents(self, AvailableExtents);
    } catch (...) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Err:Get VELDARO_FreeExtent");
        result = Pool_Methods::FAILED;
    }
    return_value.set(result);
    Pool_Methods::logStep(__FILE__, __LINE__, "0x%08x=GetAvailableExtents(RAIDStoragePool) end", result);
    return INVOKE_METHOD_OK;
}

}  // namespace cimple
