// The map shape of the association providers: per-array collection, the
// hand-over of what was collected, what a failing array or first pass leaves delivered.

#include <gtest/gtest.h>

#include <cimple/Whole_Ends.h>

#include <set>
#include <string>
#include <vector>

#include "AssociationCalls.h"
#include "Association_Map_Frame.h"
#include "CIM_ElementStatisticalData.h"
#include "CMTBuilder.h"
#include "SMIS_CMTAccess.h"
#include "SMIS_RequestContext.h"
#include "TempInstallDir.h"
#include "VELDARO_DiskExtent.h"
#include "VELDARO_FCPort.h"
#include "VELDARO_StorageVolume.h"

using assoc_test::Held_List;
using cimple::Association_Map_Frame;
using cimple::Association_Provider_Frame;

namespace {

// A and B get tables in SetUp. NO_TABLE is configured, but no table is installed for it, so every
// walk below passes over it.
constexpr const char* A = "10.0.0.1";
constexpr const char* B = "10.0.0.2";
constexpr const char* NO_TABLE = "10.0.0.9";

// A disk extent whose keys differ only in DeviceID, which managed() and endsOf() read to tell
// associations apart. The caller owns it until it is handed to an association.
cimple::Instance* end(const std::string& id)
{
    auto* e = cimple::VELDARO_DiskExtent::create();
    e->SystemCreationClassName.set("S");
    e->SystemName.set("N");
    e->CreationClassName.set("VELDARO_DiskExtent");
    e->DeviceID.set(id.c_str());
    return e;
}

// Adds "<array>/1" and "<array>/2" per array (the second one twice), and
// fails after the first one on the array named failOn.
class Scripted_Map_Provider : public Association_Map_Frame {
public:
    // pass is the storage-independent pass, run before any array. arrays chooses whether the
    // arrays are walked at all (NONE: the pass alone).
    explicit Scripted_Map_Provider(Independent_Pass pass = nullptr, Array_Walk arrays = Array_Walk::EACH_ARRAY)
        : Association_Map_Frame(&cimple::CIM_ElementStatisticalData::static_meta_class, pass, arrays)
    {
    }

    // keep_owned keeps every delivered instance in out, in delivery order. The frame's status is
    // returned as it is: 0 on success, 70 when an array or the first pass fails.
    cimple::Enum_Instances_Status run(Held_List& out)
    {
        cimple::Enum_Instances_Handler<cimple::Instance> h(assoc_test::keep_owned, &out);
        return enumerate(&h);
    }

    cimple::Enum_References_Status referencesOf(const cimple::Instance* source, Held_List& out)
    {
        // Adapts the references callback to keep_owned, whose status argument has the enumeration
        // type.
        cimple::Enum_References_Handler<cimple::Instance> h(
            [](cimple::Instance* i, cimple::Enum_References_Status, void* list) {
                return assoc_test::keep_owned(i, cimple::ENUM_INSTANCES_OK, list);
            },
            &out);
        return references(source, "", &h);
    }

    // Static so that independent passes, which receive only the frame, can use it too. The managed
    // end is id, and the stats end is id + "s".
    static void pair(Association_Map_Frame& frame, const std::string& id)
    {
        frame.add(Association_Provider_Frame::newAssociation(&cimple::CIM_ElementStatisticalData::static_meta_class,
                                                              end(id), end(id + "s")));
    }

    std::string failOn;
    std::string unmadeOn;
    std::string deferOn; // meets a deferral after its first pair while the request defers waits
    // One entry per _enumPairs call, with "*" appended when the request deferred waits at that
    // time.
    std::vector<std::string> visited;

protected:
    // Adds "<array>/1"; then may note a deferral, add a null association, or fail; then adds
    // "<array>/2" twice, so that an unfailed array delivers two associations. Example on A: A/1,
    // A/2, A/2 collected, and A/1, A/2 handed over.
    bool _enumPairs() override
    {
        const std::string at = storage().c_str();
        const bool deferring = cimple::SMIS_RequestContext::currentDefersWaits();
        visited.push_back(at + (deferring ? "*" : ""));
        pair(*this, at + "/1");
        if (at == deferOn && deferring)
            cimple::SMIS_RequestContext::noteCurrentDeferred(at);
        if (at == unmadeOn)
            add(nullptr);
        if (at == failOn)
            return false;
        pair(*this, at + "/2");
        pair(*this, at + "/2");
        return true;
    }
};

// The DeviceID of each association's ManagedElement end, in the order delivered.
std::vector<std::string> managed(const Held_List& list)
{
    std::vector<std::string> out;
    for (const auto& i : list)
        out.push_back(assoc_test::text(assoc_test::end(i.get(), "ManagedElement"), "DeviceID"));
    return out;
}

class AssociationMapFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the cached table access so that each test reads only the tables it installs.
        cimple::SMIS_CMTAccess::destroy();
        for (const char* ip : {A, B}) {
            smis::test::CMTBuilder b;
            b.maxCounts({});
            b.installCmf(ip);
        }
        // NO_TABLE is listed first, so the configured order is NO_TABLE, A, B, and the skip is
        // seen before any array is walked.
        dir.writeEnv({std::string("StorageIP=") + NO_TABLE, std::string("StorageIP=") + A,
                      std::string("StorageIP=") + B});
    }
    // Clears the cache again, so no table state reaches the next test.
    void TearDown() override { cimple::SMIS_CMTAccess::destroy(); }

    smis::test::TempInstallDir dir;
};

TEST_F(AssociationMapFrame, EachArraysAssociationsInOrderOnceEach)
{
    Scripted_Map_Provider p;
    Held_List list;
    ASSERT_EQ(p.run(list), 0);
    EXPECT_EQ(p.visited, (std::vector<std::string>{A, B})) << "the array without a table is skipped";
    EXPECT_EQ(managed(list), (std::vector<std::string>{"10.0.0.1/1", "10.0.0.1/2", "10.0.0.2/1", "10.0.0.2/2"}));

    // The same provider object is run twice: if collected associations outlived an enumeration,
    // the second run would deliver more than four.
    Held_List again;
    ASSERT_EQ(p.run(again), 0);
    EXPECT_EQ(again.size(), 4u) << "the map is empty between enumerations";
}

// Many associations collected on one array, each made twice: the second
// time with its managed end a volume of the same keys, which key_eq finds
// the same (it compares an end's keys, not its class). Each is handed over
// once, in the order first collected.
TEST_F(AssociationMapFrame, AssociationsKeyEqualToOneHeldAreDroppedWhateverTheirEndsClasses)
{
    // Only A collects: p0..p49, then the same keys again as volumes (in reverse, with the disk
    // extent's CreationClassName), then p50. Expected: p0..p50, 51 in all, in first-collected
    // order, because each reversed duplicate is dropped.
    struct Twice_Provider : Scripted_Map_Provider {
        bool _enumPairs() override
        {
            if (std::string(storage().c_str()) != A)
                return true;
            for (int i = 0; i < 50; i++)
                pair(*this, "p" + std::to_string(i));
            for (int i = 49; i >= 0; i--) {
                const std::string id = "p" + std::to_string(i);
                auto* volume = cimple::VELDARO_StorageVolume::create();
                volume->SystemCreationClassName.set("S");
                volume->SystemName.set("N");
                volume->CreationClassName.set("VELDARO_DiskExtent");
                volume->DeviceID.set(id.c_str());
                add(Association_Provider_Frame::newAssociation(&cimple::CIM_ElementStatisticalData::static_meta_class,
                                                               volume, end(id + "s")));
            }
            pair(*this, "p50");
            return true;
        }
    };
    Twice_Provider p;
    Held_List list;
    ASSERT_EQ(p.run(list), 0);
    std::vector<std::string> expected;
    // i <= 50 gives p0..p50, 51 names.
    for (int i = 0; i <= 50; i++)
        expected.push_back("p" + std::to_string(i));
    EXPECT_EQ(managed(list), expected);
}

// Within a request, an array whose pass met a deferral is walked again after
// the others; nothing of its first pass is handed over.
TEST_F(AssociationMapFrame, ArraysThatWouldWaitAreWalkedAfterTheOthers)
{
    // The scope makes this context current, so the walk defers waits and _enumPairs sees
    // currentDefersWaits().
    cimple::SMIS_RequestContext context;
    cimple::SMIS_RequestContext::Scope scope(context);
    Scripted_Map_Provider p;
    p.deferOn = A;
    Held_List list;
    ASSERT_EQ(p.run(list), 0);
    // A is walked deferring and notes a deferral; B follows; A is walked once more without
    // deferral. A/1, collected before the deferral was noted, is not delivered from that first
    // pass, so B's associations come first.
    EXPECT_EQ(p.visited, (std::vector<std::string>{A + std::string("*"), B + std::string("*"), A}));
    EXPECT_EQ(managed(list), (std::vector<std::string>{"10.0.0.2/1", "10.0.0.2/2", "10.0.0.1/1", "10.0.0.1/2"}));
}

TEST_F(AssociationMapFrame, FailingArrayOrFirstPassDeliversNothingOfItsOwn)
{
    Scripted_Map_Provider p;
    p.failOn = B;
    Held_List list;
    // B fails after B/1: A's associations are delivered, B's collected B/1 is not, and the run
    // returns 70.
    EXPECT_EQ(p.run(list), 70);
    EXPECT_EQ(managed(list), (std::vector<std::string>{"10.0.0.1/1", "10.0.0.1/2"}));
    // Running again without failOn gives exactly four, so B/1 from the failed run was not kept.
    p.failOn.clear();
    list.clear();
    ASSERT_EQ(p.run(list), 0);
    EXPECT_EQ(list.size(), 4u) << "nothing of the failed array is left for a later enumeration";

    // The pass adds "fixed" before any array: 1 + 2 for A + 2 for B = 5.
    Scripted_Map_Provider first([](Association_Map_Frame& f) {
        Scripted_Map_Provider::pair(f, "fixed");
        return true;
    });
    list.clear();
    ASSERT_EQ(first.run(list), 0);
    EXPECT_EQ(managed(list).front(), "fixed") << "the storage-independent pass comes first";
    EXPECT_EQ(list.size(), 5u);

    // A first pass that fails delivers even what it collected, and stops the run before any array
    // (visited stays empty).
    Scripted_Map_Provider failing([](Association_Map_Frame& f) {
        Scripted_Map_Provider::pair(f, "fixed");
        return false;
    });
    list.clear();
    EXPECT_EQ(failing.run(list), 70);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(failing.visited.empty());
}

TEST_F(AssociationMapFrame, PassOfNoArrayAloneAndAssociationsThatCouldNotBeMade)
{
    // With NONE only the pass runs. add<T>(managed, stats) makes the association from the two
    // ends.
    Scripted_Map_Provider alone(
        [](Association_Map_Frame& f) {
            f.add<cimple::CIM_ElementStatisticalData>(end("fixed"), end("fixeds"));
            return true;
        },
        Association_Map_Frame::Array_Walk::NONE);
    Held_List list;
    ASSERT_EQ(alone.run(list), 0);
    EXPECT_EQ(managed(list), (std::vector<std::string>{"fixed"}));
    EXPECT_TRUE(alone.visited.empty()) << "no array is walked";

    // B adds a null association after B/1; that fails B just as failOn would, while A's two are
    // still delivered.
    Scripted_Map_Provider unmade;
    unmade.unmadeOn = B;
    list.clear();
    EXPECT_EQ(unmade.run(list), 70) << "an association that could not be made fails its array";
    EXPECT_EQ(managed(list), (std::vector<std::string>{"10.0.0.1/1", "10.0.0.1/2"}));
}

// Disk extents run a builder of their own pairs (and of one pair that does
// not hold them), volumes are paired by the independent pass alone, and no
// other class is an end.
class Routed_Map_Provider : public Scripted_Map_Provider {
public:
    // The independent pass pairs two volumes. ROUTES sends disk extents to extentPairs; volumes
    // have a row without a builder.
    Routed_Map_Provider() : Scripted_Map_Provider(volumes) { routeSources(ROUTES); }

    std::vector<std::string> routed;

private:
    // Unlike the volumes made in Twice_Provider, these carry their own class name as
    // CreationClassName.
    static cimple::Instance* volume(const char* id)
    {
        auto* v = cimple::VELDARO_StorageVolume::create();
        v->SystemCreationClassName.set("S");
        v->SystemName.set("N");
        v->CreationClassName.set("VELDARO_StorageVolume");
        v->DeviceID.set(id);
        return v;
    }
    static bool volumes(Association_Map_Frame& f)
    {
        f.add<cimple::CIM_ElementStatisticalData>(volume("fixed"), volume("fixeds"));
        return true;
    }
    // Records the array it runs on, pairs a copy of the source with a "stats" end, and adds one
    // "other" pair that does not refer to the source, which the references request must filter
    // out.
    static bool extentPairs(Association_Map_Frame& f, const cimple::Instance* source)
    {
        static_cast<Routed_Map_Provider&>(f).routed.push_back(f.storage().c_str());
        f.add<cimple::CIM_ElementStatisticalData>(cimple::clone(source), end("stats"));
        pair(f, "other");
        return true;
    }
    static constexpr Source_Route ROUTES[] = {
        {&cimple::VELDARO_DiskExtent::static_meta_class, extentPairs},
        {&cimple::VELDARO_StorageVolume::static_meta_class, nullptr},
    };
};

// Setting SystemName to a configured address makes the source name its own array. The same element
// is returned so that it can be wrapped at once.
cimple::Instance* onArray(cimple::Instance* element, const char* address)
{
    static_cast<cimple::VELDARO_DiskExtent*>(element)->SystemName.set(address);
    return element;
}

TEST_F(AssociationMapFrame, PerSourceRowsRunInPlaceOfTheWholePass)
{
    Routed_Map_Provider p;
    Held_List list;
    const std::unique_ptr<cimple::Instance, assoc_test::Owned_Deleter> extent(onArray(end("x"), B));
    // Extent x on B: only B's row runs. Neither "other" nor the independent volume refers to x, so
    // one association is delivered.
    ASSERT_EQ(p.referencesOf(extent.get(), list), 0);
    EXPECT_EQ(managed(list), (std::vector<std::string>{"x"})) << "only what refers to the source is handed over";
    EXPECT_EQ(p.routed, (std::vector<std::string>{B})) << "the row runs on the source's own array";
    EXPECT_TRUE(p.visited.empty()) << "the whole pass is not run";

    p.routed.clear();
    list.clear();
    // end("y") has SystemName "N", which names no configured array. Its row therefore runs on A
    // and on B (NO_TABLE has no table), and each run adds one y association.
    const std::unique_ptr<cimple::Instance, assoc_test::Owned_Deleter> anywhere(end("y"));
    ASSERT_EQ(p.referencesOf(anywhere.get(), list), 0);
    EXPECT_EQ(managed(list), (std::vector<std::string>{"y", "y"})) << "a source naming no array: every array";
    EXPECT_EQ(p.routed, (std::vector<std::string>{A, B}));

    p.routed.clear();
    list.clear();
    // A volume with SystemName A does not match the pass's volume, whose SystemName is "N". Its
    // row has no builder, so no array is touched.
    auto* v = cimple::VELDARO_StorageVolume::create();
    v->SystemCreationClassName.set("S");
    v->SystemName.set(A);
    v->CreationClassName.set("VELDARO_StorageVolume");
    v->DeviceID.set("fixed");
    const std::unique_ptr<cimple::Instance, assoc_test::Owned_Deleter> volume(v);
    ASSERT_EQ(p.referencesOf(volume.get(), list), 0);
    EXPECT_EQ(list.size(), 0u) << "the independent pass's volume is a volume of no array";
    EXPECT_TRUE(p.routed.empty() && p.visited.empty()) << "a row without pairs walks no array";
    // With SystemName "N" the keys equal the pass's managed volume, so its association is
    // delivered.
    v->SystemName.set("N");
    ASSERT_EQ(p.referencesOf(volume.get(), list), 0);
    EXPECT_EQ(list.size(), 1u) << "the independent pass still runs for a routed source";

    list.clear();
    // VELDARO_FCPort has no row in ROUTES, so neither the pass nor any array runs.
    auto* port = cimple::VELDARO_FCPort::create();
    port->SystemName.set(A);
    port->DeviceID.set("x");
    const std::unique_ptr<cimple::Instance, assoc_test::Owned_Deleter> other(port);
    ASSERT_EQ(p.referencesOf(other.get(), list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(p.routed.empty() && p.visited.empty()) << "a class no row names runs no pass";

    list.clear();
    // Enumeration ignores the routes: "fixed" + two from A + two from B = 5.
    ASSERT_EQ(p.run(list), 0);
    EXPECT_EQ(list.size(), 5u) << "enumeration still runs the whole pass";
}

// Collects copies of two ends it keeps, both with a property beside their
// keys (ElementName).
class Copying_Map_Provider : public Association_Map_Frame {
public:
    // Both ends carry ElementName and the name space "root/x", so a copy shows whether more than
    // the keys was kept.
    Copying_Map_Provider()
        : Association_Map_Frame(&cimple::CIM_ElementStatisticalData::static_meta_class),
          _managed(named(end("m"))),
          _stats(named(end("s")))
    {
    }

    cimple::Enum_Instances_Status run(Held_List& out)
    {
        cimple::Enum_Instances_Handler<cimple::Instance> h(assoc_test::keep_owned, &out);
        return enumerate(&h);
    }
    cimple::Enum_References_Status referencesOf(const cimple::Instance* source, Held_List& out)
    {
        cimple::Enum_References_Handler<cimple::Instance> h(
            [](cimple::Instance* i, cimple::Enum_References_Status, void* list) {
                return assoc_test::keep_owned(i, cimple::ENUM_INSTANCES_OK, list);
            },
            &out);
        return references(source, "", &h);
    }
    const cimple::Instance* managedEnd() const { return _managed.get(); }

protected:
    // Copies the provider's own ends on each array walked (A and B), so a run collects two
    // associations, and the kept ends remain owned here.
    bool _enumPairs() override
    {
        addClones<cimple::CIM_ElementStatisticalData>(_managed.get(), _stats.get());
        return true;
    }

private:
    static cimple::Instance* named(cimple::Instance* e)
    {
        static_cast<cimple::VELDARO_DiskExtent*>(e)->ElementName.set("whole");
        e->__name_space = "root/x";
        return e;
    }

    std::unique_ptr<cimple::Instance, assoc_test::Owned_Deleter> _managed;
    std::unique_ptr<cimple::Instance, assoc_test::Owned_Deleter> _stats;
};

// Both ends of each collected association, as (DeviceID, ElementName present, name space).
std::vector<std::string> endsOf(const Held_List& list)
{
    // For each association, the ManagedElement end and then the Stats end, as "<DeviceID>
    // keys|whole <name space>".
    std::vector<std::string> out;
    for (const auto& a : list)
        for (const char* role : {"ManagedElement", "Stats"}) {
            const auto* e = static_cast<const cimple::VELDARO_DiskExtent*>(assoc_test::end(a.get(), role));
            out.push_back(assoc_test::text(e, "DeviceID") + (e->ElementName.null ? " keys" : " whole") + " " +
                          e->__name_space.c_str());
        }
    return out;
}

// An enumeration writes the ends as references only: it keeps their keys
// (and name space). Associators take the far ends of a source's references
// or of an enumeration under a whole-ends scope: those keep every property.
TEST_F(AssociationMapFrame, EndsAreCopiedByKeysWhileEnumeratingAndWholeForReferencesOrWholeEndScopes)
{
    Copying_Map_Provider p;
    const std::vector<std::string> keys{"m keys root/x", "s keys root/x"};
    const std::vector<std::string> whole{"m whole root/x", "s whole root/x"};

    Held_List list;
    ASSERT_EQ(p.run(list), 0);
    ASSERT_EQ(list.size(), 2u) << "one association per array";
    // A plain enumeration leaves ElementName null, but keeps the name space.
    EXPECT_EQ(endsOf(list), (std::vector<std::string>{keys[0], keys[1], keys[0], keys[1]}));

    list.clear();
    {
        // The braces end the scope before the later runs.
        cimple::Whole_Ends_Scope scope;
        ASSERT_EQ(p.run(list), 0);
    }
    EXPECT_EQ(endsOf(list), (std::vector<std::string>{whole[0], whole[1], whole[0], whole[1]}));

    list.clear();
    // Both associations refer to the managed end, and references keep every property of both ends.
    ASSERT_EQ(p.referencesOf(p.managedEnd(), list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(endsOf(list), (std::vector<std::string>{whole[0], whole[1], whole[0], whole[1]}));

    list.clear();
    // Outside the scope, the copies again carry only the keys.
    ASSERT_EQ(p.run(list), 0);
    EXPECT_EQ(endsOf(list).front(), keys[0]) << "the scope ended with its request";
}

}  // namespace
