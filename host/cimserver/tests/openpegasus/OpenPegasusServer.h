// The provider module served by the real OpenPegasus server, for the tests
// that compare it with cimserver: a server home of its own (a repository
// made by scripts/openpegasus-repository.sh from the build's MOF files, the
// third-party build's programs and libraries), HTTP on 127.0.0.1 at a free
// port, no authentication, the server's own providers and the module
// (libarrayprov.so of the OpenPegasus build variant) from their provider
// folders, and SMIS_INSTALL_DIR for the module.
//
// The server and its stop client run in the home, whose run/ holds the
// server's start files (pid file, start lock, local socket): servers of one
// third-party build run side by side, each in its own home.
#ifndef HOST_CIMSERVER_TESTS_OPENPEGASUS_OPENPEGASUS_SERVER_H
#define HOST_CIMSERVER_TESTS_OPENPEGASUS_OPENPEGASUS_SERVER_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace cimserver::test {

class OpenPegasusServer {
public:
    // Throws std::runtime_error, naming what is missing and how to make it,
    // without the third-party build, the module's build or the MOF files,
    // and with the server's output when it does not start.
    // in_process: the module runs in the server's process instead of a
    // provider agent.
    explicit OpenPegasusServer(const std::string& install_dir, bool in_process = false);
    ~OpenPegasusServer();
    OpenPegasusServer(const OpenPegasusServer&) = delete;
    OpenPegasusServer& operator=(const OpenPegasusServer&) = delete;

    // The third-party cache: SMIS_THIRD_PARTY_CACHE, else
    // $XDG_CACHE_HOME/smis-third-party, else ~/.cache/smis-third-party.
    static std::string cache();
    // The folder holding the module built against the real libraries:
    // SMIS_OPENPEGASUS_LIB_DIR, else <source>/build/openpegasus/lib.
    static std::string module_dir();
    // Throws, as the constructor does, when the third-party build or the
    // module is missing.
    static void require_builds();

    int port() const { return _port; }
    // The server's home (its repository, bin/ and lib/).
    const std::string& home() const { return _home; }
    pid_t pid() const { return _pid; }
    // SIGTERM, then the exit status; -1 when it had to be killed.
    int stop();
    // The shutdownTimeout (s) of the running server's configuration in its
    // home: how long `cimserver -s` waits for requests in flight before it
    // forces the server down.
    int shutdown_timeout() const;
    // `cimserver -s`, as an administrator stops the server: what it printed,
    // once the server has ended (or the stop client was killed after the
    // shutdown timeout and a minute more).
    std::string shutdown();
    // What the server printed.
    std::string output() const;

private:
    void prepare(bool in_process);
    void start(bool in_process);
    // What the server's programs run with.
    std::vector<std::string> environment() const;
    // The command line that runs args in the home.
    std::vector<std::string> in_home(std::vector<std::string> args) const;
    // Stops the server, unlocks and removes the home.
    void release();

    std::string _home;
    std::string _install;
    pid_t _pid = -1;
    int _port = -1;
};

} // namespace cimserver::test

#endif
