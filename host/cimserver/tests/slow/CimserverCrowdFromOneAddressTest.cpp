// A crowd from one client address: 600 connections that send their request
// headers a byte a second (cut at the header deadline, they reconnect at
// once), or that send wrong logins and are held back by the login throttle
// or refused (they keep their connections until the server closes them),
// over plain HTTP and over TLS, with and without a login file. Probes from
// another address on fresh connections are answered meanwhile (19 of 20 at
// least), each within the tests' timing rule against a baseline taken with
// nobody else connected.
#include "CimClient.h"
#include "LoopbackSource.h"
#include "ProbeBaseline.h"
#include "RawHttp.h"
#include "SimulatedServer.h"
#include "TestCertificate.h"

#include <gtest/gtest.h>

#include <signal.h>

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

const std::string CROWD = "127.0.0.2";
const std::string PROBE = "127.0.0.3";
constexpr int CROWD_SIZE = 600;
constexpr int PROBES = 20;

std::string get_class(bool login, const std::string& authorization = RIGHT_LOGIN)
{
    std::string r = RawHttp::request(
        "GetClass", CimClient::imethod("GetClass", CimClient::class_param("ClassName", "CIM_ManagedElement")));
    r.erase(r.find(RIGHT_LOGIN), RIGHT_LOGIN.size());
    if (login)
        r.insert(r.find("\r\n") + 2, authorization);
    return r;
}

// A connection from source, over TLS when tls is given; null when it could
// not be made.
std::unique_ptr<RawHttp> open_from(const std::string& source, int port, const TlsOptions* tls)
{
    const int fd = connect_from(source, port);
    if (fd < 0)
        return nullptr;
    auto c = std::make_unique<RawHttp>(fd, true);
    if (tls && !c->start_tls(*tls))
        return nullptr;
    return c;
}

enum class Kind { SlowHeaders, WrongLogins };

// The crowd, on a thread of its own until destroyed.
class Crowd {
public:
    Crowd(Kind kind, int port, const TlsOptions* tls)
        : _thread([this, kind, port, tls = tls ? std::make_unique<TlsOptions>(*tls) : nullptr] {
              // Headers that never end: the request line, then a header
              // line of one byte after another.
              const std::string slow = "POST /cimom HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(30000, 's');
              const std::string wrong = get_class(true, WRONG_LOGIN);
              std::vector<std::unique_ptr<RawHttp>> c(CROWD_SIZE);
              std::vector<std::size_t> sent(CROWD_SIZE);
              while (!_stop) {
                  const auto round = Clock::now();
                  for (int i = 0; i < CROWD_SIZE && !_stop; i++) {
                      // Slow headers answered or closed: at once again. A
                      // wrong login answered 401 on a connection kept open
                      // is followed by the next guess; refused, it keeps its
                      // place until the server closes it, and is then made
                      // again at once.
                      if (c[i] && c[i]->readable()) {
                          HttpResponse r;
                          if (kind == Kind::SlowHeaders)
                              c[i].reset();
                          else if (c[i]->read(r, 1s) && r.status == 401 && r.header("connection") != "close")
                              (void)c[i]->send(wrong);
                          else if (c[i]->closed_within(0ms))
                              c[i].reset();
                      }
                      if (!c[i]) {
                          c[i] = open_from(CROWD, port, tls.get());
                          sent[i] = 0;
                          if (!c[i])
                              continue;
                          _opened++;
                          if (kind == Kind::WrongLogins && !c[i]->send(wrong))
                              c[i].reset();
                      }
                      if (c[i] && kind == Kind::SlowHeaders) {
                          if (sent[i] < slow.size() && c[i]->send(std::string_view(slow).substr(sent[i], 1)))
                              sent[i]++;
                          else
                              c[i].reset();
                      }
                  }
                  // A byte a second; guessers see their answers within a
                  // tenth of a second.
                  std::this_thread::sleep_until(round + (kind == Kind::SlowHeaders ? 1000ms : 100ms));
              }
          })
    {
    }
    ~Crowd()
    {
        _stop = true;
        _thread.join();
    }
    int opened() const { return _opened; }

private:
    std::atomic<bool> _stop{false};
    std::atomic<int> _opened{0};
    std::thread _thread;
};

struct Server {
    TestCertificate cert;
    SimulatedServer setup;

    // login: the fixture's login file (the login is then taken on both
    // ports); without it a later, empty --auth-file leaves it out.
    explicit Server(bool login)
        : setup("small", cert.https_arguments(login ? std::vector<std::string>{"--allow-plain-auth", "--poll-interval", "3600"}
                                                    : std::vector<std::string>{"--auth-file", "", "--poll-interval", "3600"}))
    {
    }
    TlsOptions tls() const { return {0, 0, cert.ca_file()}; }
};

// How long a probe from PROBE takes for its answer; limit when it gets no 200.
Clock::duration probe(int port, const TlsOptions* tls, bool login, Clock::duration limit)
{
    const auto start = Clock::now();
    auto c = open_from(PROBE, port, tls);
    HttpResponse r;
    if (!c || !c->send(get_class(login)) ||
        !c->read(r, std::chrono::duration_cast<std::chrono::milliseconds>(limit)) || r.status != 200)
        return limit;
    return Clock::now() - start;
}

long long ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

void crowd_and_probes(Server& server, bool login)
{
    // A connection the server closes meanwhile must fail the write, not end
    // the test (TLS writes through the socket without MSG_NOSIGNAL).
    ::signal(SIGPIPE, SIG_IGN);
    const int plain = server.setup.server.port();
    const int https = server.setup.server.https_port();
    ASSERT_GT(plain, 0);
    ASSERT_GT(https, 0);
    const TlsOptions tls = server.tls();
    struct Case {
        const char* what;
        Kind kind;
        bool over_tls;
    };
    std::vector<Case> cases = {{"slow headers, plain", Kind::SlowHeaders, false},
                               {"slow headers, TLS", Kind::SlowHeaders, true}};
    if (login)
        cases.push_back({"wrong logins, plain", Kind::WrongLogins, false});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int port = k.over_tls ? https : plain;
        const TlsOptions* t = k.over_tls ? &tls : nullptr;
        ProbeBaseline baseline;
        Clock::duration quiet{};
        for (int i = 0; i < 3; i++)
            quiet = std::max(quiet, probe(port, t, login, 30s));
        baseline.record("probe", quiet);
        const auto bound = baseline.bound("probe");
        int answered = 0;
        {
            Crowd crowd(k.kind, port, t);
            // The crowd has opened its connections before the probes.
            for (const auto end = Clock::now() + 60s; crowd.opened() < CROWD_SIZE && Clock::now() < end;)
                std::this_thread::sleep_for(100ms);
            ASSERT_GE(crowd.opened(), CROWD_SIZE) << "the crowd could not connect: the test tried nothing";
            for (int i = 0; i < PROBES; i++) {
                const auto took = probe(port, t, login, bound);
                if (took < bound)
                    answered++;
                else
                    std::printf("%s: probe %d not answered within %lld ms\n", k.what, i, ms(bound));
                std::this_thread::sleep_for(300ms);
            }
            std::printf("%s: %d of %d probes answered; the crowd opened %d connections\n", k.what, answered, PROBES,
                        crowd.opened());
        }
        EXPECT_GE(answered, PROBES * 95 / 100) << "baseline " << ms(quiet) << " ms";
    }
    EXPECT_EQ(server.setup.server.stop(), 0) << server.setup.server.output();
}

TEST(CimserverCrowdFromOneAddress, ProbesFromAnotherAddressAreAnsweredWithoutALogin)
{
    Server server(false);
    crowd_and_probes(server, false);
}

TEST(CimserverCrowdFromOneAddress, ProbesFromAnotherAddressAreAnsweredWithTheLogin)
{
    Server server(true);
    crowd_and_probes(server, true);
}

} // namespace
} // namespace cimserver::test
