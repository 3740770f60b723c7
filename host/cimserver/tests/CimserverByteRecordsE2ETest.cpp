// Clients that send their requests a byte per TLS record, as fast as they
// can, to a server that takes its login over HTTPS only: every record costs
// the reading thread a decryption, so such a client must only ever get its
// share of that thread. New clients are answered meanwhile within the
// tests' timing rule, against a baseline taken with nobody sending.
#include "CimClient.h"
#include "RawHttp.h"
#include "SimulatedServer.h"
#include "TestCertificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cimserver::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string LOGIN = "Authorization: Basic dGVzdGVyOnMzY3JldA==\r\n";

std::string get_class()
{
    return RawHttp::request("GetClass",
                            CimClient::imethod("GetClass", CimClient::class_param("ClassName", "CIM_ManagedElement")));
}

// A GetClass with about 30 KiB of further header lines (within the header
// bound), with or without the login.
std::string padded_request(bool login)
{
    std::string r = get_class();
    std::string padding;
    for (int i = 0; i < 60; i++)
        padding += "X-Padding-" + std::to_string(i) + ": " + std::string(500, 'p') + "\r\n";
    r.insert(r.find("\r\n") + 2, padding);
    if (!login)
        r.erase(r.find(LOGIN), LOGIN.size());
    return r;
}

// Sends the request a byte per TLS record, over and over (a new connection
// each time the server answers or closes), until destroyed.
class RecordTrickler {
public:
    RecordTrickler(int port, const TlsOptions& tls, std::string request)
        : _thread([this, port, tls, request = std::move(request)] {
              while (!_stop) {
                  RawHttp c(port, tls);
                  if (!c.connected()) {
                      std::this_thread::sleep_for(50ms);
                      continue;
                  }
                  bool whole = true;
                  for (std::size_t i = 0; i < request.size() && !_stop && whole; i++)
                      if ((whole = c.send(std::string_view(request).substr(i, 1))))
                          _records++;
                  HttpResponse r;
                  if (whole && !_stop)
                      (void)c.read(r, 5s);
              }
          })
    {
    }
    ~RecordTrickler()
    {
        _stop = true;
        _thread.join();
    }
    std::size_t records() const { return _records; }

private:
    std::atomic<bool> _stop{false};
    std::atomic<std::size_t> _records{0};
    std::thread _thread;
};

class CimserverByteRecordsE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cert = std::make_unique<TestCertificate>();
        setup = std::make_unique<SimulatedServer>("small", cert->https_arguments({"--poll-interval", "3600"}));
    }
    static void TearDownTestSuite()
    {
        EXPECT_EQ(setup->server.stop(), 0) << setup->server.output();
        setup.reset();
        cert.reset();
    }
    static int port() { return setup->server.https_port(); }
    static TlsOptions tls() { return {0, 0, cert->ca_file()}; }

    // How long a new HTTPS client waits for its GetClass (handshake
    // included); limit when it gets none.
    static Clock::duration probe(Clock::duration limit = 30s)
    {
        const auto start = Clock::now();
        RawHttp c(port(), tls());
        HttpResponse r;
        if (!c.connected() || !c.send(get_class()) ||
            !c.read(r, std::chrono::duration_cast<std::chrono::milliseconds>(limit)))
            return limit;
        EXPECT_EQ(r.status, 200);
        return Clock::now() - start;
    }

    static std::unique_ptr<TestCertificate> cert;
    static std::unique_ptr<SimulatedServer> setup;
};

std::unique_ptr<TestCertificate> CimserverByteRecordsE2E::cert;
std::unique_ptr<SimulatedServer> CimserverByteRecordsE2E::setup;

long long ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

TEST_F(CimserverByteRecordsE2E, ClientsSendingAByteARecordLeaveNewClientsAnswered)
{
    ASSERT_GT(port(), 0);
    Clock::duration baseline{};
    for (int i = 0; i < 3; i++)
        baseline = std::max(baseline, probe());
    const Clock::duration bound = std::max(3 * baseline, baseline + 2s);
    struct Case {
        const char* what;
        bool login;
        int clients;
    } cases[] = {{"with the login", true, 4}, {"without a login", false, 8}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::unique_ptr<RecordTrickler>> tricklers;
        for (int i = 0; i < k.clients; i++)
            tricklers.push_back(std::make_unique<RecordTrickler>(port(), tls(), padded_request(k.login)));
        std::this_thread::sleep_for(500ms); // they are sending
        for (int i = 0; i < 6; i++) {
            const Clock::duration took = probe();
            EXPECT_LT(took, bound) << "probe " << i << " took " << ms(took) << " ms; baseline " << ms(baseline)
                                   << " ms";
            std::this_thread::sleep_for(200ms);
        }
        for (auto& t : tricklers)
            EXPECT_GT(t->records(), 1000u) << "a client sent next to nothing: the test tried nothing";
    }
}

} // namespace
} // namespace cimserver::test
