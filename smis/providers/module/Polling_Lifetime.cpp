/*
 * Reference-counts the polling service for the module: the acquire that raises the holder count
 * from zero starts it, and the release that brings it back to zero stops it, passing on whether
 * the start succeeded. One mutex guards the count and the running flag. module() builds the single
 * instance on first use, with start and stop closures that share the cancel event and the arena
 * trimming.
 */
#include "Polling_Lifetime.h"

#include "Arena_Trim.h"

#include <NamedEvent.h>
#include <SMIS_PollingService.h>
#include <SMIS_TraceLog.h>

#include <memory>
#include <utility>

namespace cimple {

Polling_Lifetime::Polling_Lifetime(Service service) : _service(std::move(service)) {}

Polling_Lifetime& Polling_Lifetime::module()
{
    // The module's hold on the cancel event, from the first start to the last stop.
    static std::unique_ptr<smis::platform::NamedEvent> cancel;
    // The agent's free memory goes back after large work while the module
    // is loaded (OpenPegasus's agent does not trim on its own).
    static Arena_Trim arenas;
    static Polling_Lifetime lifetime(Service{
        [] {
            arenas.start();
            cancel = smis::platform::NamedEvent::create(SMIS_PollingService::CANCEL_EVENT_NAME);
            SMIS_PollingService* service = SMIS_PollingService::getInstance();
            // A missing service or a failed runService answers false, so the stop later skips
            // stopService but still destroys the service and drops the event.
            if (!service || !service->runService()) {
                SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING,
                                       "The polling service did not start; the module runs without it");
                return false;
            }
            service->setSSLEnvironmentInitialized();
            return true;
        },
        [](bool running) {
            // The event is null when start threw before creating it.
            if (cancel)
                cancel->set();
            if (running && !SMIS_PollingService::getInstance()->stopService())
                SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "The polling service did not stop");
            SMIS_PollingService::destroy();
            cancel.reset();
            arenas.stop();
        }});
    return lifetime;
}

void Polling_Lifetime::acquire()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // E.g. a second acquire raises 1 to 2 and returns without starting anything.
    if (_holders++ > 0)
        return;
    try {
        _running = _service.start();
    } catch (...) {
        _running = false;
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "The polling service failed to start");
    }
}

void Polling_Lifetime::release()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A release with no holders is ignored, so the count cannot wrap below zero; only 1 to 0
    // stops.
    if (_holders == 0 || --_holders > 0)
        return;
    // The flag is cleared before the stop, so a later acquire starts afresh even if the stop
    // throws.
    const bool running = std::exchange(_running, false);
    try {
        _service.stop(running);
    } catch (...) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "The polling service failed to stop");
    }
}

unsigned Polling_Lifetime::holders() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _holders;
}

} // namespace cimple
