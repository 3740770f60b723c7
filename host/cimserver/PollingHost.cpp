/*
 * Wraps the polling service's singleton. start() tunes and runs the service, stop() stops it,
 * release() destroys the singleton, and wait_for_arrays() asks it repeatedly which arrays are not
 * yet known. When the service's header is absent at build time, each call reduces to a report or
 * an empty result. In builds with the service, the cancel event is created in the constructor,
 * whether or not start() is ever called.
 */
#include "PollingHost.h"

#include <cstdio>
#include <thread>

// The polling service lives in arraycore; a build without it runs the
// server without polling.
#if __has_include(<SMIS_PollingService.h>)
#include <NamedEvent.h>
#include <SMIS_PollingService.h>
#define CIMSERVER_HAS_POLLING_SERVICE 1
#else
#define CIMSERVER_HAS_POLLING_SERVICE 0
#endif

namespace cimserver {

PollingHost::PollingHost()
{
#if CIMSERVER_HAS_POLLING_SERVICE
    _cancel = smis::platform::NamedEvent::create(cimple::SMIS_PollingService::CANCEL_EVENT_NAME);
#endif
}

PollingHost::~PollingHost()
{
    stop();
}

void PollingHost::cancel()
{
#if CIMSERVER_HAS_POLLING_SERVICE
    if (_cancel)
        _cancel->set();
#endif
}

bool PollingHost::start(unsigned interval)
{
    // A second start while running does nothing and reports success.
    if (_running)
        return true;
#if CIMSERVER_HAS_POLLING_SERVICE
    try {
        cimple::SMIS_PollingService* service = cimple::SMIS_PollingService::getInstance();
        // An interval of 0 keeps the service's own timing. Otherwise the same seconds go to all
        // three intervals.
        if (service && interval) {
            cimple::SMIS_PollingService::Timing timing = service->timing();
            timing.deviceStatusInterval = interval;
            timing.pollingInterval = interval;
            timing.syncCopyInterval = interval;
            service->setTiming(timing);
        }
        if (!service || !service->runService()) {
            std::fprintf(stderr, "cimserver: the polling service did not start\n");
            return false;
        }
        service->setSSLEnvironmentInitialized();
        _running = true;
        return true;
    } catch (...) {
        std::fprintf(stderr, "cimserver: the polling service failed to start\n");
        return false;
    }
#else
    (void)interval;
    std::fprintf(stderr, "cimserver: the polling service is not part of this build; running without it\n");
    return false;
#endif
}

void PollingHost::stop()
{
    if (!_running)
        return;
    // _running is cleared before stopService, so a throw there still leaves the host not running
    // and the destructor does not stop it again.
    _running = false;
#if CIMSERVER_HAS_POLLING_SERVICE
    try {
        cimple::SMIS_PollingService::getInstance()->stopService();
    } catch (...) {
        std::fprintf(stderr, "cimserver: the polling service failed to stop\n");
    }
#endif
}

std::vector<std::string> PollingHost::wait_for_arrays(std::chrono::milliseconds bound) const
{
    std::vector<std::string> pending;
    if (!_running)
        return pending;
#if CIMSERVER_HAS_POLLING_SERVICE
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        try {
            pending = cimple::SMIS_PollingService::getInstance()->arraysNotYetKnown();
        } catch (...) {
            // A failed query counts as no pending arrays, which ends the wait.
            pending.clear();
        }
        if (pending.empty() || std::chrono::steady_clock::now() >= end)
            return pending;
        // The server's stop ends the wait.
        if (_cancel ? _cancel->wait(std::chrono::milliseconds(50)) : false)
            return pending;
        // Without a cancel event, each round pauses 50 ms with a plain sleep instead.
        if (!_cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
#else
    (void)bound;
    return pending;
#endif
}

void PollingHost::release()
{
#if CIMSERVER_HAS_POLLING_SERVICE
    try {
        cimple::SMIS_PollingService::destroy();
    } catch (...) {
        std::fprintf(stderr, "cimserver: the polling service could not be released\n");
    }
#endif
}

} // namespace cimserver
