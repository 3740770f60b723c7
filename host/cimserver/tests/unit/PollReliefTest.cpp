// The relief of a poll thread that answers a request itself: quick answers
// keep the rounds where they are; a long one has the relief thread run them
// until the poll thread takes them back, whether the relief was looking or
// sleeping on a timer, and again on the next long one.
#include "PollRelief.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <thread>

namespace cimserver {
namespace {

using namespace std::chrono_literals;

// Rounds that only note they run, on which thread, until asked back.
struct Rounds {
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    std::atomic<int> nudges{0};
    std::thread::id thread;
    PollRelief* relief = nullptr;

    void run()
    {
        thread = std::this_thread::get_id();
        ++started;
        ++running;
        while (!relief->wanted_back())
            std::this_thread::sleep_for(1ms);
        --running;
    }
};

// True once pred holds, within a bound far beyond any relief's delay here.
template <typename Pred>
bool within(Pred pred)
{
    for (const auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(1ms))
        if (pred())
            return true;
    return false;
}

TEST(PollRelief, QuickAnswersKeepTheRoundsAndALongOneIsRelievedUntilTakenBack)
{
    Rounds rounds;
    PollRelief relief([&rounds] { rounds.run(); }, 100ms);
    rounds.relief = &relief;
    relief.start();
    for (int i = 0; i < 50; i++) {
        relief.begin();
        EXPECT_TRUE(relief.end()) << i;
    }
    EXPECT_EQ(rounds.started, 0);
    // Long answers: at once after quick ones; after the relief has slept
    // through an idle time; after quick answers far apart (each set the
    // timer and cleared it); and after quick ones back to back that woke the
    // sleeping relief to look again.
    const auto quick = [&relief](int n, std::chrono::milliseconds apart) {
        for (int i = 0; i < n; i++) {
            std::this_thread::sleep_for(apart);
            relief.begin();
            EXPECT_TRUE(relief.end()) << i;
        }
    };
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"at once", [] {}},
        {"after an idle time", [] { std::this_thread::sleep_for(200ms); }},
        {"after quick answers far apart", [&] { quick(5, 20ms); }},
        {"after quick answers back to back", [&] {
             std::this_thread::sleep_for(200ms);
             quick(3 * PollRelief::DENSE, 0ms);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const int before = rounds.started;
        relief.begin();
        ASSERT_TRUE(within([&] { return rounds.running == 1; }));
        EXPECT_EQ(rounds.started, before + 1);
        EXPECT_NE(rounds.thread, std::this_thread::get_id());
        EXPECT_FALSE(relief.end());
        relief.take_back([&rounds] { ++rounds.nudges; });
        EXPECT_EQ(rounds.running, 0) << "the rounds were given back while the relief still ran them";
        EXPECT_FALSE(relief.wanted_back());
        // Back on the poll thread: a quick answer keeps them again.
        relief.begin();
        EXPECT_TRUE(relief.end());
        EXPECT_EQ(rounds.started, before + 1);
    }
    EXPECT_EQ(rounds.nudges, static_cast<int>(std::size(cases)));
    relief.stop();
}

} // namespace
} // namespace cimserver
