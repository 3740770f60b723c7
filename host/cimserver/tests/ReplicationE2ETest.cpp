// End to end: a copy made through cimserver's replication service on the
// simulated two-array "coverage" scenario is listed by wbemcli and by the
// service's GetReplicationRelationships, and reaches
// an indication listener as a creation, and its progress as a modification
// whose previous instance shows the state before. A copy that another
// manager ended, its session ID given to another copy, is not acted on.
#include "CimClient.h"
#include "CimserverProcess.h"
#include "IndicationListener.h"
#include "SimulatedServer.h"

#include <ArraysimProcess.hpp>
#include <TempInstallDir.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cimserver::test {
namespace {

std::string volumeName(const std::string& address, const std::string& deviceId)
{
    return "<INSTANCENAME CLASSNAME=\"VELDARO_StorageVolume\">" + CimClient::key("CreationClassName", "VELDARO_StorageVolume") +
           CimClient::key("DeviceID", deviceId) + CimClient::key("SystemCreationClassName", "VELDARO_StorageComputerSystem") +
           CimClient::key("SystemName", address) + "</INSTANCENAME>";
}

std::string serviceName(const std::string& address)
{
    return "<INSTANCENAME CLASSNAME=\"VELDARO_ReplicationService\">" +
           CimClient::key("CreationClassName", "VELDARO_ReplicationService") +
           CimClient::key("Name", "VELDARO:KESTRIS SMI-S Proxy Server") +
           CimClient::key("SystemCreationClassName", "VELDARO_StorageComputerSystem") + CimClient::key("SystemName", address) +
           "</INSTANCENAME>";
}

// The text between the first occurrence of from and the next of to.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t a = text.find(from);
    if (a == std::string::npos)
        return "";
    const std::size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

TEST(ReplicationE2E, MirrorMadeThroughTheServerIsListedAndItsProgressIndicated)
{
    testsupport::ArraysimProcess sim("coverage", {"--distinct-addresses"});
    smis::test::TempInstallDir install;
    prepare_install_with_command_line(sim, install);
    IndicationListener listener;
    CimserverProcess server(install.path(), {"--listener", listener.url(), "--poll-interval", "1"});
    CimserverProcess::wait_for_tables(install.path(), sim.addresses(), {".cmf", ".cps"});
    const std::string a0 = sim.address(0);

    // A local mirror from volume 14 to volume 15, made with raw CIM-XML (its
    // parameters are references).
    CimClient client(server.port());
    CimReply made;
    const std::string params =
        "<PARAMVALUE NAME=\"SyncType\" PARAMTYPE=\"uint16\"><VALUE>6</VALUE></PARAMVALUE>"
        "<PARAMVALUE NAME=\"SourceElement\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" +
        volumeName(a0, "VOL00014") +
        "</VALUE.REFERENCE></PARAMVALUE>"
        "<PARAMVALUE NAME=\"TargetElement\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" +
        volumeName(a0, "VOL00015") + "</VALUE.REFERENCE></PARAMVALUE>";
    client.call("CreateElementReplica", CimClient::method("CreateElementReplica", serviceName(a0), params), made);
    ASSERT_EQ(made.http_status, 200) << made.body;
    ASSERT_NE(made.body.find("<RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>0</VALUE>"), std::string::npos) << made.body;
    EXPECT_NE(made.body.find("VOL00015"), std::string::npos) << made.body;

    // wbemcli lists it among the copies of the array, and the snapshot
    // filter leaves it out.
    CommandResult names = CimserverProcess::wbemcli({"-nl", "ein", server.url(":VELDARO_StorageSynchronized")});
    ASSERT_EQ(names.status, 0) << names.err;
    EXPECT_NE(names.out.find("VOL00015"), std::string::npos) << names.out;
    // The relationships come back as a reference array, which wbemcli
    // cannot print: the project's own client reads them.
    auto relationships = [&](int sync_type) {
        CimReply r;
        client.call("GetReplicationRelationships",
                    CimClient::method("GetReplicationRelationships", serviceName(a0),
                                      "<PARAMVALUE NAME=\"SyncType\" PARAMTYPE=\"uint16\"><VALUE>" +
                                          std::to_string(sync_type) + "</VALUE></PARAMVALUE>"),
                    r);
        EXPECT_EQ(r.http_status, 200) << r.body;
        EXPECT_EQ(r.error_code, 0) << r.body;
        return r.body;
    };
    const std::string mirrors = relationships(6);
    EXPECT_NE(mirrors.find("<PARAMVALUE NAME=\"Synchronizations\" PARAMTYPE=\"reference\"><VALUE.REFARRAY>"),
              std::string::npos)
        << mirrors;
    EXPECT_NE(mirrors.find("VOL00015"), std::string::npos) << mirrors;
    EXPECT_EQ(relationships(7).find("VOL00015"), std::string::npos);

    // The listener hears of the new copy ...
    const std::string created = listener.waitFor(
        {"CIM_InstCreation", "VELDARO_StorageSynchronized", "VOL00015"}, std::chrono::seconds(20));
    EXPECT_FALSE(created.empty()) << server.output();

    // ... and of its end of copying: CopyState 4 now, 3 before.
    ASSERT_TRUE(sim.control({{"op", "advance_copy"}, {"array", 0}, {"percent", 100}})["ok"]);
    const std::string copyState = "CopyState&quot; TYPE=&quot;uint16&quot;&gt;&lt;VALUE&gt;";
    const std::string modified =
        listener.waitFor({"CIM_InstModification", "VELDARO_StorageSynchronized", "VOL00015", copyState + "4&lt;"},
                         std::chrono::seconds(20));
    ASSERT_FALSE(modified.empty()) << server.output();
    const std::string source = between(modified, "NAME=\"SourceInstance\"", "</PROPERTY>");
    const std::string previous = between(modified, "NAME=\"PreviousInstance\"", "</PROPERTY>");
    EXPECT_NE(source.find(copyState + "4&lt;"), std::string::npos) << modified;
    EXPECT_NE(previous.find(copyState + "3&lt;"), std::string::npos) << modified;
    EXPECT_NE(previous.find("VOL00015"), std::string::npos) << modified;
    EXPECT_EQ(server.stop(), 0) << server.output();
}

// The answer's return value, "" when none.
std::string returnValue(const CimReply& r)
{
    auto rv = r.all("RETURNVALUE");
    return rv.empty() ? "" : rv.front().child("VALUE").text().as_string();
}

// The array's session between the two volumes (by number), -1 when none.
int sessionOf(const testsupport::ArraysimProcess& sim, int source, int target)
{
    const nlohmann::json model = sim.model(0);
    for (const auto& s : model["copy_sessions"])
        if (s.value("src", -1) == source && s.value("dst", -1) == target)
            return s.value("id", -1);
    return -1;
}

// Another storage manager at the array's own command line: the lines, in
// one login through the simulator's SSH client stand-in; what it printed.
std::string otherManager(const smis::test::TempInstallDir& install, const std::string& address,
                         const std::vector<std::string>& lines)
{
    const std::string password = install.path() + "/other-manager.pw";
    const std::string input = install.path() + "/other-manager.in";
    std::ofstream(password) << "admin\n";
    {
        std::ofstream in(input);
        in << "y\n";  // the host-key question
        for (const std::string& line : lines)
            in << line << "\r\n";
        in << "exit\r\n";
    }
    const std::string command = install.path() + "/bin/plink -P 22 -pwfile " + password + " admin@" + address + " <" +
                                input + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// The array gives a new copy the lowest free session ID. When another
// manager stops the client's copy and starts one of its own, which is given
// the same ID, the client's Fracture, Detach and list Detach of its (gone)
// copy find nothing (5) and send nothing, and a client waiting for its copy
// to synchronise is told its copy is gone (4), not that the other copy
// completed.
TEST(ReplicationE2E, ACopyWhoseSessionIdAnotherManagerReusedIsNeitherActedOnNorWaitedFor)
{
    testsupport::ArraysimProcess sim("coverage", {"--distinct-addresses"});
    smis::test::TempInstallDir install;
    prepare_install_with_command_line(sim, install);
    // The production poll interval (minutes): the server learns of the other
    // manager's commands only by asking the array itself.
    CimserverProcess server(install.path());
    CimserverProcess::wait_for_tables(install.path(), sim.addresses(), {".cmf", ".cps"});
    const std::string a0 = sim.address(0);
    CimClient client(server.port());

    auto create = [&](const char* source, const char* target, const char* waitForCopyState) {
        std::string params = "<PARAMVALUE NAME=\"SyncType\" PARAMTYPE=\"uint16\"><VALUE>6</VALUE></PARAMVALUE>"
                             "<PARAMVALUE NAME=\"SourceElement\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" +
                             volumeName(a0, source) +
                             "</VALUE.REFERENCE></PARAMVALUE>"
                             "<PARAMVALUE NAME=\"TargetElement\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" +
                             volumeName(a0, target) + "</VALUE.REFERENCE></PARAMVALUE>";
        if (waitForCopyState)
            params += std::string("<PARAMVALUE NAME=\"WaitForCopyState\" PARAMTYPE=\"uint16\"><VALUE>") +
                      waitForCopyState + "</VALUE></PARAMVALUE>";
        CimClient own(server.port());
        CimReply r;
        own.call("CreateElementReplica", CimClient::method("CreateElementReplica", serviceName(a0), params), r);
        return r;
    };
    CimReply made = create("VOL00014", "VOL00015", nullptr);
    ASSERT_EQ(returnValue(made), "0") << made.body;
    const auto output = made.doc.select_node("//PARAMVALUE[@NAME='Synchronization']/VALUE.REFERENCE");
    ASSERT_TRUE(output) << made.body;
    const std::string ref = CimClient::raw(output.node());
    const int id = sessionOf(sim, 14, 15);
    ASSERT_GE(id, 0) << sim.model(0)["copy_sessions"].dump();
    ASSERT_TRUE(sim.control({{"op", "advance_copy"}, {"array", 0}, {"percent", 100}})["ok"]);

    const std::string taken = otherManager(install, a0,
                                           {"stop copy-session -session-id " + std::to_string(id),
                                            "start copy-mirrex -source-volume-number 16 -destination-volume-number 17 "
                                            "-secondary-access 1"});
    ASSERT_EQ(sessionOf(sim, 16, 17), id) << taken << sim.model(0)["copy_sessions"].dump();
    ASSERT_TRUE(sim.control({{"op", "cli_clear_log"}})["ok"]);

    struct Case {
        const char* name;
        const char* method;
        std::string synchronization;
    };
    const Case cases[] = {
        {"Fracture", "ModifyReplicaSynchronization",
         "<PARAMVALUE NAME=\"Operation\" PARAMTYPE=\"uint16\"><VALUE>12</VALUE></PARAMVALUE>"
         "<PARAMVALUE NAME=\"Synchronization\" PARAMTYPE=\"reference\">" +
             ref + "</PARAMVALUE>"},
        {"Detach", "ModifyReplicaSynchronization",
         "<PARAMVALUE NAME=\"Operation\" PARAMTYPE=\"uint16\"><VALUE>8</VALUE></PARAMVALUE>"
         "<PARAMVALUE NAME=\"Synchronization\" PARAMTYPE=\"reference\">" +
             ref + "</PARAMVALUE>"},
        {"list Detach", "ModifyListSynchronization",
         "<PARAMVALUE NAME=\"Operation\" PARAMTYPE=\"uint16\"><VALUE>8</VALUE></PARAMVALUE>"
         "<PARAMVALUE NAME=\"Synchronization\" PARAMTYPE=\"reference\"><VALUE.REFARRAY>" +
             ref + "</VALUE.REFARRAY></PARAMVALUE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CimReply r;
        client.call(c.method, CimClient::method(c.method, serviceName(a0), c.synchronization), r);
        EXPECT_EQ(returnValue(r), "5") << r.body;
        const nlohmann::json lines = sim.control({{"op", "cli_log"}, {"array", 0}})["lines"];
        EXPECT_TRUE(lines.empty()) << lines.dump();
        const nlohmann::json model = sim.model(0);
        for (const auto& s : model["copy_sessions"]) {
            if (s.value("id", -1) == id) {
                EXPECT_EQ(s.value("state", 0), 2) << "the other manager's copy was changed: " << s.dump();
            }
        }
    }
    EXPECT_EQ(sessionOf(sim, 16, 17), id) << "the other manager's copy was stopped";

    // A wait for a copy whose session is stopped meanwhile, its ID given to
    // another copy that then completes.
    otherManager(install, a0, {"stop copy-session -session-id " + std::to_string(id)});
    ASSERT_LT(sessionOf(sim, 16, 17), 0);
    std::future<CimReply> waiting = std::async(std::launch::async, [&] { return create("VOL00014", "VOL00015", "4"); });
    int waited = -1;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         waited < 0 && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        waited = sessionOf(sim, 14, 15);
    ASSERT_GE(waited, 0) << sim.model(0)["copy_sessions"].dump();
    const std::string reused = otherManager(install, a0,
                                            {"stop copy-session -session-id " + std::to_string(waited),
                                             "start copy-mirrex -source-volume-number 16 -destination-volume-number "
                                             "17 -secondary-access 1"});
    ASSERT_EQ(sessionOf(sim, 16, 17), waited) << reused << sim.model(0)["copy_sessions"].dump();
    ASSERT_TRUE(sim.control({{"op", "advance_copy"}, {"array", 0}, {"percent", 100}})["ok"]);
    const CimReply answer = waiting.get();
    EXPECT_EQ(returnValue(answer), "4") << answer.body;
    EXPECT_EQ(server.stop(), 0) << server.output();
}

}  // namespace
}  // namespace cimserver::test
