#pragma once
// Arrays whose cache missed a change a method made on them.
//
// A method that changed an array refreshes the array's table (or copy
// sessions) before it answers. When that refresh fails (the array answered
// busy, went silent, the cache could not be written), the answer still names
// what the array made, but the cache does not hold it: without more, the
// client would not see it until the next periodic poll, minutes later. The
// refresh marks the array here instead, and the polling service runs the
// array's refresh task again after a short back-off, doubling up to a cap,
// until a refresh of that kind succeeds. Refreshes the polling tasks make on
// their own schedule only settle a mark; they never set one, so an array
// that is merely down is not asked more often than its intervals say.

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cimple {

class SMIS_StaleRefresh {
public:
    enum Kind { TABLE = 0, COPY_SESSIONS = 1 };
    static constexpr std::chrono::milliseconds FIRST_RETRY{1000};
    static constexpr std::chrono::milliseconds RETRY_CAP{4000};

    using Clock = std::chrono::steady_clock;

    // The outcome of one refresh (0 success, -1 cancelled, else a failure):
    // a success clears the mark; a failure sets it when mayMark (a method's
    // refresh), otherwise it leaves an existing mark for its next retry.
    void settle(const std::string& address, Kind kind, int result, bool mayMark);
    // Asks for a refresh of that kind at once (then, until one succeeds, with
    // the same back-off as a missed change): the array's first table arrived,
    // and the copy sessions, which need it, were not refreshed yet.
    void dueNow(const std::string& address, Kind kind);
    // A change may reach the array later (a command whose answer never came
    // may still be carried out once the array's command line clears): the
    // array is refreshed with the back-off, and a success does not clear
    // the mark before `watch` has passed, so that the change is seen within
    // seconds of its making.
    void watch(const std::string& address, Kind kind, std::chrono::milliseconds watch);

    // The marks whose retry is due at now, handed out once: each one's next
    // retry is put one back-off further (doubling, at most RETRY_CAP). The
    // caller runs the refresh only where ready(address, kind) says it can
    // start now; the others keep their due time and are offered again.
    template <class Ready>
    std::vector<std::pair<std::string, Kind>> takeDue(Clock::time_point now, Ready&& ready)
    {
        std::vector<std::pair<std::string, Kind>> due;
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto& [key, mark] : _marks) {
            if (mark.due > now || !ready(key.first, key.second))
                continue;
            due.push_back(key);
            mark.due = now + mark.backoff;
            mark.backoff = std::min(mark.backoff * 2, RETRY_CAP);
        }
        return due;
    }

    bool marked(const std::string& address, Kind kind) const;

    // Whether a failed refresh on this thread sets a mark: not on a polling
    // task's thread (PollingTaskScope), nor within a LookScope.
    static bool marksHere();
    // True on a polling task's thread (PollingTaskScope).
    static bool inPollingTask();
    // Refreshes in the scope only look at the array before anything was
    // asked of it (a method's pre-check): nothing changed, so a failure sets
    // no mark (a success still clears one). Otherwise every method turned
    // away by a silent array would have the table fetched again and again,
    // each fetch holding the channel for a whole silence.
    class LookScope {
    public:
        LookScope();
        ~LookScope();
        LookScope(const LookScope&) = delete;
        LookScope& operator=(const LookScope&) = delete;

    private:
        bool _previous;
    };
    // Marks the calling thread as a polling task's for the scope.
    class PollingTaskScope {
    public:
        PollingTaskScope();
        ~PollingTaskScope();
        PollingTaskScope(const PollingTaskScope&) = delete;
        PollingTaskScope& operator=(const PollingTaskScope&) = delete;

    private:
        bool _previous;
    };

private:
    struct Mark {
        Clock::time_point due;
        std::chrono::milliseconds backoff{FIRST_RETRY};
        Clock::time_point watchedUntil{};  // a success before it keeps the mark
    };
    mutable std::mutex _mutex;
    std::map<std::pair<std::string, Kind>, Mark> _marks;
};

}  // namespace cimple
