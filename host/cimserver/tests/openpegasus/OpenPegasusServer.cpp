/*
 * Runs a real OpenPegasus cimserver for the tests. It first checks that the third-party build, the
 * module and the MOF files exist. It then fills a fresh temporary home with a repository made by a
 * script, starts the server on a loopback port and waits until it answers EnumerateClassNames in
 * interop. Every program runs through in_home with environment(), so the server and its stop
 * client share one home and the same library paths. release, reached from a failed constructor and
 * from the destructor, stops the server and removes the home, while shutdown stops it with
 * `cimserver -s`.
 */
#include "OpenPegasusServer.h"

#include "BuildTree.h"
#include "CimClient.h"
#include "CimserverProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace cimserver::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An unset variable and one set to the empty string both fall back to otherwise.
std::string env_or(const char* name, const std::string& otherwise)
{
    const char* v = std::getenv(name);
    return v && *v ? v : otherwise;
}

// A port nobody listens on now (the server is told it; another program may
// take it first, which the start then reports).
int free_port()
{
    // Binding port 0 on loopback lets the kernel pick an unused port, and getsockname reads it
    // back. The socket is closed before returning so the server can bind that port.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(a.sin_port);
}

} // namespace

// With HOME unset and neither variable set, the result is "/.cache/smis-third-party".
std::string OpenPegasusServer::cache()
{
    const char* home = std::getenv("HOME");
    return env_or("SMIS_THIRD_PARTY_CACHE",
                  env_or("XDG_CACHE_HOME", std::string(home ? home : "") + "/.cache") + "/smis-third-party");
}

std::string OpenPegasusServer::module_dir()
{
    return env_or("SMIS_OPENPEGASUS_LIB_DIR", std::string(SMIS_SOURCE_DIR) + "/build/openpegasus/lib");
}

void OpenPegasusServer::require_builds()
{
    const std::string c = cache();
    // The stamp file marks a finished third-party build, so a cache holding cimserver without it
    // is still refused.
    if (!fs::exists(c + "/stamp") || !fs::exists(c + "/pegasus/bin/cimserver"))
        throw std::runtime_error("no finished OpenPegasus/CIMPLE build in " + c + " (missing " + c +
                                 "/stamp): build it with scripts/third-party.sh or point SMIS_THIRD_PARTY_CACHE at one");
    const std::string module = module_dir() + "/libarrayprov.so";
    if (!fs::exists(module))
        throw std::runtime_error("the provider module built against the real CIMPLE is missing (" + module +
                                 "): build it with `cmake --preset openpegasus && cmake --build --preset openpegasus`"
                                 " or point SMIS_OPENPEGASUS_LIB_DIR at its folder");
    for (const char* mof : {"arrayprov-classes.mof", "arrayprov-registration.mof"})
        if (!fs::exists(testsupport::BuildTree::directory() + "/mof/" + mof))
            throw std::runtime_error("missing " + testsupport::BuildTree::directory() + "/mof/" + mof +
                                     " (build the project first)");
}

// The destructor does not run for a constructor that throws, so release here stops any started
// server and removes any home prepare made before rethrowing.
OpenPegasusServer::OpenPegasusServer(const std::string& install_dir, bool in_process) : _install(install_dir)
{
    try {
        prepare(in_process);
    } catch (...) {
        release();
        throw;
    }
}

void OpenPegasusServer::prepare(bool in_process)
{
    require_builds();
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the new home's path afterwards.
    char tmpl[] = "/tmp/openpegasus-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    _home = tmpl;
    const std::string mof = testsupport::BuildTree::directory() + "/mof/";
    CommandResult made = CimserverProcess::run({"/bin/bash", std::string(SMIS_SOURCE_DIR) + "/scripts/openpegasus-repository.sh",
                                                mof + "arrayprov-classes.mof", mof + "arrayprov-registration.mof", _home});
    if (made.status != 0)
        throw std::runtime_error("scripts/openpegasus-repository.sh failed:\n" + made.out + made.err);

    // The port may be taken between choosing and binding: try again then.
    for (int attempt = 0;; ++attempt) {
        try {
            start(in_process);
            return;
        } catch (const std::runtime_error&) {
            if (attempt == 2)
                throw;
        }
    }
}

void OpenPegasusServer::start(bool in_process)
{
    const std::string c = cache();
    _port = free_port();
    std::vector<std::string> args = {c + "/pegasus/bin/cimserver",
                                     "-D",
                                     _home,
                                     "daemon=false",
                                     "enableHttpConnection=true",
                                     "httpPort=" + std::to_string(_port),
                                     "enableHttpsConnection=false",
                                     "enableAuthentication=false",
                                     "listenAddress=127.0.0.1",
                                     "repositoryDir=" + _home + "/repository",
                                     // The server's own providers (in <home>/lib, linked to the
                                     // build's) beside the module: the value replaces the default.
                                     "providerDir=" + _home + "/lib:" + module_dir(),
                                     std::string("forceProviderProcesses=") + (in_process ? "false" : "true")};
    _pid = CimserverProcess::spawn_server(in_home(args), environment(), _home + "/cimserver.out");
    // Ready once it answers a request.
    const auto end = Clock::now() + std::chrono::seconds(60);
    CimClient client(_port);
    while (Clock::now() < end) {
        // With a zero wait, -2 is read as still running. Any other value means the server ended,
        // so _pid is cleared to keep stop from signalling a process that is gone.
        if (CimserverProcess::exit_status(_pid, 0) != -2) {
            _pid = -1;
            throw std::runtime_error("OpenPegasus ended before it was ready:\n" + output());
        }
        CimReply r;
        client.call("EnumerateClassNames", CimClient::imethod("EnumerateClassNames", "", "interop"), r);
        // Any HTTP 200 counts as ready, even when the CIM answer inside carries an error.
        if (r.http_status == 200)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The server is stopped before throwing, so a retry from prepare starts with no process left
    // over.
    stop();
    throw std::runtime_error("OpenPegasus did not answer within 60 s:\n" + output());
}

std::vector<std::string> OpenPegasusServer::in_home(std::vector<std::string> args) const
{
    // The shell replaces itself with the program: the pid is the program's.
    args.insert(args.begin(), {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", _home});
    return args;
}

std::vector<std::string> OpenPegasusServer::environment() const
{
    const std::string c = cache();
    // SMIS_INSTALL_DIR points the module at the test's install directory, and the library path
    // lets the cache's programs load the OpenPegasus and CIMPLE libraries.
    return {"SMIS_INSTALL_DIR=" + _install, "PEGASUS_HOME=" + _home,
            "LD_LIBRARY_PATH=" + c + "/pegasus/lib:" + c + "/cimple/lib"};
}

OpenPegasusServer::~OpenPegasusServer()
{
    release();
}

void OpenPegasusServer::release()
{
    stop();
    // The error_code overload keeps remove_all from throwing, which matters because release runs
    // from the destructor.
    std::error_code ec;
    if (!_home.empty())
        fs::remove_all(_home, ec);
    _home.clear();
}

int OpenPegasusServer::stop()
{
    // A server never started, already stopped or seen to have ended has _pid -1, so it is not
    // signalled again; 30 is the wait handed to terminate.
    if (_pid <= 0)
        return -1;
    const int rc = CimserverProcess::terminate(_pid, 30);
    _pid = -1;
    return rc;
}

int OpenPegasusServer::shutdown_timeout() const
{
    // The server writes its configuration, the planned file's lines among
    // them, to cimserver_current.conf at start; the stop client reads it.
    const std::string conf = CimserverProcess::file_text(_home + "/cimserver_current.conf");
    const std::string key = "shutdownTimeout=";
    // Only a match at the start of a line counts, so a longer key ending in shutdownTimeout= is
    // skipped. atoi reads the digits that follow, so "shutdownTimeout=45\n" gives 45.
    for (std::size_t at = conf.find(key); at != std::string::npos; at = conf.find(key, at + 1))
        if (at == 0 || conf[at - 1] == '\n')
            return std::atoi(conf.c_str() + at + key.size());
    return 30; // OpenPegasus's default
}

std::string OpenPegasusServer::shutdown()
{
    const std::string printed = _home + "/shutdown.out";
    // The stop client runs in the home like the server, with what it prints written to
    // shutdown.out.
    const pid_t client = CimserverProcess::spawn_server(in_home({cache() + "/pegasus/bin/cimserver", "-D", _home, "-s"}),
                                                        environment(), printed);
    // It ends once the server has, or once it has killed it.
    if (CimserverProcess::exit_status(client, (shutdown_timeout() + 60) * 1000) == -2)
        CimserverProcess::terminate(client, 5);
    // The server gets 5 more seconds, and _pid is cleared only once it is seen to have ended, so a
    // server still running is left for a later stop.
    if (_pid > 0 && CimserverProcess::exit_status(_pid, 5000) != -2)
        _pid = -1;
    return CimserverProcess::file_text(printed);
}

std::string OpenPegasusServer::output() const
{
    return CimserverProcess::file_text(_home + "/cimserver.out");
}

} // namespace cimserver::test
