#include "LoginThrottle.h"

#include <gtest/gtest.h>

#include <string>

namespace cimserver {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

constexpr auto DELAY = 100ms;

// Turns of one address: free until its third failure, then one per delay
// whatever the logins hold, none beyond the longest wait, and forgotten
// after a quiet minute; another address is never held back meanwhile.
TEST(LoginThrottle, AnAddressThatFailedWaitsForATurnPerDelay)
{
    LoginThrottle t(DELAY);
    const auto now = Clock::now();
    for (unsigned i = 0; i < LoginThrottle::FREE_FAILURES; i++) {
        EXPECT_EQ(t.turn("a", now), now) << i;
        t.failed("a", now);
    }
    // Attempts in at once, right or wrong (no failure counted for them),
    // are checked one per delay.
    for (int i = 1; i <= 5; i++)
        EXPECT_EQ(t.turn("a", now), now + i * DELAY) << i;
    EXPECT_EQ(t.turn("b", now), now);
    // The queue reaches the longest wait: later attempts are not checked.
    while (t.turn("a", now) != Clock::time_point::max())
        ;
    EXPECT_EQ(t.turn("a", now + 20s) , now + 20s) << "the queue drained";
    // A quiet minute after the last failure the address is free again.
    EXPECT_EQ(t.turn("a", now + 61s), now + 61s);
    t.failed("a", now + 61s);
    EXPECT_EQ(t.turn("a", now + 61s), now + 61s);
}

// Failures from everywhere past the total: every address that failed at
// all shares one schedule of a turn per tenth of the delay, addresses that
// never failed are not held back, and addresses past the table share one
// entry.
TEST(LoginThrottle, FailuresFromEverywhereShareOneSchedule)
{
    LoginThrottle t(DELAY);
    const auto now = Clock::now();
    for (unsigned i = 0; i < LoginThrottle::FREE_FAILURES_IN_ALL; i++)
        t.failed("addr" + std::to_string(i), now);
    EXPECT_EQ(t.turn("addr1", now), now + DELAY / 10);
    EXPECT_EQ(t.turn("addr2", now), now + 2 * DELAY / 10);
    EXPECT_EQ(t.turn("never-failed", now), now);

    LoginThrottle full(DELAY);
    for (std::size_t i = 0; i < LoginThrottle::ADDRESSES; i++)
        full.failed("f" + std::to_string(i), now);
    for (unsigned i = 0; i < LoginThrottle::FREE_FAILURES; i++)
        full.failed("newcomer" + std::to_string(i), now);
    // Three newcomers' failures made the shared entry's: every address past
    // the table that failed waits for the entry's turn (and the shared
    // schedule's), an address that never failed does not.
    EXPECT_GE(full.turn("newcomer0", now), now + DELAY);
    EXPECT_EQ(full.turn("never-failed", now), now);
    EXPECT_EQ(full.turn("never-failed", now), now);
    full.failed("one-more", now);
    EXPECT_GE(full.turn("one-more", now), now + DELAY);
    // Addresses of a guesser past the table are forgotten after a quiet
    // minute like the others.
    EXPECT_EQ(full.turn("newcomer1", now + 61s), now + 61s);
}

// However many addresses have guessed, past the table and past the list of
// the further ones (the oldest go), an address that never failed is checked
// at once and the guessers past the table keep sharing one entry.
TEST(LoginThrottle, GuessersPastEveryBoundNeverHoldACleanAddress)
{
    LoginThrottle t(DELAY);
    auto now = Clock::now();
    const std::size_t guessers = LoginThrottle::ADDRESSES + LoginThrottle::OVERFLOW_ADDRESSES + 1000;
    for (std::size_t i = 0; i < guessers; i++) {
        if (i % 1000 == 0)
            now += 1ms;
        t.failed("g" + std::to_string(i), now);
    }
    EXPECT_EQ(t.turn("admin", now), now);
    t.failed("late-guesser", now);
    EXPECT_GT(t.turn("late-guesser", now), now);
    EXPECT_GT(t.turn("g" + std::to_string(guessers - 1), now), now);
}

} // namespace
} // namespace cimserver
