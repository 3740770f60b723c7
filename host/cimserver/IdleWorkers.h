// The worker threads waiting for a request, the one that went idle last on
// top. A request goes to that one: a client's requests one after the other
// are then answered by the same thread, whose caches are warm, instead of by
// every worker in turn. (The threads share a few allocator arenas: see
// AllocatorPolicy.)
//
// Every call is made holding the mutex that guards the work queue (the lock
// passed to the waits). A waiter sleeps on a word of its own, not on a
// condition of that mutex: the call wakes it after the lock is released, and
// it takes the lock again as any thread would, so a hand-off costs one wake
// and no wait for the lock. Each waiter's word lives as long as this object
// (waits reuse them), never on a thread's stack, so a late wake finds it
// there and at worst wakes a later waiter, who finds itself not called and
// sleeps on.
#ifndef HOST_CIMSERVER_IDLE_WORKERS_H
#define HOST_CIMSERVER_IDLE_WORKERS_H

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace cimserver {

class IdleWorkers {
public:
    IdleWorkers() = default;
    IdleWorkers(const IdleWorkers&) = delete;
    IdleWorkers& operator=(const IdleWorkers&) = delete;

    // Waits until called (by call_top or call_all); the lock is released
    // meanwhile and held again on return.
    void wait(std::unique_lock<std::mutex>& lock);
    // The same for at most timeout; true when called, false when it passed
    // (the thread no longer waits then).
    bool wait_for(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout);
    // Calls the thread that began waiting last and wakes it once the lock
    // is released, which this does; false when none waits (the lock is
    // released in either case).
    bool call_top(std::unique_lock<std::mutex>& lock);
    // Wakes every waiting thread.
    void call_all();
    // Threads waiting and not yet called.
    std::size_t waiting() const { return _stack.size(); }

private:
    struct Waiter {
        std::atomic<std::uint32_t> called{0}; // the futex word: 1 once called
    };
    // A waiter's word for one wait, a free one or a new one, on the stack.
    Waiter& take();
    // Sleeps, the lock released, until called or the deadline (max: none);
    // the lock is held again on return.
    bool sleep(std::unique_lock<std::mutex>& lock, Waiter& self, std::chrono::steady_clock::time_point deadline);
    static void wake(Waiter& w);

    std::vector<Waiter*> _stack; // the last to wait at the back
    std::deque<Waiter> _waiters; // every word made, for this object's life
    std::vector<Waiter*> _free;  // those no thread waits on now
};

} // namespace cimserver

#endif
