#include "SimulatedServer.h"

#include "CimClient.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>

namespace cimserver::test {

void prepare_install_with_command_line(const testsupport::ArraysimProcess& sim,
                                       const smis::test::TempInstallDir& install,
                                       const std::vector<std::string>& env_extra)
{
    std::vector<std::string> env = env_extra;
    for (std::size_t i = 0; i < sim.arrayCount(); ++i)
        env.push_back("StorageIP=" + sim.address(i) + "," + std::to_string(sim.port(i)));
    install.writeEnv(env);
    sim.installPlink(install.path());
    const std::string credkeep =
        std::filesystem::path(testsupport::ArraysimProcess::binaryPath()).parent_path().string() + "/credkeep";
    for (const std::string& address : sim.addresses())
        EXPECT_EQ(std::system((credkeep + " -a " + address + " -u admin -w admin >/dev/null").c_str()), 0);
}

SimulatedServer::SimulatedServer(const std::string& scenario, const std::vector<std::string>& extra)
    : sim(scenario), server(prepared(), extra)
{
    // The tests use the arrays at once: they wait until each array's
    // service answers, not only for the ready file. Without polling no array
    // is read; a server on HTTPS alone is waited for by its test.
    const bool polling = std::find(extra.begin(), extra.end(), "--no-polling") == extra.end();
    if (polling && server.port() > 0) {
        EXPECT_EQ(wait_until_served(server.port(), sim.addresses()), "");
    }
}

std::string SimulatedServer::prepared()
{
    std::vector<std::string> env;
    for (size_t i = 0; i < sim.arrayCount(); i++)
        env.push_back("StorageIP=" + sim.address(i) + "," + std::to_string(sim.port(i)));
    install.writeEnv(env);
    return install.path();
}

} // namespace cimserver::test
