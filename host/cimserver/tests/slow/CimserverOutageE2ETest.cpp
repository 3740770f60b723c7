// One array's outage stays its own. Through cimserver on the coverage
// scenario, with array 0's binary channel silent on every exchange
// (ConnectionTimeout 60, port link status asked live): a get about array 1
// builds array 1 alone and answers at once; the first request that meets the
// silence waits one time-out and the requests after it answer at once from
// the table until the array answers again; renames on the silent array each
// answer within one time-out of their own, not one behind the other; and
// once the array answers, the polling service ends the outage.
#include "CimClient.h"
#include "CimserverProcess.h"
#include "ProbeBaseline.h"
#include "RawHttp.h"
#include "SimulatedServer.h"
#include "SlowClient.h"

#include <ArraysimProcess.hpp>
#include <TempInstallDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cimserver::test {
namespace {

using Clock = std::chrono::steady_clock;

// The silent array's time-out: the shortest there is.
constexpr auto TIME_OUT = std::chrono::seconds(60);
// Far below the time-out: what an answer that asks nobody may take on a
// loaded machine under the sanitizers.
constexpr auto AT_ONCE = std::chrono::seconds(10);

long long ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

bool eventually(const std::function<bool()>& done, std::chrono::seconds limit)
{
    for (const auto end = Clock::now() + limit; Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        if (done())
            return true;
    return done();
}

// The simulator on the coverage scenario (two arrays) and the server on it,
// its tables loaded.
struct OutageServer {
    explicit OutageServer(const std::string& poll_interval)
        : sim(std::string(SMIS_SOURCE_DIR) + "/tools/arraysim/scenarios/coverage.json", {"--distinct-addresses"})
    {
        prepare_install_with_command_line(sim, install, {"ConnectionTimeout=60", "PortLinkStatus=0"});
        server = std::make_unique<CimserverProcess>(install.path(),
                                                    std::vector<std::string>{"--poll-interval", poll_interval});
        CimserverProcess::wait_for_tables(install.path(), sim.addresses(), {".cmf", ".ext", ".cps"});
    }

    std::string address(std::size_t array) const { return sim.address(array); }
    void silence_array0() const { ASSERT_TRUE(sim.fault(0, {{"kind", "stall"}, {"seconds", 600}})); }

    // The instance names of the class whose keys hold the array's address.
    std::vector<std::string> names_of(const std::string& class_name, std::size_t array) const
    {
        CimClient client(server->port());
        std::vector<std::string> out;
        for (const std::string& n : instance_names(client, class_name))
            if (n.find(address(array)) != std::string::npos)
                out.push_back(n);
        return out;
    }

    smis::test::TempInstallDir install;
    testsupport::ArraysimProcess sim;
    std::unique_ptr<CimserverProcess> server;
};

Clock::duration timed(CimClient& client, const std::string& cim_method, const std::string& body, CimReply& r)
{
    const auto start = Clock::now();
    client.call(cim_method, body, r);
    return Clock::now() - start;
}

std::string enumerate(const std::string& class_name)
{
    return CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", class_name));
}

std::string get(const std::string& name)
{
    return CimClient::imethod("GetInstance", "<IPARAMVALUE NAME=\"InstanceName\">" + name + "</IPARAMVALUE>");
}

// The method's return value; -1 without one.
long long return_value(const CimReply& r)
{
    for (const pugi::xml_node& n : r.all("RETURNVALUE"))
        return std::atoll(n.child_value("VALUE"));
    return -1;
}

TEST(CimserverOutage, AGetAboutAHealthyArrayBuildsThatArrayAloneAndAnswersAtOnce)
{
    // No poll after the first: nothing knows array 0 to be silent, so only
    // building array 1 alone keeps these gets from waiting for it.
    OutageServer s("600");
    std::vector<std::string> names;
    for (const char* cls : {"VELDARO_FCPort", "VELDARO_EthernetPort", "VELDARO_ConnectivityCollection"}) {
        const auto of = s.names_of(cls, 1);
        EXPECT_FALSE(of.empty()) << cls << " of array 1";
        names.insert(names.end(), of.begin(), of.end());
    }
    s.silence_array0();
    CimClient client(s.server->port());
    for (const std::string& name : names) {
        CimReply r;
        const auto took = timed(client, "GetInstance", get(name), r);
        EXPECT_EQ(r.error_code, 0) << name << ": " << r.body.substr(0, 400);
        EXPECT_LT(took, std::chrono::seconds(5)) << name << " took " << ms(took) << " ms";
    }
    EXPECT_EQ(s.server->stop(), 0) << s.server->output();
}

// Array 0 never read (no cached table) and silent since the start: while its
// first reading is still to come, gets about array 1 whose keys name no
// array by its SystemName (the storage system, its location) look at array
// 1 first and answer at once, rather than wait for array 0's reading; a get
// of array 0's storage system then waits for that reading and is answered
// whole, with an error.
TEST(CimserverOutage, AGetAboutAHealthyArrayWaitsForNoOtherArraysFirstReading)
{
    smis::test::TempInstallDir install;
    testsupport::ArraysimProcess sim(std::string(SMIS_SOURCE_DIR) + "/tools/arraysim/scenarios/coverage.json",
                                     {"--distinct-addresses"});
    prepare_install_with_command_line(sim, install, {"ConnectionTimeout=60"});
    const std::string a1 = ">" + sim.address(1) + "<";
    std::vector<std::string> gets;
    std::string service;
    {
        CimserverProcess first(install.path(), {"--poll-interval", "600"});
        CimserverProcess::wait_for_tables(install.path(), sim.addresses());
        CimClient client(first.port());
        for (const char* cls : {"VELDARO_StorageComputerSystem", "VELDARO_Location"})
            for (const std::string& n : instance_names(client, cls))
                if (n.find(a1) != std::string::npos)
                    gets.push_back(n);
        for (const std::string& n : instance_names(client, "VELDARO_StorageConfigurationService"))
            if (n.find(a1) != std::string::npos)
                service = n;
        ASSERT_EQ(first.stop(), 0) << first.output();
    }
    ASSERT_EQ(gets.size(), 2u);
    ASSERT_FALSE(service.empty());
    // Array 0's storage system: its get finds it on no array read so far.
    std::string unread = gets.front();
    unread.replace(unread.find(a1), a1.size(), ">" + sim.address(0) + "<");
    for (const char* kind : {".cmf", ".ext", ".cps"})
        std::filesystem::remove(install.path() + "/data/" + sim.address(0) + kind);
    ASSERT_TRUE(sim.fault(0, {{"kind", "stall"}, {"seconds", 600}}));
    const auto started = Clock::now();
    CimserverProcess server(install.path(), {"--poll-interval", "600"}, {}, CimserverProcess::Until::LISTENING);
    CimClient client(server.port());
    client.http().set_read_timeout(600, 0);

    // The baseline: a get whose SystemName names array 1, which builds
    // array 1 alone (asked twice: the first may meet array 1's own first
    // reading).
    ProbeBaseline baseline;
    for (int i = 0; i < 2; ++i) {
        CimReply r;
        baseline.record("get", timed(client, "GetInstance", get(service), r));
        ASSERT_EQ(r.error_code, 0) << r.body.substr(0, 400);
    }
    for (const std::string& name : gets) {
        CimReply r;
        const auto took = timed(client, "GetInstance", get(name), r);
        EXPECT_EQ(r.error_code, 0) << name << ": " << r.body.substr(0, 400);
        EXPECT_LT(took, baseline.bound("get"))
            << name << " took " << ms(took) << " ms, against " << ms(baseline.bound("get")) << " ms";
    }
    // All of it while array 0's first reading was still to come: it ends
    // with the first exchange's time-out, one minute after the start.
    EXPECT_LT(Clock::now() - started, TIME_OUT / 2) << "array 0's first reading may have ended meanwhile";
    EXPECT_FALSE(std::filesystem::exists(install.path() + "/data/" + sim.address(0) + ".cmf"));
    // A get that the healthy array does not answer waits for array 0's
    // reading, and its answer is still whole: an error of its own, never a
    // cut answer.
    CimReply r;
    timed(client, "GetInstance", get(unread), r);
    EXPECT_EQ(r.http_status, 200) << r.body.substr(0, 400);
    EXPECT_NE(r.error_code, 0) << r.body.substr(0, 400);
    EXPECT_EQ(server.stop(), 0) << server.output();
}

TEST(CimserverOutage, ASilentArrayIsWaitedForOnceThenAnsweredAtOnceFromTheTable)
{
    OutageServer s("600");
    const std::string hardware_ids = s.names_of("VELDARO_StorageHardwareIDManagementService", 0).at(0);
    s.silence_array0();
    CimClient client(s.server->port());
    client.http().set_read_timeout(600, 0);

    // The first enumeration meets the silence: one time-out.
    CimReply first;
    const auto first_took = timed(client, "EnumerateInstances", enumerate("VELDARO_FCPort"), first);
    EXPECT_EQ(first.error_code, 0) << first.body.substr(0, 400);
    EXPECT_LT(first_took, TIME_OUT + TIME_OUT / 2) << ms(first_took) << " ms";

    // Three more at once: each answers at once, both arrays' ports in it.
    std::vector<std::thread> readers;
    std::vector<Clock::duration> took(3);
    std::vector<CimReply> replies(3);
    for (std::size_t i = 0; i < 3; ++i)
        readers.emplace_back([&, i] {
            CimClient c(s.server->port());
            took[i] = timed(c, "EnumerateInstances", enumerate("VELDARO_FCPort"), replies[i]);
        });
    for (auto& t : readers)
        t.join();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(replies[i].error_code, 0) << replies[i].body.substr(0, 400);
        EXPECT_LT(took[i], AT_ONCE) << "enumeration " << i << " took " << ms(took[i]) << " ms";
        EXPECT_NE(replies[i].body.find(">" + s.address(0) + "<"), std::string::npos) << "array 0's ports";
        EXPECT_NE(replies[i].body.find(">" + s.address(1) + "<"), std::string::npos) << "array 1's ports";
    }

    // An association built on status, and a method on the silent array,
    // answer at once too; the method makes nothing and says it failed.
    CimReply pipes;
    const auto pipes_took = timed(client, "EnumerateInstances", enumerate("CIM_EndpointOfNetworkPipe"), pipes);
    EXPECT_EQ(pipes.error_code, 0) << pipes.body.substr(0, 400);
    EXPECT_LT(pipes_took, AT_ONCE) << ms(pipes_took) << " ms";
    CimReply method;
    const auto method_took = timed(
        client, "CreateStorageHardwareID",
        CimClient::method("CreateStorageHardwareID", hardware_ids,
                          "<PARAMVALUE NAME=\"StorageID\" PARAMTYPE=\"string\"><VALUE>2000000000AABBCC</VALUE>"
                          "</PARAMVALUE><PARAMVALUE NAME=\"IDType\" PARAMTYPE=\"uint16\"><VALUE>2</VALUE></PARAMVALUE>"),
        method);
    EXPECT_EQ(method.http_status, 200) << method.body.substr(0, 400);
    EXPECT_NE(return_value(method), 0) << method.body.substr(0, 400);
    EXPECT_NE(return_value(method), -1) << method.body.substr(0, 400);
    EXPECT_LT(method_took, AT_ONCE) << ms(method_took) << " ms";
    EXPECT_EQ(s.server->stop(), 0) << s.server->output();
}

// A fresh silence (nothing knows array 0 to be silent yet): the first
// enumeration answers the healthy array's ports first, and they reach the
// client within seconds while the silent array's part waits its time-out;
// the whole answer still completes with both arrays' ports.
TEST(CimserverOutage, AFreshSilenceHoldsBackOnlyTheSilentArraysPartOfAnEnumeration)
{
    OutageServer s("600");
    s.silence_array0();
    RawHttp client(s.server->port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(enumeration_request("VELDARO_FCPort")));
    const auto start = Clock::now();
    const std::string healthy = ">" + s.address(1) + "<", silent = ">" + s.address(0) + "<";
    constexpr auto NEVER = Clock::duration::max();
    Clock::duration healthy_at = NEVER, silent_at = NEVER;
    std::string body;
    HttpResponse r;
    ASSERT_TRUE(client.read(r, TIME_OUT * 3, [&](std::string_view piece) {
        body.append(piece);
        if (healthy_at == NEVER && body.find(healthy) != std::string::npos)
            healthy_at = Clock::now() - start;
        if (silent_at == NEVER && body.find(silent) != std::string::npos)
            silent_at = Clock::now() - start;
    }));
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(body.find("</CIM>"), std::string::npos) << "the answer is whole";
    ASSERT_NE(healthy_at, NEVER) << "array 1's ports";
    ASSERT_NE(silent_at, NEVER) << "array 0's ports";
    // The silent array's part waited its time-out (the silence was met by
    // this request); the healthy array's part came in well under half of
    // that wait, measured in the same answer, where holding it back would
    // have made it come with the silent part.
    EXPECT_GT(silent_at, TIME_OUT / 2) << ms(silent_at) << " ms";
    EXPECT_LT(healthy_at * 2, silent_at) << "array 1's ports came after " << ms(healthy_at) << " ms, array 0's after "
                                         << ms(silent_at) << " ms";
    EXPECT_EQ(s.server->stop(), 0) << s.server->output();
}

TEST(CimserverOutage, RenamesOnASilentArrayEachAnswerWithinOneTimeOut)
{
    OutageServer s("600");
    const auto volumes = s.names_of("VELDARO_StorageVolume", 0);
    auto volume = [&](const char* device_id) {
        for (const std::string& n : volumes)
            if (n.find(std::string(">") + device_id + "<") != std::string::npos)
                return n;
        ADD_FAILURE() << "no volume " << device_id;
        return std::string();
    };
    const std::vector<std::string> renamed = {volume("VOL00000"), volume("VOL00001"), volume("VOL00002")};
    s.silence_array0();

    std::vector<std::thread> callers;
    std::vector<Clock::duration> took(renamed.size());
    std::vector<CimReply> replies(renamed.size());
    for (std::size_t i = 0; i < renamed.size(); ++i)
        callers.emplace_back([&, i] {
            CimClient c(s.server->port());
            c.http().set_read_timeout(600, 0);
            const std::string body = CimClient::imethod(
                "ModifyInstance", "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" + renamed[i] +
                                      "<INSTANCE CLASSNAME=\"VELDARO_StorageVolume\"><PROPERTY NAME=\"ElementName\" "
                                      "TYPE=\"string\"><VALUE>renamed" + std::to_string(i) +
                                      "</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE></IPARAMVALUE>");
            took[i] = timed(c, "ModifyInstance", body, replies[i]);
        });
    for (auto& t : callers)
        t.join();
    // One time-out and half of one more for a loaded machine; one behind
    // the other they answered at one, two and three time-outs.
    for (std::size_t i = 0; i < renamed.size(); ++i) {
        EXPECT_EQ(replies[i].http_status, 200);
        EXPECT_EQ(replies[i].error_code, 0) << replies[i].body.substr(0, 400);
        EXPECT_LT(took[i], TIME_OUT + TIME_OUT / 2) << "rename " << i << " took " << ms(took[i]) << " ms";
    }
    // Every rename was made on the array.
    const nlohmann::json model = s.sim.model(0);
    for (std::size_t i = 0; i < renamed.size(); ++i) {
        bool found = false;
        for (const auto& v : model["volumes"])
            found |= v.value("olun", -1) == int(i) && v.value("name", "") == "renamed" + std::to_string(i);
        EXPECT_TRUE(found) << "volume " << i << " not renamed";
    }
    EXPECT_EQ(s.server->stop(), 0) << s.server->output();
}

TEST(CimserverOutage, OnceTheArrayAnswersThePollingServiceEndsTheOutage)
{
    OutageServer s("2");
    const std::string hardware_ids = s.names_of("VELDARO_StorageHardwareIDManagementService", 0).at(0);
    s.silence_array0();
    CimClient client(s.server->port());
    client.http().set_read_timeout(600, 0);
    // Wait until the outage is known: an enumeration answers at once.
    ASSERT_TRUE(eventually(
        [&] {
            CimReply r;
            return timed(client, "EnumerateInstances", enumerate("VELDARO_FCPort"), r) < AT_ONCE;
        },
        std::chrono::seconds(200)));
    ASSERT_TRUE(s.sim.clearFaults(0));
    // Within a poll of the status task (and its time-out to end the stalled
    // exchange) a method on the array is carried out again.
    unsigned round = 0;
    EXPECT_TRUE(eventually(
        [&] {
            char wwn[17];
            std::snprintf(wwn, sizeof wwn, "2000000000DD%04X", ++round);
            CimReply r;
            client.call("CreateStorageHardwareID",
                        CimClient::method("CreateStorageHardwareID", hardware_ids,
                                          std::string("<PARAMVALUE NAME=\"StorageID\" PARAMTYPE=\"string\"><VALUE>") +
                                              wwn +
                                              "</VALUE></PARAMVALUE><PARAMVALUE NAME=\"IDType\" "
                                              "PARAMTYPE=\"uint16\"><VALUE>2</VALUE></PARAMVALUE>"),
                        r);
            return return_value(r) == 0;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(s.server->stop(), 0) << s.server->output();
}

// A server that says it is ready serves every configured array, even one
// whose first reading is slow: its first request finds the array, never an
// empty answer.
TEST(CimserverOutage, TheFirstRequestAfterReadyFindsEveryConfiguredArray)
{
    smis::test::TempInstallDir install;
    testsupport::ArraysimProcess sim(std::string(SMIS_SOURCE_DIR) + "/tools/arraysim/scenarios/coverage.json",
                                     {"--distinct-addresses"});
    prepare_install_with_command_line(sim, install, {"ConnectionTimeout=60"});
    // Every packet of array 0 takes a while: its first table comes seconds
    // after the server listens.
    ASSERT_TRUE(sim.fault(0, {{"kind", "slow"}, {"millis", 300}}));
    CimserverProcess server(install.path(), {"--poll-interval", "600"});
    CimClient client(server.port());
    CimReply r;
    client.call("EnumerateInstances", enumerate("VELDARO_StorageConfigurationService"), r);
    EXPECT_EQ(r.error_code, 0) << r.body.substr(0, 400);
    for (std::size_t array = 0; array < 2; ++array)
        EXPECT_NE(r.body.find(">" + sim.address(array) + "<"), std::string::npos)
            << "array " << array << " answered as absent: " << r.body.substr(0, 400);
    EXPECT_EQ(server.stop(), 0) << server.output();
}

// Eight arrays go silent with 40 creates on each at once: the callers that
// wait on arrays keep at most their bound of workers (the others are
// answered busy at once), so class requests and reads of the cached tables
// are answered all the while. Without the bound over all arrays, eight
// arrays' 32 callers each filled the server's 256 workers.
TEST(CimserverOutage, CallersOnManySilentArraysLeaveWorkersForEveryoneElse)
{
    constexpr std::size_t ARRAYS = 8;
    constexpr unsigned CREATES = 40;
    smis::test::TempInstallDir folder;
    std::ifstream in(std::string(SMIS_SOURCE_DIR) + "/tools/arraysim/scenarios/coverage.json");
    nlohmann::json scenario = nlohmann::json::parse(in);
    const nlohmann::json first = scenario["arrays"][0];
    scenario["arrays"] = nlohmann::json::array();
    for (std::size_t i = 0; i < ARRAYS; ++i) {
        nlohmann::json a = first;
        a["name"] = "silent" + std::to_string(i);
        scenario["arrays"].push_back(a);
    }
    const std::string path = folder.path() + "/eight.json";
    std::ofstream(path) << scenario.dump();

    smis::test::TempInstallDir install;
    testsupport::ArraysimProcess sim(path, {"--distinct-addresses"});
    prepare_install_with_command_line(sim, install, {"ConnectionTimeout=60", "PortLinkStatus=0"});
    // The 320 callers all come from one address: its share of the
    // connections is lifted, so that only the bound on waits is tried.
    CimserverProcess server(install.path(), {"--poll-interval", "600", "--max-connections-per-address", "512"});
    CimserverProcess::wait_for_tables(install.path(), sim.addresses(), {".cmf", ".ext", ".cps"});
    CimClient client(server.port());
    const std::vector<std::string> services = instance_names(client, "VELDARO_StorageHardwareIDManagementService");
    const std::vector<std::string> volumes = instance_names(client, "VELDARO_StorageVolume");
    ASSERT_EQ(services.size(), ARRAYS);
    ASSERT_FALSE(volumes.empty());

    struct Probe {
        std::string what, cim_method, body;
    };
    const std::vector<Probe> probes = {
        {"GetClass", "GetClass", CimClient::imethod("GetClass", CimClient::class_param("ClassName", "CIM_ManagedElement"))},
        {"GetInstance of a volume", "GetInstance", get(volumes[0])},
    };
    ProbeBaseline baseline;
    for (const Probe& p : probes) {
        CimReply r;
        baseline.record(p.what, timed(client, p.cim_method, p.body, r));
        ASSERT_EQ(r.error_code, 0) << p.what;
    }

    for (std::size_t i = 0; i < ARRAYS; ++i)
        ASSERT_TRUE(sim.fault(i, {{"kind", "stall"}, {"seconds", 300}}));
    std::atomic<unsigned> answered{0};
    std::vector<std::thread> callers;
    for (std::size_t a = 0; a < ARRAYS; ++a)
        for (unsigned i = 0; i < CREATES; ++i)
            callers.emplace_back([&, a, i] {
                char wwn[17];
                std::snprintf(wwn, sizeof wwn, "21000000%02X%06X", unsigned(a), i);
                CimClient c(server.port());
                c.http().set_read_timeout(300, 0);
                CimReply r;
                c.call("CreateStorageHardwareID",
                       CimClient::method("CreateStorageHardwareID", services[a],
                                         std::string("<PARAMVALUE NAME=\"StorageID\" PARAMTYPE=\"string\"><VALUE>") +
                                             wwn +
                                             "</VALUE></PARAMVALUE><PARAMVALUE NAME=\"IDType\" "
                                             "PARAMTYPE=\"uint16\"><VALUE>2</VALUE></PARAMVALUE>"),
                       r);
                ++answered;
            });
    // Probed while the first callers of every array still wait for their
    // silent array (its time-out is 60 s).
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    unsigned rounds = 0;
    while (Clock::now() - started < std::chrono::seconds(30)) {
        for (const Probe& p : probes) {
            CimReply r;
            const auto took = timed(client, p.cim_method, p.body, r);
            EXPECT_EQ(r.error_code, 0) << p.what;
            EXPECT_LT(took, baseline.bound(p.what))
                << p.what << " took " << ms(took) << " ms, against " << ms(baseline.bound(p.what)) << " ms";
        }
        ++rounds;
    }
    EXPECT_GT(rounds, 1u);
    EXPECT_LT(answered.load(), ARRAYS * CREATES) << "no caller waited for its silent array";
    EXPECT_EQ(server.stop(), 0) << server.output();
    for (auto& t : callers)
        t.join();
}

} // namespace
} // namespace cimserver::test
