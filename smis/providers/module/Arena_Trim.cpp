/*
 * Runs a background thread that wakes about once a second, feeds the process's CPU time to
 * Idle_Trim, and calls malloc_trim when it says so. start and stop share one mutex and the
 * _stopping flag; stop wakes the thread at once.
 */
#include "Arena_Trim.h"

#include "Idle_Trim.h"

#include <malloc.h>
#include <time.h>

namespace cimple {

namespace {

Idle_Trim::Cpu process_cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return Idle_Trim::Cpu(static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9);
}

} // namespace

Arena_Trim::~Arena_Trim()
{
    stop();
}

void Arena_Trim::start()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_thread.joinable())
        return;
    _stopping = false;
    try {
        _thread = std::thread([this] { run(); });
    } catch (...) {
        // Without the thread the agent only keeps its free memory longer.
    }
}

void Arena_Trim::stop()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        // Joining happens after the lock is released, because run needs the lock to see _stopping.
        ending = std::move(_thread);
    }
    _wake.notify_all();
    if (ending.joinable())
        ending.join();
}

void Arena_Trim::run()
{
    Idle_Trim policy;
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_wake.wait_for(lock, std::chrono::seconds(1), [this] { return _stopping; })) {
        if (policy.sample(process_cpu(), Idle_Trim::Clock::now())) {
            // The lock is released during the trim so stop is not held up by it.
            lock.unlock();
            ::malloc_trim(0);
            lock.lock();
        }
    }
}

} // namespace cimple
