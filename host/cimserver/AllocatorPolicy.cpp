/*
 * Fixes glibc's arena count and thresholds once, then times trims from the last large work, which
 * worked() records; tick() trims the arenas after TRIM_AFTER and, after POOL_KEPT, shrinks the
 * answer pool too.
 */
#include "AllocatorPolicy.h"

#include "AnswerBufferPool.h"

#include <malloc.h>

namespace cimserver {

void AllocatorPolicy::apply()
{
    ::mallopt(M_ARENA_MAX, ARENAS);
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(MMAP_THRESHOLD));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(TRIM_THRESHOLD));
}

void AllocatorPolicy::trim()
{
    ::malloc_trim(0);
}

void AllocatorPolicy::worked(bool large, Clock::time_point now)
{
    if (large) {
        _last_large = now;
        _trim_due = _pool_due = true;
    }
}

void AllocatorPolicy::tick(Clock::time_point now)
{
    const auto since = now - _last_large;
    // Checked first, so the buffers the pool frees are given back by the same trim.
    if (_pool_due && since >= POOL_KEPT) {
        AnswerBufferPool::server().trim(AnswerBufferPool::IDLE_BYTES);
        trim();
        _trim_due = _pool_due = false;
    } else if (_trim_due && since >= TRIM_AFTER) {
        trim();
        _trim_due = false;
    }
}

} // namespace cimserver
