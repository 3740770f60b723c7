/*
 * Builds the simulator from a loaded scenario: one shared SimulatorState, one ArrayEndpoint per
 * array, a CLI server, a control server and, when asked, a ready file describing them. ports()
 * takes a snapshot of each endpoint's address, port and open connections, and both servers call
 * back into it. The control server can also call requestStop(), which wakes wait(). Teardown stops
 * the control server, then the CLI server, then each endpoint.
 */
#include "SimulatorService.hpp"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace arraysim {

SimulatorService::SimulatorService(const ServiceOptions& o) {
    state_ = std::make_unique<SimulatorState>(Scenario::load(o.scenario));
    for (std::size_t i = 0; i < state_->arrayCount(); ++i) {
        const std::string address = o.distinctAddresses ? "127.0.0." + std::to_string(i + 1) : o.address;
        // A zero firstPort gives every endpoint port 0, so each picks a free one. Otherwise,
        // distinct addresses all reuse firstPort, while a shared address takes firstPort + i, so
        // 9000 gives 9000 and 9001.
        const std::uint16_t port = o.firstPort ? static_cast<std::uint16_t>(o.firstPort + (o.distinctAddresses ? 0 : i)) : 0;
        endpoints_.push_back(std::make_unique<ArrayEndpoint>(*state_, i, certs_, address, port));
    }
    // Without explicit paths the sockets sit beside the ready file: ready file x gives x.ctl and
    // x.cli, and with no ready file they become /tmp/arraysim.ctl and /tmp/arraysim.cli.
    const std::string base = o.readyFile.empty() ? "/tmp/arraysim" : o.readyFile;
    std::string control = o.controlPath;
    if (control.empty()) control = base + ".ctl";
    cli_ = std::make_unique<CliServer>(*state_, o.cliPath.empty() ? base + ".cli" : o.cliPath, [this] { return ports(); });
    control_ = std::make_unique<ControlServer>(*state_, control, [this] { return ports(); }, [this] { requestStop(); });
    // The ready file is written last, so the ports and paths it lists are those of endpoints and
    // servers that already exist.
    if (!o.readyFile.empty()) writeReadyFile(o.readyFile);
}

SimulatorService::~SimulatorService() {
    if (control_) control_->stop();
    if (cli_) cli_->stop();
    for (auto& e : endpoints_) e->stop();
}

Json SimulatorService::ports() const {
    Json out = Json::array();
    for (std::size_t i = 0; i < endpoints_.size(); ++i) {
        const auto& e = endpoints_[i];
        out.push_back(Json{{"index", i},
                           {"name", state_->read(i, [](const SimArray& a) { return a.name(); })},
                           {"address", e->address()},
                           {"port", e->port()},
                           {"open", e->openConnections()}});
    }
    return out;
}

void SimulatorService::writeReadyFile(const std::string& path) const {
    Json ready{{"pid", ::getpid()}, {"control", control_->path()}, {"cli", cli_->path()}, {"arrays", ports()}, {"ca_pem", certs_.caPem()}};
    // Writing to a .tmp file and renaming it means a reader polling for path sees either no file
    // or the whole JSON; the inner scope closes the stream before the rename.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << ready.dump(2) << "\n";
        if (!out) throw std::runtime_error("cannot write ready file " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write ready file " + path);
}

void SimulatorService::wait() {
    std::unique_lock lk(mu_);
    // The predicate also covers a stop requested before wait() is entered.
    cv_.wait(lk, [this] { return stop_; });
}

void SimulatorService::requestStop() {
    {
        std::lock_guard lk(mu_);
        stop_ = true;
    }
    cv_.notify_all();
}

}  // namespace arraysim
