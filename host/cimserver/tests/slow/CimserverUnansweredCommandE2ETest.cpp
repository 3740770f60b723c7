// A command the array carries out after its answer was given up: through
// cimserver on the small scenario, the array's command line goes silent
// for longer than the command's bound (ConnectionTimeout) and then creates
// the volume all the same. The client is not told that nothing happened:
// the method answers "sent, answer never came" (0x8032), and the volume the
// array made is served within seconds of the line clearing, long before
// the next poll.
#include "CimClient.h"
#include "CimserverProcess.h"
#include "SimulatedServer.h"

#include <ArraysimProcess.hpp>
#include <TempInstallDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace cimserver::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* NAME = "E2ELATE";
constexpr const char* UNANSWERED = "32818";  // 0x8032
// The shortest command bound the configuration allows.
constexpr int BOUND_SECONDS = 60;
// The line stays silent that much longer than the bound.
constexpr int STALL_SECONDS = BOUND_SECONDS + 10;

std::string param(const char* name, const char* type, const std::string& value)
{
    return std::string("<PARAMVALUE NAME=\"") + name + "\" PARAMTYPE=\"" + type + "\"><VALUE>" + value +
           "</VALUE></PARAMVALUE>";
}

// The number of the array's volume of that name, -1 when none.
int volumeNamed(const testsupport::ArraysimProcess& sim, const std::string& name)
{
    const nlohmann::json model = sim.model(0);
    for (const auto& v : model["volumes"])
        if (v.value("name", "") == name)
            return v.value("olun", -1);
    return -1;
}

TEST(CimserverUnansweredCommand, ACreateTheArrayCarriesOutAfterItsBoundIsNotAnsweredAsNothingDone)
{
    testsupport::ArraysimProcess sim("small");
    smis::test::TempInstallDir install;
    prepare_install_with_command_line(sim, install, {"ConnectionTimeout=" + std::to_string(BOUND_SECONDS)});
    // The production poll interval (minutes): only the refreshes the
    // method leaves due can bring the volume in time.
    CimserverProcess server(install.path());
    CimserverProcess::wait_for_tables(install.path(), sim.addresses());
    ASSERT_EQ(wait_until_served(server.port(), sim.addresses()), "");
    const std::string address = sim.address(0);
    CimClient client(server.port());
    const std::vector<std::string> services = instance_names(client, "VELDARO_StorageConfigurationService");
    ASSERT_EQ(services.size(), 1u);

    ASSERT_TRUE(sim.control({{"op", "cli_fault"},
                             {"array", 0},
                             {"command", "create volume"},
                             {"stall", STALL_SECONDS}})["ok"]);
    const std::string pool = "<INSTANCENAME CLASSNAME=\"VELDARO_RAIDStoragePool\">" +
                             CimClient::key("InstanceID", "VELDARO:RSP0000_" + address) + "</INSTANCENAME>";
    const std::string params = param("ElementName", "string", NAME) + param("ElementType", "uint16", "2") +
                               param("Size", "uint64", std::to_string(1ull << 30)) +
                               "<PARAMVALUE NAME=\"InPool\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" + pool +
                               "</VALUE.REFERENCE></PARAMVALUE>";
    CimReply r;
    client.call("CreateOrModifyElementFromStoragePool",
                CimClient::method("CreateOrModifyElementFromStoragePool", services.front(), params), r);
    ASSERT_EQ(r.error_code, 0) << r.body;
    const auto rv = r.all("RETURNVALUE");
    ASSERT_FALSE(rv.empty()) << r.body;
    EXPECT_EQ(std::string(rv.front().child("VALUE").text().as_string()), UNANSWERED) << r.body;

    // The array carries the command out once its line clears.
    int made = -1;
    for (const auto end = Clock::now() + std::chrono::seconds(STALL_SECONDS + 30); made < 0 && Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        made = volumeNamed(sim, NAME);
    ASSERT_GE(made, 0) << sim.control({{"op", "cli_log"}, {"array", 0}}).dump();
    const auto carriedOut = Clock::now();
    char deviceID[16];
    std::snprintf(deviceID, sizeof deviceID, "VOL%05d", made);
    std::string served;
    while (served.empty() && Clock::now() < carriedOut + std::chrono::seconds(20)) {
        served = volume_name(client, deviceID);
        if (served.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_FALSE(served.empty()) << deviceID << " is not served 20 s after the array made it";
    EXPECT_EQ(server.stop(), 0) << server.output();
}

}  // namespace
}  // namespace cimserver::test
