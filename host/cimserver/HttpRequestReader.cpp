/*
 * Parses HTTP/1.x requests bit by bit from a connection's input buffer. The caller appends bytes
 * and calls read() again until it returns Complete or Refused; on Refused the status and reason
 * stay in the reader. read() removes from the input what it has parsed and moves through its
 * phases: the head, then a Content-Length body or the chunk size, data and end phases with
 * trailers, then Done. Header and trailer lines share one byte budget and one line count. take()
 * hands over the finished request and resets the reader, so the next request can be parsed from
 * any bytes already buffered behind it.
 */
#include "HttpRequestReader.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace cimserver {

namespace {

// Bound on a chunk size line, line end included; read_line uses it in every phase outside the head
// and trailer.
constexpr std::size_t MAX_CHUNK_LINE = 1024;
// Header entries a request's list has room for at its first one: CIM
// clients send about ten headers.
constexpr std::size_t HEADERS_ROOM = 16;

// Table of HTTP token characters, built once: digits, letters and the listed punctuation. The c !=
// 0 test is needed because strchr also finds the string's terminating NUL.
struct TokenChars {
    bool of[256] = {};
    TokenChars()
    {
        for (int c = 0; c < 256; c++)
            of[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
    }
};
const TokenChars TOKEN_CHARS;

bool token_char(unsigned char c)
{
    return TOKEN_CHARS.of[c];
}

// Strips spaces and tabs only; read_line has already removed a trailing CR.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Splits a comma list and compares each trimmed item with token, ignoring case. For "Keep-Alive,
// close" and "close", the second item matches. The loop runs while start <= size, so an empty item
// after a final comma is also looked at.
bool contains_token(const std::string& list, const char* token)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string_view item =
            trim(std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item.size() == std::strlen(token) && strncasecmp(item.data(), token, item.size()) == 0)
            return true;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return false;
}

// Whether a header's name is name, without regard to case; the lengths
// tell most names apart before their letters are compared.
bool named(const std::string& field, const char* name, std::size_t length)
{
    // The length is compared first, so strncasecmp only runs on names of equal length.
    return field.size() == length && strncasecmp(field.data(), name, length) == 0;
}

} // namespace

// Linear scan in which the first header with the name wins. The pointer stays valid only while
// headers is unchanged.
const std::string* HttpRequest::header(const char* name) const
{
    const std::size_t length = std::strlen(name);
    for (const auto& h : headers)
        if (named(h.first, name, length))
            return &h.second;
    return nullptr;
}

// An absent header and an empty one both give an empty string.
std::string HttpRequest::header_value(const char* name) const
{
    const std::string* v = header(name);
    return v ? *v : std::string();
}

// The first Connection header holding either token decides, and close is tested before keep-alive
// within one header. With no such token, HTTP/1.1 keeps the connection open and 1.0 does not.
bool HttpRequest::keep_alive() const
{
    for (const auto& h : headers) {
        if (!named(h.first, "Connection", 10))
            continue;
        if (contains_token(h.second, "close"))
            return false;
        if (contains_token(h.second, "keep-alive"))
            return true;
    }
    return minor_version >= 1;
}

// Returns Refused, so callers can write return refuse(...) and keep the status for the answer.
HttpRequestReader::State HttpRequestReader::refuse(int status, std::string reason)
{
    _status = status;
    _reason = std::move(reason);
    return State::Refused;
}

// On Complete, line points into input (valid until input changes), at moves past the newline, and
// a CR is stripped. Example: with max_header_bytes 32768 and 32000 header bytes used, the bound is
// 768. A 800-byte line is refused with 431, and so is an unfinished line once more than 768 bytes
// are buffered.
HttpRequestReader::State HttpRequestReader::read_line(const std::string& input, std::size_t& at,
                                                      std::string_view& line)
{
    size_t nl = input.find('\n', at);
    bool in_head = _phase == Phase::Head || _phase == Phase::Trailer;
    // Checked only until the request line is parsed, so an overlong target is refused before its
    // line ends.
    if (_phase == Phase::Head && _request.method.empty()) {
        // The request-target is refused as soon as it is longer than served,
        // before the rest of the line arrives.
        size_t sp = input.find(' ', at);
        // The first space must lie on the current line. The target is measured up to the next
        // space, CR or LF, or up to the end of what has arrived.
        if (sp != std::string::npos && sp < std::min(nl, input.size())) {
            size_t end = std::min(input.find_first_of(" \r\n", sp + 1), input.size());
            if (end - sp - 1 > _limits.max_target)
                return refuse(414, "the request-target is too long");
        }
    }
    // The min keeps the subtraction from going below zero once the budget is spent.
    size_t bound = in_head ? _limits.max_header_bytes - std::min(_header_bytes, _limits.max_header_bytes)
                           : MAX_CHUNK_LINE;
    if (nl == std::string::npos) {
        if (input.size() - at > bound)
            return in_head ? refuse(431, "the request's header section is too large")
                           : refuse(400, "a chunk size line is too long");
        return State::NeedMore;
    }
    // Counts the newline and any CR.
    const size_t taken = nl + 1 - at;
    if (taken > bound)
        return in_head ? refuse(431, "the request's header section is too large")
                       : refuse(400, "a chunk size line is too long");
    line = std::string_view(input).substr(at, nl - at);
    at = nl + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (in_head)
        _header_bytes += taken;
    return State::Complete;
}

// Moves at most _remaining bytes from the front of input into the body. Bytes past the framed
// length, such as a pipelined next request, stay in input.
bool HttpRequestReader::take_body(std::string& input)
{
    size_t n = std::min(_remaining, input.size());
    _request.body.append(input, 0, n);
    input.erase(0, n);
    _remaining -= n;
    return _remaining == 0;
}

// Needs exactly two spaces, a token method, a target of visible ASCII and a version of the form
// HTTP/d.d. A major version other than 1 sets _status to 505 before returning false.
bool HttpRequestReader::parse_request_line(std::string_view line)
{
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? std::string_view::npos : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return false;
    _request.method = line.substr(0, sp1);
    _request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    if (_request.method.empty() || _request.target.empty())
        return false;
    for (unsigned char c : _request.method)
        if (!token_char(c))
            return false;
    for (unsigned char c : _request.target)
        if (c <= 0x20 || c >= 0x7f)
            return false;
    if (version.size() != 8 || version.compare(0, 5, "HTTP/") != 0 || version[6] != '.' ||
        !std::isdigit(static_cast<unsigned char>(version[5])) || !std::isdigit(static_cast<unsigned char>(version[7])))
        return false;
    if (version[5] != '1') {
        _status = 505;
        return false;
    }
    _request.minor_version = version[7] - '0';
    return true;
}

// True when the start of a request line cannot begin a request: its method
// holds a character no method has (a TLS handshake, binary noise).
static bool bad_method_start(const std::string& input)
{
    // Leading CR and LF are skipped, then each character up to the first space is checked, so a
    // bad start is caught before any line end arrives. If the input holds only CR and LF, i is
    // npos and the result is false.
    size_t i = input.find_first_not_of("\r\n");
    for (; i < input.size() && input[i] != ' '; i++)
        if (input[i] != '\r' && input[i] != '\n' && !token_char(static_cast<unsigned char>(input[i])))
            return true;
    return false;
}

HttpRequestReader::State HttpRequestReader::read_head(std::string& input)
{
    // The check applies only until the request line has been parsed.
    if (_request.method.empty() && bad_method_start(input))
        return refuse(400, "the request line is not valid");
    // The lines read leave the input at once, not one by one (each would
    // move the rest of the input, the body included).
    size_t at = 0;
    const State s = read_head_lines(input, at);
    // One erase for all the lines read. Until then line views stay valid, because input is not
    // changed.
    input.erase(0, at);
    return s;
}

HttpRequestReader::State HttpRequestReader::read_head_lines(const std::string& input, std::size_t& at)
{
    std::string_view line; // in input, which stays as it is until the lines are read
    for (;;) {
        if (State s = read_line(input, at, line); s != State::Complete)
            return s;
        if (_request.method.empty()) {
            // Blank lines before the request line are dropped and do not count toward the header
            // budget.
            if (line.empty() && _header_lines == 0 && _request.target.empty()) {
                // Blank lines before a request line are tolerated.
                _header_bytes = 0;
                continue;
            }
            if (!parse_request_line(line))
                return _status == 505 ? refuse(505, "only HTTP/1.x is served")
                                      : refuse(400, "the request line is not valid");
            continue;
        }
        if (line.empty())
            return start_body();
        // The line is counted before it is checked, so even bad lines count toward the limit.
        if (++_header_lines > _limits.max_header_lines)
            return refuse(431, "the request has too many header lines");
        // Obsolete line folding is refused rather than joined to the previous value.
        if (line[0] == ' ' || line[0] == '\t')
            return refuse(400, "folded header lines are not accepted");
        size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos)
            return refuse(400, "a header line has no name");
        for (size_t i = 0; i < colon; i++)
            if (!token_char(static_cast<unsigned char>(line[i])))
                return refuse(400, "a header name is not valid");
        // Only the value is trimmed. A space before the colon fails the token check of the name.
        std::string_view value = trim(line.substr(colon + 1));
        for (unsigned char c : value)
            if ((c < 0x20 && c != '\t') || c == 0x7f)
                return refuse(400, "a header value holds a control character");
        if (_request.headers.empty())
            _request.headers.reserve(HEADERS_ROOM);
        // The views point into input, which is erased after the loop, so the header strings take
        // copies.
        _request.headers.emplace_back(line.substr(0, colon), value);
    }
}

// Repeated Content-Length values must match as text, so "10" and "010" are refused together.
// Transfer-Encoding may be only "chunked", given once. Expect may be only 100-continue, and it
// asks for a 100 response only from HTTP/1.1 clients.
HttpRequestReader::State HttpRequestReader::start_body()
{
    const std::string* length = nullptr;
    bool chunked = false;
    for (const auto& h : _request.headers) {
        if (named(h.first, "Content-Length", 14)) {
            if (h.second.empty() || h.second.find_first_not_of("0123456789") != std::string::npos)
                return refuse(400, "Content-Length is not a number");
            if (length && *length != h.second)
                return refuse(400, "Content-Length is given twice with different values");
            length = &h.second;
        } else if (named(h.first, "Transfer-Encoding", 17)) {
            if (chunked || strcasecmp(h.second.c_str(), "chunked") != 0)
                return refuse(501, "only the chunked transfer coding is supported");
            chunked = true;
        }
    }
    if (chunked && length)
        return refuse(400, "Content-Length and Transfer-Encoding are both given");
    if (const std::string* expect = _request.header("Expect")) {
        if (strcasecmp(expect->c_str(), "100-continue") != 0)
            return refuse(417, "only 100-continue is expected");
        _wants_continue = _request.minor_version >= 1;
    }
    // NeedMore with the phase moved on lets read() continue at once with the chunk size.
    if (chunked) {
        _phase = Phase::ChunkSize;
        return State::NeedMore;
    }
    _remaining = 0;
    if (length) {
        // Digits only (checked above); leading zeros say nothing.
        std::string_view digits(*length);
        // Leading zeros are dropped, then at most 13 digits are summed. More than 12 digits is
        // refused, so the sum cannot overflow. Example: "000123" gives 123.
        while (!digits.empty() && digits.front() == '0')
            digits.remove_prefix(1);
        unsigned long long announced = 0;
        for (char d : digits.substr(0, 13))
            announced = announced * 10 + static_cast<unsigned>(d - '0');
        if (digits.size() > 12 || announced > _limits.max_body)
            return refuse(413, "the request body is too large");
        _remaining = announced;
    }
    // Room for the body grows as its bytes come: a client's announced
    // length alone takes no memory (a body may wait in its socket a while).
    _request.body.reserve(std::min<std::size_t>(_remaining, INITIAL_BODY_ROOM));
    // An empty or missing length completes the request at once.
    _phase = _remaining ? Phase::Body : Phase::Done;
    return _remaining ? State::NeedMore : State::Complete;
}

// Each case either returns or sets the next phase and breaks, which continues the loop on the same
// input.
HttpRequestReader::State HttpRequestReader::read(std::string& input)
{
    for (;;) {
        switch (_phase) {
        case Phase::Head: {
            State s = read_head(input);
            // start_body may leave the head with NeedMore after switching to ChunkSize; the loop
            // then goes on instead of returning.
            if (s != State::NeedMore || _phase == Phase::Head)
                return s;
            break;
        }
        case Phase::Body:
            if (!take_body(input))
                return State::NeedMore;
            _phase = Phase::Done;
            return State::Complete;
        case Phase::ChunkSize: {
            std::string_view view;
            size_t at = 0;
            const State s = read_line(input, at, view);
            // The line is copied before the erase below, which would end the view.
            const std::string line(s == State::Complete ? view : std::string_view());
            input.erase(0, at);
            if (s != State::Complete)
                return s;
            // Chunk extensions after ';' are ignored. At most 8 hex digits keep stoull in range.
            // Example: "1a;x=y" gives 26.
            std::string size(trim(std::string_view(line).substr(0, line.find(';'))));
            if (size.empty() || size.size() > 8 ||
                size.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return refuse(400, "a chunk size is not valid");
            _remaining = std::stoull(size, nullptr, 16);
            // Every chunk counts against one total. Example: with max_body 1000 and 900 bytes
            // received, a chunk of 0x80 (128) exceeds the 100 left and gets 413.
            if (_remaining > _limits.max_body - std::min(_request.body.size(), _limits.max_body))
                return refuse(413, "the request body is too large");
            // A zero-size chunk ends the data; trailers or a blank line follow.
            _phase = _remaining ? Phase::ChunkData : Phase::Trailer;
            break;
        }
        case Phase::ChunkData:
            if (!take_body(input))
                return State::NeedMore;
            _phase = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd: {
            // Accepts CRLF or a bare LF after the chunk data.
            if (input.size() < 1 || (input[0] == '\r' && input.size() < 2))
                return State::NeedMore;
            size_t n = input[0] == '\r' ? 2 : 1;
            if (input[n - 1] != '\n')
                return refuse(400, "a chunk does not end with a line end");
            input.erase(0, n);
            _phase = Phase::ChunkSize;
            break;
        }
        case Phase::Trailer: {
            std::string_view line;
            size_t at = 0;
            const State s = read_line(input, at, line);
            const bool blank = line.empty(); // the view ends with the erase
            input.erase(0, at);
            if (s != State::Complete)
                return s;
            if (blank) {
                _phase = Phase::Done;
                return State::Complete;
            }
            // Trailer lines share the header line count and byte budget with the headers.
            if (++_header_lines > _limits.max_header_lines)
                return refuse(431, "the request has too many header lines");
            break; // trailer fields are read and left out
        }
        // Stays Complete until take() resets the reader.
        case Phase::Done:
            return State::Complete;
        }
    }
}

// Resets every parse counter and flag, so leftover input is read as a fresh request.
HttpRequest HttpRequestReader::take()
{
    HttpRequest r = std::move(_request);
    _request = HttpRequest();
    _phase = Phase::Head;
    _header_bytes = 0;
    _header_lines = 0;
    _remaining = 0;
    _wants_continue = false;
    return r;
}

} // namespace cimserver
