// The server's front door against careless and hostile clients: requests
// beyond their bounds refused at once, slow and idle connections that do not
// starve anyone, pipelined requests, prompt answers on kept-alive
// connections, clients that end their sending side early and a prompt stop
// with slow clients connected.
#include "CimClient.h"
#include "RawHttp.h"
#include "SimulatedServer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace cimserver::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class CimserverFrontDoorE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setup = std::make_unique<SimulatedServer>("small");
        server = &setup->server;
    }
    static void TearDownTestSuite()
    {
        EXPECT_EQ(server->stop(), 0) << server->output();
        setup.reset();
    }

    static std::string get_class(const std::string& name, const std::string& id = "7")
    {
        std::string body = CimClient::imethod("GetClass", CimClient::class_param("ClassName", name));
        body.replace(body.find("ID=\"7\""), 6, "ID=\"" + id + "\"");
        return body;
    }
    // One small request on a fresh connection answers 200 within limit (a
    // request that waits for a worker held by a slow client waits for the
    // slow client's 30 s).
    static void answers_within(milliseconds limit)
    {
        RawHttp c(server->port());
        ASSERT_TRUE(c.connected());
        auto start = Clock::now();
        ASSERT_TRUE(c.send(RawHttp::request("GetClass", get_class("CIM_ManagedElement"))));
        HttpResponse r;
        ASSERT_TRUE(c.read(r, limit)) << "no answer within " << limit.count() << " ms";
        EXPECT_EQ(r.status, 200);
        EXPECT_LT(Clock::now() - start, limit);
    }

    static std::unique_ptr<SimulatedServer> setup;
    static CimserverProcess* server;
};

std::unique_ptr<SimulatedServer> CimserverFrontDoorE2E::setup;
CimserverProcess* CimserverFrontDoorE2E::server;

const std::string HEAD = "POST /cimom HTTP/1.1\r\nHost: x\r\nContent-Type: application/xml\r\n"
                         "CIMOperation: MethodCall\r\nCIMMethod: GetClass\r\n"
                         "Authorization: Basic dGVzdGVyOnMzY3JldA==\r\n";

// Requests that cannot be read safely are answered at once, before any body
// they announce, and the connection is closed.
TEST_F(CimserverFrontDoorE2E, RequestsBeyondTheirBoundsAreRefusedAtOnce)
{
    std::string flood;
    for (int i = 0; i < 100000; i++)
        flood += "X-Flood: " + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"length beyond the limit, body not sent", HEAD + "Content-Length: 999999999\r\n\r\n", 413},
        {"two different lengths", HEAD + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", 400},
        {"length and chunked", HEAD + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         400},
        {"unsupported transfer coding", HEAD + "Transfer-Encoding: gzip\r\n\r\n", 501},
        {"header flood", HEAD + flood + "\r\n", 431},
        {"one huge header line", HEAD + "X-Big: " + std::string(1 << 20, 'b') + "\r\n\r\n", 431},
        {"chunk size beyond the limit", HEAD + "Transfer-Encoding: chunked\r\n\r\n7fffffff\r\n", 413},
        {"start of a TLS handshake", "\x16\x03\x01\x02\x01", 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawHttp client(server->port());
        ASSERT_TRUE(client.connected());
        auto start = Clock::now();
        client.send(c.bytes); // the server may stop reading part way
        HttpResponse r;
        ASSERT_TRUE(client.read(r, milliseconds(5000)));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("connection"), "close");
        // A server that waited would wait for the request's 30 s.
        EXPECT_LT(Clock::now() - start, milliseconds(5000));
        EXPECT_TRUE(client.closed_within(milliseconds(5000)));
    }
    answers_within(milliseconds(5000));
}

// A chunked body that never ends is refused once it passes the limit; the
// server holds none of it.
TEST_F(CimserverFrontDoorE2E, EndlessChunkedBodyIsRefusedWithMemoryFlat)
{
    long before = server->rss_kib();
    RawHttp client(server->port());
    ASSERT_TRUE(client.send(HEAD + "Transfer-Encoding: chunked\r\n\r\n"));
    std::string chunk = "10000\r\n" + std::string(0x10000, '<') + "\r\n";
    size_t sent = 0;
    while (sent < (256u << 20) && !client.readable() && client.send(chunk))
        sent += chunk.size();
    EXPECT_LT(sent, 64u << 20) << "the server kept reading far beyond its limit";
    HttpResponse r;
    ASSERT_TRUE(client.read(r, milliseconds(2000)));
    EXPECT_EQ(r.status, 413);
    EXPECT_LT(server->rss_kib() - before, 32 * 1024) << "RSS grew from " << before << " KiB";
    answers_within(milliseconds(5000));
}

// Requests sent back to back on one connection are each answered, in order.
TEST_F(CimserverFrontDoorE2E, PipelinedRequestsAreAnsweredInOrder)
{
    RawHttp client(server->port());
    std::string burst;
    for (int i = 1; i <= 3; i++)
        burst += RawHttp::request("GetClass", get_class(i == 2 ? "CIM_NoSuchClass" : "CIM_ManagedElement",
                                                        std::to_string(1000 + i)),
                                  i == 3 ? "Connection: close\r\n" : "");
    ASSERT_TRUE(client.send(burst));
    for (int i = 1; i <= 3; i++) {
        HttpResponse r;
        ASSERT_TRUE(client.read(r, milliseconds(5000))) << "answer " << i << " lost";
        EXPECT_EQ(r.status, 200);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(r.body.c_str()));
        EXPECT_EQ(std::string(doc.child("CIM").child("MESSAGE").attribute("ID").value()), std::to_string(1000 + i));
        EXPECT_EQ(static_cast<bool>(doc.select_node("//ERROR")), i == 2);
    }
    EXPECT_TRUE(client.closed_within(milliseconds(2000)));
}

// A client may end its sending side once its requests are sent (HTTP
// allows it): every answer still comes whole, then the connection closes.
TEST_F(CimserverFrontDoorE2E, AClientThatEndsItsSendingSideStillGetsItsAnswers)
{
    const std::string enumerate = RawHttp::request(
        "EnumerateInstances",
        CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", "VELDARO_StorageVolume")));
    // With the array's table in, each answer takes a walk.
    CimserverProcess::wait_for_tables(setup->install.path(), {setup->sim.address(0)});
    for (int requests : {1, 2}) {
        SCOPED_TRACE(std::to_string(requests) + " requests");
        RawHttp client(server->port());
        std::string burst;
        for (int i = 0; i < requests; i++)
            burst += enumerate;
        ASSERT_TRUE(client.send(burst));
        ASSERT_EQ(::shutdown(client.fd(), SHUT_WR), 0);
        for (int i = 0; i < requests; i++) {
            HttpResponse r;
            ASSERT_TRUE(client.read(r, milliseconds(10000))) << "answer " << i + 1 << " lost";
            EXPECT_EQ(r.status, 200);
            EXPECT_NE(r.body.find("<VALUE.NAMEDINSTANCE>"), std::string::npos) << r.body.substr(0, 300);
            EXPECT_NE(r.body.find("</CIM>"), std::string::npos);
        }
        EXPECT_TRUE(client.closed_within(milliseconds(2000)));
    }
}

// What a request carries comes back only escaped: the answer is one
// well-formed document whatever the message ID and names hold.
TEST_F(CimserverFrontDoorE2E, AnswersStayWellFormedWhateverTheRequestCarries)
{
    std::string body = get_class("a&lt;/CLASSNAME&gt;&amp;&quot;\xc3\xa9", "&lt;x&gt;&amp;&quot;");
    CimClient client(server->port());
    CimReply r;
    client.post({{"CIMOperation", "MethodCall"}, {"CIMMethod", "GetClass"}}, body, r);
    ASSERT_EQ(r.http_status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(r.body.c_str())) << r.body;
    EXPECT_EQ(std::string(doc.child("CIM").child("MESSAGE").attribute("ID").value()), "<x>&\"");
    EXPECT_NE(r.error_code, 0);
}

// Small answers on a kept-alive connection leave at once, not after the
// client's delayed acknowledgement: an answer that waits for it takes 40 ms
// and more, every one of them. A loaded machine delays some answers too, but
// not the fastest tenth of them to half of that; how fast the answers are is
// the benchmark's to say.
TEST_F(CimserverFrontDoorE2E, KeptAliveClientGetsAnswersWellUnderTheDelayedAck)
{
    RawHttp client(server->port());
    std::vector<double> ms;
    for (int i = 0; i < 50; i++) {
        auto start = Clock::now();
        ASSERT_TRUE(client.send(RawHttp::request("GetClass", get_class("CIM_ManagedElement"))));
        HttpResponse r;
        ASSERT_TRUE(client.read(r, milliseconds(5000)));
        ASSERT_EQ(r.status, 200);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    EXPECT_LT(ms[ms.size() / 10], 20.0) << "10th percentile " << ms[ms.size() / 10] << " ms, median "
                                        << ms[ms.size() / 2] << " ms";
}

// Once a worker has answered a kept-alive client, the connection is handed
// back without waking the poll thread: the client's next request wakes it.
// Were that request not seen, it would wait for the poll thread's next
// round, up to a second. The same requests each on a connection of its own
// (where no hand-back comes before them) set the pace to keep. They are not
// taken in turns with the kept ones: a new connection wakes the poll thread,
// which would take a lost hand-back along and hide it.
TEST_F(CimserverFrontDoorE2E, KeptAliveClientsNextRequestIsSeenAtOnce)
{
    const std::string extents = RawHttp::request(
        "EnumerateInstances",
        CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", "CIM_StorageExtent")));
    constexpr int REQUESTS = 100;
    const auto ask = [&](RawHttp& client) {
        HttpResponse r;
        return client.send(extents) && client.read(r, milliseconds(5000)) && r.status == 200;
    };
    auto start = Clock::now();
    for (int i = 0; i < REQUESTS; i++) {
        RawHttp fresh(server->port());
        ASSERT_TRUE(ask(fresh)) << i;
    }
    const auto apart = Clock::now() - start;
    RawHttp kept(server->port());
    start = Clock::now();
    for (int i = 0; i < REQUESTS; i++)
        ASSERT_TRUE(ask(kept)) << i;
    const auto together = Clock::now() - start;
    EXPECT_LT(together, 2 * apart + std::chrono::seconds(2))
        << "kept alive " << std::chrono::duration_cast<milliseconds>(together).count() << " ms, each on its own "
        << std::chrono::duration_cast<milliseconds>(apart).count() << " ms";
}

// Idle and slowly sending connections hold no worker: others are answered.
TEST_F(CimserverFrontDoorE2E, SixtyFourSlowAndIdleConnectionsDoNotStarveOthers)
{
    std::vector<std::unique_ptr<RawHttp>> hogs;
    for (int i = 0; i < 64; i++) {
        hogs.push_back(std::make_unique<RawHttp>(server->port()));
        ASSERT_TRUE(hogs.back()->connected());
        if (i % 3 == 1)
            hogs.back()->send(HEAD.substr(0, 20)); // half a request line
        else if (i % 3 == 2)
            hogs.back()->send(HEAD + "Content-Length: 1000\r\n\r\n<CIM>"); // part of a body
    }
    for (int round = 0; round < 5; round++) {
        for (size_t i = 1; i < hogs.size(); i += 3)
            hogs[i]->send("x"); // a byte now and then
        answers_within(milliseconds(5000));
        std::this_thread::sleep_for(milliseconds(200));
    }
}

// The server stops promptly while slow clients stay connected.
TEST(CimserverFrontDoorStop, SigtermWithSlowClientsConnectedEndsPromptly)
{
    SimulatedServer setup("small");
    CimserverProcess& server = setup.server;
    std::vector<std::unique_ptr<RawHttp>> slow;
    for (int i = 0; i < 32; i++) {
        slow.push_back(std::make_unique<RawHttp>(server.port()));
        slow.back()->send(i % 2 ? HEAD : HEAD + "Content-Length: 100\r\n\r\n<CIM");
    }
    auto start = Clock::now();
    EXPECT_EQ(server.stop(), 0) << server.output();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    for (auto& c : slow)
        EXPECT_TRUE(c->closed_within(milliseconds(100)));
}

// 32 clients mixing good, pipelined, malformed and abandoned requests while
// the polling service refreshes every second and the array changes: every
// good request is answered, the server stays up and ends cleanly (under the
// sanitizers too).
TEST(CimserverFrontDoorStorm, ThirtyTwoClientsDuringRefreshesAndArrayChanges)
{
    SimulatedServer setup("small", {"--poll-interval", "1"});
    CimserverProcess& server = setup.server;
    const std::string enumerate = RawHttp::request(
        "EnumerateInstances",
        CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", "VELDARO_StorageVolume")));
    const std::string get = RawHttp::request(
        "GetClass", CimClient::imethod("GetClass", CimClient::class_param("ClassName", "CIM_ManagedElement")));
    std::atomic<bool> done{false};
    std::atomic<int> unanswered{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 32; t++)
        clients.emplace_back([&, t] {
            for (int i = 0; !done; i++) {
                RawHttp c(server.port());
                HttpResponse r;
                switch ((t + i) % 5) {
                case 0: // two requests at once, both answered
                    c.send(enumerate + get);
                    for (int k = 0; k < 2; k++)
                        if (!c.read(r, std::chrono::seconds(30)) || r.status != 200)
                            unanswered++;
                    break;
                case 1:
                    c.send(get);
                    if (!c.read(r, std::chrono::seconds(30)) || r.status != 200)
                        unanswered++;
                    break;
                case 2: // malformed: refused, never unanswered
                    c.send(HEAD + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nxy");
                    if (!c.read(r, std::chrono::seconds(30)) || r.status != 400)
                        unanswered++;
                    break;
                case 3: // abandoned halfway through a body
                    c.send(HEAD + "Content-Length: 100\r\n\r\n<CIM>");
                    break;
                case 4: // abandoned while its answer is on its way
                    c.send(enumerate);
                    break;
                }
            }
        });
    for (int i = 0; i < 20; i++) {
        setup.sim.control({{"op", "set_status"}, {"array", 0}, {"element", "system"}, {"status", i % 2 ? 32 : 88}});
        std::this_thread::sleep_for(milliseconds(400));
    }
    done = true;
    for (auto& c : clients)
        c.join();
    EXPECT_EQ(unanswered.load(), 0);
    EXPECT_TRUE(server.running());
    EXPECT_EQ(server.stop(), 0) << server.output();
}

} // namespace
} // namespace cimserver::test
