#include "SMIS_StaleRefresh.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using cimple::SMIS_StaleRefresh;
using namespace std::chrono_literals;

namespace {

constexpr const char* ARRAY = "10.0.0.5";
constexpr int FAILED = 1;

}  // namespace

// Only a change the array accepted marks: a method's failed refresh does,
// a refresh that only looked (a pre-check) or a polling task's does not;
// a success clears the mark.
TEST(SMIS_StaleRefresh, OnlyARefreshAfterAChangeMarksAndASuccessClears)
{
    SMIS_StaleRefresh stale;
    {
        const SMIS_StaleRefresh::LookScope looking;
        EXPECT_FALSE(SMIS_StaleRefresh::marksHere());
        stale.settle(ARRAY, SMIS_StaleRefresh::TABLE, FAILED, SMIS_StaleRefresh::marksHere());
    }
    EXPECT_FALSE(stale.marked(ARRAY, SMIS_StaleRefresh::TABLE)) << "a pre-check that failed marked the table";
    {
        const SMIS_StaleRefresh::PollingTaskScope task;
        stale.settle(ARRAY, SMIS_StaleRefresh::TABLE, FAILED, SMIS_StaleRefresh::marksHere());
    }
    EXPECT_FALSE(stale.marked(ARRAY, SMIS_StaleRefresh::TABLE));

    ASSERT_TRUE(SMIS_StaleRefresh::marksHere());
    stale.settle(ARRAY, SMIS_StaleRefresh::TABLE, FAILED, SMIS_StaleRefresh::marksHere());
    EXPECT_TRUE(stale.marked(ARRAY, SMIS_StaleRefresh::TABLE));
    EXPECT_FALSE(stale.marked(ARRAY, SMIS_StaleRefresh::COPY_SESSIONS));
    stale.settle(ARRAY, SMIS_StaleRefresh::TABLE, 0, false);
    EXPECT_FALSE(stale.marked(ARRAY, SMIS_StaleRefresh::TABLE));
}

// A watched array (a command went unanswered and may still be carried out)
// stays marked through successful refreshes until its watch has passed, and
// is offered for refresh again and again meanwhile.
TEST(SMIS_StaleRefresh, AWatchedMarkOutlivesSuccessesUntilItsWatchHasPassed)
{
    SMIS_StaleRefresh stale;
    stale.watch(ARRAY, SMIS_StaleRefresh::TABLE, 10min);
    const auto later = SMIS_StaleRefresh::Clock::now() + SMIS_StaleRefresh::FIRST_RETRY;
    for (int i = 0; i < 3; ++i) {
        stale.settle(ARRAY, SMIS_StaleRefresh::TABLE, 0, true);
        EXPECT_TRUE(stale.marked(ARRAY, SMIS_StaleRefresh::TABLE)) << "refresh " << i;
        EXPECT_EQ(stale.takeDue(later + i * SMIS_StaleRefresh::RETRY_CAP, [](auto&&...) { return true; }).size(), 1u)
            << "refresh " << i;
    }

    stale.watch(ARRAY, SMIS_StaleRefresh::COPY_SESSIONS, 1ms);
    std::this_thread::sleep_for(50ms);
    stale.settle(ARRAY, SMIS_StaleRefresh::COPY_SESSIONS, 0, true);
    EXPECT_FALSE(stale.marked(ARRAY, SMIS_StaleRefresh::COPY_SESSIONS));
}
