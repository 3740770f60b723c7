// Instance names read against a class repository: the class is found by
// name whatever its case (as the repository's own search finds it), and
// only keys of the class are bound, each once, all of them.
#include "CimXmlReader.h"
#include "Test_Schema.h"

#include <gtest/gtest.h>

namespace cimserver {
namespace {

using namespace cimple;

// The expected class comes from the repository's own lookup, so the reader must agree with it for
// every spelling here: exact, lower, upper or mixed case, near misses such as a trailing space or
// an extra letter, and the empty name.
TEST(InstanceNameRead, ClassesFoundAsTheRepositoryFindsThem)
{
    const CimXmlReader reader(&test_repository);
    const char* names[] = {"Test_Base", "test_base", "TEST_DERIVED", "tEST_lINK", "Test_Child", "Test_Peer",
                           "Test_", "Test_Bases", "Test_Base ", "", "CIM_ManagedElement"};
    for (const char* name : names) {
        CimError error;
        const Meta_Class* found = reader.class_named(name, nullptr, error);
        // An empty name is expected to find nothing, and it is never passed to find_meta_class.
        EXPECT_EQ(found, *name ? find_meta_class(&test_repository, name) : nullptr) << name;
        if (!found) {
            // Each name that is not found reports CIM_ERR_INVALID_CLASS.
            EXPECT_EQ(error.code, CIM_ERR_INVALID_CLASS) << name;
        }
    }
}

TEST(InstanceNameRead, OnlyTheKeysOfTheClassAreBoundEachOnce)
{
    const CimXmlReader reader(&test_repository);
    // Builds one KEYBINDING with a string KEYVALUE; for example, "Name" and "a" give a binding
    // that sets Name to a.
    auto binding = [](const char* key, const char* value) {
        return std::string("<KEYBINDING NAME=\"") + key + "\"><KEYVALUE VALUETYPE=\"string\">" + value +
               "</KEYVALUE></KEYBINDING>";
    };
    // read says whether from_instance_name must return an instance for these bindings; when it
    // does not, the error must say the parameter is invalid.
    struct Case {
        const char* what;
        std::string bindings;
        bool read;
    } cases[] = {
        {"its key", binding("Name", "a"), true},
        {"its key in another case", binding("nAME", "a"), true},
        {"a property that is not a key", binding("Count", "1"), false},
        {"a key and a property that is not", binding("Name", "a") + binding("Count", "1"), false},
        {"no such feature", binding("Nom", "a"), false},
        {"its key twice", binding("Name", "a") + binding("name", "b"), false},
        {"no key", "", false},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        const std::string text = "<INSTANCENAME CLASSNAME=\"test_derived\">" + c.bindings + "</INSTANCENAME>";
        ASSERT_TRUE(doc.load_string(text.c_str())) << c.what;
        CimError error;
        Instance_Ptr inst = reader.from_instance_name(doc.first_child(), nullptr, error);
        EXPECT_EQ(static_cast<bool>(inst), c.read) << c.what;
        if (inst) {
            EXPECT_EQ(inst->meta_class, &Test_Derived::static_meta_class) << c.what;
            // Both cases that read bind the value "a", including the one spelled "nAME", so a
            // key's name is matched without regard to case.
            EXPECT_EQ(static_cast<Test_Derived*>(inst.get())->Name.value, "a") << c.what;
        } else {
            // Each rejected set gives CIM_ERR_INVALID_PARAMETER: a non-key property, an unknown
            // name, a key bound twice in two cases, and no binding at all.
            EXPECT_EQ(error.code, CIM_ERR_INVALID_PARAMETER) << c.what;
        }
    }
}

} // namespace
} // namespace cimserver
