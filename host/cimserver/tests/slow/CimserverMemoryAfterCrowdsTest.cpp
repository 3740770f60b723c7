// Memory goes back after a crowd: on `max`, after a storm of 32 clients
// with enumerations, instance reads and a method, and after rounds of slow
// readers of the largest answer that leave, the server's resident memory
// is back within a bound of its resting size a minute later, while a
// monitoring client keeps asking small questions every two seconds.
#include "AllocatorPolicy.h"
#include "CimClient.h"
#include "RawHttp.h"
#include "SimulatedServer.h"
#include "SlowClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cimserver::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the server may hold a minute after a crowd beyond its resting size:
// the allocator's arenas keep up to their trim threshold free at their tops.
constexpr long SLACK_KIB = 48 * 1024;

struct Max {
    SimulatedServer setup{"max", {"--poll-interval", "3600"}};
    std::vector<std::pair<std::string, std::string>> requests;
    std::string volume_get;

    Max()
    {
        std::vector<std::string> addresses;
        for (size_t i = 0; i < setup.sim.arrayCount(); i++)
            addresses.push_back(setup.sim.address(i));
        CimserverProcess::wait_for_tables(setup.install.path(), addresses);
        CimClient client(setup.server.port());
        const auto volumes = instance_names(client, "VELDARO_StorageVolume");
        if (volumes.empty())
            return;
        volume_get = "<IPARAMVALUE NAME=\"InstanceName\">" + volumes.front() + "</IPARAMVALUE>";
        const std::string pool = "<INSTANCENAME CLASSNAME=\"VELDARO_PrimordialStoragePool\"><KEYBINDING "
                                 "NAME=\"InstanceID\"><KEYVALUE VALUETYPE=\"string\">VELDARO:PSP_" +
                                 addresses.front() + "</KEYVALUE></KEYBINDING></INSTANCENAME>";
        requests = {
            {"EnumerateInstances", CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", "VELDARO_StorageVolume"))},
            {"EnumerateInstances", CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", "VELDARO_DiskDrive"))},
            {"GetInstance", CimClient::imethod("GetInstance", volume_get)},
            {"GetAvailableExtents", CimClient::method("GetAvailableExtents", pool, "")},
            {"EnumerateInstanceNames", CimClient::imethod("EnumerateInstanceNames", CimClient::class_param("ClassName", "VELDARO_StorageHardwareID"))},
        };
    }
    long rss() const { return setup.server.rss_kib(); }

    // Every request once, one after the other, then the rest: the size a
    // server that has answered everything once keeps.
    long resting()
    {
        CimClient client(setup.server.port());
        for (const auto& [op, body] : requests) {
            CimReply r;
            client.call(op, body, r);
            EXPECT_EQ(r.http_status, 200) << op;
        }
        std::this_thread::sleep_for(AllocatorPolicy::POOL_KEPT + 5s);
        return rss();
    }

    // A minute of a small question every two seconds; the resident memory at
    // its end.
    long after_a_monitored_minute()
    {
        CimClient client(setup.server.port());
        for (const auto end = Clock::now() + 60s; Clock::now() < end;) {
            CimReply r;
            client.call("GetInstance", CimClient::imethod("GetInstance", volume_get), r);
            EXPECT_EQ(r.http_status, 200);
            std::this_thread::sleep_for(2s);
        }
        return rss();
    }
};

TEST(CimserverMemoryAfterCrowds, ResidentMemoryReturnsNearRestAfterAStormAndSlowReaders)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator replaces glibc's, whose arenas and trims are
    // what this test holds to its bound; scripts/test.sh runs it on the
    // default build.
    GTEST_SKIP() << "the address sanitizer's allocator replaces the one whose memory policy this test checks";
#endif
    without_quarantine();
    Max max;
    ASSERT_FALSE(max.requests.empty()) << "max serves no volume";
    const long rest = max.resting();

    // 32 clients, 10 requests each, all kinds mixed.
    std::atomic<long> peak{0};
    {
        std::atomic<int> failures{0};
        std::vector<std::thread> clients;
        for (int t = 0; t < 32; t++)
            clients.emplace_back([&, t] {
                CimClient client(max.setup.server.port());
                for (int i = 0; i < 10; i++) {
                    const auto& [op, body] = max.requests[static_cast<size_t>(t + i) % max.requests.size()];
                    CimReply r;
                    client.call(op, body, r);
                    if (r.http_status != 200)
                        failures++;
                    peak = std::max(peak.load(), max.rss());
                }
            });
        for (auto& c : clients)
            c.join();
        EXPECT_EQ(failures.load(), 0);
    }
    const long after_storm = max.after_a_monitored_minute();
    std::printf("storm: rest %ld KiB, peak %ld KiB, a minute later %ld KiB\n", rest, peak.load(), after_storm);
    EXPECT_LT(after_storm, rest + SLACK_KIB) << "rest " << rest << " KiB, peak " << peak.load() << " KiB";

    // Three rounds of 16 readers of the largest answer at 1 MiB/s for a few
    // seconds, who then leave.
    long readers_peak = 0;
    for (int round = 0; round < 3; round++) {
        std::vector<std::unique_ptr<SlowReader>> readers;
        for (int i = 0; i < 16; i++)
            readers.push_back(std::make_unique<SlowReader>(max.setup.server.port(),
                                                           enumeration_request("CIM_ConcreteDependency"), 1u << 20));
        for (const auto end = Clock::now() + 8s; Clock::now() < end;) {
            readers_peak = std::max(readers_peak, max.rss());
            std::this_thread::sleep_for(250ms);
        }
        std::size_t read = 0;
        for (auto& r : readers)
            read += r->bytes();
        EXPECT_GT(read, std::size_t(1) << 20) << "the readers got nothing: the test tried nothing";
    }
    const long after_readers = max.after_a_monitored_minute();
    std::printf("slow readers: peak %ld KiB, a minute later %ld KiB\n", readers_peak, after_readers);
    EXPECT_LT(after_readers, rest + SLACK_KIB) << "rest " << rest << " KiB, peak " << readers_peak << " KiB";
    EXPECT_EQ(max.setup.server.stop(), 0) << max.setup.server.output();
}

} // namespace
} // namespace cimserver::test
