// One destination's queue: a listener that keeps up gets everything, past
// the queue's bound too; a listener that comes back late gets what waited
// for it, in order; one that never comes back or takes nothing costs a
// bounded queue and a bounded wait, and what it could not take is dropped,
// counted and reported once.
#include "ListenerQueue.h"

#include "FreePort.h"
#include "HostileListener.h"

#include <LogCapture.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cimserver {
namespace {

using namespace std::chrono_literals;

ListenerQueue::Body body(const std::string& text)
{
    return std::make_shared<const std::string>(text);
}

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 10s)
{
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (pred())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return pred();
}

TEST(ListenerQueue, AListenerThatComesBackGetsWhatWaitedInOrder)
{
    const int port = free_port();
    DeliveryCounts counts;
    ListenerQueue queue("http://127.0.0.1:" + std::to_string(port) + "/in", DeliveryRetry{50, 100ms}, counts);
    for (const char* text : {"one", "two", "three"})
        queue.push(body(text));
    std::this_thread::sleep_for(400ms); // a few tries fail
    EXPECT_EQ(counts.delivered.load(), 0u);

    httplib::Server listener;
    std::mutex lock;
    std::vector<std::string> got;
    listener.Post("/in", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(lock);
        got.push_back(req.body);
        res.set_content("<CIM></CIM>", "application/xml");
    });
    ASSERT_TRUE(listener.bind_to_port("127.0.0.1", port));
    std::thread serving([&] { listener.listen_after_bind(); });
    EXPECT_TRUE(eventually([&] { return counts.delivered.load() == 3; }));
    listener.stop();
    serving.join();
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(counts.dropped.load(), 0u);
}

// Pushed three times the queue's bound at once, a listener that answers
// every delivery gets all of it in order, while the queue holds no more than
// its bound.
TEST(ListenerQueue, AListenerThatKeepsUpGetsEverythingPastTheBound)
{
    httplib::Server listener;
    std::mutex lock;
    std::vector<std::string> got;
    listener.Post("/in", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(lock);
        got.push_back(req.body.substr(0, req.body.find(' ')));
        res.set_content("<CIM></CIM>", "application/xml");
    });
    const int port = listener.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { listener.listen_after_bind(); });
    const std::string big(256u << 10, 'x');
    const std::size_t n = 3 * ListenerQueue::MAX_BYTES / big.size();
    std::vector<std::string> sent;
    DeliveryCounts counts;
    {
        ListenerQueue queue("http://127.0.0.1:" + std::to_string(port) + "/in", DeliveryRetry{}, counts);
        for (std::size_t i = 0; i < n; i++) {
            sent.push_back(std::to_string(i));
            queue.push(body(sent.back() + " " + big));
            ASSERT_LE(queue.waiting(), ListenerQueue::MAX_BYTES / big.size());
        }
        EXPECT_TRUE(eventually([&] { return counts.delivered.load() == n; }, 60s));
    }
    listener.stop();
    serving.join();
    EXPECT_EQ(counts.dropped.load(), 0u);
    EXPECT_EQ(got, sent);
}

// A listener that takes nothing (it never reads its delivery) is waited for
// no longer than the stall time; then the oldest waiting indications go,
// and the run of drops is logged once, with its count.
TEST(ListenerQueue, AListenerThatTakesNothingIsWaitedForAtMostTheStallTime)
{
    smis::test::LogCapture logs;
    test::HostileListener listener(test::HostileListener::Kind::never_read);
    DeliveryCounts counts;
    const std::string big(1u << 20, 'x');
    {
        ListenerQueue queue(listener.url(), DeliveryRetry{3, 30s, 60s}, counts);
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < ListenerQueue::MAX_BYTES / big.size() + 8; i++)
            queue.push(body(big));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, ListenerQueue::STALL_TIME - 1s);
        EXPECT_LT(waited, ListenerQueue::STALL_TIME + 20s);
        EXPECT_LE(queue.waiting(), ListenerQueue::MAX_BYTES / big.size());
        EXPECT_GE(counts.dropped.load(), 8u);
    }
    std::vector<std::string> told;
    for (const std::string& m : logs.logMessages(Pegasus::Logger::STANDARD_LOG))
        if (m.find("dropped") != std::string::npos)
            told.push_back(m);
    EXPECT_EQ(told, std::vector<std::string>{std::to_string(counts.dropped.load()) + " indication(s) for listener " +
                                             listener.url() +
                                             " dropped: its queue is full and the listener has taken nothing for 10 s"});
    EXPECT_EQ(counts.delivered.load(), 0u);
}

TEST(ListenerQueue, AListenerThatNeverComesBackCostsABoundedQueue)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(free_port());
    DeliveryCounts counts;
    std::atomic<int> failures{0};
    {
        ListenerQueue queue(url, DeliveryRetry{1, 50ms}, counts, [&](const std::string& failed) {
            EXPECT_EQ(failed, url);
            failures++;
        });
        const std::string big(4096, 'x');
        for (std::size_t i = 0; i < ListenerQueue::MAX_QUEUED + 10; i++)
            queue.push(body(big));
        EXPECT_LE(queue.waiting(), ListenerQueue::MAX_BYTES / big.size());
        EXPECT_GE(counts.dropped.load(), 10u);
        // The head is given up after its retry, and reported.
        EXPECT_TRUE(eventually([&] { return failures.load() >= 1; }));
    }
    EXPECT_EQ(counts.delivered.load(), 0u);
}

// A queue whose listener holds its delivery (here for up to a minute) ends
// at once with the queue, as the server's stop needs.
TEST(ListenerQueue, ADeliveryInProgressEndsWithTheQueue)
{
    for (auto kind : {test::HostileListener::Kind::trickle, test::HostileListener::Kind::never_read}) {
        test::HostileListener listener(kind);
        DeliveryCounts counts;
        auto queue = std::make_unique<ListenerQueue>(listener.url(), DeliveryRetry{3, 30s, 60s}, counts);
        queue->push(body("held"));
        ASSERT_TRUE(eventually([&] { return listener.connections() >= 1; }));
        std::this_thread::sleep_for(300ms); // the delivery is under way
        const auto start = std::chrono::steady_clock::now();
        queue.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(counts.delivered.load() + counts.dropped.load(), 0u);
    }
}

// A listener that fails every try is logged once, with the reason, however
// often it is tried.
TEST(ListenerQueue, TheFirstFailureOfADestinationIsLoggedOnceWithItsReason)
{
    smis::test::LogCapture logs;
    const std::string url = "http://127.0.0.1:" + std::to_string(free_port()) + "/in";
    DeliveryCounts counts;
    {
        ListenerQueue queue(url, DeliveryRetry{4, 20ms}, counts);
        queue.push(body("one"));
        queue.push(body("two"));
        ASSERT_TRUE(eventually([&] { return counts.dropped.load() == 2; }));
    }
    std::size_t told = 0;
    for (const std::string& m : logs.logMessages(Pegasus::Logger::STANDARD_LOG))
        if (m.find("indications for listener " + url + " are not delivered: not reached: Connection refused") == 0)
            told++;
    EXPECT_EQ(told, 1u);
}

} // namespace
} // namespace cimserver
