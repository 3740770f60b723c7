// The status ("Ex") table of SMIS_CMTAccess: storing status answers with
// their time stamps and handing out copies of them.
//
// A kind's entry holds either plain elements (u32 time stamp, for kind 4 the
// 240-byte request, then the data) or 24-byte sub-index records, each with
// its own block of records. The table is copied on every change and the copy
// published whole, so a reader of GetCurrentCMTEx never sees a half-made
// change and a failed change leaves the table as it was.

#include "SMIS_CMTAccess.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ByteOrder.h"
#include "SMIS_CMTFile.h"
#include "SMIS_EnvAccess.h"
#include "SMIS_TraceLog.h"

namespace cimple {

namespace {

// The low 32 bits of an address, as the log and trace records show it.
unsigned addressWord(const void* p)
{
    // Casting through uintptr_t keeps only the low 32 bits of a 64-bit address; the value is used
    // only for printing with %x, never to reach memory again.
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
}

// Layout of one status kind. elementSize is the size of one element of the kind's entry: 4-byte
// stamp plus data for plain kinds, or 24 for a sub-index record. dataSize is the size of one
// record handed to callers. subIndexed picks between the two forms.
struct ExKindInfo {
    unsigned elementSize;
    unsigned dataSize;
    bool subIndexed;
};

// Index = kind; kind 0 is not a status kind.
constexpr ExKindInfo kExKinds[SMIS_CMTAccess::EX_KIND_MAX + 1] = {
    {0, 0, false},        {20, 16, false},  {68, 64, false},  {24, 320, true},
    {308, 64, false},     {12, 8, false},   {520, 516, false}, {24, 8, true},
    {2824, 2820, false},  {24, 64, true},   {24, 32, true},    {24, 32, true},
};
// Kind 4 element: 308 = 4 stamp + 240 request + 64 data, so the table row and the key size
// constant must change together.
static_assert(kExKinds[4].elementSize == 4 + SMIS_CMTAccess::ISCSI_STATISTICS_KEY_SIZE + kExKinds[4].dataSize);
// Kind 6 data is a 4-byte count followed by DE_SUMMARY_ENTRIES 4-byte entries: 516 = 4 + 4 * 128.
static_assert(kExKinds[6].dataSize == 4 + 4 * SMIS_CMTAccess::DE_SUMMARY_ENTRIES);

// Kinds past EX_KIND_MAX, and kind 0, count as plain, so the lookup never reads past kExKinds.
bool subIndexed(unsigned kind)
{
    return kind <= SMIS_CMTAccess::EX_KIND_MAX && kExKinds[kind].subIndexed;
}

// Offset of the data inside a plain element.
unsigned dataOffset(unsigned kind)
{
    // Kind 4 data starts after the stamp and the 240-byte request, at 244; every other plain kind
    // starts right after the stamp, at 4.
    return kind == SMIS_CMTAccess::EX_ISCSI_STATISTICS ? 4 + SMIS_CMTAccess::ISCSI_STATISTICS_KEY_SIZE : 4;
}

// Statistics requests are equal when module id, port, the iSCSI name (up to
// 224 characters) and bytes 232 to 239 are.
bool sameStatisticsKey(const std::uint8_t* stored, const std::uint8_t* key)
{
    // Bytes 2 to 7 of the request are never compared. strncmp stops at the first NUL, so bytes
    // after the name's terminator make no difference.
    return stored[0] == key[0] && stored[1] == key[1] &&
           std::strncmp(reinterpret_cast<const char*>(stored + 8), reinterpret_cast<const char*>(key + 8), 224) == 0 &&
           std::memcmp(stored + 232, key + 232, 8) == 0;
}

// The element of an entry that a key selects, or -1. The elements the data
// holds are read in place, one after the other: each port's or session's
// lookup passes over the ones before it.
long selectElement(const SMIS_INDEX& e, unsigned kind, const void* key)
{
    // An empty entry selects nothing, even without a key.
    if (e.ElementCount == 0)
        return -1;
    const auto* k = static_cast<const std::uint8_t*>(key);
    // With no key, or for a kind not looked up by key, element 0 stands for the whole entry; if
    // element(0) yields null, the entry counts as having nothing.
    if (!k || (kind != SMIS_CMTAccess::EX_PORT_LINK_STATUS && kind != SMIS_CMTAccess::EX_ISCSI_LOGIN &&
               kind != SMIS_CMTAccess::EX_ISCSI_STATISTICS))
        return e.element(0) ? 0 : -1;
    const std::size_t size = e.ElementSize;
    // A zero element size would divide by zero on the next line.
    if (size == 0)
        return -1;
    // Only elements whose bytes are wholly present are scanned. For example, ElementCount 5 with
    // data for 3 elements scans 3.
    const std::size_t count = std::min<std::size_t>(e.ElementCount, e.data.size() / size);
    const std::uint8_t* p = e.data.data();
    for (std::size_t i = 0; i < count; ++i, p += size) {
        switch (kind) {
        case SMIS_CMTAccess::EX_PORT_LINK_STATUS: {
            std::uint32_t itemId;
            std::memcpy(&itemId, k, sizeof itemId);
            // The key's first 4 bytes, read in host order, are matched against the little-endian
            // word that follows the stamp.
            if (smis::loadLE32(p + 4) == itemId)
                return static_cast<long>(i);
            break;
        }
        case SMIS_CMTAccess::EX_ISCSI_LOGIN:
            // The sub-index's key word (little-endian at 20) starts with
            // the module id and the port byte.
            if (p[20] == k[0] && p[21] == k[1])
                return static_cast<long>(i);
            break;
        default:
            // The stored request sits right after the stamp, at offset 4.
            if (sameStatisticsKey(p + 4, k))
                return static_cast<long>(i);
            break;
        }
    }
    return -1;
}

}  // namespace

unsigned SMIS_CMTAccess::GetExElementSize(unsigned kind)
{
    // A zero result marks kind 0 or an unknown kind; callers take it to mean there is no such
    // status kind.
    return kind <= EX_KIND_MAX ? kExKinds[kind].elementSize : 0;
}

unsigned SMIS_CMTAccess::GetExDataSize(unsigned kind)
{
    return kind <= EX_KIND_MAX ? kExKinds[kind].dataSize : 0;
}

// The sum is formed in 64 bits, so a stamp near 2^32 plus the lifetime cannot wrap. Example: stamp
// 100 and lifetime 30 are valid while now() is below 130.
bool SMIS_CMTAccess::isValidLifeCycle(std::uint32_t timeStamp, std::uint32_t lifetime) const
{
    return now() < static_cast<std::int64_t>(timeStamp) + static_cast<std::int64_t>(lifetime);
}

// Returns 0 without the environment or for kinds without a setting; with lifetime 0, an element
// stamped now is already out of date.
std::uint32_t SMIS_CMTAccess::_lifetime(unsigned kind) const
{
    SMIS_EnvAccess* env = SMIS_EnvAccess::getInstance();
    if (!env)
        return 0;
    switch (kind) {
    case EX_PORT_LINK_STATUS: return env->getPortLinkStatus();
    case EX_ISCSI_LOGIN: return env->getSession();
    case EX_ISCSI_STATISTICS: return env->getSessionStatistics();
    case EX_XMIRREX_PATH: return env->getRecPath();
    default: return 0;
    }
}

// The shared_ptr keeps the returned table alive even after a writer publishes a new one; this call
// takes no mutex of its own.
std::shared_ptr<const SMIS_CMT> SMIS_CMTAccess::GetCurrentCMTEx(const char* address) const
{
    SMIS_CMT_MANAGER* m = findManager(address);
    return m ? m->exTable() : nullptr;
}

// An unknown address is not an error: it returns OK and changes nothing. _publishedOnThisThread
// must see the table before the move on the next line empties it.
int SMIS_CMTAccess::SetCurrentCMTEx(const char* address, std::shared_ptr<const SMIS_CMT> table)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return OK;
    SMIS_MutexHandle held = GetCMTMutex(address, MUTEX_CMT_EX);
    if (!held)
        return MUTEX_ERROR;
    _publishedOnThisThread(*m, MUTEX_CMT_EX, table);
    m->setExTable(std::move(table));
    RelaseCMTMutex(held);
    return OK;
}

// Both outputs are cleared first, so every false return leaves src null and n 0. On success, src
// points into table and stays valid only while table is held.
bool SMIS_CMTAccess::_locateEx(SMIS_CMT_MANAGER* m, const std::shared_ptr<const SMIS_CMT>& table, unsigned short kind,
                               const void* key, bool anyAge, const std::uint8_t*& src, std::uint64_t& n) const
{
    src = nullptr;
    n = 0;
    const SMIS_INDEX* e = table ? SMIS_CMTFile::GetIndexTable(table.get(), kind) : nullptr;
    const unsigned elementSize = GetExElementSize(kind);
    const unsigned dataSize = GetExDataSize(kind);
    if (!e || elementSize == 0)
        return false;
    // An entry stored with another layout than the kind's is absent:
    // copying the kind's size from it would read past its records.
    if (e->ElementSize != elementSize || e->isSubIndexed() != subIndexed(kind)) {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "Status table %u has element size %u, expected %u",
                                 kind, e->ElementSize, elementSize);
        return false;
    }
    const long at = selectElement(*e, kind, key);
    if (at < 0) {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "The Data which matches Key was not found.");
        return false;
    }
    const std::uint8_t* element = e->element(static_cast<std::size_t>(at));

    std::uint32_t timeStamp = 0;
    // Here the element is a 24-byte sub-index record, and its records live in subTables[at].
    if (subIndexed(kind)) {
        SMIS_SUB_INDEX s;
        s.decode(element);
        timeStamp = s.TimeStamp;
        const std::vector<std::uint8_t>* block =
            static_cast<std::size_t>(at) < e->subTables.size() ? &e->subTables[static_cast<std::size_t>(at)] : nullptr;
        // A non-empty sub-index needs the kind's record size and a block holding all its bytes. An
        // empty one passes, with n 0 and src null.
        if (s.ElementCount != 0 && (s.ElementSize != dataSize || !block || block->size() < s.dataSize())) {
            SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "Status table %u has record size %u, expected %u",
                                     kind, s.ElementSize, dataSize);
            return false;
        }
        n = s.ElementCount;
        src = n ? block->data() : nullptr;
        // A keyed kind-7-style lookup narrows the block to the one record whose first two bytes,
        // little-endian, equal the key's first two bytes read in host order.
        if (kind == EX_THIN_VOLUME_ALLOCATION && key && n) {
            // Only under the kind 1 mutex, which guards the volume index.
            if (!m)
                return false;
            std::uint16_t volume;
            std::memcpy(&volume, key, sizeof volume);
            // The volume index is rebuilt only when the table differs from the one it was built
            // from. Holding kind7Source keeps that table alive, so a new table cannot reuse its
            // address and pass this check. The index is emptied and its source reset before the
            // rebuild, so a throw part-way leaves a mismatch that forces another rebuild.
            if (m->kind7Source != table) {
                m->kind7Index.clear();
                m->kind7Source.reset();
                m->kind7Index.reserve(n);
                for (std::uint32_t r = 0; r < n; ++r)
                    m->kind7Index.emplace(smis::loadLE16(src + std::size_t(r) * dataSize), r);
                m->kind7Source = table;
            }
            auto it = m->kind7Index.find(volume);
            if (it == m->kind7Index.end()) {
                SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION,
                                       "The Data which matches OLUN was not found.");
                return false;
            }
            // The result is just the matched record, so n becomes 1.
            src += std::size_t(it->second) * dataSize;
            n = 1;
        }
    } else {
        // A plain element carries its stamp little-endian at offset 0 and exactly one data record.
        timeStamp = smis::loadLE32(element);
        src = element + dataOffset(kind);
        n = 1;
    }

    const std::uint32_t lifetime = _lifetime(kind);
    // Only these four kinds expire; every other kind is returned whatever its age. anyAge skips
    // the check.
    const bool hasLifetime = kind == EX_PORT_LINK_STATUS || kind == EX_ISCSI_LOGIN || kind == EX_ISCSI_STATISTICS ||
                             kind == EX_XMIRREX_PATH;
    if (hasLifetime && !anyAge && !isValidLifeCycle(timeStamp, lifetime)) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "Lifetime is over");
        return false;
    }
    return true;
}

// A request that shares its tables gets its own copy without any mutex. Otherwise the pointer is
// taken under the in-process mutex, and the returned shared_ptr keeps the table after the release.
// Returns null for an unknown address or a failed mutex.
std::shared_ptr<const SMIS_CMT> SMIS_CMTAccess::GetExTableToRead(const char* address)
{
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return nullptr;
    bool shared = false;
    std::shared_ptr<const SMIS_CMT> table = GetRequestTable(address, MUTEX_CMT_EX, shared);
    if (shared)
        return table;
    SMIS_MutexHandle held = GetCMTMutexInProcess(address, MUTEX_CMT_EX);
    if (!held)
        return nullptr;
    table = m->exTable();
    RelaseCMTMutex(held);
    return table;
}

// Passes no manager, so a keyed lookup of EX_THIN_VOLUME_ALLOCATION always fails here. count is -1
// on failure and 0, with records null, for an empty sub-index. records points into table.
bool SMIS_CMTAccess::FindExRecords(const std::shared_ptr<const SMIS_CMT>& table, unsigned short kind, const void* key,
                                   const std::uint8_t*& records, long& count, bool anyAge) const
{
    records = nullptr;
    count = -1;
    std::uint64_t n = 0;
    if (!_locateEx(nullptr, table, kind, key, anyAge, records, n) || (n != 0 && !records))
        return false;
    count = static_cast<long>(n);
    return true;
}

// Returns a malloc'd copy of the records for the caller to free. count is -1 on failure and 0,
// with a null result, for an empty sub-index.
void* SMIS_CMTAccess::GetExTableInfo(const char* address, unsigned short kind, const void* key, long& count,
                                     bool anyAge)
{
    count = -1;
    void* result = nullptr;
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return nullptr;
    // A request that shares its tables reads the status table it keeps,
    // without the mutex; a volume's allocation looked up by key goes
    // through the array's own volume index, which the mutex guards.
    bool shared = false;
    std::shared_ptr<const SMIS_CMT> table;
    // shared stays false for a keyed volume lookup, so that path always takes the mutex that
    // guards the volume index.
    if (!(kind == EX_THIN_VOLUME_ALLOCATION && key))
        table = GetRequestTable(address, MUTEX_CMT_EX, shared);
    SMIS_MutexHandle held = nullptr;
    if (!shared) {
        held = GetCMTMutexInProcess(address, MUTEX_CMT_EX);
        if (!held)
            return nullptr;
        table = m->exTable();
    }
    try {
        const std::uint8_t* src = nullptr;
        std::uint64_t n = 0;
        // The one-pass loop lets each failure break out to the single mutex release below.
        do {
            if (!_locateEx(m, table, kind, key, anyAge, src, n))
                break;
            if (n == 0 || !src) {
                count = static_cast<long>(n);
                break;
            }
            const std::size_t bytes = static_cast<std::size_t>(n * GetExDataSize(kind));
            result = std::malloc(bytes);
            if (!result) {
                SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Memory allocation error");
                break;
            }
            std::memcpy(result, src, bytes);
            // Only the copy is clamped; the stored table is const and keeps what was written.
            if (kind == EX_DE_SUMMARY) {
                // The summary holds at most its 128 entries, whatever a file says.
                auto* p = static_cast<std::uint8_t*>(result);
                smis::storeLE32(p, std::min<std::uint32_t>(smis::loadLE32(p), DE_SUMMARY_ENTRIES));
            }
            count = static_cast<long>(n);
        } while (false);
    } catch (const std::bad_alloc&) {
        std::free(result);
        result = nullptr;
        count = -1;
    }
    // held is null when the shared request table was read, so there is nothing to release.
    if (held)
        RelaseCMTMutex(held);
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "GetExTableInfo(%s,%d) = 0x%x", m->address().c_str(),
                             kind, addressWord(result));
    return result;
}

// Returns OK for an unknown address. It returns NO_STATUS_TABLE for a bad kind or when no table
// exists yet, MUTEX_ERROR when the mutex fails, and NO_MEMORY when there are too many records,
// allocation fails or the table limit is reached.
int SMIS_CMTAccess::SetExTableInfo(const char* address, unsigned short kind, const void* key, const void* data,
                                   unsigned recordSize, unsigned recordCount, int writeFlag)
{
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION,
                           "SMIS_CMTAccess::SetExTableInfo(ip=%s, tabel=%d, addr=0x%x, size=%d, count=%d, key=0x%x)",
                           address ? address : "(null)", kind, addressWord(data), static_cast<int>(recordSize),
                           static_cast<int>(recordCount), addressWord(key));
    SMIS_CMT_MANAGER* m = findManager(address);
    if (!m)
        return OK;
    const unsigned elementSize = GetExElementSize(kind);
    const unsigned dataSize = GetExDataSize(kind);
    if (elementSize == 0) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "Specified Type is wrong.");
        return NO_STATUS_TABLE;
    }
    // Null data stores no bytes. The 64-bit product cannot overflow: 70000 * 70000 stays exact.
    const std::uint64_t bytes = data ? std::uint64_t(recordSize) * recordCount : 0;
    const auto* src = static_cast<const std::uint8_t*>(data);
    const bool sub = subIndexed(kind);
    // A sub-index holds a 16-bit record count and a 32-bit byte total, so 65536 records are
    // refused before any lock is taken.
    if (sub && (recordCount > 0xFFFF || bytes > 0xFFFFFFFFull)) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "Too many records: %u", recordCount);
        return NO_MEMORY;
    }

    SMIS_MutexHandle held = GetCMTMutex(address, MUTEX_CMT_EX);
    if (!held)
        return MUTEX_ERROR;
    int status = OK;
    try {
        std::shared_ptr<const SMIS_CMT> current = m->exTable();
        if (!current) {
            RelaseCMTMutex(held);
            return NO_STATUS_TABLE;
        }
        // Every change goes to this copy; current stays as it was until the copy is published, so
        // a throw leaves the table unchanged.
        auto table = std::make_shared<SMIS_CMT>(*current);
        auto it = std::find_if(table->index.begin(), table->index.end(),
                               [&](const SMIS_INDEX& x) { return x.TableId == kind; });
        SMIS_INDEX* e = nullptr;
        long at = -1;
        if (it == table->index.end()) {
            // A full index is reported the same way as an allocation failure, as NO_MEMORY.
            if (table->index.size() >= SMIS_CMT::MAX_TABLES)
                throw std::bad_alloc();
            SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "Index table is extended. %zu -> %zu",
                                     table->index.size(), table->index.size() + 1);
            table->index.emplace_back();
            e = &table->index.back();
            e->TableId = static_cast<std::uint8_t>(kind);
            e->Flags = sub ? SMIS_INDEX::FLAG_SUB_INDEXED : 0;
            e->ElementSize = elementSize;
            // header[1] records the number of index entries as one byte.
            table->header[1] = static_cast<std::uint8_t>(table->index.size());
        } else {
            e = &*it;
            if (e->ElementSize != elementSize || e->isSubIndexed() != sub ||
                e->data.size() < e->dataSize() || (sub && e->subTables.size() < e->ElementCount)) {
                // Elements of another layout cannot be updated in place: the
                // kind starts again with the new element.
                SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "Table size has mismatching");
                e->Flags = sub ? SMIS_INDEX::FLAG_SUB_INDEXED : 0;
                e->ElementSize = elementSize;
                e->ElementCount = 0;
                e->data.clear();
                e->subTables.clear();
            }
            at = selectElement(*e, kind, key);
        }
        if (at < 0) {
            // The element count is capped at 0xFFFF; one more element is refused as NO_MEMORY.
            if (e->ElementCount == 0xFFFF)
                throw std::bad_alloc();
            if (e->ElementCount > 0)
                SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "Data table is extended. %u -> %u",
                                         unsigned(e->ElementCount), unsigned(e->ElementCount) + 1);
            // The new element is zero-filled and appended at the end, and subTables grows in step
            // with it.
            e->data.resize(std::size_t(e->ElementCount + 1) * elementSize, 0);
            if (sub)
                e->subTables.resize(std::size_t(e->ElementCount) + 1);
            at = e->ElementCount;
            ++e->ElementCount;
        }

        std::uint8_t* p = e->data.data() + std::size_t(at) * elementSize;
        const auto stamp = static_cast<std::uint32_t>(now());
        const auto* k = static_cast<const std::uint8_t*>(key);
        if (!sub) {
            // A plain element is rewritten whole: zeroed, stamped, the request added for kind 4,
            // then the data cut to dataSize. Example: kind 1 given 10 bytes fills bytes 4 to 13
            // and leaves 14 to 19 zero.
            std::memset(p, 0, elementSize);
            smis::storeLE32(p, stamp);
            if (kind == EX_ISCSI_STATISTICS && k)
                std::memcpy(p + 4, k, ISCSI_STATISTICS_KEY_SIZE);
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, dataSize));
            if (n)
                std::memcpy(p + dataOffset(kind), src, n);
            // The count word is clamped only when the caller gave at least those 4 bytes.
            if (kind == EX_DE_SUMMARY && n >= 4)
                smis::storeLE32(p + 4, std::min<std::uint32_t>(smis::loadLE32(p + 4), DE_SUMMARY_ENTRIES));
        } else {
            SMIS_SUB_INDEX s;
            // Decoding the old record keeps any field not set below; for a new element those
            // fields are the zeros just appended.
            s.decode(p);
            std::vector<std::uint8_t> block;
            if (bytes)
                block.assign(src, src + bytes);
            s.TimeStamp = stamp;
            s.ElementCount = static_cast<std::uint16_t>(recordCount);
            s.ElementSize = recordSize;
            if (kind == EX_ISCSI_LOGIN && k)
                s.KeyWord = std::uint32_t(k[0]) | (std::uint32_t(k[1]) << 8);
            s.encode(p);
            e->subTables[std::size_t(at)] = std::move(block);
        }
        // Each kind 4 store also drops expired elements from the copy; the element just stamped
        // survives unless its lifetime is 0.
        if (kind == EX_ISCSI_STATISTICS)
            Discard_iSCSIStatisticsInfo(*e);
        // Runs on the finished copy before it is written or published.
        SMIS_CMTCodec::updateOffset(*table);
        // The ext file only seeds the next start: the table is installed
        // whether or not it could be written.
        if (writeFlag == 1) {
            const int written = WriteCMTFile(address, SMIS_CMTFile::KIND_EXT, *table);
            if (written != 0)
                SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE,
                                       "0x%x = SMIS_CMTAccess.WriteCMTFile error; the ext table is installed unsaved",
                                       written);
        }
        // Same order as in SetCurrentCMTEx: notify first, then move the table in.
        _publishedOnThisThread(*m, MUTEX_CMT_EX, table);
        m->setExTable(std::move(table));
    } catch (const std::bad_alloc&) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Memory allocation error");
        status = NO_MEMORY;
    }
    RelaseCMTMutex(held);
    return status;
}

// Works in two passes: it first counts the elements whose stamp at offset 0 is still in date, then
// rebuilds data from them only. Elements for which element() yields null are dropped. Example: 5
// elements with 2 expired leaves 3 * 308 bytes and ElementCount 3.
void SMIS_CMTAccess::Discard_iSCSIStatisticsInfo(SMIS_INDEX& entry) const
{
    const std::uint32_t lifetime = _lifetime(EX_ISCSI_STATISTICS);
    const std::size_t size = entry.ElementSize;
    std::size_t valid = 0;
    for (std::size_t i = 0; i < entry.ElementCount; ++i) {
        const std::uint8_t* p = entry.element(i);
        if (p && isValidLifeCycle(smis::loadLE32(p), lifetime))
            ++valid;
    }
    // When nothing has expired, the entry is left untouched and no buffer is built.
    if (valid == entry.ElementCount) {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4,
                                 "There is no invalid information or the data number is 0.");
        return;
    }
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "The number of the data to discard : %zu",
                           std::size_t(entry.ElementCount) - valid);
    std::vector<std::uint8_t> kept;
    kept.reserve(valid * size);
    for (std::size_t i = 0; i < entry.ElementCount; ++i) {
        const std::uint8_t* p = entry.element(i);
        if (p && isValidLifeCycle(smis::loadLE32(p), lifetime))
            kept.insert(kept.end(), p, p + size);
    }
    if (valid == 0)
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "There is no valid information, all clear.");
    entry.data = std::move(kept);
    // valid never exceeds ElementCount, so it fits the 16-bit count.
    entry.ElementCount = static_cast<std::uint16_t>(valid);
}

}  // namespace cimple
