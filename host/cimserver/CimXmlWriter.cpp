#include "CimXmlWriter.h"

#include "ClassQualifiers.h"
#include "ValueText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cimserver {

using namespace cimple;

bool PropertyFilter::includes(const char* name) const
{
    if (all)
        return true;
    for (const auto& n : names)
        if (eqi(n.c_str(), name))
            return true;
    return false;
}

const std::vector<bool>& PropertyFilter::kept_features(const Meta_Class* mc) const
{
    // An answer holds instances of a few classes: a short list suffices.
    for (auto& r : _resolved)
        if (r.first == mc)
            return r.second;
    std::vector<bool> kept(mc->num_meta_features);
    for (size_t i = 0; i < mc->num_meta_features; i++)
        kept[i] = includes(mc->meta_features[i]->name);
    _resolved.emplace_back(mc, std::move(kept));
    return _resolved.back().second;
}

CimXmlWriter::CimXmlWriter(std::string host, std::string name_space, ClassTexts* texts, References references)
    : _host(std::move(host)), _name_space(std::move(name_space)), _out(_own), _texts(texts ? *texts : _own_texts),
      _references(references)
{
}

CimXmlWriter::CimXmlWriter(std::string host, std::string name_space, AnswerText& out, ClassTexts* texts,
                           References references)
    : _host(std::move(host)), _name_space(std::move(name_space)), _out(out), _texts(texts ? *texts : _own_texts),
      _references(references)
{
}

namespace {

// What a character is written as; nullptr when it is written as itself.
// Control characters other than tab, line feed and carriage return cannot
// appear in XML 1.0; they are written as '?'.
struct Replacements {
    const char* of[256] = {};
    unsigned char length[256] = {};
    Replacements()
    {
        for (int c = 0; c < 0x20; c++)
            if (c != '\t' && c != '\n' && c != '\r')
                of[c] = "?";
        of[static_cast<unsigned char>('<')] = "&lt;";
        of[static_cast<unsigned char>('>')] = "&gt;";
        of[static_cast<unsigned char>('&')] = "&amp;";
        of[static_cast<unsigned char>('"')] = "&quot;";
        of[static_cast<unsigned char>('\'')] = "&apos;";
        for (int c = 0; c < 256; c++)
            length[c] = of[c] ? static_cast<unsigned char>(std::strlen(of[c])) : 0;
    }
};
// The longest replacement: a text of n bytes is written in at most
// n * LONGEST bytes.
constexpr size_t LONGEST = 6;
const Replacements REPLACEMENTS;


// True when one of the eight bytes may need a replacement: a control
// character (tab, line feed and carriage return included) or one of < > & " '.
// Never false for a block that has one.
[[maybe_unused]] bool block_needs_look(std::uint64_t x)
{
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    auto has_zero = [](std::uint64_t v) { return (v - ONES) & ~v & HIGHS; };
    const std::uint64_t control = (x - 0x20 * ONES) & ~x & HIGHS;
    return (control | has_zero(x ^ ('<' * ONES)) | has_zero(x ^ ('>' * ONES)) | has_zero(x ^ ('&' * ONES)) |
            has_zero(x ^ ('"' * ONES)) | has_zero(x ^ ('\'' * ONES))) != 0;
}

// Appends text[done, end) to out with each byte of the candidates written
// as its replacement (candidates: bit k for byte at + k; a candidate that
// needs none, such as a tab, stays). Returns where the text not yet
// appended starts.
template <class Out>
[[maybe_unused]] const char* replace_candidates(Out& out, const char* done, const char* at, unsigned candidates)
{
    while (candidates) {
        const char* c = at + __builtin_ctz(candidates);
        candidates &= candidates - 1;
        const char* r = REPLACEMENTS.of[static_cast<unsigned char>(*c)];
        if (r) {
            out.append(done, static_cast<size_t>(c - done));
            out += r;
            done = c + 1;
        }
    }
    return done;
}

#if defined(__SSE2__)
// Bit k set when byte k of the sixteen at p may need a replacement (as
// block_needs_look, byte by byte).
[[gnu::always_inline]] inline __m128i candidate_mask(__m128i x)
{
    // Unsigned x <= 0x1F: a control character.
    __m128i m = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1F)), x);
    // & (0x26) and ' (0x27) are the bytes that read 0x27 with the lowest
    // bit set; < (0x3C) and > (0x3E) those that read 0x3E with the second.
    m = _mm_or_si128(m, _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(1)), _mm_set1_epi8(0x27)));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(2)), _mm_set1_epi8(0x3E)));
    return _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
}

[[gnu::always_inline]] inline unsigned candidates_of(__m128i x)
{
    return static_cast<unsigned>(_mm_movemask_epi8(candidate_mask(x)));
}

unsigned candidates16(const char* p)
{
    return candidates_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
#endif

// One byte of a text at `at`, as itself or as its replacement.
inline char* put_escaped(char* at, char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (__builtin_expect(REPLACEMENTS.of[u] != nullptr, 0)) {
        std::memcpy(at, REPLACEMENTS.of[u], REPLACEMENTS.length[u]);
        return at + REPLACEMENTS.length[u];
    }
    *at = c;
    return at + 1;
}


} // namespace

char* CimXmlWriter::escape_into(char* at, std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
#if defined(__SSE2__)
    // Sixteen bytes without a candidate are copied as they were loaded.
    bool last_plain = false;
    // Thirty-two at a time while they need nothing, the common case.
    for (; end - p >= 32; p += 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        if (_mm_movemask_epi8(_mm_or_si128(candidate_mask(x), candidate_mask(y))) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16), y);
        at += 32;
        last_plain = true;
    }
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        last_plain = candidates_of(x) == 0;
        if (__builtin_expect(last_plain, 1)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x);
            at += 16;
            continue;
        }
        for (int k = 0; k < 16; k++)
            at = put_escaped(at, p[k]);
    }
    // The rest of a long text: its last sixteen bytes, over the end of the
    // block before, stored at once when none needs a replacement and that
    // block was written as it is.
    if (last_plain && p != end) {
        const auto rest = static_cast<size_t>(end - p);
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
        if (candidates_of(x) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at - (16 - rest)), x);
            return at + rest;
        }
    }
#endif
    for (; p != end; ++p)
        at = put_escaped(at, *p);
    return at;
}

namespace {

#if defined(__SSE2__)
// The last bytes of a text (fewer than sixteen) looked at in one read of
// sixteen bytes when that read stays within the text's memory page (the
// bytes beyond the text are read, never used). Without a candidate they
// are stored as sixteen bytes, of which the text's count; `at` has room for
// sixteen. Null when the text needs the byte-by-byte way.
[[gnu::no_sanitize_address]] inline char* short_tail_plain(char* at, const char* p, size_t n)
{
    if ((reinterpret_cast<std::uintptr_t>(p) & 4095) > 4096 - 16)
        return nullptr;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (candidates_of(x) & ((1u << n) - 1))
        return nullptr;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x);
    return at + n;
}
#endif

// escape_into, for a place with sixteen bytes of room beyond what the text
// may take.
inline char* escape_into_roomy(char* at, std::string_view text)
{
#if defined(__SSE2__)
    const size_t n = text.size();
    if (n > 0 && n < 16)
        if (char* end = short_tail_plain(at, text.data(), n))
            return end;
    if (n >= 16 && n <= 32) {
        // Most keys and names: their first and last sixteen bytes (which
        // overlap), stored as they are when neither needs a replacement.
        const char* p = text.data();
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
        if (_mm_movemask_epi8(_mm_or_si128(candidate_mask(x), candidate_mask(y))) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + n - 16), y);
            return at + n;
        }
    }
#endif
    return CimXmlWriter::escape_into(at, text);
}

} // namespace

namespace {

#if defined(__SSE2__)
// Sixteen bytes from `from` to `at`.
[[gnu::always_inline]] inline void move16(char* at, const char* from)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}
#endif

// Copies n bytes of a text that is followed by at least PAD readable bytes
// (a class's text block), sixteen at a time and a text of up to 64 bytes
// (most openings) in four moves without a loop; `at` has room for n and
// PAD more. Returns the end of the n bytes.
[[gnu::always_inline]] inline char* copy_padded(char* at, const char* from, size_t n)
{
    static_assert(ClassText::PAD >= 64);
#if defined(__SSE2__)
    if (n <= 64) {
        move16(at, from);
        move16(at + 16, from + 16);
        move16(at + 32, from + 32);
        move16(at + 48, from + 48);
        return at + n;
    }
    for (size_t k = 0; k < n; k += 16)
        move16(at + k, from + k);
#else
    std::memcpy(at, from, n);
#endif
    return at + n;
}

} // namespace

// An instance's text written through a pointer straight into the answer's
// buffer, not appended to it one piece after the other: each piece asks for
// room, which the buffer gives without moving while it has it, and the
// buffer's size is set once the instance (or a piece written another way)
// is done.
class Staged {
public:
    explicit Staged(AnswerText& out) : _out(out) { resume(); }
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    // Room for n bytes at the returned place; null when n is more than one
    // piece may ask (what was written is then in the answer).
    [[gnu::always_inline]] char* room(size_t n)
    {
        if (__builtin_expect(static_cast<size_t>(_end - _at) < n, 0))
            return more_room(n);
        return _at;
    }
    [[gnu::noinline]] char* more_room(size_t n)
    {
        flush();
        if (n > MOST)
            return nullptr;
        _out.room(n);
        resume();
        return _at;
    }
    // Where the text ends now, to rewind() to.
    size_t mark() const { return static_cast<size_t>(_at - _out.data()); }
    // n bytes of the answer already written at `at` (before what is being
    // staged), written again.
    void repeat(size_t at, size_t n)
    {
        if (char* to = room(n)) {
            std::memcpy(to, _out.data() + at, n);
            _at = to + n;
            return;
        }
        // Longer than a piece may ask (room() flushed what was staged): the
        // room is made first, so that the bytes copied do not move.
        _out.reserve(_out.size() + n);
        _out.append(_out.data() + at, n);
        resume();
    }
    // Takes back what was written since mark() gave `at`.
    void rewind(size_t at)
    {
        _at = _out.data() + at;
        flush();
    }
    void put(std::string_view text)
    {
        if (char* at = room(text.size())) {
            std::memcpy(at, text.data(), text.size());
            _at = at + text.size();
        } else {
            _out.append(text);
            resume();
        }
    }
    // open, the text escaped and close; a text too long for one piece is
    // appended to the answer as it goes.
    [[gnu::always_inline]] void value(std::string_view open, std::string_view text, std::string_view close)
    {
        char* at = room(open.size() + text.size() * LONGEST + close.size() + SLACK);
        if (!at) {
            _out += open;
            CimXmlWriter::append_escaped(_out, text);
            _out += close;
            resume();
            return;
        }
        std::memcpy(at, open.data(), open.size());
        at = escape_into_roomy(at + open.size(), text);
        std::memcpy(at, close.data(), close.size());
        _at = at + close.size();
    }
    // A text of a class's text block (see copy_padded).
    [[gnu::always_inline]] void padded(const char* from, size_t n)
    {
        if (char* at = room(n + SLACK)) {
            _at = copy_padded(at, from, n);
        } else {
            _out.append(from, n);
            resume();
        }
    }
    // An opening from a class's text block, the text escaped, and close.
    [[gnu::always_inline]] void padded_value(const char* open, size_t open_size, std::string_view text,
                                             std::string_view close)
    {
        char* at = room(open_size + text.size() * LONGEST + close.size() + SLACK);
        if (!at) {
            _out.append(open, open_size);
            CimXmlWriter::append_escaped(_out, text);
            _out += close;
            resume();
            return;
        }
        at = escape_into_roomy(copy_padded(at, open, open_size), text);
        std::memcpy(at, close.data(), close.size());
        _at = at + close.size();
    }
    // The same for the text of a number, boolean or date-time, which holds
    // no byte that needs a replacement: written as it is. A text in `digits`
    // (a room of 64 bytes) is copied 32 bytes at once when it is no longer.
    [[gnu::always_inline]] void padded_plain(const char* open, size_t open_size, std::string_view text,
                                             std::string_view close, const char* digits)
    {
        char* at = room(open_size + text.size() + close.size() + 2 * SLACK);
        if (!at) {
            _out.append(open, open_size);
            _out += text;
            _out += close;
            resume();
            return;
        }
        at = copy_padded(at, open, open_size);
#if defined(__SSE2__)
        if (text.data() == digits && text.size() <= 32) {
            move16(at, digits);
            move16(at + 16, digits + 16);
        } else if (!text.empty()) {
            std::memcpy(at, text.data(), text.size());
        }
#else
        (void)digits;
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
#endif
        at += text.size();
        std::memcpy(at, close.data(), close.size());
        _at = at + close.size();
    }
    // <VALUE>, a number's text of up to 32 bytes in digits (a room of 64
    // bytes), and </VALUE>.
    void digits_value(const char* digits, size_t n)
    {
        char* at = room(7 + 32 + 8 + SLACK);
        if (!at) {
            _out += "<VALUE>";
            _out.append(digits, n);
            _out += "</VALUE>";
            resume();
            return;
        }
        std::memcpy(at, "<VALUE>", 7);
#if defined(__SSE2__)
        move16(at + 7, digits);
        move16(at + 23, digits + 16);
#else
        std::memcpy(at + 7, digits, n);
#endif
        std::memcpy(at + 7 + n, "</VALUE>", 8);
        _at = at + 7 + n + 8;
    }
    // Sets the answer's size to what was written: the answer may then be
    // written another way, after which resume() goes on from its end.
    void flush() { _out.commit(_at); }
    void resume()
    {
        _at = _out.data() + _out.size();
        _end = _out.data() + _out.capacity();
    }

private:
    // The most room one piece asks for; a longer value is appended as it
    // goes rather than given six times its size at once.
    static constexpr size_t MOST = 64u << 10;
    // Room asked beyond a text copied sixteen bytes at a time (see
    // copy_padded).
    static constexpr size_t SLACK = ClassText::PAD;
    AnswerText& _out;
    char* _at = nullptr;
    char* _end = nullptr;
};

namespace {

// CimXmlWriter::append_escaped, to a string or an answer's text.
template <class Out>
void append_escaped_to(Out& out, std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    const char* done = p;
#if defined(__SSE2__)
    // Values rarely need a replacement: sixteen bytes are looked at at once,
    // and only the bytes found are looked at one by one.
    for (; end - p >= 16; p += 16)
        if (unsigned found = candidates16(p))
            done = replace_candidates(out, done, p, found);
    if (p != end) {
        if (text.size() >= 16) {
            // The last sixteen bytes of the text, of which the first
            // 16 - rest were looked at already.
            const auto rest = static_cast<unsigned>(end - p);
            done = replace_candidates(out, done, p, candidates16(end - 16) >> (16 - rest));
        } else {
            // A short text (most numbers, flags and names) byte by byte:
            // its bytes were often written just before, in pieces that a
            // wide read would have to wait for.
            for (; p != end; ++p) {
                const char* r = REPLACEMENTS.of[static_cast<unsigned char>(*p)];
                if (__builtin_expect(r != nullptr, 0)) {
                    out.append(done, static_cast<size_t>(p - done));
                    out += r;
                    done = p + 1;
                }
            }
        }
    }
#else
    // Blocks of eight bytes without a candidate are passed over whole, the
    // others looked at byte by byte.
    while (p != end) {
        if (end - p >= 8) {
            std::uint64_t block;
            std::memcpy(&block, p, sizeof block);
            if (!block_needs_look(block)) {
                p += 8;
                continue;
            }
        }
        const char* stop = end - p >= 8 ? p + 8 : end;
        for (; p != stop; ++p) {
            const char* r = REPLACEMENTS.of[static_cast<unsigned char>(*p)];
            if (__builtin_expect(r != nullptr, 0)) {
                out.append(done, static_cast<size_t>(p - done));
                out += r;
                done = p + 1;
            }
        }
    }
#endif
    out.append(done, static_cast<size_t>(end - done));
}

} // namespace

void CimXmlWriter::append_escaped(std::string& out, std::string_view text)
{
    append_escaped_to(out, text);
}

void CimXmlWriter::append_escaped(AnswerText& out, std::string_view text)
{
    append_escaped_to(out, text);
}

std::string CimXmlWriter::escape(const std::string& text)
{
    std::string r;
    r.reserve(text.size());
    append_escaped(r, text);
    return r;
}

void CimXmlWriter::open_value(std::string_view text)
{
    _out += "<VALUE>";
    append_escaped(_out, text);
    _out += "</VALUE>";
}

std::string_view CimXmlWriter::name_space_of(const Instance* inst) const
{
    if (inst && !inst->__name_space.empty())
        return std::string_view(inst->__name_space.c_str(), inst->__name_space.size());
    return _name_space;
}

template <class Out>
void CimXmlWriter::local_name_space_path(Out& out, std::string_view ns)
{
    out += "<LOCALNAMESPACEPATH>";
    size_t start = 0;
    while (start <= ns.size()) {
        size_t slash = ns.find('/', start);
        std::string_view part = ns.substr(start, slash == std::string_view::npos ? std::string_view::npos
                                                                                  : slash - start);
        if (!part.empty()) {
            out += "<NAMESPACE NAME=\"";
            append_escaped(out, part);
            out += "\"></NAMESPACE>";
        }
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    out += "</LOCALNAMESPACEPATH>";
}

void CimXmlWriter::class_name(const char* name)
{
    _out += "<CLASSNAME NAME=\"" + escape(name) + "\"></CLASSNAME>";
}

namespace {

template <class Out>
void qualifier(Out& out, const char* name, bool value = true)
{
    out += "<QUALIFIER NAME=\"";
    out += name;
    out += value ? "\" TYPE=\"boolean\"><VALUE>TRUE</VALUE></QUALIFIER>"
                 : "\" TYPE=\"boolean\"><VALUE>FALSE</VALUE></QUALIFIER>";
}

template <class Out>
void qualifiers(Out& out, std::span<const ClassQualifiers::Qualifier> list)
{
    for (const auto& q : list) {
        out += "<QUALIFIER NAME=\"";
        out += q.name;
        out += "\" TYPE=\"";
        out += q.type;
        out += "\">";
        if (q.array)
            out += "<VALUE.ARRAY>";
        for (std::size_t i = 0; i < q.count; i++) {
            out += "<VALUE>";
            CimXmlWriter::append_escaped(out, q.values[i]);
            out += "</VALUE>";
        }
        if (q.array)
            out += "</VALUE.ARRAY>";
        out += "</QUALIFIER>";
    }
}

// The class that brought the feature record at index i of mc into the
// hierarchy: subclasses share the records they inherit.
const Meta_Class* origin_of(const Meta_Class* mc, size_t i)
{
    const Meta_Feature* mf = mc->meta_features[i];
    while (mc->super_meta_class && i < mc->super_meta_class->num_meta_features &&
           mc->super_meta_class->meta_features[i] == mf)
        mc = mc->super_meta_class;
    return mc;
}

} // namespace

void CimXmlWriter::class_decl(const Meta_Class* mc, const ClassOptions& options)
{
    const ClassQualifiers& table = ClassQualifiers::served();
    const bool with_qualifiers = options.include_qualifiers;
    _out += "<CLASS NAME=\"" + escape(mc->name) + "\"";
    if (mc->super_meta_class)
        _out += " SUPERCLASS=\"" + escape(mc->super_meta_class->name) + "\"";
    _out += ">";
    if (with_qualifiers) {
        if (mc->flags & CIMPLE_FLAG_ASSOCIATION)
            qualifier(_out, "Association");
        if (mc->flags & CIMPLE_FLAG_AGGREGATION)
            qualifier(_out, "Aggregation");
        if (mc->flags & CIMPLE_FLAG_ABSTRACT)
            qualifier(_out, "Abstract");
        if (mc->flags & CIMPLE_FLAG_INDICATION)
            qualifier(_out, "Indication");
        if (mc->flags & CIMPLE_FLAG_EXPERIMENTAL)
            qualifier(_out, "Experimental");
    }
    // The class a feature comes from, when asked for.
    auto origin = [&](size_t i) {
        if (!options.include_class_origin)
            return std::string();
        return " CLASSORIGIN=\"" + escape(origin_of(mc, i)->name) + "\"";
    };
    // Key and In/Out qualifiers are written even without IncludeQualifiers:
    // clients need them to build instance names and method calls.
    auto feature_qualifiers = [&](const Meta_Feature* mf) {
        std::string q;
        if (mf->flags & CIMPLE_FLAG_KEY)
            qualifier(q, "Key");
        if (with_qualifiers) {
            if (mf->flags & CIMPLE_FLAG_WRITE)
                qualifier(q, "Write");
            if (mf->flags & CIMPLE_FLAG_COUNTER)
                qualifier(q, "Counter");
            qualifiers(q, table.of(mc->name, mf->name));
        }
        return q;
    };
    std::string methods;
    for (size_t i = 0; i < mc->num_meta_features; i++) {
        const Meta_Feature* mf = mc->meta_features[i];
        if (options.local_only && mc->locals && !mc->locals[i].local)
            continue;
        if ((mf->flags & (CIMPLE_FLAG_PROPERTY | CIMPLE_FLAG_REFERENCE)) && !options.properties.includes(mf->name))
            continue;
        if (mf->flags & CIMPLE_FLAG_PROPERTY) {
            auto* mp = reinterpret_cast<const Meta_Property*>(mf);
            _out += mp->subscript ? "<PROPERTY.ARRAY" : "<PROPERTY";
            _out += std::string(" NAME=\"") + escape(mf->name) + "\" TYPE=\"" + type_name(mp->type) + "\"";
            if (mp->subscript > 0)
                _out += " ARRAYSIZE=\"" + std::to_string(mp->subscript) + "\"";
            _out += origin(i) + ">" + feature_qualifiers(mf);
            _out += mp->subscript ? "</PROPERTY.ARRAY>" : "</PROPERTY>";
        } else if (mf->flags & CIMPLE_FLAG_REFERENCE) {
            auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
            if (mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT) {
                _out += "<PROPERTY NAME=\"" + escape(mf->name) + "\" TYPE=\"string\" EmbeddedObject=\"instance\"" +
                        origin(i) + ">" + feature_qualifiers(mf) + "</PROPERTY>";
                continue;
            }
            _out += "<PROPERTY.REFERENCE NAME=\"" + escape(mf->name) + "\"";
            if (mr->meta_class)
                _out += " REFERENCECLASS=\"" + escape(mr->meta_class->name) + "\"";
            _out += origin(i) + ">" + feature_qualifiers(mf) + "</PROPERTY.REFERENCE>";
        } else if (mf->flags & CIMPLE_FLAG_METHOD) {
            auto* mm = reinterpret_cast<const Meta_Method*>(mf);
            methods += "<METHOD NAME=\"" + escape(mf->name) + "\" TYPE=\"" + type_name(mm->return_type) + "\"" +
                       origin(i) + ">" + feature_qualifiers(mf);
            for (size_t p = 0; p < mm->num_meta_features; p++) {
                const Meta_Feature* pf = mm->meta_features[p];
                if (eqi(pf->name, "return_value"))
                    continue;
                // In defaults to true: an output-only parameter says In(false).
                std::string quals;
                qualifier(quals, "In", (pf->flags & CIMPLE_FLAG_IN) != 0);
                if (pf->flags & CIMPLE_FLAG_OUT)
                    qualifier(quals, "Out");
                if (with_qualifiers)
                    qualifiers(quals, table.of(mc->name, mf->name, pf->name));
                else if (pf->flags & CIMPLE_FLAG_REQUIRED)
                    qualifier(quals, "Required");
                if (pf->flags & CIMPLE_FLAG_PROPERTY) {
                    auto* pp = reinterpret_cast<const Meta_Property*>(pf);
                    methods += std::string(pp->subscript ? "<PARAMETER.ARRAY" : "<PARAMETER") + " NAME=\"" +
                               escape(pf->name) + "\" TYPE=\"" + type_name(pp->type) + "\"";
                    if (pp->subscript > 0)
                        methods += " ARRAYSIZE=\"" + std::to_string(pp->subscript) + "\"";
                    methods += ">" + quals + (pp->subscript ? "</PARAMETER.ARRAY>" : "</PARAMETER>");
                } else if (pf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT) {
                    auto* pr = reinterpret_cast<const Meta_Reference*>(pf);
                    methods += "<PARAMETER NAME=\"" + escape(pf->name) + "\" TYPE=\"string\">" + quals;
                    if (pr->meta_class) {
                        methods += "<QUALIFIER NAME=\"EmbeddedInstance\" TYPE=\"string\"><VALUE>";
                        methods += escape(pr->meta_class->name);
                        methods += "</VALUE></QUALIFIER>";
                    } else {
                        qualifier(methods, "EmbeddedObject");
                    }
                    methods += "</PARAMETER>";
                } else {
                    auto* pr = reinterpret_cast<const Meta_Reference*>(pf);
                    const char* tag = pr->subscript ? "PARAMETER.REFARRAY" : "PARAMETER.REFERENCE";
                    methods += std::string("<") + tag + " NAME=\"" + escape(pf->name) + "\"";
                    if (pr->meta_class)
                        methods += " REFERENCECLASS=\"" + escape(pr->meta_class->name) + "\"";
                    methods += ">" + quals + "</" + tag + ">";
                }
            }
            methods += "</METHOD>";
        }
    }
    _out += methods;
    _out += "</CLASS>";
}

const ClassText& CimXmlWriter::find_text(const Meta_Class* mc)
{
    for (const auto& [c, text] : _recent)
        if (c == mc) {
            _last = {c, text};
            return *text;
        }
    auto [it, fresh] = _class_texts.try_emplace(mc, nullptr);
    if (fresh)
        it->second = &_texts.of(mc);
    _recent[_recent_next] = {mc, it->second};
    _recent_next = (_recent_next + 1) % RECENT;
    _last = {mc, it->second};
    return *it->second;
}

namespace {

// One value of an array, gathered with the instance's text.
void stage_value(void* context, std::string_view text)
{
    static_cast<Staged*>(context)->value("<VALUE>", text, "</VALUE>");
}

void write_key_text(void* context, std::string_view text)
{
    AnswerText& out = *static_cast<AnswerText*>(context);
    // A key has one value; an array key (which no class has) keeps its first.
    if (out.back() == '>')
        CimXmlWriter::append_escaped(out, text);
}

} // namespace

void CimXmlWriter::reference_property(const Instance* inst, const Meta_Reference* mr, const std::string& open)
{
    if (mr->flags & CIMPLE_FLAG_EMBEDDED_OBJECT) {
        auto* embedded = *static_cast<Instance* const*>(field_of(inst, mr->offset));
        _out += open;
        if (embedded) {
            CimXmlWriter inner(_host, _name_space, &_texts, _references);
            inner.instance(embedded, PropertyFilter{});
            open_value(inner.out());
        }
        _out += "</PROPERTY>";
        return;
    }
    if (mr->subscript != 0)
        return; // reference arrays are not properties of instances
    auto* target = *static_cast<Instance* const*>(field_of(inst, mr->offset));
    _out += open;
    if (target)
        inner_reference(target);
    _out += "</PROPERTY.REFERENCE>";
}

namespace {

// The text of a boolean property, in digits (so that it is copied as a
// number's is); false when it is null.
inline bool boolean_text(const Instance* inst, std::uint32_t offset, char (&digits)[64], std::string_view& text)
{
    const auto* f = static_cast<const Property<boolean>*>(field_of(inst, offset));
    if (f->null)
        return false;
    if (f->value) {
        std::memcpy(digits, "TRUE\0\0\0\0", 8);
        text = std::string_view(digits, 4);
    } else {
        std::memcpy(digits, "FALSE\0\0\0", 8);
        text = std::string_view(digits, 5);
    }
    return true;
}

// The decimal text of a whole-number property in digits; false when it is
// null.
template <class T>
inline bool number_text(const Instance* inst, std::uint32_t offset, char (&digits)[64], std::string_view& text)
{
    const auto* f = static_cast<const Property<T>*>(field_of(inst, offset));
    if (f->null)
        return false;
    const auto r = std::to_chars(digits, digits + sizeof digits, f->value);
    text = std::string_view(digits, static_cast<size_t>(r.ptr - digits));
    return true;
}

// The text of a scalar property other than a string; false when it is
// null. Flags and whole numbers, the commonest after texts, are read here;
// the other kinds through the call by type code.
[[gnu::always_inline]] inline bool slot_text(const Instance* inst, const ClassText::Slot& slot, TextRoom& room,
                                             std::string_view& text)
{
    switch (slot.type) {
    case BOOLEAN: return boolean_text(inst, slot.offset, room.digits, text);
    case UINT8: return number_text<uint8>(inst, slot.offset, room.digits, text);
    case SINT8: return number_text<sint8>(inst, slot.offset, room.digits, text);
    case UINT16: return number_text<uint16>(inst, slot.offset, room.digits, text);
    case SINT16: return number_text<sint16>(inst, slot.offset, room.digits, text);
    case UINT32: return number_text<uint32>(inst, slot.offset, room.digits, text);
    case SINT32: return number_text<sint32>(inst, slot.offset, room.digits, text);
    case UINT64: return number_text<uint64>(inst, slot.offset, room.digits, text);
    case SINT64: return number_text<sint64>(inst, slot.offset, room.digits, text);
    default: return scalar_text(inst, reinterpret_cast<const Meta_Property*>(slot.feature), room, text);
    }
}

} // namespace

void CimXmlWriter::instance(const Instance* inst, const PropertyFilter& filter)
{
    static constexpr std::string_view CLOSE = "</VALUE></PROPERTY>";
    using Kind = ClassText::Kind;
    const Meta_Class* mc = inst->meta_class;
    const ClassText& t = text_of(mc);
    const char* block = t.block.data();
    Staged staged(_out);
    staged.padded(block + t.instance_open_at, t.instance_open.size());
    const std::vector<bool>* kept = filter.all ? nullptr : &filter.kept_features(mc);
    for (const ClassText::Slot& slot : t.slots) {
        if (kept && !(*kept)[slot.index])
            continue;
        // Most properties of an instance are scalars: their value goes
        // between the class's fixed texts.
        if (slot.kind == Kind::TEXT) {
            // The commonest kind, read here without the call by type code.
            const auto* f = static_cast<const Property<String>*>(field_of(inst, slot.offset));
            if (f->null) {
                staged.padded(block + slot.null_at, slot.null_size);
                continue;
            }
            const std::string_view text(f->value.c_str(), f->value.size());
            staged.padded_value(block + slot.value_open, slot.value_open_size, text, CLOSE);
            continue;
        }
        if (slot.kind == Kind::SCALAR) {
            std::string_view text;
            if (!slot_text(inst, slot, _room, text))
                staged.padded(block + slot.null_at, slot.null_size);
            else if (slot.escaped)
                staged.padded_value(block + slot.value_open, slot.value_open_size, text, CLOSE);
            else
                staged.padded_plain(block + slot.value_open, slot.value_open_size, text, CLOSE, _room.digits);
            continue;
        }
        if (slot.kind == Kind::REFERENCE) {
            auto* mr = reinterpret_cast<const Meta_Reference*>(slot.feature);
            if (__builtin_expect((mr->flags & CIMPLE_FLAG_EMBEDDED_OBJECT) || mr->subscript != 0, 0)) {
                // Embedded instances (and reference arrays, which are
                // left out) are written to the answer itself.
                staged.flush();
                reference_property(inst, mr, t.feature_open[slot.index]);
                staged.resume();
                continue;
            }
            auto* target = *static_cast<Instance* const*>(field_of(inst, slot.offset));
            if (!target) {
                staged.padded(block + slot.null_at, slot.null_size);
                continue;
            }
            staged.padded(block + slot.value_open, slot.value_open_size);
            reference_into(staged, target);
            staged.put("</PROPERTY.REFERENCE>");
            continue;
        }
        // Arrays of small numbers and of texts, the commonest, are written
        // here; the other kinds through the call by type code.
        static constexpr std::string_view ARRAY_CLOSE = "</VALUE.ARRAY></PROPERTY.ARRAY>";
        if (slot.type == UINT16) {
            const auto* f = static_cast<const Property<Array<uint16>>*>(field_of(inst, slot.offset));
            if (f->null) {
                staged.padded(block + slot.null_at, slot.null_size);
                continue;
            }
            staged.padded(block + slot.value_open, slot.value_open_size);
            for (size_t i = 0; i < f->value.size(); i++) {
                const auto r = std::to_chars(_room.digits, _room.digits + sizeof _room.digits, f->value[i]);
                staged.digits_value(_room.digits, static_cast<size_t>(r.ptr - _room.digits));
            }
            staged.put(ARRAY_CLOSE);
            continue;
        }
        if (slot.type == STRING) {
            const auto* f = static_cast<const Property<Array<String>>*>(field_of(inst, slot.offset));
            if (f->null) {
                staged.padded(block + slot.null_at, slot.null_size);
                continue;
            }
            staged.padded(block + slot.value_open, slot.value_open_size);
            for (size_t i = 0; i < f->value.size(); i++)
                staged.value("<VALUE>", std::string_view(f->value[i].c_str(), f->value[i].size()), "</VALUE>");
            staged.put(ARRAY_CLOSE);
            continue;
        }
        static constexpr std::string_view OPEN_ARRAY = "<VALUE.ARRAY>";
        staged.put(t.feature_open[slot.index]);
        // A null array writes no value: its VALUE.ARRAY is taken back.
        const size_t mark = staged.mark();
        staged.put(OPEN_ARRAY);
        if (visit_property_texts(inst, reinterpret_cast<const Meta_Property*>(slot.feature), stage_value, &staged))
            staged.put("</VALUE.ARRAY>");
        else
            staged.rewind(mark);
        staged.put("</PROPERTY.ARRAY>");
    }
    staged.put("</INSTANCE>");
    staged.flush();
}

void CimXmlWriter::instance_name(const Instance* inst)
{
    Staged staged(_out);
    name_into(staged, inst);
    staged.flush();
}

void CimXmlWriter::name_into(Staged& staged, const Instance* inst)
{
    static constexpr std::string_view CLOSE = "</KEYVALUE></KEYBINDING>";
    using Kind = ClassText::Kind;
    const ClassText& t = text_of(inst->meta_class);
    const char* block = t.block.data();
    staged.padded(block + t.name_open_at, t.name_open.size());
    for (const ClassText::Slot& slot : t.key_slots) {
        // Most keys: one scalar, gathered with the name's text; a null one
        // is written empty.
        std::string_view text;
        if (slot.kind == Kind::TEXT) {
            const auto* f = static_cast<const Property<String>*>(field_of(inst, slot.offset));
            if (!f->null)
                text = std::string_view(f->value.c_str(), f->value.size());
            staged.padded_value(block + slot.value_open, slot.value_open_size, text, CLOSE);
        } else if (slot.kind == Kind::SCALAR) {
            if (!slot_text(inst, slot, _room, text))
                text = {};
            if (slot.escaped)
                staged.padded_value(block + slot.value_open, slot.value_open_size, text, CLOSE);
            else
                staged.padded_plain(block + slot.value_open, slot.value_open_size, text, CLOSE, _room.digits);
        } else if (slot.kind == Kind::REFERENCE) {
            // The key of an association: a reference to one of its ends
            // (a null one, or an array, is left out).
            auto* mr = reinterpret_cast<const Meta_Reference*>(slot.feature);
            auto* target = *static_cast<Instance* const*>(field_of(inst, slot.offset));
            if (!target || mr->subscript != 0)
                continue;
            staged.padded(block + slot.value_open, slot.value_open_size);
            reference_into(staged, target);
            staged.put("</KEYBINDING>");
        } else {
            staged.flush();
            _out += t.key_open[slot.index];
            visit_property_texts(inst, reinterpret_cast<const Meta_Property*>(slot.feature), write_key_text, &_out);
            _out += CLOSE;
            staged.resume();
        }
    }
    staged.put("</INSTANCENAME>");
}

void CimXmlWriter::instance_path(const Instance* inst)
{
    // Paths of one answer name one or two name spaces: the text up to the
    // instance name is made once for each.
    const std::string_view ns = name_space_of(inst);
    auto it = std::find_if(_path_openings.begin(), _path_openings.end(),
                           [&](const auto& entry) { return entry.first == ns; });
    if (it == _path_openings.end()) {
        std::string opening = "<INSTANCEPATH><NAMESPACEPATH><HOST>";
        append_escaped(opening, _host);
        opening += "</HOST>";
        local_name_space_path(opening, ns);
        opening += "</NAMESPACEPATH>";
        it = _path_openings.emplace(_path_openings.end(), std::string(ns), std::move(opening));
    }
    _out += it->second;
    instance_name(inst);
    _out += "</INSTANCEPATH>";
}

void CimXmlWriter::name_and_instance(const Instance* inst, const PropertyFilter& filter, bool as_path)
{
    struct Off {
        CimXmlWriter& w;
        ~Off()
        {
            w._reuse = Reuse::OFF;
            w._written_count = 0;
        }
    } off{*this};
    _written_count = 0;
    _reuse = Reuse::RECORD;
    if (as_path)
        instance_path(inst);
    else
        instance_name(inst);
    _reuse = _written_count ? Reuse::COPY : Reuse::OFF;
    instance(inst, filter);
}

void CimXmlWriter::value_reference(const Instance* inst)
{
    _out += "<VALUE.REFERENCE>";
    if (text_of(inst->meta_class).local_path) {
        _out += "<LOCALINSTANCEPATH>";
        local_name_space_path(_out, name_space_of(inst));
        instance_name(inst);
        _out += "</LOCALINSTANCEPATH>";
    } else {
        instance_path(inst);
    }
    _out += "</VALUE.REFERENCE>";
}

void CimXmlWriter::inner_reference(const Instance* inst)
{
    Staged staged(_out);
    reference_into(staged, inst);
    staged.flush();
}

namespace {

// a == b, for a name space: one of eight to sixteen bytes (most) is
// compared as its first and last eight, without a call.
inline bool same_name_space(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    if (n != b.size())
        return false;
    if (n >= 8 && n <= 16) {
        std::uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a.data(), 8);
        std::memcpy(&a1, a.data() + n - 8, 8);
        std::memcpy(&b0, b.data(), 8);
        std::memcpy(&b1, b.data() + n - 8, 8);
        return a0 == b0 && a1 == b1;
    }
    return a == b;
}

} // namespace

const CimXmlWriter::LocalOpening& CimXmlWriter::local_opening(std::string_view ns)
{
    // An answer's references name one name space, or very few.
    if (_last_local < _local_openings.size() && same_name_space(_local_openings[_last_local].name_space, ns))
        return _local_openings[_last_local];
    for (size_t i = 0; i < _local_openings.size(); i++)
        if (_local_openings[i].name_space == ns) {
            _last_local = i;
            return _local_openings[i];
        }
    std::string text = "<VALUE.REFERENCE><LOCALINSTANCEPATH>";
    local_name_space_path(text, ns);
    const size_t size = text.size();
    text.append(ClassText::PAD, '\0');
    _last_local = _local_openings.size();
    _local_openings.push_back({std::string(ns), std::move(text), size});
    return _local_openings.back();
}

void CimXmlWriter::reference_into(Staged& staged, const Instance* target)
{
    if (_reuse == Reuse::COPY)
        for (size_t i = 0; i < _written_count; i++)
            if (_written[i].target == target) {
                staged.repeat(_written[i].at, _written[i].size);
                return;
            }
    const size_t at = staged.mark();
    if (_references == References::FULL) {
        staged.flush();
        value_reference(target);
        staged.resume();
    } else {
        const LocalOpening& opening = local_opening(name_space_of(target));
        staged.padded(opening.text.data(), opening.size);
        name_into(staged, target);
        staged.put("</LOCALINSTANCEPATH></VALUE.REFERENCE>");
    }
    if (_reuse == Reuse::RECORD && _written_count < WRITTEN)
        _written[_written_count++] = {target, at, staged.mark() - at};
}

void CimXmlWriter::out_parameter(const Instance* method, const Meta_Feature* mf)
{
    if (mf->flags & CIMPLE_FLAG_PROPERTY) {
        auto* mp = reinterpret_cast<const Meta_Property*>(mf);
        std::vector<std::string> texts;
        if (!property_texts(method, mp, texts))
            return;
        _out += "<PARAMVALUE NAME=\"" + escape(mf->name) + "\" PARAMTYPE=\"" + type_name(mp->type) + "\">";
        if (mp->subscript) {
            _out += "<VALUE.ARRAY>";
            for (const auto& t : texts)
                open_value(t);
            _out += "</VALUE.ARRAY>";
        } else {
            open_value(texts[0]);
        }
        _out += "</PARAMVALUE>";
        return;
    }
    auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
    if (mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT) {
        auto* embedded = *static_cast<Instance* const*>(field_of(method, mr->offset));
        if (!embedded)
            return;
        CimXmlWriter inner(_host, _name_space, &_texts, _references);
        inner.instance(embedded, PropertyFilter{});
        _out += "<PARAMVALUE NAME=\"" + escape(mf->name) + "\" PARAMTYPE=\"string\" EmbeddedObject=\"instance\">";
        open_value(inner.out());
        _out += "</PARAMVALUE>";
        return;
    }
    if (mr->subscript == 0) {
        auto* target = *static_cast<Instance* const*>(field_of(method, mr->offset));
        if (!target)
            return;
        _out += "<PARAMVALUE NAME=\"" + escape(mf->name) + "\" PARAMTYPE=\"reference\">";
        value_reference(target);
        _out += "</PARAMVALUE>";
        return;
    }
    // A reference array is a VALUE.REFARRAY of VALUE.REFERENCE: VALUE.ARRAY
    // holds only VALUE and VALUE.NULL, and clients refuse the whole answer
    // when a reference stands in one.
    auto* targets = static_cast<const Array<Instance*>*>(field_of(method, mr->offset));
    if (targets->size() == 0)
        return;
    _out += "<PARAMVALUE NAME=\"" + escape(mf->name) + "\" PARAMTYPE=\"reference\"><VALUE.REFARRAY>";
    for (size_t i = 0; i < targets->size(); i++)
        if ((*targets)[i])
            value_reference((*targets)[i]);
    _out += "</VALUE.REFARRAY></PARAMVALUE>";
}

void CimXmlWriter::open_response(const std::string& id, const std::string& name, bool intrinsic)
{
    _out += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
            "<MESSAGE ID=\"";
    append_escaped(_out, id);
    _out += "\" PROTOCOLVERSION=\"1.0\"><SIMPLERSP>";
    _out += intrinsic ? "<IMETHODRESPONSE NAME=\"" : "<METHODRESPONSE NAME=\"";
    append_escaped(_out, name);
    _out += "\">";
}

void CimXmlWriter::close_response(bool intrinsic)
{
    _out += intrinsic ? "</IMETHODRESPONSE>" : "</METHODRESPONSE>";
    _out += "</SIMPLERSP></MESSAGE></CIM>\n";
}

void CimXmlWriter::error(const CimError& e)
{
    _out += "<ERROR CODE=\"";
    _out += std::to_string(e.code);
    _out += "\" DESCRIPTION=\"";
    append_escaped(_out, e.description);
    _out += "\"></ERROR>";
}

} // namespace cimserver
