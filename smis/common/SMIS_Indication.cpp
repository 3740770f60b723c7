// Queue end, array status, thin pool alert and copy-session producers of
// SMIS_Indication.
#include "SMIS_Indication.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "ByteOrder.h"
#include "RecordQueue.h"
#include "SMIS_CMSLib.h"
#include "SMIS_CMT.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_RefTable.h"

using smis::platform::RecordQueue;

namespace cimple {

SMIS_Indication::SMIS_Indication() = default;
SMIS_Indication::~SMIS_Indication() {
    // Any drop counts the queue still holds are logged first, so a queue released by destruction
    // instead of mq_unlink still reports them.
    if (_queue) logDrops(_queue->takeAllDrops());
}

// Opens the indication queue under INDICATION_QUEUE_NAME, bounded by QUEUE_MAX_RECORDS and
// QUEUE_MAX_BYTES. Returns 2 and keeps the open queue when this object already has one, 1 when
// creation throws or yields no queue, else 0. The read timeout is stored only on success, and
// every later mq_receive uses it.
int SMIS_Indication::mq_create(unsigned long readTimeoutMs) {
    if (_queue) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "Mailslot is already opened");
        return 2;
    }
    // Any exception from create leaves _queue empty, so it fails through the same check as a
    // refused create and also returns 1.
    try {
        _queue = RecordQueue::create(INDICATION_QUEUE_NAME, {QUEUE_MAX_RECORDS, QUEUE_MAX_BYTES});
    } catch (...) {
        _queue.reset();
    }
    if (!_queue) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Failed CreateMailslot(%s) %s",
                               INDICATION_QUEUE_NAME, "the queue exists already");
        return 1;
    }
    _readTimeoutMs = readTimeoutMs;
    return 0;
}

// Returns 3 when no queue is open. The drop count is read and logged before the queue is released,
// because it cannot be asked for afterwards.
int SMIS_Indication::mq_unlink() {
    if (!_queue) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "Mailslot is not opened");
        return 3;
    }
    logDrops(_queue->takeAllDrops());
    _queue.reset();
    return 0;
}

// Logs nothing for zero. The byte bound is shown in MiB by shifting right 20 bits, so a bound of
// 8388608 bytes prints as 8.
void SMIS_Indication::logDrops(std::size_t dropped) {
    if (dropped == 0) return;
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING,
                           "%lu change record(s) for the indication providers dropped, the oldest first: their queue "
                           "was full (%lu records or %lu MiB wait at most; the array changed faster than the "
                           "listeners took its indications)",
                           static_cast<unsigned long>(dropped), static_cast<unsigned long>(QUEUE_MAX_RECORDS),
                           static_cast<unsigned long>(QUEUE_MAX_BYTES >> 20));
}

// The outputs are cleared first, so a receive that times out returns 0 with a null address and
// size 0; a return of 3 means no queue is open. When a record arrives, ownership of its buffer
// passes to the caller through release, and size holds its byte count.
int SMIS_Indication::mq_receive(void*& address, unsigned long& size) {
    address = nullptr;
    size = 0;
    if (!_queue) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "Mailslot is not opened");
        return 3;
    }
    RecordQueue::Record r = _queue->receive(std::chrono::milliseconds(_readTimeoutMs));
    // Drop counts handed over by takeEndedDrops are logged on every call, whether a record came or
    // not.
    logDrops(_queue->takeEndedDrops());
    if (r) {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::mq_receive");
        size = static_cast<unsigned long>(r.bytes);
        address = r.data.release();
    }
    return 0;
}

// Answers by queue name, not from _queue, so a producer object that never opened the queue can
// still tell whether the reader's queue exists.
bool SMIS_Indication::is_mq_create() {
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::is_mq_create");
    return RecordQueue::exists(INDICATION_QUEUE_NAME);
}

// Sends by name through the static RecordQueue::send, so any object can act as a producer. Only
// SENT returns 0; NO_QUEUE and every other result return 1, and the log tells a missing queue
// apart from the rest.
int SMIS_Indication::mq_send(IndicationRecord record) {
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::mq_send");
    RecordQueue::SendResult r =
        RecordQueue::send(INDICATION_QUEUE_NAME, RecordQueue::Record(record.data(), record.size()));
    if (r == RecordQueue::SendResult::SENT) return 0;
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Failed CreateFile(%s) %s", INDICATION_QUEUE_NAME,
                           r == RecordQueue::SendResult::NO_QUEUE ? "no queue" : "no record");
    return 1;
}

// inet_addr gives the address in network byte order. Text it cannot parse yields INADDR_NONE,
// which is the same value as 255.255.255.255.
std::uint32_t SMIS_Indication::convIPtoLong(const String& address) {
    return static_cast<std::uint32_t>(inet_addr(address.c_str()));
}

String SMIS_Indication::convIPtoString(std::uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    if (!inet_ntop(AF_INET, &a, text, sizeof text)) return String("");
    return String(text);
}

// ---- array status (kind 7) ----

int SMIS_Indication::indicationStatus(const VELDARO_RefTable& table, std::uint8_t newStatus, std::uint8_t oldStatus) {
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::indicationStatus");
    // When the reader's queue is absent, nothing is produced and 0 is returned, since having no
    // listener is not an error. An exception while building the record becomes 1.
    if (!is_mq_create()) {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "not running Indication thread");
        return 0;
    }
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "indicationStatus start(new=%02x, old=%02x)",
                           newStatus, oldStatus);
    int rc = 1;
    try {
        rc = indicationComputerSystem(table, newStatus, oldStatus);
    } catch (...) {
        rc = 1;
    }
    if (rc != 0) SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "error(%d) indicationComputerSystem", rc);
    return rc;
}

// Builds one KIND_SYSTEM record marked OP_MODIFY. Each status byte is split by
// cms_cnv_smis_sts_machine_ce_de into two values, stored as new/old pairs, followed by identity
// text, part of the node WWN and the table's update count. Returns 1 when the record cannot be
// allocated, else the mq_send result.
int SMIS_Indication::indicationComputerSystem(const VELDARO_RefTable& t, std::uint8_t newStatus,
                                              std::uint8_t oldStatus) {
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::indicationComputerSystem");
    using S = IndicationRecord::System;
    IndicationRecord r = IndicationRecord::allocate(IndicationRecord::KIND_SYSTEM, S::SIZE);
    if (!r) return 1;
    r.setAddress(convIPtoLong(t.get_currentIPAddress()));
    r.setU8(S::OPERATION, IndicationRecord::OP_MODIFY);
    int n1 = 0, n2 = 0, o1 = 0, o2 = 0;
    SMIS_CMSLib::cms_cnv_smis_sts_machine_ce_de(newStatus, &n1, &n2);
    SMIS_CMSLib::cms_cnv_smis_sts_machine_ce_de(oldStatus, &o1, &o2);
    r.setU16(S::STATUS1_NEW, static_cast<std::uint16_t>(n1));
    r.setU16(S::STATUS1_OLD, static_cast<std::uint16_t>(o1));
    r.setU16(S::STATUS2_NEW, static_cast<std::uint16_t>(n2));
    r.setU16(S::STATUS2_OLD, static_cast<std::uint16_t>(o2));
    // Copies a getter's text into its fixed-width field and hands the buffer back to getMemFree,
    // so each of the four text getters is freed right after use.
    auto text = [&](std::size_t off, std::size_t width, char* s) {
        r.setText(off, width, s);
        VELDARO_RefTable::getMemFree(s);
    };
    text(S::PRODUCT_ID, S::PRODUCT_ID_SIZE, t.getSysProductID());
    text(S::SERIAL, S::SERIAL_SIZE, t.getSysSerialNumber());
    // Zeroed first, so any bytes that getPartOfSysNodeWWN does not write go out as zero.
    unsigned char wwn[S::NODE_WWN_SIZE] = {};
    t.getPartOfSysNodeWWN(wwn);
    r.setBytes(S::NODE_WWN, wwn, sizeof wwn);
    r.setU32(S::UPDATE_COUNT, t.getTableUpdateCount());
    text(S::MANAGER, S::MANAGER_SIZE, t.getSysManagerName());
    text(S::FRIENDLY, S::FRIENDLY_SIZE, t.getSysFriendlyName());
    return mq_send(r);
}

// ---- thin pool alert (kind 6) ----

int SMIS_Indication::indicationTPPoolAlarmInfo(const VELDARO_RefTable& table, const CMM_RD_TP_POOL_ALARM_INFO* newInfo,
                                               unsigned short newCount, const CMM_RD_TP_POOL_ALARM_INFO* oldInfo,
                                               unsigned short oldCount) {
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::indicationTPPoolAlarmInfo");
    if (!is_mq_create()) {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "not running Indication thread");
        return 0;
    }
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "indicationTPPoolAlarmInfo start");
    // The alarm lists are read as raw bytes. A null list is given count 0, so no record is ever
    // read through it.
    const auto* n = reinterpret_cast<const std::uint8_t*>(newInfo);
    const auto* o = reinterpret_cast<const std::uint8_t*>(oldInfo);
    int rc = 1;
    try {
        rc = indicationAlert(table, n, n ? newCount : 0, o, o ? oldCount : 0);
    } catch (...) {
        rc = 1;
    }
    if (rc != 0) SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "error(%d) indicationAlert", rc);
    return rc;
}

namespace {

// Each alarm record spans ALARM_SIZE bytes. The pool number sits at offset 0 as little-endian 16
// bits; total at 4 and used at 8 are little-endian 32 bits.
constexpr std::size_t ALARM_SIZE = SMIS_Indication::POOL_ALARM_RECORD_SIZE;

std::uint16_t alarmPool(const std::uint8_t* info, unsigned i) { return smis::loadLE16(info + i * ALARM_SIZE); }
std::uint32_t alarmTotal(const std::uint8_t* info, unsigned i) { return smis::loadLE32(info + i * ALARM_SIZE + 4); }
std::uint32_t alarmUsed(const std::uint8_t* info, unsigned i) { return smis::loadLE32(info + i * ALARM_SIZE + 8); }

// Returns the index of the first record for pool, or -1 when info is null or no record has it. A
// later duplicate of the same pool is never found.
int firstRecordOf(const std::uint8_t* info, unsigned count, std::uint16_t pool) {
    for (unsigned i = 0; info && i < count; ++i)
        if (alarmPool(info, i) == pool) return static_cast<int>(i);
    return -1;
}

void addHandled(std::vector<std::uint16_t>& handled, std::uint16_t pool) {
    if (std::find(handled.begin(), handled.end(), pool) == handled.end()) handled.push_back(pool);
}

}  // namespace

// Returns a level from 0 to 3 for the record at index and adds every pool it accounts for to
// handled. A Layerix sub pool is measured as its whole group: thresholds come from the group's
// entry, and total and used are summed over at most five sub pools that have records. Any other
// pool uses its own record and, when it is in the thin pool table, its own thresholds; otherwise
// both thresholds stay 0 and the level is 0.
int SMIS_Indication::alarmLevel(const VELDARO_RefTable& t, const std::uint8_t* info, unsigned count, int index,
                                std::vector<std::uint16_t>& handled) {
    // An index of -1, as passed for a pool with no old record, or an index at or past count yields
    // level 0.
    if (!info || index < 0 || static_cast<unsigned>(index) >= count) return 0;
    const std::uint16_t pool = alarmPool(info, static_cast<unsigned>(index));
    const int tpp = t.searchPoolNoFromTppTable(pool);
    unsigned thresholdY = 0, thresholdR = 0;
    std::uint64_t total = 0, used = 0;
    if (tpp >= 0 && t.isLayerixSubPool(tpp)) {
        const int lxrp = t.searchPoolNoFromLxrpTable(static_cast<std::uint16_t>(t.getTppLxrpNumber(tpp) & 0xFF));
        // A group whose parent entry cannot be found has no level.
        if (lxrp < 0) return 0;
        thresholdY = t.getLxrpThreshold_Y(lxrp);
        thresholdR = t.getLxrpThreshold_R(lxrp);
        const unsigned subs = std::min<unsigned>(t.getLxrpSubPoolCnt(lxrp), 5);
        for (unsigned s = 0; s < subs; ++s) {
            const std::uint16_t sub = t.getLxrpSubPoolNumber(lxrp, static_cast<int>(s));
            const int k = firstRecordOf(info, count, sub);
            if (k < 0) continue;
            total += alarmTotal(info, static_cast<unsigned>(k));
            used += alarmUsed(info, static_cast<unsigned>(k));
            addHandled(handled, sub);
        }
    } else {
        if (tpp >= 0) {
            thresholdY = t.getTppThreshold_Y(tpp);
            thresholdR = t.getTppThreshold_R(tpp);
        }
        total = alarmTotal(info, static_cast<unsigned>(index));
        used = alarmUsed(info, static_cast<unsigned>(index));
        addHandled(handled, pool);
    }
    // A pool without capacity has no usage to report.
    const std::uint64_t blocksTotal = total * 1048576 / 512;
    if (blocksTotal == 0) return 0;
    // Both sides are scaled by 1048576/512 = 2048, so percent equals used*100/total rounded down.
    // Total 1000 and used 850 give 2048000 and 1740800, hence 85. With thresholdY 80 and
    // thresholdR 90 that is level 1; used 900 gives level 2 and used 1000 gives level 3.
    const std::uint64_t percent = (used * 1048576 / 512) * 100 / blocksTotal;
    if (thresholdY == 0 && thresholdR == 0) return 0;
    // Exactly 100 percent is level 3 whenever any threshold is set; a value above 100 falls
    // through to the thresholdR check.
    if (percent == 100) return 3;
    if (thresholdR != 0 && percent >= thresholdR) return 2;
    if (thresholdY != 0 && percent >= thresholdY) return 1;
    return 0;
}

// Sends one KIND_ALERT record for each pool, or pool group, whose level rose from the old list to
// the new one; a level that fell or stayed the same produces nothing. The old and new evaluations
// share handled, so each sub pool of a group is seen once. The first failed allocation or send
// stops the loop and its code is returned, and pools after it are not reported.
int SMIS_Indication::indicationAlert(const VELDARO_RefTable& t, const std::uint8_t* newInfo, unsigned newCount,
                                     const std::uint8_t* oldInfo, unsigned oldCount) {
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::indicationAlert");
    // Indexed by level. Entry 0 is never used, because an alert needs newLevel to be above an old
    // level of at least 0.
    static constexpr std::uint32_t EVENT_CODES[4] = {0, 0xE8010000u, 0xE8020000u, 0xE8050000u};
    std::vector<std::uint16_t> handled;
    for (unsigned i = 0; i < newCount; ++i) {
        const std::uint16_t pool = alarmPool(newInfo, i);
        // A pool already counted, by its own earlier record or as a member of a group, is skipped,
        // so a group alerts only once.
        if (std::find(handled.begin(), handled.end(), pool) != handled.end()) continue;
        const int oldIndex = firstRecordOf(oldInfo, oldCount, pool);
        const int tpp = t.searchPoolNoFromTppTable(pool);
        // Pools missing from the thin pool table are not reported.
        if (tpp < 0) continue;
        const int newLevel = alarmLevel(t, newInfo, newCount, static_cast<int>(i), handled);
        const int oldLevel = alarmLevel(t, oldInfo, oldCount, oldIndex, handled);
        if (!(oldLevel < newLevel)) continue;
        using A = IndicationRecord::Alert;
        IndicationRecord r = IndicationRecord::allocate(IndicationRecord::KIND_ALERT, A::SIZE);
        if (!r) return 1;
        r.setU8(A::SEVERITY, A::SEVERITY_VALUE);
        r.setAddress(convIPtoLong(t.get_currentIPAddress()));
        r.setU8(A::EVENT_MARK, A::EVENT_MARK_VALUE);
        // Pool 0x0012 at level 2 gives EVENT_CODES[2] | 0x0012; a Layerix sub pool sends code 0.
        r.setU32(A::EVENT_CODE, t.isLayerixSubPool(tpp) ? 0u : (EVENT_CODES[newLevel] | pool));
        const int rc = mq_send(r);
        if (rc != 0) return rc;
    }
    return 0;
}

// ---- copy sessions (kind 9) ----

namespace {

constexpr std::size_t SESSION_SIZE = SMIS_Indication::COPY_SESSION_RECORD_SIZE;

// The session records of a copy-session table (id 0), when its records are
// at least one session long.
std::vector<const std::uint8_t*> sessionsOf(const SMIS_CMT* table) {
    std::vector<const std::uint8_t*> out;
    if (!table) return out;
    const SMIS_INDEX* entry = SMIS_CMTCodec::GetIndexTable(*table, 0);
    // The table is ignored when its elements are shorter than a session record or its data holds
    // less than the entry declares. The returned pointers point into the table's data and are
    // valid only while the table lives.
    if (!entry || entry->ElementSize < SESSION_SIZE || entry->data.size() < entry->dataSize()) return out;
    for (std::size_t i = 0; i < entry->ElementCount; ++i) out.push_back(entry->element(i));
    return out;
}

// A session's identifier is its first two bytes, read little-endian.
std::uint16_t sessionId(const std::uint8_t* s) { return smis::loadLE16(s); }

}  // namespace

// Copies the fixed fields of one session record into a KIND_COPY_SESSION record, so current must
// hold at least a full session record. From previous, only the word at offset 16 and the state
// bytes 88 to 90 are taken. The three state pairs are stored interleaved: current at STATES+0, +2
// and +4, previous at +1, +3 and +5, then bytes 91 and 92. NO_PREVIOUS is 1 only for a modify that
// has no previous record.
int SMIS_Indication::sendCopySession(std::uint32_t address, int operation, const std::uint8_t* current,
                                     const std::uint8_t* previous) {
    using C = IndicationRecord::CopySession;
    IndicationRecord r = IndicationRecord::allocate(IndicationRecord::KIND_COPY_SESSION, C::SIZE);
    if (!r) return 1;
    r.setU16(C::BLOCK_COUNT, 1);
    r.setAddress(address);
    r.setU8(C::OPERATION, static_cast<std::uint8_t>(operation));
    r.setU8(C::NO_PREVIOUS, operation == IndicationRecord::OP_MODIFY && !previous ? 1 : 0);
    r.setU8(C::BYTE2, current[2]);
    r.setU8(C::BYTE3, current[3]);
    r.setU8(C::BYTE8, current[8]);
    r.setU16(C::FIELD4, smis::loadLE16(current + 4));
    r.setU8(C::BYTE9, current[9]);
    r.setU16(C::FIELD6, smis::loadLE16(current + 6));
    r.setU32(C::FIELD12, smis::loadLE32(current + 12));
    r.setU32(C::FIELD16, smis::loadLE32(current + 16));
    if (previous) r.setU32(C::PREVIOUS_FIELD16, smis::loadLE32(previous + 16));
    for (std::size_t k = 0; k < 4; ++k) r.setU32(C::FIELDS24 + 4 * k, smis::loadLE32(current + 24 + 4 * k));
    r.setBytes(C::BYTES48, current + 48, C::BYTES48_SIZE);
    for (std::size_t k = 0; k < 3; ++k) {
        r.setU8(C::STATES + 2 * k, current[88 + k]);
        if (previous) r.setU8(C::STATES + 2 * k + 1, previous[88 + k]);
    }
    r.setU8(C::STATES + 6, current[91]);
    r.setU8(C::STATES + 7, current[92]);
    return mq_send(r);
}

int SMIS_Indication::indicationCopySession(const String& address, const SMIS_CMT* newTable, const SMIS_CMT* oldTable) {
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::indicationCopySession");
    if (!is_mq_create()) {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "not running Indication thread");
        return 0;
    }
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "indicationCopySession start");
    try {
        return compareCopySessions(address, newTable, oldTable);
    } catch (...) {
        return 1;
    }
}

// Reports the difference between two copy-session tables as records. A new identifier is a create
// and a vanished one a delete. An identifier whose byte 3 or words at 4 and 6 changed becomes a
// delete then a create. A kept session whose state byte 88 or 89 changed becomes a modify carrying
// the old record. Old {5, 7} against new {7, 9} sends delete 5, at most a modify for 7, and create
// 9. A failed send does not stop the others, but any failure makes the result 1.
int SMIS_Indication::compareCopySessions(const String& address, const SMIS_CMT* newTable, const SMIS_CMT* oldTable) {
    const std::uint32_t ip = convIPtoLong(address);
    const auto news = sessionsOf(newTable);
    const auto olds = sessionsOf(oldTable);
    // One flag per possible 16-bit session identifier, and the first new
    // record of each identifier: every old session finds its counterpart in
    // one look-up, so a poll costs the number of sessions, not its square.
    std::vector<bool> matched(COPY_SESSION_ID_COUNT, false);
    std::vector<const std::uint8_t*> firstNew(COPY_SESSION_ID_COUNT, nullptr);
    for (const std::uint8_t* c : news)
        if (!firstNew[sessionId(c)]) firstNew[sessionId(c)] = c;
    bool failed = false;
    auto send = [&](int op, const std::uint8_t* cur, const std::uint8_t* prev) {
        const int rc = sendCopySession(ip, op, cur, prev);
        if (rc != 0) failed = true;
        return rc;
    };
    for (const std::uint8_t* o : olds) {
        // An old identifier already matched by an earlier old record finds no counterpart, so its
        // later duplicates are sent as deletes.
        const std::uint8_t* s = matched[sessionId(o)] ? nullptr : firstNew[sessionId(o)];
        if (!s) {
            send(IndicationRecord::OP_DELETE, o, nullptr);
            continue;
        }
        matched[sessionId(s)] = true;
        const bool sameSession = s[3] == o[3] && smis::loadLE16(s + 4) == smis::loadLE16(o + 4) &&
                                 smis::loadLE16(s + 6) == smis::loadLE16(o + 6);
        if (sameSession) {
            if (s[88] != o[88] || s[89] != o[89]) send(IndicationRecord::OP_MODIFY, s, o);
        } else if (send(IndicationRecord::OP_DELETE, o, nullptr) == 0) {
            send(IndicationRecord::OP_CREATE, s, nullptr);
        }
    }
    for (const std::uint8_t* s : news) {
        if (matched[sessionId(s)]) continue;
        matched[sessionId(s)] = true;  // a second record of one id is not a second session
        send(IndicationRecord::OP_CREATE, s, nullptr);
    }
    return failed ? 1 : 0;
}

// Compares two single session records through indicationCopySession by wrapping each in a
// one-entry table with id 0 whose element size is one session. A null record copies no data into
// its entry. The queue is checked here as well, so no tables are built when nobody listens, and
// exceptions become 1.
int SMIS_Indication::indicationCopySessionSingle(const String& address, const SMIS_COPY_SESSION_INFO* newInfo,
                                                 const SMIS_COPY_SESSION_INFO* oldInfo) {
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "[in] SMIS_Indication::indicationCopySessionSingle");
    if (!is_mq_create()) {
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "not running Indication thread");
        return 0;
    }
    auto oneSessionTable = [](const SMIS_COPY_SESSION_INFO* info) {
        SMIS_CMT t;
        SMIS_INDEX e;
        e.TableId = 0;
        e.Byte1 = 1;
        e.ElementSize = static_cast<std::uint32_t>(SESSION_SIZE);
        if (info) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(info);
            e.ElementCount = 1;
            e.data.assign(p, p + SESSION_SIZE);
        }
        t.index.push_back(std::move(e));
        return t;
    };
    try {
        const SMIS_CMT n = oneSessionTable(newInfo);
        const SMIS_CMT o = oneSessionTable(oldInfo);
        return indicationCopySession(address, &n, &o);
    } catch (...) {
        return 1;
    }
}

}  // namespace cimple
