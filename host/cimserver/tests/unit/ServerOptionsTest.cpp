// The command line: the options of indication delivery (listeners and the
// certificates they are trusted by), logging and help, and values out of
// their range.
#include "ServerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cimserver {
namespace {

// Hands args to ServerOptions::parse the way main receives a command line. args is taken by value,
// so putting the program name in front leaves the caller's vector unchanged.
bool parse(std::vector<std::string> args, ServerOptions& options, std::string& message)
{
    // Element 0 of argv is the program name in a real command line, so the options start at
    // element 1 as they would there.
    args.insert(args.begin(), "cimserver");
    std::vector<char*> argv;
    // data() on a non-const string gives the char* that argv needs. The pointers stay valid while
    // args lives, which covers the parse call.
    for (auto& a : args)
        argv.push_back(a.data());
    return options.parse(static_cast<int>(argv.size()), argv.data(), message);
}

// One command line sets every option at once, including lowest allowed values such as 0 retry
// attempts, 0 log files and a 65536-byte log size, plus --help. Each field is then checked, and
// the parser's message is printed only if parsing fails.
TEST(ServerOptions, ReadsDeliveryLoggingAndHelp)
{
    ServerOptions o;
    std::string message;
    // Starts false, so the true checked later can only come from --log-level information.
    EXPECT_FALSE(o.log_information);
    ASSERT_TRUE(parse({"--delivery-retry-attempts", "0", "--delivery-retry-interval", "7", "--log-level", "information",
                       "--log-max-size", "65536", "--log-files", "0", "--listener", "https://[::1]:5990/in",
                       "--export-ssl-trust-store", "/etc/cimserver/listeners.pem", "--max-connections", "1024",
                       "--max-connections-per-address", "200", "--max-requests-per-address", "8", "--header-timeout",
                       "20", "--help"},
                      o, message))
        << message;
    EXPECT_EQ(o.listeners, std::vector<std::string>{"https://[::1]:5990/in"});
    EXPECT_EQ(o.export_trust_store, "/etc/cimserver/listeners.pem");
    EXPECT_EQ(o.delivery_retry.attempts, 0u);
    // The interval is read in seconds: "7" becomes seven seconds.
    EXPECT_EQ(o.delivery_retry.interval, std::chrono::seconds(7));
    EXPECT_TRUE(o.log_information);
    EXPECT_EQ(o.log_max_size, 65536u);
    EXPECT_EQ(o.log_files, 0u);
    EXPECT_EQ(o.max_connections, 1024u);
    EXPECT_EQ(o.max_connections_per_address, 200u);
    EXPECT_EQ(o.max_requests_per_address, 8u);
    EXPECT_EQ(o.header_timeout, 20u);
    EXPECT_TRUE(o.help);
}

// Each bad option is parsed alone on a fresh ServerOptions, so one case's values cannot leak into
// the next. The refusal must give the exact text, naming the value and its allowed range; for
// example, 1001 attempts is refused against 0 to 1000.
TEST(ServerOptions, RefusesValuesOutsideTheirRange)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--delivery-retry-interval", "0"}, "bad delivery retry interval 0 (1 to 3600)"},
        {{"--delivery-retry-attempts", "1001"}, "bad delivery retry attempts 1001 (0 to 1000)"},
        {{"--log-level", "debug"}, "bad log level debug (warning or information)"},
        {{"--log-max-size", "1000"}, "bad log size 1000 (65536 to 1099511627776)"},
        {{"--log-files", "-1"}, "bad log file count -1 (0 to 100)"},
        {{"--poll-interval", "0"}, "bad poll interval 0 (1 to 86400)"},
        {{"--max-connections", "8"}, "bad connection count 8 (16 to 65536)"},
        {{"--max-connections-per-address", "0"}, "bad connection count per address 0 (1 to 65536)"},
        {{"--max-requests-per-address", "0"}, "bad request count per address 0 (1 to 65536)"},
        {{"--header-timeout", "0"}, "bad header timeout 0 (1 to 3600)"},
        {{"--log-files"}, "--log-files needs a value"},
        {{"--listener", "ftp://listener.example/"}, "bad listener ftp://listener.example/ (http[s]://host[:port][/path])"},
        {{"--listener", "http://listener example/"}, "bad listener http://listener example/ (http[s]://host[:port][/path])"},
        {{"--export-ssl-trust-store", ""}, "--export-ssl-trust-store needs a file or folder"},
        {{"--frobnicate"}, "unknown argument --frobnicate"},
    };
    for (auto& c : cases) {
        ServerOptions o;
        std::string message;
        // The case's first argument, its option, labels a failure.
        EXPECT_FALSE(parse(c.args, o, message)) << c.args[0];
        EXPECT_EQ(message, c.message);
    }
}

} // namespace
} // namespace cimserver
