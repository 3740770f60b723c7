// How the server's allocator gives memory back. glibc's default lets a
// buffer's size raise the mmap threshold, so after the first large request
// bodies and answer parts every later one of their size comes from a
// worker's arena and stays there once freed: the process keeps hundreds of
// MiB after a burst. The thresholds are fixed instead: buffers up to a few
// parts come from the arenas and are reused hot while the server is busy
// (the answers' part buffers through their pool), larger ones are mapped on
// their own and returned when freed.
//
// The arenas are few: by default glibc gives every thread its own, up to
// eight per core, and the free memory at the top of a thread's arena (below
// the trim threshold) stays resident, since malloc_trim returns the free
// memory inside every arena but the top only of the main one. A crowd of
// workers thus kept a few MiB to tens of MiB each after every storm. With a
// handful of arenas shared by all threads and a lower trim threshold, what
// the tops keep is bounded by their product.
//
// Some seconds after the last large work the arenas give their free memory
// back, whether the server is idle or small requests go on (a monitored
// server is asked something every few seconds); after longer the pool frees
// its buffers too, all but a few parts' worth. The delay outlasts the
// pauses of clients that ask large answers every few seconds: memory a trim gave back is faulted in again
// page by page by the next answer, which on a virtual machine costs as much
// as making the answer.
#ifndef HOST_CIMSERVER_ALLOCATOR_POLICY_H
#define HOST_CIMSERVER_ALLOCATOR_POLICY_H

#include <chrono>
#include <cstddef>

namespace cimserver {

class AllocatorPolicy {
public:
    using Clock = std::chrono::steady_clock;

    // Arenas all threads share.
    static constexpr int ARENAS = 4;
    // Buffers of this size or more are mapped on their own.
    static constexpr std::size_t MMAP_THRESHOLD = std::size_t(4) << 20;
    // Free memory at the top of an arena beyond this goes back at once.
    static constexpr std::size_t TRIM_THRESHOLD = std::size_t(8) << 20;
    // Work that moved at least this many bytes makes a trim worth its cost.
    static constexpr std::size_t LARGE_WORK = std::size_t(1) << 20;
    // Time after the last large work before the arenas' free memory goes back.
    static constexpr std::chrono::seconds TRIM_AFTER{15};
    // Time after it before the answers' kept part buffers beyond a few go back
    // as well.
    static constexpr std::chrono::seconds POOL_KEPT{30};

    // Once at start-up, before the threads start.
    static void apply();
    // Gives the free memory of every arena back to the system.
    static void trim();

    // Work was done; large: it moved at least LARGE_WORK bytes.
    void worked(bool large, Clock::time_point now);
    // Called regularly (at least once a second), busy or idle: trims once
    // the last large work is long enough ago.
    void tick(Clock::time_point now);

private:
    Clock::time_point _last_large = Clock::now();
    bool _trim_due = false; // large work was done since the last trim
    bool _pool_due = false; // the pool may hold buffers since it was last emptied
};

} // namespace cimserver

#endif
