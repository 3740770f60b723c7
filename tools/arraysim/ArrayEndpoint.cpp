/*
 * Serves one simulated array over TLS on a TCP port, following that array's fault plan. The
 * constructor builds five server contexts, one per certificate variant, then binds and listens and
 * starts an accept thread. That thread starts a worker thread per connection and reaps finished
 * ones. Each worker runs serve, which may answer in plain text or pick a certificate variant, then
 * exchange handles one command. The steps are command packet, acknowledge, optional data in with
 * its acknowledge, the CommandProcessor reply, optional data out with the client's acknowledge,
 * then a status packet. Faults taken at each step change or cut the exchange, and each connection
 * adds one RequestRecord to the shared log.
 */
#include "ArrayEndpoint.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <openssl/err.h>

#include "CommandProcessor.hpp"
#include "PacketHeader.hpp"

namespace arraysim {

namespace {
// Applied as both receive and send timeout on each accepted socket, so a silent peer frees its
// worker after 60 s.
constexpr int kIoTimeoutSeconds = 60;
// Largest body accepted on a command packet; a 65-byte parameter block is refused as oversized.
constexpr std::uint32_t kMaxRequestParams = 64;
// 1 MiB: the largest data packet body and the largest data length a command may announce.
constexpr std::uint32_t kMaxRequestData = 1u << 20;
}  // namespace

// Per-connection state: command comes from the command packet and is echoed in each reply header,
// slow is a Slow fault applied before each packet sent, and record becomes the log entry.
struct ArrayEndpoint::Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    std::uint16_t command = 0;
    std::optional<Fault> slow;
    RequestRecord record;
};

ArrayEndpoint::ArrayEndpoint(SimulatorState& state, std::size_t array, const CertificateFactory& certs,
                             const std::string& address, std::uint16_t port)
    : state_(state), array_(array), address_(address), port_(port) {
    // An array named a1 gives the suffix _a1, passed to every certificate context.
    const std::string suffix = "_" + state.read(array, [](const SimArray& a) { return a.name(); });
    const CertVariant variants[] = {CertVariant::Normal, CertVariant::SelfSigned, CertVariant::ChainWithRoot,
                                    CertVariant::WrongName, CertVariant::NoName};
    // The index order matters: serve picks contexts_[1..4] for the SelfSigned, ChainWithRoot,
    // WrongName and NoName faults and [0] otherwise.
    for (int i = 0; i < 5; ++i) contexts_[i] = certs.serverContext(variants[i], suffix);
    // listen also stores the port actually bound, so a requested port 0 becomes the one the kernel
    // chose.
    if (!listen()) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    // The thread starts last, once listenFd_ and the contexts are ready.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ArrayEndpoint::~ArrayEndpoint() { stop(); }

namespace {

// A TCP socket bound to address:port (port 0: any); -1 on failure.
int boundSocket(const std::string& address, std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // inet_pton here accepts only an IPv4 address.
    if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool ArrayEndpoint::listen() {
    int fd = boundSocket(address_, port_);
    if (fd < 0) return false;
    if (::listen(fd, 64) != 0) {
        ::close(fd);
        return false;
    }
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // Keeping the chosen port means later rebinds after a Refuse fault reuse the same number.
    port_ = ntohs(addr.sin_port);
    listenFd_ = fd;
    return true;
}

void ArrayEndpoint::stop() {
    // exchange makes stop run once; the destructor after an explicit stop returns at once.
    if (stopping_.exchange(true)) return;
    // Joining the acceptor first means no worker is added while the list is walked below.
    if (acceptor_.joinable()) acceptor_.join();
    std::lock_guard lk(connMu_);
    for (auto& w : workers_) {
        // Shutting the sockets down wakes workers blocked in reads, so the joins do not wait out
        // the 60 s timeout.
        if (w->fd >= 0) ::shutdown(w->fd, SHUT_RDWR);
    }
    for (auto& w : workers_)
        if (w->thread.joinable()) w->thread.join();
    workers_.clear();
}

// Waits in 20 ms steps until the time passes or the fault is cleared; false only when the endpoint
// is stopping.
bool ArrayEndpoint::sleepFor(std::uint32_t millis, const Fault& during) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    const FaultPlan& faults = state_.faults(array_);
    while (std::chrono::steady_clock::now() < end && !faults.cleared(during)) {
        if (stopping_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !stopping_;
}

void ArrayEndpoint::acceptLoop() {
    while (!stopping_) {
        // A refused connection: the port stops listening while the fault is armed.
        // The port stays bound meanwhile by a socket that does not listen:
        // no program that asks for a free port is given it, so connections
        // to it are refused, not answered by someone else (another test's
        // simulator, say), and it can listen again when cleared.
        const bool refuse = state_.faults(array_).armed(FaultKind::Refuse);
        // Refuse is only checked here, not taken, so the port stays closed for as long as the
        // fault is armed.
        if (refuse && listenFd_ >= 0) {
            ::close(listenFd_);
            listenFd_ = -1;
            holdFd_ = boundSocket(address_, port_);
        } else if (!refuse && listenFd_ < 0) {
            if (holdFd_ >= 0) ::close(holdFd_);
            holdFd_ = -1;
            // A failed rebind is retried every 100 ms.
            if (!listen()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
        }
        {
            std::lock_guard lk(connMu_);
            // Finished workers are joined and dropped on every pass; done is set only after serve
            // returns, so the join is short.
            for (auto it = workers_.begin(); it != workers_.end();) {
                if ((*it)->done) {
                    (*it)->thread.join();
                    it = workers_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (listenFd_ < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        pollfd p{listenFd_, POLLIN, 0};
        // The 100 ms poll lets the loop recheck stopping_ and the Refuse fault.
        if (::poll(&p, 1, 100) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Replies go out as several packets; without this each waits for the
        // peer's delayed acknowledgement of the one before.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval tv{kIoTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // The lock is held while the worker is added; raw stays valid because workers_ owns the
        // Worker until it is joined.
        std::lock_guard lk(connMu_);
        auto w = std::make_unique<Worker>();
        Worker* raw = w.get();
        raw->fd = fd;
        raw->thread = std::thread([this, raw, fd] {
            serve(fd);
            raw->done = true;
        });
        workers_.push_back(std::move(w));
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    if (holdFd_ >= 0) ::close(holdFd_);
    holdFd_ = -1;
}

// Counts workers whose serve has not returned; reaped workers no longer count.
std::size_t ArrayEndpoint::openConnections() const {
    std::lock_guard lk(connMu_);
    std::size_t open = 0;
    for (const auto& w : workers_)
        if (!w->done) ++open;
    return open;
}

void ArrayEndpoint::serve(int fd) {
    FaultPlan& faults = state_.faults(array_);
    // A NoTls fault is consumed per connection and answers plain text instead of TLS.
    if (faults.take({FaultKind::NoTls}, 0, "")) {
        char buf[512];
        pollfd p{fd, POLLIN, 0};
        // Waits up to 2 s for the client's first bytes and discards them before the plain reply.
        if (::poll(&p, 1, 2000) > 0) (void)::recv(fd, buf, sizeof buf, 0);
        const char reply[] = "KESTRIS array service: plain connection\r\n";
        (void)::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
        RequestRecord r;
        r.array = array_;
        r.outcome = "plain text answered";
        state_.log().add(r);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        return;
    }
    int variant = 0;
    if (auto f = faults.take({FaultKind::SelfSigned, FaultKind::ChainWithRoot, FaultKind::WrongName, FaultKind::NoName}, 0, "")) {
        // Maps the fault to a contexts_ index in the constructor's order; with no fault the
        // variant stays 0.
        variant = f->kind == FaultKind::SelfSigned      ? 1
                  : f->kind == FaultKind::ChainWithRoot ? 2
                  : f->kind == FaultKind::WrongName     ? 3
                                                        : 4;
    }
    Conn c;
    c.fd = fd;
    c.ssl = SSL_new(contexts_[variant].get());
    c.record.array = array_;
    if (c.ssl && SSL_set_fd(c.ssl, fd) == 1 && SSL_accept(c.ssl) == 1) {
        const bool clean = exchange(c);
        // The TLS close is sent only after a complete exchange; a faulted one is torn down without
        // it.
        if (clean) SSL_shutdown(c.ssl);
        state_.log().add(c.record);
    } else {
        c.record.outcome = "handshake failed";
        state_.log().add(c.record);
    }
    // Clears this thread's OpenSSL error queue so errors from one connection do not carry into the
    // next on this thread.
    ERR_clear_error();
    if (c.ssl) SSL_free(c.ssl);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Reads the fixed-size header, then the body; a read failure returns false without an outcome, so
// the caller supplies the default.
bool ArrayEndpoint::receivePacket(Conn& c, std::uint16_t id, Bytes& body, PacketHeader* header) {
    std::uint8_t head[kHeaderSize];
    std::size_t got = 0;
    while (got < kHeaderSize) {
        int n = SSL_read(c.ssl, head + got, static_cast<int>(kHeaderSize - got));
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    const PacketHeader h = PacketHeader::decode(head);
    if (h.id != id) {
        c.record.outcome = std::string("unexpected packet instead of ") + packetName(id);
        return false;
    }
    const std::uint32_t limit = id == kCommandPacket ? kMaxRequestParams : kMaxRequestData;
    if (h.bodyLength > limit) {
        c.record.outcome = std::string("oversized ") + packetName(id);
        return false;
    }
    if (id == kCommandPacket) {
        // Only the command packet sets c.command; every later header echoes it.
        c.command = h.command;
        c.record.command = h.command;
    }
    if (header) *header = h;
    Bytes b(h.bodyLength);
    got = 0;
    while (got < b.size()) {
        int n = SSL_read(c.ssl, b.data() + got, static_cast<int>(b.size() - got));
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    body = std::move(b);
    return true;
}

bool ArrayEndpoint::sendPacket(Conn& c, std::uint16_t id, const Bytes& body, std::uint32_t value,
                               std::uint8_t status) {
    FaultPlan& faults = state_.faults(array_);
    const char* name = packetName(id);
    // The Slow delay comes before each packet this connection sends; stopping ends the exchange.
    if (c.slow && !sleepFor(c.slow->millis, *c.slow)) return false;
    PacketHeader h;
    h.id = id;
    h.command = c.command;
    h.commandStatus = status;
    h.value = value;
    h.bodyLength = static_cast<std::uint32_t>(body.size());
    Bytes payload = body;
    bool closeAfter = false;
    // At most one fault per packet, matched by command and packet name; its outcome replaces any
    // earlier one.
    if (auto f = faults.take({FaultKind::Drop, FaultKind::Stall, FaultKind::Truncate, FaultKind::WrongLength,
                              FaultKind::WrongPacketId, FaultKind::CommStatus, FaultKind::Oversize},
                             c.command, name)) {
        c.record.outcome = std::string(faultName(f->kind)) + " at " + name;
        switch (f->kind) {
        case FaultKind::Drop: return false;
        // A stall keeps the connection silent until the time passes, the fault is cleared or the
        // endpoint stops, then ends it.
        case FaultKind::Stall: sleepFor(f->seconds * 1000u, *f); return false;
        case FaultKind::Truncate: {
            // Header and half the body (or half the header), then the end.
            Bytes head = h.encode();
            if (payload.empty()) {
                // An empty body sends only the first half of the header; a 10-byte body sends the
                // whole header and 5 bytes.
                head.resize(kHeaderSize / 2);
                payload.clear();
            } else {
                payload.resize(payload.size() / 2);
            }
            SSL_write(c.ssl, head.data(), static_cast<int>(head.size()));
            if (!payload.empty()) SSL_write(c.ssl, payload.data(), static_cast<int>(payload.size()));
            return false;
        }
        case FaultKind::WrongLength:
            // The data no longer matches the count it carries.
            if (id == kDataPacket) {
                // Data packets grow by f->length zero bytes (8 by default, so 100 become 108) and
                // the header counts them; other packets announce 4 more bytes than they send, so
                // the connection then ends.
                payload.resize(payload.size() + (f->length ? f->length : 8), 0);
                h.bodyLength = static_cast<std::uint32_t>(payload.size());
            } else {
                h.bodyLength = static_cast<std::uint32_t>(payload.size() + (f->length ? f->length : 4));
                closeAfter = true;
            }
            break;
        // Flips the low bit of both bytes: an id of 0x1234 goes out as 0x1335.
        case FaultKind::WrongPacketId: h.id = static_cast<std::uint16_t>(id ^ 0x0101); break;
        case FaultKind::CommStatus: h.commStatus = f->status ? f->status : 1; break;
        case FaultKind::Oversize:
            // Status packets get a real 200-byte body of 0xAB by default; others announce a huge
            // length but send at most 4096 body bytes and end the connection.
            if (id == kStatusPacket) {
                payload.resize(f->length ? f->length : 200, 0xAB);
                h.bodyLength = static_cast<std::uint32_t>(payload.size());
            } else {
                h.bodyLength = f->length ? f->length : 0x7FFFFFF0u;
                closeAfter = true;
                payload.resize(std::min<std::size_t>(payload.size(), 4096));
            }
            break;
        default: break;
        }
    }
    Bytes head = h.encode();
    Bytes all = head;
    all.insert(all.end(), payload.begin(), payload.end());
    std::size_t sent = 0;
    while (sent < all.size()) {
        // Writes in chunks of at most 1 MiB because SSL_write takes an int length; partial writes
        // loop.
        const int chunk = static_cast<int>(std::min<std::size_t>(all.size() - sent, 1 << 20));
        int n = SSL_write(c.ssl, all.data() + sent, chunk);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    // After a deliberately mismatched length the caller ends the connection instead of continuing.
    return !closeAfter;
}

bool ArrayEndpoint::silentAt(Conn& c, const char* packet) {
    // Drops and stalls at a packet the array receives: it stops reading.
    if (auto f = state_.faults(array_).take({FaultKind::Drop, FaultKind::Stall}, c.command, packet, true)) {
        c.record.outcome = std::string(faultName(f->kind)) + " at " + packet;
        if (f->kind == FaultKind::Stall) sleepFor(f->seconds * 1000u, *f);
        return false;
    }
    return true;
}

bool ArrayEndpoint::exchange(Conn& c) {
    FaultPlan& faults = state_.faults(array_);
    Bytes params;
    PacketHeader command;
    if (!receivePacket(c, kCommandPacket, params, &command)) {
        if (c.record.outcome.empty()) c.record.outcome = "no command";
        return false;
    }
    const std::uint32_t announced = command.value;  // length of the data the client will send
    // A client that does not keep to the protocol gets a refusal, and the
    // request log says why.
    std::string violation;
    // Violations do not stop the exchange: acknowledge and data still flow, and only the reply
    // becomes kStatusRefused.
    if (command.moduleId != kModuleId)
        violation = "module id";
    else if (command.commStatus != 0 || command.commandStatus != 0)
        violation = "status fields set";
    else if (!(c.command & 0x8000) && announced != 0)
        violation = "data announced for a command that sends none";
    c.record.params = toHex(params);
    // Slow is taken once here and applies to every packet the array sends in this exchange.
    c.slow = faults.take({FaultKind::Slow}, c.command, "");
    // Faults on the command packet itself: the array never answers.
    if (auto f = faults.take({FaultKind::Drop, FaultKind::Stall}, c.command, "CE31", true)) {
        c.record.outcome = std::string(faultName(f->kind)) + " at CE31";
        if (f->kind == FaultKind::Stall) sleepFor(f->seconds * 1000u, *f);
        return false;
    }
    if (!sendPacket(c, kAckPacket, {}, 0, 0)) return false;
    Bytes dataIn;
    if (c.command & 0x8000) {
        // Checked before any data is read, so a client announcing 2 MiB is refused before it
        // sends.
        if (announced > kMaxRequestData) {
            c.record.outcome = "oversized request data";
            return false;
        }
        if (!silentAt(c, "DA00")) return false;
        if (!receivePacket(c, kDataPacket, dataIn)) {
            if (c.record.outcome.empty()) c.record.outcome = "no data";
            return false;
        }
        c.record.dataIn = dataIn.size();
        if (!sendPacket(c, kDataAckPacket, {}, static_cast<std::uint32_t>(dataIn.size()), 0)) return false;
    }
    CommandReply reply;
    // Busy is not consumed for a request that already broke the protocol, so it stays armed for
    // the next valid one.
    auto busy = violation.empty() ? faults.take({FaultKind::Busy}, c.command, "") : std::nullopt;
    if (!violation.empty()) {
        reply.status = kStatusRefused;
        c.record.outcome = "protocol error: " + violation;
    } else if (busy) {
        reply.status = static_cast<std::uint8_t>(busy->status ? busy->status : 0x20);
        c.record.outcome = "busy";
    } else {
        try {
            reply = state_.read(array_, [&](const SimArray& a) {
                return CommandProcessor::handle(a, c.command, params, dataIn);
            });
        } catch (const std::exception& e) {
            // A model the encoders cannot express: the array refuses the command.
            reply = CommandReply{};
            reply.status = kStatusRefused;
            c.record.outcome = std::string("refused: ") + e.what();
        }
        // CorruptContainer applies only to command 0x4024 with data; a reply under 32 bytes still
        // consumes it but only gets the outcome.
        if (c.command == 0x4024 && !reply.data.empty()) {
            if (auto f = faults.take({FaultKind::CorruptContainer}, c.command, "")) {
                // The first table's data is said to lie past the end of the reply.
                if (reply.data.size() >= 32) {
                    WireBytes w;
                    w.bytes() = std::move(reply.data);
                    // Through le32, writes the reply length plus 4096 at byte offset 28: a
                    // 100-byte reply gets 4196.
                    w.le32(16 + 12, w.size() + 4096);
                    reply.data = w.take();
                }
                c.record.outcome = "corrupt container";
            }
        }
    }
    c.record.status = reply.status;
    // Bit 0x4000 marks a command that returns data; the array then waits for the client's data
    // acknowledge before the status.
    if (c.command & 0x4000) {
        c.record.dataOut = reply.data.size();
        if (!sendPacket(c, kDataPacket, reply.data, 0, 0)) return false;
        Bytes ack;
        if (!silentAt(c, "DE00")) return false;
        if (!receivePacket(c, kDataAckPacket, ack)) {
            if (c.record.outcome.empty()) c.record.outcome = "no data acknowledge";
            return false;
        }
    }
    if (!sendPacket(c, kStatusPacket, reply.params, reply.value, reply.status)) return false;
    // ok is set only when no earlier step set an outcome, so busy or refused replies keep theirs.
    if (c.record.outcome.empty()) c.record.outcome = "ok";
    return true;
}

}  // namespace arraysim
