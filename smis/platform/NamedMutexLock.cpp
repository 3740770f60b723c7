/*
 * Each constructor finds the mutex and acquires it in one of three ways: without limit, bounded,
 * or for this process only. A failed acquire throws out of the constructor, so the destructor's
 * single release runs only for an acquisition that is held.
 */
#include "NamedMutexLock.h"

#include "NamedMutex.h"

namespace smis::platform {

NamedMutexLock::NamedMutexLock(const std::string& name) : NamedMutexLock(NamedMutex::get(name)) {}

NamedMutexLock::NamedMutexLock(const std::string& name, std::chrono::milliseconds bound)
    : NamedMutexLock(NamedMutex::get(name), bound)
{
}

NamedMutexLock::NamedMutexLock(NamedMutex& mutex) : _mutex(mutex)
{
    _mutex.acquire();
}

NamedMutexLock::NamedMutexLock(NamedMutex& mutex, std::chrono::milliseconds bound) : _mutex(mutex)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    _mutex.acquireBy(&deadline);
}

NamedMutexLock::NamedMutexLock(NamedMutex& mutex, ThisProcess) : _mutex(mutex)
{
    _mutex.acquireInProcess();
}

unsigned NamedMutexLock::handle() const
{
    return _mutex.handle();
}

NamedMutexLock::~NamedMutexLock()
{
    _mutex.release();
}

}  // namespace smis::platform
