/*
 * Holds per-request state that code deep in a call chain reaches through a thread-local pointer.
 * Scope installs a context on the calling thread and restores the previous one when it ends. The
 * static current* functions act on whatever context is installed; with none, they do nothing,
 * answer false, or fall back to the process-wide cancel event. A context records arrays that timed
 * out, had a busy channel, were deferred or not read yet, along with values kept per kind and
 * address, a shared channel-wait deadline and whether the client left. Every member takes _lock,
 * so another thread, such as one noticing the client leave, can call it during the request.
 */
#include "SMIS_RequestContext.h"

#include <algorithm>
#include <thread>

#include "NamedEvent.h"

namespace cimple {

namespace {

// The context of the innermost Scope on this thread. Nested Scopes form a chain through each
// Scope's _previous, so they must end in reverse order on the thread that opened them.
thread_local SMIS_RequestContext* installed = nullptr;

// A wait looks at the cancel event at least this often; the client's leaving
// wakes it at once.
constexpr std::chrono::milliseconds STOP_CHECK{50};

// An event that could not be opened counts as not set.
bool eventSet(const smis::platform::NamedEvent* event)
{
    return event && event->isSet();
}

}  // namespace

SMIS_RequestContext::SMIS_RequestContext() = default;
SMIS_RequestContext::~SMIS_RequestContext() = default;

SMIS_RequestContext::Scope::Scope(SMIS_RequestContext& context) : _previous(installed)
{
    installed = &context;
}

SMIS_RequestContext::Scope::~Scope()
{
    installed = _previous;
}

SMIS_RequestContext* SMIS_RequestContext::current()
{
    return installed;
}

// _gone is set under _lock, so a waitCancelled that checked its predicate under the same lock
// cannot miss it. The notify comes after the lock is released, so woken waiters do not block on it
// at once.
void SMIS_RequestContext::clientLeft()
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        _gone = true;
    }
    _changed.notify_all();
}

void SMIS_RequestContext::shareTableImages()
{
    std::lock_guard<std::mutex> guard(_lock);
    _shareImages = true;
}

bool SMIS_RequestContext::sharesTableImages() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _shareImages;
}

// Values are type-erased. The caller must know which type it stored for a kind, and gets null when
// nothing is kept for that kind and address.
std::shared_ptr<void> SMIS_RequestContext::kept(Kept kind, const std::string& address) const
{
    std::lock_guard<std::mutex> guard(_lock);
    const auto found = _kept.find({kind, address});
    return found == _kept.end() ? nullptr : found->second;
}

void SMIS_RequestContext::keep(Kept kind, const std::string& address, std::shared_ptr<void> value)
{
    std::lock_guard<std::mutex> guard(_lock);
    // Replaces any value kept before for the same kind and address.
    _kept[{kind, address}] = std::move(value);
}

void SMIS_RequestContext::shareCurrentTableImages()
{
    if (SMIS_RequestContext* context = current())
        context->shareTableImages();
}

SMIS_RequestContext* SMIS_RequestContext::currentSharing()
{
    SMIS_RequestContext* context = current();
    return context && context->sharesTableImages() ? context : nullptr;
}

// Opens the named event afresh on each call. When it cannot be opened, the server is taken as not
// stopping.
bool SMIS_RequestContext::stopping()
{
    auto event = smis::platform::NamedEvent::open(CANCEL_EVENT_NAME);
    return eventSet(event.get());
}

bool SMIS_RequestContext::cancelled() const
{
    return clientGone() || stopping();
}

bool SMIS_RequestContext::waitCancelled(std::chrono::milliseconds timeout) const
{
    // The timeout is capped at a year, so adding a huge value such as milliseconds::max() to now
    // cannot overflow the clock.
    const auto end = std::chrono::steady_clock::now() + std::min(timeout, std::chrono::milliseconds(std::chrono::hours(24 * 365)));
    std::unique_lock<std::mutex> guard(_lock);
    for (;;) {
        if (_gone.load())
            return true;
        // The event is opened lazily and kept in _cancel for later rounds and waits. If it cannot
        // be opened, each round tries again.
        if (!_cancel)
            _cancel = smis::platform::NamedEvent::open(CANCEL_EVENT_NAME);
        if (eventSet(_cancel.get()))
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        // The named event cannot wake the condition variable, so each sleep lasts at most
        // STOP_CHECK. For example, a 120 ms timeout sleeps 50, 50 and 20 ms and checks the event
        // between slices. Only clientLeft wakes it early.
        const auto slice = std::min<std::chrono::steady_clock::duration>(end - now, STOP_CHECK);
        _changed.wait_for(guard, slice, [this] { return _gone.load(); });
    }
}

// Shared locked body for the timed-out and busy-channel sets, which the caller picks by reference.
void SMIS_RequestContext::_note(std::set<std::string>& addresses, const std::string& address)
{
    std::lock_guard<std::mutex> guard(_lock);
    addresses.insert(address);
}

bool SMIS_RequestContext::_has(const std::set<std::string>& addresses, const std::string& address) const
{
    std::lock_guard<std::mutex> guard(_lock);
    return addresses.count(address) != 0;
}

void SMIS_RequestContext::noteTimedOut(const std::string& address) { _note(_timedOut, address); }

bool SMIS_RequestContext::timedOut(const std::string& address) const { return _has(_timedOut, address); }

void SMIS_RequestContext::noteChannelBusy(const std::string& address) { _note(_channelBusy, address); }

bool SMIS_RequestContext::channelBusy(const std::string& address) const { return _has(_channelBusy, address); }

// Also clears the busy mark and restarts the wait budget, so the next channelWaitDeadline call
// fixes a new deadline.
void SMIS_RequestContext::forgetTimedOut(const std::string& address)
{
    std::lock_guard<std::mutex> guard(_lock);
    _timedOut.erase(address);
    _channelBusy.erase(address);
    _waitBudgetStarted = false;
}

// Turning deferral off empties the deferred addresses but keeps the _deferrals count. Turning it
// on again therefore starts with no address deferred.
void SMIS_RequestContext::deferWaits(bool on)
{
    std::lock_guard<std::mutex> guard(_lock);
    _deferWaits = on;
    if (!on)
        _deferred.clear();
}

bool SMIS_RequestContext::defersWaits() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _deferWaits;
}

void SMIS_RequestContext::noteDeferred(const std::string& address)
{
    std::lock_guard<std::mutex> guard(_lock);
    _deferred.insert(address);
    ++_deferrals;
}

// While deferral is off, no address reads as deferred.
bool SMIS_RequestContext::deferred(const std::string& address) const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _deferWaits && _deferred.count(address) != 0;
}

unsigned SMIS_RequestContext::deferrals() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _deferrals;
}

void SMIS_RequestContext::setSendSoFar(std::function<void()> send)
{
    std::lock_guard<std::mutex> guard(_lock);
    _sendSoFar = std::move(send);
}

// The callback is copied under the lock and run after the lock is released. It may therefore call
// members of this context that take the non-recursive _lock without deadlocking.
void SMIS_RequestContext::sendCurrentSoFar()
{
    if (!installed)
        return;
    std::function<void()> send;
    {
        std::lock_guard<std::mutex> guard(installed->_lock);
        send = installed->_sendSoFar;
    }
    if (send)
        send();
}

bool SMIS_RequestContext::currentDefersWaits()
{
    return installed && installed->defersWaits();
}

void SMIS_RequestContext::noteCurrentDeferred(const std::string& address)
{
    if (installed)
        installed->noteDeferred(address);
}

bool SMIS_RequestContext::currentDeferred(const std::string& address)
{
    return installed && installed->deferred(address);
}

// Only the first address noted is kept; later ones are ignored.
void SMIS_RequestContext::noteNotReadYet(const std::string& address)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (_notReadYet.empty())
        _notReadYet = address;
}

std::string SMIS_RequestContext::notReadYet() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _notReadYet;
}

// The first call in a request fixes the deadline, and later calls get the same one whatever their
// timeout. For example, calls with 30 s and then 60 s both get the start time plus 30 s, until
// forgetTimedOut restarts the budget.
std::chrono::steady_clock::time_point SMIS_RequestContext::channelWaitDeadline(std::chrono::seconds timeout)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (!_waitBudgetStarted) {
        _waitBudgetStarted = true;
        _waitDeadline = std::chrono::steady_clock::now() + timeout;
    }
    return _waitDeadline;
}

std::chrono::steady_clock::time_point SMIS_RequestContext::currentChannelWaitDeadline(std::chrono::seconds timeout)
{
    // Without a context there is no budget, so the deadline is time_point::max().
    return installed ? installed->channelWaitDeadline(timeout) : std::chrono::steady_clock::time_point::max();
}

bool SMIS_RequestContext::currentClientGone()
{
    return installed && installed->clientGone();
}

bool SMIS_RequestContext::currentCancelled()
{
    // Without a context, only the process-wide event can cancel.
    return installed ? installed->cancelled() : stopping();
}

bool SMIS_RequestContext::waitCurrent(std::chrono::milliseconds timeout)
{
    if (installed)
        return installed->waitCancelled(timeout);
    // Without a context, the named event's own wait serves, and its result is returned as is.
    if (auto event = smis::platform::NamedEvent::open(CANCEL_EVENT_NAME))
        return event->wait(timeout);
    // Nothing can cancel: the wait only paces.
    std::this_thread::sleep_for(timeout);
    return false;
}

void SMIS_RequestContext::noteCurrentTimedOut(const std::string& address)
{
    if (installed)
        installed->noteTimedOut(address);
}

bool SMIS_RequestContext::currentTimedOut(const std::string& address)
{
    return installed && installed->timedOut(address);
}

void SMIS_RequestContext::noteCurrentChannelBusy(const std::string& address)
{
    if (installed)
        installed->noteChannelBusy(address);
}

bool SMIS_RequestContext::currentChannelBusy(const std::string& address)
{
    return installed && installed->channelBusy(address);
}

void SMIS_RequestContext::forgetCurrentTimedOut(const std::string& address)
{
    if (installed)
        installed->forgetTimedOut(address);
}

void SMIS_RequestContext::noteCurrentNotReadYet(const std::string& address)
{
    if (installed)
        installed->noteNotReadYet(address);
}

std::string SMIS_RequestContext::currentNotReadYet()
{
    return installed ? installed->notReadYet() : std::string();
}

}  // namespace cimple
