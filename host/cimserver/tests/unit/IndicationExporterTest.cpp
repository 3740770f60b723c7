// The exporter: the ExportIndication request it writes, that a few
// submissions never wait for a listener, slow or absent, that a listener
// that takes nothing costs another listener nothing, and that one that
// keeps up slowly costs nobody an indication.
#include "IndicationExporter.h"

#include "Test_Schema.h"

#include "FreePort.h"
#include "HostileListener.h"

#include <SMIS_AccessPoints.h>

#include <gtest/gtest.h>
#include <httplib.h>


#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cimserver {
namespace {

using namespace cimple;

Test_Holder* holder(uint32 id, const char* note = "a <note>")
{
    Test_Holder* h = Test_Holder::create();
    h->Id.set(id);
    h->Note.set(note);
    Test_Base* inner = Test_Base::create();
    inner->Name.set("inner");
    h->Embedded = inner;
    return h;
}

TEST(IndicationExporter, RequestIsAnExportIndicationMessage)
{
    Test_Holder* h = holder(1);
    const std::string body = IndicationExporter::export_request(h, 42);
    destroy(h);
    for (const char* part : {"<MESSAGE ID=\"42\" PROTOCOLVERSION=\"1.0\"><SIMPLEEXPREQ>",
                             "<EXPMETHODCALL NAME=\"ExportIndication\"><EXPPARAMVALUE NAME=\"NewIndication\">"
                             "<INSTANCE CLASSNAME=\"Test_Holder\">",
                             "a &lt;note&gt;", "EmbeddedObject=\"instance\"",
                             "</EXPPARAMVALUE></EXPMETHODCALL></SIMPLEEXPREQ></MESSAGE></CIM>"})
        EXPECT_NE(body.find(part), std::string::npos) << part << "\n" << body;
}

// References in an exported indication name the server as a listener can
// reach it back: its HTTPS listener when it has one, "localhost" before it
// listens.
TEST(IndicationExporter, ReferencesNameTheServersPreferredListener)
{
    struct Case {
        std::vector<cimple::SMIS_AccessPoint> published;
        const char* host;
    } cases[] = {
        {{}, "localhost"},
        {{cimple::SMIS_AccessPoint::of("http", "127.0.0.1", 5988)}, "127.0.0.1:5988"},
        {{cimple::SMIS_AccessPoint::of("http", "127.0.0.1", 5988), cimple::SMIS_AccessPoint::of("https", "127.0.0.1", 5989)},
         "127.0.0.1:5989"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        cimple::SMIS_AccessPoints::publish(c.published);
        Test_Holder* h = holder(1);
        Test_Base* owner = Test_Base::create();
        owner->Name.set("owner");
        h->Owner = owner;
        const std::string body = IndicationExporter::export_request(h, 1);
        destroy(h);
        EXPECT_NE(body.find(std::string("<HOST>") + c.host + "</HOST>"), std::string::npos) << body;
    }
    cimple::SMIS_AccessPoints::publish({});
}

TEST(IndicationExporter, SubmitNeverWaitsForASlowListener)
{
    httplib::Server slow;
    std::mutex lock;
    std::vector<std::string> bodies;
    // The listener answers nothing until released (a minute at most): a
    // submit that waited for it would take that long.
    std::atomic<bool> released{false};
    slow.Post("/in", [&](const httplib::Request& req, httplib::Response& res) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             !released && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        {
            std::lock_guard<std::mutex> g(lock);
            bodies.push_back(req.get_header_value("CIMExportMethod") + " " + req.body);
        }
        res.set_content("<CIM><MESSAGE><SIMPLEEXPRSP><EXPMETHODRESPONSE NAME=\"ExportIndication\">"
                        "</EXPMETHODRESPONSE></SIMPLEEXPRSP></MESSAGE></CIM>",
                        "application/xml");
    });
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { slow.listen_after_bind(); });
    // A closed port: each export to it fails at once and is counted.
    const int closedPort = free_port();

    {
        // No retry: what the closed port cannot take is dropped at once.
        IndicationExporter exporter({"http://127.0.0.1:" + std::to_string(port) + "/in",
                                     "http://127.0.0.1:" + std::to_string(closedPort)},
                                    DeliveryRetry{0, std::chrono::milliseconds(10)});
        const auto start = std::chrono::steady_clock::now();
        for (const char* note : {"a", "b", "c"}) {
            Test_Holder* h = holder(7, note);
            exporter.submit(h);
            destroy(h);  // the exporter keeps its own copy
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        released = true;

        for (int i = 0; i < 400 && (exporter.exported() < 3 || exporter.dropped() < 3); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(3u, exporter.exported());
        EXPECT_EQ(3u, exporter.dropped());
    }
    slow.stop();
    serving.join();
    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(3u, bodies.size());
    EXPECT_NE(bodies[0].find("ExportIndication <?xml"), std::string::npos);
    EXPECT_NE(bodies[2].find("<VALUE>c</VALUE>"), std::string::npos) << bodies[2];
}

// More than a queue holds goes to a listener that never reads its delivery
// and to one that answers at once: the exporter waits for the first no
// longer than the stall time, the second gets every indication, and only
// the first loses any.
TEST(IndicationExporter, AListenerThatTakesNothingCostsAnotherNothing)
{
    test::HostileListener silent(test::HostileListener::Kind::never_read);
    httplib::Server fast;
    std::atomic<std::size_t> got{0};
    fast.Post("/in", [&](const httplib::Request&, httplib::Response& res) {
        got++;
        res.set_content("<CIM></CIM>", "application/xml");
    });
    const int port = fast.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { fast.listen_after_bind(); });
    const std::string note(256u << 10, 'n');
    const std::size_t n = 2 * ListenerQueue::MAX_BYTES / note.size();
    {
        IndicationExporter exporter({"http://127.0.0.1:" + std::to_string(port) + "/in", silent.url()},
                                    DeliveryRetry{3, std::chrono::seconds(30), std::chrono::seconds(60)});
        for (std::size_t i = 0; i < n; i++) {
            Test_Holder* h = holder(static_cast<uint32>(i), note.c_str());
            exporter.submit(h);
            destroy(h);
        }
        // The listener counts a delivery before its answer reaches the
        // exporter, which counts it after: both are waited for.
        const auto end = std::chrono::steady_clock::now() + ListenerQueue::STALL_TIME + std::chrono::seconds(60);
        while ((got < n || exporter.exported() < n) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(got.load(), n);
        EXPECT_EQ(exporter.exported(), n);
        EXPECT_GE(exporter.dropped(), n - ListenerQueue::MAX_BYTES / note.size());
    }
    fast.stop();
    serving.join();
}

// More than a queue holds and more than may wait to be written, submitted
// at once to a listener that takes each delivery slowly but keeps taking
// and to one that answers at once: nobody loses anything; the slow one sets
// the pace, submit() included.
TEST(IndicationExporter, AListenerThatKeepsUpSlowlyCostsNobodyAnIndication)
{
    std::atomic<std::size_t> slow_got{0}, fast_got{0};
    httplib::Server slow, fast;
    slow.Post("/in", [&](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        slow_got++;
        res.set_content("<CIM></CIM>", "application/xml");
    });
    fast.Post("/in", [&](const httplib::Request&, httplib::Response& res) {
        fast_got++;
        res.set_content("<CIM></CIM>", "application/xml");
    });
    const int slow_port = slow.bind_to_any_port("127.0.0.1");
    const int fast_port = fast.bind_to_any_port("127.0.0.1");
    std::thread serving_slow([&] { slow.listen_after_bind(); });
    std::thread serving_fast([&] { fast.listen_after_bind(); });
    const std::string note(32u << 10, 'n');
    const std::size_t n = IndicationExporter::MAX_PENDING + ListenerQueue::MAX_BYTES / note.size();
    {
        IndicationExporter exporter({"http://127.0.0.1:" + std::to_string(slow_port) + "/in",
                                     "http://127.0.0.1:" + std::to_string(fast_port) + "/in"},
                                    DeliveryRetry{3, std::chrono::seconds(30), std::chrono::seconds(60)});
        for (std::size_t i = 0; i < n; i++) {
            Test_Holder* h = holder(static_cast<uint32>(i), note.c_str());
            exporter.submit(h);
            destroy(h);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while ((slow_got < n || fast_got < n) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(slow_got.load(), n);
        EXPECT_EQ(fast_got.load(), n);
        EXPECT_EQ(exporter.dropped(), 0u);
    }
    slow.stop();
    fast.stop();
    serving_slow.join();
    serving_fast.join();
}

}  // namespace
}  // namespace cimserver
