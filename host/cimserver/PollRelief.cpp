/*
 * Hands the poll rounds between the poll thread and the relief thread through one atomic role. The
 * role is POLL_THREAD, ANSWERING while the poll thread answers, or RELIEF while the relief runs
 * the rounds. The poll thread calls begin() and end() around each answer it gives itself. In
 * watch(), the relief claims the rounds with a compare-and-swap from ANSWERING to RELIEF, so end()
 * losing that race sends the poll thread to take_back(). The relief sleeps on a timerfd and an
 * eventfd.
 */
#include "PollRelief.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace cimserver {

namespace {

timespec to_timespec(std::chrono::steady_clock::duration d)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    // Splits the duration into whole seconds and the remaining nanoseconds; for example, 1.5 s
    // gives {1, 500000000}.
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

void drain(int fd)
{
    std::uint64_t count;
    // One read of the 8-byte counter leaves the fd unreadable. The fds are non-blocking, so an
    // empty one is only a failed read, and just an interrupted read is repeated.
    while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

} // namespace

PollRelief::PollRelief(std::function<void()> rounds, std::chrono::milliseconds after)
    : _rounds(std::move(rounds)), _after(after)
{
    _timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    _wakeup = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_timer < 0 || _wakeup < 0) {
        const int error = errno;
        if (_timer >= 0)
            ::close(_timer);
        if (_wakeup >= 0)
            ::close(_wakeup);
        throw std::system_error(error, std::generic_category(), "poll relief");
    }
}

PollRelief::~PollRelief()
{
    stop();
    ::close(_timer);
    ::close(_wakeup);
}

void PollRelief::start()
{
    _stop.store(false);
    _thread = std::thread([this] { watch(); });
}

void PollRelief::stop()
{
    _stop.store(true);
    wake();
    if (_thread.joinable())
        _thread.join();
}

void PollRelief::begin()
{
    const auto now = Clock::now();
    _began.store(now.time_since_epoch().count());
    _role.store(ANSWERING);
    // Only this thread counts up; a reset by the relief that one count
    // overwrites costs a look at most.
    _begins.store(_begins.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The relief sets _asleep, then looks at the role once more before it
    // sleeps: one of the two sees the other's store.
    if (!_asleep.load())
        return;
    // Example: with after at 100 ms, DENSE begins within 100 ms of the window's start wake the
    // sleeping relief. A begin 100 ms or more after the start restarts the count.
    if (now - _window >= _after) {
        _window = now;
        _window_begins = 0;
    }
    if (++_window_begins >= DENSE) {
        // Answers come densely again: the relief's looks cost less.
        _window_begins = 0;
        wake();
        return;
    }
    set_timer(_after);
    _armed = true;
}

bool PollRelief::end()
{
    int answering = ANSWERING;
    // The exchange fails only when the relief swapped ANSWERING for RELIEF meanwhile. Either way,
    // the timer set for this answer is cleared.
    const bool kept = _role.compare_exchange_strong(answering, POLL_THREAD);
    if (_armed) {
        clear_timer();
        _armed = false;
    }
    return kept;
}

void PollRelief::take_back(const std::function<void()>& nudge)
{
    std::unique_lock lock(_mutex);
    _want_back.store(true);
    lock.unlock();
    nudge();
    lock.lock();
    // The relief stores POLL_THREAD under _mutex before notifying, so this predicate cannot miss
    // the hand-back.
    _returned.wait(lock, [this] { return _role.load() == POLL_THREAD; });
    _want_back.store(false);
}

void PollRelief::wake()
{
    const std::uint64_t one = 1;
    while (::write(_wakeup, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void PollRelief::set_timer(Clock::duration in)
{
    itimerspec spec{};
    spec.it_value = to_timespec(in);
    ::timerfd_settime(_timer, 0, &spec, nullptr);
}

void PollRelief::clear_timer()
{
    const itimerspec none{};
    ::timerfd_settime(_timer, 0, &none, nullptr);
}

void PollRelief::sleep(const Clock::time_point* until)
{
    pollfd fds[2] = {{_timer, POLLIN, 0}, {_wakeup, POLLIN, 0}};
    timespec left{};
    if (until) {
        const auto now = Clock::now();
        // A bound already passed becomes a zero timeout, so ppoll only checks the fds once.
        left = to_timespec(*until > now ? *until - now : Clock::duration::zero());
    }
    const int n = ::ppoll(fds, 2, until ? &left : nullptr, nullptr);
    if (n <= 0)
        return;
    if (fds[0].revents & POLLIN)
        drain(_timer);
    if (fds[1].revents & POLLIN)
        drain(_wakeup);
}

void PollRelief::watch()
{
    while (!_stop.load()) {
        const Clock::time_point began{Clock::duration(_began.load())};
        if (_role.load() == ANSWERING) {
            const auto due = began + _after;
            if (Clock::now() < due) {
                sleep(&due);
                continue;
            }
            int answering = ANSWERING;
            if (!_role.compare_exchange_strong(answering, RELIEF))
                continue; // it just finished
            _rounds();
            {
                std::lock_guard lock(_mutex);
                _role.store(POLL_THREAD);
            }
            _returned.notify_all();
            continue;
        }
        // exchange(0) both reads the begins since the last look and restarts their count for the
        // next one.
        if (_begins.exchange(0) >= DENSE) {
            const auto next = Clock::now() + _after;
            sleep(&next);
            continue;
        }
        // Answers come sparsely or not at all: each sets the timer from now
        // on, and the relief wakes only for one that lasts.
        _asleep.store(true);
        if (_role.load() != ANSWERING)
            sleep(nullptr);
        _asleep.store(false);
    }
}

} // namespace cimserver
