#include "SMIS_MethodLock.h"

#include "TempInstallDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using cimple::SMIS_MethodLock;
using cimple::SMIS_MethodLockBusy;
using namespace std::chrono_literals;

// The callers of one array are bounded: past the bound a caller is refused
// at once, while another array's caller, and the holder's own nested lock,
// are not; a refused or finished caller gives its place back.
TEST(SMIS_MethodLock, CallersPastTheirArraysBoundAreRefusedAtOnceAndOthersAreNot)
{
    smis::test::TempInstallDir dir;
    SMIS_MethodLock::setWaitLimit(3);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> held;
    std::promise<bool> nestedTaken;
    std::thread holder([&] {
        SMIS_MethodLock lock("10.0.0.7");
        held.set_value();
        std::this_thread::sleep_for(300ms); // the waiters have their places
        try {
            SMIS_MethodLock nested("10.0.0.7");
            nestedTaken.set_value(true);
        } catch (...) {
            nestedTaken.set_value(false);
        }
        released.wait();
    });
    held.get_future().wait();
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([] { SMIS_MethodLock lock("10.0.0.7"); });
    std::this_thread::sleep_for(200ms);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(SMIS_MethodLock("10.0.0.7"), SMIS_MethodLockBusy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_NO_THROW(SMIS_MethodLock("10.0.0.8")) << "another array's caller was refused";
    EXPECT_TRUE(nestedTaken.get_future().get()) << "the holder was refused its own nested lock";

    release.set_value();
    holder.join();
    for (auto& t : waiters)
        t.join();
    EXPECT_NO_THROW(SMIS_MethodLock("10.0.0.7")) << "places were not given back";
    SMIS_MethodLock::setWaitLimit(SMIS_MethodLock::WAIT_LIMIT);
}

// All arrays' callers together are bounded too: with the bound taken by
// callers of several arrays, a caller of yet another array is refused at
// once; a nested lock on a thread takes no place more; places come back.
TEST(SMIS_MethodLock, CallersOfAllArraysTogetherAreBounded)
{
    smis::test::TempInstallDir dir;
    cimple::SMIS_ArrayWaiters::setLimit(2);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::promise<void>> held(2);
    std::promise<bool> nestedTaken;
    std::vector<std::thread> holders;
    for (int i = 0; i < 2; ++i)
        holders.emplace_back([&, i] {
            SMIS_MethodLock lock(i == 0 ? "10.0.0.1" : "10.0.0.2");
            if (i == 0) {
                try {
                    SMIS_MethodLock nested("10.0.0.1");
                    nestedTaken.set_value(true);
                } catch (...) {
                    nestedTaken.set_value(false);
                }
            }
            held[i].set_value();
            released.wait();
        });
    for (auto& h : held)
        h.get_future().wait();
    EXPECT_TRUE(nestedTaken.get_future().get()) << "a nested lock was refused";
    EXPECT_EQ(cimple::SMIS_ArrayWaiters::waiting(), 2u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(SMIS_MethodLock("10.0.0.3"), SMIS_MethodLockBusy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    release.set_value();
    for (auto& t : holders)
        t.join();
    EXPECT_EQ(cimple::SMIS_ArrayWaiters::waiting(), 0u);
    EXPECT_NO_THROW(SMIS_MethodLock("10.0.0.3")) << "places were not given back";
    cimple::SMIS_ArrayWaiters::setLimit(cimple::SMIS_ArrayWaiters::LIMIT);
}
