/*
 * Keeps emptied answer buffers for later answers under one mutex, bounded by the sum of their
 * capacities. give() appends at the back, take_kept() searches from the back, and trim() drops
 * from the front, so the buffers given back last are reused first and kept longest. clear() and
 * trim() move the dropped buffers into a local vector, so they are destroyed after the lock is
 * released.
 */
#include "AnswerBufferPool.h"

#include <iterator>

namespace cimserver {

AnswerBufferPool::AnswerBufferPool(std::size_t max_bytes) : _max_bytes(max_bytes) {}

AnswerBufferPool& AnswerBufferPool::server()
{
    static AnswerBufferPool pool(SERVER_BYTES);
    return pool;
}

AnswerText AnswerBufferPool::take(std::size_t capacity)
{
    AnswerText buffer = take_kept(capacity);
    buffer.reserve(capacity);
    return buffer;
}

AnswerText AnswerBufferPool::take_kept(std::size_t capacity)
{
    AnswerText buffer;
    std::lock_guard lock(_mutex);
    // Searching from the back hands out the most recently given buffer that fits, rather than an
    // older one.
    for (auto it = _buffers.rbegin(); it != _buffers.rend(); ++it) {
        if (it->capacity() < capacity)
            continue;
        buffer.swap(*it);
        _bytes -= buffer.capacity();
        _buffers.erase(std::next(it).base());
        break;
    }
    buffer.clear();
    return buffer;
}

void AnswerBufferPool::give(AnswerText& buffer, std::size_t part)
{
    AnswerText kept;
    kept.swap(buffer);
    const std::size_t capacity = kept.capacity();
    // With a part of 1 MiB, a buffer of 512 KiB or 5 MiB is freed here; one of 1 to 4 MiB is kept.
    if (capacity < part || capacity > 4 * part)
        return;
    kept.clear();
    std::lock_guard lock(_mutex);
    if (_bytes + capacity > _max_bytes)
        return; // freed once the lock is released (kept is destroyed after the guard)
    _bytes += capacity;
    _buffers.push_back(std::move(kept));
}

void AnswerBufferPool::clear()
{
    std::vector<AnswerText> freed;
    {
        std::lock_guard lock(_mutex);
        freed.swap(_buffers);
        _bytes = 0;
    }
}

void AnswerBufferPool::trim(std::size_t bytes)
{
    std::vector<AnswerText> freed;
    {
        std::lock_guard lock(_mutex);
        // The oldest go first: take() hands out the last given back.
        std::size_t drop = 0;
        while (drop < _buffers.size() && _bytes > bytes) {
            _bytes -= _buffers[drop].capacity();
            ++drop;
        }
        freed.assign(std::make_move_iterator(_buffers.begin()), std::make_move_iterator(_buffers.begin() + drop));
        _buffers.erase(_buffers.begin(), _buffers.begin() + drop);
    }
}

std::size_t AnswerBufferPool::kept() const
{
    std::lock_guard lock(_mutex);
    return _bytes;
}

} // namespace cimserver
