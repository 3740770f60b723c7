// The record of sessions whose statistics an array refused: asked again
// only once the statistics' lifetime is over, reported once per session.
#include "SMIS_RefusedStatistics.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace cimple {
namespace {

using Clock = SMIS_RefusedStatistics::Clock;
using std::chrono::seconds;

std::array<std::uint8_t, 240> session(char initiator)
{
    std::array<std::uint8_t, 240> request{};
    request[1] = 1;
    request[8] = static_cast<std::uint8_t>(initiator);
    return request;
}

TEST(SMIS_RefusedStatistics, ARefusalHoldsForTheLifetimeAndIsReportedOncePerSession)
{
    SMIS_RefusedStatistics refusals;
    const Clock::time_point t0 = Clock::now();
    const auto a = session('a'), b = session('b');

    EXPECT_FALSE(refusals.refused("10.0.0.1", a.data(), a.size(), 300, t0));
    EXPECT_TRUE(refusals.remember("10.0.0.1", a.data(), a.size(), t0));

    struct Case {
        const char* what;
        std::string address;
        const std::array<std::uint8_t, 240>& request;
        std::uint32_t lifetime;
        seconds after;
        bool refused;
    } cases[] = {
        {"within the lifetime", "10.0.0.1", a, 300, seconds(299), true},
        {"once it is over", "10.0.0.1", a, 300, seconds(300), false},
        {"a lifetime of 0 keeps nothing", "10.0.0.1", a, 0, seconds(0), false},
        {"another session", "10.0.0.1", b, 300, seconds(1), false},
        {"the same session of another array", "10.0.0.2", a, 300, seconds(1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusals.refused(c.address, c.request.data(), c.request.size(), c.lifetime, t0 + c.after),
                  c.refused)
            << c.what;

    // Refused again after its lifetime: remembered anew, not reported again.
    EXPECT_FALSE(refusals.remember("10.0.0.1", a.data(), a.size(), t0 + seconds(400)));
    EXPECT_TRUE(refusals.refused("10.0.0.1", a.data(), a.size(), 300, t0 + seconds(600)));
    EXPECT_TRUE(refusals.remember("10.0.0.1", b.data(), b.size(), t0 + seconds(400)));

    // A session not refused for a day is forgotten when another is recorded.
    const Clock::time_point later = t0 + seconds(400) + SMIS_RefusedStatistics::FORGET_AFTER + seconds(1);
    EXPECT_TRUE(refusals.remember("10.0.0.2", a.data(), a.size(), later));
    EXPECT_TRUE(refusals.remember("10.0.0.1", a.data(), a.size(), later));

    refusals.clear();
    EXPECT_FALSE(refusals.refused("10.0.0.1", a.data(), a.size(), 300, later));
}

}  // namespace
}  // namespace cimple
