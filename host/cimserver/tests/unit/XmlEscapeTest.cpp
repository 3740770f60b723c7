// Escaping of text: each character that XML cannot carry as itself is
// replaced wherever it stands in a text (the writer looks at texts in blocks
// of sixteen bytes, the last one overlapping the one before), and everything
// else, bytes above 0x7F included, is kept.
#include "CimXmlWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace cimserver {
namespace {

// The text as append_escaped writes it after "head", checked against what
// escape_into writes through a pointer.
std::string escaped(const std::string& text)
{
    std::string out = "head";
    CimXmlWriter::append_escaped(out, text);
    std::string room(text.size() * 6 + 1, '#');
    const char* end = CimXmlWriter::escape_into(room.data(), text);
    EXPECT_EQ(out.substr(4), room.substr(0, static_cast<std::size_t>(end - room.data()))) << "escape_into";
    return out;
}

TEST(XmlEscape, EachCharacterIsReplacedOrKeptAtEveryPosition)
{
    const std::pair<char, std::string> cases[] = {
        {'<', "&lt;"},   {'>', "&gt;"}, {'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'\x01', "?"},
        {'\x1f', "?"},   {'\0', "?"},   {'\t', "\t"},   {'\n', "\n"},     {'\r', "\r"},      {' ', " "},
        {'\x7f', "\x7f"}, {'\x80', "\x80"}, {'\xff', "\xff"}, {'=', "="},  {';', ";"},
    };
    for (const auto& [c, replaced] : cases) {
        for (std::size_t length = 1; length <= 40; length++) {
            for (std::size_t at = 0; at < length; at++) {
                std::string text(length, 'a');
                text[at] = c;
                std::string expected(at, 'a');
                expected += replaced;
                expected.append(length - at - 1, 'a');
                EXPECT_EQ(escaped(text), "head" + expected) << "character " << int(static_cast<unsigned char>(c))
                                                  << " at " << at << " of " << length;
            }
        }
    }
    // Two replacements in one text: none is lost or written twice where the
    // last block overlaps the one before.
    for (std::size_t length = 2; length <= 40; length++) {
        for (std::size_t first = 0; first < length; first++) {
            for (std::size_t second = first + 1; second < length; second++) {
                std::string text(length, 'b');
                text[first] = '<';
                text[second] = '&';
                std::string expected(first, 'b');
                expected += "&lt;";
                expected.append(second - first - 1, 'b');
                expected += "&amp;";
                expected.append(length - second - 1, 'b');
                EXPECT_EQ(escaped(text), "head" + expected) << first << " and " << second << " of " << length;
            }
        }
    }
    EXPECT_EQ(escaped(""), "head");
    EXPECT_EQ(escaped("<<<<<<<<&"), "head&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&amp;");
    EXPECT_EQ(escaped(std::string(40, '\'')), "head" + [] {
        std::string all;
        for (int i = 0; i < 40; i++)
            all += "&apos;";
        return all;
    }());
}

} // namespace
} // namespace cimserver
