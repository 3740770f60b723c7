#include "PollRelief.h"

namespace cimserver {

PollRelief::PollRelief(std::function<void()> rounds, std::chrono::milliseconds after, std::chrono::milliseconds watch)
    : _rounds(std::move(rounds)), _after(after), _watch(watch)
{
}

PollRelief::~PollRelief()
{
    stop();
}

void PollRelief::start()
{
    {
        std::lock_guard lock(_mutex);
        _stop = false;
    }
    _thread = std::thread([this] { watch(); });
}

void PollRelief::stop()
{
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _called.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void PollRelief::begin()
{
    _began.store(Clock::now().time_since_epoch().count());
    _role.store(ANSWERING);
    // The relief sets _asleep, then looks at the role once more before it
    // sleeps: one of the two sees the other's store.
    if (_asleep.load()) {
        {
            std::lock_guard lock(_mutex);
            _asleep.store(false);
        }
        _called.notify_one();
    }
}

bool PollRelief::end()
{
    int answering = ANSWERING;
    return _role.compare_exchange_strong(answering, POLL_THREAD);
}

void PollRelief::take_back(const std::function<void()>& nudge)
{
    std::unique_lock lock(_mutex);
    _want_back.store(true);
    lock.unlock();
    nudge();
    lock.lock();
    _returned.wait(lock, [this] { return _role.load() == POLL_THREAD; });
    _want_back.store(false);
}

void PollRelief::watch()
{
    std::unique_lock lock(_mutex);
    while (!_stop) {
        const auto now = Clock::now();
        const Clock::time_point began{Clock::duration(_began.load())};
        if (_role.load() == ANSWERING) {
            if (now < began + _after) {
                _called.wait_until(lock, began + _after);
                continue;
            }
            int answering = ANSWERING;
            if (!_role.compare_exchange_strong(answering, RELIEF))
                continue; // it just finished
            lock.unlock();
            _rounds();
            lock.lock();
            _role.store(POLL_THREAD);
            _returned.notify_all();
            continue;
        }
        if (now < began + _watch) {
            _called.wait_for(lock, _after);
            continue;
        }
        // Idle: sleeps until the next begin() (or the stop).
        _asleep.store(true);
        if (_role.load() == ANSWERING) {
            _asleep.store(false);
            continue;
        }
        _called.wait(lock, [this] { return !_asleep.load() || _stop; });
        _asleep.store(false);
    }
}

} // namespace cimserver
