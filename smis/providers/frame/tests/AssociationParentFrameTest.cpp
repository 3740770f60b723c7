// The parent shape's extensions: the pass that belongs to no array, request
// routing by source class and key, the far end of an association whose two
// ends are of one class, end name spaces, and properties set by emit.

#include <cimple/Meta_Repository.h>
#include <cimple/Whole_Ends.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AssociationCalls.h"
#include "Association_End.h"
#include "Association_Parent_Frame.h"
#include "CIM_BasedOn.h"
#include "CIM_StorageExtent.h"
#include "CMTBuilder.h"
#include "SMIS_CMTAccess.h"
#include "SMIS_RequestContext.h"
#include "TempInstallDir.h"
#include "VELDARO_DiskExtent.h"
#include "VELDARO_StorageVolume.h"

using assoc_test::Held_List;
using cimple::Association_Parent_Frame;
using cimple::Association_Provider_Frame;
using cimple::Instance;

namespace {

constexpr const char* A = "10.0.0.1";
constexpr const char* NO_TABLE = "10.0.0.9";

cimple::VELDARO_DiskExtent* extent(const std::string& system, const std::string& id)
{
    auto* e = cimple::VELDARO_DiskExtent::create();
    e->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    e->SystemName.set(system.c_str());
    e->CreationClassName.set("VELDARO_DiskExtent");
    e->DeviceID.set(id.c_str());
    return e;
}

// The provider operations a request reaches, handed to the frame as a
// generated provider class does.
class Test_Parent_Provider : public Association_Parent_Frame {
public:
    explicit Test_Parent_Provider(First_Pass pass = nullptr) : Association_Parent_Frame(pass) {}

    cimple::Enum_Instances_Status enum_instances(const Instance*, cimple::Enum_Instances_Handler<Instance>* h)
    {
        return enumerate(h);
    }
    cimple::Enum_Associators_Status enum_associators(const Instance* s, const cimple::String& rc,
                                                     const cimple::String& r, const cimple::String& rr,
                                                     cimple::Enum_Associators_Handler<Instance>* h)
    {
        return associators(s, rc, r, rr, h);
    }
    cimple::Enum_Associator_Names_Status enum_associator_names(const Instance* s, const cimple::String& rc,
                                                               const cimple::String& r, const cimple::String& rr,
                                                               cimple::Enum_Associator_Names_Handler<Instance>* h)
    {
        return associatorNames(s, rc, r, rr, h);
    }
    cimple::Enum_References_Status enum_references(const Instance* s, const Instance*, const cimple::String& role,
                                                   cimple::Enum_References_Handler<Instance>* h)
    {
        return references(s, role, h);
    }
};

// Per array: "<array>/low" based on by "<array>/high", OrderIndex 7; the
// pass of no array (when given) emits "fixed/low" under "fixed/high" with
// the low end in the interop name space. A request for a disk extent emits
// the source's pair with extent "<DeviceID>+1" (DeviceID a number), the
// source first for an even number and second for an odd one.
class Scripted_Parent_Provider : public Test_Parent_Provider {
public:
    explicit Scripted_Parent_Provider(First_Pass pass = nullptr) : Test_Parent_Provider(pass) {}

    Held_List enumerateAll(int& status)
    {
        Held_List out;
        status = assoc_test::enumerate<cimple::Instance>(*this, out);
        return out;
    }

    static void pair(Association_Parent_Frame& frame, Instance* low, Instance* high)
    {
        frame.emit<cimple::CIM_BasedOn>(low, high, frame.otherEndByKey(low, high), true,
                                        [](cimple::CIM_BasedOn& a) { a.OrderIndex.set(7); });
    }

    std::vector<std::string> visited;
    std::vector<int> routed;

protected:
    bool _enumPairs() override
    {
        const std::string at = storage().c_str();
        visited.push_back(at);
        pair(*this, extent(at, at + "/low"), extent(at, at + "/high"));
        return true;
    }

    int _request(const Instance* source) override
    {
        static const Source_Route rows[] = {
            {&cimple::VELDARO_DiskExtent::static_meta_class, Association_Provider_Frame::BY_SYSTEM_NAME,
             [](const cimple::VELDARO_RefTable&, const Instance* s) {
                 const char* id = Association_Provider_Frame::keyText(s, "DeviceID");
                 return id && *id >= '0' && *id <= '9' ? std::stoi(id) : -1;
             },
             [](Association_Parent_Frame& frame, const Instance* s, int index) {
                 static_cast<Scripted_Parent_Provider&>(frame).routed.push_back(index);
                 const std::string at = frame.storage().c_str();
                 // An odd index puts the source second.
                 Instance* source = cimple::clone(s);
                 Instance* other = extent(at, std::to_string(index + 1));
                 if (index % 2 == 0)
                     pair(frame, source, other);
                 else
                     pair(frame, other, source);
                 return index != 99;
             }},
            // Its key names no array: answered as for any source of its
            // class (not supported) instead of an empty answer.
            {&cimple::CIM_BasedOn::static_meta_class, Association_Provider_Frame::BY_SYSTEM_NAME, nullptr,
             [](Association_Parent_Frame&, const Instance*, int) { return true; }, true},
        };
        return route(source, rows);
    }
};

class AssociationParentFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        cimple::SMIS_CMTAccess::destroy();
        smis::test::CMTBuilder b;
        b.maxCounts({});
        b.installCmf(A);
        dir.writeEnv({std::string("StorageIP=") + NO_TABLE, std::string("StorageIP=") + A});
    }
    void TearDown() override { cimple::SMIS_CMTAccess::destroy(); }

    smis::test::TempInstallDir dir;
};

std::string low(const Held_List::value_type& a)
{
    return assoc_test::text(assoc_test::end(a.get(), "Antecedent"), "DeviceID");
}

TEST_F(AssociationParentFrame, PassOfNoArrayRunsFirstOnce)
{
    Scripted_Parent_Provider p([](Association_Parent_Frame& f) {
        EXPECT_EQ(f.storage().size(), 0u);
        Scripted_Parent_Provider::pair(f,
                                       Association_Provider_Frame::inNameSpace(
                                           extent("-", "fixed/low"), Association_Provider_Frame::INTEROP_NAMESPACE),
                                       extent("-", "fixed/high"));
        return true;
    });
    int status = -1;
    Held_List list = p.enumerateAll(status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(low(list[0]), "fixed/low");
    EXPECT_EQ(low(list[1]), "10.0.0.1/low");
    EXPECT_EQ(std::string(assoc_test::end(list[0].get(), "Antecedent")->__name_space.c_str()), "interop");
    EXPECT_EQ(static_cast<cimple::CIM_BasedOn*>(list[1].get())->OrderIndex.value, 7);

    Scripted_Parent_Provider failing([](Association_Parent_Frame&) { return false; });
    failing.enumerateAll(status);
    EXPECT_EQ(status, 70);
    EXPECT_TRUE(failing.visited.empty()) << "no array after a failed first pass";
}

// A walk whose client has left runs no pass and builds no end.
TEST_F(AssociationParentFrame, WalkForAClientThatLeftBuildsNothing)
{
    cimple::SMIS_RequestContext context;
    cimple::SMIS_RequestContext::Scope scope(context);
    context.clientLeft();
    static bool passed = false;
    Scripted_Parent_Provider arraysOnly;
    Scripted_Parent_Provider withPass([](Association_Parent_Frame&) { return passed = true; });
    int status = -1;
    for (Scripted_Parent_Provider* provider : {&arraysOnly, &withPass}) {
        EXPECT_TRUE(provider->enumerateAll(status).empty());
        EXPECT_EQ(status, 70);
        EXPECT_TRUE(provider->visited.empty());
    }
    EXPECT_FALSE(passed);
    int built = 0;
    using End = cimple::Association_End<cimple::VELDARO_DiskExtent>;
    EXPECT_FALSE(cimple::eachEnd<cimple::VELDARO_DiskExtent>(
        cimple::Index_Range::all(3),
        [&](int) {
            ++built;
            return End::nothing();
        },
        [](End&, int) { return true; }));
    EXPECT_EQ(built, 0);
}

TEST_F(AssociationParentFrame, RoutesBySourceClassAndKeyAndHandsOnTheOtherEndOfOneClass)
{
    Scripted_Parent_Provider p;
    const struct {
        const char* what;
        Instance* source;
        int status;
        std::vector<int> routed;
        std::vector<std::string> far;
    } cases[] = {
        {"routed: the far end is the one not key-equal to the source", extent(A, "4"), 0, {4}, {"5"}},
        {"the same with the source second", extent(A, "3"), 0, {3}, {"4"}},
        {"builders fail", extent(A, "99"), 170, {99}, {"100"}},
        {"key names no entry", extent(A, "x"), 0, {}, {}},
        {"key names no configured array", extent("10.9.9.9", "4"), 0, {}, {}},
        {"array without a table", extent(NO_TABLE, "4"), 0, {}, {}},
        {"a served class of no row", cimple::VELDARO_StorageVolume::create(), 0, {}, {}},
        {"a class of no provider, its row asking for the class's answer", cimple::CIM_BasedOn::create(), 171, {}, {}},
    };
    for (const auto& c : cases) {
        assoc_test::Held source(c.source);
        p.routed.clear();
        Held_List out;
        EXPECT_EQ(assoc_test::associators(p, source.get(), out), c.status) << c.what;
        EXPECT_EQ(p.routed, c.routed) << c.what;
        std::vector<std::string> far;
        for (const auto& o : out)
            far.push_back(assoc_test::text(o.get(), "DeviceID"));
        EXPECT_EQ(far, c.far) << c.what;
    }
}

// A request answers only what leads from the source through its filters:
// the source's end through Role, the far end through ResultRole and of
// ResultClass (or a subclass), names compared without regard to case; the
// source's end is found whether it comes first or second.
TEST_F(AssociationParentFrame, RequestFiltersFollowTheSourcesEnd)
{
    Scripted_Parent_Provider p;
    const struct {
        const char* source;  // "4": the source is the Antecedent; "3": the Dependent
        const char* resultClass;
        const char* role;
        const char* resultRole;
        const char* far;  // "": nothing answered
    } cases[] = {
        {"4", "", "", "", "5"},
        {"4", "", "Antecedent", "", "5"},
        {"4", "", "antecedent", "DEPENDENT", "5"},
        {"4", "", "Dependent", "", ""},
        {"4", "", "", "Antecedent", ""},
        {"4", "CIM_StorageExtent", "", "", "5"},
        {"4", "veldaro_diskextent", "", "", "5"},
        {"4", "VELDARO_StorageVolume", "", "", ""},
        {"4", "CIM_BasedOn", "", "", ""},
        {"3", "", "Dependent", "Antecedent", "4"},
        {"3", "", "Antecedent", "", ""},
        {"3", "", "", "Dependent", ""},
        {"3", "CIM_ManagedElement", "Dependent", "", "4"},
    };
    for (const auto& c : cases) {
        assoc_test::Held source(extent(A, c.source));
        for (const bool names : {false, true}) {
            Held_List out;
            ASSERT_EQ(assoc_test::associators(p, source.get(), out, names, c.resultClass, c.role, c.resultRole), 0);
            std::string far;
            for (const auto& o : out)
                far += assoc_test::text(o.get(), "DeviceID");
            EXPECT_EQ(far, c.far) << c.source << " " << c.resultClass << " " << c.role << " " << c.resultRole
                                  << (names ? " (names)" : "");
        }
    }
    // References by role, and of a source no end is key-equal to.
    const struct {
        const char* source;
        const char* role;
        std::size_t count;
    } references[] = {
        {"4", "", 1}, {"4", "Antecedent", 1}, {"4", "Dependent", 0}, {"3", "dependent", 1}, {"3", "Antecedent", 0},
    };
    for (const auto& c : references) {
        assoc_test::Held source(extent(A, c.source));
        Held_List out;
        ASSERT_EQ(assoc_test::references<Instance>(p, source.get(), out, c.role), 0);
        EXPECT_EQ(out.size(), c.count) << c.source << " " << c.role;
    }
}

// The route of a source is the first row its class is of, for each table
// on its own, also when asked again (it is kept per table and class).
TEST(AssociationProviderFrame, FirstRowOfTheSourcesClassPerTable)
{
    struct Row {
        const cimple::Meta_Class* mc;
    };
    static const Row extentsFirst[] = {{nullptr}, {&cimple::CIM_StorageExtent::static_meta_class},
                                       {&cimple::VELDARO_StorageVolume::static_meta_class}};
    static const Row volumesFirst[] = {{&cimple::VELDARO_StorageVolume::static_meta_class},
                                       {&cimple::CIM_StorageExtent::static_meta_class}};
    assoc_test::Held volume(cimple::VELDARO_StorageVolume::create());
    assoc_test::Held disk(extent(A, "1"));
    assoc_test::Held association(cimple::CIM_BasedOn::create());
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Association_Provider_Frame::firstRowOf(volume.get(), extentsFirst, 3), 1u);
        EXPECT_EQ(Association_Provider_Frame::firstRowOf(volume.get(), volumesFirst, 2), 0u);
        EXPECT_EQ(Association_Provider_Frame::firstRowOf(disk.get(), volumesFirst, 2), 1u);
        EXPECT_EQ(Association_Provider_Frame::firstRowOf(association.get(), extentsFirst, 3), 3u);
        EXPECT_EQ(Association_Provider_Frame::firstRowOf(nullptr, extentsFirst, 3), 3u);
        // The same table seen shorter: its own answer.
        EXPECT_EQ(Association_Provider_Frame::firstRowOf(volume.get(), extentsFirst, 1), 1u);
    }
}

// Ends copied with copyEnd: whole only where a request may lend them to
// associators as the far end; by their keys alone (in their name space)
// where they are only written as references.
class Copying_Parent_Provider : public Test_Parent_Provider {
protected:
    // Near "<id>" (in root/kestris) and "far", both copied with copyEnd.
    static bool pairOf(Association_Parent_Frame& frame, const char* id)
    {
        const std::string at = frame.storage().c_str();
        assoc_test::Held near(extent(at, id));
        assoc_test::Held far(extent(at, "far"));
        static_cast<cimple::VELDARO_DiskExtent*>(near.get())->ElementName.set("near");
        static_cast<cimple::VELDARO_DiskExtent*>(far.get())->ElementName.set("far");
        near->__name_space = "root/kestris";
        Instance* a = frame.copyEnd(near.get());
        Instance* b = frame.copyEnd(far.get());
        frame.emit<cimple::CIM_BasedOn>(a, b, b);
        return true;
    }

    bool _enumPairs() override { return pairOf(*this, "7"); }
    int _request(const Instance* source) override
    {
        static const Source_Route rows[] = {
            {&cimple::VELDARO_DiskExtent::static_meta_class, Association_Provider_Frame::BY_SYSTEM_NAME, nullptr,
             [](Association_Parent_Frame& frame, const Instance* s, int) {
                 return pairOf(frame, Association_Provider_Frame::keyText(s, "DeviceID"));
             }},
        };
        return route(source, rows);
    }
};

bool keep_reference(Instance* i, cimple::Enum_References_Status, void* list)
{
    return assoc_test::keep_owned(i, cimple::ENUM_INSTANCES_OK, list);
}

// The one pair of Copying_Parent_Provider: both ends copied whole, or by
// their keys alone (in the near end's name space).
void expectOneCopiedPair(const Held_List& out, bool whole)
{
    ASSERT_EQ(out.size(), 1u);
    const Instance* near = assoc_test::end(out[0].get(), "Antecedent");
    const Instance* far = assoc_test::end(out[0].get(), "Dependent");
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(assoc_test::text(near, "DeviceID"), "7");
    EXPECT_EQ(assoc_test::text(near, "SystemName"), A);
    EXPECT_EQ(near->__name_space, "root/kestris");
    EXPECT_EQ(assoc_test::text(far, "DeviceID"), "far");
    EXPECT_EQ(assoc_test::text(near, "ElementName"), whole ? "near" : "");
    EXPECT_EQ(assoc_test::text(far, "ElementName"), whole ? "far" : "");
}

TEST_F(AssociationParentFrame, EndsOnlyWrittenAsReferencesAreCopiedByTheirKeys)
{
    assoc_test::Held source(extent(A, "7"));
    {
        Copying_Parent_Provider p;
        Held_List out;
        ASSERT_EQ(assoc_test::associators(p, source.get(), out), 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(assoc_test::text(out[0].get(), "DeviceID"), "far");
        EXPECT_EQ(assoc_test::text(out[0].get(), "ElementName"), "far") << "a far end is lent whole";
    }
    {
        Copying_Parent_Provider p;
        Held_List out;
        cimple::Enum_References_Handler<Instance> h(keep_reference, &out);
        ASSERT_EQ(p.enum_references(source.get(), nullptr, "", &h), 0);
        expectOneCopiedPair(out, false);
    }
    // A client's enumeration writes both ends as references: their keys
    // alone. The enumeration a host runs to find associators hands the far
    // ends it finds on as the answer: whole.
    for (const bool forAssociators : {false, true}) {
        Copying_Parent_Provider p;
        std::optional<cimple::Whole_Ends_Scope> whole;
        if (forAssociators)
            whole.emplace();
        Held_List out;
        ASSERT_EQ(assoc_test::enumerate<Instance>(p, out), 0);
        SCOPED_TRACE(forAssociators ? "for associators" : "a client's enumeration");
        expectOneCopiedPair(out, forAssociators);
    }
    EXPECT_FALSE(cimple::Whole_Ends_Scope::active()) << "a scope ends with its block";
}

// Near ends copied with copyNear are answered as the end they were copied
// from: an end that is the source leads to its far ends, one that is not
// (even when copied in between) leads nowhere, and an end copied otherwise
// is compared on its own.
class Near_Copying_Provider : public Copying_Parent_Provider {
protected:
    int _request(const Instance* source) override
    {
        static const Source_Route rows[] = {
            {&cimple::VELDARO_DiskExtent::static_meta_class, Association_Provider_Frame::BY_SYSTEM_NAME, nullptr,
             [](Association_Parent_Frame& frame, const Instance* s, int) {
                 const std::string at = frame.storage().c_str();
                 assoc_test::Held self(extent(at, Association_Provider_Frame::keyText(s, "DeviceID")));
                 assoc_test::Held other(extent(at, "other"));
                 static_cast<cimple::VELDARO_DiskExtent*>(self.get())->ElementName.set("near");
                 const auto pair = [&](Instance* near, const char* far) {
                     Instance* end = extent(at, far);
                     frame.emit<cimple::CIM_BasedOn>(near, end, end);
                 };
                 pair(frame.copyNear(self.get()), "a1");
                 pair(frame.copyNear(other.get()), "b1");
                 pair(frame.copyNear(self.get()), "a2");
                 pair(cimple::clone(other.get()), "b2");
                 pair(frame.copyNear(other.get()), "b3");
                 pair(cimple::key_clone(self.get()), "a3");
                 return true;
             }},
        };
        return route(source, rows);
    }
};

TEST_F(AssociationParentFrame, NearEndCopiesAnswerAsTheirEnd)
{
    assoc_test::Held source(extent(A, "7"));
    for (const bool names : {false, true}) {
        Near_Copying_Provider p;
        Held_List out;
        ASSERT_EQ(assoc_test::associators(p, source.get(), out, names), 0);
        std::vector<std::string> far;
        for (const auto& o : out)
            far.push_back(assoc_test::text(o.get(), "DeviceID"));
        EXPECT_EQ(far, (std::vector<std::string>{"a1", "a2", "a3"})) << (names ? "names" : "associators");
    }
    Near_Copying_Provider p;
    Held_List out;
    ASSERT_EQ(assoc_test::references<Instance>(p, source.get(), out), 0);
    std::vector<std::string> far;
    for (const auto& o : out) {
        far.push_back(assoc_test::text(assoc_test::end(o.get(), "Dependent"), "DeviceID"));
        EXPECT_EQ(assoc_test::text(assoc_test::end(o.get(), "Antecedent"), "ElementName"), "") << "keys alone";
    }
    EXPECT_EQ(far, (std::vector<std::string>{"a1", "a2", "a3"}));
}

// A source of any class an instance row of the provider table serves, that
// a provider has no row for, is answered (empty) rather than "not
// supported", which would send the adapter to the whole enumeration.
TEST(AssociationProviderFrame, EveryClassOfAnInstanceRowIsAServedSource)
{
    const cimple::Meta_Repository* schema = cimple::VELDARO_StorageVolume::static_meta_class.meta_repository;
    ASSERT_NE(schema, nullptr);
    std::ifstream table(PROVIDERS_TABLE);
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string cls, shape;
        if (!(words >> cls >> shape) || shape != "instance")
            continue;
        ++rows;
        const cimple::Meta_Class* mc = cimple::find_meta_class(schema, cls.c_str());
        ASSERT_NE(mc, nullptr) << cls;
        assoc_test::Held source(cimple::create(mc));
        EXPECT_EQ(Association_Provider_Frame::checkProviderClass(source.get()), 0) << cls;
    }
    EXPECT_GT(rows, 0);
}

// A property asked by name is the one of the instance's own class, for a
// name held in a buffer that is written over between the questions too.
TEST(AssociationProviderFrame, StringValuesFollowTheClassAndTheNameAsked)
{
    auto* made = extent("10.0.0.1", "DE0x0001");
    made->Name.set("disk");
    assoc_test::Held disk(made);
    auto* volume = cimple::VELDARO_StorageVolume::create();
    volume->SystemName.set("10.0.0.2");
    volume->DeviceID.set("VOL0002");
    volume->Name.set("vpd");
    assoc_test::Held held(volume);
    const struct {
        const Instance* source;
        const char* name;
        const char* value;  // null: no string value
    } cases[] = {
        {disk.get(), "SystemName", "10.0.0.1"}, {held.get(), "SystemName", "10.0.0.2"},
        {disk.get(), "DeviceID", "DE0x0001"},   {held.get(), "DeviceID", "VOL0002"},
        {held.get(), "Name", "vpd"},            {disk.get(), "Name", "disk"},
        {held.get(), "NoSuchProperty", nullptr}, {held.get(), "BlockSize", nullptr},
        {disk.get(), "SystemName", "10.0.0.1"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            char name[64];
            std::snprintf(name, sizeof name, "%s", c.name);
            const cimple::String* got = Association_Provider_Frame::stringValue(c.source, name);
            EXPECT_STREQ(got ? got->c_str() : nullptr, c.value) << c.name;
        }
    }
}

}  // namespace
