// Texts written piece by piece read as snprintf writes the same format:
// padding narrower and wider than the width, upper-case hex, signs, and the
// cut at the end of the room.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Fixed_Text.h"

namespace {

using cimple::Fixed_Text;

// What snprintf writes into a buffer of 8 bytes.
[[gnu::format(printf, 1, 2)]] std::string printedIn8(const char* format, ...)
{
    char printed[8];
    va_list args;
    va_start(args, format);
    std::vsnprintf(printed, sizeof printed, format, args);
    va_end(args);
    return printed;
}

TEST(FixedText, SignedNumbersAsPrintfWritesThem)
{
    for (const long long value : {0ll, 7ll, 42ll, 9999ll, 10000ll, -1ll, -42ll, -999ll, -1000ll, -123456ll,
                                  static_cast<long long>(INT_MIN), LLONG_MIN, LLONG_MAX}) {
        for (const unsigned width : {0u, 1u, 2u, 4u, 5u}) {
            char printed[40];
            std::snprintf(printed, sizeof printed, "%0*lld", static_cast<int>(width), value);
            Fixed_Text<40> text;
            EXPECT_EQ(std::string(text.sdec(value, width).c_str()), printed) << value << " " << width;
        }
    }
}

TEST(FixedText, PiecesAsPrintfWritesThem)
{
    struct Case {
        const char* vendor;
        const char* product;
        unsigned number;
    };
    for (const Case c : {Case{"VELDARO", "RAID Group", 0x1Fu}, Case{"", "", 0u},
                         Case{"EXACTLY8", "SIXTEEN-CHARS-XY", 0xABCDu},
                         Case{"LONGER-THAN-8", "LONGER-THAN-SIXTEEN", 0x12345u}}) {
        char printed[80];
        std::snprintf(printed, sizeof printed, "%-8s+%-16s+%04X:%02x", c.vendor, c.product, c.number, c.number);
        Fixed_Text<80> text;
        text.left(c.vendor, 8).put('+').left(c.product, 16).put('+').hex(c.number, 4, true).put(':').hex(c.number, 2);
        EXPECT_EQ(std::string(text.c_str()), printed) << c.vendor;
        EXPECT_EQ(text.size(), std::string(printed).size());
    }
}

TEST(FixedText, CutAtTheRoomAsPrintfCutsIt)
{
    // Each piece reaching past the room: a literal, a padding, a number.
    Fixed_Text<8> number;
    EXPECT_EQ(std::string(number.put("ABCDEF").sdec(1234, 4).c_str()), printedIn8("%s%04d", "ABCDEF", 1234));
    Fixed_Text<8> padded;
    EXPECT_EQ(std::string(padded.left("AB", 10).put('+').c_str()), printedIn8("%-10s+", "AB"));
    Fixed_Text<8> literal;
    EXPECT_EQ(std::string(literal.put("ABCDEFGHIJ").c_str()), printedIn8("%s", "ABCDEFGHIJ"));
    EXPECT_EQ(std::string(literal.str().c_str()), printedIn8("%s", "ABCDEFGHIJ"));
}

}  // namespace
