/*
 * Starts one simulator process from the "coverage" scenario for the whole suite and drives its
 * arrays over TLS with ProtocolClient, arming faults and changing the model through the control
 * socket. The checks cover what reaches the wire, the model and the request log. Because every
 * test shares the process, SetUp clears the faults of both arrays first, and faults are mostly
 * armed with count 1 so they strike a single exchange. The suite passes only if the process exits
 * with status 0 at teardown.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "ArraysimProcess.hpp"
#include "ProtocolClient.hpp"

using namespace arraysim;
using arraysim::test::Exchange;
using arraysim::test::ProtocolClient;
using Json = nlohmann::json;

namespace {

// Builds a 16-byte parameter block, writing mode at offset 0 and id at offset 2 through le16.
Bytes sessionListParams(std::uint16_t mode, std::uint16_t id) {
    WireBytes w(16);
    w.le16(0, mode);
    w.le16(2, id);
    return w.take();
}

// Parameters sent with 0x4024 here and in exchangeUntil; the request log test expects them logged
// as hex 0001000004.
const Bytes kTable4{0, 1, 0, 0, 4};

class ArraysimService : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::signal(SIGPIPE, SIG_IGN);  // the array may close while the client writes
        sim_ = std::make_unique<testsupport::ArraysimProcess>("coverage");
    }
    static void TearDownTestSuite() {
        // A clean exit also means the sanitizers found nothing in the simulator.
        EXPECT_EQ(sim_->stop(), 0) << sim_->output();
        sim_.reset();
    }
    void SetUp() override {
        // A fault left armed by an earlier test whose assertion failed would otherwise strike
        // here.
        ASSERT_TRUE(sim_->clearFaults(0));
        ASSERT_TRUE(sim_->clearFaults(1));
    }
    ProtocolClient client(std::size_t array = 0, int timeout = 5) const {
        return ProtocolClient(sim_->address(array), sim_->port(array), timeout);
    }
    // An exchange with array 0, tried again for up to five seconds while
    // `again` holds: the listener closes and opens again within a moment
    // of a refusal fault being armed or cleared.
    Exchange exchangeUntil(int timeout, std::uint16_t code, const std::function<bool(const Exchange&)>& again) const {
        Exchange x = client(0, timeout).run(code, kTable4);
        // At most 100 retries 50 ms apart, the five seconds of the comment above. The last
        // exchange is returned even if again still holds, so the caller's assertion reports it.
        for (int i = 0; again(x) && i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            x = client(0, timeout).run(code, kTable4);
        }
        return x;
    }
    static std::unique_ptr<testsupport::ArraysimProcess> sim_;
};

std::unique_ptr<testsupport::ArraysimProcess> ArraysimService::sim_;

}  // namespace

TEST_F(ArraysimService, ServesEveryArrayWithALeafSignedByAnUnsentCa) {
    ASSERT_EQ(sim_->arrayCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Each array answers with the CA left out of the chain, hence result 20. The first reply
        // parameter tells the arrays apart: 32 for array 0, 64 for array 1.
        Exchange x = client(i).run(0x0010);
        ASSERT_EQ(x.failure, "");
        EXPECT_EQ(x.verifyResult, 20);  // issuer not available locally
        EXPECT_EQ(x.commonName.rfind("KESTRIS_VORPAK", 0), 0u);
        EXPECT_EQ(x.echoed, 0x0010);
        EXPECT_EQ(x.params.at(0), i == 0 ? 32 : 64);
    }
}

TEST_F(ArraysimService, OpensslClientShowsTheLeafCertificateAndItsCommonName) {
    const std::string cmd = "openssl s_client -connect " + sim_->address(0) + ":" + std::to_string(sim_->port(0)) +
                            " </dev/null 2>&1";
    // stdin from /dev/null makes the openssl client end after the handshake, and 2>&1 captures its
    // verify lines with the rest.
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    EXPECT_NE(out.find("subject=O = KESTRIS, CN = KESTRIS_VORPAK_coverage1"), std::string::npos) << out;
    EXPECT_NE(out.find("issuer=O = KESTRIS, CN = KESTRIS Array Private CA"), std::string::npos) << out;
    EXPECT_NE(out.find("verify error:num=20"), std::string::npos) << out;
    EXPECT_EQ(out.find("depth=1"), std::string::npos) << "the CA must not be sent";
}

TEST_F(ArraysimService, EveryFaultIsSelectableFromTheControlSocket) {
    struct Case {
        const char* fault;        // JSON of the fault
        std::uint16_t code;
        const char* failure;      // expected end of the exchange ("" = completed)
    } cases[] = {
        {R"({"kind":"refuse"})", 0x0010, "connect"},
        {R"({"kind":"no_tls"})", 0x0010, "handshake"},
        {R"({"kind":"drop","packet":"CE31"})", 0x0010, "CA35: closed"},
        {R"({"kind":"drop","packet":"CA35"})", 0x0010, "CA35: closed"},
        {R"({"kind":"drop","packet":"DA00"})", 0x4024, "DA00: closed"},
        {R"({"kind":"drop","packet":"C639"})", 0x4024, "C639: closed"},
        {R"({"kind":"drop","packet":"DE00"})", 0x4024, "C639: closed"},
        {R"({"kind":"stall","packet":"DA00","seconds":3})", 0x81AB, "DE00: closed"},
        {R"({"kind":"stall","packet":"C639","seconds":3})", 0x0010, "C639: closed"},
        {R"({"kind":"truncate","packet":"DA00"})", 0x4024, "DA00: truncated"},
        {R"({"kind":"truncate","packet":"CA35"})", 0x0010, "CA35: closed"},
        {R"({"kind":"wrong_packet_id","packet":"CA35"})", 0x0010, "CA35: packet id"},
        {R"({"kind":"wrong_packet_id","packet":"C639"})", 0x0010, "C639: packet id"},
        {R"({"kind":"comm_status","packet":"DA00","status":5})", 0x4024, "DA00: comm status"},
        {R"({"kind":"comm_status","packet":"C639"})", 0x0010, "C639: comm status"},
        {R"({"kind":"oversize","packet":"C639"})", 0x0010, "C639: oversize"},
        {R"({"kind":"oversize","packet":"DA00"})", 0x4024, "DA00: oversize"},
        {R"({"kind":"wrong_length","packet":"C639"})", 0x0010, "C639: truncated"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Json f = Json::parse(c.fault);
        // Every fault but refuse is armed for one exchange; refuse is armed without a count, as in
        // ARefusedPortIsKeptForTheArray.
        f["count"] = 1;
        if (f["kind"] == "refuse") f.erase("count");
        ASSERT_TRUE(sim_->fault(0, f));
        const bool refuse = f["kind"] == "refuse";
        const Exchange x =
            exchangeUntil(1, c.code, [&](const Exchange& e) { return refuse && e.failure != c.failure; });
        EXPECT_EQ(x.failure, c.failure);
        ASSERT_TRUE(sim_->clearFaults(0));
        // A fault that struck once is gone: the next exchange completes.
        const Exchange next =
            exchangeUntil(5, c.code, [&](const Exchange& e) { return refuse && e.failure == "connect"; });
        EXPECT_EQ(next.failure, "");
    }
}

// While connections are refused the port stays the array's: another
// program cannot take it (and answer in the array's place), and the array
// listens on it again once the fault is cleared.
TEST_F(ArraysimService, ARefusedPortIsKeptForTheArray) {
    const auto bindsThePort = [&] {
        // Tries to bind a fresh socket to the array's own address and port. Success would mean
        // another program could take the port; the socket is closed at once either way.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(sim_->port(0));
        ::inet_pton(AF_INET, sim_->address(0).c_str(), &a.sin_addr);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return bound;
    };
    ASSERT_TRUE(sim_->fault(0, Json::parse(R"({"kind":"refuse"})")));
    // A refused connect first shows the fault is in place before the bind is tried.
    ASSERT_EQ(exchangeUntil(1, 0x0010, [](const Exchange& e) { return e.failure != "connect"; }).failure, "connect");
    EXPECT_FALSE(bindsThePort());
    ASSERT_TRUE(sim_->clearFaults(0));
    // Retried while connects still fail, since the listener opens again only shortly after the
    // clear.
    EXPECT_EQ(exchangeUntil(5, 0x0010, [](const Exchange& e) { return e.failure == "connect"; }).failure, "");
}

// Clearing the faults ends a stall or a delay in progress: the exchange
// goes on at once (a delayed one completes, a stalled one closes) rather
// than after the minute armed.
TEST_F(ArraysimService, ClearingEndsAStallOrADelayInProgress) {
    const struct {
        const char* fault;
        const char* failure;
    } cases[] = {
        {R"({"kind":"stall","packet":"C639","seconds":60,"count":1})", "C639: closed"},
        {R"({"kind":"slow","millis":60000,"count":1})", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(sim_->fault(0, Json::parse(c.fault)));
        // Runs on its own thread with timeout 120, longer than the armed minute. Only the clear
        // can end it within the 20 seconds waited below.
        auto exchange = std::async(std::launch::async, [&] { return client(0, 120).run(0x0010); });
        // Still running after one second shows the stall or delay struck.
        EXPECT_EQ(exchange.wait_for(std::chrono::seconds(1)), std::future_status::timeout) << "the fault did not strike";
        ASSERT_TRUE(sim_->clearFaults(0));
        ASSERT_EQ(exchange.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "still held after the clear";
        EXPECT_EQ(exchange.get().failure, c.failure);
    }
}

TEST_F(ArraysimService, CertificateFaults) {
    struct Case {
        const char* kind;
        long verify;
        const char* nameStart;
    } cases[] = {
        {"self_signed", 18, "KESTRIS_VORPAK"},
        {"chain_with_root", 19, "KESTRIS_VORPAK"},
        {"wrong_name", 20, "KESTRIS_VORPAQ"},
        {"no_name", 20, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each certificate fault is armed for one exchange. The exchange still completes; only the
        // verify result and the presented name change.
        ASSERT_TRUE(sim_->fault(0, {{"kind", c.kind}, {"count", 1}}));
        Exchange x = client().run(0x0010);
        EXPECT_EQ(x.failure, "");
        EXPECT_EQ(x.verifyResult, c.verify);
        EXPECT_EQ(x.commonName.rfind(c.nameStart, 0), 0u) << x.commonName;
        // rfind with an empty prefix matches at 0 for any name, so no_name also checks that the
        // name is exactly empty.
        if (!*c.nameStart) {
            EXPECT_EQ(x.commonName, "");
        }
    }
}

TEST_F(ArraysimService, ReplyFaultsBusySlowWrongLengthAndCorruptContainer) {
    ASSERT_TRUE(sim_->fault(0, {{"kind", "busy"}, {"command", 0x4199}, {"count", 1}}));
    EXPECT_EQ(client().run(0x0010).status, 0);  // other commands are not hit
    // Busy is answered with a nonzero status and no data, not by closing the connection.
    Exchange busy = client().run(0x4199, sessionListParams(2, 0));
    EXPECT_EQ(busy.failure, "");
    EXPECT_NE(busy.status, 0);
    EXPECT_TRUE(busy.data.empty());

    ASSERT_TRUE(sim_->fault(0, {{"kind", "wrong_length"}, {"packet", "DA00"}, {"count", 1}}));
    Exchange wrong = client().run(0x4199, sessionListParams(2, 0));
    ASSERT_EQ(wrong.failure, "");
    // A consistent reply would be 16 bytes plus 208 per entry, with the entry count read at offset
    // 4; wrong_length must break that sum.
    EXPECT_NE(wrong.data.size(), 16 + 208 * loadLe(wrong.data, 4, 2));

    ASSERT_TRUE(sim_->fault(0, {{"kind", "corrupt_container"}, {"count", 1}}));
    Exchange corrupt = client().run(0x4024, kTable4);
    ASSERT_EQ(corrupt.failure, "");
    // The 4-byte value at offset 28 must exceed the reply's own size.
    EXPECT_GT(loadLe(corrupt.data, 28, 4), corrupt.data.size());

    ASSERT_TRUE(sim_->fault(0, {{"kind", "slow"}, {"millis", 400}, {"count", 1}}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client().run(0x0010).failure, "");
    // 400 ms on each of the two packets named in the comment gives at least 2 × 400 = 800 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));  // CA35 and C639
}

TEST_F(ArraysimService, ControlChangesShowOnTheWireAndInTheRequestLog) {
    // Sequence number of the newest log entry before this test, or 0 on an empty log, so later
    // reads see only this test's entries.
    const auto last = [&] {
        Json log = sim_->requests();
        return log.empty() ? 0ull : log.back()["seq"].get<unsigned long long>();
    }();
    Exchange before = client().run(0x4024, kTable4);
    ASSERT_EQ(before.failure, "");
    Json r = sim_->control({{"op", "set_status"}, {"array", 0}, {"element", "disk"}, {"key", 3}, {"status", 1}});
    ASSERT_TRUE(r["ok"]) << r.dump();
    EXPECT_EQ(sim_->model(0)["disks"][3]["status"], 1);
    Exchange after = client().run(0x4024, kTable4);
    // Table 4: date, revision and count moved.
    EXPECT_NE(loadLe(before.data, 32 + 14, 2), loadLe(after.data, 32 + 14, 2));
    EXPECT_NE(loadLe(before.data, 32 + 28, 4), loadLe(after.data, 32 + 28, 4));

    Json bad = sim_->control({{"op", "set"}, {"array", 0}, {"path", "/volumes/0/raid_group"}, {"value", 77}});
    EXPECT_FALSE(bad["ok"]);

    Json adv = sim_->control({{"op", "advance_copy"}, {"array", 0}, {"ids", {1}}, {"percent", 100}});
    ASSERT_TRUE(adv["ok"]) << adv.dump();
    Exchange s = client().run(0x4199, sessionListParams(1, 1));
    ASSERT_EQ(loadLe(s.data, 4, 2), 1u);
    EXPECT_EQ(loadLe(s.data, 16 + 56, 4), 2097152u);  // copied all
    EXPECT_EQ(s.data[16 + 13], 2);                    // left the copying phase

    // The simulator logs an exchange once its connection has ended, which
    // can be just after the client has read the reply: wait for the entries.
    const auto logged = [&](unsigned long long after, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        Json entries = sim_->requests(after);
        // Returns whatever is there at the deadline, so the size checks below report a shortfall
        // instead of waiting forever.
        while (entries.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            entries = sim_->requests(after);
        }
        return entries;
    };
    // Three exchanges have ended since last: before, after and the session list, so log[0] is the
    // first 0x4024.
    Json log = logged(last, 3);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0]["command"], 0x4024);
    EXPECT_EQ(log[0]["params"], "0001000004");
    EXPECT_EQ(log[0]["outcome"], "ok");

    // A client that breaks the protocol is refused, and the log says why.
    ProtocolClient wrongModule = client();
    // A wrong module id breaks the protocol, but the array still answers with a nonzero status, so
    // the client itself records no failure.
    wrongModule.moduleId = 0x10;
    Exchange refused = wrongModule.run(0x0010);
    ASSERT_EQ(refused.failure, "");
    EXPECT_NE(refused.status, 0);
    // Reads only entries after the three above, so the newest entry is the refusal.
    const Json refusal = logged(log.back()["seq"].get<unsigned long long>(), 1);
    ASSERT_FALSE(refusal.empty());
    EXPECT_EQ(refusal.back()["outcome"], "protocol error: module id");
    EXPECT_NE(client().run(0x0010, {}, Bytes(8, 0)).status, 0);  // data announced for 0x0010

    // reset undoes the disk status set above, which later tests sharing the process would
    // otherwise see.
    ASSERT_TRUE(sim_->reset());
    EXPECT_EQ(sim_->model(0)["disks"][3]["status"], 0);
    // An unknown op, an unknown fault kind and array 9, beyond the two arrays, are each refused.
    EXPECT_FALSE(sim_->control({{"op", "nonsense"}})["ok"]);
    EXPECT_FALSE(sim_->control({{"op", "fault"}, {"array", 0}, {"kind", "nonsense"}})["ok"]);
    EXPECT_FALSE(sim_->control({{"op", "dump"}, {"array", 9}})["ok"]);
}

TEST_F(ArraysimService, IscsiStatisticsSendDataToTheArray) {
    Exchange logins = client().run(0x41AA, {0x42, 0, 0, 0});
    ASSERT_EQ(logins.failure, "");
    // The login list reply holds a count at offset 2, and this test needs two entries.
    ASSERT_EQ(loadLe(logins.data, 2, 2), 2u);
    WireBytes q(240);
    q.u8(0, 0x42);
    // The statistics request copies 224 bytes of the first entry from offset 8 and 8 bytes from
    // offset 264 into a 240-byte block. The block is sent as data, not parameters.
    q.raw(8, &logins.data[8], 224);
    q.raw(232, &logins.data[8 + 256], 8);
    Exchange st = client().run(0x81AB, {}, q.bytes());
    ASSERT_EQ(st.failure, "");
    EXPECT_EQ(st.status, 0);
    // The reply carries 64 bytes of parameters.
    EXPECT_EQ(st.params.size(), 64u);
}
