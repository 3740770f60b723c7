// The least a server can pay for a request on this machine: a process that
// answers every request of a kept-alive connection with one fixed, empty
// EnumerateInstances answer (the bytes cimserver answers a class without
// instances), through the same system calls as cimserver's poll thread (a
// poll, a receive, one send of head and body). It reads no XML and builds
// nothing, so its server CPU per request is the machine's share alone: the
// loopback receive and send and the wake-ups between processors. A class's
// ratio against another server can be no higher than that server's cost over
// this one.
#ifndef HOST_CIMSERVER_BENCH_FLOOR_ANSWERER_H
#define HOST_CIMSERVER_BENCH_FLOOR_ANSWERER_H

#include <sys/types.h>

namespace cimserver::test {

class FloorAnswerer {
public:
    // Listens on 127.0.0.1 (a port of the system's choice) and answers in a
    // child process until destroyed; port() is -1 when it could not start.
    FloorAnswerer();
    ~FloorAnswerer();
    FloorAnswerer(const FloorAnswerer&) = delete;
    FloorAnswerer& operator=(const FloorAnswerer&) = delete;

    int port() const { return _port; }
    pid_t pid() const { return _pid; }

private:
    int _port = -1;
    pid_t _pid = -1;
};

}  // namespace cimserver::test

#endif
