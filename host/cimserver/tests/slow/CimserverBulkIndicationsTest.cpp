// A bulk change of the `max` array reaches a listener that keeps up whole:
// one revision that changes the status of 2,500 volumes (three volume
// records of 1000, 1000 and 500 entries) delivers 2,500 distinct volume
// indications, one that changes 5,000 copy sessions 5,000 distinct copy
// relationship indications, while the server's memory stays within the
// delivery's bound above what a revision changing one element of the same
// kind takes (the same refresh and comparison, one indication).
#include "IndicationListener.h"
#include "SimulatedServer.h"
#include "SlowClient.h"

#include "ListenerQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace cimserver::test {
namespace {

using namespace std::chrono_literals;

std::string unescaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [from, to] : {std::pair{"&lt;", '<'}, std::pair{"&gt;", '>'}, std::pair{"&quot;", '"'},
                                       std::pair{"&apos;", '\''}, std::pair{"&amp;", '&'}})
            if (text.compare(i, std::char_traits<char>::length(from), from) == 0) {
                out += to;
                i += std::char_traits<char>::length(from);
                replaced = true;
                break;
            }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// What tells one changed element from another in an export request whose
// source instance is of the class: the text of its first instance of that
// class (its values), without the request's message id; empty when the
// request is not a modification of that class.
std::string changed_element(const std::string& request, const std::string& class_name)
{
    if (request.find("<INSTANCE CLASSNAME=\"CIM_InstModification\">") == std::string::npos)
        return {};
    const std::string text = unescaped(request);
    const std::size_t start = text.find("<INSTANCE CLASSNAME=\"" + class_name + "\"");
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find("</INSTANCE>", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class BulkChange {
public:
    BulkChange()
    {
        CimserverProcess::wait_for_tables(setup.install.path(), {setup.sim.address(0)}, {".cmf", ".ext", ".cps"});
        // A poll after the cache files holds the state the change is
        // compared with.
        std::this_thread::sleep_for(12s);
    }

    struct Delivered {
        std::size_t elements; // distinct changed elements
        long peak_kib;        // the server's resident memory at most meanwhile
    };

    // Makes the change in one revision and waits until the listener has
    // `expected` modifications of the class or nothing more arrives for a
    // minute.
    Delivered deliver(const nlohmann::json& change, const std::string& class_name, std::size_t expected)
    {
        const std::size_t before = listener.received();
        std::atomic<bool> watching{true};
        std::atomic<long> peak{setup.server.rss_kib()};
        std::thread watcher([&] {
            while (watching) {
                peak = std::max(peak.load(), setup.server.rss_kib());
                std::this_thread::sleep_for(20ms);
            }
        });
        EXPECT_TRUE(setup.sim.control(change)["ok"]);
        std::set<std::string> elements;
        std::size_t seen = before;
        for (auto quiet_since = std::chrono::steady_clock::now();
             elements.size() < expected && std::chrono::steady_clock::now() - quiet_since < 60s;) {
            std::this_thread::sleep_for(500ms);
            const std::vector<std::string> all = listener.requests();
            if (all.size() == seen)
                continue;
            quiet_since = std::chrono::steady_clock::now();
            for (std::size_t i = seen; i < all.size(); i++)
                if (std::string e = changed_element(all[i], class_name); !e.empty())
                    elements.insert(std::move(e));
            seen = all.size();
        }
        // A moment for what may still come (nothing should).
        std::this_thread::sleep_for(1s);
        watching = false;
        watcher.join();
        std::cout << class_name << ": " << elements.size() << " distinct of " << listener.received() - before
                  << " requests; resident memory at most " << peak / 1024 << " MiB meanwhile\n";
        return {elements.size(), peak};
    }

    // The bulk change and, first, one of a single element of that kind.
    void expect_whole(const nlohmann::json& one, const nlohmann::json& bulk, const std::string& class_name,
                      std::size_t count)
    {
        const Delivered reference = deliver(one, class_name, 1);
        EXPECT_EQ(reference.elements, 1u);
        const Delivered all = deliver(bulk, class_name, count);
        EXPECT_EQ(all.elements, count) << setup.server.output();
        // A destination's queue holds 16 MiB; the indications waiting to be
        // written, the copies the server keeps of the latest and what
        // making and sending them takes come on top (37 MiB in all on the
        // default build). The sanitizers' allocator keeps freed blocks and
        // red zones of its own, so its figures (46 to 74 MiB seen) get
        // twice the room.
#if defined(__SANITIZE_ADDRESS__)
        constexpr long ROOM = 8;
#else
        constexpr long ROOM = 4;
#endif
        EXPECT_LT(all.peak_kib - reference.peak_kib, ROOM * static_cast<long>(ListenerQueue::MAX_BYTES / 1024))
            << "KiB at most: " << reference.peak_kib << " for one element, " << all.peak_kib << " for " << count;
    }

    IndicationListener listener; // answers every delivery at once
    SimulatedServer setup{"max", {"--listener", listener.url(), "--poll-interval", "5"}};
};

TEST(CimserverBulkIndications, EveryIndicationOfABulkChangeReachesAListenerThatKeepsUp)
{
    without_quarantine(); // memory freed is memory given back, under the sanitizers too
    BulkChange bulk;

    const auto volume_status = [](int volume) {
        return nlohmann::json{{"op", "add"}, {"path", "/volumes/" + std::to_string(volume) + "/status"}, {"value", 0x0101}};
    };
    nlohmann::json volumes = nlohmann::json::array();
    for (int v = 0; v < 2500; v++)
        volumes.push_back(volume_status(v));
    bulk.expect_whole({{"op", "patch"}, {"array", 0}, {"patch", nlohmann::json::array({volume_status(4000)})}},
                      {{"op", "patch"}, {"array", 0}, {"patch", volumes}}, "VELDARO_StorageVolume", 2500);

    const auto sessions = [](unsigned first, unsigned count) {
        std::vector<unsigned> ids;
        for (unsigned s = first; s < first + count; s++)
            ids.push_back(s);
        return nlohmann::json{{"op", "advance_copy"}, {"array", 0}, {"ids", ids}, {"seconds", 0}, {"percent", 0},
                              {"state", 3}};
    };
    bulk.expect_whole(sessions(9000, 1), sessions(0, 5000), "VELDARO_StorageSynchronized", 5000);

    EXPECT_EQ(bulk.listener.grammarProblem(), "");
    EXPECT_EQ(bulk.setup.server.stop(), 0) << bulk.setup.server.output();
}

} // namespace
} // namespace cimserver::test
