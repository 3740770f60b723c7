// The waiting workers: a call wakes the one that began waiting last, a
// waiter whose time ran out is never called in its place (the request
// would be lost), call_all wakes all, and a thread called may end at once
// although the call notifies it after the lock is released.
#include "IdleWorkers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace cimserver {
namespace {

using namespace std::chrono_literals;

// Worker threads that wait under one mutex and note the order they are woken in.
class Waiters {
public:
    ~Waiters()
    {
        {
            std::lock_guard lock(_mutex);
            _idle.call_all();
        }
        for (auto& t : _threads)
            t.join();
    }

    // Starts waiter number id; returns once it waits.
    void start(int id, std::chrono::milliseconds timeout = 0ms)
    {
        std::unique_lock lock(_mutex);
        const std::size_t before = _idle.waiting();
        const std::size_t woken_before = _woken.size();
        _threads.emplace_back([this, id, timeout] {
            std::unique_lock mine(_mutex);
            const bool called = timeout == 0ms ? (_idle.wait(mine), true) : _idle.wait_for(mine, timeout);
            _woken.push_back(called ? id : -id);
            _changed.notify_all();
        });
        // The waiter is in once the stack grew (or its time already ran out);
        // a waiter does not notify as it begins to wait, so this looks often.
        for (const auto end = std::chrono::steady_clock::now() + 1min;
             _idle.waiting() == before && _woken.size() == woken_before && std::chrono::steady_clock::now() < end;)
            _changed.wait_for(lock, 1ms);
    }
    bool call_top()
    {
        std::unique_lock lock(_mutex);
        return _idle.call_top(lock);
    }
    void call_all()
    {
        std::lock_guard lock(_mutex);
        _idle.call_all();
    }
    // The ids woken so far (negative: the time ran out), once there are count.
    std::vector<int> woken(std::size_t count)
    {
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, 1min, [&] { return _woken.size() >= count; });
        return _woken;
    }
    std::size_t waiting()
    {
        std::lock_guard lock(_mutex);
        return _idle.waiting();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    IdleWorkers _idle;
    std::vector<int> _woken;
    std::vector<std::thread> _threads;
};

TEST(IdleWorkers, TheLastToWaitIsCalledFirst)
{
    Waiters w;
    for (int id = 1; id <= 3; id++)
        w.start(id);
    EXPECT_TRUE(w.call_top());
    EXPECT_EQ(w.woken(1), (std::vector<int>{3}));
    w.start(4); // a worker back from its request goes on top again
    // Each call is seen woken before the next: two called at once may note
    // themselves in either order.
    EXPECT_TRUE(w.call_top());
    EXPECT_EQ(w.woken(2), (std::vector<int>{3, 4}));
    EXPECT_TRUE(w.call_top());
    EXPECT_EQ(w.woken(3), (std::vector<int>{3, 4, 2}));
    w.call_all();
    EXPECT_EQ(w.woken(4), (std::vector<int>{3, 4, 2, 1}));
    EXPECT_EQ(w.waiting(), 0u);
    EXPECT_FALSE(w.call_top());
}

TEST(IdleWorkers, AWaiterWhoseTimeRanOutIsNotCalled)
{
    Waiters w;
    w.start(1);
    w.start(2, 10ms);
    EXPECT_EQ(w.woken(1), (std::vector<int>{-2}));
    EXPECT_EQ(w.waiting(), 1u);
    EXPECT_TRUE(w.call_top()); // reaches the worker still waiting
    EXPECT_EQ(w.woken(2), (std::vector<int>{-2, 1}));
}

// The call notifies after releasing the lock: the thread called may have
// seen itself called, returned and ended by then (the sanitizers see a
// notification that reaches a condition gone with its thread).
TEST(IdleWorkers, AThreadCalledMayEndBeforeItsNotification)
{
    std::mutex mutex;
    IdleWorkers idle;
    for (int round = 0; round < 200; round++) {
        std::thread waiter([&] {
            std::unique_lock lock(mutex);
            idle.wait_for(lock, 1min);
        });
        for (bool called = false; !called;) {
            std::unique_lock lock(mutex);
            if (idle.waiting() == 0) {
                lock.unlock();
                std::this_thread::yield();
                continue;
            }
            called = idle.call_top(lock);
        }
        waiter.join();
    }
    std::unique_lock lock(mutex);
    EXPECT_EQ(idle.waiting(), 0u);
}

} // namespace
} // namespace cimserver
