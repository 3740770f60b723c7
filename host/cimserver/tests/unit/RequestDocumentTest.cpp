// Only one well-formed UTF-8 document is taken as a request.
#include "RequestDocument.h"

#include <gtest/gtest.h>

namespace cimserver {
namespace {

// Each case is loaded into a fresh document, and load must answer with the case's taken flag.
// Rejected inputs sit beside near twins that are taken: nine distinct attributes pass, but nine
// whose first and last names are alike fail. A Latin-1 byte after 21 ASCII bytes fails, while a
// valid two-byte sequence at the same place passes.
TEST(RequestDocument, TakesOnlyOneWellFormedUtf8Document)
{
    struct Case {
        const char* what;
        std::string body;
        // True when load is expected to accept the body, false when it must refuse it.
        bool taken;
    } cases[] = {
        {"one root", "<?xml version=\"1.0\"?><CIM A=\"1\" B=\"2\"><X A=\"1\"/></CIM>", true},
        {"UTF-8 text", "<CIM>gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80</CIM>", true},
        {"two roots", "<CIM></CIM><CIM></CIM>", false},
        {"no root", "<?xml version=\"1.0\"?>", false},
        {"duplicate attribute", "<CIM><X NAME=\"a\" TYPE=\"b\" NAME=\"c\"/></CIM>", false},
        {"duplicate attribute deep down", "<CIM><A><B><C X=\"1\" X=\"1\"/></B></A></CIM>", false},
        {"Latin-1 byte", "<CIM>gr\xfc\xdf</CIM>", false},
        {"truncated sequence", "<CIM>\xe2\x82</CIM>", false},
        {"overlong form", "<CIM>\xc0\xbc</CIM>", false},
        {"surrogate", "<CIM>\xed\xa0\x80</CIM>", false},
        {"beyond U+10FFFF", "<CIM>\xf4\x90\x80\x80</CIM>", false},
        {"invalid UTF-8 in an attribute", "<CIM><MESSAGE ID=\"\xff\"/></CIM>", false},
        {"Latin-1 byte after a long ASCII run", "<CIM>" + std::string(21, 'a') + "\xfc</CIM>", false},
        {"UTF-8 text after a long ASCII run", "<CIM>" + std::string(21, 'a') + "\xc3\xbc</CIM>", true},
        {"truncated sequence in the last bytes", "<CIM>" + std::string(16, 'a') + "</CIM>\xe2", false},
        {"nine attributes", "<CIM><X A=\"1\" B=\"1\" C=\"1\" D=\"1\" E=\"1\" F=\"1\" G=\"1\" H=\"1\" I=\"1\"/></CIM>", true},
        {"nine attributes, the first and last alike",
         "<CIM><X A=\"1\" B=\"1\" C=\"1\" D=\"1\" E=\"1\" F=\"1\" G=\"1\" H=\"1\" A=\"1\"/></CIM>", false},
        {"eight attributes, the first and last alike",
         "<CIM><X A=\"1\" B=\"1\" C=\"1\" D=\"1\" E=\"1\" F=\"1\" G=\"1\" A=\"1\"/></CIM>", false},
    };
    for (auto& c : cases) {
        // A new document for each case, so nothing parsed for an earlier body is left in it when
        // the next one loads.
        pugi::xml_document doc;
        EXPECT_EQ(RequestDocument::load(c.body, doc), c.taken) << c.what;
    }
}

} // namespace
} // namespace cimserver
