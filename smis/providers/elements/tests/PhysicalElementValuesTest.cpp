// The hardware builders' key and name texts read as snprintf writes the
// same format into 256 bytes: the conversions written without printf, their
// widths wider and narrower than the value, a text past the room, and
// formats left to printf.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Physical_Element_Values.h"

namespace {

using cimple::Physical_Element_Values;

std::string text(const cimple::String& s)
{
    return std::string(s.c_str(), s.size());
}

TEST(PhysicalElementValues, FormatsAsPrintfWritesThem)
{
    const std::string longText(300, 'a');
    for (const unsigned value : {0u, 7u, 0x2Au, 0xFFu, 0x100u, 0x12345u, 4294967295u}) {
        for (const char* word : {"", "ET093A#####WK", longText.c_str()}) {
            char printed[256];
#define SAME(...)                                                              \
    do {                                                                       \
        std::snprintf(printed, sizeof printed, __VA_ARGS__);                   \
        EXPECT_EQ(text(Physical_Element_Values::format(__VA_ARGS__)), printed) \
            << #__VA_ARGS__ << " " << value;                                   \
    } while (0)
            SAME("IOM%02u_DE0x%02x_%s", value, value, word);
            SAME("I/O Module - DE0x%02x:IOM%02u", value, value);
            SAME("0x%04x", value);
            SAME("%u", value);
            SAME("%x%%%5u|%3s|%12x", value, value, word, value);
            SAME("%s%s%08u", word, word, value);
            // Left to printf: signed, left-aligned, upper-case, wider than
            // any number.
            SAME("%d %-6s %04X", static_cast<int>(value), word, value);
            SAME("%s|%025u|%30x", word, value, value);
#undef SAME
        }
    }
}

}  // namespace
