// Exports indications to CIM-XML listeners: each indication becomes one
// ExportIndication request (a SIMPLEEXPREQ message), written once on the
// exporter's own thread and handed to the queue of every destination that
// takes it: the static listeners take every indication, a route's
// destination those its filter query selects. Each destination's queue
// delivers on its own thread with bounded retry (ListenerQueue), so no
// destination waits for another's listener to answer.
//
// Memory is bounded by waiting, not by dropping what a listener that keeps
// up would take: a destination's full queue holds the exporter's thread
// until its listener has taken enough (ListenerQueue::push), and then at
// most MAX_PENDING indications wait to be written, past which submit()
// waits for room, at most SUBMIT_WAIT. So a bulk change reaches a listener
// that keeps up whole, at the listener's pace; a failing or stalled
// destination is not waited for (its oldest indications go instead).
#ifndef HOST_CIMSERVER_INDICATION_EXPORTER_H
#define HOST_CIMSERVER_INDICATION_EXPORTER_H

#include "IndicationQuery.h"
#include "ListenerQueue.h"

#include <cimple/cimple.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cimserver {

// One enabled subscription as delivery sees it.
struct IndicationRoute {
    IndicationQuery query;
    std::string destination; // listener URL
};

class IndicationExporter {
public:
    // The most indications waiting to be written; beyond it submit() waits
    // for room, at most SUBMIT_WAIT; then the oldest waiting one is dropped
    // (and counted).
    static constexpr std::size_t MAX_PENDING = 1000;
    static constexpr std::chrono::seconds SUBMIT_WAIT{3 * ListenerQueue::STALL_TIME};

    // listeners: static destinations ("http[s]://host[:port][/path]", path
    // "/" when none). failed: told the destination URL of an indication
    // dropped after every retry (on that destination's thread, no lock held).
    // tls: how HTTPS listeners are verified (none: against the system's
    // trust store).
    explicit IndicationExporter(std::vector<std::string> listeners, DeliveryRetry retry = {},
                                ListenerQueue::Failed failed = {}, std::shared_ptr<const ListenerTls> tls = {});
    // Stops the threads; indications still waiting are dropped.
    ~IndicationExporter();
    // Ends every wait and delivery at once; from here on nothing is taken.
    void stop();
    IndicationExporter(const IndicationExporter&) = delete;
    IndicationExporter& operator=(const IndicationExporter&) = delete;

    // Queues a copy of the indication: at once while fewer than MAX_PENDING
    // wait to be written, else once one is (at most SUBMIT_WAIT).
    void submit(const cimple::Instance* indication);

    // Replaces the routes of the subscriptions. What waits for a destination
    // that neither a route nor a static listener names any more is forgotten.
    void set_routes(std::vector<IndicationRoute> routes);

    // The request body that exports the indication (message id as given).
    static std::string export_request(const cimple::Instance* indication, unsigned long long id);

    unsigned long long exported() const { return _counts.delivered.load(); } // listener answers without error
    unsigned long long dropped() const { return _counts.dropped.load(); }    // lost to full queues or failed retries

private:
    void run();
    // Destinations of the indication, each once. Called with _lock held.
    std::vector<std::string> destinations_of(const cimple::Instance* indication) const;
    std::shared_ptr<ListenerQueue> queue_of(const std::string& url); // _lock held
    void reap();                                     // _lock held: frees retired queues that ended
    void end_episode();                              // _lock held: logs the run of drops that ends

    const std::vector<std::string> _listeners;
    const DeliveryRetry _retry;
    const ListenerQueue::Failed _failed;
    const std::shared_ptr<const ListenerTls> _tls;
    DeliveryCounts _counts;
    std::mutex _lock;
    std::condition_variable _wake;
    std::condition_variable _room; // submit() waits on it for room in _pending
    std::deque<cimple::Instance*> _pending;
    std::vector<IndicationRoute> _routes;
    // Shared with the exporter's thread while it hands an indication over
    // without the lock.
    std::map<std::string, std::shared_ptr<ListenerQueue>> _queues;
    std::vector<std::shared_ptr<ListenerQueue>> _retired;
    bool _stopping = false;
    unsigned long long _unwritten = 0; // the current run of drops before they were written
    unsigned long long _next_id = 1;
    std::thread _thread;
};

} // namespace cimserver

#endif
