// When the provider agent's arenas are trimmed: once, after large work, when
// the process has been quiet for the trim delay; never while it works, and
// never after only the small steady work of idle threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Idle_Trim.h"

namespace {

using cimple::Idle_Trim;

// A run of one-second samples: the CPU seconds used in each second; the
// seconds (from 1) at which a trim was answered.
std::vector<int> trims(const std::vector<double>& cpu_per_second)
{
    Idle_Trim policy;
    const auto start = Idle_Trim::Clock::now();
    double cpu = 0;
    policy.sample(Idle_Trim::Cpu(cpu), start);
    std::vector<int> at;
    for (std::size_t s = 0; s < cpu_per_second.size(); ++s) {
        cpu += cpu_per_second[s];
        if (policy.sample(Idle_Trim::Cpu(cpu), start + std::chrono::seconds(s + 1)))
            at.push_back(static_cast<int>(s + 1));
    }
    return at;
}

TEST(IdleTrim, TrimsOnceQuietAfterLargeWorkOnly)
{
    struct Case {
        std::string what;
        std::vector<double> cpu_per_second;
        std::vector<int> trims;
    } cases[] = {
        {"a burst of 3 CPU seconds, then quiet: once, 3 s after", {1.5, 1.5, 0, 0, 0, 0, 0, 0, 0, 0}, {5}},
        {"idle threads' steady 2 % of a core: never", std::vector<double>(120, 0.02), {}},
        {"small work (0.5 CPU s) then quiet: never", {0.5, 0, 0, 0, 0, 0, 0}, {}},
        {"busy throughout: not while it works", std::vector<double>(30, 0.8), {}},
        {"two bursts: once after each", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0}, {4, 9}},
        {"a pause shorter than the delay does not count", {2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0}, {10}},
        {"quiet with 5 % of a core from idle threads still trims", {2, 0.05, 0.05, 0.05, 0.05}, {4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trims(c.cpu_per_second), c.trims) << c.what;
}

} // namespace
