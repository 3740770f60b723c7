/*
 * Checks the class records of the test schema: the subclass test, lookups by name in a repository,
 * a class, or a method's parameter list, the layout facts each record states, and how
 * registrations chain.
 */
#include "Test_Schema.h"

#include <gtest/gtest.h>

namespace cimple {
namespace {

TEST(Meta, IsSubclassIsReflexiveAndFollowsTheChain)
{
    // is_subclass takes the superclass first: derived is a subclass of base and not the other way
    // round, and a class counts as its own subclass.
    const Meta_Class* base = &Test_Base::static_meta_class;
    const Meta_Class* derived = &Test_Derived::static_meta_class;
    EXPECT_TRUE(is_subclass(base, base));
    EXPECT_TRUE(is_subclass(base, derived));
    EXPECT_FALSE(is_subclass(derived, base));
    EXPECT_FALSE(is_subclass(&Test_Link::static_meta_class, derived));
}

TEST(Meta, IsSubclassMatchesTheRecordsOfAnotherRepositoryByName)
{
    const Meta_Repository other = {nullptr, 0};
    for (const Meta_Repository* elsewhere : {&other, static_cast<const Meta_Repository*>(nullptr)}) {
        // A copy of the base record placed in another repository, or in none, with its name in
        // other case: is_subclass must then fall back to comparing names without regard to case.
        Meta_Class base = Test_Base::static_meta_class;
        base.name = "TEST_BASE";
        base.meta_repository = elsewhere;
        EXPECT_TRUE(is_subclass(&base, &Test_Derived::static_meta_class));
        EXPECT_TRUE(is_subclass(&base, &Test_Base::static_meta_class));
        EXPECT_FALSE(is_subclass(&base, &Test_Link::static_meta_class));
    }
}

TEST(Meta, FindByNameWithoutRegardToCase)
{
    EXPECT_EQ(find_meta_class(&test_repository, "TEST_DERIVED"), &Test_Derived::static_meta_class);
    EXPECT_EQ(find_meta_class(&test_repository, "Test_Nothing"), nullptr);

    const Meta_Class* mc = &Test_Derived::static_meta_class;
    const Meta_Property* state = find_property(mc, "state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->type, UINT16);
    EXPECT_EQ(find_method(mc, "FROB"), &Test_Derived_Frob_method::static_meta_class);
    // Frob names a method, so the property lookup must not return it even though the name matches.
    EXPECT_EQ(find_property(mc, "Frob"), nullptr); // a method, not a property
    EXPECT_NE(find_reference(&Test_Link::static_meta_class, "dependent"), nullptr);
    EXPECT_EQ(find_feature(mc, "Missing"), nullptr);

    // Parameters of a method are found the same way.
    const auto* params = reinterpret_cast<const Meta_Class*>(&Test_Derived_Frob_method::static_meta_class);
    const Meta_Feature* rv = find_feature(params, "RETURN_VALUE");
    ASSERT_NE(rv, nullptr);
    EXPECT_TRUE(rv->flags & CIMPLE_FLAG_OUT);
}

TEST(Meta, ClassRecordsDescribeTheirStructs)
{
    // Every feature of every class lies inside its instance, keys are
    // counted, and locals mark the declared features.
    for (size_t i = 0; i < test_repository.num_meta_classes; i++) {
        const Meta_Class* mc = test_repository.meta_classes[i];
        EXPECT_EQ(mc->meta_repository, &test_repository);
        size_t keys = 0;
        for (size_t j = 0; j < mc->num_meta_features; j++) {
            const Meta_Feature* mf = mc->meta_features[j];
            if (mf->flags & CIMPLE_FLAG_KEY)
                keys++;
            if (mf->flags & CIMPLE_FLAG_PROPERTY) {
                // Each property's offset must lie below the instance size, so reading that
                // property never goes past the struct.
                EXPECT_LT(reinterpret_cast<const Meta_Property*>(mf)->offset, mc->size) << mc->name << "." << mf->name;
            }
        }
        EXPECT_EQ(keys, mc->num_keys) << mc->name;
    }
    // Feature 2 is one Test_Derived inherits, and feature 3 is one it declares.
    EXPECT_EQ(Test_Derived::static_meta_class.locals[2].local, 0);
    EXPECT_EQ(Test_Derived::static_meta_class.locals[3].local, 1);
}

TEST(Registration, PushesOnTheListHead)
{
    Registration* head = nullptr;
    // Static, so both nodes outlive the test; each constructor pushes itself on head, so the later
    // one ends up first.
    static Registration first("SMI-S_Module", "Test_Base_Provider", nullptr, &Test_Base::static_meta_class, head);
    static Registration second("SMI-S_Module", "Test_Link_Provider", nullptr, &Test_Link::static_meta_class, head);
    EXPECT_EQ(head, &second);
    EXPECT_EQ(second.next, &first);
    EXPECT_EQ(first.next, nullptr);
    EXPECT_STREQ(head->module_name, "SMI-S_Module");
}

} // namespace
} // namespace cimple
