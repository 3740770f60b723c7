// The wait of a request for an array's first reading: it ends at the
// reading, at its deadline, at once when the client leaves, and does not
// begin without a place among the callers waiting on arrays.
#include "SMIS_FirstReading.h"

#include "SMIS_ArrayWaiters.h"
#include "SMIS_RequestContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using cimple::SMIS_ArrayWaiters;
using cimple::SMIS_FirstReading;
using cimple::SMIS_RequestContext;
using namespace std::chrono_literals;

namespace {

constexpr const char* ARRAY = "10.0.0.7";

struct Case {
    const char* what;
    std::function<void(SMIS_RequestContext&)> meanwhile; // 100 ms into the wait, from another thread
    std::chrono::milliseconds deadline;
    unsigned places;
    bool read;
    bool endsEarly; // well before the deadline
};

}  // namespace

TEST(SMIS_FirstReading, AWaitEndsAtTheReadingItsDeadlineTheClientsLeavingOrWithoutAPlace)
{
    const Case cases[] = {
        {"the reading settles", [](SMIS_RequestContext&) { SMIS_FirstReading::settle(ARRAY); }, 60000ms, 8, true,
         true},
        {"the service stops", [](SMIS_RequestContext&) { SMIS_FirstReading::settleAll(); }, 60000ms, 8, true, true},
        {"another array settles", [](SMIS_RequestContext&) { SMIS_FirstReading::settle("10.0.0.8"); }, 300ms, 8,
         false, false},
        {"the client leaves", [](SMIS_RequestContext& c) { c.clientLeft(); }, 60000ms, 8, false, true},
        {"no place to wait", nullptr, 60000ms, 0, false, true},
    };
    const unsigned limit = SMIS_ArrayWaiters::limit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SMIS_FirstReading::begin({ARRAY, "10.0.0.8"});
        ASSERT_TRUE(SMIS_FirstReading::pending(ARRAY));
        SMIS_ArrayWaiters::setLimit(c.places);
        SMIS_RequestContext context;
        SMIS_RequestContext::Scope scope(context);
        std::thread other([&] {
            std::this_thread::sleep_for(100ms);
            if (c.meanwhile)
                c.meanwhile(context);
        });
        const auto start = std::chrono::steady_clock::now();
        const bool read = SMIS_FirstReading::await(ARRAY, start + c.deadline);
        const auto took = std::chrono::steady_clock::now() - start;
        other.join();
        SMIS_ArrayWaiters::setLimit(limit);
        EXPECT_EQ(read, c.read);
        if (c.endsEarly)
            EXPECT_LT(took, c.deadline / 2) << "the wait ended on its cause, not at its deadline";
        else
            EXPECT_GE(took, c.deadline);
        EXPECT_EQ(SMIS_ArrayWaiters::waiting(), 0u) << "the place is given back";
        SMIS_FirstReading::settleAll();
    }
    // Nothing pending: no wait at all, whatever the deadline.
    EXPECT_TRUE(SMIS_FirstReading::await(ARRAY, std::chrono::steady_clock::now()));
    EXPECT_TRUE(SMIS_FirstReading::pendingArrays().empty());
}
