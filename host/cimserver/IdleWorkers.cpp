#include "IdleWorkers.h"

#include <algorithm>

namespace cimserver {

void IdleWorkers::wait(std::unique_lock<std::mutex>& lock)
{
    Waiter self;
    _stack.push_back(&self);
    self.wake.wait(lock, [&self] { return self.called; });
}

bool IdleWorkers::wait_for(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout)
{
    Waiter self;
    _stack.push_back(&self);
    if (self.wake.wait_for(lock, timeout, [&self] { return self.called; }))
        return true;
    _stack.erase(std::find(_stack.begin(), _stack.end(), &self));
    return false;
}

// A waiter's condition lives on its thread's stack and ends once the thread
// sees itself called: it is notified before the lock is released.
bool IdleWorkers::call_top()
{
    if (_stack.empty())
        return false;
    Waiter* top = _stack.back();
    _stack.pop_back();
    top->called = true;
    top->wake.notify_one();
    return true;
}

void IdleWorkers::call_all()
{
    for (Waiter* w : _stack) {
        w->called = true;
        w->wake.notify_one();
    }
    _stack.clear();
}

} // namespace cimserver
