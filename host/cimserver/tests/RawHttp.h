// A bare HTTP/1.1 client for the tests: sends exactly the bytes given on one
// connection and reads answers (Content-Length or chunked, with trailers);
// over plain TCP or over TLS (OpenSSL).
#ifndef HOST_CIMSERVER_TESTS_RAW_HTTP_H
#define HOST_CIMSERVER_TESTS_RAW_HTTP_H

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct ssl_st;
struct ssl_ctx_st;

namespace cimserver::test {

// The Authorization lines of the tests' login (tester, s3cret) and of a
// wrong password for it.
inline const std::string RIGHT_LOGIN = "Authorization: Basic dGVzdGVyOnMzY3JldA==\r\n";
inline const std::string WRONG_LOGIN = "Authorization: Basic dGVzdGVyOndyb25n\r\n"; // tester:wrong

struct HttpResponse {
    int status = 0;
    std::map<std::string, std::string> headers;  // lower-case names
    std::map<std::string, std::string> trailers; // lower-case names
    std::string body;
    bool chunked = false;

    std::string header(const std::string& lower_name) const;
};

// How a RawHttp speaks TLS.
struct TlsOptions {
    int min_version = 0;  // TLS1_2_VERSION, ...; 0: OpenSSL's default
    int max_version = 0;
    std::string ca_file;  // the certificate trusted; empty: the server's is not checked
};

class RawHttp {
public:
    // Connects to 127.0.0.1:port; connected() tells whether it did.
    explicit RawHttp(int port);
    // The same over TLS: connected() once the handshake is over (10 s at most).
    RawHttp(int port, const TlsOptions& tls);
    // Takes a connected socket.
    explicit RawHttp(int fd, bool) : _fd(fd) {}
    ~RawHttp();
    RawHttp(const RawHttp&) = delete;
    RawHttp& operator=(const RawHttp&) = delete;

    // Starts TLS as the client on the connection (10 s at most for the
    // handshake); false, with tls_error() and the socket closed, on failure.
    bool start_tls(const TlsOptions& tls);

    bool connected() const { return _fd >= 0; }
    int fd() const { return _fd; }
    // The TLS version agreed (TLS1_3_VERSION, ...); 0 on plain TCP.
    int tls_version() const;
    // Why the TLS handshake failed (OpenSSL's reason); empty when it did not.
    const std::string& tls_error() const { return _tls_error; }

    // False when the peer stopped taking bytes (closed, or nothing taken for 5 s).
    bool send(std::string_view bytes);
    // One answer; false when none came whole within limit.
    bool read(HttpResponse& response, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The same, with the body handed to body_piece as it arrives instead of
    // being kept in the response (a piece may end inside an element).
    bool read(HttpResponse& response, std::chrono::milliseconds limit,
              const std::function<void(std::string_view)>& body_piece);
    // True when bytes (or the end) wait to be read.
    bool readable() const;
    // True when the peer closes the connection within limit.
    bool closed_within(std::chrono::milliseconds limit);

    // A POST with the CIM headers, the tests' login and a Content-Length.
    static std::string request(const std::string& cim_method, const std::string& body,
                               const std::string& extra_headers = "");

private:
    bool fill(std::chrono::steady_clock::time_point deadline);
    bool line(std::string& out, std::chrono::steady_clock::time_point deadline);
    bool bytes(std::size_t n, std::string& out, std::chrono::steady_clock::time_point deadline);
    bool body_bytes(std::size_t n, HttpResponse& r, std::chrono::steady_clock::time_point deadline);

    // The socket's bytes, through TLS when it is on; as recv and send.
    long receive_some(char* buffer, std::size_t size);
    long send_some(const char* data, std::size_t size);
    // Received bytes TLS holds, which poll does not see.
    bool pending() const;
    // Waits until bytes can be read; false when none came before deadline.
    bool wait_readable(std::chrono::steady_clock::time_point deadline) const;

    const std::function<void(std::string_view)>* _body_piece = nullptr;

    int _fd = -1;
    std::string _buffer;
    ssl_ctx_st* _ctx = nullptr;
    ssl_st* _ssl = nullptr;
    std::string _tls_error;
};

} // namespace cimserver::test

#endif
