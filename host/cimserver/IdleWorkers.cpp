#include "IdleWorkers.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace cimserver {

namespace {

using Clock = std::chrono::steady_clock;

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "a waiter's word is a plain 32-bit word to the kernel");

// Sleeps while the word holds 0, at most the time given (null: no bound).
void futex_wait(std::atomic<std::uint32_t>& word, const timespec* timeout)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, 0u, timeout, nullptr, 0);
}

} // namespace

IdleWorkers::Waiter& IdleWorkers::take()
{
    Waiter* w;
    if (_free.empty()) {
        w = &_waiters.emplace_back();
    } else {
        w = _free.back();
        _free.pop_back();
    }
    w->called.store(0, std::memory_order_relaxed);
    _stack.push_back(w);
    return *w;
}

bool IdleWorkers::sleep(std::unique_lock<std::mutex>& lock, Waiter& self, Clock::time_point deadline)
{
    lock.unlock();
    // The word is set before the wake: a call made before the sleep begins
    // is seen at once, and a wake meant for an earlier wait on this word
    // only makes this one look again.
    while (self.called.load(std::memory_order_acquire) == 0) {
        if (deadline == Clock::time_point::max()) {
            futex_wait(self.called, nullptr);
            continue;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        futex_wait(self.called, &timeout);
    }
    lock.lock();
    // Under the lock the word is final: a call is made under it.
    const bool called = self.called.load(std::memory_order_relaxed) != 0;
    if (!called)
        _stack.erase(std::find(_stack.begin(), _stack.end(), &self));
    _free.push_back(&self);
    return called;
}

void IdleWorkers::wait(std::unique_lock<std::mutex>& lock)
{
    sleep(lock, take(), Clock::time_point::max());
}

bool IdleWorkers::wait_for(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout)
{
    return sleep(lock, take(), Clock::now() + timeout);
}

void IdleWorkers::wake(Waiter& w)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&w.called), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool IdleWorkers::call_top(std::unique_lock<std::mutex>& lock)
{
    if (_stack.empty()) {
        lock.unlock();
        return false;
    }
    Waiter* top = _stack.back();
    _stack.pop_back();
    top->called.store(1, std::memory_order_release);
    lock.unlock();
    wake(*top);
    return true;
}

void IdleWorkers::call_all()
{
    for (Waiter* w : _stack) {
        w->called.store(1, std::memory_order_release);
        wake(*w);
    }
    _stack.clear();
}

} // namespace cimserver
