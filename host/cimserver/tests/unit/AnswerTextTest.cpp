// An answer's text: written in place through room() and commit(), it keeps
// what it holds as it grows, and reads as the bytes written.
#include "AnswerText.h"

#include <gtest/gtest.h>

#include <string>

namespace cimserver {
namespace {

TEST(AnswerText, RoomIsWrittenInPlaceAndKeptAsTheTextGrows)
{
    AnswerText t;
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.view(), "");
    t += "head:";
    std::string expected = "head:";
    // Pieces written through room(), some larger than all the room there is.
    for (std::size_t n : {3, 100, 5000, 1, 70000}) {
        const std::size_t before = t.capacity();
        char* at = t.room(n + 10);
        EXPECT_GE(t.capacity() - t.size(), n + 10);
        if (before - t.size() >= n + 10) {
            EXPECT_EQ(t.capacity(), before) << "room it had is not made anew";
        }
        for (std::size_t i = 0; i < n; i++)
            at[i] = static_cast<char>('a' + i % 26);
        t.commit(at + n);
        expected += std::string(at, n);
    }
    EXPECT_EQ(t.view(), expected);

    // The string members the operations use.
    t.resize(5);
    EXPECT_EQ(t.view(), "head:");
    t += 'x';
    t += std::string("yz");
    EXPECT_EQ(t.back(), 'z');
    AnswerText part;
    part.assign(t, 2, 3);
    EXPECT_EQ(part.view(), "ad:");
    part.append(t, 5);
    EXPECT_EQ(part.view(), "ad:xyz");
    t.resize(10);
    EXPECT_EQ(t.view(), std::string_view("head:xyz\0\0", 10));

    AnswerText moved(std::move(part));
    EXPECT_EQ(moved.view(), "ad:xyz");
    EXPECT_TRUE(part.empty());
    part = std::move(moved);
    EXPECT_EQ(part.view(), "ad:xyz");
}

} // namespace
} // namespace cimserver
