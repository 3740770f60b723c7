/*
 * Counts login failures per client address and in total, and turns those counts into the time an
 * attempt's login may be checked. entry() finds or makes the count an address is charged to: its
 * own in the bounded table, or the one shared past it. turn() reads and advances the schedules
 * before a login is checked, and failed() counts a wrong login afterwards. Both forget counts that
 * have been quiet for longer than MEMORY.
 */
#include "LoginThrottle.h"

#include <algorithm>
#include <climits>

namespace cimserver {

LoginThrottle::Failures* LoginThrottle::entry(const std::string& address, Clock::time_point now, bool make)
{
    auto it = _addresses.find(address);
    // Only a new failing address meeting a full table starts a sweep. The one-second gap keeps a
    // flood of new addresses from scanning all ADDRESSES entries on each failure.
    if (it == _addresses.end() && make && _addresses.size() >= ADDRESSES && now >= _next_sweep) {
        // Quiet entries make room, looked for at most once a second.
        std::erase_if(_addresses, [&](const auto& a) { return now - a.second.last > MEMORY; });
        _next_sweep = now + std::chrono::seconds(1);
    }
    Failures* f = nullptr;
    if (it != _addresses.end()) {
        f = &it->second;
    } else if (make && _addresses.size() < ADDRESSES && !_overflow_members.count(address)) {
        f = &_addresses[address];
    } else if (make) {
        // Past the table the address is remembered as one that failed, the
        // oldest such going when the list is full (or quiet for a minute).
        while (!_overflow_order.empty() &&
               (_overflow_members.size() >= OVERFLOW_ADDRESSES || now - _overflow_order.front().second > MEMORY)) {
            const auto& [oldest, at] = _overflow_order.front();
            auto m = _overflow_members.find(oldest);
            // A listing is stale when its address failed again later; the member entry then
            // carries the newer time and stays.
            if (m != _overflow_members.end() && m->second == at)
                _overflow_members.erase(m);
            _overflow_order.pop_front();
        }
        _overflow_members[address] = now;
        _overflow_order.emplace_back(address, now);
        f = &_overflow;
    } else if (auto m = _overflow_members.find(address); m != _overflow_members.end() && now - m->second <= MEMORY) {
        f = &_overflow; // a guesser past the table: the entry its kind shares
    }
    if (f)
        f->forget_if_quiet(now);
    return f;
}

bool LoginThrottle::crowded(Clock::time_point now) const
{
    return _all.count >= FREE_FAILURES_IN_ALL && now - _all.last <= MEMORY;
}

LoginThrottle::Clock::time_point LoginThrottle::turn(const std::string& address, Clock::time_point now)
{
    Failures* f = entry(address, now, false);
    if (!f || f->count == 0)
        return now; // never failed: never held back
    const bool own = f->count >= FREE_FAILURES;
    const bool shared = crowded(now);
    if (!own && !shared)
        return now;
    Clock::time_point t = now;
    if (own)
        t = std::max(t, f->next_turn);
    if (shared)
        t = std::max(t, _all.next_turn);
    // Example: with next_turn 11 s ahead, the wait exceeds LONGEST_WAIT. max() is returned before
    // any schedule is advanced, so refused attempts do not push the turns further out.
    if (t - now > LONGEST_WAIT)
        return Clock::time_point::max();
    if (own)
        f->next_turn = t + _delay;
    if (shared)
        _all.next_turn = t + _delay / 10;
    return t;
}

void LoginThrottle::failed(const std::string& address, Clock::time_point now)
{
    Failures* f = entry(address, now, true);
    if (f->count < UINT_MAX)
        f->count++;
    f->last = now;
    // Reaching FREE_FAILURES starts the address's schedule one delay from now. The shared schedule
    // starts the same way at FREE_FAILURES_IN_ALL, with a tenth of the delay.
    if (f->count == FREE_FAILURES)
        f->next_turn = std::max(f->next_turn, now + _delay);
    _all.forget_if_quiet(now);
    if (_all.count < UINT_MAX)
        _all.count++;
    _all.last = now;
    if (_all.count == FREE_FAILURES_IN_ALL)
        _all.next_turn = std::max(_all.next_turn, now + _delay / 10);
}

} // namespace cimserver
