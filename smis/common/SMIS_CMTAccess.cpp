/*
 * Keeps one shared instance that, for every array the environment lists, holds a set of named
 * mutexes shared between processes, the paths of three cache files and the in-memory tables: the
 * configuration image, the status table and the copy-session table. Start-up builds one manager
 * per array and then loads its tables from the cache files. Setters take the table's named mutex
 * and swap in a new shared pointer, so readers holding an older pointer keep an unchanged
 * snapshot. A read-only request can keep one table per array for its whole length, and writes from
 * the same thread refresh what it keeps. Every mutex handle is a heap-allocated lock that must go
 * back through RelaseCMTMutex.
 */
#include "SMIS_CMTAccess.h"

#include "ByteOrder.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>

#include "LockRegister.h"
#include "NamedMutex.h"
#include "SMIS_CMTConvert.h"
#include "SMIS_CMTFile.h"
#include "SMIS_EnvAccess.h"
#include "SMIS_RequestContext.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_RefTable.h"

namespace cimple {

// Indexed by mutex kind, so the order must follow the kind numbers the callers pass. Each name is
// also part of the per-array mutex name built in _init.
const char* const SMIS_CMTAccess::MutexKindName[SMIS_CMT_MANAGER::MUTEX_KINDS] = {
    "SMIS_ConfigManagementTable_Mutex",   "SMIS_ConfigManagementTableEx_Mutex",
    "SMIS_ConfigManagementFile_Mutex",    "SMIS_ConfigManagementFileEx_Mutex",
    "SMIS_TCPIPCommunication_Mutex",      "SMIS_CheckSupportedModel_Mutex",
    "SMIS_ThreadProcedure_Mutex",         "SMIS_CopySessionTable_Mutex",
    "SMIS_CopySessionFile_Mutex",
};

namespace {

// A function-local static is built on first use, so it exists before any caller needs it. It
// orders the creation and the destruction of the instance.
std::mutex& instanceLock()
{
    static std::mutex lock;
    return lock;
}

// Written under instanceLock(); read without it once made (every table
// view asks for it).
std::atomic<SMIS_CMTAccess*>& instanceSlot()
{
    // Published with release order once fully built, so a reader that sees a non-null pointer with
    // acquire order also sees the finished object.
    static std::atomic<SMIS_CMTAccess*> instance{nullptr};
    return instance;
}

// The file mutex kind and path index of a file kind (any kind other than 1
// and 3 is the ext file).
int fileMutexKind(int fileKind)
{
    if (fileKind == SMIS_CMTFile::KIND_CMF)
        return SMIS_CMTAccess::MUTEX_CMF_FILE;
    if (fileKind == SMIS_CMTFile::KIND_CPS)
        return SMIS_CMTAccess::MUTEX_COPY_SESSION_FILE;
    return SMIS_CMTAccess::MUTEX_EXT_FILE;
}

// These indices must match the order in which _init fills filePath: 0 configuration, 1 ext, 2 copy
// session.
int filePathIndex(int fileKind)
{
    if (fileKind == SMIS_CMTFile::KIND_CMF)
        return 0;
    if (fileKind == SMIS_CMTFile::KIND_CPS)
        return 2;
    return 1;
}

// A held mutex for the life of a scope; empty when the mutex was not obtained.
class HeldMutex {
public:
    // Waits without a bound on the mutex shared between processes. A failed wait leaves a null
    // handle, which the destructor passes on harmlessly because RelaseCMTMutex ignores null.
    HeldMutex(SMIS_CMTAccess& cache, const char* address, int kind)
        : _cache(cache), _handle(cache.GetCMTMutex(address, kind)) {}
    // Against this process's other threads only: for reading its own tables.
    struct ThisProcess {};
    HeldMutex(SMIS_CMTAccess& cache, const char* address, int kind, ThisProcess)
        : _cache(cache), _handle(cache.GetCMTMutexInProcess(address, kind)) {}
    ~HeldMutex() { _cache.RelaseCMTMutex(_handle); }
    HeldMutex(const HeldMutex&) = delete;
    HeldMutex& operator=(const HeldMutex&) = delete;
    explicit operator bool() const { return _handle != nullptr; }

private:
    SMIS_CMTAccess& _cache;
    SMIS_MutexHandle _handle;
};

}  // namespace

SMIS_CMTAccess::SMIS_CMTAccess() = default;
SMIS_CMTAccess::~SMIS_CMTAccess() = default;

// Double-checked creation. The lock-free acquire load serves every call after the first. The
// second load under the lock catches a thread that won the race. On a failed _init or a thrown
// exception, the unique_ptr deletes the partly built object and null is returned, so a later call
// tries again.
SMIS_CMTAccess* SMIS_CMTAccess::getInstance()
{
    std::atomic<SMIS_CMTAccess*>& instance = instanceSlot();
    if (SMIS_CMTAccess* made = instance.load(std::memory_order_acquire))
        return made;
    std::lock_guard<std::mutex> guard(instanceLock());
    if (SMIS_CMTAccess* made = instance.load(std::memory_order_relaxed))
        return made;
    try {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "New SMIS_CMTAccess Instance");
        std::unique_ptr<SMIS_CMTAccess> created(new SMIS_CMTAccess);
        if (!created->_init())
            return nullptr;
        instance.store(created.release(), std::memory_order_release);
    } catch (...) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "SMIS_CMTAccess start-up failed");
        return nullptr;
    }
    return instance.load(std::memory_order_relaxed);
}

// Runs under the same lock as creation, so a concurrent getInstance cannot build a new instance
// halfway through. When no instance was ever made, the exchange yields null and the delete does
// nothing.
void SMIS_CMTAccess::destroy()
{
    std::lock_guard<std::mutex> guard(instanceLock());
    delete instanceSlot().exchange(nullptr, std::memory_order_acq_rel);
}

// Builds every manager before any table is loaded. _loadTables goes through ReadCMTFile and the
// setters, which find the array by searching _managers, and a manager not yet pushed would not be
// found. If any named mutex cannot be made, the whole start-up fails.
bool SMIS_CMTAccess::_init()
{
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_CMTAccess::_init");
    SMIS_EnvAccess* env = SMIS_EnvAccess::getInstance();
    if (!env) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "SMIS_EnvAccess instance is NULL");
        return false;
    }
    const int storageCount = env->getStorageCount();
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "StorageCount is %d", storageCount);

    // storageCount comes from the environment; a count of zero leaves the list empty, and
    // findManager then answers null for every address.
    _managers.reserve(static_cast<std::size_t>(storageCount));
    for (int i = 0; i < storageCount; ++i) {
        auto m = std::make_unique<SMIS_CMT_MANAGER>(env->getStorageIP(static_cast<std::uint16_t>(i)));
        m->filePath[0] = SMIS_CMTFile::defaultPath(m->address(), SMIS_CMTFile::KIND_CMF);
        m->filePath[1] = SMIS_CMTFile::defaultPath(m->address(), SMIS_CMTFile::KIND_EXT);
        m->filePath[2] = SMIS_CMTFile::defaultPath(m->address(), SMIS_CMTFile::KIND_CPS);
        for (int k = 0; k < SMIS_CMT_MANAGER::MUTEX_KINDS; ++k) {
            const std::string name = std::string("Global\\") + MutexKindName[k] + "_" + m->address();
            try {
                smis::platform::NamedMutex& mutex = smis::platform::NamedMutex::get(name);
                m->mutex[static_cast<std::size_t>(k)] = &mutex;
                SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "mutex[%s]=%x", name.c_str(),
                                       mutex.handle());
            } catch (const std::exception& e) {
                SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Failed CreateMutex(%s) %s",
                                       name.c_str(), e.what());
                return false;
            }
            // _takeMutex uses the stored name to get the mutex again when the stored pointer is
            // null.
            m->mutexName[static_cast<std::size_t>(k)] = name;
        }
        _managers.push_back(std::move(m));
    }
    for (auto& m : _managers)
        _loadTables(*m);
    return true;
}

void SMIS_CMTAccess::_loadTables(SMIS_CMT_MANAGER& m)
{
    const char* address = m.address().c_str();

    // Configuration table: a missing or refused file, or one that does not
    // convert, leaves the array without an image.
    SMIS_CMTPtr container;
    // ReadCMTFile takes the configuration file's mutex itself. An image is built only when both
    // the global block and the table convert.
    if (ReadCMTFile(address, SMIS_CMTFile::KIND_CMF, container) == SMIS_CMTFile::OK && container) {
        std::unique_ptr<CMM_CMT_GLOBAL_VAL_ELEM> block = SMIS_CMTConvert::ConvertCMTFile2Global(*container);
        std::unique_ptr<cnfg_config_mgmt_table> image;
        if (block)
            image = SMIS_CMTConvert::ConvertCMTFile2CMT(*container, *block);
        // The file container is not needed once converted, so it is freed before the image is
        // installed.
        container.reset();
        if (block && image)
            SetCurrentCMT(address, std::move(block), std::move(image));
        else
            SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING,
                                   "The configuration table of %s could not be converted", address);
    }

    // Status and copy-session tables: the file's, or an empty container.
    // They are loaded whatever became of the image, so that status data can
    // be stored once the array has been reached.
    try {
        // A missing file gives an empty container, so status data can later be stored against this
        // array.
        SMIS_CMTPtr ex;
        if (ReadCMTFile(address, SMIS_CMTFile::KIND_EXT, ex) != SMIS_CMTFile::OK || !ex)
            ex = std::make_unique<SMIS_CMT>();
        SetCurrentCMTEx(address, std::shared_ptr<const SMIS_CMT>(std::move(ex)));

        // copySessionsKnown is set only when the file itself was read; an empty substitute leaves
        // it unset.
        SMIS_CMTPtr cps;
        if (ReadCMTFile(address, SMIS_CMTFile::KIND_CPS, cps) == SMIS_CMTFile::OK && cps)
            m.copySessionsKnown = true;
        else
            cps = std::make_unique<SMIS_CMT>();
        SetCurrentCopySessionTable(address, std::shared_ptr<const SMIS_CMT>(std::move(cps)));
    } catch (const std::bad_alloc&) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Memory allocation error");
    }
}

// A null address means the first configured array. Otherwise addresses are compared as exact
// strings, and an unknown one is logged and answered with null.
SMIS_CMT_MANAGER* SMIS_CMTAccess::findManager(const char* address) const
{
    if (_managers.empty()) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "Storage count is 0");
        return nullptr;
    }
    if (!address)
        return _managers.front().get();
    for (const auto& m : _managers)
        if (m->address() == address)
            return m.get();
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "IP is invalid(%s)", address);
    return nullptr;
}

SMIS_MutexHandle SMIS_CMTAccess::GetCMTMutex(const char* address, int kind)
{
    // The largest duration serves as the marker for an unbounded wait.
    return GetCMTMutex(address, kind, std::chrono::milliseconds::max(), nullptr);
}

SMIS_MutexHandle SMIS_CMTAccess::GetCMTMutex(const char* address, int kind, std::chrono::milliseconds bound,
                                             bool* timedOut)
{
    return _takeMutex(address, kind, bound, timedOut, false);
}

SMIS_MutexHandle SMIS_CMTAccess::GetCMTMutexInProcess(const char* address, int kind)
{
    return _takeMutex(address, kind, std::chrono::milliseconds::max(), nullptr, true);
}

// Every failure returns null. A bad kind or an unknown address returns before any wait. A timeout
// returns null with *timedOut set. Any other exception is logged with the seconds already waited.
SMIS_MutexHandle SMIS_CMTAccess::_takeMutex(const char* address, int kind, std::chrono::milliseconds bound,
                                            bool* timedOut, bool inProcess)
{
    // Cleared first, so every failure other than a timeout leaves it false.
    if (timedOut)
        *timedOut = false;
    if (kind < 0 || kind >= SMIS_CMT_MANAGER::MUTEX_KINDS)
        return nullptr;
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return nullptr;
    const std::string& name = m->mutexName[static_cast<std::size_t>(kind)];
    smis::platform::NamedMutex* found = m->mutex[static_cast<std::size_t>(kind)];
    // Falls back to looking the mutex up by its stored name when no pointer was kept.
    smis::platform::NamedMutex& mutex = found ? *found : smis::platform::NamedMutex::get(name);
    const unsigned handleNumber = mutex.handle();
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "wait mutex(%s,%s,0x%x)", m->address().c_str(),
                             MutexKindName[kind], handleNumber);
    const auto start = std::chrono::steady_clock::now();
    // Whole seconds, truncated: a wait of 1.9 s is reported as 1.
    auto waited = [&start] {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
    };
    SMIS_MutexHandle handle = nullptr;
    try {
        // The in-process mode ignores the bound and waits without one.
        if (inProcess)
            handle = new smis::platform::NamedMutexLock(mutex, smis::platform::NamedMutexLock::ThisProcess{});
        else if (bound == std::chrono::milliseconds::max())
            handle = new smis::platform::NamedMutexLock(mutex);
        else
            handle = new smis::platform::NamedMutexLock(mutex, bound);
    } catch (const smis::platform::NamedMutexTimeout&) {
        // A bounded wait is one slice of a caller's longer wait: a trace, not a log line per slice.
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "wait mutex(%s,%s,0x%x) - busy for %lld ms",
                               m->address().c_str(), MutexKindName[kind], handleNumber,
                               static_cast<long long>(bound.count()));
        if (timedOut)
            *timedOut = true;
        return nullptr;
    } catch (const std::exception& e) {
        // Nothing is held: every caller answers its failure (9 from the
        // setters, NULL from the readers) and changes nothing.
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "wait mutex error(%s,%s,0x%x) - Failed(%s) - %d sec",
                               m->address().c_str(), MutexKindName[kind], handleNumber, e.what(), waited());
        return nullptr;
    }
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "get mutex(%s,%s,0x%x) - %d sec",
                             m->address().c_str(), MutexKindName[kind], handleNumber, waited());
    // The tables' and files' mutexes are never held while the array is
    // asked; the command mutex (the exchange itself), the model check's and
    // the polling task's are.
    if (kind != MUTEX_TCPIP && kind != MUTEX_MODEL && kind != MUTEX_THREAD_PROCEDURE)
        smis::platform::LockRegister::held(handle, name);
    return handle;
}

// The lock is removed from the register before it is deleted, so the register never names a freed
// handle.
void SMIS_CMTAccess::RelaseCMTMutex(SMIS_MutexHandle handle)
{
    if (!handle)
        return;
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "release mutex(0x%x)", handle->handle());
    smis::platform::LockRegister::released(handle);
    delete handle;
}

String SMIS_CMTAccess::GetCurrentIP() const
{
    // The first configured array's address, or an empty string when there is none.
    return _managers.empty() ? String() : String(_managers.front()->address().c_str());
}

// ---- image ----

void SMIS_CMTAccess::GetCurrentCMT(const char* address, std::shared_ptr<const CMM_CMT_GLOBAL_VAL_ELEM>& block,
                                   std::shared_ptr<const cnfg_config_mgmt_table>& image) const
{
    // Both outputs are cleared first, so an unknown address leaves them null.
    block.reset();
    image.reset();
    if (SMIS_CMT_MANAGER* m = findManager(address))
        m->getImage(block, image);
}

// An unknown address counts as success and nothing is stored. A mutex that cannot be taken gives
// MUTEX_ERROR and leaves the image as it was.
int SMIS_CMTAccess::SetCurrentCMT(const char* address, std::shared_ptr<const CMM_CMT_GLOBAL_VAL_ELEM> block,
                                  std::shared_ptr<const cnfg_config_mgmt_table> image)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return OK;
    HeldMutex held(*this, address, MUTEX_CMT);
    if (!held)
        return MUTEX_ERROR;
    VELDARO_RefTable::installedOnThisThread(m->address().c_str(), block, image);
    m->setImage(std::move(block), std::move(image));
    return OK;
}

// Takes the lock only against this process's threads, since it reads this process's copy. It
// copies exactly out.bytes.size() bytes from the image's management information, and answers false
// when there is no array, no lock or no image.
bool SMIS_CMTAccess::GetManagementInfo(const char* address, CMM_CMT_MGMNT_ELEM& out)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return false;
    HeldMutex held(*this, address, MUTEX_CMT, HeldMutex::ThisProcess{});
    if (!held)
        return false;
    std::shared_ptr<const CMM_CMT_GLOBAL_VAL_ELEM> block;
    std::shared_ptr<const cnfg_config_mgmt_table> image;
    m->getImage(block, image);
    if (!image)
        return false;
    std::memcpy(out.bytes.data(), image->MgmtInfo().bytes(), out.bytes.size());
    return true;
}

// ---- copy-session table ----

std::shared_ptr<const SMIS_CMT> SMIS_CMTAccess::GetCurrentCopySessionTable(const char* address) const
{
    SMIS_CMT_MANAGER* m = findManager(address);
    return m ? m->copySessionTable() : nullptr;
}

// The current request's kept copy, if any, is refreshed before the swap, while the mutex is still
// held.
int SMIS_CMTAccess::SetCurrentCopySessionTable(const char* address, std::shared_ptr<const SMIS_CMT> table)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return OK;
    HeldMutex held(*this, address, MUTEX_COPY_SESSION_TABLE);
    if (!held)
        return MUTEX_ERROR;
    _publishedOnThisThread(*m, MUTEX_COPY_SESSION_TABLE, table);
    m->setCopySessionTable(std::move(table));
    return OK;
}

// The record's first two bytes are its session number, little-endian: bytes 05 00 give session 5.
// Only the table's first index entry is searched, and only when its element size equals one
// copy-session record. A null record or an unknown array counts as success. A session that is not
// found is logged and also answers OK.
int SMIS_CMTAccess::SetCurrentCopySessionInfo(const char* address, const std::uint8_t* record)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m || !record)
        return OK;
    HeldMutex held(*this, address, MUTEX_COPY_SESSION_TABLE);
    if (!held)
        return MUTEX_ERROR;
    const std::uint16_t sessionId = smis::loadLE16(record);
    std::shared_ptr<const SMIS_CMT> current = m->copySessionTable();
    if (current && !current->index.empty()) {
        const SMIS_INDEX& e = current->index.front();
        if (e.ElementSize == COPY_SESSION_RECORD_SIZE) {
            for (std::size_t i = 0; i < e.ElementCount; ++i) {
                const std::uint8_t* r = e.element(i);
                if (!r || smis::loadLE16(r) != sessionId)
                    continue;
                try {
                    // Copy-on-write: the whole table is copied, and record i is overwritten at
                    // offset i times the record size. With i = 2, the third record is replaced,
                    // while readers of the old pointer keep their snapshot.
                    auto updated = std::make_shared<SMIS_CMT>(*current);
                    std::memcpy(updated->index.front().data.data() + i * COPY_SESSION_RECORD_SIZE, record,
                                COPY_SESSION_RECORD_SIZE);
                    _publishedOnThisThread(*m, MUTEX_COPY_SESSION_TABLE, updated);
                    m->setCopySessionTable(std::move(updated));
                } catch (const std::bad_alloc&) {
                    return NO_MEMORY;
                }
                return OK;
            }
        }
    }
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "Session is not found: %u", sessionId);
    return OK;
}

// ---- tables kept by a read-only request ----

namespace {

// What a request keeps of one of an array's tables.
struct Request_Table {
    // Wraps the table so the request context can hold it as a type-erased pointer.
    std::shared_ptr<const SMIS_CMT> table;
};

SMIS_RequestContext::Kept keptKind(int kind)
{
    // Any kind other than the status table's maps to the copy-session entry; GetRequestTable
    // admits only these two kinds.
    return kind == SMIS_CMTAccess::MUTEX_CMT_EX ? SMIS_RequestContext::Kept::STATUS_TABLE
                                                : SMIS_RequestContext::Kept::COPY_SESSION_TABLE;
}

}  // namespace

// Without a sharing request, for an unknown array, for another kind or when the lock fails, it
// returns null with shared false. The first lookup by a request takes the in-process lock and
// keeps the table. Later lookups return the kept table without locking, so the request sees one
// state throughout.
std::shared_ptr<const SMIS_CMT> SMIS_CMTAccess::GetRequestTable(const char* address, int kind, bool& shared)
{
    shared = false;
    if (kind != MUTEX_CMT_EX && kind != MUTEX_COPY_SESSION_TABLE)
        return nullptr;
    SMIS_RequestContext* request = SMIS_RequestContext::currentSharing();
    SMIS_CMT_MANAGER* m = request ? findManager(address) : nullptr;
    if (!m)
        return nullptr;
    // Entries under these kinds are made in this file as Request_Table, which the cast relies on.
    if (auto kept = std::static_pointer_cast<Request_Table>(request->kept(keptKind(kind), m->address()))) {
        shared = true;
        return kept->table;
    }
    std::shared_ptr<const SMIS_CMT> table;
    {
        HeldMutex held(*this, m->address().c_str(), kind, HeldMutex::ThisProcess{});
        if (!held)
            return nullptr;
        table = kind == MUTEX_CMT_EX ? m->exTable() : m->copySessionTable();
    }
    // Set even when the table is null: the answer came through the request.
    shared = true;
    // An array without the table yet keeps nothing: the next lookup looks again.
    if (table)
        request->keep(keptKind(kind), m->address(), std::make_shared<Request_Table>(Request_Table{table}));
    return table;
}

// Replaces a table only if the current request has already kept one. A writer's own request then
// reads its write, while a request that has not looked keeps nothing.
void SMIS_CMTAccess::_publishedOnThisThread(const SMIS_CMT_MANAGER& m, int kind,
                                            const std::shared_ptr<const SMIS_CMT>& table)
{
    SMIS_RequestContext* request = SMIS_RequestContext::currentSharing();
    if (request && request->kept(keptKind(kind), m.address()))
        request->keep(keptKind(kind), m.address(), std::make_shared<Request_Table>(Request_Table{table}));
}

// ---- model and flags ----

int SMIS_CMTAccess::SetModelInformation(const char* address, const SMIS_CMT_MANAGER::ModelInfo& record)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return OK;
    HeldMutex held(*this, address, MUTEX_MODEL);
    if (!held)
        return MUTEX_ERROR;
    // Copied under the model mutex, so a reader never sees a half-written record.
    m->modelInformation = record;
    return OK;
}

int SMIS_CMTAccess::GetModelInformation(const char* address, SMIS_CMT_MANAGER::ModelInfo& record)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return OK;
    HeldMutex held(*this, address, MUTEX_MODEL);
    if (!held)
        return MUTEX_ERROR;
    record = m->modelInformation;
    return OK;
}

void SMIS_CMTAccess::SetSupportInformation(const char* address, int value)
{
    // An atomic store without a mutex; an unknown address is ignored.
    if (SMIS_CMT_MANAGER* m = findManager(address))
        m->supportInformation = value;
}

int SMIS_CMTAccess::GetSupportInformation(const char* address) const
{
    SMIS_CMT_MANAGER* m = findManager(address);
    // Unknown arrays read 0.
    return m ? m->supportInformation.load() : 0;
}

void SMIS_CMTAccess::SetDeviceAvailable(const char* address, int value)
{
    if (SMIS_CMT_MANAGER* m = findManager(address))
        m->deviceFlag = value;
}

int SMIS_CMTAccess::GetDeviceAvailable(const char* address) const
{
    SMIS_CMT_MANAGER* m = findManager(address);
    // Unknown arrays read 1.
    return m ? m->deviceFlag.load() : 1;
}

void SMIS_CMTAccess::SetErrorStatus(const char* address, std::uint8_t value)
{
    if (SMIS_CMT_MANAGER* m = findManager(address))
        m->errorStatus = value;
}

std::uint8_t SMIS_CMTAccess::GetErrorStatus(const char* address) const
{
    SMIS_CMT_MANAGER* m = findManager(address);
    // Unknown arrays read 255.
    return m ? m->errorStatus.load() : 255;
}

// ---- cache files ----

int SMIS_CMTAccess::ReadCMTFile(const char* address, int fileKind, SMIS_CMTPtr& out)
{
    // Cleared first, so every failure leaves out null.
    out.reset();
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Internal Error");
        return SMIS_CMTFile::NOT_CONFIGURED;
    }
    // Each file kind has its own mutex, so reading one array's configuration file does not wait
    // for its copy-session file.
    HeldMutex held(*this, address, fileMutexKind(fileKind));
    if (!held)
        return SMIS_CMTFile::MUTEX_ERROR;
    return SMIS_CMTFile::ReadCMTFilePath(m->filePath[static_cast<std::size_t>(filePathIndex(fileKind))], out);
}

int SMIS_CMTAccess::WriteCMTFile(const char* address, int fileKind, SMIS_CMT& cmt)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Internal Error");
        return SMIS_CMTFile::NOT_CONFIGURED;
    }
    HeldMutex held(*this, address, fileMutexKind(fileKind));
    if (!held)
        return SMIS_CMTFile::MUTEX_ERROR;
    // The data directory is made before every write, so a first write on a fresh install finds its
    // directory.
    SMIS_CMTFile::makeDataDirectory();
    return SMIS_CMTFile::WriteCMTFilePath(m->filePath[static_cast<std::size_t>(filePathIndex(fileKind))], cmt);
}

const char* SMIS_CMTAccess::GetCMTFilePath(const char* address, int pathIndex) const
{
    // Only 0 to FILE_PATHS - 1 are valid; anything else gives null.
    if (pathIndex < 0 || pathIndex >= SMIS_CMT_MANAGER::FILE_PATHS)
        return nullptr;
    SMIS_CMT_MANAGER* m = findManager(address);
    return m ? m->filePath[static_cast<std::size_t>(pathIndex)].c_str() : nullptr;
}

// ---- clock ----

void SMIS_CMTAccess::setClock(Clock clock)
{
    // Guarded, because now() may run on another thread while the clock is being replaced.
    std::lock_guard<std::mutex> guard(_clockLock);
    _clock = std::move(clock);
}

// Seconds since the epoch: from the injected clock when one is set, which is called while the
// clock lock is held, otherwise from the system clock.
std::int64_t SMIS_CMTAccess::now() const
{
    {
        std::lock_guard<std::mutex> guard(_clockLock);
        if (_clock)
            return _clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace cimple
