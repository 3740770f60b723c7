// Password guessing from more addresses than the login throttle keeps an
// entry for: 4096 addresses guess once each, then 160 further ones guess on
// and on without waiting for the server's pace. The administrator on an
// address that never failed logs in at once meanwhile, within the tests'
// timing rule against a baseline taken before any guess.
#include "CimClient.h"
#include "LoopbackSource.h"
#include "ProbeBaseline.h"
#include "RawHttp.h"
#include "SimulatedServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace cimserver::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int TABLE = 4096;   // addresses the throttle keeps an entry for
constexpr int FURTHER = 160;  // guessers past them
const std::string ADMIN = "127.0.0.3";

std::string get_class(bool right)
{
    std::string r = RawHttp::request(
        "GetClass", CimClient::imethod("GetClass", CimClient::class_param("ClassName", "CIM_ManagedElement")));
    if (!right)
        r.replace(r.find(RIGHT_LOGIN), RIGHT_LOGIN.size(), WRONG_LOGIN);
    return r;
}

// One attempt from source; its status, 0 when none came within limit.
int attempt(const std::string& source, int port, bool right, std::chrono::milliseconds limit)
{
    const int fd = connect_from(source, port);
    if (fd < 0)
        return 0;
    RawHttp c(fd, true);
    HttpResponse r;
    if (!c.send(get_class(right)) || !c.read(r, limit))
        return 0;
    return r.status;
}

// The guessers' addresses: 127.1.0.0 on.
std::string guesser(int n)
{
    return loopback_address(0x10000u + static_cast<std::uint32_t>(n));
}

TEST(CimserverManyGuessers, TheAdministratorOnACleanAddressLogsInAtOnce)
{
    // A connection the server closes meanwhile must fail the write, not end
    // the test (TLS writes through the socket without MSG_NOSIGNAL).
    ::signal(SIGPIPE, SIG_IGN);
    SimulatedServer setup("small", {"--poll-interval", "3600"});
    const int port = setup.server.port();
    ProbeBaseline baseline;
    Clock::duration quiet{};
    for (int i = 0; i < 3; i++) {
        const auto start = Clock::now();
        ASSERT_EQ(attempt(ADMIN, port, true, 30s), 200);
        quiet = std::max(quiet, Clock::now() - start);
    }
    baseline.record("login", quiet);

    // The table fills: one wrong guess from each of 4096 addresses, each
    // answered at once (a first failure is free).
    std::atomic<int> next{0};
    std::atomic<int> unanswered{0};
    {
        std::vector<std::thread> fill;
        for (int t = 0; t < 8; t++)
            fill.emplace_back([&] {
                for (int n = next++; n < TABLE; n = next++)
                    if (attempt(guesser(n), port, false, 10s) != 401)
                        unanswered++;
            });
        for (auto& t : fill)
            t.join();
    }
    EXPECT_EQ(unanswered.load(), 0) << "first guesses of fresh addresses were not answered at once";

    // Further addresses guess on and on, each giving up after 0.3 s.
    std::atomic<bool> stop{false};
    std::atomic<int> guesses{0};
    std::vector<std::thread> guessers;
    for (int t = 0; t < FURTHER; t++)
        guessers.emplace_back([&, t] {
            while (!stop) {
                (void)attempt(guesser(TABLE + t), port, false, 300ms);
                guesses++;
            }
        });
    std::this_thread::sleep_for(2s);
    int in = 0;
    constexpr int LOGINS = 10;
    for (int i = 0; i < LOGINS; i++) {
        const auto start = Clock::now();
        const int status = attempt(ADMIN, port, true, 30s);
        const auto took = Clock::now() - start;
        if (status == 200 && took < baseline.bound("login"))
            in++;
        else
            std::printf("login %d: status %d after %lld ms\n", i, status,
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        std::this_thread::sleep_for(300ms);
    }
    stop = true;
    for (auto& t : guessers)
        t.join();
    std::printf("%d guesses from %d further addresses meanwhile\n", guesses.load(), FURTHER);
    EXPECT_GT(guesses.load(), FURTHER) << "the further guessers tried nothing";
    EXPECT_EQ(in, LOGINS) << "baseline " << std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count()
                          << " ms";
    EXPECT_EQ(setup.server.stop(), 0) << setup.server.output();
}

} // namespace
} // namespace cimserver::test
