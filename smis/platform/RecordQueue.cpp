/*
 * The one receiving end and any number of senders share a State: create() registers it by name
 * through a weak reference, send() finds it and appends under its lock, and the receiving end's
 * destructor unregisters and closes it. Senders never wait; a bounded queue drops its oldest
 * records instead, counting them in runs that receive() ends.
 */
#include "RecordQueue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace smis::platform {

struct RecordQueue::State {
    explicit State(Bound b) : bound(b) {}
    mutable std::mutex lock;
    std::condition_variable arrived;
    std::deque<Record> records;
    std::size_t bytes = 0;  // of the records waiting
    bool open = true;
    const Bound bound;
    std::size_t dropping = 0;  // dropped in the run still going
    std::size_t dropped = 0;   // dropped in runs that ended, not yet taken
};

namespace {

struct Registry {
    std::mutex lock;
    // Weak references keep the registry from holding a queue alive, so only the receiving end and
    // senders in the middle of a send keep a State alive.
    std::map<std::string, std::weak_ptr<RecordQueue::State>> queues;
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every static queue end
    return *r;
}

std::shared_ptr<RecordQueue::State> find(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.queues.find(name);
    if (it == r.queues.end()) return nullptr;
    auto state = it->second.lock();
    // An entry whose State has died is pruned on lookup, so exists() turns false at once.
    if (!state) r.queues.erase(it);
    return state;
}

}  // namespace

RecordQueue::RecordQueue(std::string name, std::shared_ptr<State> state)
    : _name(std::move(name)), _state(std::move(state)) {}

std::unique_ptr<RecordQueue> RecordQueue::create(const std::string& name) { return create(name, Bound{}); }

std::unique_ptr<RecordQueue> RecordQueue::create(const std::string& name, Bound bound) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.queues.find(name);
    if (it != r.queues.end() && !it->second.expired()) return nullptr;
    auto state = std::make_shared<State>(bound);
    r.queues[name] = state;
    return std::unique_ptr<RecordQueue>(new RecordQueue(name, std::move(state)));
}

bool RecordQueue::exists(const std::string& name) { return find(name) != nullptr; }

RecordQueue::SendResult RecordQueue::send(const std::string& name, Record record) {
    if (!record) return SendResult::INVALID;
    auto state = find(name);
    if (!state) return SendResult::NO_QUEUE;
    std::deque<Record> dropped;  // freed once the lock is let go
    {
        std::lock_guard<std::mutex> g(state->lock);
        if (!state->open) return SendResult::NO_QUEUE;  // record freed on return
        // The oldest records make room; a record larger than the byte bound
        // waits alone.
        while (!state->records.empty() && (state->records.size() >= state->bound.records ||
                                           state->bytes + record.bytes > state->bound.bytes)) {
            // With a byte bound of 100, records of 60 and 30 waiting and a new one of 20 make 110:
            // the 60 goes, leaving 30 + 20 = 50, and each such drop adds to the run still going.
            state->bytes -= state->records.front().bytes;
            dropped.push_back(std::move(state->records.front()));
            state->records.pop_front();
            ++state->dropping;
        }
        state->bytes += record.bytes;
        state->records.push_back(std::move(record));
    }
    state->arrived.notify_one();
    return SendResult::SENT;
}

RecordQueue::~RecordQueue() {
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        auto it = r.queues.find(_name);
        if (it != r.queues.end() && it->second.lock() == _state) r.queues.erase(it);
    }
    std::deque<Record> left;
    {
        std::lock_guard<std::mutex> g(_state->lock);
        // A sender that found the State before the erase but locks it afterwards sees this and
        // returns NO_QUEUE rather than queueing into a closed queue.
        _state->open = false;
        left.swap(_state->records);
    }
    // left frees the records still queued
}

RecordQueue::Record RecordQueue::receive(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(_state->lock);
    // The predicate covers spurious wake-ups; on timeout an empty Record comes back and nothing
    // changes.
    if (!_state->arrived.wait_for(g, timeout, [this] { return !_state->records.empty(); })) return Record();
    Record r = std::move(_state->records.front());
    _state->records.pop_front();
    _state->bytes -= r.bytes;
    // A run of drops ends once both counts are at or below half the bound: with a bound of 10
    // records, 6 waiting keeps the run going, while 5 ends it and moves its count to dropped.
    if (_state->dropping != 0 && _state->records.size() <= _state->bound.records / 2 &&
        _state->bytes <= _state->bound.bytes / 2) {
        _state->dropped += _state->dropping;
        _state->dropping = 0;
    }
    return r;
}

std::size_t RecordQueue::pending() const {
    std::lock_guard<std::mutex> g(_state->lock);
    return _state->records.size();
}

std::size_t RecordQueue::pendingBytes() const {
    std::lock_guard<std::mutex> g(_state->lock);
    return _state->bytes;
}

std::size_t RecordQueue::takeEndedDrops() {
    std::lock_guard<std::mutex> g(_state->lock);
    return std::exchange(_state->dropped, 0);
}

std::size_t RecordQueue::takeAllDrops() {
    std::lock_guard<std::mutex> g(_state->lock);
    // Both counters reset, so a run still going is closed here and any later drop starts a new
    // run.
    return std::exchange(_state->dropped, 0) + std::exchange(_state->dropping, 0);
}

}  // namespace smis::platform
