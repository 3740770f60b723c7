// The worker threads waiting for a request, the one that went idle last on
// top. A request goes to that one: a client's requests one after the other
// are then answered by the same thread, whose caches are warm, instead of by
// every worker in turn. (The threads share a few allocator arenas: see
// AllocatorPolicy.)
//
// Every call is made holding the mutex that guards the work queue (the lock
// passed to the waits).
#ifndef HOST_CIMSERVER_IDLE_WORKERS_H
#define HOST_CIMSERVER_IDLE_WORKERS_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace cimserver {

class IdleWorkers {
public:
    IdleWorkers() = default;
    IdleWorkers(const IdleWorkers&) = delete;
    IdleWorkers& operator=(const IdleWorkers&) = delete;

    // Waits until called (by call_top or call_all); the lock is released
    // meanwhile.
    void wait(std::unique_lock<std::mutex>& lock);
    // The same for at most timeout; true when called, false when it passed
    // (the thread no longer waits then).
    bool wait_for(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout);
    // Wakes the thread that began waiting last; false when none waits.
    bool call_top();
    // Wakes every waiting thread.
    void call_all();
    // Threads waiting and not yet called.
    std::size_t waiting() const { return _stack.size(); }

private:
    struct Waiter {
        std::condition_variable wake;
        bool called = false;
    };
    std::vector<Waiter*> _stack; // the last to wait at the back
};

} // namespace cimserver

#endif
