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
// How the relief thread learns that an answer has lasted `after` depends on
// how densely answers come. A look wakes the relief thread on a processor
// that is likely idle, which on a virtual machine costs about what a small
// request does (some 35 µs); a timer set when an answer begins and cleared
// when it ends costs two system calls (some 3 µs) and wakes nobody unless the
// answer lasts. So while many answers begin between two looks (DENSE or
// more), the relief looks every `after`; otherwise it sleeps, each answer
// sets the timer, and an idle server, a lone request or a client that paces
// its requests costs no look at all.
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
    // Answers begun between two looks from which looking is cheaper than a
    // timer per answer.
    static constexpr unsigned DENSE = 12;

    // rounds: runs the poll rounds on the relief thread until wanted_back()
    // (or the server stops).
    PollRelief(std::function<void()> rounds, std::chrono::milliseconds after);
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
    // Sleeps until the timer fires, wake() is called or `until` passes
    // (none: no time bound).
    void sleep(const Clock::time_point* until);
    void wake();
    void set_timer(Clock::duration in);
    void clear_timer();

    std::function<void()> _rounds;
    const std::chrono::milliseconds _after;
    std::atomic<int> _role{POLL_THREAD};
    std::atomic<Clock::rep> _began{0};  // when the poll thread last began answering
    std::atomic<unsigned> _begins{0};   // answers begun since the relief's last look
    std::atomic<bool> _asleep{false};   // the relief sleeps: each answer sets the timer
    std::atomic<bool> _want_back{false};
    std::atomic<bool> _stop{false};
    // The poll thread's own: whether the timer is set for its answer, and
    // the answers begun since `_window` (to wake a sleeping relief once they
    // come densely).
    bool _armed = false;
    Clock::time_point _window{};
    unsigned _window_begins = 0;
    int _timer = -1; // timerfd the relief sleeps on
    int _wakeup = -1; // eventfd that wakes it at once
    std::mutex _mutex;
    std::condition_variable _returned; // the poll thread waits for its rounds on it
    std::thread _thread;
};

} // namespace cimserver

#endif
