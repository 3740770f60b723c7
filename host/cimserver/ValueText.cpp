/*
 * Converts property values of framework instances to and from the text CIM-XML carries. with_type
 * turns a runtime type code into a compile-time type, so each public function is written once for
 * all fourteen types. Values go out through to_text, which either points into the value's own
 * storage or writes into a caller's TextRoom. Text comes in through from_text, which accepts only
 * text that names exactly one value of the type. Fields are reached by the property record's byte
 * offset, and its subscript tells a scalar (zero) from an array.
 */
#include "ValueText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace cimserver {

using namespace cimple;

namespace {

// Carries a type into a generic lambda without making a value of it.
template <class T>
struct Tag {
    using type = T;
};

// Calls f(Tag<T>) with the C++ type of a type code; false for an unknown code.
template <class F>
bool with_type(uint16 type, F&& f)
{
    // The lambda's own result becomes with_type's result; for a code not listed here, f is never
    // called.
    switch (type) {
    case BOOLEAN: return f(Tag<boolean>{});
    case UINT8: return f(Tag<uint8>{});
    case SINT8: return f(Tag<sint8>{});
    case UINT16: return f(Tag<uint16>{});
    case SINT16: return f(Tag<sint16>{});
    case UINT32: return f(Tag<uint32>{});
    case SINT32: return f(Tag<sint32>{});
    case UINT64: return f(Tag<uint64>{});
    case SINT64: return f(Tag<sint64>{});
    case REAL32: return f(Tag<real32>{});
    case REAL64: return f(Tag<real64>{});
    case CHAR16: return f(Tag<char16>{});
    case STRING: return f(Tag<String>{});
    case DATETIME: return f(Tag<Datetime>{});
    default: return false;
    }
}

// The text of a value, in buf or in store (for texts of any length).
template <class T>
std::string_view to_text(const T& v, char (&buf)[64], std::string& store)
{
    if constexpr (std::is_same_v<T, boolean>) {
        return v ? "TRUE" : "FALSE";
    } else if constexpr (std::is_same_v<T, String>) {
        return std::string_view(v.c_str(), v.size());
    } else if constexpr (std::is_same_v<T, Datetime>) {
        // The build fails unless the 64-byte buffer is larger than Datetime::TEXT_SIZE, so ascii
        // has room.
        static_assert(sizeof buf > Datetime::TEXT_SIZE);
        (void)store;
        return std::string_view(buf, v.ascii(buf));
    } else if constexpr (std::is_same_v<T, char16>) {
        // UTF-8 of one UCS-2 code unit.
        uint16 c = v.code();
        size_t n = 0;
        // Example: c = 0xE9 takes the two-byte branch: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9
        // & 0x3F) = 0xA9, giving C3 A9.
        if (c < 0x80) {
            buf[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            buf[n++] = static_cast<char>(0xC0 | (c >> 6));
            buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            buf[n++] = static_cast<char>(0xE0 | (c >> 12));
            buf[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        return std::string_view(buf, n);
    } else if constexpr (std::is_floating_point_v<T>) {
        const double d = static_cast<double>(v);
        // A whole number below 10^17 (most real properties hold 0) is what
        // "%.17g" writes without printf: its digits, no point, no exponent.
        if (d == 0.0)
            return std::signbit(d) ? std::string_view("-0") : std::string_view("0");
        if (std::fabs(d) < 1e17 && d == std::trunc(d)) {
            auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
            return std::string_view(buf, static_cast<size_t>(r.ptr - buf));
        }
        // Seventeen significant digits let a double be read back exactly; a real32 is widened
        // first, so 0.1f is written as 0.10000000149011612.
        int n = std::snprintf(buf, sizeof buf, "%.17g", d);
        return std::string_view(buf, static_cast<size_t>(n));
    } else {
        // Integers of up to 64 bits need at most 20 digits and a sign, well within the 64-byte
        // buffer.
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string_view(buf, static_cast<size_t>(r.ptr - buf));
    }
}

// Drops spaces, tabs, CR and LF at both ends; text of blanks alone gives "".
std::string trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

template <class T>
bool from_text(const std::string& raw, T& out)
{
    // A string keeps its text untrimmed, blanks included; every other type is read from the
    // trimmed text.
    if constexpr (std::is_same_v<T, String>) {
        out = String(raw.data(), raw.size());
        return true;
    } else {
        std::string s = trimmed(raw);
        if constexpr (std::is_same_v<T, boolean>) {
            // The match ignores case, so "True" and " TRUE " are both accepted; anything else is
            // refused.
            if (String(s.c_str()).equali("true")) {
                out = true;
                return true;
            }
            if (String(s.c_str()).equali("false")) {
                out = false;
                return true;
            }
            return false;
        } else if constexpr (std::is_same_v<T, Datetime>) {
            Datetime d;
            if (!d.set(s.c_str()))
                return false;
            out = d;
            return true;
        } else if constexpr (std::is_same_v<T, char16>) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(raw.data());
            // char16 works on raw rather than trimmed text, so " a" is two bytes that are not a
            // UTF-8 pair and is refused.
            if (raw.size() == 1 && p[0] < 0x80) {
                out = char16(p[0]);
                return true;
            }
            // One character in its shortest UTF-8 form, not a surrogate
            // half: anything else would be written back as a different
            // character or as text that is not UTF-8.
            if (raw.size() == 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
                const uint16 c = static_cast<uint16>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
                // Refuses overlong forms: C1 81 decodes to 0x41, which must be written as the one
                // byte 41.
                if (c < 0x80)
                    return false;
                out = char16(c);
                return true;
            }
            if (raw.size() == 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                const uint16 c = static_cast<uint16>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
                if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
                    return false;
                out = char16(c);
                return true;
            }
            return false;
        } else if constexpr (std::is_floating_point_v<T>) {
            if (s.empty())
                return false;
            errno = 0;
            char* end = nullptr;
            double d = std::strtod(s.c_str(), &end);
            // Trailing text, out-of-range values (errno set), and infinity or NaN spelled out in
            // the text are all refused.
            if (errno != 0 || *end != '\0' || !std::isfinite(d))
                return false;
            if constexpr (std::is_same_v<T, real32>) {
                // A finite double beyond real32's range, such as 1e39, is refused rather than
                // stored as infinity.
                if (std::fabs(d) > std::numeric_limits<real32>::max())
                    return false;
            }
            out = static_cast<T>(d);
            return true;
        } else {
            if (s.empty())
                return false;
            bool neg = s[0] == '-';
            size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
            if (i >= s.size())
                return false;
            int base = 10;
            // "0x" counts as a prefix only when a digit follows, so "0x" alone reads '0' and then
            // fails on 'x'.
            if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            unsigned long long mag = 0;
            for (; i < s.size(); i++) {
                int d;
                char c = s[i];
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (base == 16 && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (base == 16 && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else
                    return false;
                // Refuses the digit when mag * base + d would pass the largest unsigned long long.
                if (mag > (std::numeric_limits<unsigned long long>::max() - static_cast<unsigned>(d)) / base)
                    return false;
                mag = mag * base + static_cast<unsigned>(d);
            }
            if constexpr (std::is_unsigned_v<T>) {
                // "-0" is taken as zero for unsigned types; any other negative value is refused.
                if (neg && mag != 0)
                    return false;
                if (mag > std::numeric_limits<T>::max())
                    return false;
                out = static_cast<T>(mag);
            } else {
                // A negative value may reach one past the maximum: for sint8, "-128" passes and
                // "128" is refused.
                unsigned long long limit = neg ? static_cast<unsigned long long>(std::numeric_limits<T>::max()) + 1
                                               : static_cast<unsigned long long>(std::numeric_limits<T>::max());
                if (mag > limit)
                    return false;
                // Subtracting one before negating keeps the largest magnitude in range: for
                // sint64, mag = 2^63 becomes -(2^63 - 1) - 1.
                out = neg ? static_cast<T>(-static_cast<long long>(mag - 1) - 1) : static_cast<T>(mag);
            }
            return true;
        }
    }
}

} // namespace

bool scalar_text(const Instance* inst, const Meta_Property* mp, TextRoom& room, std::string_view& text)
{
    // Arrays have no single text, so they answer false just as null does.
    if (mp->subscript != 0)
        return false;
    bool present = false;
    // present stays false when the property is null or its type code is unknown.
    with_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        auto* f = static_cast<const Property<T>*>(field_of(inst, mp->offset));
        if (f->null)
            return true;
        // text may point into the instance's String or into the room, which is why it lasts only
        // until either changes.
        text = to_text(f->value, room.digits, room.store);
        present = true;
        return true;
    });
    return present;
}

bool visit_property_texts(const Instance* inst, const Meta_Property* mp, TextVisitor visit, void* context)
{
    // One room serves every element, so each element's text overwrites the last one's.
    TextRoom room;
    if (mp->subscript == 0) {
        std::string_view text;
        if (!scalar_text(inst, mp, room, text))
            return false;
        visit(context, text);
        return true;
    }
    bool present = false;
    with_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        auto* f = static_cast<const Property<Array<T>>*>(field_of(inst, mp->offset));
        if (f->null)
            return true;
        // A present but empty array answers true without any call to visit.
        for (size_t i = 0; i < f->value.size(); i++)
            visit(context, to_text(f->value[i], room.digits, room.store));
        present = true;
        return true;
    });
    return present;
}

bool property_texts(const Instance* inst, const Meta_Property* mp, std::vector<std::string>& texts)
{
    texts.clear();
    // Copies each view, since it dies once the call returns.
    auto keep = [](void* to, std::string_view text) { static_cast<std::vector<std::string>*>(to)->emplace_back(text); };
    return visit_property_texts(inst, mp, keep, &texts);
}

bool set_property_texts(Instance* inst, const Meta_Property* mp, const std::vector<std::string>& texts, bool is_array)
{
    // A scalar must come as a scalar and an array as an array; a mismatch is refused before
    // anything is parsed.
    if ((mp->subscript != 0) != is_array)
        return false;
    return with_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if (mp->subscript == 0) {
            if (texts.size() != 1)
                return false;
            T v{};
            if (!from_text(texts[0], v))
                return false;
            static_cast<Property<T>*>(field_of(inst, mp->offset))->set(v);
        } else {
            Array<T> a;
            // Every element is parsed into a local array first, so one bad text leaves the field
            // as it was.
            for (const auto& t : texts) {
                T v{};
                if (!from_text(t, v))
                    return false;
                a.append(v);
            }
            // A positive subscript bounds the element count: with subscript 4, five texts are
            // refused.
            if (mp->subscript > 0 && a.size() > static_cast<size_t>(mp->subscript))
                return false;
            static_cast<Property<Array<T>>*>(field_of(inst, mp->offset))->set(a);
        }
        return true;
    });
}

void clear_property(Instance* inst, const Meta_Property* mp)
{
    // For an unknown type code the field is left untouched.
    with_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if (mp->subscript == 0)
            static_cast<Property<T>*>(field_of(inst, mp->offset))->clear();
        else
            static_cast<Property<Array<T>>*>(field_of(inst, mp->offset))->clear();
        return true;
    });
}

const char* key_value_type(uint16 type)
{
    // BOOLEAN is tested first because its code falls below REAL64; every other code up to REAL64
    // is numeric, and any code above it is a string.
    if (type == BOOLEAN)
        return "boolean";
    if (type <= REAL64)
        return "numeric";
    return "string";
}

} // namespace cimserver
