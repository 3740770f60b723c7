// Runs cimserver for a test: an install directory that points at the
// simulator's arrays, the server as a child process on a free port with a
// test login, and helpers to run wbemcli and send raw HTTP requests. The
// login travels over plain HTTP (loopback) unless the test serves HTTPS
// (gives --https-port): then it runs as a real deployment does, HTTPS only
// unless the test adds --allow-plain-auth.
#ifndef HOST_CIMSERVER_TESTS_CIMSERVER_PROCESS_H
#define HOST_CIMSERVER_TESTS_CIMSERVER_PROCESS_H

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace cimserver::test {

struct CommandResult {
    int status = -1;   // exit status, -1 when it did not exit
    std::string out;   // standard output
    std::string err;   // standard error
};

class CimserverProcess {
public:
    // What the constructor waits for: the ready file (the arrays read or
    // known unreachable), or only the plain HTTP port listening (a test of
    // what a client asking at once is told).
    enum class Until { READY, LISTENING };

    // install_dir: the install directory the providers read (SMIS_INSTALL_DIR);
    // extra: further command-line arguments; program: the server program
    // to run (empty: this build tree's cimserver).
    explicit CimserverProcess(const std::string& install_dir, const std::vector<std::string>& extra = {},
                              const std::string& program = {}, Until until = Until::READY);
    ~CimserverProcess();
    CimserverProcess(const CimserverProcess&) = delete;
    CimserverProcess& operator=(const CimserverProcess&) = delete;

    int port() const { return _port; }             // plain HTTP; -1 when off
    int https_port() const { return _https_port; } // -1 without HTTPS
    pid_t pid() const { return _pid; }
    // The server's resident memory in KiB (0 when it cannot be read).
    long rss_kib() const;
    bool running() const;
    // SIGTERM, then the exit status (0 clean, also of the sanitizers); -1 when
    // it had to be killed.
    int stop();
    std::string output() const;

    static const char* user() { return "tester"; }
    static const char* password() { return "s3cret"; }

    // "http://tester:s3cret@127.0.0.1:<port>/root/kestris" followed by suffix
    // (":CLASS", ":CLASS.Key=\"v\"").
    std::string url(const std::string& suffix = "", const std::string& name_space = "root/kestris",
                    bool with_login = true) const;

    // Waits (at most 3 minutes) until the polling service has written the
    // cache files of every array address under install_dir: by default the
    // configuration table and the status records (instances depend on
    // both); ".cps" adds the copy sessions.
    static void wait_for_tables(const std::string& install_dir, const std::vector<std::string>& addresses,
                                std::initializer_list<const char*> files = {".cmf", ".ext"});

    // Runs wbemcli with these arguments (60 s limit).
    static CommandResult wbemcli(const std::vector<std::string>& args);
    // Runs a program (argv[0] its path) with no input (60 s limit).
    static CommandResult run(std::vector<std::string> argv);

    // Starts a server program (argv[0] its path) in this process's
    // environment with the NAME=value entries of env replacing or adding to
    // it, its output and errors to out_file; throws when it cannot start.
    static pid_t spawn_server(std::vector<std::string> argv, const std::vector<std::string>& env,
                              const std::string& out_file);
    // SIGTERM, then the exit status within limit (0 clean, also of the
    // sanitizers); -1 when it had to be killed.
    static int terminate(pid_t pid, int limit_seconds);
    // The exit status within limit_ms; -2 while it still runs.
    static int exit_status(pid_t pid, int limit_ms);
    // The whole text of a file; empty when it cannot be read.
    static std::string file_text(const std::string& path);

private:
    std::string _dir;
    pid_t _pid = -1;
    int _port = -1;
    int _https_port = -1;
};

} // namespace cimserver::test

#endif
