/*
 * Exercises the instance life cycle on the test schema. create and create_present build instances
 * from a class record, and __set_null_flags switches keys and non-keys between present and null.
 * clone and key_clone copy deep, cast checks the class chain, and destroy frees an instance with
 * every instance it references or embeds. Each test destroys every instance it builds, so the leak
 * sanitizer can flag anything a copy or a free leaves behind.
 */
#include "Test_Schema.h"

#include <gtest/gtest.h>

#include <utility>

namespace cimple {
namespace {

// Sets the key Name and the non-key Count on top of the defaults; a count of 0 still makes Count
// present.
Test_Base* make_base(const char* name, uint16 count = 0)
{
    Test_Base* b = Test_Base::create(true);
    b->Name.set(name);
    b->Count.set(count);
    return b;
}

// Only the key is set; every other property keeps what create(true) gave it, which is its default
// or null.
Test_Derived* make_derived(const char* name)
{
    Test_Derived* d = Test_Derived::create(true);
    d->Name.set(name);
    return d;
}

TEST(Create, NullRecordGivesNull)
{
    // Both entry points must answer a null record or a null source with null and not read through
    // it.
    EXPECT_EQ(create(static_cast<const Meta_Class*>(nullptr), true), nullptr);
    EXPECT_EQ(clone(static_cast<const Instance*>(nullptr)), nullptr);
}

// A class record at an address that held another class's record (a module
// unloaded and another loaded in its place) is made and freed by its own
// features, not by what an earlier record at that address had.
TEST(Create, ARecordAtAReusedAddressIsMadeByItsOwnFeatures)
{
    // A stack copy gives one address whose contents change from one class record to another
    // between the two create calls.
    Meta_Class record = Test_Derived::static_meta_class;
    Instance* first = create(&record, false);
    auto* derived = reinterpret_cast<Test_Derived*>(first);
    // A text long enough to leave the in-object room, plus an array element, so the first layout
    // owns heap memory that destroy must free by that record's own features.
    derived->Name.set("a text longer than the short-text room");
    derived->Tags.value.append("tag");
    EXPECT_EQ(derived->State.null, 0);
    destroy(first);

    record = Test_Link::static_meta_class;
    Instance* second = create(&record, true);
    auto* link = reinterpret_cast<Test_Link*>(second);
    EXPECT_EQ(link->Antecedent, nullptr);
    EXPECT_EQ(link->Weight.null, 1);
    link->Antecedent = make_base("end");
    // The arguments say which features to touch, keys then non-keys, and then the flag to set;
    // here every property becomes present.
    __set_null_flags(second, true, true, 0);
    EXPECT_EQ(link->Weight.null, 0);
    destroy(second); // frees the end too; the sanitizer build sees any field of the other layout touched
}

// The start of every built instance, made in one copy: the same as
// create(true) with every null flag then cleared (defaults kept, the rest
// present and empty, references null), and sharing no memory with another.
TEST(Create, PresentWithDefaultsIsCreateWithDefaultsEveryFlagCleared)
{
    Test_Derived* expected = Test_Derived::create(true);
    __set_null_flags(expected, true, true, 0);
    // create_present builds in one call what the two lines above build in two.
    auto* made = static_cast<Test_Derived*>(create_present(&Test_Derived::static_meta_class));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(key_eq(made, expected));
    for (const auto& [a, b] : {std::pair{made->Name.null, expected->Name.null}, {made->Count.null, expected->Count.null},
                               {made->Tags.null, expected->Tags.null}, {made->State.null, expected->State.null},
                               {made->Enabled.null, expected->Enabled.null}, {made->When.null, expected->When.null},
                               {made->Letter.null, expected->Letter.null}, {made->Big.null, expected->Big.null},
                               {made->Ratio.null, expected->Ratio.null}, {made->Sizes.null, expected->Sizes.null}})
        EXPECT_EQ(a, b);
    EXPECT_EQ(made->State.value, 5u);
    EXPECT_TRUE(made->Enabled.value);
    ASSERT_EQ(made->Sizes.value.size(), 2u);
    EXPECT_EQ(made->Sizes.value[1], 2u);
    auto* other = static_cast<Test_Derived*>(create_present(&Test_Derived::static_meta_class));
    other->Sizes.value.append(3); // the default array is each instance's own
    EXPECT_EQ(made->Sizes.value.size(), 2u);
    destroy(other);
    destroy(made);
    destroy(expected);

    auto* link = static_cast<Test_Link*>(create_present(&Test_Link::static_meta_class));
    EXPECT_EQ(link->Antecedent, nullptr);
    EXPECT_EQ(link->Weight.null, 0);
    destroy(link);
}

TEST(SetNullFlags, KeysAndNonKeysSelectively)
{
    Test_Derived* d = Test_Derived::create(true);

    // The way every built instance starts: everything present, defaults kept.
    __set_null_flags(d, true, true, 0);
    EXPECT_EQ(d->Name.null, 0);
    EXPECT_TRUE(d->Name.value.empty());
    EXPECT_EQ(d->Big.null, 0);
    EXPECT_EQ(d->State.value, 5);

    // Keys only remain present.
    __set_null_flags(d, false, true, 1);
    EXPECT_EQ(d->Name.null, 0);
    EXPECT_EQ(d->Count.null, 1);
    EXPECT_EQ(d->State.null, 1);
    EXPECT_EQ(d->Sizes.null, 1);

    // Keys are switched off while the non-keys keep the null from the step before, so Name now
    // joins them.
    __set_null_flags(d, true, false, 1);
    EXPECT_EQ(d->Name.null, 1);
    destroy(d);
}

TEST(SetNullFlags, LeavesReferencesAlone)
{
    Test_Link* l = Test_Link::create();
    l->Antecedent = make_base("a");
    // The flags cover properties only: the reference keeps its end, and destroy still frees it.
    __set_null_flags(l, true, true, 1);
    ASSERT_NE(l->Antecedent, nullptr);
    EXPECT_EQ(l->Weight.null, 1);
    destroy(l);
}

TEST(Clone, DeepCopyIsEqualAndIndependent)
{
    Test_Derived* d = make_derived("d1");
    d->__name_space = "root/kestris";
    d->Tags.set(Array<String>());
    d->Tags.value.append("x");
    d->Tags.value.append("y");
    d->When.set(Datetime(1234567 * Datetime::SEC, 60));
    d->Big.set(-42);
    d->Ratio.set(2.5);
    d->Count.clear();

    Test_Derived* c = d->clone();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c, d);
    EXPECT_EQ(c->meta_class, d->meta_class);
    EXPECT_EQ(c->__name_space, "root/kestris");
    // The copy starts with one reference held, as a new instance does.
    EXPECT_EQ(c->__refs.load(), 1u);
    EXPECT_EQ(c->Name.value, "d1");
    EXPECT_EQ(c->Name.null, 0);
    // The null flag is copied along with the value, so the cleared Count stays null in the copy.
    EXPECT_EQ(c->Count.null, 1);
    EXPECT_EQ(c->Tags.value, d->Tags.value);
    EXPECT_EQ(c->When.value, d->When.value);
    EXPECT_EQ(c->Big.value, -42);
    EXPECT_EQ(c->Ratio.value, 2.5);
    EXPECT_EQ(c->State.value, 5);
    EXPECT_EQ(c->Sizes.value, d->Sizes.value);
    EXPECT_TRUE(key_eq(c, d));

    // Changing the copy leaves the source untouched, and the other way round.
    c->Name.set("changed");
    c->Tags.value.append("z");
    // Emptying the source's default array must leave the copy's two elements, so the array's
    // storage was copied, not shared.
    d->Sizes.value.clear();
    EXPECT_EQ(d->Name.value, "d1");
    EXPECT_EQ(d->Tags.value.size(), 2u);
    EXPECT_EQ(c->Sizes.value.size(), 2u);

    destroy(d);
    EXPECT_EQ(c->Tags.value[2], "z"); // the copy outlives its source
    destroy(c);
}

// key_clone, as CIMPLE's: the keys as clone copies them (key references
// too), every other property null, no name space.
TEST(KeyClone, KeysAloneAndEveryOtherPropertyNull)
{
    Test_Derived* d = make_derived("d1");
    d->__name_space = "root/kestris";
    d->Big.set(-42);
    // key_clone returns the Instance form, hence the cast back to the class.
    Test_Derived* k = static_cast<Test_Derived*>(key_clone(d));
    ASSERT_NE(k, nullptr);
    ASSERT_NE(k, d);
    EXPECT_EQ(k->meta_class, d->meta_class);
    EXPECT_EQ(k->Name.value, "d1");
    EXPECT_EQ(k->Name.null, 0);
    EXPECT_EQ(k->Big.null, 1);
    EXPECT_EQ(k->Ratio.null, 1);
    EXPECT_EQ(k->State.null, 1);
    EXPECT_EQ(k->__name_space, "");
    EXPECT_TRUE(key_eq(k, d));
    destroy(k);
    destroy(d);
    EXPECT_EQ(key_clone(nullptr), nullptr);

    Test_Link* l = Test_Link::create();
    l->Antecedent = make_base("a", 3);
    l->Dependent = make_derived("b");
    l->Weight.set(5);
    auto* lk = static_cast<Test_Link*>(key_clone(l));
    ASSERT_NE(lk->Antecedent, nullptr);
    ASSERT_NE(lk->Dependent, nullptr);
    // The key reference is copied as a new instance, not as the same pointer, so destroying lk
    // cannot free l's ends.
    EXPECT_NE(lk->Antecedent, l->Antecedent);
    EXPECT_EQ(lk->Antecedent->Name.value, "a");
    // Weight is not a key, so key_clone leaves it null even though the source set it.
    EXPECT_EQ(lk->Weight.null, 1);
    EXPECT_TRUE(key_eq(lk, l));
    destroy(lk);
    destroy(l);
}

TEST(Clone, CopiesReferencedAndEmbeddedInstances)
{
    Test_Holder* h = Test_Holder::create();
    h->Id.set(7);
    h->Owner = make_base("owner", 3);
    Test_Link* inner = Test_Link::create();
    inner->Antecedent = make_base("a");
    inner->Dependent = make_derived("b");
    h->Embedded = inner;

    // clone follows the holder's reference and its embedded instance and copies each by its own
    // features: the embedded link is copied as a link, ends included.
    Test_Holder* c = h->clone();
    ASSERT_NE(c->Owner, nullptr);
    ASSERT_NE(c->Embedded, nullptr);
    EXPECT_NE(c->Owner, h->Owner);
    EXPECT_NE(c->Embedded, h->Embedded);
    EXPECT_EQ(c->Owner->Name.value, "owner");
    EXPECT_EQ(c->Owner->Count.value, 3);
    auto* ci = static_cast<Test_Link*>(c->Embedded);
    EXPECT_EQ(ci->meta_class, &Test_Link::static_meta_class);
    EXPECT_NE(ci->Antecedent, inner->Antecedent);
    EXPECT_TRUE(key_eq(ci, inner));

    destroy(h); // frees owner, link and both ends
    // Reads through the copy after the source graph is freed; any pointer shared with it would be
    // a use after free under the sanitizer.
    EXPECT_EQ(c->Owner->Name.value, "owner");
    EXPECT_EQ(ci->Dependent->Name.value, "b");
    destroy(c);
}

TEST(MethodInstance, ParametersClonedAndDestroyed)
{
    Test_Derived_Frob_method* m = Test_Derived_Frob_method::create();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->meta_class->name, "Frob");
    // A method instance's head names its method record through the class-record pointer.
    EXPECT_EQ(reinterpret_cast<const Meta_Method*>(m->meta_class), &Test_Derived_Frob_method::static_meta_class);
    m->Mode.set(2);
    m->Target = make_base("t");
    m->Targets.append(make_base("t1"));
    m->Targets.append(make_base("t2"));
    m->Goal = make_base("goal");
    m->Sizes.set(Array<uint64>());
    m->Sizes.value.append(99);
    m->return_value.set(4097);

    // clone of a method instance copies each referenced parameter, single or in an array, as a new
    // instance, and copies the value parameters and the return value as they are.
    auto* c = static_cast<Test_Derived_Frob_method*>(clone(m));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Mode.value, 2);
    ASSERT_EQ(c->Targets.size(), 2u);
    EXPECT_NE(c->Targets[0], m->Targets[0]);
    EXPECT_EQ(c->Targets[1]->Name.value, "t2");
    EXPECT_NE(c->Target, m->Target);
    EXPECT_EQ(c->Goal->Name.value, "goal");
    EXPECT_EQ(c->Sizes.value[0], 99u);
    EXPECT_EQ(c->return_value.value, 4097u);
    // Source and copy are destroyed separately, and each frees its own referenced parameters.
    destroy(m);
    destroy(c);
}

TEST(Destroy, NestedGraphsAreFreedWhole)
{
    // Holder -> embedded association -> two ends; holder -> owner; built
    // several levels deep. LeakSanitizer reports anything left behind.
    Test_Holder* outer = Test_Holder::create(true);
    outer->Owner = make_base("o");
    Test_Holder* middle = Test_Holder::create(true);
    middle->Owner = make_base("m");
    Test_Peer* peer = Test_Peer::create();
    peer->Parent = make_base("p");
    peer->Child = make_base("c");
    middle->Embedded = peer;
    outer->Embedded = middle;
    // One destroy on the outermost holder must reach both owners, the middle holder, the peer and
    // both of its ends.
    destroy(outer);

    Test_Derived_Frob_method* m = Test_Derived_Frob_method::create();
    for (int i = 0; i < 5; i++)
        m->Targets.append(make_base("t"));
    m->Targets.append(nullptr); // a null slot is passed over
    destroy(m);
}

TEST(Cast, SubclassInstanceReadsThroughSuperclassStruct)
{
    Test_Child* c = Test_Child::create(true);
    Test_Base* as_base = cast<Test_Base*>(c);
    // A cast to a superclass gives the same address, so the subclass's struct begins with the
    // superclass's fields.
    ASSERT_EQ(static_cast<Instance*>(as_base), static_cast<Instance*>(c));
    as_base->Name.set("child");
    as_base->Tags.set(Array<String>());
    as_base->Tags.value.append("t");
    // Writes through the base view leave the subclass's own Extra at its default of 9; Count has
    // no default, so create(true) left it null.
    EXPECT_EQ(c->Extra.value, 9u);
    EXPECT_EQ(c->Extra.null, 0);
    EXPECT_EQ(c->Count.null, 1);
    EXPECT_TRUE(is_subclass(&Test_Base::static_meta_class, c->meta_class));

    // Only to the instance's own class or a superclass; null passes through.
    const Test_Child* back = cast<const Test_Child*>(as_base);
    Test_Derived* sibling = cast<Test_Derived*>(c);
    Test_Holder* unrelated = cast<Test_Holder*>(c);
    Test_Base* base = Test_Base::create();
    // A base instance is not a Test_Child, so the downcast gives null rather than a pointer to
    // fields the instance does not have.
    Test_Child* down = cast<Test_Child*>(base);
    Test_Base* none = cast<Test_Base*>(static_cast<Instance*>(nullptr));
    EXPECT_EQ(back, c);
    EXPECT_EQ(sibling, nullptr);
    EXPECT_EQ(unrelated, nullptr);
    EXPECT_EQ(down, nullptr);
    EXPECT_EQ(none, nullptr);
    Test_Base::destroy(base);

    Test_Child* d = c->clone();
    EXPECT_EQ(d->Name.value, "child");
    EXPECT_EQ(d->Tags.value[0], "t");
    EXPECT_EQ(d->Extra.value, 9u);
    EXPECT_TRUE(key_eq(c, d));
    String path;
    // A return of 0 means success; the path names the instance's own class and only its key, Name,
    // in quotes.
    ASSERT_EQ(instance_to_model_path(d, path), 0);
    EXPECT_EQ(path, "Test_Child.Name=\"child\"");
    destroy(c);
    destroy(d);
}

TEST(Destroy, ClearingAnArrayOfPointersFreesNothing)
{
    Test_Base* b = make_base("kept");
    Array<Test_Base*> list;
    list.append(b);
    // The array holds plain pointers, so clear only empties the list; b stays alive and is
    // destroyed on its own.
    list.clear();
    EXPECT_EQ(b->Name.value, "kept");
    destroy(b);
}

} // namespace
} // namespace cimple
