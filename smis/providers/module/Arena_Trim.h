// The provider agent's thread that gives the allocator's free memory back
// once the process is quiet after large work (Idle_Trim decides when). Runs
// while the module's polling service is held (Polling_Lifetime::module()):
// from the first provider's load to the last one's unload.
#ifndef SMIS_PROVIDERS_ARENA_TRIM_H
#define SMIS_PROVIDERS_ARENA_TRIM_H

#include <condition_variable>
#include <mutex>
#include <thread>

namespace cimple {

class Arena_Trim {
public:
    Arena_Trim() = default;
    Arena_Trim(const Arena_Trim&) = delete;
    Arena_Trim& operator=(const Arena_Trim&) = delete;
    ~Arena_Trim();

    // Starts the thread; a second start changes nothing. Never throws.
    void start();
    // Stops and joins it. Never throws.
    void stop();

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace cimple

#endif
