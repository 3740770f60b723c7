/*
 * Turns submitted indications into CIM-XML export requests and fans them out to per-destination
 * delivery queues. submit() copies each indication into the bounded _pending deque under _lock.
 * The thread started by the constructor runs run(): it pops one indication, writes its request
 * once, and pushes the shared body to the queue of each destination that takes it. set_routes()
 * retires queues nothing names any more into _retired, and reap() frees them once they finish.
 * stop() and the destructor end every wait, then join the threads and free what remains.
 */
#include "IndicationExporter.h"

#include "CimXmlWriter.h"

#include <SMIS_AccessPoints.h>
#include <Pegasus/Logger.h>

#include <algorithm>

namespace cimserver {

using namespace cimple;

namespace {

std::shared_ptr<const ListenerTls> system_trust()
{
    // A failed load is only logged: the object is returned either way, so the exporter always has
    // a ListenerTls to hand its queues.
    auto tls = std::make_shared<ListenerTls>();
    std::string message;
    if (!tls->load("", message))
        Pegasus::Logger::put(Pegasus::Logger::STANDARD_LOG, "cimserver", Pegasus::Logger::WARNING, message.c_str());
    return tls;
}

} // namespace

IndicationExporter::IndicationExporter(std::vector<std::string> listeners, DeliveryRetry retry,
                                       ListenerQueue::Failed failed, std::shared_ptr<const ListenerTls> tls)
    : _listeners(std::move(listeners)), _retry(retry), _failed(std::move(failed)),
      _tls(tls ? std::move(tls) : system_trust())
{
    // Started last in the body, so run() sees every member already built.
    _thread = std::thread([this] { run(); });
}

IndicationExporter::~IndicationExporter()
{
    // stop() makes run() return and makes a push waiting for room give up, so the join cannot hang
    // on a stalled listener.
    stop();
    _thread.join();
    std::vector<std::shared_ptr<ListenerQueue>> ending;
    {
        std::lock_guard<std::mutex> g(_lock);
        for (auto& [url, queue] : _queues)
            ending.push_back(std::move(queue));
        _queues.clear();
        for (auto& queue : _retired)
            ending.push_back(std::move(queue));
        _retired.clear();
    }
    // Each queue's destructor ends the delivery it has in progress and waits
    // for its thread (no lock held: a queue's failure report may still call
    // set_routes).
    ending.clear();
    // The thread has been joined, so these leftovers are freed without the lock.
    for (Instance* i : _pending)
        destroy(i);
    // Logs a run of drops that no later submit reported.
    end_episode();
}

void IndicationExporter::stop()
{
    {
        std::lock_guard<std::mutex> g(_lock);
        _stopping = true;
        for (auto& [url, queue] : _queues)
            queue->retire();
        for (auto& queue : _retired)
            queue->retire();
    }
    _wake.notify_all();
    _room.notify_all();
}

void IndicationExporter::end_episode()
{
    // Nothing is logged unless a drop happened since the last report.
    if (_unwritten == 0)
        return;
    Pegasus::Logger::put(Pegasus::Logger::STANDARD_LOG, "cimserver", Pegasus::Logger::WARNING,
                         (std::to_string(_unwritten) +
                          " indication(s) dropped before they were written: they arrived faster than they could "
                          "be written for " +
                          std::to_string(SUBMIT_WAIT.count()) + " s")
                             .c_str());
    _unwritten = 0;
}

void IndicationExporter::submit(const Instance* indication)
{
    if (!indication)
        return;
    // The copy is taken before the lock, so cloning does not hold up other submitters.
    Instance* copy = clone(indication);
    if (!copy)
        return;
    {
        std::unique_lock<std::mutex> g(_lock);
        const auto give_up = std::chrono::steady_clock::now() + SUBMIT_WAIT;
        // Returns early on room or stop; on timeout the deque may still hold MAX_PENDING entries.
        _room.wait_until(g, give_up, [this] { return _stopping || _pending.size() < MAX_PENDING; });
        // With no static listener and no route, nothing could take it, so the copy is dropped
        // uncounted.
        if (_stopping || (_listeners.empty() && _routes.empty())) {
            destroy(copy);
            return;
        }
        // Still full after SUBMIT_WAIT: the oldest one goes, keeping the deque at MAX_PENDING.
        if (_pending.size() >= MAX_PENDING) {
            destroy(_pending.front());
            _pending.pop_front();
            _counts.dropped.fetch_add(1);
            _unwritten++;
        } else {
            // Room was found, so any run of drops ends here. For example, after 5 drops in a row,
            // this logs one warning for 5.
            end_episode();
        }
        _pending.push_back(copy);
    }
    _wake.notify_one();
}

void IndicationExporter::set_routes(std::vector<IndicationRoute> routes)
{
    std::lock_guard<std::mutex> g(_lock);
    if (_stopping)
        return;
    _routes = std::move(routes);
    // A queue stays while a static listener or any new route names its URL.
    for (auto it = _queues.begin(); it != _queues.end();) {
        const std::string& url = it->first;
        bool used = std::find(_listeners.begin(), _listeners.end(), url) != _listeners.end() ||
                    std::any_of(_routes.begin(), _routes.end(),
                                [&](const IndicationRoute& r) { return r.destination == url; });
        if (used) {
            ++it;
            continue;
        }
        // Retired first: a push waiting for room there returns instead of
        // filling the cleared queue of a destination nothing leads to.
        it->second->retire();
        it->second->clear();
        _retired.push_back(std::move(it->second));
        it = _queues.erase(it);
    }
    // Also frees retired queues that have since finished.
    reap();
}

std::string IndicationExporter::export_request(const Instance* indication, unsigned long long id)
{
    // References in the indication name the server as a listener can reach
    // it back (HTTPS when it listens); "localhost" before it listens.
    std::string host = cimple::SMIS_AccessPoints::preferredAuthority();
    CimXmlWriter writer(host.empty() ? "localhost" : host, "root/kestris");
    writer.instance(indication, PropertyFilter());
    // Wraps the instance in an ExportIndication envelope carrying the caller's message id.
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
           "<MESSAGE ID=\"" + std::to_string(id) + "\" PROTOCOLVERSION=\"1.0\"><SIMPLEEXPREQ>"
           "<EXPMETHODCALL NAME=\"ExportIndication\"><EXPPARAMVALUE NAME=\"NewIndication\">" +
           std::string(writer.out().view()) + "</EXPPARAMVALUE></EXPMETHODCALL></SIMPLEEXPREQ></MESSAGE></CIM>\n";
}

std::vector<std::string> IndicationExporter::destinations_of(const Instance* indication) const
{
    std::vector<std::string> urls = _listeners;
    for (const IndicationRoute& r : _routes)
        if (r.query.matches(indication))
            urls.push_back(r.destination);
    // Sorting and then removing adjacent duplicates gives each URL once. For example, listener A
    // and routes to A and B give {A, A, B}, which becomes {A, B}.
    std::sort(urls.begin(), urls.end());
    urls.erase(std::unique(urls.begin(), urls.end()), urls.end());
    return urls;
}

std::shared_ptr<ListenerQueue> IndicationExporter::queue_of(const std::string& url)
{
    // The map entry is created empty and filled here, so a queue and its thread only exist once
    // some indication goes to that URL.
    auto& queue = _queues[url];
    if (!queue)
        queue = std::make_shared<ListenerQueue>(url, _retry, _counts, _failed, _tls);
    return queue;
}

void IndicationExporter::reap()
{
    // Only queues that report finished() are released; the rest wait for a later reap.
    std::erase_if(_retired, [](const std::shared_ptr<ListenerQueue>& q) { return q->finished(); });
}

void IndicationExporter::run()
{
    for (;;) {
        Instance* next = nullptr;
        {
            std::unique_lock<std::mutex> g(_lock);
            _wake.wait(g, [this] { return _stopping || !_pending.empty(); });
            if (_stopping)
                return;
            next = _pending.front();
            _pending.pop_front();
        }
        // One slot has been freed, so one waiting submit() can go on.
        _room.notify_one();
        std::string body;
        try {
            // _next_id is only touched on this thread, so ids increase without the lock.
            body = export_request(next, _next_id++);
        } catch (...) {
            Pegasus::Logger::put(Pegasus::Logger::STANDARD_LOG, "cimserver", Pegasus::Logger::WARNING,
                                 (std::string("an indication of ") + next->meta_class->name +
                                  " could not be written")
                                     .c_str());
        }
        // An empty body means writing failed; the indication is only freed.
        if (!body.empty()) {
            // One shared body goes to every queue, so it is written once however many destinations
            // take it.
            auto shared = std::make_shared<const std::string>(std::move(body));
            std::vector<std::shared_ptr<ListenerQueue>> to;
            {
                std::lock_guard<std::mutex> g(_lock);
                // The routes are read under the lock: a subscription deleted
                // before this point gets nothing more (its queue, retired
                // meanwhile, takes nothing).
                for (const std::string& url : destinations_of(next))
                    to.push_back(queue_of(url));
                reap();
            }
            // Without the lock: a full queue whose listener keeps up holds
            // this thread until it has room, and set_routes, submit and the
            // stop must not wait for that.
            for (const std::shared_ptr<ListenerQueue>& queue : to)
                queue->push(shared);
        }
        // The queues hold the written body, not the instance, so the copy is freed right after the
        // hand-off.
        destroy(next);
    }
}

} // namespace cimserver
