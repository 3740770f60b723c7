#pragma once
// Connections from other loopback addresses than 127.0.0.1: the whole of
// 127.0.0.0/8 reaches the machine itself, so a test can play clients on
// many source addresses (a crowd on one, a probe on another).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace cimserver::test {

// "127.a.b.c" for the number n (from 2 on: 127.0.0.2, ...).
inline std::string loopback_address(std::uint32_t n)
{
    const std::uint32_t a = (127u << 24) | (n & 0xffffff);
    in_addr in{htonl(a)};
    char text[INET_ADDRSTRLEN];
    return ::inet_ntop(AF_INET, &in, text, sizeof text) ? text : "";
}

// A socket connected from source to 127.0.0.1:port (blocking, TCP_NODELAY);
// -1 when it could not connect.
inline int connect_from(const std::string& source, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace cimserver::test
