#include "SMIS_FirstReading.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "SMIS_ArrayWaiters.h"
#include "SMIS_EnvAccess.h"
#include "SMIS_RequestContext.h"
#include "SMIS_StaleRefresh.h"

namespace cimple {

namespace {

std::mutex stateMutex;
std::condition_variable settled;
std::vector<std::string> pendingList; // begin's order

// A waiter looks at its request's cancellation at least this often; a
// settled reading wakes it at once.
constexpr std::chrono::milliseconds CANCEL_CHECK{50};

bool isPending(const std::string& address)
{
    return std::find(pendingList.begin(), pendingList.end(), address) != pendingList.end();
}

std::chrono::seconds oneTimeOut()
{
    std::uint32_t seconds = 300;
    try {
        if (SMIS_EnvAccess* env = SMIS_EnvAccess::getInstance())
            seconds = env->getConnectionTimeout();
    } catch (...) {
    }
    return std::chrono::seconds(std::max<std::uint32_t>(seconds, 1));
}

}  // namespace

void SMIS_FirstReading::begin(const std::vector<std::string>& addresses)
{
    std::lock_guard<std::mutex> guard(stateMutex);
    for (const std::string& address : addresses)
        if (!isPending(address))
            pendingList.push_back(address);
}

void SMIS_FirstReading::settle(const std::string& address)
{
    {
        std::lock_guard<std::mutex> guard(stateMutex);
        pendingList.erase(std::remove(pendingList.begin(), pendingList.end(), address), pendingList.end());
    }
    settled.notify_all();
}

void SMIS_FirstReading::settleAll()
{
    {
        std::lock_guard<std::mutex> guard(stateMutex);
        pendingList.clear();
    }
    settled.notify_all();
}

bool SMIS_FirstReading::pending(const std::string& address)
{
    std::lock_guard<std::mutex> guard(stateMutex);
    return isPending(address);
}

std::vector<std::string> SMIS_FirstReading::pendingArrays()
{
    std::lock_guard<std::mutex> guard(stateMutex);
    return pendingList;
}

bool SMIS_FirstReading::await(const std::string& address, Clock::time_point deadline)
{
    if (!pending(address))
        return true;
    // The wait keeps the request's worker: it counts among the callers
    // waiting on arrays, and without a place it does not wait.
    const SMIS_ArrayWaiters::Place place;
    if (!place.granted())
        return false;
    std::unique_lock<std::mutex> guard(stateMutex);
    for (;;) {
        if (!isPending(address))
            return true;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // The request's cancellation is asked without this mutex held.
        guard.unlock();
        const bool cancelled = SMIS_RequestContext::currentCancelled();
        guard.lock();
        if (cancelled)
            return !isPending(address);
        settled.wait_for(guard, std::min<Clock::duration>(deadline - now, CANCEL_CHECK),
                         [&] { return !isPending(address); });
    }
}

bool SMIS_FirstReading::awaitable(const std::string& address)
{
    // The polling service's tasks are what settles readings (the status
    // indications of one build instances): they never wait for one.
    return !SMIS_StaleRefresh::inPollingTask() && pending(address);
}

bool SMIS_FirstReading::await(const std::string& address)
{
    if (!awaitable(address))
        return !pending(address);
    const auto timeOut = oneTimeOut();
    const auto budget = SMIS_RequestContext::currentChannelWaitDeadline(timeOut);
    return await(address, std::min(budget, Clock::now() + timeOut));
}

}  // namespace cimple
