#include "RawHttp.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>

namespace cimserver::test {

namespace {

std::string lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int remaining_ms(std::chrono::steady_clock::time_point deadline)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(ms.count(), 0));
}

void header_line(const std::string& l, std::map<std::string, std::string>& into)
{
    size_t colon = l.find(':');
    if (colon == std::string::npos)
        return;
    size_t v = l.find_first_not_of(' ', colon + 1);
    into[lower(l.substr(0, colon))] = v == std::string::npos ? "" : l.substr(v);
}

} // namespace

std::string HttpResponse::header(const std::string& lower_name) const
{
    auto it = headers.find(lower_name);
    return it == headers.end() ? "" : it->second;
}

RawHttp::RawHttp(int port)
{
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (_fd >= 0 && ::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(_fd);
        _fd = -1;
    }
}

RawHttp::RawHttp(int port, const TlsOptions& tls) : RawHttp(port)
{
    if (_fd >= 0)
        start_tls(tls);
}

bool RawHttp::start_tls(const TlsOptions& tls)
{
    // The handshake and records wait at most this long on the socket.
    timeval limit{10, 0};
    ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    _ctx = SSL_CTX_new(TLS_client_method());
    if (tls.max_version && tls.max_version < TLS1_2_VERSION)
        SSL_CTX_set_security_level(_ctx, 0); // an old version is offered only at level 0
    if (tls.min_version)
        SSL_CTX_set_min_proto_version(_ctx, tls.min_version);
    if (tls.max_version)
        SSL_CTX_set_max_proto_version(_ctx, tls.max_version);
    if (!tls.ca_file.empty()) {
        SSL_CTX_load_verify_locations(_ctx, tls.ca_file.c_str(), nullptr);
        SSL_CTX_set_verify(_ctx, SSL_VERIFY_PEER, nullptr);
    }
    _ssl = SSL_new(_ctx);
    SSL_set_fd(_ssl, _fd);
    SSL_set_tlsext_host_name(_ssl, "localhost");
    ERR_clear_error();
    if (SSL_connect(_ssl) != 1) {
        const unsigned long e = ERR_peek_last_error();
        _tls_error = e ? ERR_reason_error_string(e) : "connection closed";
        ERR_clear_error();
        ::close(_fd);
        _fd = -1;
        return false;
    }
    return true;
}

RawHttp::~RawHttp()
{
    if (_ssl)
        SSL_free(_ssl);
    if (_ctx)
        SSL_CTX_free(_ctx);
    if (_fd >= 0)
        ::close(_fd);
}

int RawHttp::tls_version() const
{
    return _ssl && _fd >= 0 ? SSL_version(_ssl) : 0;
}

long RawHttp::receive_some(char* buffer, std::size_t size)
{
    if (!_ssl)
        return ::recv(_fd, buffer, size, 0);
    ERR_clear_error();
    const int n = SSL_read(_ssl, buffer, static_cast<int>(std::min<std::size_t>(size, 1u << 30)));
    if (n > 0)
        return n;
    const int error = SSL_get_error(_ssl, n);
    ERR_clear_error();
    if (error == SSL_ERROR_ZERO_RETURN)
        return 0;
    if (error != SSL_ERROR_SYSCALL || errno == 0)
        errno = ECONNRESET;
    return -1;
}

long RawHttp::send_some(const char* data, std::size_t size)
{
    if (!_ssl)
        return ::send(_fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    ERR_clear_error();
    const int n = SSL_write(_ssl, data, static_cast<int>(std::min<std::size_t>(size, 1u << 30)));
    ERR_clear_error();
    if (n <= 0)
        errno = EPIPE;
    return n > 0 ? n : -1;
}

bool RawHttp::pending() const
{
    return _ssl && SSL_pending(_ssl) > 0;
}

bool RawHttp::wait_readable(std::chrono::steady_clock::time_point deadline) const
{
    pollfd p{_fd, POLLIN, 0};
    return pending() || ::poll(&p, 1, remaining_ms(deadline)) > 0;
}

bool RawHttp::send(std::string_view bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd p{_fd, POLLOUT, 0};
        if (::poll(&p, 1, 5000) <= 0 || (p.revents & (POLLERR | POLLHUP)))
            return false;
        ssize_t n = send_some(bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool RawHttp::fill(std::chrono::steady_clock::time_point deadline)
{
    if (!wait_readable(deadline))
        return false;
    char buf[65536];
    ssize_t n = receive_some(buf, sizeof buf);
    if (n <= 0)
        return false;
    _buffer.append(buf, static_cast<size_t>(n));
    return true;
}

bool RawHttp::line(std::string& out, std::chrono::steady_clock::time_point deadline)
{
    size_t nl;
    while ((nl = _buffer.find("\r\n")) == std::string::npos)
        if (!fill(deadline))
            return false;
    out = _buffer.substr(0, nl);
    _buffer.erase(0, nl + 2);
    return true;
}

bool RawHttp::bytes(std::size_t n, std::string& out, std::chrono::steady_clock::time_point deadline)
{
    // What the buffer holds first; the rest is received straight into out,
    // so a long body is copied once.
    const std::size_t held = std::min(n, _buffer.size());
    out.append(_buffer, 0, held);
    _buffer.erase(0, held);
    std::size_t left = n - held;
    while (left > 0) {
        if (!wait_readable(deadline))
            return false;
        const std::size_t at = out.size();
        out.resize(at + left);
        ssize_t got = receive_some(out.data() + at, left);
        out.resize(at + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got <= 0)
            return false;
        left -= static_cast<std::size_t>(got);
    }
    return true;
}

bool RawHttp::body_bytes(std::size_t n, HttpResponse& r, std::chrono::steady_clock::time_point deadline)
{
    if (!_body_piece)
        return bytes(n, r.body, deadline);
    // Pieces of at most 1 MiB pass through one buffer.
    std::string piece;
    while (n > 0) {
        const std::size_t take = std::min<std::size_t>(n, 1u << 20);
        piece.clear();
        if (!bytes(take, piece, deadline))
            return false;
        (*_body_piece)(piece);
        n -= take;
    }
    return true;
}

bool RawHttp::read(HttpResponse& r, std::chrono::milliseconds limit,
                   const std::function<void(std::string_view)>& body_piece)
{
    _body_piece = &body_piece;
    const bool whole = read(r, limit);
    _body_piece = nullptr;
    return whole;
}

bool RawHttp::read(HttpResponse& r, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    r = HttpResponse();
    std::string l;
    do {
        if (!line(l, deadline) || l.compare(0, 5, "HTTP/") != 0 || l.size() < 12)
            return false;
        r.status = std::stoi(l.substr(9, 3));
        r.headers.clear();
        while (line(l, deadline) && !l.empty())
            header_line(l, r.headers);
        if (!l.empty())
            return false;
    } while (r.status == 100);
    if (lower(r.header("transfer-encoding")) == "chunked") {
        r.chunked = true;
        for (;;) {
            if (!line(l, deadline))
                return false;
            size_t size = std::stoul(l, nullptr, 16);
            if (size == 0)
                break;
            std::string crlf;
            if (!body_bytes(size, r, deadline) || !bytes(2, crlf, deadline) || crlf != "\r\n")
                return false;
        }
        while (line(l, deadline) && !l.empty())
            header_line(l, r.trailers);
        return l.empty();
    }
    std::string length = r.header("content-length");
    return body_bytes(length.empty() ? 0 : std::stoul(length), r, deadline);
}

bool RawHttp::readable() const
{
    return !_buffer.empty() || wait_readable(std::chrono::steady_clock::now());
}

bool RawHttp::closed_within(std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[65536];
    for (;;) {
        if (!wait_readable(deadline))
            return false;
        ssize_t n = receive_some(buf, sizeof buf);
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return true;
    }
}

std::string RawHttp::request(const std::string& cim_method, const std::string& body, const std::string& extra_headers)
{
    return "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/xml; charset=\"utf-8\"\r\n"
           "CIMOperation: MethodCall\r\nCIMMethod: " + cim_method +
           "\r\nCIMProtocolVersion: 1.0\r\nAuthorization: Basic dGVzdGVyOnMzY3JldA==\r\n" + extra_headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace cimserver::test
