/*
 * Runs a forked child process that listens on a loopback port and answers each complete HTTP
 * request on every accepted connection with the same fixed CIM-XML response. The constructor binds
 * and listens, allocates the receive buffer, then forks. The child accepts connections one at a
 * time and hands each to serve, which uses contentLength to find where each request ends and sends
 * head and body in one sendmsg. The parent keeps only the pid and port, and the destructor kills
 * and reaps the child.
 */
#include "FloorAnswerer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cimserver::test {
namespace {

constexpr char HEAD[] = "HTTP/1.1 200 OK\r\n"
                        "Content-Type: application/xml; charset=\"utf-8\"\r\n"
                        "CIMOperation: MethodResponse\r\n"
                        "Content-Length: 247\r\n"
                        "Connection: keep-alive\r\n\r\n";
constexpr char BODY[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                        "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">"
                        "<SIMPLERSP><IMETHODRESPONSE NAME=\"EnumerateInstances\"><IRETURNVALUE></IRETURNVALUE>"
                        "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>\n";
// HEAD's Content-Length is written by hand, so this stops the build if BODY's length changes
// without it.
static_assert(sizeof(BODY) - 1 == 247, "the head's Content-Length is the body's");

// The Content-Length of a request head (lines ended by CRLF), 0 when none.
size_t contentLength(const char* head, size_t size)
{
    static constexpr char NAME[] = "content-length:";
    for (size_t line = 0; line < size;) {
        // A line ends at the next CRLF or at the end of the range. For "Host: x\r\nContent-Length:
        // 5", the first line has length 7 and the next starts at 9.
        const char* end = static_cast<const char*>(::memmem(head + line, size - line, "\r\n", 2));
        const size_t length = end ? static_cast<size_t>(end - head) - line : size - line;
        // The line must be longer than the name so that a value follows. The match ignores case,
        // and a value that is not a number reads as 0.
        if (length > sizeof(NAME) - 1 && ::strncasecmp(head + line, NAME, sizeof(NAME) - 1) == 0)
            return std::strtoul(head + line + sizeof(NAME) - 1, nullptr, 10);
        line += length + 2;
    }
    return 0;
}

// Serves one connection: each whole request (head and Content-Length body)
// gets the fixed answer; returns when the client closes.
void serve(int fd, char* buffer, size_t capacity)
{
    size_t held = 0;
    for (;;) {
        // Answer every whole request held.
        for (;;) {
            const char* end = static_cast<const char*>(::memmem(buffer, held, "\r\n\r\n", 4));
            if (!end)
                break;
            const size_t head = static_cast<size_t>(end - buffer) + 4;
            // head - 2 keeps the last header line's CRLF but drops the blank line. A 60-byte head
            // with Content-Length: 10 gives whole = 70, and any later bytes wait for the next
            // pass.
            const size_t whole = head + contentLength(buffer, head - 2);
            if (whole > held)
                break;
            iovec parts[2] = {{const_cast<char*>(HEAD), sizeof(HEAD) - 1},
                              {const_cast<char*>(BODY), sizeof(BODY) - 1}};
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = 2;
            if (::sendmsg(fd, &message, MSG_NOSIGNAL) < 0)
                return;
            ::memmove(buffer, buffer + whole, held - whole);
            held -= whole;
        }
        // A full buffer that holds no whole request can never complete, so the connection ends.
        if (held == capacity)
            return;  // a request larger than any the benchmark sends
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0)
            return;
        // After poll, MSG_DONTWAIT turns a spurious wake-up into EAGAIN, which loops again. A
        // return of 0 means the client closed.
        const ssize_t got = ::recv(fd, buffer + held, capacity - held, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return;
        if (got > 0)
            held += static_cast<size_t>(got);
    }
}

}  // namespace

FloorAnswerer::FloorAnswerer()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zeroed port asks the system to choose one, and getsockname reads it back. On any
    // failure, pid and port stay -1.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return;
    }
    // The buffer is made before the fork: the child only makes system calls.
    static constexpr size_t CAPACITY = 1 << 20;
    char* buffer = static_cast<char*>(std::malloc(CAPACITY));
    _pid = buffer ? ::fork() : -1;
    if (_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            serve(fd, buffer, CAPACITY);
            ::close(fd);
        }
    }
    std::free(buffer);
    ::close(listener);
    // The port is set only after a successful fork, so port() is -1 whenever no child runs.
    if (_pid > 0)
        _port = ntohs(address.sin_port);
}

FloorAnswerer::~FloorAnswerer()
{
    // waitpid reaps the killed child so that no zombie is left.
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
}

}  // namespace cimserver::test
