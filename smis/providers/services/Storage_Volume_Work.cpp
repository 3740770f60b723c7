// Volume creation, expansion and deletion on an array's command line, with
// the checks made against the cached table and the volume engines before.

#include "Storage_Volume_Work.h"

#include <cstring>
#include <memory>

#include "Instance_Provider_Frame.h"
#include "Method_Reference.h"
#include "SMISProviderLVConfiguration.h"
#include "SMISProviderTPVConfiguration.h"
#include "SMIS_CLI.h"
#include "SMIS_PollingService.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_FreeExtent_Resource.h"
#include "VELDARO_RAIDStoragePool_Provider.h"
#include "VELDARO_RAIDStoragePool_Resource.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_StorageVolume_Provider.h"
#include "VELDARO_StorageVolume_Resource.h"
#include "VELDARO_ThinProvisioningFreeExtent_Resource.h"
#include "VELDARO_ThinProvisioningPool_Resource.h"

namespace cimple {

namespace {

constexpr std::uint64_t MIB = 0x100000;
constexpr std::uint64_t MAX64 = ~0ULL;
constexpr unsigned GROUP_SLOTS = 256;
constexpr std::uint16_t NONE16 = 0xFFFF;

void severe(const char* file, unsigned line, const char* text)
{
    SMIS_TraceLog::peg_error_log(file, line, Logger::SEVERE, "%s", text);
}

void information(const char* file, unsigned line, const char* text)
{
    SMIS_TraceLog::peg_log(file, line, Logger::INFORMATION, "%s", text);
}

void traceStep(const char* file, unsigned line, const char* operation, const char* step)
{
    SMIS_TraceLog::peg_trace(file, line, Tracer::LEVEL3, "Storage_Volume_Work::%s %s", operation, step);
}

// A size below the minimum becomes the minimum; any other is rounded up to
// whole units (a size whose rounding would pass the 64-bit range stays as
// it is: the engine rounds it up itself and refuses it as too large).
std::uint64_t adjustSize(std::uint64_t size, std::uint64_t minimumMiB, std::uint64_t unitMiB)
{
    // A size under the minimum returns the minimum. Otherwise it is rounded up to the next whole
    // unit. Example: with a minimum of 1 MiB and a unit of 2 MiB, 1000 bytes becomes 1048576, and
    // 5 MiB + 1 byte has rest 1 MiB + 1, so it becomes 6 MiB.
    const std::uint64_t minimum = minimumMiB * MIB;
    if (size < minimum)
        return minimum;
    // An engine unit of 0 MiB is taken as 1 MiB, which keeps the modulo below from dividing by
    // zero.
    const std::uint64_t unit = unitMiB == 0 ? MIB : unitMiB * MIB;
    const std::uint64_t rest = size % unit;
    // Sizes already on a unit boundary pass through unchanged.
    if (rest == 0 || size > MAX64 - (unit - rest))
        return size;
    return size + (unit - rest);
}

// Returns null for a null element, for one without a class, and for one whose class is not
// CIM_LogicalDevice or derived from it. Callers can then read DeviceID and CreationClassName only
// when this is non-null.
const CIM_LogicalDevice* asDevice(const CIM_LogicalElement* element)
{
    if (!element || !element->meta_class || !is_subclass(&CIM_LogicalDevice::static_meta_class, element->meta_class))
        return nullptr;
    return static_cast<const CIM_LogicalDevice*>(static_cast<const Instance*>(element));
}

// Copies the key only when it is set. A null key returns false and leaves text untouched, so the
// caller tells "absent" apart from an empty string.
bool keyOf(const Property<String>& key, String& text)
{
    if (key.null)
        return false;
    text = key.value;
    return true;
}

}  // namespace

// Builds the instance at the given table row with the builder for this array. It is true only when
// the build returns 0, yields an instance, and the reference names that instance. The built
// instance is destroyed on every path, so the caller owns nothing afterwards.
template <class Built, class Builder>
bool Storage_Volume_Work::namesBuilt(const Instance* reference, int index) const
{
    Built* built = nullptr;
    const bool made = Builder(_storage).createInstance(built, index) == 0 && built;
    const bool same = made && Method_Reference::names(reference, built);
    if (built)
        destroy(built);
    return same;
}

// A reference belongs to this array only when it is in a served name space, its class has a scalar
// string property SystemName, and that property is set and equal to this array's name. A reference
// without SystemName in its class is refused, not accepted.
bool Storage_Volume_Work::onThisArray(const Instance* reference) const
{
    if (!Method_Reference::servedNameSpace(reference) || !reference->meta_class)
        return false;
    const Meta_Property* p = find_property(reference->meta_class, "SystemName");
    if (!p || p->type != STRING || p->subscript != 0)
        return false;
    // The property is read straight from the instance at the offset its metadata gives. This is
    // sound only because the type and subscript checks above proved it is a Property<String>.
    const auto* name =
        reinterpret_cast<const Property<String>*>(reinterpret_cast<const char*>(reference) + p->offset);
    return !name->null && name->value == _storage;
}

// A free extent matches only when it is on this array, its DeviceID splits into a group or pool
// number and an ordinal, that number has a row in the table, and one of the extents built for that
// row is named by the reference.
bool Storage_Volume_Work::namesFreeExtent(const CIM_StorageExtent* extent, bool thin) const
{
    if (!extent || extent->DeviceID.null || !onThisArray(extent))
        return false;
    std::uint16_t number = 0;
    int ordinal = 0;
    const char* key = extent->DeviceID.value.c_str();
    // The key must name an extent the array has now, with the reference's
    // class-name keys: a range the group does not have (any more) names
    // nothing, though its group number would pick the pool. The extents are
    // built on this one view, which builders opening their own would nest.
    VELDARO_RefTable table(_storage.c_str());
    if (thin) {
        // A thin DeviceID that does not split into a pool number and an ordinal names nothing.
        if (!VELDARO_ThinProvisioningFreeExtent_Resource::divide_DeviceID(key, &number, &ordinal))
            return false;
        const int t = table.searchPoolNoFromTppTable(number);
        VELDARO_ThinProvisioningFreeExtent* built = nullptr;
        // A thin pool has one free extent per table row, built with the shared table view.
        if (t >= 0)
            VELDARO_ThinProvisioningFreeExtent_Resource(_storage).createInstance(built, t, table);
        const bool named = built && Method_Reference::names(extent, built);
        if (built)
            destroy(built);
        return named;
    }
    if (!VELDARO_FreeExtent_Resource::divide_DeviceID(key, &number, &ordinal))
        return false;
    const int r = table.searchRlunFromRluTable(number);
    Array<VELDARO_FreeExtent*> built;
    // A RAID group can yield several free extents, one per free range, built as keys only on the
    // shared view.
    if (r >= 0)
        VELDARO_FreeExtent_Resource(_storage).createKeys(built, r, table);
    bool named = false;
    // Every built extent is destroyed even after a match; the || skips the name comparison for the
    // rest once one has matched.
    for (std::size_t i = 0; i < built.size(); ++i) {
        named = named || Method_Reference::names(extent, built[i]);
        destroy(built[i]);
    }
    return named;
}

// Names are optional, so an empty name passes. A non-empty one must be at most 16 bytes, be a
// token the command layer accepts, and use only bytes 0x21 to 0x7E. For example, "vol 1" is
// refused for its space.
bool Storage_Volume_Work::checkElementName(const String& name)
{
    if (name.size() == 0)
        return true;
    if (name.size() > 16 || !SMIS_CLICommon::isSafeToken(name.c_str()))
        return false;
    // The array's command line takes names of visible ASCII characters only;
    // any other byte (a UTF-8 letter) would reach it just to be refused.
    const char* text = name.c_str();
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F)
            return false;
    }
    return true;
}

// Maps the array's one-byte answer to a create command onto a method return code. A 0 answer is
// success, and any byte not listed becomes FAILED.
std::uint32_t Storage_Volume_Work::translateCreate(unsigned char result)
{
    switch (result) {
    case 0: return SUCCESS;
    case 'A': return 5;
    case 'B': return 0x8013;
    case 'D': return 0x8011;
    case 'E': return 4;
    case 'F': return 0x8014;
    case 'G': return SIZE_NOT_SUPPORTED;
    case 'H': return GROUP_FULL;
    case 'Z': return 0x801C;
    case '[': return 0x8028;
    default: return FAILED;
    }
}

// This is the same mapping for an expand answer, with its own set of bytes and codes. Unlisted
// bytes give FAILED.
std::uint32_t Storage_Volume_Work::translateExpand(unsigned char result)
{
    switch (result) {
    case 0: return SUCCESS;
    case 'A': return 5;
    case 'B': return 0x8013;
    case 'D': return 0x8011;
    case 'E': return 0x8012;
    case '[': return 0x8028;
    default: return FAILED;
    }
}

// This is the delete answer mapping. Only the four listed bytes and 0 get their own code.
std::uint32_t Storage_Volume_Work::translateDelete(unsigned char result)
{
    switch (result) {
    case 0: return SUCCESS;
    case 'A': return 5;
    case 'B': return 0x8013;
    case 'D': return 0x8011;
    case 'E': return 0x8012;
    default: return FAILED;
    }
}

// Send, receive and unexpected-answer errors mean the command may already have run. Every other
// answer byte goes through the create mapping.
std::uint32_t Storage_Volume_Work::createFailure(unsigned char result, std::uint16_t olun)
{
    if (result == SMIS_CLI::CLI_ERR_SEND || result == SMIS_CLI::CLI_ERR_RECV || result == SMIS_CLI::CLI_ERR_UNEXPECTED) {
        // The session failed once the command could have reached the array:
        // whether the volume exists is unknown, and another creating command
        // could make a second one.
        _outcomeUnknown = true;
        SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE,
                                     "The array's answer to the creation of volume %u was lost: check on the array "
                                     "whether it was made before trying again",
                                     static_cast<unsigned>(olun));
        return FAILED;
    }
    return translateCreate(result);
}

// After a successful create, a volume the refreshed table already shows is returned as built from
// the table. Otherwise a new instance with only its key properties is returned, so the caller
// still gets a reference to the volume that exists. It returns null only when even the keys cannot
// be set, and the partial instance is then destroyed.
VELDARO_StorageVolume* Storage_Volume_Work::madeVolume(VELDARO_StorageVolume* fromTable, std::uint16_t olun,
                                                       std::uint8_t luType)
{
    if (fromTable)
        return fromTable;
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING,
                           "Volume %u was made but the table does not show it yet: answered by its keys",
                           static_cast<unsigned>(olun));
    VELDARO_StorageVolume* keys = nullptr;
    try {
        keys = Instance_Provider_Frame::newInstance<VELDARO_StorageVolume>();
        if (VELDARO_StorageVolume_Resource(_storage).setKeyProperties(keys, olun, luType, _storage) == 0)
            return keys;
    } catch (...) {
    }
    if (keys)
        destroy(keys);
    severe(__FILE__, __LINE__, "The made volume's reference cannot be built");
    return nullptr;
}

// Returns -1 when no polling service exists. Otherwise it returns the service's answer to
// rereading this array's configuration.
int Storage_Volume_Work::refresh()
{
    SMIS_PollingService* service = SMIS_PollingService::getInstance();
    return service ? service->getConfigManagementInfo(_storage.c_str(), 0) : -1;
}

void Storage_Volume_Work::refreshWithAllocations()
{
    // A thin volume's pool (its AllocatedFromStoragePool pair) and its pool's
    // capacity come from the allocation records, which only this refresh
    // reads: the answer of a thin-volume change shows them at once, not at
    // the next poll of the table.
    const int refreshed = refresh();
    // The allocation records are read only after a refresh that answered 0 or 1. Any other answer,
    // including -1 for no service, skips them.
    if (refreshed == 0 || refreshed == 1) {
        if (SMIS_PollingService* service = SMIS_PollingService::getInstance())
            service->UpdateAllocatedInfo(_storage.c_str());
    }
}

// A RAID volume is made in four steps: decode the pool's group number, check the group against the
// table, let the volume engine verify and choose the MiB size and volume number, then send the
// command. On success, size becomes the made size in bytes and element a new volume that the
// caller owns.
std::uint32_t Storage_Volume_Work::createStorageVolume(const CIM_StoragePool* pool, std::uint64_t& size,
                                                       CIM_LogicalElement*& element, const String& name)
{
    information(__FILE__, __LINE__, "createStorageVolume Start");
    std::uint16_t rlun = 0;
    // The pool must carry an InstanceID that decodes to a RAID group number. A thin pool's ID or a
    // missing ID is an invalid parameter.
    if (!pool || pool->InstanceID.null ||
        !VELDARO_RAIDStoragePool_Resource::divide_InstanceID(pool->InstanceID.value.c_str(), &rlun)) {
        severe(__FILE__, __LINE__, "Acquisition of RLUN goes wrong");
        return INVALID_PARAMETER;
    }

    std::unique_ptr<SMISProviderLVConfiguration> lv;
    std::int32_t stripe = 0;
    int diskCount = 0;
    {
        // The table view lives only in this block, so its scope has ended before the engine
        // verifies and the command line runs.
        VELDARO_RefTable table(_storage.c_str());
        const int r = table.searchRlunFromRluTable(rlun);
        if (r < 0) {
            severe(__FILE__, __LINE__, "Data does not exist in RLU information");
            return FAILED;
        }
        // A reference whose InstanceID decodes here but whose other keys do not name the pool
        // built from this row is refused. An ID copied from another array therefore cannot pick a
        // local group.
        if (!namesBuilt<VELDARO_RAIDStoragePool, VELDARO_RAIDStoragePool_Resource>(pool, r)) {
            severe(__FILE__, __LINE__, "The pool is not one of this array");
            return INVALID_PARAMETER;
        }
        const unsigned count = table.getRluSluCount(r);
        // Each volume slot in the group is checked, up to GROUP_SLOTS. Empty slots (NONE16) are
        // skipped. A slot whose volume has no SLU row fails. One whose type the table does not
        // support makes the whole group unusable.
        for (unsigned i = 0; i < count && i < GROUP_SLOTS; ++i) {
            const std::uint16_t slun = table.getRluSlun(r, static_cast<int>(i));
            if (slun == NONE16)
                continue;
            const int s = table.searchSlunFromSluTable(slun);
            if (s < 0) {
                severe(__FILE__, __LINE__, "Data does not exist in SLU information");
                return FAILED;
            }
            if (!table.isSupportLUType(s)) {
                severe(__FILE__, __LINE__, "RAIDStoragePool has volume which is not support type");
                return GROUP_NOT_USABLE;
            }
        }
        lv.reset(SMISProviderLVConfigurationFactory(_storage).createSMISProviderLVConfiguration());
        if (!lv) {
            severe(__FILE__, __LINE__, "An error is made in generation of SMISProviderLVConfiguration");
            return NOT_SUPPORTED;
        }
        try {
            // The count compared is the group's slot count from the table, including empty slots,
            // against the engine's per-group maximum.
            if (count >= lv->getMaxVolumeCountPerRaid()) {
                severe(__FILE__, __LINE__, "RAIDStoragePool already has the volume of max");
                return GROUP_FULL;
            }
            // Size is rounded here, before verification, so the engine sees and answers for the
            // adjusted size. The caller also sees it if a later step fails.
            size = adjustSize(size, lv->getMinVolumeSizeMB(), lv->getVolumeSizeUnit());
            const std::uint32_t stripeSize = table.getRluStripeSize(r);
            if (stripeSize == 0) {
                severe(__FILE__, __LINE__, "StripeSize is not set");
                return FAILED;
            }
            // A stripe beyond the signed range is refused by the engine.
            stripe = stripeSize > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(stripeSize);
            diskCount = table.getRaidDiskCount(r);
        } catch (...) {
            severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderLVConfiguration");
            return ABNORMAL;
        }
    }

    std::uint32_t mib = 0;
    std::uint16_t olun = NONE16;
    std::uint64_t startBlock = 0;
    int verified = 0;
    try {
        // The engine fills the MiB size to send, the chosen volume number and the start block from
        // the group number, name, disk count, byte size and stripe.
        verified = lv->verifyCreateLogicalVolume(rlun, name, diskCount, size, stripe, mib, olun, startBlock);
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderLVConfiguration.verifyCreateLogicalVolume");
        return ABNORMAL;
    }
    // The engine is destroyed before any of the result's return paths run.
    lv.reset();
    switch (verified) {
    case 0:
        break;
    case 2:
    case 3:
        severe(__FILE__, __LINE__, "An availability is smaller than specification size");
        // Results 2 and 3 hand back, through size, the largest size the pool supports. If that
        // cannot be read, size is 0 and only a log line says so.
        size = getMaxVolumeSize(pool);
        if (size == 0)
            severe(__FILE__, __LINE__, "Can't get supported size");
        return SIZE_NOT_SUPPORTED;
    case 1:
        severe(__FILE__, __LINE__, "target RAID Group doesn't exist");
        return FAILED;
    case 4:
        return NO_VOLUME_NUMBER;
    case 5:
        severe(__FILE__, __LINE__, "Logical volume does exist MAX in RAID Group.(Data unmatch)");
        return FAILED;
    case 6:
        severe(__FILE__, __LINE__, "Mismatch is in the configuration of RAIDGroup and RAIDStoragePool");
        return FAILED;
    default:
        return FAILED;
    }

    unsigned char result = 0;
    try {
        SMIS_OLU_INFO info;
        // The command record is zeroed first, so its unset fields and the rest of a shorter name's
        // field are 0.
        std::memset(&info, 0, sizeof info);
        info.oluNumber = olun;
        info.rluNumber = rlun;
        info.sizeMB = mib;
        // The name is copied up to the size of the record's name field and cut there if longer.
        if (!name.empty())
            std::memcpy(info.name, name.c_str(), name.size() < sizeof info.name ? name.size() : sizeof info.name);
        SMIS_CLI cli(_storage);
        result = cli.createLogicalVolume(&info, SMIS_CLI::LU_TYPE_OPEN);
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMIS_CLI.createLogicalVolume");
        return ABNORMAL;
    }
    if (result != 0) {
        SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE,
                                     "createLogicalVolume failed (result 0x%02x)", result);
        return createFailure(result, olun);
    }
    // The table is reread before the new volume is looked up, so the lookup can find its row.
    refresh();
    // mib is widened before multiplying. Example: 8192 MiB would pass 32 bits as 8589934592 bytes.
    size = static_cast<std::uint64_t>(mib) * MIB;
    // The lookup matches both the group and the volume number the engine chose.
    VELDARO_StorageVolume* made = madeVolume(getLogicalElementInstance(rlun, olun), olun, SMIS_CLI::LU_TYPE_OPEN);
    if (!made)
        return FAILED;
    element = cast<CIM_LogicalElement*>(made);
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "createStorageVolume(0x%04x) End", olun);
    return SUCCESS;
}

// A thin volume is made the same way as a RAID one, but the thin pool's table row and the thin
// engine are used, and there is no group scan or stripe.
std::uint32_t Storage_Volume_Work::createThinproStorageVolume(const CIM_StoragePool* pool, std::uint64_t& size,
                                                              CIM_LogicalElement*& element, const String& name)
{
    information(__FILE__, __LINE__, "createThinproStorageVolume Start");
    std::uint16_t poolNumber = 0;
    if (!pool || pool->InstanceID.null ||
        !VELDARO_ThinProvisioningPool_Resource::divide_InstanceID(pool->InstanceID.value.c_str(), &poolNumber)) {
        severe(__FILE__, __LINE__, "Acquisition of TPP No. goes wrong");
        return INVALID_PARAMETER;
    }
    {
        VELDARO_RefTable table(_storage.c_str());
        const int t = table.searchPoolNoFromTppTable(poolNumber);
        // Unlike the RAID path, a pool number with no table row is an invalid parameter, not
        // FAILED.
        if (t < 0) {
            severe(__FILE__, __LINE__, "Data does not exist in TPP information");
            return INVALID_PARAMETER;
        }
        if (!namesBuilt<VELDARO_ThinProvisioningPool, VELDARO_ThinProvisioningPool_Resource>(pool, t)) {
            severe(__FILE__, __LINE__, "The pool is not one of this array");
            return INVALID_PARAMETER;
        }
    }
    std::unique_ptr<SMISProviderTPVConfiguration> tpv(
        SMISProviderTPVConfigurationFactory(_storage).createSMISProviderTPVConfiguration());
    if (!tpv) {
        severe(__FILE__, __LINE__, "An error is made in generation of SMISProviderTPVConfiguration");
        return FAILED;
    }
    std::uint64_t mib = 0;
    std::uint16_t olun = NONE16;
    int verified = 0;
    try {
        // Rounding comes first, so the engine verifies the adjusted size.
        size = adjustSize(size, tpv->getMinVolumeSizeMB(), tpv->getVolumeSizeUnit());
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderTPVConfiguration");
        return ABNORMAL;
    }
    try {
        verified = tpv->verifyCreateLogicalVolume(poolNumber, size, mib, olun);
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderTPVConfiguration.verifyCreateLogicalVolume");
        return ABNORMAL;
    }
    tpv.reset();
    // Results 1 and 2 hand back, through size, the largest free range in the array, or 0 when
    // there is none.
    if (verified == 1 || verified == 2) {
        size = thinMaximum();
        severe(__FILE__, __LINE__, "Can't get supported size for TPV");
        return SIZE_NOT_SUPPORTED;
    }
    if (verified == 3)
        return NO_VOLUME_NUMBER;
    if (verified != 0)
        return FAILED;

    unsigned char result = 0;
    try {
        SMIS_OLU_INFO info;
        std::memset(&info, 0, sizeof info);
        info.oluNumber = olun;
        // The thin pool number travels in the record's group-number field.
        info.rluNumber = poolNumber;
        // The engine's 64-bit MiB is cut to the record's 32-bit field.
        info.sizeMB = static_cast<std::uint32_t>(mib);
        if (!name.empty())
            std::memcpy(info.name, name.c_str(), name.size() < sizeof info.name ? name.size() : sizeof info.name);
        SMIS_CLI cli(_storage);
        result = cli.createLogicalVolume(&info, SMIS_CLI::LU_TYPE_TPV);
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMIS_CLI.createLogicalVolume for TPV");
        return ABNORMAL;
    }
    if (result != 0)
        return createFailure(result, olun);
    // A thin volume's pool and its pool's capacity come from the allocation records, so this
    // fuller refresh runs before the lookup.
    refreshWithAllocations();
    size = mib * MIB;
    VELDARO_StorageVolume* made = madeVolume(getLogicalElementInstance(olun), olun, SMIS_CLI::LU_TYPE_TPV);
    if (!made)
        return FAILED;
    element = cast<CIM_LogicalElement*>(made);
    information(__FILE__, __LINE__, "createThinproStorageVolume End");
    return SUCCESS;
}

// Grows a thin volume. The element is read again through the volume provider, its DeviceID must
// decode to a thin volume type, and the new size must exceed the current one before and after
// rounding. On success, the caller's element is destroyed and replaced, so the caller must own it.
std::uint32_t Storage_Volume_Work::modifyThinproStorageVolume(std::uint64_t& size, CIM_LogicalElement*& element)
{
    information(__FILE__, __LINE__, "modifyThinproStorageVolume Start");
    VELDARO_StorageVolume* read = nullptr;
    // The element is reread only when it is on this array and of VELDARO_StorageVolume's class or
    // one derived from it. Anything else ends in an invalid parameter.
    if (element && element->meta_class && onThisArray(element) &&
        is_subclass(&VELDARO_StorageVolume::static_meta_class, element->meta_class)) {
        const auto* model = static_cast<const VELDARO_StorageVolume*>(static_cast<const Instance*>(element));
        VELDARO_StorageVolume_Provider provider;
        // A failed read that still produced an instance has it destroyed, so only a good read
        // reaches the checks below.
        if (provider.get_instance(model, read) != GET_INSTANCE_OK && read) {
            destroy(read);
            read = nullptr;
        }
    }
    if (!read) {
        severe(__FILE__, __LINE__, "Failed to get StorageVolume instance");
        return INVALID_PARAMETER;
    }
    // From here the read volume is destroyed on every return unless it is released to the caller
    // at the end.
    std::unique_ptr<VELDARO_StorageVolume, void (*)(VELDARO_StorageVolume*)> volume(
        read, [](VELDARO_StorageVolume* v) { destroy(v); });

    std::uint8_t luType = 0;
    std::uint16_t olun = NONE16;
    if (volume->DeviceID.null ||
        !VELDARO_StorageVolume_Resource::divide_DeviceID(volume->DeviceID.value.c_str(), &luType, &olun)) {
        severe(__FILE__, __LINE__, "Failed to divide ID of StorageVolume");
        return FAILED;
    }
    if (luType != SMIS_CLI::LU_TYPE_TPV) {
        severe(__FILE__, __LINE__, "Type of the element is not thin provisioning");
        return INVALID_PARAMETER;
    }
    const std::uint64_t blocks = volume->NumberOfBlocks.null ? 0 : volume->NumberOfBlocks.value;
    // The current bytes are 512 per block, capped at MAX64. Example: 2097152 blocks is 1073741824
    // bytes. A volume without NumberOfBlocks counts as 0 bytes.
    const std::uint64_t current = blocks > MAX64 / 512 ? MAX64 : blocks * 512;

    std::unique_ptr<SMISProviderTPVConfiguration> tpv(
        SMISProviderTPVConfigurationFactory(_storage).createSMISProviderTPVConfiguration());
    if (!tpv) {
        severe(__FILE__, __LINE__, "An error is made in generation of SMISProviderTPVConfiguration");
        return FAILED;
    }
    std::uint64_t mib = 0;
    int verified = 0;
    // The request must be a growth before it is raised to the smallest
    // growth target: a shrink, the same size or 0 would otherwise be raised
    // into an expansion the client did not ask for.
    if (size <= current) {
        severe(__FILE__, __LINE__, "Specified size for expansion is smaller than current size");
        return INVALID_PARAMETER;
    }
    try {
        size = adjustSize(size, tpv->getMinExpandSizeMB(), tpv->getVolumeSizeUnit());
        // Rounding up to the minimum growth never lowers the size. This second check catches a
        // result that still does not exceed the current size.
        if (size <= current) {
            severe(__FILE__, __LINE__, "Specified size for expansion is smaller than current size");
            return INVALID_PARAMETER;
        }
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderTPVConfiguration");
        return ABNORMAL;
    }
    try {
        verified = tpv->verifyModifyLogicalVolume(olun, size, mib);
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderTPVConfiguration.verifyModifyLogicalVolume");
        return ABNORMAL;
    }
    tpv.reset();
    if (verified == 1 || verified == 2) {
        // A size refusal hands back the current size plus the free room, capped at the engine's
        // volume maximum, as the largest size reachable.
        size = thinExpansionMaximum(current);
        severe(__FILE__, __LINE__, "Can't get supported size for TPV modify");
        return SIZE_NOT_SUPPORTED;
    }
    if (verified != 0)
        return FAILED;

    unsigned char result = 0;
    try {
        SMIS_OLU_INFO info;
        std::memset(&info, 0, sizeof info);
        info.oluNumber = olun;
        // Only the volume number and new MiB size are set. For an expand, the group field stays 0.
        info.sizeMB = static_cast<std::uint32_t>(mib);
        SMIS_CLI cli(_storage);
        result = cli.expandLogicalVolume(&info, SMIS_CLI::LU_TYPE_TPV);
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMIS_CLI.expandLogicalVolume for TPV");
        return ABNORMAL;
    }
    if (result != 0)
        return translateExpand(result);
    refreshWithAllocations();
    size = mib * MIB;
    // The volume as the refreshed table holds it (its new size); the one
    // read before the command when it cannot be rebuilt.
    VELDARO_StorageVolume* rebuilt = getLogicalElementInstance(olun);
    // The caller's element is destroyed and replaced. The volume as the refreshed table holds it
    // is preferred; failing that, the instance read before the command is released here to the
    // caller.
    if (element)
        destroy(element);
    element = cast<CIM_LogicalElement*>(rebuilt ? rebuilt : volume.release());
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "modifyThinproStorageVolume End(0x%04x)", olun);
    return SUCCESS;
}

// Decodes a volume's type and number from its DeviceID. The return is true when the key is on this
// array and decodes. For the listed types it is true only when the table row's type and keys also
// match.
bool Storage_Volume_Work::getOluNoFromDeviceID(const CIM_LogicalElement* element, std::uint16_t& olun,
                                               std::uint8_t& luType)
{
    traceStep(__FILE__, __LINE__, "getOluNoFromDeviceID", "start");
    // Both outputs start as "none", so every false return leaves olun at NONE16 and luType at 255.
    olun = NONE16;
    luType = 255;
    const CIM_LogicalDevice* device = asDevice(element);
    String key;
    std::uint8_t type = 255;
    std::uint16_t number = NONE16;
    bool exact = false;
    if (device && keyOf(device->DeviceID, key) && onThisArray(device) &&
        VELDARO_StorageVolume_Resource::divide_DeviceID(key.c_str(), &type, &number)) {
        // Once the key decodes, the type is reported even when the table later yields no number.
        // Types outside the list stay exact with olun left at NONE16.
        exact = true;
        luType = type;
        switch (type) {
        case 1: case 3: case 4: case 7: case 9: case 11: case 13: {
            VELDARO_RefTable table(_storage.c_str());
            const int s = table.searchLunByLuTypeFromSluTable(type, number);
            // The row found must also carry the same type. A type mismatch leaves exact true but
            // olun at NONE16.
            if (s >= 0 && table.getLuType(s) == type) {
                // The class-name keys, when given, must be the volume's too.
                exact = namesBuilt<VELDARO_StorageVolume, VELDARO_StorageVolume_Resource>(device, s);
                if (exact)
                    olun = number;
            }
            break;
        }
        default:
            break;
        }
    }
    traceStep(__FILE__, __LINE__, "getOluNoFromDeviceID", "end");
    return exact;
}

std::uint32_t Storage_Volume_Work::deleteStorageVolume(const CIM_LogicalElement* element)
{
    information(__FILE__, __LINE__, "deleteStorageVolume Start");
    const CIM_LogicalDevice* device = asDevice(element);
    // Remote volumes are refused both when the instance's class is VELDARO_RemoteStorageVolume and
    // when a device reference only names that class in CreationClassName.
    const bool remote = (element && element->meta_class &&
                         std::strcmp(element->meta_class->name, "VELDARO_RemoteStorageVolume") == 0) ||
                        (device && !device->CreationClassName.null &&
                         device->CreationClassName.value == String("VELDARO_RemoteStorageVolume"));
    if (remote) {
        severe(__FILE__, __LINE__, "Parameter error(TheElement)");
        return INVALID_PARAMETER;
    }
    std::uint16_t olun = NONE16;
    std::uint8_t luType = 255;
    if (!getOluNoFromDeviceID(element, olun, luType)) {
        severe(__FILE__, __LINE__, "Parameter error(TheElement)");
        return INVALID_PARAMETER;
    }
    // Type checks come before the number check. A refused type gets its own return code even when
    // it resolved no table row.
    if (luType == 2 || luType == 3) {
        severe(__FILE__, __LINE__, "This Logical Volume type not supported");
        return TYPE_NOT_DELETABLE;
    }
    if (luType == 8 || luType == 11) {
        severe(__FILE__, __LINE__, "This Logical Volume type not supported");
        return THIN_TYPE_NOT_DELETABLE;
    }
    // A key that decoded but matched no row of a listed type, or had an unlisted type, has no
    // number to delete.
    if (olun == NONE16)
        return FAILED;
    unsigned char result = 0;
    try {
        SMIS_CLI cli(_storage);
        result = cli.deleteLogicalVolume(&olun, 1);
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderLVConfiguration.deleteLogicalVolume");
        return ABNORMAL;
    }
    if (result != 0)
        return translateDelete(result);
    // Deleting a thin volume changes its pool's allocation, so the allocation records are reread
    // as well. Other types only need the table reread.
    if (luType == SMIS_CLI::LU_TYPE_TPV)
        refreshWithAllocations();
    else
        refresh();
    information(__FILE__, __LINE__, "deleteStorageVolume End");
    return SUCCESS;
}

// Asks the RAID pool provider for the pool's supported size range, using a temporary pool that
// carries only the reference's InstanceID. It returns the range's largest size, or 0 on any
// failure.
std::uint64_t Storage_Volume_Work::getMaxVolumeSize(const CIM_StoragePool* pool)
{
    traceStep(__FILE__, __LINE__, "getMaxVolumeSize", "start");
    std::uint64_t maximum = 0;
    VELDARO_RAIDStoragePool* target = nullptr;
    try {
        target = Instance_Provider_Frame::newInstance<VELDARO_RAIDStoragePool>();
        if (pool && !pool->InstanceID.null)
            target->InstanceID.set(pool->InstanceID.value);
        Property<uint16> type;
        // The type value 3 is passed unchanged to the provider's GetSupportedSizeRange.
        type.set(3);
        Property<uint64> minimum, largest, divisor;
        Property<uint32> rc;
        VELDARO_RAIDStoragePool_Provider provider;
        const Invoke_Method_Status status =
            provider.GetSupportedSizeRange(target, type, nullptr, minimum, largest, divisor, rc);
        // The maximum is taken only when the call succeeds, its return code is set and 0, and a
        // largest size is given.
        if (status == INVOKE_METHOD_OK && !rc.null && rc.value == 0 && !largest.null)
            maximum = largest.value;
        else
            severe(__FILE__, __LINE__, "Acquisition of MaximumVolumeSize goes wrong");
    } catch (...) {
        severe(__FILE__, __LINE__, "Abnormalities occur in VELDARO_RAIDStoragePool_Provider.GetSupportedSizeRange");
        maximum = 0;
    }
    // The temporary pool is destroyed on both the normal and the exception path.
    if (target)
        destroy(target);
    traceStep(__FILE__, __LINE__, "getMaxVolumeSize", "end");
    return maximum;
}

// Returns the largest free range in the array in bytes, from the engine's start and end block. It
// returns 0 when there is no engine or no range.
std::uint64_t Storage_Volume_Work::thinMaximum()
{
    std::unique_ptr<SMISProviderTPVConfiguration> tpv(
        SMISProviderTPVConfigurationFactory(_storage).createSMISProviderTPVConfiguration());
    if (!tpv)
        return 0;
    std::uint64_t start = 0, end = 0;
    tpv->getFreeSpaceMaxRangeInStorage(start, end);
    if (end <= start)
        return 0;  // [0, 0]: no room
    // The range is inclusive. Example: start 0 and end 2097151 give 2097152 blocks, or 1073741824
    // bytes.
    const std::uint64_t blocks = end - start + 1;
    return blocks > MAX64 / 512 ? MAX64 : blocks * 512;
}

// The largest size a thin volume can grow to is its current bytes plus the largest free range,
// capped at the engine's volume maximum. Example: 1 GiB current, 3 GiB room and a 2048 MiB maximum
// give 2 GiB.
std::uint64_t Storage_Volume_Work::thinExpansionMaximum(std::uint64_t current)
{
    const std::uint64_t room = thinMaximum();
    if (room == 0)
        return 0;
    // This default cap applies when no engine can be made to give its maximum.
    std::uint64_t largest = 0x8000000ULL * MIB;
    {
        std::unique_ptr<SMISProviderTPVConfiguration> tpv(
            SMISProviderTPVConfigurationFactory(_storage).createSMISProviderTPVConfiguration());
        if (tpv)
            largest = static_cast<std::uint64_t>(tpv->getMaxVolumeSizeMB()) * MIB;
    }
    // The sum saturates at MAX64 rather than wrapping.
    const std::uint64_t grown = current > MAX64 - room ? MAX64 : current + room;
    return grown < largest ? grown : largest;
}

// Builds the RAID pool a free extent's DeviceID points to through its group number. It returns
// null when the ID does not decode, the group has no row, or the build fails. A non-null pool is
// owned by the caller.
VELDARO_RAIDStoragePool* Storage_Volume_Work::createConcreteComponent(const CIM_StorageExtent* extent)
{
    traceStep(__FILE__, __LINE__, "createConcreteComponent", "start");
    std::uint16_t rlun = 0;
    int ordinal = 0;
    VELDARO_RAIDStoragePool* pool = nullptr;
    if (!extent || extent->DeviceID.null ||
        !VELDARO_FreeExtent_Resource::divide_DeviceID(extent->DeviceID.value.c_str(), &rlun, &ordinal)) {
        severe(__FILE__, __LINE__, "Acquisition of RLUN goes wrong");
    } else {
        VELDARO_RefTable table(_storage.c_str());
        const int r = table.searchRlunFromRluTable(rlun);
        if (r < 0) {
            severe(__FILE__, __LINE__, "There was no instance of RAIDStoragePool");
        } else if (VELDARO_RAIDStoragePool_Resource(_storage).createInstance(pool, r) != 0 || !pool) {
            if (pool)
                destroy(pool);
            pool = nullptr;
            severe(__FILE__, __LINE__, "Acquisition of the instance of RAIDStoragePool goes wrong");
        }
    }
    traceStep(__FILE__, __LINE__, "createConcreteComponent", "end");
    return pool;
}

// This is the thin counterpart: a thin free extent's pool number picks the thin pool's row. Null
// means no pool could be built, and the caller owns any pool returned.
VELDARO_ThinProvisioningPool* Storage_Volume_Work::createThinConcreteComponent(const CIM_StorageExtent* extent)
{
    traceStep(__FILE__, __LINE__, "createConcreteComponent", "start");
    std::uint16_t number = 0;
    int ordinal = 0;
    VELDARO_ThinProvisioningPool* pool = nullptr;
    if (!extent || extent->DeviceID.null ||
        !VELDARO_ThinProvisioningFreeExtent_Resource::divide_DeviceID(extent->DeviceID.value.c_str(), &number,
                                                                      &ordinal)) {
        severe(__FILE__, __LINE__, "Acquisition of PoolNo goes wrong");
    } else {
        VELDARO_RefTable table(_storage.c_str());
        const int t = table.searchPoolNoFromTppTable(number);
        if (t < 0) {
            severe(__FILE__, __LINE__, "There was no instance of ThinProvisioningPool");
        } else if (VELDARO_ThinProvisioningPool_Resource(_storage).createInstance(pool, t) != 0 || !pool) {
            if (pool)
                destroy(pool);
            pool = nullptr;
            severe(__FILE__, __LINE__, "Acquisition of the instance of ThinProvisioningPool goes wrong");
        }
    }
    traceStep(__FILE__, __LINE__, "createConcreteComponent", "end");
    return pool;
}

// Builds the volume whose table row has both the given volume number and group number. Null means
// no such row or a failed build, and the caller owns the result.
VELDARO_StorageVolume* Storage_Volume_Work::getLogicalElementInstance(std::uint16_t rlun, std::uint16_t olun)
{
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL3,
                             "Storage_Volume_Work::getLogicalElementInstance start(OLUN=0x%04x)", olun);
    VELDARO_StorageVolume* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        int found = -1;
        // Rows are scanned in order, and the first one that matches both numbers wins.
        for (std::uint32_t i = 0; i < table.getSLUMaxCount() && found < 0; ++i) {
            const int s = static_cast<int>(i);
            // Rows whose status has FREE_ENTRY in its low byte hold no volume and are skipped.
            if ((table.getSluStatus(s) & 0xFF) == VELDARO_StorageVolume_Resource::FREE_ENTRY)
                continue;
            if (table.getSluOlun(s) == olun && table.getSluRlun(s) == rlun)
                found = s;
        }
        if (found < 0) {
            severe(__FILE__, __LINE__, "Specified StorageVolume is not found");
        } else if (VELDARO_StorageVolume_Resource(_storage).createInstance(made, found) != 0 || !made) {
            if (made)
                destroy(made);
            made = nullptr;
            severe(__FILE__, __LINE__, "Acquisition of a CIM_StorageVolume instance goes wrong");
        }
    } catch (...) {
        if (made)
            destroy(made);
        made = nullptr;
        severe(__FILE__, __LINE__, "Abnormalities occur in getLogicalElementInstance");
    }
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL3, "Storage_Volume_Work::getLogicalElementInstance end");
    return made;
}

// Builds the volume found by number alone, or returns null when none is found or the build fails.
// The caller owns the result.
VELDARO_StorageVolume* Storage_Volume_Work::getLogicalElementInstance(std::uint16_t olun)
{
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL3,
                             "Storage_Volume_Work::getLogicalElementInstance start(OLUN=0x%04x)", olun);
    VELDARO_StorageVolume* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        // Only rows of type 1 with this number are searched.
        const int found = table.searchLunByLuTypeFromSluTable(1, olun);
        if (found < 0) {
            severe(__FILE__, __LINE__, "Specified StorageVolume is not found");
        } else if (VELDARO_StorageVolume_Resource(_storage).createInstance(made, found) != 0 || !made) {
            if (made)
                destroy(made);
            made = nullptr;
            severe(__FILE__, __LINE__, "Acquisition of a CIM_StorageVolume instance goes wrong");
        }
    } catch (...) {
        if (made)
            destroy(made);
        made = nullptr;
        severe(__FILE__, __LINE__, "Abnormalities occur in getLogicalElementInstance");
    }
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL3, "Storage_Volume_Work::getLogicalElementInstance end");
    return made;
}

}  // namespace cimple
