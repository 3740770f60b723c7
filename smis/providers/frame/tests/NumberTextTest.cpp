// Numbers in keys and names are written as printf's "%0*llx" and "%0*llu"
// write them, narrower and wider than the width alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Number_Text.h"

namespace {

TEST(NumberText, WrittenAsPrintfWritesThem)
{
    for (const unsigned long long value : {0ull, 7ull, 0x13ull, 0xABull, 0x104ull, 99ull, 100ull, 0xFFFFull, 123456ull,
                                          0xFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull}) {
        for (const unsigned width : {0u, 1u, 2u, 4u, 5u, 20u}) {
            char printed[32];
            std::snprintf(printed, sizeof printed, "%0*llx", static_cast<int>(width), value);
            cimple::String hex("p");
            cimple::Number_Text::append(hex, value, 16, width);
            EXPECT_EQ(std::string(hex.c_str()), std::string("p") + printed) << value << " " << width;
            std::snprintf(printed, sizeof printed, "%0*llu", static_cast<int>(width), value);
            cimple::String dec;
            cimple::Number_Text::append(dec, value, 10, width);
            EXPECT_EQ(std::string(dec.c_str()), printed) << value << " " << width;
        }
    }
}

}  // namespace
