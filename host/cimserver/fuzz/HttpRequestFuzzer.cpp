// libFuzzer target: arbitrary bytes as what a connection receives, read by
// HttpRequestReader as the front end reads them (request after request,
// the bytes arriving in pieces). The first byte chooses the piece sizes.
// The same bytes read at once and read in pieces must give the same
// requests and the same end; every request read keeps within the bounds.
#include "HttpRequestReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using cimserver::HttpLimits;
using cimserver::HttpRequest;
using cimserver::HttpRequestReader;

namespace {

// Small bounds, so that inputs of a few kilobytes reach every one of them.
HttpLimits limits()
{
    HttpLimits l;
    l.max_body = 4096;
    l.max_header_bytes = 1024;
    l.max_header_lines = 16;
    l.max_target = 256;
    return l;
}

struct Outcome {
    std::vector<HttpRequest> requests;
    HttpRequestReader::State end = HttpRequestReader::State::NeedMore;
    int status = 0;
};

void check_bounds(const HttpRequest& r, const HttpLimits& l)
{
    if (r.body.size() > l.max_body || r.headers.size() > l.max_header_lines || r.target.size() > l.max_target ||
        r.method.empty() || r.target.empty())
        std::abort();
    (void)r.keep_alive();
    (void)r.header_value("Content-Type");
}

// Reads the bytes given so far as the front end does: while a request is
// complete it is taken and the rest is read on.
bool read_on(HttpRequestReader& reader, std::string& input, Outcome& out, const HttpLimits& l)
{
    for (;;) {
        if (input.empty() && reader.idle())
            return true;
        const HttpRequestReader::State s = reader.read(input);
        if (reader.expected() > l.max_body || reader.held() > l.max_body)
            std::abort();
        if (s == HttpRequestReader::State::Refused) {
            out.end = s;
            out.status = reader.status();
            if (out.status != 400 && out.status != 413 && out.status != 414 && out.status != 417 &&
                out.status != 431 && out.status != 501 && out.status != 505)
                std::abort();
            if (reader.reason().empty())
                std::abort();
            return false;
        }
        if (s == HttpRequestReader::State::NeedMore) {
            out.end = s;
            return true;
        }
        HttpRequest r = reader.take();
        check_bounds(r, l);
        out.requests.push_back(std::move(r));
    }
}

bool same(const HttpRequest& a, const HttpRequest& b)
{
    return a.method == b.method && a.target == b.target && a.minor_version == b.minor_version &&
           a.headers == b.headers && a.body == b.body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned stride = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const HttpLimits l = limits();

    Outcome whole;
    {
        HttpRequestReader reader(l);
        std::string input = bytes;
        read_on(reader, input, whole, l);
    }

    Outcome pieces;
    {
        HttpRequestReader reader(l);
        std::string input;
        std::size_t at = 0;
        unsigned k = 0;
        while (at < bytes.size()) {
            const std::size_t n = 1 + (stride * 7 + k++ * 13) % (stride % 64 + 1);
            input.append(bytes, at, n);
            at += n;
            if (!read_on(reader, input, pieces, l))
                break;
        }
    }

    if (whole.end != pieces.end || whole.status != pieces.status || whole.requests.size() != pieces.requests.size())
        std::abort();
    for (std::size_t i = 0; i < whole.requests.size(); i++)
        if (!same(whole.requests[i], pieces.requests[i]))
            std::abort();
    return 0;
}
