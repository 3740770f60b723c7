/*
 * Keeps, under one mutex, the last time each array refused statistics for each request. refused()
 * says whether that refusal is still within a lifetime the caller gives. remember() records a new
 * refusal, says whether it is new, and first drops every entry older than FORGET_AFTER.
 */
#include "SMIS_RefusedStatistics.h"

#include <iterator>

namespace cimple {

SMIS_RefusedStatistics& SMIS_RefusedStatistics::instance()
{
    static SMIS_RefusedStatistics refusals;
    return refusals;
}

std::string SMIS_RefusedStatistics::key(const std::string& address, const void* request, std::size_t size)
{
    std::string k = address;
    // The NUL byte ends the address inside the key, so for addresses without NUL a pair such as
    // "ab" with request "c" never shares a key with "a" with request "bc".
    k.push_back('\0');
    k.append(static_cast<const char*>(request), size);
    return k;
}

bool SMIS_RefusedStatistics::refused(const std::string& address, const void* request, std::size_t size,
                                     std::uint32_t lifetime, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _refusals.find(key(address, request, size));
    // A stored time later than now never counts as refused. A lifetime of 0 makes every refusal
    // stale, so the array is asked each time.
    return it != _refusals.end() && now >= it->second && now - it->second < std::chrono::seconds(lifetime);
}

bool SMIS_RefusedStatistics::remember(const std::string& address, const void* request, std::size_t size,
                                      Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Sessions end: those not refused for a day go, so the record stays
    // as large as the sessions that are there.
    for (auto it = _refusals.begin(); it != _refusals.end();)
        it = now - it->second > FORGET_AFTER ? _refusals.erase(it) : std::next(it);
    // try_emplace leaves an existing entry's time alone, so the next line refreshes it. first is
    // true only when the key was new, and that is the only case in which the caller reports the
    // refusal.
    auto [it, first] = _refusals.try_emplace(key(address, request, size), now);
    it->second = now;
    return first;
}

void SMIS_RefusedStatistics::clear()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _refusals.clear();
}

}  // namespace cimple
