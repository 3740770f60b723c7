/*
 * Creates, modifies and deletes storage pools of one array (_storage). Each request has its
 * parameters checked first: element name, goal setting and InPools. An InstanceID holding "TPP"
 * marks a thin provisioning pool, and anything else is a RAID group pool; the work then goes to
 * the matching configuration engine from its factory. A given pool reference is rebuilt from the
 * array's reference table and must match it key by key before use. Every built instance is freed
 * with destroy unless it is handed back in place of the caller's pool or element.
 */
#include "Storage_Pool_Work.h"

#include <cctype>
#include <memory>

#include "Method_Reference.h"
#include "Pool_Log.h"
#include "SMISProviderRAIDGroupConfiguration.h"
#include "SMISProviderTPPConfiguration.h"
#include "SMIS_PollingService.h"
#include "Storage_Volume_Work.h"
#include "VELDARO_RAIDStoragePool_Resource.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ThinProvisioningPool_Resource.h"
#include "String_Ops.h"

namespace cimple {

namespace {

// Return values shared with the pool engines.
using Codes = SMISProviderPoolConfiguration;
// The engines' own codes, so an engine's result can be returned to the caller unchanged.
constexpr std::uint32_t SUCCESS = Codes::SUCCESS;
constexpr std::uint32_t NOT_SUPPORTED = Codes::NOT_SUPPORTED;
constexpr std::uint32_t FAILED = Codes::FAILED;
constexpr std::uint32_t INVALID_PARAMETER = Codes::INVALID_PARAMETER;
constexpr std::uint32_t ABNORMAL = Codes::ABNORMAL;
constexpr std::uint16_t NO_NUMBER = Codes::NO_NUMBER;
// Bit of an RLU mode byte that marks a RAID group as not operative, tested in raidPoolInstance.
constexpr std::uint8_t MODE_NOT_OPERATIVE = 0x02;

// A null property never contains anything.
bool contains(const Property<String>& text, const char* part)
{
    return !text.null && text.value.find(part) != npos;
}

// The text is passed as the argument of "%s", so a '%' in a message is printed as it stands and
// not read as a format.
void severe(const char* file, unsigned line, const char* text)
{
    SMIS_TraceLog::peg_error_log(file, line, Logger::SEVERE, "%s", text);
}

// Gives 0 for a null pool or a null TotalManagedSpace; callers read 0 as "capacity unknown" and
// leave Size as requested.
std::uint64_t totalOf(const CIM_StoragePool* pool)
{
    return pool && !pool->TotalManagedSpace.null ? pool->TotalManagedSpace.value : 0;
}

// The request's InPools: none, or exactly the one primordial pool.
bool onlyPrimordial(const Property<Array<String>>& inPools)
{
    if (inPools.null || inPools.value.size() == 0)
        return true;
    // Two entries fail even if both are primordial; a single entry only needs to contain "PSP"
    // here, and isOwnPrimordialPool checks its array afterwards.
    return inPools.value.size() == 1 && inPools.value[0].find("PSP") != npos;
}

}  // namespace

const CIM_StoragePool* Storage_Pool_Work::asPool(const CIM_LogicalElement* element)
{
    return cast<const CIM_StoragePool*>(element);
}

bool Storage_Pool_Work::isThinRequest(const CIM_StoragePool* pool, const Instance* goal)
{
    // The given pool is checked first, so a thin pool reference makes the request thin whatever
    // the goal is. A goal that is not a CIM_StorageSetting never does.
    if (pool && contains(pool->InstanceID, "TPP"))
        return true;
    if (!goal || !is_subclass(&CIM_StorageSetting::static_meta_class, goal->meta_class))
        return false;
    return contains(static_cast<const CIM_StorageSetting*>(goal)->InstanceID, "TPP");
}

// Rebuilds the array's thin pool named by the reference: number from its InstanceID, then a table
// lookup, then a built instance. Null on any failure; otherwise the caller owns the result and
// must destroy it.
CIM_StoragePool* Storage_Pool_Work::thinPoolInstance(const CIM_StoragePool* pool) const
{
    std::uint16_t number = NO_NUMBER;
    if (!pool || pool->InstanceID.null || !Method_Reference::servedNameSpace(pool) ||
        !VELDARO_ThinProvisioningPool_Resource::divide_InstanceID(pool->InstanceID.value.c_str(), &number))
        return nullptr;
    VELDARO_RefTable table(_storage.c_str());
    const int index = table.searchPoolNoFromTppTable(number);
    VELDARO_ThinProvisioningPool* built = nullptr;
    // createInstance may leave a partly built instance behind on failure, so it is freed here too.
    if (index < 0 || VELDARO_ThinProvisioningPool_Resource(_storage).createInstance(built, index) != 0 || !built) {
        if (built)
            destroy(built);
        return nullptr;
    }
    // The rebuilt pool must carry exactly the reference's keys; a reference naming another array
    // or stale keys is refused.
    if (!Method_Reference::names(pool, built)) {
        destroy(built);
        return nullptr;
    }
    return cast<CIM_StoragePool*>(built);
}

void Storage_Pool_Work::thinPoolOf(const CIM_StoragePool* pool, std::uint16_t& number, std::uint64_t& size) const
{
    // Reset first so that any failure leaves NO_NUMBER and 0, which thinTarget treats as "no such
    // pool".
    number = NO_NUMBER;
    size = 0;
    CIM_StoragePool* built = thinPoolInstance(pool);
    if (!built)
        return;
    VELDARO_ThinProvisioningPool_Resource::divide_InstanceID(built->InstanceID.value.c_str(), &number);
    size = totalOf(built);
    destroy(built);
}

// With no pool the request makes a new thin pool: number stays NO_NUMBER and size is untouched.
// With a pool, size is the wanted new total and must exceed the current one; it is turned into the
// increase the engine takes. For example, current 100 and requested 150 leave size 50, while a
// requested 0 passes through as 0.
std::uint32_t Storage_Pool_Work::thinTarget(const CIM_StoragePool* pool, const char* poolError, std::uint64_t& size,
                                            std::uint16_t& number) const
{
    number = NO_NUMBER;
    if (!pool)
        return SUCCESS;
    std::uint64_t current = 0;
    thinPoolOf(pool, number, current);
    // A pool whose current capacity reads 0 is refused just like one that is not found.
    if (number == NO_NUMBER || current == 0) {
        severe(__FILE__, __LINE__, poolError);
        return INVALID_PARAMETER;
    }
    if (size != 0) {
        if (size <= current) {
            severe(__FILE__, __LINE__, "Parameter error(Size)");
            return INVALID_PARAMETER;
        }
        size -= current;
    }
    return SUCCESS;
}

bool Storage_Pool_Work::isOwnPrimordialPool(const String& path) const
{
    // A primordial pool's InstanceID ends in "PSP_" and its array's
    // address. An entry that carries no address after "PSP_" means this
    // array's pool; one with another address names another array's.
    static const char MARK[] = "PSP_";
    const std::size_t markLength = sizeof MARK - 1;
    const char* text = path.c_str();
    // Every "PSP_" in the path is checked, not just the first, and a path with no "PSP_" at all is
    // accepted. The search restarts one past each match.
    for (std::size_t at = path.find(MARK); at != npos; at = find_from(path, MARK, at + 1)) {
        std::size_t end = at + markLength;
        while (end < path.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                     text[end] == ':' || text[end] == '-'))
            ++end;
        const std::size_t length = end - at - markLength;
        if (length != 0 && !(substring(path, at + markLength, length) == _storage))
            return false;
    }
    return true;
}

bool Storage_Pool_Work::isOwnSetting(const Instance* goal) const
{
    // No goal is accepted, and so is a goal of any type other than CIM_StorageSetting, as long as
    // its namespace is served.
    if (!goal)
        return true;
    if (!Method_Reference::servedNameSpace(goal))
        return false;
    if (!is_subclass(&CIM_StorageSetting::static_meta_class, goal->meta_class))
        return true;
    const Property<String>& id = static_cast<const CIM_StorageSetting*>(goal)->InstanceID;
    const String prefix("VELDARO:SS_");
    const String suffix = concat("_", _storage);
    // The InstanceID must be "VELDARO:SS_", at least one character, then "_" and this array's
    // name. With storage "A1", "VELDARO:SS_x_A1" passes and "VELDARO:SS__A1" does not.
    return !id.null && id.value.size() > prefix.size() + suffix.size() &&
           substring(id.value, 0, prefix.size()) == prefix &&
           substring(id.value, id.value.size() - suffix.size()) == suffix;
}

// pool is in/out: null asks for a new pool, and a given thin pool asks for it to be grown. On
// success the old instance is destroyed and replaced by the engine's. size comes back as the
// result's capacity when that is known.
std::uint32_t Storage_Pool_Work::createOrModifyStoragePool(const String& name, const CIM_StorageSetting* goal,
                                                           std::uint64_t& size, const Property<Array<String>>& inPools,
                                                           const Property<Array<String>>& inExtents,
                                                           CIM_StoragePool*& pool)
{
    if (!Storage_Volume_Work::checkElementName(name)) {
        severe(__FILE__, __LINE__, "Parameter error(ElementName-RLU Name)");
        return INVALID_PARAMETER;
    }
    if (!isOwnSetting(goal)) {
        severe(__FILE__, __LINE__, "Parameter error(Goal)");
        return INVALID_PARAMETER;
    }
    if (!onlyPrimordial(inPools)) {
        severe(__FILE__, __LINE__, "The value which is not Primordial Pool or two or more values");
        return NOT_SUPPORTED;
    }
    // Runs only after onlyPrimordial, so at this point there is exactly one entry and it contains
    // "PSP".
    if (!inPools.null && inPools.value.size() == 1 && !isOwnPrimordialPool(inPools.value[0])) {
        severe(__FILE__, __LINE__, "Parameter error(InPools)");
        return INVALID_PARAMETER;
    }
    // A null InExtents is passed to the engine as an empty list.
    const Array<String> extents = inExtents.null ? Array<String>() : inExtents.value;
    std::uint32_t result = SUCCESS;
    CIM_StoragePool* made = nullptr;
    if (isThinRequest(pool, goal)) {
        const auto engine = SMISProviderTPPConfigurationFactory::engineFor(_storage);
        if (!engine)
            return FAILED;
        std::uint16_t number = NO_NUMBER;
        result = thinTarget(pool, "Parameter error(ElementName-RLU Name)", size, number);
        if (result != SUCCESS)
            return result;
        try {
            engine->setElementName(name);
            // NO_NUMBER for a new thin pool; the number of the existing pool when one is being
            // grown.
            engine->setPoolNumber(number);
            made = engine->createOrModifyStoragePool(goal, size, extents, result);
        } catch (...) {
            severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderTPPConfiguration.createOrModifyStoragePool");
            return ABNORMAL;
        }
    } else {
        // Only a thin pool can be modified here. A RAID pool reference ("RSP") is reported as not
        // supported, and any other given pool is a parameter error.
        if (pool) {
            if (contains(pool->InstanceID, "RSP")) {
                severe(__FILE__, __LINE__, "The value which is not Primordial Pool or two or more values");
                return NOT_SUPPORTED;
            }
            severe(__FILE__, __LINE__, "Parameter error(ElementName-RLU Name)");
            return INVALID_PARAMETER;
        }
        const auto engine = SMISProviderRAIDGroupConfigurationFactory::engineFor(_storage);
        if (!engine)
            return FAILED;
        try {
            engine->setElementName(name);
            made = engine->createOrModifyStoragePool(goal, size, extents, result);
        } catch (...) {
            severe(__FILE__, __LINE__,
                   "Abnormalities occur in SMISProviderRAIDGroupConfiguration.createOrModifyStoragePool");
            return ABNORMAL;
        }
    }
    // An engine that reports success but gives no instance still fails, with FAILED. Any partial
    // instance is freed so the caller's pool stays as it was.
    if (result != SUCCESS || !made) {
        if (made)
            destroy(made);
        severe(__FILE__, __LINE__, "Creation of StoragePool goes wrong");
        return result != SUCCESS ? result : FAILED;
    }
    // A pool answered by its key alone (the table does not show it yet)
    // has no capacity to tell: Size stays the requested one.
    if (const std::uint64_t total = totalOf(made))
        size = total;
    // The caller's pointer now owns the new instance; the old one must not be used after this.
    if (pool)
        destroy(pool);
    pool = made;
    return SUCCESS;
}

// pool must not be null; it is dereferenced at once. result stays INVALID_PARAMETER unless a
// specific code applies, and SUCCESS is set only together with a returned instance, which the
// caller owns.
CIM_StoragePool* Storage_Pool_Work::raidPoolInstance(const CIM_StoragePool* pool, std::uint32_t& result) const
{
    const char* missing = "Acquisition of the instance of VELDARO_RAIDStoragePool goes wrong";
    std::uint16_t rlun = NO_NUMBER;
    result = INVALID_PARAMETER;
    if (pool->InstanceID.null || !Method_Reference::servedNameSpace(pool) ||
        !VELDARO_RAIDStoragePool_Resource::divide_InstanceID(pool->InstanceID.value.c_str(), &rlun)) {
        severe(__FILE__, __LINE__, missing);
        return nullptr;
    }
    VELDARO_RefTable table(_storage.c_str());
    const int r = table.searchRlunFromRluTable(rlun);
    if (r < 0) {
        severe(__FILE__, __LINE__, missing);
        return nullptr;
    }
    if (table.getRluMode(r) & MODE_NOT_OPERATIVE) {
        severe(__FILE__, __LINE__, "The RAID group is not operative");
        result = GROUP_NOT_OPERATIVE;
        return nullptr;
    }
    // A RAID group that carries a pool number belongs to a thin pool, so it is refused as a RAID
    // pool.
    if (table.getRluPoolNumber(r) != NO_NUMBER) {
        severe(__FILE__, __LINE__, "The RAID group is for thin provisioning pool");
        result = GROUP_OF_THIN_POOL;
        return nullptr;
    }
    VELDARO_RAIDStoragePool* built = nullptr;
    if (VELDARO_RAIDStoragePool_Resource(_storage).createInstance(built, r) != 0 || !built ||
        !Method_Reference::names(pool, built)) {
        if (built)
            destroy(built);
        severe(__FILE__, __LINE__, missing);
        return nullptr;
    }
    result = SUCCESS;
    return cast<CIM_StoragePool*>(built);
}

std::uint32_t Storage_Pool_Work::deleteStoragePool(const CIM_StoragePool* pool)
{
    if (!pool) {
        severe(__FILE__, __LINE__, "Parameter error(StoragePool)");
        return INVALID_PARAMETER;
    }
    std::uint32_t result = SUCCESS;
    // Each branch holds its instance in a unique_ptr with destroy, so it is freed on every return,
    // including after an engine exception.
    if (contains(pool->InstanceID, "TPP")) {
        std::unique_ptr<CIM_StoragePool, void (*)(CIM_StoragePool*)> instance(
            thinPoolInstance(pool), [](CIM_StoragePool* p) { destroy(p); });
        if (!instance) {
            severe(__FILE__, __LINE__, "Acquisition of the instance of VELDARO_ThinProvisioningPool goes wrong");
            return INVALID_PARAMETER;
        }
        const auto engine = SMISProviderTPPConfigurationFactory::engineFor(_storage);
        if (!engine)
            return FAILED;
        try {
            result = engine->deleteStoragePool(instance.get());
        } catch (...) {
            return ABNORMAL;
        }
    } else {
        std::unique_ptr<CIM_StoragePool, void (*)(CIM_StoragePool*)> instance(
            raidPoolInstance(pool, result), [](CIM_StoragePool* p) { destroy(p); });
        // raidPoolInstance has already logged and set the specific result.
        if (!instance)
            return result;
        const auto engine = SMISProviderRAIDGroupConfigurationFactory::engineFor(_storage);
        if (!engine)
            return FAILED;
        try {
            result = engine->deleteStoragePool(instance.get());
        } catch (...) {
            severe(__FILE__, __LINE__, "Abnormalities occur in SMISProviderRAIDGroupConfiguration.deleteStoragePool");
            return ABNORMAL;
        }
    }
    if (result != SUCCESS) {
        severe(__FILE__, __LINE__, "Deletion of StoragePool goes wrong");
        return result;
    }
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "DeleteStoragePool End");
    // Runs only after a successful deletion, so the polling service rereads the array's
    // configuration without the pool.
    if (SMIS_PollingService* service = SMIS_PollingService::getInstance()) {
        const int refreshed = service->getConfigManagementInfo(_storage.c_str(), 0);
        // A thin pool's capacity records go with it.
        if (contains(pool->InstanceID, "TPP") && (refreshed == 0 || refreshed == 1))
            service->UpdateAllocatedInfo(_storage.c_str());
    }
    return SUCCESS;
}

// element is in/out and may be any logical element, but only a pool reference can be grown as a
// thin pool. When the engine succeeds without an instance, element and size are left unchanged.
std::uint32_t Storage_Pool_Work::createOrModifyElementFromElements(const String& name,
                                                                   const CIM_ManagedElement* goal,
                                                                   std::uint64_t& size,
                                                                   const Array<CIM_StorageExtent*>& inElements,
                                                                   CIM_LogicalElement*& element)
{
    if (!Storage_Volume_Work::checkElementName(name)) {
        severe(__FILE__, __LINE__, "Parameter error(ElementName-RLU Name)");
        return INVALID_PARAMETER;
    }
    if (!isOwnSetting(goal)) {
        severe(__FILE__, __LINE__, "Parameter error(Goal)");
        return INVALID_PARAMETER;
    }
    const CIM_StoragePool* given = asPool(element);
    std::uint32_t result = SUCCESS;
    CIM_StoragePool* made = nullptr;
    if (isThinRequest(given, goal)) {
        const auto engine = SMISProviderTPPConfigurationFactory::engineFor(_storage);
        if (!engine)
            return FAILED;
        std::uint16_t number = NO_NUMBER;
        // A thin request whose element is not a pool (asPool gives null) is a parameter error,
        // because thinTarget would otherwise treat it as a new pool.
        if (element && !given) {
            severe(__FILE__, __LINE__, "Parameter error(PoolNumber)");
            return INVALID_PARAMETER;
        }
        result = thinTarget(given, "Parameter error(PoolNumber)", size, number);
        if (result != SUCCESS)
            return result;
        try {
            engine->setElementName(name);
            engine->setPoolNumber(number);
            made = engine->CreateOrModifyElementFromElements(goal, size, inElements, result);
        } catch (...) {
            severe(__FILE__, __LINE__,
                   "Abnormalities occur in SMISProviderTPPConfiguration.CreateOrModifyElementFromElements");
            return ABNORMAL;
        }
    } else {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "%s start", "createOrModifyElementFromElements");
        const auto engine = SMISProviderRAIDGroupConfigurationFactory::engineFor(_storage);
        if (!engine)
            return FAILED;
        try {
            engine->setElementName(name);
            made = engine->CreateOrModifyElementFromElements(goal, size, inElements, result);
        } catch (...) {
            severe(__FILE__, __LINE__,
                   "Abnormalities occur in SMISProviderRAIDGroupConfiguration.CreateOrModifyElementFromElements");
            return ABNORMAL;
        }
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "%s end", "createOrModifyElementFromElements");
    }
    // Unlike createOrModifyStoragePool, a success with no instance is still a success here.
    if (result != SUCCESS) {
        if (made)
            destroy(made);
        return result;
    }
    if (made) {
        if (element)
            destroy(element);
        element = cast<CIM_LogicalElement*>(made);
        // Size becomes the result's capacity only when that is nonzero, as in
        // createOrModifyStoragePool.
        if (const std::uint64_t total = totalOf(made))
            size = total;
    }
    return SUCCESS;
}

}  // namespace cimple
