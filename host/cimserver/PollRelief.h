// The poll thread answers a request itself when no other waits for a
// worker: that saves the hand-off (a wake-up of a worker, and its sleep
// again), most of what a small request costs. But while it answers, it reads,
// sends and accepts for nobody, and a request may turn out to take long or to
// wait (on an array, or on a client that does not read). So a relief thread
// watches: once the poll thread has been answering for `after`, the relief
// thread takes the poll rounds over, and gives them back when the poll thread
// has finished and asks for them. At most one thread runs the rounds at a
// time; they are handed over only between two rounds.
//
//   poll thread                               relief thread
//   begin();  ... answers ...                 (after `after`: rounds(), until
//   if (!end()) {  // the relief took over     wanted_back(), then returns)
//       ... returns the request as a worker would ...
//       take_back(nudge);
//   }
//
// While requests come, the relief thread looks every `after`; once none has
// been answered in the poll thread for `watch`, it sleeps until the next one
// begins (which wakes it), so an idle server costs nothing. A look wakes the
// relief thread on a processor that is likely idle, which on a virtual
// machine costs about what a small request does: `watch` is a few looks, so
// that requests that follow close on each other keep it awake, and a lone
// request (a polling client's) costs a few looks, not hundreds.
#ifndef HOST_CIMSERVER_POLL_RELIEF_H
#define HOST_CIMSERVER_POLL_RELIEF_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace cimserver {

class PollRelief {
public:
    // rounds: runs the poll rounds on the relief thread until wanted_back()
    // (or the server stops).
    PollRelief(std::function<void()> rounds, std::chrono::milliseconds after,
               std::chrono::milliseconds watch = std::chrono::milliseconds(30));
    ~PollRelief();
    PollRelief(const PollRelief&) = delete;
    PollRelief& operator=(const PollRelief&) = delete;

    void start();
    // Ends the relief thread; rounds it runs must end on their own (the
    // server stopping ends them).
    void stop();

    // The poll thread begins answering a request itself.
    void begin();
    // It has answered: true when it still holds the rounds, false when the
    // relief thread took them meanwhile.
    bool end();
    // After end() was false: asks for the rounds back, nudge() waking the
    // relief's rounds, and waits until they are back.
    void take_back(const std::function<void()>& nudge);
    // Asked by the rounds on the relief thread between two rounds.
    bool wanted_back() const { return _want_back.load(); }

private:
    enum Role : int { POLL_THREAD, ANSWERING, RELIEF };
    using Clock = std::chrono::steady_clock;
    void watch();

    std::function<void()> _rounds;
    const std::chrono::milliseconds _after;
    const std::chrono::milliseconds _watch;
    std::atomic<int> _role{POLL_THREAD};
    std::atomic<Clock::rep> _began{0}; // when the poll thread last began answering
    std::atomic<bool> _asleep{false};  // the relief sleeps until the next begin()
    std::atomic<bool> _want_back{false};
    std::mutex _mutex;
    std::condition_variable _called;   // the relief thread waits on it
    std::condition_variable _returned; // the poll thread waits for its rounds on it
    bool _stop = false;                // under _mutex
    std::thread _thread;
};

} // namespace cimserver

#endif
