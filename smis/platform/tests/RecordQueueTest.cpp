// The in-process record queue: timed receive, order, ownership of records
// that are refused, dropped or still queued at removal (LeakSanitizer sees
// any record that is not freed), the bound, and one queue per name.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "RecordQueue.h"

using smis::platform::RecordQueue;
using namespace std::chrono_literals;

namespace {

RecordQueue::Record makeRecord(int value) {
    void* p = std::malloc(sizeof value);
    std::memcpy(p, &value, sizeof value);
    return RecordQueue::Record(p, sizeof value);
}

int valueOf(const RecordQueue::Record& r) {
    int v = 0;
    std::memcpy(&v, r.data.get(), sizeof v);
    return v;
}

}  // namespace

TEST(RecordQueueTest, ReceiveWithNothingQueuedGivesAnEmptyRecordAfterTheTimeout) {
    auto q = RecordQueue::create("rq-empty");
    ASSERT_TRUE(q);
    const auto start = std::chrono::steady_clock::now();
    RecordQueue::Record r = q->receive(50ms);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.bytes, 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
}

TEST(RecordQueueTest, RecordsArriveInOrderWithTheirSizes) {
    auto q = RecordQueue::create("rq-order");
    ASSERT_TRUE(q);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(RecordQueue::send("rq-order", makeRecord(i)), RecordQueue::SendResult::SENT);
    for (int i = 1; i <= 3; ++i) {
        RecordQueue::Record r = q->receive(10ms);
        ASSERT_TRUE(r);
        EXPECT_EQ(valueOf(r), i);
        EXPECT_EQ(r.bytes, sizeof(int));
    }
}

TEST(RecordQueueTest, AReceiverWaitingIsWokenBySendFromAnotherThread) {
    auto q = RecordQueue::create("rq-thread");
    ASSERT_TRUE(q);
    std::thread sender([] {
        std::this_thread::sleep_for(20ms);
        RecordQueue::send("rq-thread", makeRecord(7));
    });
    RecordQueue::Record r = q->receive(5000ms);
    sender.join();
    ASSERT_TRUE(r);
    EXPECT_EQ(valueOf(r), 7);
}

TEST(RecordQueueTest, SendWithoutAQueueFreesTheRecordAndReportsIt) {
    EXPECT_FALSE(RecordQueue::exists("rq-none"));
    EXPECT_EQ(RecordQueue::send("rq-none", makeRecord(1)), RecordQueue::SendResult::NO_QUEUE);
    EXPECT_EQ(RecordQueue::send("rq-none", RecordQueue::Record()), RecordQueue::SendResult::INVALID);
}

TEST(RecordQueueTest, RemovalFreesQueuedRecordsAndLaterSendsAreRefused) {
    {
        auto q = RecordQueue::create("rq-removed");
        ASSERT_TRUE(q);
        EXPECT_TRUE(RecordQueue::exists("rq-removed"));
        RecordQueue::send("rq-removed", makeRecord(1));
        RecordQueue::send("rq-removed", makeRecord(2));
        EXPECT_EQ(q->pending(), 2u);
    }
    EXPECT_FALSE(RecordQueue::exists("rq-removed"));
    EXPECT_EQ(RecordQueue::send("rq-removed", makeRecord(3)), RecordQueue::SendResult::NO_QUEUE);
}

TEST(RecordQueueTest, OneQueuePerNameUntilItIsRemoved) {
    auto first = RecordQueue::create("rq-unique");
    ASSERT_TRUE(first);
    EXPECT_FALSE(RecordQueue::create("rq-unique"));
    first.reset();
    auto second = RecordQueue::create("rq-unique");
    EXPECT_TRUE(second);
}

// A bounded queue drops its oldest records to take a new one, by record
// count and by bytes, and counts the drops by run: a run ends once the
// receiver has brought the queue down to half its bound.
TEST(RecordQueueTest, ABoundDropsTheOldestRecordsAndCountsEachRunOfDrops) {
    struct Case {
        const char* what;
        RecordQueue::Bound bound;
    } cases[] = {
        {"by records", {4, SIZE_MAX}},
        {"by bytes", {SIZE_MAX, 4 * sizeof(int)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = RecordQueue::create("rq-bound", c.bound);
        ASSERT_TRUE(q);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(RecordQueue::send("rq-bound", makeRecord(i)), RecordQueue::SendResult::SENT);
        EXPECT_EQ(q->takeAllDrops(), 0u) << "a full queue drops nothing";
        for (int i = 5; i <= 7; ++i) EXPECT_EQ(RecordQueue::send("rq-bound", makeRecord(i)), RecordQueue::SendResult::SENT);
        EXPECT_EQ(q->pending(), 4u);
        EXPECT_EQ(q->pendingBytes(), 4 * sizeof(int));

        // The run goes on until the queue is down to half its bound.
        EXPECT_EQ(valueOf(q->receive(10ms)), 4);
        EXPECT_EQ(q->takeEndedDrops(), 0u);
        for (int i : {8, 9}) RecordQueue::send("rq-bound", makeRecord(i));
        for (int i : {6, 7}) EXPECT_EQ(valueOf(q->receive(10ms)), i);
        EXPECT_EQ(q->takeEndedDrops(), 4u) << "1, 2, 3 and then 5 dropped in one run";
        EXPECT_EQ(q->takeEndedDrops(), 0u) << "taken once";

        // A second run is counted on its own; at removal the run still
        // going is taken whole.
        for (int i = 10; i <= 12; ++i) RecordQueue::send("rq-bound", makeRecord(i));
        EXPECT_EQ(q->takeEndedDrops(), 0u);
        EXPECT_EQ(q->takeAllDrops(), 1u);
        for (int i : {9, 10, 11, 12}) EXPECT_EQ(valueOf(q->receive(10ms)), i);
        EXPECT_EQ(q->pendingBytes(), 0u);
    }

    // A record larger than the byte bound waits alone.
    auto q = RecordQueue::create("rq-bound", {SIZE_MAX, 2});
    RecordQueue::send("rq-bound", makeRecord(1));
    RecordQueue::send("rq-bound", makeRecord(2));
    EXPECT_EQ(q->pending(), 1u);
    EXPECT_EQ(valueOf(q->receive(10ms)), 2);
}
