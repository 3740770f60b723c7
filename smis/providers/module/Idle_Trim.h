// When the provider agent's allocator should give its free memory back.
//
// OpenPegasus serves the module's requests on a pool of a few hundred
// threads, and glibc gives them up to eight arenas a core: after a burst of
// concurrent clients, each arena keeps the free memory of the requests it
// served, and the agent's RSS climbs from burst to burst while the bytes in
// use stay flat. The agent offers no hook of its own, so the decision is
// made from the process's CPU time, sampled about once a second: a sample
// that used more than QUIET_SHARE of a core is busy and its CPU time counts
// as work; once busy samples have used LARGE_WORK since the last trim and
// none has come for TRIM_AFTER, the arenas' free memory goes back
// (malloc_trim). The steady small work of idle threads never adds up to a
// trim. The allocator's thresholds are the host's
// and stay as it set them.
#ifndef SMIS_PROVIDERS_IDLE_TRIM_H
#define SMIS_PROVIDERS_IDLE_TRIM_H

#include <chrono>

namespace cimple {

class Idle_Trim {
public:
    using Clock = std::chrono::steady_clock;
    using Cpu = std::chrono::duration<double>;

    // CPU time that makes a trim worth its cost.
    static constexpr Cpu LARGE_WORK{1.0};
    // How long the process must have been quiet.
    static constexpr std::chrono::seconds TRIM_AFTER{3};
    // Quiet: less than this share of one core between two samples (the
    // polling service's and the agent's own idle threads stay below it).
    static constexpr double QUIET_SHARE = 0.1;

    // One sample: the process's CPU time so far, at now. True when the
    // arenas should be trimmed now (the trim is then taken as done).
    bool sample(Cpu cpu, Clock::time_point now);

private:
    bool _started = false;
    Cpu _last_cpu{0};               // CPU time at the last sample
    Clock::time_point _last{};      // when it was taken
    Cpu _work{0};                   // busy samples' CPU time since the last trim
    Clock::time_point _quiet_since{}; // the last busy sample (or the first)
};

} // namespace cimple

#endif
