/*
 * Turns cimserver's command line into ServerOptions fields and supplies its usage text. parse
 * walks argv once, and each option that has a value takes the next argument as it. Numbers are
 * checked against per-option ranges, and the walk stops at the first bad argument with a message.
 * After the walk, parse checks that the HTTPS and authentication options agree. Fields not named
 * keep their defaults, and a repeated option keeps its last value; only --listener collects every
 * value given.
 */
#include "ServerOptions.h"

#include "ListenerExchange.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cimserver {

const char* ServerOptions::usage()
{
    // The defaults quoted in this text are literal. Changing a default in ServerOptions.h does not
    // change them.
    return "usage: cimserver [--help] [--address A] [--port N] [--module LIB] [--auth-file FILE]\n"
           "                 [--https-port N --cert FILE --key FILE] [--allow-plain-auth]\n"
           "                 [--max-request BYTES] [--no-polling] [--no-indications] [--ready-file FILE]\n"
           "                 [--listener URL]... [--export-ssl-trust-store PATH] [--poll-interval SECONDS]\n"
           "                 [--max-pending BYTES] [--max-answer-memory BYTES] [--max-spool BYTES]\n"
           "                 [--max-answer-held BYTES] [--spool-folder DIR] [--spool-reserve BYTES]\n"
           "                 [--min-rate BYTES] [--rate-window SECONDS] [--max-connections N]\n"
           "                 [--max-connections-per-address N] [--max-requests-per-address N]\n"
           "                 [--header-timeout SECONDS]\n"
           "                 [--delivery-retry-attempts N] [--delivery-retry-interval SECONDS]\n"
           "                 [--log-level warning|information] [--log-max-size BYTES] [--log-files N]\n"
           "\n"
           "Bounds of the front door (docs/cimserver.md, \"HTTP\"): --max-connections (512) connections in\n"
           "all, of which --max-connections-per-address (128) from one client address; past either, the\n"
           "connection making the least progress makes room (of that address, or of the one holding the\n"
           "most): one refused first, then the one that has finished nothing for longest, idle, sending\n"
           "its headers or held at its login; without one the newcomer is refused (503).\n"
           "Past --max-requests-per-address (32) requests of one address queued for or answered by the\n"
           "workers, its further requests queue behind every other address's. A request's\n"
           "headers must be in within --header-timeout (10 s) of its first byte, the whole request within\n"
           "30 s; a connection without a request closes after 15 s. Memory: 4 allocator arenas at most,\n"
           "trimmed 15 s after large work, also while small requests go on (docs/cimserver.md, \"Memory\n"
           "after load\").\n";
}

// Parses a whole decimal argument of at most max into out. On failure, out is left untouched.
static bool number(const char* text, unsigned long long max, unsigned long long& out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // strtoull accepts a leading minus sign and wraps the value, so "-1" would otherwise pass as a
    // huge number. Trailing characters, as in "80x", leave *end non-zero and fail.
    if (errno || *end || text[0] == '-' || v > max)
        return false;
    out = v;
    return true;
}

bool ServerOptions::parse(int argc, char** argv, std::string& message)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Takes the argument after the option into v and moves i past it, so the loop does not
        // read the value as an option. At the end of argv it fails with a message naming the
        // option.
        auto value = [&](const char*& v) {
            if (i + 1 >= argc) {
                message = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        unsigned long long n = 0;
        // A number from low to high into n; false with a message naming what.
        auto ranged = [&](const char* what, unsigned long long low, unsigned long long high) {
            if (!value(v))
                return false;
            // Both bounds are inclusive. For --poll-interval, 0 fails with "bad poll interval 0 (1
            // to 86400)".
            if (!number(v, high, n) || n < low) {
                message = std::string("bad ") + what + " " + v + " (" + std::to_string(low) + " to " +
                          std::to_string(high) + ")";
                return false;
            }
            return true;
        };
        if (a == "--address") {
            if (!value(v))
                return false;
            address = v;
        } else if (a == "--port" || a == "--https-port") {
            if (!value(v))
                return false;
            // Port 0 passes and asks for any free port. No negative value gets through, so
            // https_port stays at its -1 default only when --https-port is absent.
            if (!number(v, 65535, n)) {
                message = std::string("bad port ") + v;
                return false;
            }
            (a == "--port" ? port : https_port) = static_cast<int>(n);
        } else if (a == "--cert" || a == "--key") {
            if (!value(v))
                return false;
            (a == "--cert" ? cert_file : key_file) = v;
        } else if (a == "--allow-plain-auth") {
            allow_plain_auth = true;
        } else if (a == "--module") {
            if (!value(v))
                return false;
            module_path = v;
        } else if (a == "--auth-file") {
            if (!value(v))
                return false;
            auth_file = v;
        } else if (a == "--max-request") {
            if (!value(v))
                return false;
            // For example, --max-request 512 fails below the 1024 floor. The top is 1 GiB,
            // 1073741824 bytes.
            if (!number(v, 1ull << 30, n) || n < 1024) {
                message = std::string("bad request size ") + v + " (1024 to 1073741824)";
                return false;
            }
            max_request = static_cast<std::size_t>(n);
        } else if (a == "--no-polling") {
            polling = false;
        } else if (a == "--no-indications") {
            indications = false;
        } else if (a == "--listener") {
            if (!value(v))
                return false;
            // The parsed address serves only as a check; the option's text is what is kept. This
            // local shadows the address member, which stays untouched.
            ListenerExchange::Address address;
            if (!ListenerExchange::Address::parse(v, address)) {
                message = std::string("bad listener ") + v + " (http[s]://host[:port][/path])";
                return false;
            }
            listeners.push_back(v);
        } else if (a == "--export-ssl-trust-store") {
            if (!value(v))
                return false;
            // An empty value is refused here, because an empty export_trust_store means the
            // system's store.
            if (!*v) {
                message = "--export-ssl-trust-store needs a file or folder";
                return false;
            }
            export_trust_store = v;
        } else if (a == "--poll-interval") {
            if (!ranged("poll interval", 1, 86400))
                return false;
            poll_interval = static_cast<unsigned>(n);
        } else if (a == "--max-pending" || a == "--max-answer-memory" || a == "--max-spool" ||
                   a == "--min-rate" || a == "--max-answer-held" || a == "--spool-reserve") {
            if (!value(v))
                return false;
            // min-rate, max-spool, max-answer-held and spool-reserve may be 0, while max-pending
            // and max-answer-memory need at least 1 MiB. For example, --max-pending 1000 fails
            // with "bad max-pending 1000 (1048576 to 1099511627776)".
            const unsigned long long low =
                a == "--min-rate" || a == "--max-spool" || a == "--max-answer-held" || a == "--spool-reserve" ? 0
                                                                                                               : 1ull << 20;
            if (!number(v, 1ull << 40, n) || n < low) {
                message = "bad " + a.substr(2) + " " + v + " (" + std::to_string(low) + " to 1099511627776)";
                return false;
            }
            // Every option reaching this chain matched the list above, so the final else can only
            // be --min-rate.
            if (a == "--max-pending")
                max_pending = static_cast<std::size_t>(n);
            else if (a == "--max-answer-memory")
                max_answer_memory = static_cast<std::size_t>(n);
            else if (a == "--max-spool")
                max_spool = n;
            else if (a == "--max-answer-held")
                max_answer_held = static_cast<std::size_t>(n);
            else if (a == "--spool-reserve")
                spool_reserve = n;
            else
                min_rate = static_cast<std::size_t>(n);
        } else if (a == "--rate-window") {
            if (!ranged("rate window", 1, 3600))
                return false;
            rate_window = static_cast<unsigned>(n);
        } else if (a == "--max-connections") {
            if (!ranged("connection count", 16, 65536))
                return false;
            max_connections = static_cast<std::size_t>(n);
        } else if (a == "--max-connections-per-address") {
            if (!ranged("connection count per address", 1, 65536))
                return false;
            max_connections_per_address = static_cast<std::size_t>(n);
        } else if (a == "--max-requests-per-address") {
            if (!ranged("request count per address", 1, 65536))
                return false;
            max_requests_per_address = static_cast<std::size_t>(n);
        } else if (a == "--header-timeout") {
            if (!ranged("header timeout", 1, 3600))
                return false;
            header_timeout = static_cast<unsigned>(n);
        } else if (a == "--delivery-retry-attempts") {
            if (!ranged("delivery retry attempts", 0, 1000))
                return false;
            delivery_retry.attempts = static_cast<unsigned>(n);
        } else if (a == "--delivery-retry-interval") {
            if (!ranged("delivery retry interval", 1, 3600))
                return false;
            delivery_retry.interval = std::chrono::seconds(n);
        } else if (a == "--log-level") {
            if (!value(v))
                return false;
            // Only the two exact lowercase words pass.
            if (std::strcmp(v, "information") != 0 && std::strcmp(v, "warning") != 0) {
                message = std::string("bad log level ") + v + " (warning or information)";
                return false;
            }
            log_information = std::strcmp(v, "information") == 0;
        } else if (a == "--log-max-size") {
            if (!ranged("log size", 65536, 1ull << 40))
                return false;
            log_max_size = n;
        } else if (a == "--log-files") {
            if (!ranged("log file count", 0, 100))
                return false;
            log_files = static_cast<unsigned>(n);
        } else if (a == "--spool-folder") {
            if (!value(v))
                return false;
            // An empty value fails here too, because its first character is the terminator.
            if (v[0] != '/') {
                message = std::string("bad spool folder ") + v + " (an absolute path)";
                return false;
            }
            spool_folder = v;
        } else if (a == "--ready-file") {
            if (!value(v))
                return false;
            ready_file = v;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a later bad argument still fails the call.
            help = true;
        } else {
            message = "unknown argument " + a;
            return false;
        }
    }
    // These cross-checks run only after every argument is read, so the options may come in any
    // order.
    const bool https = https_port >= 0;
    if (https && (cert_file.empty() || key_file.empty())) {
        message = "--https-port needs --cert and --key";
        return false;
    }
    // Certificate and key files given without an HTTPS port are refused.
    if (!https && (!cert_file.empty() || !key_file.empty())) {
        message = "--cert and --key serve HTTPS: give --https-port too";
        return false;
    }
    // A login over plain HTTP needs --allow-plain-auth. With HTTPS on, it is accepted, and
    // plain_http() then decides whether the plain port also listens.
    if (!auth_file.empty() && !allow_plain_auth && !https) {
        message = "--auth-file would have the login travel in clear over plain HTTP: serve HTTPS "
                  "(--https-port, --cert, --key) or give --allow-plain-auth";
        return false;
    }
    return true;
}

} // namespace cimserver
