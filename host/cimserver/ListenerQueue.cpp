/*
 * Keeps the export bodies bound for one listener in a FIFO that its own thread delivers. push
 * appends under the lock and wakes run, which posts the front body with the lock released; run
 * then takes the lock again and pops the body on success or once the retries run out. When the
 * queue passes its count or byte bound, push waits while the listener keeps up and otherwise drops
 * the oldest body not in delivery. clear bumps a generation so that a delivery begun before it
 * cannot pop a newer front. retire ends waits at once through the eventfd that post polls as its
 * abort descriptor.
 */
#include "ListenerQueue.h"

#include "ListenerExchange.h"

#include <Pegasus/Logger.h>

#include <sys/eventfd.h>
#include <unistd.h>

namespace cimserver {

namespace {

void log_warning(const std::string& text)
{
    Pegasus::Logger::put(Pegasus::Logger::STANDARD_LOG, "cimserver", Pegasus::Logger::WARNING, text.c_str());
}

} // namespace

ListenerQueue::ListenerQueue(std::string url, DeliveryRetry retry, DeliveryCounts& counts, Failed failed,
                             std::shared_ptr<const ListenerTls> tls)
    : _url(std::move(url)), _retry(retry), _counts(counts), _failed(std::move(failed)), _tls(std::move(tls)),
      _abort(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // The thread starts in the constructor's body, after every member that run reads has been
    // initialised.
    _thread = std::thread([this] { run(); });
}

ListenerQueue::~ListenerQueue()
{
    // retire makes run leave its loop and aborts any post in progress, so join does not wait out a
    // delivery's whole limit.
    retire();
    _thread.join();
    if (_abort >= 0)
        ::close(_abort);
}

void ListenerQueue::push(Body body)
{
    if (!body)
        return;
    {
        std::unique_lock<std::mutex> g(_lock);
        for (;;) {
            if (_stopping)
                return;
            // The head may be in delivery: it stays, so a body larger than
            // the bound still goes once nothing else waits.
            if (fits(body) || _queue.size() <= 1)
                break;
            const auto now = std::chrono::steady_clock::now();
            // While deliveries do not fail and the listener took something within STALL_TIME, the
            // producer waits for room instead of dropping. The wait ends at the stall point at the
            // latest, after which the drop branch is taken.
            if (keeping_up(now)) {
                _room.wait_until(g, _progress_at + STALL_TIME);
                continue;
            }
            // The second entry is the oldest body that cannot be in delivery; the head stays.
            auto victim = std::next(_queue.begin());
            _bytes -= (*victim)->size();
            _queue.erase(victim);
            drop(_failures > 0 ? "its queue is full and its deliveries fail"
                               : "its queue is full and the listener has taken nothing for " +
                                     std::to_string(STALL_TIME.count()) + " s");
        }
        // Without this reset, a queue that sat idle for an hour would look stalled on its first
        // push and drop at once.
        if (_queue.empty())
            _progress_at = std::chrono::steady_clock::now(); // nothing waited for it until now
        _bytes += body->size();
        _queue.push_back(std::move(body));
    }
    _wake.notify_all();
}

bool ListenerQueue::fits(const Body& body) const
{
    return _queue.size() < MAX_QUEUED && _bytes + body->size() <= MAX_BYTES;
}

bool ListenerQueue::keeping_up(std::chrono::steady_clock::time_point now) const
{
    return _failures == 0 && now - _progress_at < STALL_TIME;
}

void ListenerQueue::clear()
{
    std::lock_guard<std::mutex> g(_lock);
    _queue.clear();
    _bytes = 0;
    // A delivery that began before the clear sees a different generation and leaves the new front
    // and the failure count alone.
    _generation++;
    _room.notify_all();
}

void ListenerQueue::retire()
{
    {
        std::lock_guard<std::mutex> g(_lock);
        _stopping = true;
    }
    _room.notify_all();
    // The delivery in progress sees it at once, whatever it waits for.
    if (_abort >= 0) {
        const eventfd_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(_abort, &one, sizeof one);
    }
    _wake.notify_all();
}

std::size_t ListenerQueue::waiting() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _queue.size();
}

void ListenerQueue::drop(const std::string& why)
{
    _counts.dropped.fetch_add(1);
    // Each drop is counted, but only the first reason of a run is kept; end_episode reports it
    // with the count.
    if (_episode_drops++ == 0)
        _episode_why = why;
}

// One line for a run of drops, however long: a listener that is gone for
// good does not fill the log.
void ListenerQueue::end_episode()
{
    if (_episode_drops == 0)
        return;
    log_warning(std::to_string(_episode_drops) + " indication(s) for listener " + _url + " dropped: " + _episode_why);
    _episode_drops = 0;
}

void ListenerQueue::run()
{
    std::unique_lock<std::mutex> g(_lock);
    for (;;) {
        _wake.wait(g, [this] { return _stopping || !_queue.empty(); });
        if (_stopping)
            break;
        // The post runs without the lock so that push, clear and waiting are not held up for the
        // whole delivery limit.
        Body head = _queue.front();
        const unsigned long long generation = _generation;
        g.unlock();
        const ListenerExchange::Outcome outcome =
            ListenerExchange::post(_url, *head, _tls.get(), _abort, _retry.limit);
        const bool ok = outcome.delivered;
        bool gave_up = false;
        g.lock();
        if (outcome.aborted)
            break; // retired: what waits is dropped
        // The flag is set once and no method here clears it, so only the first failed delivery is
        // logged this way; later failures show up as drops.
        if (!ok && !_failure_logged) {
            _failure_logged = true;
            log_warning("indications for listener " + _url + " are not delivered: " + outcome.why +
                        (outcome.untrusted && !outcome.wrong_name
                             ? " (--export-ssl-trust-store names the certificates to trust)"
                             : ""));
        }
        const bool still_head = generation == _generation && !_queue.empty() && _queue.front() == head;
        if (ok) {
            _counts.delivered.fetch_add(1);
            _failures = 0;
            _progress_at = std::chrono::steady_clock::now();
            end_episode();
        } else if (still_head && ++_failures > _retry.attempts) {
            drop("the listener did not take it after " + std::to_string(_failures) + " tries (" + outcome.why + ")");
            _failures = 0;
            gave_up = true;
        }
        if (still_head && (ok || gave_up)) {
            _bytes -= head->size();
            _queue.pop_front();
        }
        // When the head was cleared away, its failures are not held against the next body.
        if (!still_head)
            _failures = 0;
        // Wakes push, which may be waiting for room or for progress.
        _room.notify_all();
        // The callback runs without the lock so that it can call back into the queue; after it,
        // the next body is tried without waiting out the retry interval.
        if (gave_up && _failed && !_stopping) {
            g.unlock();
            _failed(_url);
            g.lock();
        } else if (!ok && still_head) {
            // Waits the retry interval before trying the same head again; only retire cuts the
            // wait short.
            _wake.wait_for(g, _retry.interval, [this] { return _stopping; });
        }
    }
    end_episode();
    _finished.store(true);
}

} // namespace cimserver
