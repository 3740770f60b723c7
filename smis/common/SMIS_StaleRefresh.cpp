/*
 * Implements the mark table of SMIS_StaleRefresh: one Mark per address and kind, under _mutex. Two
 * thread-local flags decide whether a failed refresh on the current thread may set a mark. settle
 * clears or sets marks from refresh results, dueNow and watch set them directly, and takeDue hands
 * out due marks and pushes their next time back.
 */
#include "SMIS_StaleRefresh.h"

#include "SMIS_TraceLog.h"

namespace cimple {

namespace {

// Each is set by its scope (PollingTaskScope, LookScope), which saves the earlier value and
// restores it, so nested scopes unwind correctly.
thread_local bool pollingTaskThread = false;
thread_local bool lookingThread = false;

const char* kindName(SMIS_StaleRefresh::Kind kind)
{
    return kind == SMIS_StaleRefresh::TABLE ? "table" : "copy sessions";
}

}  // namespace

void SMIS_StaleRefresh::settle(const std::string& address, Kind kind, int result, bool mayMark)
{
    // A cancelled refresh neither sets nor clears a mark.
    if (result == -1)
        return;  // cancelled: the server stops
    std::lock_guard<std::mutex> lock(_mutex);
    const auto key = std::make_pair(address, kind);
    if (result == 0) {
        const auto it = _marks.find(key);
        // During a watch a success keeps the mark, so retries go on until watchedUntil passes. The
        // first success after that erases the mark and is logged only if a mark was there.
        if (it != _marks.end() && it->second.watchedUntil > Clock::now())
            return;  // watched for a change that may still come
        if (_marks.erase(key))
            SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION,
                                   "The %s of %s is refreshed again after a change", kindName(kind), address.c_str());
        return;
    }
    // An existing mark keeps its due time and back-off, so repeated failures do not reset the
    // doubling to FIRST_RETRY.
    if (!mayMark || _marks.count(key))
        return;
    _marks[key] = Mark{Clock::now() + FIRST_RETRY, FIRST_RETRY};
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING,
                           "The %s of %s missed a change (refresh result %d): refreshed again shortly",
                           kindName(kind), address.c_str(), result);
}

void SMIS_StaleRefresh::dueNow(const std::string& address, Kind kind)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Replacing the whole Mark also resets watchedUntil, so the next success erases it.
    _marks[std::make_pair(address, kind)] = Mark{Clock::now(), FIRST_RETRY};
}

void SMIS_StaleRefresh::watch(const std::string& address, Kind kind, std::chrono::milliseconds watch)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto now = Clock::now();
    // operator[] creates the mark if none exists. watchedUntil only grows: a 30 s watch made 10 s
    // into a running 60 s watch leaves the later end in place.
    Mark& mark = _marks[std::make_pair(address, kind)];
    mark.due = now + FIRST_RETRY;
    mark.backoff = FIRST_RETRY;
    mark.watchedUntil = std::max(mark.watchedUntil, now + watch);
    // The seconds logged are truncated: a watch of 2500 ms shows as 2 s.
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING,
                           "The %s of %s may change without an answer: refreshed again every few seconds for %lld s",
                           kindName(kind), address.c_str(), static_cast<long long>(watch.count() / 1000));
}

bool SMIS_StaleRefresh::marked(const std::string& address, Kind kind) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _marks.count(std::make_pair(address, kind)) != 0;
}

SMIS_StaleRefresh::PollingTaskScope::PollingTaskScope() : _previous(pollingTaskThread) { pollingTaskThread = true; }

SMIS_StaleRefresh::PollingTaskScope::~PollingTaskScope() { pollingTaskThread = _previous; }

// Marks are set only outside both scopes.
bool SMIS_StaleRefresh::marksHere() { return !pollingTaskThread && !lookingThread; }

bool SMIS_StaleRefresh::inPollingTask() { return pollingTaskThread; }

SMIS_StaleRefresh::LookScope::LookScope() : _previous(lookingThread) { lookingThread = true; }

SMIS_StaleRefresh::LookScope::~LookScope() { lookingThread = _previous; }

}  // namespace cimple
