// Embedded instances read from a request: each is XML in the text of a
// value of the instance around it, read with its escapes undone level by
// level; they nest only so deep, so that a body escaped over and over cannot
// make the server hold a copy of itself at every level.
#include "CimXmlReader.h"
#include "Test_Schema.h"

#include <gtest/gtest.h>

#include <string>

namespace cimserver {
namespace {

using namespace cimple;

std::string escaped(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// A Test_Holder whose Embedded holds a Test_Holder whose Embedded ...,
// levels deep; the innermost one's Note is "a&b <c>".
std::string nested_holders(int levels)
{
    std::string inner =
        "<INSTANCE CLASSNAME=\"Test_Holder\"><PROPERTY NAME=\"Note\" TYPE=\"string\"><VALUE>a&amp;b &lt;c&gt;"
        "</VALUE></PROPERTY></INSTANCE>";
    for (int i = 0; i < levels; i++)
        inner = "<INSTANCE CLASSNAME=\"Test_Holder\"><PROPERTY NAME=\"Embedded\" TYPE=\"string\" "
                "EmbeddedObject=\"instance\"><VALUE>" +
                escaped(inner) + "</VALUE></PROPERTY></INSTANCE>";
    return inner;
}

TEST(EmbeddedInstanceRead, NestedInstancesAreReadToTheirBoundAndRefusedPastIt)
{
    const CimXmlReader reader(&test_repository);
    struct Case {
        int levels;
        bool read;
    } cases[] = {{0, true}, {1, true}, {8, true}, {9, false}, {100, false}};
    for (const auto& c : cases) {
        const std::string text = nested_holders(c.levels);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(text.data(), text.size())) << c.levels;
        CimError error;
        Instance_Ptr inst = reader.from_instance(doc.first_child(), error);
        ASSERT_EQ(static_cast<bool>(inst), c.read) << c.levels << ": " << error.description;
        if (!inst) {
            EXPECT_EQ(error.code, CIM_ERR_INVALID_PARAMETER) << c.levels;
            EXPECT_NE(error.description.find("nest too deep"), std::string::npos) << error.description;
            continue;
        }
        const Instance* at = inst.get();
        for (int i = 0; i < c.levels; i++) {
            at = static_cast<const Test_Holder*>(at)->Embedded;
            ASSERT_NE(at, nullptr) << c.levels << " at level " << i;
            ASSERT_EQ(at->meta_class, &Test_Holder::static_meta_class);
        }
        EXPECT_EQ(static_cast<const Test_Holder*>(at)->Note.value, "a&b <c>") << c.levels;
    }
}

} // namespace
} // namespace cimserver
