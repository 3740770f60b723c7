// Which name space an instance is served in, asked one instance after
// another through a request's Check as the server asks it: the same answer
// as served_in for instances placed by their class, by a name space of
// their own, and associations placed by their ends (one end in each name
// space, ends with name spaces of their own, null ends, none), in every
// order, so that what the Check keeps of one class or end never answers for
// another.
#include "CIM_ElementConformsToProfile.h"
#include "CIM_ManagedElement.h"
#include "CIM_RegisteredProfile.h"
#include "ClassNameSpace.h"
#include "Test_Schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cimserver {
namespace {

using namespace cimple;

Test_Base* base(const char* ns = "")
{
    Test_Base* b = Test_Base::create(true);
    b->Name.set("b");
    b->__name_space = ns;
    return b;
}

Test_Derived* derived(const char* ns = "")
{
    Test_Derived* d = Test_Derived::create(true);
    d->Name.set("d");
    d->__name_space = ns;
    return d;
}

Test_Link* link(Test_Base* a, Test_Derived* d, const char* ns = "")
{
    Test_Link* l = Test_Link::create(true);
    l->Antecedent = a;
    l->Dependent = d;
    l->__name_space = ns;
    return l;
}

// A profile's conformance: the profile lives in interop by its class, the
// element in the arrays' name space.
CIM_ElementConformsToProfile* conformance(bool profile, bool element, const char* profile_ns = "")
{
    auto* c = CIM_ElementConformsToProfile::create(true);
    if (profile) {
        c->ConformantStandard = CIM_RegisteredProfile::create(true);
        c->ConformantStandard->InstanceID.set("p");
        c->ConformantStandard->__name_space = profile_ns;
    }
    if (element)
        c->ManagedElement = CIM_ManagedElement::create(true);
    return c;
}

TEST(ClassNameSpace, CheckAnswersAsServedInWhateverCameBefore)
{
    const std::string interop = ClassNameSpace::INTEROP;
    const std::string arrays = ClassNameSpace::ARRAYS;
    const std::vector<Instance*> instances = {
        base(),
        base("interop"),
        link(base(), derived()),
        link(base("interop"), derived()),
        link(base("interop"), derived("interop")),
        link(nullptr, derived("interop")),
        link(nullptr, nullptr),
        link(base(), derived(), "interop"),
        derived(),
        link(base("root/kestris"), derived("interop")),
        link(nullptr, derived()),
        conformance(true, true),
        conformance(true, false),
        conformance(false, true),
        conformance(true, false, "root/kestris"),
    };
    // Each instance's own answer, then every order of two.
    for (const std::string* ns : {&interop, &arrays}) {
        for (Instance* inst : instances) {
            ClassNameSpace::Check check(*ns);
            EXPECT_EQ(check(inst), ClassNameSpace::served_in(inst, *ns)) << *ns;
        }
        for (Instance* first : instances)
            for (Instance* second : instances) {
                ClassNameSpace::Check check(*ns);
                check(first);
                EXPECT_EQ(check(second), ClassNameSpace::served_in(second, *ns)) << *ns;
            }
    }
    // What served_in answers, for the record: an association is where one
    // of its ends is, and by its class without ends.
    EXPECT_TRUE(ClassNameSpace::served_in(instances[3], interop));
    EXPECT_TRUE(ClassNameSpace::served_in(instances[3], arrays));
    EXPECT_FALSE(ClassNameSpace::served_in(instances[4], arrays));
    EXPECT_TRUE(ClassNameSpace::served_in(instances[6], arrays));
    EXPECT_FALSE(ClassNameSpace::served_in(instances[6], interop));
    EXPECT_TRUE(ClassNameSpace::served_in(instances[11], interop));
    EXPECT_TRUE(ClassNameSpace::served_in(instances[11], arrays));
    EXPECT_FALSE(ClassNameSpace::served_in(instances[12], arrays));
    EXPECT_FALSE(ClassNameSpace::served_in(instances[13], interop));
    for (Instance* inst : instances)
        destroy(inst);
}

} // namespace
} // namespace cimserver
