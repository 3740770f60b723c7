#pragma once
// The iSCSI sessions whose statistics an array refused (a session that
// keeps no counters): remembered per array and request, so that within the
// lifetime of cached statistics (SessionStatistics) no enumeration asks the
// array again, and so that the refusal is reported once per session rather
// than on every request.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace cimple {

class SMIS_RefusedStatistics {
public:
    using Clock = std::chrono::steady_clock;
    // A session not refused again for this long is forgotten (and reported
    // again if it is refused later).
    static constexpr std::chrono::hours FORGET_AFTER{24};

    // The process's one record.
    static SMIS_RefusedStatistics& instance();

    // True while a refusal of the request (size bytes) by the array at
    // address is younger than lifetime seconds: the array is not asked.
    bool refused(const std::string& address, const void* request, std::size_t size, std::uint32_t lifetime,
                 Clock::time_point now = Clock::now());
    // Records a refusal at now; true the first time the session is refused
    // (the caller reports it then), false when it was refused before.
    bool remember(const std::string& address, const void* request, std::size_t size,
                  Clock::time_point now = Clock::now());
    // Forgets every refusal.
    void clear();

private:
    static std::string key(const std::string& address, const void* request, std::size_t size);

    std::mutex _mutex;
    std::unordered_map<std::string, Clock::time_point> _refusals;
};

}  // namespace cimple
