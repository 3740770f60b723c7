// The relief of a poll thread that answers a request itself: quick answers
// keep the rounds where they are; a long one has the relief thread run them
// until the poll thread takes them back, after the relief had gone to sleep
// on an idle server too, and again on the next long one.
#include "PollRelief.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    PollRelief relief([&rounds] { rounds.run(); }, 100ms, 20ms);
    rounds.relief = &relief;
    relief.start();
    for (int i = 0; i < 50; i++) {
        relief.begin();
        EXPECT_TRUE(relief.end()) << i;
    }
    EXPECT_EQ(rounds.started, 0);
    // Long answers: at once after quick ones, and after the relief has
    // slept through an idle time.
    for (const auto idle : {0ms, 200ms}) {
        SCOPED_TRACE("idle " + std::to_string(idle.count()) + " ms");
        std::this_thread::sleep_for(idle);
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
    EXPECT_EQ(rounds.nudges, 2);
    relief.stop();
}

} // namespace
} // namespace cimserver
