// Escaping of text: each character that XML cannot carry as itself is
// replaced wherever it stands in a text (the writer looks at texts in blocks
// of eight bytes), and everything else, bytes above 0x7F included, is kept.
#include "CimXmlWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace cimserver {
namespace {

TEST(XmlEscape, EachCharacterIsReplacedOrKeptAtEveryPosition)
{
    const std::pair<char, std::string> cases[] = {
        {'<', "&lt;"},   {'>', "&gt;"}, {'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'\x01', "?"},
        {'\x1f', "?"},   {'\0', "?"},   {'\t', "\t"},   {'\n', "\n"},     {'\r', "\r"},      {' ', " "},
        {'\x7f', "\x7f"}, {'\x80', "\x80"}, {'\xff', "\xff"}, {'=', "="},  {';', ";"},
    };
    for (const auto& [c, replaced] : cases) {
        for (std::size_t length = 1; length <= 19; length++) {
            for (std::size_t at = 0; at < length; at++) {
                std::string text(length, 'a');
                text[at] = c;
                std::string expected(at, 'a');
                expected += replaced;
                expected.append(length - at - 1, 'a');
                std::string out = "head";
                CimXmlWriter::append_escaped(out, text);
                EXPECT_EQ(out, "head" + expected) << "character " << int(static_cast<unsigned char>(c))
                                                  << " at " << at << " of " << length;
            }
        }
    }
    std::string out;
    CimXmlWriter::append_escaped(out, "");
    EXPECT_EQ(out, "");
    CimXmlWriter::append_escaped(out, "<<<<<<<<&");
    EXPECT_EQ(out, "&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;&amp;");
}

} // namespace
} // namespace cimserver
