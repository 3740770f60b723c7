// Instance names read against a class repository: the class is found by
// name whatever its case (as the repository's own search finds it).
#include "CimXmlReader.h"
#include "Test_Schema.h"

#include <gtest/gtest.h>

namespace cimserver {
namespace {

using namespace cimple;

TEST(InstanceNameRead, ClassesFoundAsTheRepositoryFindsThem)
{
    const CimXmlReader reader(&test_repository);
    const char* names[] = {"Test_Base", "test_base", "TEST_DERIVED", "tEST_lINK", "Test_Child", "Test_Peer",
                           "Test_", "Test_Bases", "Test_Base ", "", "CIM_ManagedElement"};
    for (const char* name : names) {
        CimError error;
        const Meta_Class* found = reader.class_named(name, nullptr, error);
        EXPECT_EQ(found, *name ? find_meta_class(&test_repository, name) : nullptr) << name;
        if (!found) {
            EXPECT_EQ(error.code, CIM_ERR_INVALID_CLASS) << name;
        }
    }
}

} // namespace
} // namespace cimserver
