// Reading requests within their bounds: framing in both forms, refusals of
// what cannot be read safely, and requests that follow each other.
#include "HttpRequestReader.h"

#include <gtest/gtest.h>

namespace cimserver {
namespace {

using State = HttpRequestReader::State;

// Bounds small enough for the cases to cross them cheaply. For example, "Content-Length: 101" is
// one past max_body and is refused with 413, and a target of "/" plus 64 letters is 65 bytes, one
// past max_target, and is refused with 414.
HttpLimits small_limits()
{
    HttpLimits l;
    l.max_body = 100;
    l.max_header_bytes = 512;
    l.max_header_lines = 10;
    l.max_target = 64;
    return l;
}

// Builds the request line and a Host header, then the given headers, then the blank line that ends
// the header section. Each header passed in carries its own CRLF, so head("") is already a
// complete request with no body.
std::string head(const std::string& headers)
{
    return "POST /cimom HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n";
}

// Concatenates n copies of s; any n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// Each case is fed to a fresh reader in one piece. The "longest target" case replaces the six
// bytes "/cimom" at offset 5 with "/" plus 63 letters, so the target is 64 bytes, exactly
// max_target, and is still read.
TEST(HttpRequestReader, ReadsOrRefusesEachFraming)
{
    struct Case {
        const char* what;
        std::string input;
        State state;
        int status;       // when Refused
        std::string body; // when Complete
    } cases[] = {
        {"length", head("Content-Length: 5\r\n") + "hello", State::Complete, 0, "hello"},
        {"no body", head(""), State::Complete, 0, ""},
        {"same length twice", head("Content-Length: 2\r\nContent-Length: 2\r\n") + "ok", State::Complete, 0, "ok"},
        {"chunked with extension and trailer",
         head("Transfer-Encoding: chunked\r\n") + "3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n", State::Complete, 0,
         "abcde"},
        {"partial body", head("Content-Length: 10\r\n") + "abc", State::NeedMore, 0, ""},
        {"different lengths", head("Content-Length: 2\r\nContent-Length: 3\r\n") + "abc", State::Refused, 400, ""},
        {"length not a number", head("Content-Length: 1x\r\n"), State::Refused, 400, ""},
        {"negative length", head("Content-Length: -1\r\n"), State::Refused, 400, ""},
        {"length and chunked", head("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n"), State::Refused, 400, ""},
        {"other coding", head("Transfer-Encoding: gzip\r\n"), State::Refused, 501, ""},
        {"chunked twice", head("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"), State::Refused, 501,
         ""},
        {"length above the bound, before the body", head("Content-Length: 101\r\n"), State::Refused, 413, ""},
        {"huge length", head("Content-Length: 99999999999999999999999\r\n"), State::Refused, 413, ""},
        {"leading zeros", head("Content-Length: 0000000000000000000003\r\n") + "abc", State::Complete, 0, "abc"},
        {"zero written long", head("Content-Length: 0000\r\n"), State::Complete, 0, ""},
        {"length at the bound", head("Content-Length: 100\r\n") + std::string(100, 'b'), State::Complete, 0,
         std::string(100, 'b')},
        {"thirteen digits", head("Content-Length: 1000000000000\r\n"), State::Refused, 413, ""},
        {"chunks above the bound",
         head("Transfer-Encoding: chunked\r\n") + "40\r\n" + std::string(64, 'a') + "\r\n40\r\n", State::Refused, 413,
         ""},
        {"one huge chunk size", head("Transfer-Encoding: chunked\r\n") + "ffffffff\r\n", State::Refused, 413, ""},
        {"bad chunk size", head("Transfer-Encoding: chunked\r\n") + "zz\r\n", State::Refused, 400, ""},
        {"chunk without its line end", head("Transfer-Encoding: chunked\r\n") + "1\r\naXY", State::Refused, 400, ""},
        {"endless chunk size line", head("Transfer-Encoding: chunked\r\n") + std::string(2000, '0'), State::Refused,
         400, ""},
        {"too many header lines", head(repeat("A: b\r\n", 11)), State::Refused, 431, ""},
        {"header section too large", head("A: " + std::string(600, 'b') + "\r\n"), State::Refused, 431, ""},
        {"header section too large without a line end", "POST / HTTP/1.1\r\nA: " + std::string(600, 'b'),
         State::Refused, 431, ""},
        {"too many trailer lines", head("Transfer-Encoding: chunked\r\n") + "0\r\n" + repeat("T: 1\r\n", 10),
         State::Refused, 431, ""},
        {"folded header", head("A: b\r\n c\r\n"), State::Refused, 400, ""},
        {"header without name", head(": b\r\n"), State::Refused, 400, ""},
        {"control character in a value", head(std::string("A: b\x01\r\n")), State::Refused, 400, ""},
        {"bad request line", "POST /cimom\r\n\r\n", State::Refused, 400, ""},
        {"target longer than served", "POST /" + std::string(64, 'a') + " HTTP/1.1\r\n\r\n", State::Refused, 414,
         ""},
        {"target longer than the whole header bound, no line end yet", "POST /" + std::string(2000, 'a'),
         State::Refused, 414, ""},
        {"target of the longest length served", head("").replace(5, 6, "/" + std::string(63, 'a')), State::Complete,
         0, ""},
        {"start of a TLS handshake, no line end yet", "\x16\x03\x01\x02", State::Refused, 400, ""},
        {"HTTP/2", "POST / HTTP/2.0\r\n\r\n", State::Refused, 505, ""},
        {"unexpected expectation", head("Expect: magic\r\n"), State::Refused, 417, ""},
    };
    // The ASSERT_EQ below returns from the whole test on the first case that lands in the wrong
    // state, so later cases are not run after such a failure.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequestReader reader(small_limits());
        // read() takes the buffer by reference and removes what it consumes, so each case works on
        // its own copy.
        std::string input = c.input;
        State s = reader.read(input);
        ASSERT_EQ(s, c.state);
        // status() is only meaningful for a refusal, and the body only for a complete request,
        // matching the two annotated fields of Case.
        if (s == State::Refused) {
            EXPECT_EQ(reader.status(), c.status);
        }
        if (s == State::Complete) {
            EXPECT_EQ(reader.take().body, c.body);
        }
    }
}

TEST(HttpRequestReader, PipelinedRequestsFedByteByByteComeOutInOrder)
{
    std::string stream = head("Transfer-Encoding: chunked\r\nCIMMethod: First\r\n") + "4\r\none!\r\n0\r\n\r\n" +
                         "POST /b HTTP/1.0\r\nCIMMethod: Second\r\nContent-Length: 3\r\n\r\ntwo";
    HttpRequestReader reader(small_limits());
    std::vector<HttpRequest> got;
    std::string input;
    // The bytes arrive by appending to input, which read() trims as it consumes, so input holds
    // only what is not yet consumed.
    for (char ch : stream) {
        input += ch;
        State s = reader.read(input);
        ASSERT_NE(s, State::Refused) << reader.reason();
        if (s == State::Complete)
            got.push_back(reader.take());
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].header_value("cimmethod"), "First");
    EXPECT_EQ(got[0].body, "one!");
    // HTTP/1.1 keeps the connection alive when no Connection header says otherwise.
    EXPECT_TRUE(got[0].keep_alive());
    EXPECT_EQ(got[1].header_value("CIMMethod"), "Second");
    EXPECT_EQ(got[1].target, "/b");
    EXPECT_EQ(got[1].body, "two");
    EXPECT_FALSE(got[1].keep_alive()); // HTTP/1.0 without keep-alive
    // Both requests were consumed in full, and the reader is back to waiting for a new request
    // line.
    EXPECT_TRUE(input.empty());
    EXPECT_TRUE(reader.idle());
}

// Connection values are split at commas, trimmed of spaces and tabs, and compared whole and
// without regard to case. "close" overrides "keep-alive" whichever comes first, and
// "keep-alive-ish" matches nothing. The CIMMethod value is also trimmed of the spaces and tabs
// around it.
TEST(HttpRequestReader, HeaderValuesTrimmedAndConnectionTokensWhole)
{
    struct Case {
        const char* version;
        const char* connection;
        bool keep_alive;
    } cases[] = {
        {"1.1", nullptr, true},
        {"1.0", nullptr, false},
        {"1.0", " \tKeep-Alive\t ", true},
        {"1.1", "foo , CLOSE ", false},
        {"1.1", "close,keep-alive", false},
        {"1.0", "keep-alive-ish", false},
        {"1.0", "upgrade,  keep-alive", true},
    };
    for (const auto& c : cases) {
        // The Connection header is written with no space after the colon, so the leading
        // whitespace in each case is the only padding to trim.
        std::string input = std::string("POST /cimom HTTP/") + c.version + "\r\nCIMMethod: \t GetInstance \t\r\n" +
                            (c.connection ? std::string("Connection:") + c.connection + "\r\n" : "") + "\r\n";
        HttpRequestReader reader(small_limits());
        ASSERT_EQ(reader.read(input), State::Complete) << c.version << " " << (c.connection ? c.connection : "");
        const HttpRequest r = reader.take();
        EXPECT_EQ(r.header_value("CIMMethod"), "GetInstance");
        EXPECT_EQ(r.keep_alive(), c.keep_alive) << c.version << " " << (c.connection ? c.connection : "");
    }
}

// With "Expect: 100-continue", the reader reports NeedMore once the headers end and asks for a 100
// Continue until continue_sent() is called. The body that follows then completes the request.
TEST(HttpRequestReader, ContinueIsWantedOnlyUntilItIsSent)
{
    HttpRequestReader reader(small_limits());
    std::string input = head("Expect: 100-continue\r\nContent-Length: 3\r\n");
    EXPECT_EQ(reader.read(input), State::NeedMore);
    EXPECT_TRUE(reader.headers_done());
    EXPECT_TRUE(reader.wants_continue());
    reader.continue_sent();
    // The header section was already consumed from input, so the buffer is replaced with only the
    // three body bytes.
    input = "abc";
    EXPECT_EQ(reader.read(input), State::Complete);
    EXPECT_FALSE(reader.wants_continue());
}

} // namespace
} // namespace cimserver
