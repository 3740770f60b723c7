#pragma once
// What provider code may know about the CIM request it is answering: whether
// its client is still there, whether the server is stopping, which arrays
// already failed to answer in time during this request, and which arrays'
// command channels it already waited a whole time-out for.
//
// The host makes one context per request and installs it on the thread that
// answers the request for as long as it does; code below finds it with
// current(). The host marks it when the client's connection closes, from any
// thread, and waiters wake at once. Where no host installs one (another CIM
// server), the static helpers answer as for a client that never leaves, and
// the server's stop is still seen through the cancel event.
//
//   // host, per request
//   auto context = std::make_shared<SMIS_RequestContext>();
//   SMIS_RequestContext::Scope scope(*context);
//   ...                                      // another thread: context->clientLeft();
//
//   // provider, in a wait loop
//   if (SMIS_RequestContext::waitCurrent(interval))
//       return FAILED;                       // client gone or server stopping

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace smis::platform {
class NamedEvent;
}

namespace cimple {

class SMIS_RequestContext {
public:
    // The machine-wide event the server's stop sets; every wait watches it.
    static constexpr const char* CANCEL_EVENT_NAME = "Global\\SMIS_Event_Cancel_Connection";

    SMIS_RequestContext();
    ~SMIS_RequestContext();
    SMIS_RequestContext(const SMIS_RequestContext&) = delete;
    SMIS_RequestContext& operator=(const SMIS_RequestContext&) = delete;

    // Installs a context on this thread for the scope's life; the one
    // installed before comes back at its end.
    class Scope {
    public:
        explicit Scope(SMIS_RequestContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SMIS_RequestContext* _previous;
    };

    // The context of the request this thread answers; null outside one.
    static SMIS_RequestContext* current();

    // The host: the client's connection closed. Any thread; wakes waiters.
    void clientLeft();

    // Lock-free, so a walk may ask it as often as it likes.
    bool clientGone() const { return _gone.load(std::memory_order_relaxed); }
    // The client is gone or the server is stopping.
    bool cancelled() const;
    // Waits up to timeout, ending at once when the request is cancelled;
    // true when it is.
    bool waitCancelled(std::chrono::milliseconds timeout) const;

    // An array that did not answer in time during this request is not asked
    // again by it; the rest of the answer comes from the table.
    void noteTimedOut(const std::string& address);
    bool timedOut(const std::string& address) const;
    // An array whose command channel stayed held by other (answering)
    // exchanges for a whole time-out while this request waited for it: the
    // array is not silent, but the request does not wait for its channel
    // again.
    void noteChannelBusy(const std::string& address);
    bool channelBusy(const std::string& address) const;
    // A wait the client asked for (a copy wait) asks the array again on
    // each of its passes: it forgets an earlier time-out or busy channel of
    // that array.
    void forgetTimedOut(const std::string& address);
    // An array that is configured but whose first reading had not come
    // when the request needed it (SMIS_FirstReading): the request's failure
    // names it rather than answering the array absent.
    void noteNotReadYet(const std::string& address);
    // The first such array; empty when none.
    std::string notReadYet() const;
    // A request waits for arrays' command channels at most one time-out in
    // all: the first wait starts the request's budget, and every later wait
    // ends at the same deadline (the copy wait's passes, which forget an
    // earlier time-out, start it again).
    std::chrono::steady_clock::time_point channelWaitDeadline(std::chrono::seconds timeout);

    // A walk over several arrays answers first the arrays it can answer
    // without waiting. While the request defers waits, an exchange that
    // would wait (for a channel another exchange holds, or on an array that
    // stays silent longer than SMIS_CommandCom::DEFER_SILENCE) is not made
    // and its array is noted as deferred; the walk drops what it built of
    // that array and builds it again at its end, waiting then as it needs.
    // Turning deferral off forgets the arrays noted.
    void deferWaits(bool on);
    bool defersWaits() const;
    void noteDeferred(const std::string& address);
    // Noted while the request defers waits (and not forgotten since).
    bool deferred(const std::string& address) const;
    // How many deferrals the request met in all: a walk compares the count
    // before and after building an array.
    unsigned deferrals() const;

    // The host's way to send the part of the answer written so far: a walk
    // that deferred arrays calls it before it builds them, so that what it
    // answered at once leaves before the wait. Set and called on the thread
    // that answers the request; an empty function clears it.
    void setSendSoFar(std::function<void()> send);
    static void sendCurrentSoFar();

    // The same for the current request; without one: the client never
    // leaves, the cancel event alone cancels, and no array is remembered.
    static bool currentClientGone();
    static bool currentCancelled();
    static bool waitCurrent(std::chrono::milliseconds timeout);
    static void noteCurrentTimedOut(const std::string& address);
    static bool currentTimedOut(const std::string& address);
    static void noteCurrentChannelBusy(const std::string& address);
    static bool currentChannelBusy(const std::string& address);
    static void forgetCurrentTimedOut(const std::string& address);
    static bool currentDefersWaits();
    static void noteCurrentDeferred(const std::string& address);
    static bool currentDeferred(const std::string& address);
    static void noteCurrentNotReadYet(const std::string& address);
    static std::string currentNotReadYet();
    // Without a request: time_point::max() (no budget).
    static std::chrono::steady_clock::time_point currentChannelWaitDeadline(std::chrono::seconds timeout);

    // True when the server's cancel event is set (false while none exists).
    static bool stopping();

    // Table images the request's views share (VELDARO_RefTable). Once a
    // request that only reads asks for it (the association requests do),
    // the first view it opens on an array keeps that array's image for the
    // rest of the request: the later views, of every provider the request
    // calls, read the same image without taking the table's mutex. The
    // array's status table and copy-session table are kept the same way
    // (SMIS_CMTAccess), each taken under its mutex once per request. Not
    // for a request that changes an array and refreshes its table.
    void shareTableImages();
    bool sharesTableImages() const;
    // What a sharing request keeps of an array.
    enum class Kept { IMAGE, STATUS_TABLE, COPY_SESSION_TABLE };
    // The record kept of that kind for the address (null: none), and
    // keeping one; the value is the keeper's own record.
    std::shared_ptr<void> kept(Kept kind, const std::string& address) const;
    void keep(Kept kind, const std::string& address, std::shared_ptr<void> value);
    // The image kept for the address, and keeping one (kind IMAGE).
    std::shared_ptr<void> tableImage(const std::string& address) const { return kept(Kept::IMAGE, address); }
    void keepTableImage(const std::string& address, std::shared_ptr<void> image)
    {
        keep(Kept::IMAGE, address, std::move(image));
    }
    // For the current request; nothing without one.
    static void shareCurrentTableImages();
    // The current request when it shares its tables, else null.
    static SMIS_RequestContext* currentSharing();

private:
    mutable std::mutex _lock;
    mutable std::condition_variable _changed;
    std::atomic<bool> _gone{false}; // set under _lock, so a waiter cannot miss it
    void _note(std::set<std::string>& addresses, const std::string& address);
    bool _has(const std::set<std::string>& addresses, const std::string& address) const;

    bool _shareImages = false;
    std::map<std::pair<Kept, std::string>, std::shared_ptr<void>> _kept;

    std::set<std::string> _timedOut;
    std::set<std::string> _channelBusy;
    std::function<void()> _sendSoFar;
    bool _deferWaits = false;
    std::set<std::string> _deferred;
    unsigned _deferrals = 0;
    std::string _notReadYet;
    bool _waitBudgetStarted = false;
    std::chrono::steady_clock::time_point _waitDeadline{};
    // The cancel event, opened at the first wait that needs it.
    mutable std::unique_ptr<smis::platform::NamedEvent> _cancel;
};

}  // namespace cimple
