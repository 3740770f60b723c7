#include "Idle_Trim.h"

namespace cimple {

bool Idle_Trim::sample(Cpu cpu, Clock::time_point now)
{
    if (!_started) {
        _started = true;
        _last_cpu = cpu;
        _last = _quiet_since = now;
        return false;
    }
    const Cpu used = cpu - _last_cpu;
    const auto elapsed = std::chrono::duration_cast<Cpu>(now - _last);
    _last_cpu = cpu;
    _last = now;
    if (used > Cpu(QUIET_SHARE * elapsed.count())) {
        // Busy since the last sample: its CPU counts as work, and the quiet
        // spell begins again.
        _work += used;
        _quiet_since = now;
        return false;
    }
    if (now - _quiet_since < TRIM_AFTER || _work < LARGE_WORK)
        return false;
    _work = Cpu(0);
    return true;
}

} // namespace cimple
