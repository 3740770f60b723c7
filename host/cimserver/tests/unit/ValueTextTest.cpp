// Text forms of property values: every type reads back what it writes, and
// texts that do not fit a type (range, sign, syntax, array shape) are refused
// without touching the field.
#include "ValueText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace cimserver {
namespace {

using namespace cimple;

// A one-field instance per type, laid out as the framework lays out fields.
template <class T>
struct Holder {
    // The Instance comes first, so &head stands for the whole instance and the field lies at a
    // fixed distance after it.
    Instance head{};
    Property<T> field;
};

// Builds the metadata of one property named P: subscript 0 is used for scalars here, -1 for a
// variable array and a positive count for a fixed one.
template <class T>
Meta_Property record(uint16 type, sint16 subscript = 0)
{
    Meta_Property mp{};
    mp.flags = CIMPLE_FLAG_PROPERTY;
    mp.name = "P";
    mp.type = type;
    mp.subscript = subscript;
    // This distance from head to field is how the tested functions find the field when given only
    // the instance pointer.
    mp.offset = static_cast<uint32>(offsetof(Holder<T>, field));
    return mp;
}

// Writes one text in scalar form (false), then reads back whatever the field holds; ok tells
// whether the write was taken, and the read runs even after a refusal.
template <class T>
std::vector<std::string> round_trip(uint16 type, const std::string& text, bool& ok)
{
    Holder<T> h;
    Meta_Property mp = record<T>(type);
    ok = set_property_texts(&h.head, &mp, {text}, false);
    std::vector<std::string> out;
    property_texts(&h.head, &mp, out);
    return out;
}

TEST(ValueText, ScalarsReadBackWhatTheyWrite)
{
    bool ok = false;
    EXPECT_EQ(round_trip<uint8>(UINT8, "255", ok), std::vector<std::string>{"255"});
    EXPECT_TRUE(ok);
    EXPECT_EQ(round_trip<sint64>(SINT64, "-9223372036854775808", ok),
              std::vector<std::string>{"-9223372036854775808"});
    EXPECT_TRUE(ok);
    // Hexadecimal input is accepted but read back in decimal: "0x10" becomes "16".
    EXPECT_EQ(round_trip<uint64>(UINT64, "0x10", ok), std::vector<std::string>{"16"});
    EXPECT_TRUE(ok);
    // Booleans read back in upper case whatever case was written.
    EXPECT_EQ(round_trip<boolean>(BOOLEAN, "true", ok), std::vector<std::string>{"TRUE"});
    EXPECT_TRUE(ok);
    EXPECT_EQ(round_trip<String>(STRING, "", ok), std::vector<std::string>{""});
    EXPECT_TRUE(ok);
    // Blanks at either end and a '<' are kept as they stand; no escaping happens at this level.
    EXPECT_EQ(round_trip<String>(STRING, " a<b ", ok), std::vector<std::string>{" a<b "});
    // A two-byte UTF-8 character fits in one char16 and reads back as the same two bytes.
    EXPECT_EQ(round_trip<char16>(CHAR16, "\xC3\xA9", ok), std::vector<std::string>{"\xC3\xA9"});
    EXPECT_TRUE(ok);
    EXPECT_EQ(round_trip<Datetime>(DATETIME, "00000001020304.000005:000", ok),
              std::vector<std::string>{"00000001020304.000005:000"});
    EXPECT_TRUE(ok);
}

// Reals are written as printf's "%.17g" writes them, whole numbers (written
// without printf) and fractions, signs and exponents alike.
TEST(ValueText, RealsAreWrittenAsPrintfWritesThem)
{
    // Under "%.17g", 1e16 and 99999999999999984 print as plain digits while 1e17 and above switch
    // to exponent form, so the list straddles that switch; -0.0 keeps its sign.
    const double values[] = {0.0, -0.0, 1.0, -5.0, 12.0, 4096.0, 1e16, -1e16, 99999999999999984.0, 1e17, 1e300,
                             0.5, -2.25, 1e-7, 123456789.125, std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.17g", v);
        Holder<real64> h64;
        h64.field.set(v);
        Meta_Property mp64 = record<real64>(REAL64);
        std::vector<std::string> out;
        ASSERT_TRUE(property_texts(&h64.head, &mp64, out));
        EXPECT_EQ(out, std::vector<std::string>{expected}) << v;

        // The expected text is the float widened back to double, so a value a float cannot hold
        // exactly, such as 1e-7, is expected with the float's own digits.
        const auto f = static_cast<real32>(v);
        std::snprintf(expected, sizeof expected, "%.17g", static_cast<double>(f));
        Holder<real32> h32;
        h32.field.set(f);
        Meta_Property mp32 = record<real32>(REAL32);
        out.clear();
        ASSERT_TRUE(property_texts(&h32.head, &mp32, out));
        EXPECT_EQ(out, std::vector<std::string>{expected}) << f;
    }
}

// True when the text is refused and the field stays null.
template <class T>
bool refused(uint16 type, const char* text)
{
    Holder<T> h;
    Meta_Property mp = record<T>(type);
    bool stored = set_property_texts(&h.head, &mp, {text}, false);
    std::vector<std::string> out;
    // Both must hold: the write reports failure and the read finds the field null.
    return !stored && !property_texts(&h.head, &mp, out);
}

TEST(ValueText, TextsThatDoNotFitAreRefusedAndLeaveTheFieldNull)
{
    // 256 is one above the uint8 maximum of 255, and "-1" carries a sign an unsigned type cannot
    // take.
    EXPECT_TRUE(refused<uint8>(UINT8, "256"));
    EXPECT_TRUE(refused<uint8>(UINT8, "-1"));
    EXPECT_TRUE(refused<sint8>(SINT8, "-129"));
    EXPECT_TRUE(refused<uint32>(UINT32, "12a"));
    EXPECT_TRUE(refused<uint32>(UINT32, ""));
    // This is 2 to the 64th, one past the largest uint64.
    EXPECT_TRUE(refused<uint64>(UINT64, "18446744073709551616"));
    EXPECT_TRUE(refused<sint16>(SINT16, "--1"));
    EXPECT_TRUE(refused<uint16>(UINT16, "0x"));
    EXPECT_TRUE(refused<boolean>(BOOLEAN, "yes"));
    // 1e39 lies beyond the largest finite float, about 3.4e38.
    EXPECT_TRUE(refused<real32>(REAL32, "1e39"));
    EXPECT_TRUE(refused<real64>(REAL64, "nan"));
    EXPECT_TRUE(refused<Datetime>(DATETIME, "2020"));
    EXPECT_TRUE(refused<char16>(CHAR16, "ab"));
    EXPECT_TRUE(refused<char16>(CHAR16, "\xC1\x81"));     // "A" in two bytes
    EXPECT_TRUE(refused<char16>(CHAR16, "\xE0\x81\x81")); // "A" in three bytes
    EXPECT_TRUE(refused<char16>(CHAR16, "\xED\xA0\x80")); // a surrogate half
}

TEST(ValueText, ArraysKeepTheirShape)
{
    Holder<Array<uint16>> h;
    Meta_Property mp = record<Array<uint16>>(UINT16, -1);
    // The fourth argument marks the array form; a single text in scalar form is refused for an
    // array property.
    EXPECT_FALSE(set_property_texts(&h.head, &mp, {"1"}, false)) << "a scalar for an array";
    EXPECT_TRUE(set_property_texts(&h.head, &mp, {"1", "2", "65535"}, true));
    std::vector<std::string> out;
    ASSERT_TRUE(property_texts(&h.head, &mp, out));
    EXPECT_EQ(out, (std::vector<std::string>{"1", "2", "65535"}));
    // One bad element refuses the whole list, so the three values written before stay.
    EXPECT_FALSE(set_property_texts(&h.head, &mp, {"1", "x"}, true));
    ASSERT_TRUE(property_texts(&h.head, &mp, out));
    EXPECT_EQ(out.size(), 3u) << "a refused array leaves the old value";
    // An empty list in array form is accepted and stores an empty array rather than null.
    EXPECT_TRUE(set_property_texts(&h.head, &mp, {}, true));
    ASSERT_TRUE(property_texts(&h.head, &mp, out));
    EXPECT_TRUE(out.empty()) << "an empty array is present, not null";

    Meta_Property fixed = record<Array<uint16>>(UINT16, 2);
    // With subscript 2 the array has a fixed size, so three elements are refused.
    EXPECT_FALSE(set_property_texts(&h.head, &fixed, {"1", "2", "3"}, true));
}

} // namespace
} // namespace cimserver
