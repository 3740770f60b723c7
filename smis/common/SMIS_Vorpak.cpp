/*
 * Sends commands to one storage array over SMIS_CommandCom's channel. Each command builds an
 * NTC_packet, sends it through _command and checks the reply length before handing out data.
 * Status queries for port links, iSCSI logins and statistics, and remote paths read the shared
 * cache first and answer TIMEOUT_ERROR when the array is marked not reached. They go through
 * _statusCommand, fall back to the last kept answer on a busy channel, and write fresh answers
 * back to the cache. List replies are copied into malloc'ed arrays by _takeList, and the reply
 * buffer is freed on each of its paths.
 */
#include "SMIS_Vorpak.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"
#include "SMIS_CMT.h"
#include "SMIS_EnvAccess.h"
#include "SMIS_FirstReading.h"
#include "SMIS_RefusedStatistics.h"
#include "SMIS_TraceLog.h"

namespace cimple {

namespace {

// The array is marked not reached. An array whose first reading is pending
// is marked so from the start until it is first reached: a reader waits for
// that reading (bounded, as a request waits for arrays) rather than answer
// "unreachable" for an array nobody has asked yet.
bool notReached(SMIS_CMTAccess* cache, const char* address)
{
    // An availability value of 1 is what marks the array as not reached; any other value lets the
    // caller ask the array.
    if (cache->GetDeviceAvailable(address) != 1)
        return false;
    // When a first reading can be awaited and arrives, availability is read again, so an array
    // reached during the wait is asked. If the wait fails, the array stays not reached.
    if (SMIS_FirstReading::awaitable(address) && SMIS_FirstReading::await(address))
        return cache->GetDeviceAvailable(address) == 1;
    return true;
}

// The array's status for statistics asked of a session that keeps none.
constexpr unsigned char STATUS_NO_STATISTICS = 0x70;

// An array's status byte that would read as the channel's own cancel,
// time-out or busy channel: callers stop, mark the array unavailable or
// serve the last kept answer on those.
bool takenForChannelState(unsigned char status)
{
    // The status is compared with the channel's own result codes, which share the same unsigned
    // char range.
    return status == SMIS_Vorpak::CANCEL_EVENT || status == SMIS_Vorpak::TIMEOUT_ERROR ||
           status == SMIS_Vorpak::CHANNEL_BUSY;
}

// Count of width 2 or 4 at an offset (the caller checked the length).
std::uint64_t loadCount(const std::uint8_t* p, unsigned width)
{
    // Any width other than 2 reads four bytes.
    return width == 2 ? smis::loadLE16(p) : smis::loadLE32(p);
}

}  // namespace

SMIS_Vorpak::SMIS_Vorpak(const char* storageAddress) : SMIS_CommandCom(storageAddress) {}

SMIS_Vorpak::~SMIS_Vorpak() = default;

// ---------------------------------------------------------------- common reply rules

unsigned char SMIS_Vorpak::_command(NTC_packet& ntcp)
{
    // The code is saved first because the reply overwrites ntcp.cmdCode. Comparing it afterwards
    // catches a reply to another command.
    const std::uint16_t code = ntcp.cmdCode;
    const unsigned char rc = accessVorpakCmd(&ntcp);
    if (rc != RESULT_OK) {
        // A busy channel is no fault of the array: its readers answer the
        // last value it gave. A deferred exchange is made later.
        peg_log(__FILE__, __LINE__, rc == CHANNEL_BUSY || rc == WAIT_DEFERRED ? Logger::INFORMATION : Logger::SEVERE,
                "accessVorpakCmd NG = %x", rc);
        // A failed exchange hands out no data pointer.
        ntcp.dataBuf = nullptr;
        return rc;
    }
    if (ntcp.cmdStatus != 0 || ntcp.cmdCode != code) {
        // A session without statistics is no fault: getiSCSISessionStatistics
        // reports it, once per session.
        if (code != CMD_ISCSI_STATISTICS || ntcp.cmdCode != code || ntcp.cmdStatus != STATUS_NO_STATISTICS)
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "cmdStatus Error cmdStatus = 0x%x, cmdCode = 0x%x",
                    ntcp.cmdStatus, ntcp.cmdCode);
        // For command codes with bit 0x4000 set, the reply buffer is released here before the
        // pointer is dropped.
        if (code & 0x4000)
            freeBuffer(&ntcp);
        ntcp.dataBuf = nullptr;
        // A reply to another command is no answer to this one. A refusal
        // whose status byte equals one of the channel's own codes that
        // callers act on is reported as no answer too: the array answered,
        // so it was neither cancelled, nor silent, nor held by others.
        if (ntcp.cmdStatus == 0 || takenForChannelState(ntcp.cmdStatus))
            return static_cast<unsigned char>(PACKET_ERROR);
        return ntcp.cmdStatus;
    }
    return RESULT_OK;
}

unsigned char SMIS_Vorpak::_statusCommand(NTC_packet& ntcp)
{
    // A reader waits for the exchange that holds the channel, bounded by the
    // time-out and its request (SMIS_CommandCom::_takeChannel).
    _boundedChannelWait = true;
    const unsigned char rc = _command(ntcp);
    _boundedChannelWait = false;
    return rc;
}

void* SMIS_Vorpak::_lastAnswer(unsigned short kind, const void* key, long& count)
{
    // count stays negative when nothing is kept, and both the log line and callers read that as
    // having no last answer.
    count = -1;
    SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
    void* kept = cache ? cache->GetExTableInfo(_storageAddress.c_str(), kind, key, count, true) : nullptr;
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "The channel stayed busy: %s",
            count >= 0 ? "the last answer of the array is used" : "no answer of the array is kept");
    return kept;
}

unsigned char SMIS_Vorpak::_requireData(NTC_packet& ntcp, std::uint64_t size, bool atLeast)
{
    // A null buffer counts as zero bytes, and zero bytes always fail. With atLeast, 48 bytes pass
    // a size of 40; without it they fail.
    const std::uint64_t got = ntcp.dataBuf ? ntcp.dataLen : 0;
    if (got == 0 || (atLeast ? got < size : got != size)) {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Version Error(ntcp.dataLen = %d, %d)", static_cast<int>(got),
                static_cast<int>(size));
        // On failure the reply buffer is freed here, and callers then hand out nothing.
        freeBuffer(&ntcp);
        return LENGTH_ERROR;
    }
    return RESULT_OK;
}

unsigned char SMIS_Vorpak::_takeList(NTC_packet& ntcp, std::size_t countOffset, unsigned countWidth,
                                     std::size_t recordOffset, std::size_t recordSize, void*& records,
                                     unsigned short& count)
{
    records = nullptr;
    count = 0;
    // An empty reply is a valid empty list: null records, count 0 and RESULT_OK.
    if (!ntcp.dataBuf || ntcp.dataLen == 0) {
        freeBuffer(&ntcp);
        return RESULT_OK;
    }
    const auto* data = static_cast<const std::uint8_t*>(ntcp.dataBuf);
    const std::uint64_t got = ntcp.dataLen;
    // The count field must lie inside the reply before it is read.
    if (got < countOffset + countWidth) {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Version Error(ntcp.dataLen = %d, %d)", static_cast<int>(got),
                static_cast<int>(recordOffset));
        freeBuffer(&ntcp);
        return LENGTH_ERROR;
    }
    const std::uint64_t n = loadCount(data + countOffset, countWidth);
    // For iSCSI logins (count at offset 2, width 2, records from 8), a count of 3 needs exactly 8
    // + 3 * record size bytes. Any other length gives LENGTH_ERROR, as does a count above 0xFFFF,
    // which would not fit the unsigned short count.
    const std::uint64_t expected = recordOffset + n * recordSize;
    if (got != expected || n > 0xFFFF) {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Version Error(ntcp.dataLen = %d, %llu)", static_cast<int>(got),
                static_cast<unsigned long long>(expected));
        freeBuffer(&ntcp);
        return LENGTH_ERROR;
    }
    if (n > 0) {
        // The records are copied out of the reply, so the reply can be freed on every path below.
        records = std::malloc(static_cast<std::size_t>(n * recordSize));
        if (!records) {
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "Memory acquisition Error");
            freeBuffer(&ntcp);
            return NO_MEMORY;
        }
        std::memcpy(records, data + recordOffset, static_cast<std::size_t>(n * recordSize));
        count = static_cast<unsigned short>(n);
    }
    freeBuffer(&ntcp);
    return RESULT_OK;
}

// ---------------------------------------------------------------- single records

unsigned char SMIS_Vorpak::getDeviceStatus(unsigned char& status)
{
    // 255 stays in status on any failure.
    status = 255;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_DEVICE_STATUS;
    unsigned char rc = _command(ntcp);
    if (rc == RESULT_OK) {
        // The status is the first parameter byte, so a reply without parameter bytes cannot give
        // one.
        if (ntcp.paramLen == 0) {
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "Version Error(ntcp.paramLen = %d, %d)", 0, 1);
            rc = LENGTH_ERROR;
        } else {
            status = ntcp.param[0];
        }
    }
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getDeviceStatus(0x%x) end", rc, status);
    return rc;
}

unsigned char SMIS_Vorpak::getModelInformation(CMM_RSP_RD_MODEL_INFO*& info)
{
    info = nullptr;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_MODEL_INFO;
    unsigned char rc = _command(ntcp);
    if (rc == RESULT_OK)
        rc = _requireData(ntcp, sizeof(CMM_RSP_RD_MODEL_INFO), true);
    if (rc == RESULT_OK)
        info = static_cast<CMM_RSP_RD_MODEL_INFO*>(ntcp.dataBuf);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getModelInformation(Model Type = 0x%x) end", rc,
            info ? info->bytes[4] : 0);
    return rc;
}

unsigned char SMIS_Vorpak::getModelSupplementInformation(CMM_RSP_MODEL_SUPPLEMENT_INFO*& info)
{
    info = nullptr;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_MODEL_SUPPLEMENT;
    unsigned char rc = _command(ntcp);
    if (rc == RESULT_OK)
        rc = _requireData(ntcp, sizeof(CMM_RSP_MODEL_SUPPLEMENT_INFO), false);
    if (rc == RESULT_OK)
        info = static_cast<CMM_RSP_MODEL_SUPPLEMENT_INFO*>(ntcp.dataBuf);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getModelSupplementInformation end", rc);
    return rc;
}

unsigned char SMIS_Vorpak::getCEInformation(CMM_RSP_RD_CE_STS*& info, const unsigned char& unit)
{
    info = nullptr;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_CE_INFO;
    // Four parameter bytes are sent, with the unit in the first.
    ntcp.paramLen = 4;
    ntcp.param[0] = unit;
    unsigned char rc = _command(ntcp);
    if (rc == RESULT_OK)
        rc = _requireData(ntcp, sizeof(CMM_RSP_RD_CE_STS), false);
    if (rc == RESULT_OK)
        info = static_cast<CMM_RSP_RD_CE_STS*>(ntcp.dataBuf);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getCEInformation end", rc);
    return rc;
}

unsigned char SMIS_Vorpak::getDEListStatus(CMM_RSP_RD_DE_STS*& info, const unsigned char& unit)
{
    info = nullptr;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_DE_LIST;
    ntcp.paramLen = 20;
    ntcp.param[0] = unit;
    unsigned char rc = _command(ntcp);
    if (rc == RESULT_OK)
        rc = _requireData(ntcp, 4, true);
    if (rc == RESULT_OK) {
        const std::uint64_t n = smis::loadLE32(static_cast<const std::uint8_t*>(ntcp.dataBuf));
        rc = _requireData(ntcp, CMM_RSP_RD_DE_STS::ENTRY_OFFSET + n * sizeof(CMM_DESTS_DE_INFO), false);
    }
    if (rc == RESULT_OK)
        info = static_cast<CMM_RSP_RD_DE_STS*>(ntcp.dataBuf);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getDEListStatus end", rc);
    return rc;
}

unsigned char SMIS_Vorpak::getConfigManagementTable(const CMM_REQ_RD_CFG_MGMT_TBL& request,
                                                    CMM_CMT_TABLE_HEADER*& table)
{
    // For callers that do not need the table's length.
    std::uint32_t length = 0;
    return getConfigManagementTable(request, table, length);
}

unsigned char SMIS_Vorpak::getConfigManagementTable(const CMM_REQ_RD_CFG_MGMT_TBL& request,
                                                    CMM_CMT_TABLE_HEADER*& table, std::uint32_t& length)
{
    table = nullptr;
    length = 0;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_CONFIG_TABLE;
    ntcp.paramLen = sizeof request.bytes;
    std::memcpy(ntcp.param, request.bytes, sizeof request.bytes);
    unsigned char rc = _command(ntcp);
    // Only one byte is required; the header and index are read below only when they arrived.
    if (rc == RESULT_OK)
        rc = _requireData(ntcp, 1, true);
    unsigned tables = 0;
    if (rc == RESULT_OK) {
        const auto* data = static_cast<const std::uint8_t*>(ntcp.dataBuf);
        const std::uint64_t got = ntcp.dataLen;
        if (got >= SMIS_CMT::HEADER_SIZE) {
            // The table count is header byte 1, logged below as Table Cnt.
            tables = data[1];
            // Only the index entries that arrived are traced.
            const std::uint64_t present = (got - SMIS_CMT::HEADER_SIZE) / SMIS_INDEX::SIZE;
            for (std::uint64_t i = 0; i < std::min<std::uint64_t>(tables, present); ++i) {
                SMIS_INDEX e;
                e.decode(data + SMIS_CMT::HEADER_SIZE + i * SMIS_INDEX::SIZE);
                peg_trace(__FILE__, __LINE__, Tracer::LEVEL4,
                          "TableID=0x%x, Element Cnt=%d, Element Size=%d, Table offset = %d", e.TableId,
                          e.ElementCount, static_cast<int>(e.ElementSize), static_cast<int>(e.Offset));
            }
        }
        // The whole reply buffer is handed out with its length, even one shorter than the header.
        table = static_cast<CMM_CMT_TABLE_HEADER*>(ntcp.dataBuf);
        length = ntcp.dataLen;
    }
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getConfigManagementTable(Table Cnt = %d) end", rc,
            tables);
    return rc;
}

unsigned char SMIS_Vorpak::getDEStatus(const CMM_DESTS_DE_INFO& entry)
{
    // An entry whose first 32-bit field is 0xFFFFFFFF gives 255, the value getDeviceStatus leaves
    // on failure; otherwise byte 20 is the status.
    const unsigned char rc = smis::loadLE32(entry.bytes) == 0xFFFFFFFFu ? 255 : entry.bytes[20];
    peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "0x%x = getDEStatus end", rc);
    return rc;
}

// ---------------------------------------------------------------- cached queries

unsigned char SMIS_Vorpak::getCAPortLinkStatus(const unsigned long& portId, CMM_RSP_GET_CA_PORT_LINK_STS*& status)
{
    status = nullptr;
    const char* address = _storageAddress.c_str();
    // Both the cache key and the command parameter use the low 32 bits of portId.
    const auto key = static_cast<std::uint32_t>(portId);
    SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
    if (cache) {
        long n = -1;
        void* cached = cache->GetExTableInfo(address, SMIS_CMTAccess::EX_PORT_LINK_STATUS, &key, n);
        // A cached answer is returned without asking the array.
        if (cached) {
            status = static_cast<CMM_RSP_GET_CA_PORT_LINK_STS*>(cached);
            peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getCAPortLinkStatus Valid ok");
            return RESULT_OK;
        }
        // With no cached answer and the array not reached, the array is not asked.
        if (notReached(cache, address)) {
            peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getCAPortLinkStatus Timeout");
            return TIMEOUT_ERROR;
        }
    }
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_PORT_LINK;
    ntcp.paramLen = 4;
    smis::storeLE32(ntcp.param, key);
    unsigned char rc = _statusCommand(ntcp);
    // On a busy channel a kept answer stands in for the reply; without one, CHANNEL_BUSY is
    // returned. This path does no length check and no cache write.
    if (rc == CHANNEL_BUSY) {
        long n = -1;
        if (void* kept = _lastAnswer(SMIS_CMTAccess::EX_PORT_LINK_STATUS, &key, n)) {
            status = static_cast<CMM_RSP_GET_CA_PORT_LINK_STS*>(kept);
            rc = RESULT_OK;
        }
        peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getCAPortLinkStatus end", rc);
        return rc;
    }
    if (rc == RESULT_OK)
        rc = _requireData(ntcp, sizeof(CMM_RSP_GET_CA_PORT_LINK_STS), false);
    if (rc == RESULT_OK) {
        auto* fresh = static_cast<CMM_RSP_GET_CA_PORT_LINK_STS*>(ntcp.dataBuf);
        peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "ItemID = 0x%x", smis::loadLE32(fresh->bytes));
        const int stored = cache ? cache->SetExTableInfo(address, SMIS_CMTAccess::EX_PORT_LINK_STATUS, &key, fresh,
                                                         sizeof *fresh, 1, 0)
                                 : 0;
        // When the cache cannot store the reply, the reply is freed and STORE_ERROR returned, so
        // the caller gets nothing although the array answered. Without a cache, stored is 0 and
        // the reply is handed out.
        if (stored != 0) {
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "0x%x = SMIS_CMTAccess::SetExTableInfo()", stored);
            std::free(fresh);
            rc = STORE_ERROR;
        } else {
            status = fresh;
        }
    }
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getCAPortLinkStatus end", rc);
    return rc;
}

unsigned char SMIS_Vorpak::getiSCSILoginParam(const unsigned char& a, const unsigned char& b,
                                              CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO*& records, unsigned short& count)
{
    records = nullptr;
    count = 0;
    const char* address = _storageAddress.c_str();
    // The key holds the two caller bytes and two zero bytes. The same four bytes are sent as the
    // command parameter.
    const std::uint8_t key[4] = {a, b, 0, 0};
    SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
    if (cache) {
        long n = -1;
        void* cached = cache->GetExTableInfo(address, SMIS_CMTAccess::EX_ISCSI_LOGIN, key, n);
        // A cached answer counts only with a count of 0 to 0xFFFF and either records or an empty
        // list. Anything else is freed and the array asked.
        if (n >= 0 && n <= 0xFFFF && (cached || n == 0)) {
            records = static_cast<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO*>(cached);
            count = static_cast<unsigned short>(n);
            peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getiSCSILoginParam Valid ok");
            return RESULT_OK;
        }
        std::free(cached);
        if (notReached(cache, address)) {
            peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getiSCSILoginParam Timeout");
            return TIMEOUT_ERROR;
        }
    }
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_ISCSI_LOGIN;
    ntcp.paramLen = 4;
    std::memcpy(ntcp.param, key, sizeof key);
    unsigned char rc = _statusCommand(ntcp);
    if (rc == CHANNEL_BUSY) {
        long kept = -1;
        void* last = _lastAnswer(SMIS_CMTAccess::EX_ISCSI_LOGIN, key, kept);
        // The same rule applies to the kept answer; a kept answer that fails it is freed, and
        // CHANNEL_BUSY stands.
        if (kept >= 0 && kept <= 0xFFFF && (last || kept == 0)) {
            records = static_cast<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO*>(last);
            count = static_cast<unsigned short>(kept);
            rc = RESULT_OK;
        } else {
            std::free(last);
        }
        peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getiSCSILoginParam end", rc);
        return rc;
    }
    void* list = nullptr;
    unsigned short n = 0;
    if (rc == RESULT_OK)
        rc = _takeList(ntcp, 2, 2, 8, sizeof(CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO), list, n);
    if (rc == RESULT_OK) {
        // An empty list (null, 0 records) is stored too, so a port without logins is answered from
        // the cache next time.
        const int stored = cache ? cache->SetExTableInfo(address, SMIS_CMTAccess::EX_ISCSI_LOGIN, key, list,
                                                         sizeof(CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO), n, 0)
                                 : 0;
        if (stored != 0) {
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "0x%x = SMIS_CMTAccess::SetExTableInfo()", stored);
            std::free(list);
            rc = STORE_ERROR;
        } else {
            records = static_cast<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO*>(list);
            count = n;
        }
    }
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getiSCSILoginParam end", rc);
    return rc;
}

void SMIS_Vorpak::holdStatusTable()
{
    SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
    // Takes a readable table of the array from the cache. heldiSCSILogins and
    // getiSCSISessionStatistics consult it before anything else; it is null without a cache.
    _heldStatus = cache ? cache->GetExTableToRead(_storageAddress.c_str()) : nullptr;
}

bool SMIS_Vorpak::heldiSCSILogins(unsigned char a, unsigned char b, const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO*& records,
                                  unsigned short& count) const
{
    records = nullptr;
    count = 0;
    SMIS_CMTAccess* cache = _heldStatus ? SMIS_CMTAccess::getInstance() : nullptr;
    if (!cache)
        return false;
    const std::uint8_t key[4] = {a, b, 0, 0};
    const std::uint8_t* kept = nullptr;
    long n = -1;
    // No held table, no entry for the key, or more than 0xFFFF records gives false with null
    // records and count 0.
    if (!cache->FindExRecords(_heldStatus, SMIS_CMTAccess::EX_ISCSI_LOGIN, key, kept, n) || n > 0xFFFF)
        return false;
    records = reinterpret_cast<const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO*>(kept);
    count = static_cast<unsigned short>(n);
    return true;
}

unsigned char SMIS_Vorpak::getiSCSISessionStatistics(const CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO* request,
                                                     CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO* reply)
{
    // An empty text from byte 8, which the refusal log prints as the session's name, is refused as
    // PARAMETER_ERROR.
    if (!request || !reply || request->bytes[8] == '\0') {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Parameter Error");
        return PARAMETER_ERROR;
    }
    const char* address = _storageAddress.c_str();
    SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
    if (cache && _heldStatus) {
        const std::uint8_t* kept = nullptr;
        long n = -1;
        // A hit in the held table is copied without logging; a miss falls through to the cache
        // lookup by address.
        if (cache->FindExRecords(_heldStatus, SMIS_CMTAccess::EX_ISCSI_STATISTICS, request->bytes, kept, n) && kept) {
            std::memcpy(reply->bytes, kept, sizeof reply->bytes);
            return RESULT_OK;
        }
    }
    if (cache) {
        long n = -1;
        void* cached = cache->GetExTableInfo(address, SMIS_CMTAccess::EX_ISCSI_STATISTICS, request->bytes, n);
        if (cached) {
            std::memcpy(reply->bytes, cached, sizeof reply->bytes);
            std::free(cached);
            peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getiSCSISessionStatistics Valid ok");
            return RESULT_OK;
        }
        if (notReached(cache, address)) {
            peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getiSCSISessionStatistics Timeout");
            return TIMEOUT_ERROR;
        }
    }
    // A session that keeps no statistics is not asked again while cached
    // statistics would still be taken.
    SMIS_EnvAccess* env = SMIS_EnvAccess::getInstance();
    // Without environment access the lifetime is 0, so no refusal holds and each request asks the
    // array.
    const std::uint32_t lifetime = env ? env->getSessionStatistics() : 0;
    SMIS_RefusedStatistics& refusals = SMIS_RefusedStatistics::instance();
    // A refusal is keyed by the address and every request byte, so another session on the same
    // port is still asked.
    if (refusals.refused(address, request->bytes, sizeof request->bytes, lifetime)) {
        peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getiSCSISessionStatistics refused before");
        // This is the same code the array gave when it refused, so callers see no difference
        // between the two.
        return STATUS_NO_STATISTICS;
    }
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_ISCSI_STATISTICS;
    // The channel only reads the data it sends.
    ntcp.dataBuf = const_cast<std::uint8_t*>(request->bytes);
    ntcp.dataLen = sizeof request->bytes;
    unsigned char rc = _statusCommand(ntcp);
    if (rc == CHANNEL_BUSY) {
        long n = -1;
        if (void* kept = _lastAnswer(SMIS_CMTAccess::EX_ISCSI_STATISTICS, request->bytes, n)) {
            std::memcpy(reply->bytes, kept, sizeof reply->bytes);
            std::free(kept);
            rc = RESULT_OK;
        }
        peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getiSCSISessionStatistics end", rc);
        return rc;
    }
    if (rc == STATUS_NO_STATISTICS) {
        // remember is true only the first time, so the log line appears once per session until
        // FORGET_AFTER passes without a refusal. The refusal is not put in the cache.
        if (refusals.remember(address, request->bytes, sizeof request->bytes))
            peg_log(__FILE__, __LINE__, Logger::INFORMATION,
                    "The iSCSI session of %.224s on port 0x%02x%02x keeps no statistics (status 0x%x);"
                    " not asked again for %u s",
                    reinterpret_cast<const char*>(request->bytes + 8), request->bytes[0], request->bytes[1], rc,
                    static_cast<unsigned>(lifetime));
        return rc;
    }
    if (rc == RESULT_OK) {
        // The reply is taken from param and cut to the reply's size; a shorter answer leaves the
        // remaining bytes zero.
        const std::size_t length = std::min<std::size_t>(ntcp.paramLen, sizeof reply->bytes);
        std::memset(reply->bytes, 0, sizeof reply->bytes);
        std::memcpy(reply->bytes, ntcp.param, length);
        // Only the bytes that arrived are stored, not the whole reply.
        const int stored = cache ? cache->SetExTableInfo(address, SMIS_CMTAccess::EX_ISCSI_STATISTICS, request->bytes,
                                                         reply->bytes, static_cast<unsigned>(length), 1, 0)
                                 : 0;
        if (stored != 0) {
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "0x%x = SMIS_CMTAccess::SetExTableInfo()", stored);
            // On STORE_ERROR the reply is still filled in, unlike getCAPortLinkStatus, which hands
            // out nothing.
            rc = STORE_ERROR;
        }
    }
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getiSCSISessionStatistics end", rc);
    return rc;
}

// ---------------------------------------------------------------- lists

unsigned char SMIS_Vorpak::_copySessions(std::uint16_t mode, std::uint16_t id, unsigned short* startId,
                                         CMM_RSP_ADV_SSN_INFO*& records, unsigned short& count, bool& refused)
{
    records = nullptr;
    count = 0;
    refused = false;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_COPY_SESSIONS;
    ntcp.paramLen = 16;
    smis::storeLE16(ntcp.param, mode);
    smis::storeLE16(ntcp.param + 2, id);
    unsigned char rc = _command(ntcp);
    if (rc != RESULT_OK) {
        // Only an exchange that brought a reply leaves a status byte.
        refused = ntcp.cmdStatus != 0;
        // refused lets getCopySessionList tell a session the array declined from an exchange that
        // brought no reply.
        return rc;
    }
    std::uint16_t next = 0;
    // The next start id sits at bytes 6–7 and is read before _takeList frees the reply.
    if (ntcp.dataBuf && ntcp.dataLen >= 8)
        next = smis::loadLE16(static_cast<const std::uint8_t*>(ntcp.dataBuf) + 6);
    void* list = nullptr;
    // Copy-session reply layout: a two-byte count at offset 4, then records from offset 16.
    rc = _takeList(ntcp, 4, 2, 16, sizeof(CMM_RSP_ADV_SSN_INFO), list, count);
    if (rc == RESULT_OK) {
        records = static_cast<CMM_RSP_ADV_SSN_INFO*>(list);
        if (startId)
            *startId = next;
    }
    return rc;
}

unsigned char SMIS_Vorpak::getCopySessionList(const unsigned short* sessionId, unsigned short* startId,
                                              CMM_RSP_ADV_SSN_INFO*& records, unsigned short& count)
{
    records = nullptr;
    count = 0;
    bool refused = false;
    // With a session id, mode 1 asks for that session. Otherwise mode 2 lists from *startId, or
    // from 0 without one, and startId receives the next start id.
    const unsigned char rc = sessionId ? _copySessions(1, *sessionId, startId, records, count, refused)
                                       : _copySessions(2, startId ? *startId : 0, startId, records, count, refused);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getCopySessionList(sessionCount = %d) end", rc, count);
    return rc;
}

unsigned char SMIS_Vorpak::getCopySessionList(const Array<unsigned short>& ids, unsigned short* startId,
                                              CMM_RSP_ADV_SSN_INFO*& records, unsigned short& count)
{
    records = nullptr;
    count = 0;
    // No ids means the plain listing; one id means a single query.
    if (ids.size() == 0)
        return getCopySessionList(nullptr, startId, records, count);
    if (ids.size() == 1)
        return getCopySessionList(&ids[0], startId, records, count);
    if (ids.size() > 0xFFFF) {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Parameter Error");
        return PARAMETER_ERROR;
    }
    // At most one record is kept per id, so ids.size() records suffice.
    auto* all = static_cast<CMM_RSP_ADV_SSN_INFO*>(std::malloc(ids.size() * sizeof(CMM_RSP_ADV_SSN_INFO)));
    if (!all) {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Memory acquisition Error");
        return NO_MEMORY;
    }
    unsigned short found = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CMM_RSP_ADV_SSN_INFO* one = nullptr;
        unsigned short n = 0;
        bool refused = false;
        const unsigned char rc = _copySessions(1, ids[i], nullptr, one, n, refused);
        // A refusal by the array only skips that id; any failure without a reply abandons the
        // whole list.
        if (rc != RESULT_OK && !refused) {
            // The array could not be asked: no partial answer.
            std::free(all);
            peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getCopySessionList(sessionCount = %d) end", rc,
                    0);
            return rc;
        }
        // A session that no longer exists is left out; of several records
        // answered for one id only the first is taken, so the result never
        // holds more records than ids.
        if (rc == RESULT_OK && n > 0)
            std::memcpy(&all[found++], one, sizeof *one);
        std::free(one);
    }
    // For example, three ids of which one was refused and one answered no record give found 1.
    // With none found, records is null and count 0, yet the result is RESULT_OK.
    if (found == 0) {
        std::free(all);
        all = nullptr;
    }
    records = all;
    count = found;
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "getCopySessionList(sessionCount = %d) end", count);
    return RESULT_OK;
}

unsigned char SMIS_Vorpak::getSnapTirnPoolInfomation(CMM_RSP_GET_POOL_INFO*& records, unsigned short& count)
{
    records = nullptr;
    count = 0;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_SNAP_POOLS;
    unsigned char rc = _command(ntcp);
    void* list = nullptr;
    if (rc == RESULT_OK)
        rc = _takeList(ntcp, 0, 2, 32, sizeof(CMM_RSP_GET_POOL_INFO), list, count);
    records = static_cast<CMM_RSP_GET_POOL_INFO*>(list);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getSnapTirnPoolInfomation(sdpCount = %d) end", rc,
            count);
    return rc;
}

unsigned char SMIS_Vorpak::getTpPoolAlarmInfo(CMM_RD_TP_POOL_ALARM_INFO*& records, unsigned short& count)
{
    records = nullptr;
    count = 0;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_TP_POOL_ALARM;
    unsigned char rc = _command(ntcp);
    void* list = nullptr;
    if (rc == RESULT_OK)
        rc = _takeList(ntcp, 0, 4, 16, sizeof(CMM_RD_TP_POOL_ALARM_INFO), list, count);
    records = static_cast<CMM_RD_TP_POOL_ALARM_INFO*>(list);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getTpPoolAlarmInfo(alarmCount = %d) end", rc, count);
    return rc;
}

unsigned char SMIS_Vorpak::getTpLuAlarmInfo(CMM_RD_TP_LU_ALARM_INFO*& records, unsigned short& count,
                                            const CMM_RSP_RD_MODEL_INFO& model, const unsigned char& mode)
{
    records = nullptr;
    count = 0;
    const std::uint8_t supportFlag6 = model.bytes[17];
    const bool byMode = (supportFlag6 & 0x80) != 0;
    // Without bit 0x80 in model byte 17, only mode 0 is allowed and the command goes out without
    // parameters. With it, the mode is sent in the first of 16 parameter bytes.
    if (mode != 0 && !byMode) {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Parameter Error: mode=%.2x, SupportFlag6=%.2x", mode,
                supportFlag6);
        return PARAMETER_ERROR;
    }
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_TP_LU_ALARM;
    if (byMode) {
        ntcp.paramLen = 16;
        ntcp.param[0] = mode;
    }
    unsigned char rc = _command(ntcp);
    void* list = nullptr;
    if (rc == RESULT_OK)
        rc = _takeList(ntcp, 0, 4, 16, sizeof(CMM_RD_TP_LU_ALARM_INFO), list, count);
    records = static_cast<CMM_RD_TP_LU_ALARM_INFO*>(list);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getTpLuAlarmInfo(mode = %.2x, alarmCount = %d) end", rc,
            mode, count);
    return rc;
}

unsigned char SMIS_Vorpak::getTpLuAllocationSize(unsigned short number, CMM_RD_TP_LU_ALLOC_SIZE_INFO*& records,
                                                 unsigned short& count)
{
    records = nullptr;
    count = 0;
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_TP_LU_ALLOCATION;
    ntcp.paramLen = 16;
    // The number is a 16-bit little-endian parameter; the reply has a four-byte count and records
    // from offset 8.
    smis::storeLE16(ntcp.param, number);
    unsigned char rc = _command(ntcp);
    void* list = nullptr;
    if (rc == RESULT_OK)
        rc = _takeList(ntcp, 0, 4, 8, sizeof(CMM_RD_TP_LU_ALLOC_SIZE_INFO), list, count);
    records = static_cast<CMM_RD_TP_LU_ALLOC_SIZE_INFO*>(list);
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getTpLuAllocationSize(rluCount = %d) end", rc, count);
    return rc;
}

// ---------------------------------------------------------------- remote paths

bool SMIS_Vorpak::_fromPathBlock(const std::uint8_t* block, const char* boxId, CMM_RSP_CHECK_FRA_PATH_DATA*& records,
                                 unsigned short& count, unsigned char& result)
{
    records = nullptr;
    count = 0;
    result = RESULT_OK;
    // The block's count byte is capped at MAX_REMOTE_BOXES again, so a block never yields more
    // records than it was built to hold.
    const unsigned boxes = std::min<unsigned>(block[0], MAX_REMOTE_BOXES);
    const std::uint8_t* first = block + PATH_BLOCK_RECORDS;
    const std::size_t size = sizeof(CMM_RSP_CHECK_FRA_PATH_DATA);
    if (!boxId || !*boxId) {
        // Without a box id every record is returned; zero boxes gives null, count 0 and true.
        if (boxes == 0)
            return true;
        records = static_cast<CMM_RSP_CHECK_FRA_PATH_DATA*>(std::malloc(boxes * size));
        if (!records) {
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "Memory acquisition Error");
            result = NO_MEMORY;
            // true is still returned, so the caller stops searching and reports NO_MEMORY through
            // result.
            return true;
        }
        std::memcpy(records, first, boxes * size);
        count = static_cast<unsigned short>(boxes);
        return true;
    }
    for (unsigned i = 0; i < boxes; ++i) {
        const std::uint8_t* record = first + i * size;
        // Only the first BOX_ID_SIZE bytes of each record are compared, and the first match wins.
        if (std::memcmp(record, boxId, CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE) != 0)
            continue;
        records = static_cast<CMM_RSP_CHECK_FRA_PATH_DATA*>(std::malloc(size));
        if (!records) {
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "Memory acquisition Error");
            result = NO_MEMORY;
            return true;
        }
        std::memcpy(records, record, size);
        count = 1;
        return true;
    }
    // false means the box is not in the block: a cached lookup then asks the array, while a fresh
    // block gives PARAMETER_ERROR.
    return false;
}

unsigned char SMIS_Vorpak::_pathsWhenBusy(unsigned char rc, const char* boxId,
                                          CMM_RSP_CHECK_FRA_PATH_DATA*& records, unsigned short& count)
{
    records = nullptr;
    count = 0;
    // Only CHANNEL_BUSY looks for a kept block. If that block lacks the box, rc stays
    // CHANNEL_BUSY; other failures are returned as they are.
    if (rc == CHANNEL_BUSY) {
        long n = -1;
        if (void* kept = _lastAnswer(SMIS_CMTAccess::EX_XMIRREX_PATH, nullptr, n)) {
            unsigned char result = RESULT_OK;
            if (_fromPathBlock(static_cast<const std::uint8_t*>(kept), boxId, records, count, result))
                rc = result;
            std::free(kept);
        }
    }
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getXmirrexPath(rpathCount = %d) end", rc, count);
    return rc;
}

unsigned char SMIS_Vorpak::_getXmirrexPath(const char* boxId, CMM_RSP_CHECK_FRA_PATH_DATA*& record,
                                           unsigned short& count)
{
    record = nullptr;
    count = 0;
    // The box id need not be NUL-terminated within BOX_ID_SIZE, so it is copied into a terminated
    // buffer for the trace.
    char text[CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE + 1] = {};
    std::memcpy(text, boxId, CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE);
    peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "_getXmirrexPath(%s) start", text);
    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_BOX_PATHS;
    ntcp.paramLen = CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE;
    std::memcpy(ntcp.param, boxId, CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE);
    unsigned char rc = _statusCommand(ntcp);
    if (rc == RESULT_OK)
        rc = _requireData(ntcp, 44, true);
    if (rc == RESULT_OK) {
        const auto* data = static_cast<const std::uint8_t*>(ntcp.dataBuf);
        const std::uint64_t paths = smis::loadLE32(data + 40);
        // The reply must be exactly 16 * (paths + 3) bytes; for example, 2 paths need 80 bytes.
        rc = _requireData(ntcp, (paths + 3) * 16, false);
        if (rc == RESULT_OK) {
            record = static_cast<CMM_RSP_CHECK_FRA_PATH_DATA*>(std::calloc(1, sizeof *record));
            if (!record) {
                peg_log(__FILE__, __LINE__, Logger::SEVERE, "Memory acquisition Error");
                rc = NO_MEMORY;
            } else {
                // The copy is cut to the record's size, so path entries beyond it are dropped, and
                // the count below is lowered to match.
                std::memcpy(record->bytes, data, std::min<std::size_t>(ntcp.dataLen, sizeof record->bytes));
                // The record holds at most eight path entries; its count says
                // no more than the record holds.
                if (paths > CMM_RSP_CHECK_FRA_PATH_DATA::MAX_PATHS) {
                    peg_log(__FILE__, __LINE__, Logger::WARNING, "Path count %llu of %s cut to %u",
                            static_cast<unsigned long long>(paths), text,
                            static_cast<unsigned>(CMM_RSP_CHECK_FRA_PATH_DATA::MAX_PATHS));
                    smis::storeLE32(record->bytes + 40, CMM_RSP_CHECK_FRA_PATH_DATA::MAX_PATHS);
                }
                count = 1;
            }
            // The reply is freed whether or not the record could be allocated.
            freeBuffer(&ntcp);
        }
    }
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = _getXmirrexPath(rpathCount = %d) end", rc, count);
    return rc;
}

unsigned char SMIS_Vorpak::getXmirrexPath(const char* boxId, CMM_RSP_CHECK_FRA_PATH_DATA*& records,
                                          unsigned short& count)
{
    records = nullptr;
    count = 0;
    // A null or empty box id means every box; otherwise it must be exactly BOX_ID_SIZE characters.
    // strnlen's limit of BOX_ID_SIZE + 1 catches longer strings without reading past them.
    const bool all = !boxId || !*boxId;
    if (!all && ::strnlen(boxId, CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE + 1) !=
                    CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE) {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Parameter Error");
        return PARAMETER_ERROR;
    }
    const char* address = _storageAddress.c_str();
    unsigned char rc = RESULT_OK;
    SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
    if (cache) {
        long n = -1;
        void* cached = cache->GetExTableInfo(address, SMIS_CMTAccess::EX_XMIRREX_PATH, nullptr, n);
        if (cached) {
            // When the cached block lacks the box, the array is asked and the block rebuilt.
            const bool found =
                _fromPathBlock(static_cast<const std::uint8_t*>(cached), boxId, records, count, rc);
            std::free(cached);
            if (found) {
                peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getXmirrexPath Valid ok");
                peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getXmirrexPath(rpathCount = %d) end", rc,
                        count);
                return rc;
            }
        }
        if (notReached(cache, address)) {
            peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "getXmirrexPath Timeout");
            return TIMEOUT_ERROR;
        }
    }

    NTC_packet ntcp;
    init_NTCP(&ntcp);
    ntcp.cmdCode = CMD_BOX_LIST;
    rc = _statusCommand(ntcp);
    if (rc == RESULT_OK)
        rc = _requireData(ntcp, BOX_LIST_SIZE, false);
    if (rc != RESULT_OK)
        return _pathsWhenBusy(rc, boxId, records, count);
    const auto* list = static_cast<const std::uint8_t*>(ntcp.dataBuf);
    unsigned boxes = smis::loadLE16(list + BOX_COUNT_OFFSET);
    if (boxes > MAX_REMOTE_BOXES) {
        peg_log(__FILE__, __LINE__, Logger::WARNING, "Remote box count %u cut to %u", boxes, MAX_REMOTE_BOXES);
        boxes = MAX_REMOTE_BOXES;
    }
    // The block holds the box count in byte 0 and path records from PATH_BLOCK_RECORDS, the layout
    // _fromPathBlock reads. It starts zeroed, so unused slots stay zero.
    std::uint8_t block[PATH_BLOCK_SIZE] = {};
    block[0] = static_cast<std::uint8_t>(boxes);
    for (unsigned i = 0; i < boxes; ++i) {
        CMM_RSP_CHECK_FRA_PATH_DATA* one = nullptr;
        unsigned short n = 0;
        rc = _getXmirrexPath(reinterpret_cast<const char*>(list + BOX_ID_OFFSET + i * BOX_ID_STRIDE), one, n);
        // A failure for any box abandons the whole block, so the cache never holds a partial one;
        // a busy channel falls back to the kept block.
        if (rc != RESULT_OK) {
            freeBuffer(&ntcp);
            return _pathsWhenBusy(rc, boxId, records, count);
        }
        std::memcpy(block + PATH_BLOCK_RECORDS + i * sizeof *one, one->bytes, sizeof *one);
        std::free(one);
    }
    freeBuffer(&ntcp);

    // The full block is stored before a box is picked from it, so a later request for another box
    // is answered from the cache.
    if (cache) {
        const int stored = cache->SetExTableInfo(address, SMIS_CMTAccess::EX_XMIRREX_PATH, nullptr, block,
                                                 sizeof block, 1, 0);
        if (stored != 0) {
            peg_log(__FILE__, __LINE__, Logger::SEVERE, "0x%x = SMIS_CMTAccess::SetExTableInfo()", stored);
            return STORE_ERROR;
        }
    }
    // A box id that is not among the array's boxes gives PARAMETER_ERROR after the cache was
    // already updated.
    if (!_fromPathBlock(block, boxId, records, count, rc)) {
        peg_log(__FILE__, __LINE__, Logger::SEVERE, "Parameter Error");
        rc = PARAMETER_ERROR;
    }
    peg_log(__FILE__, __LINE__, Logger::INFORMATION, "0x%x = getXmirrexPath(rpathCount = %d) end", rc, count);
    return rc;
}

}  // namespace cimple
