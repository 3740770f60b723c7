// The rules of the instance provider frame that the extent classes do not
// reach: keys that carry the array address behind "_", the stop of an
// enumeration at a failing array or for a client that left, and the list
// and locked list shapes.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <string>
#include <vector>

#include "CMTBuilder.h"
#include "Instance_Provider_Frame.h"
#include "SMIS_CMTAccess.h"
#include "SMIS_FirstReading.h"
#include "SMIS_RequestContext.h"
#include "TempInstallDir.h"
#include "VELDARO_RAIDStoragePool.h"
#include "ViewProbe.h"

using cimple::Instance_Provider_Frame;
using cimple::String;
using cimple::VELDARO_RAIDStoragePool;
using Pool = VELDARO_RAIDStoragePool;

namespace {

constexpr const char* A = "10.0.0.1";
constexpr const char* B = "10.0.0.2";
constexpr const char* C = "10.0.0.3";

// Collects what the frame hands over.
struct Collecting_Handler : cimple::Enum_Instances_Handler<Pool> {
    static bool collect(cimple::Instance* instance, cimple::Enum_Instances_Status, void* data)
    {
        if (instance)
            static_cast<std::vector<Pool*>*>(data)->push_back(static_cast<Pool*>(instance));
        return true;
    }
    std::vector<Pool*> got;
    Collecting_Handler() : cimple::Enum_Instances_Handler<Pool>(collect, &got) {}
    ~Collecting_Handler()
    {
        for (Pool* p : got)
            cimple::destroy(p);
    }
    std::vector<std::string> ids() const
    {
        std::vector<std::string> out;
        for (Pool* p : got)
            out.push_back(p->InstanceID.value.c_str());
        return out;
    }
};

Pool* pool(const std::string& id)
{
    Pool* p = Instance_Provider_Frame::newInstance<Pool>();
    p->InstanceID.set(id.c_str());
    return p;
}

// What the traits saw, and what they answer.
struct Script {
    std::vector<std::string> getAddresses;
    std::vector<std::string> enumAddresses;
    std::string failingAddress;
    std::vector<std::string> builderAddresses;
    // This array's build meets a deferral, while the request defers waits,
    // before its instance numbered deferAt; it builds `instances` of them.
    std::string deferredAddress;
    int deferAt = 0;
    int instances = 1;
};
Script script;

// The address as the traits saw it: "*" after it while waits were deferred.
std::string seen(const std::string& address)
{
    return address + (cimple::SMIS_RequestContext::currentDefersWaits() ? "*" : "");
}

// The build's deferral point: what an exchange that would wait does.
void maybeDefer(const std::string& address, int at)
{
    if (address == script.deferredAddress && at == script.deferAt && cimple::SMIS_RequestContext::currentDefersWaits())
        cimple::SMIS_RequestContext::noteCurrentDeferred(address);
}

// An indexed pair keyed by InstanceID "VELDARO:RSP<n>_<address>".
struct Pool_Frame {
    using Model = Pool;
    static bool storage(const Model* model, String& address)
    {
        return Instance_Provider_Frame::storageFromKeySuffix(model->InstanceID, address);
    }
    static int getOne(const String& address, const cimple::VELDARO_RefTable&, const Model* model, Model*& instance)
    {
        script.getAddresses.push_back(address.c_str());
        instance = pool(model->InstanceID.value.c_str());
        return 0;
    }
    static int enumAll(const String& address, const cimple::VELDARO_RefTable&,
                       cimple::Enum_Instances_Handler<Model>* handler)
    {
        script.enumAddresses.push_back(seen(address.c_str()));
        for (int i = 0; i < script.instances; ++i) {
            maybeDefer(address.c_str(), i);
            Instance_Provider_Frame::deliver(handler, pool(std::string("VELDARO:RSP") + std::to_string(i + 10001).substr(1) +
                                                           "_" + address.c_str()));
        }
        return script.failingAddress == address.c_str() ? 1 : 0;
    }
};

// A list pair: builds two pools per array; the failing array answers 1, an
// array without a table 2.
struct Pool_List_Builder {
    explicit Pool_List_Builder(const String& a) : address(a.c_str()) {}
    ~Pool_List_Builder() { Instance_Provider_Frame::destroyAll(list); }
    std::string address;
    cimple::Array<Pool*> list;
};
struct Pool_List_Frame {
    using Model = Pool;
    using Builder = Pool_List_Builder;
    static int build(Builder& b)
    {
        script.builderAddresses.push_back(seen(b.address));
        maybeDefer(b.address, 0);
        if (b.address == script.failingAddress)
            return 1;
        if (b.address == A)
            return 2;
        for (const char* n : {"1", "2"})
            b.list.append(pool(std::string("VELDARO:RSP000") + n + "_" + b.address));
        return 0;
    }
    static cimple::Array<Pool*>& list(Builder& b) { return b.list; }
};

struct Pool_Locked_Builder {
    Pool_Locked_Builder() = default;
    ~Pool_Locked_Builder() { Instance_Provider_Frame::destroyAll(list); }
    cimple::Mutex mutex;
    cimple::Array<Pool*> list;
};
struct Pool_Locked_Frame {
    using Model = Pool;
    using Builder = Pool_Locked_Builder;
    static cimple::Mutex& mutex(Builder& b) { return b.mutex; }
    static int build(Builder& b)
    {
        b.list.append(pool("VELDARO:RSP0001"));
        b.list.append(pool("VELDARO:RSP0002"));
        return 0;
    }
    static cimple::Array<Pool*>& list(Builder& b) { return b.list; }
};

class InstanceProviderFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        cimple::SMIS_CMTAccess::destroy();
        script = Script();
        for (const char* address : {A, B, C}) {
            smis::test::CMTBuilder b;
            b.maxCounts({.olu = 2, .slu = 2, .rlu = 2, .dlu = 2, .mlu = 2});
            b.installCmf(address);
        }
        dir.writeEnv({std::string("StorageIP=") + A, std::string("StorageIP=") + B, std::string("StorageIP=") + C});
    }
    void TearDown() override { cimple::SMIS_CMTAccess::destroy(); }

    smis::test::TempInstallDir dir;
};

TEST_F(InstanceProviderFrame, GetTakesTheArrayBehindTheLastUnderscore)
{
    Pool* model = pool("VELDARO:RSP0001_10.0.0.2");
    Pool* got = nullptr;
    EXPECT_EQ(Instance_Provider_Frame::indexedGet<Pool_Frame>(model, got), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(script.getAddresses, (std::vector<std::string>{B}));
    cimple::destroy(got);

    // No "_", an address that is not configured, or no key: 60 before any
    // table view is opened.
    for (const char* id : {"VELDARO:RSP0001", "VELDARO:RSP0001_10.0.0.5", "VELDARO:RSP0001_", "_10.0.0.1x"}) {
        model->InstanceID.set(id);
        int status = -1;
        EXPECT_TRUE(smis::test::answersWithoutView(
            {A, B, C}, [&] { status = Instance_Provider_Frame::indexedGet<Pool_Frame>(model, got); }))
            << id;
        EXPECT_EQ(status, 60) << id;
        EXPECT_EQ(got, nullptr);
    }
    model->InstanceID.clear();
    EXPECT_EQ(Instance_Provider_Frame::indexedGet<Pool_Frame>(model, got), 60);
    EXPECT_EQ(script.getAddresses.size(), 1u);
    cimple::destroy(model);
}

TEST_F(InstanceProviderFrame, IndexedEnumerationStopsAtTheFailingArray)
{
    {
        Collecting_Handler handler;
        EXPECT_EQ(Instance_Provider_Frame::indexedEnum<Pool_Frame>(nullptr, &handler), 0);
        EXPECT_EQ(handler.got.size(), 3u);
    }
    script = Script();
    script.failingAddress = B;
    Collecting_Handler handler;
    EXPECT_EQ(Instance_Provider_Frame::indexedEnum<Pool_Frame>(nullptr, &handler), 70);
    EXPECT_EQ(script.enumAddresses, (std::vector<std::string>{A, B})) << "the third array is not read";
    EXPECT_EQ(handler.ids(), (std::vector<std::string>{"VELDARO:RSP0001_10.0.0.1", "VELDARO:RSP0001_10.0.0.2"}))
        << "what was delivered before the failure stays delivered";
}

// Within a request, an array whose build met a deferral (an exchange that
// would have waited) is built again after the others, waiting then as it
// needs; nothing of its first build is handed on. Outside a request, and
// for an array that handed a whole stage on before the deferral point (it is
// then built in place), the arrays go in order.
TEST_F(InstanceProviderFrame, ArraysThatWouldWaitAreBuiltAfterTheOthers)
{
    const std::string a1 = std::string("VELDARO:RSP0001_") + A, b1 = std::string("VELDARO:RSP0001_") + B,
                      c1 = std::string("VELDARO:RSP0001_") + C;
    const struct {
        bool request;
        std::vector<std::string> walked;
        std::vector<std::string> ids;
    } cases[] = {
        {true, {A + std::string("*"), B + std::string("*"), C + std::string("*"), A}, {b1, c1, a1}},
        {false, {A, B, C}, {a1, b1, c1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request ? "request" : "no request");
        script = Script();
        script.deferredAddress = A;
        std::optional<cimple::SMIS_RequestContext> context;
        std::optional<cimple::SMIS_RequestContext::Scope> scope;
        if (c.request)
            scope.emplace(context.emplace());
        Collecting_Handler handler;
        EXPECT_EQ(Instance_Provider_Frame::indexedEnum<Pool_Frame>(nullptr, &handler), 0);
        EXPECT_EQ(script.enumAddresses, c.walked);
        EXPECT_EQ(handler.ids(), c.ids);
        EXPECT_FALSE(cimple::SMIS_RequestContext::currentDefersWaits()) << "the walk's deferral ends with it";

        // The list shape (array A has no table there).
        script.builderAddresses.clear();
        script.deferredAddress = B;
        Collecting_Handler listed;
        EXPECT_EQ(Instance_Provider_Frame::listEnum<Pool_List_Frame>(nullptr, &listed), 0);
        const std::vector<std::string> order =
            c.request ? std::vector<std::string>{C, B} : std::vector<std::string>{B, C};
        std::vector<std::string> ids;
        for (const std::string& address : order)
            for (const char* n : {"1", "2"})
                ids.push_back(std::string("VELDARO:RSP000") + n + "_" + address);
        EXPECT_EQ(listed.ids(), ids);
        EXPECT_EQ(script.builderAddresses.size(), c.request ? 4u : 3u);
    }

    // A deferral past a whole stage of instances: the array was handed on
    // as it was built and is finished in place, nothing dropped or repeated.
    script = Script();
    script.deferredAddress = A;
    script.instances = 150;
    script.deferAt = 120;
    cimple::SMIS_RequestContext context;
    cimple::SMIS_RequestContext::Scope scope(context);
    Collecting_Handler handler;
    EXPECT_EQ(Instance_Provider_Frame::indexedEnum<Pool_Frame>(nullptr, &handler), 0);
    EXPECT_EQ(script.enumAddresses, (std::vector<std::string>{A + std::string("*"), B + std::string("*"),
                                                               C + std::string("*")}));
    ASSERT_EQ(handler.got.size(), 450u);
    EXPECT_EQ(handler.ids()[149], std::string("VELDARO:RSP0150_") + A);
    EXPECT_EQ(handler.ids()[150], b1);
    EXPECT_EQ(context.deferrals(), 0u);
}

// An array configured but not read yet is not absent: a walk waits for its
// first reading and builds it, and when the request's budget for waits on
// arrays ends first, the enumeration and a get of that array fail naming
// it. An array whose reading is not pending and has no table is skipped.
TEST_F(InstanceProviderFrame, AnArrayWhoseFirstReadingIsPendingIsWaitedForNotSkipped)
{
    using cimple::SMIS_FirstReading;
    using cimple::SMIS_RequestContext;
    constexpr const char* D = "10.0.0.4";
    // D comes first: the walk builds the arrays it can answer at once before
    // it waits for D.
    dir.writeEnv({std::string("StorageIP=") + D, std::string("StorageIP=") + A, std::string("StorageIP=") + B,
                  std::string("StorageIP=") + C});
    struct Case {
        const char* what;
        bool pending;
        bool readMeanwhile;
        std::chrono::seconds budget; // the request's, for waits on arrays
        int status;
        std::size_t delivered;
        const char* unread;
    };
    const Case cases[] = {
        {"no reading pending: skipped", false, false, std::chrono::seconds(60), 0, 3, ""},
        {"read during the wait", true, true, std::chrono::seconds(60), 0, 4, ""},
        {"not read within the budget", true, false, std::chrono::seconds(0), 70, 3, D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cimple::SMIS_CMTAccess::destroy(); // D without a table again
        script = Script();
        if (c.pending)
            SMIS_FirstReading::begin({D});
        SMIS_RequestContext context;
        SMIS_RequestContext::Scope scope(context);
        context.channelWaitDeadline(c.budget);
        std::thread reader([&] {
            if (!c.readMeanwhile)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            smis::test::CMTBuilder b;
            b.maxCounts({.olu = 2, .slu = 2, .rlu = 2, .dlu = 2, .mlu = 2});
            cimple::SMIS_CMTAccess::getInstance()->SetCurrentCMT(
                D, std::shared_ptr<const CMM_CMT_GLOBAL_VAL_ELEM>(b.block()),
                std::shared_ptr<const cnfg_config_mgmt_table>(b.image()));
            SMIS_FirstReading::settle(D);
        });
        Collecting_Handler handler;
        EXPECT_EQ(Instance_Provider_Frame::indexedEnum<Pool_Frame>(nullptr, &handler), c.status);
        reader.join();
        EXPECT_EQ(handler.got.size(), c.delivered);
        if (c.readMeanwhile) {
            EXPECT_EQ(handler.ids().back(), std::string("VELDARO:RSP0001_") + D);
        }
        EXPECT_EQ(context.notReadYet(), c.unread);
        if (*c.unread) {
            Pool* model = pool(std::string("VELDARO:RSP0001_") + D);
            Pool* got = nullptr;
            EXPECT_EQ(Instance_Provider_Frame::indexedGet<Pool_Frame>(model, got), 60);
            EXPECT_EQ(got, nullptr);
            cimple::destroy(model);
        }
        SMIS_FirstReading::settleAll();
    }
}

// An enumeration whose client has left reads no array and builds no entry.
TEST_F(InstanceProviderFrame, EnumerationsForAClientThatLeftBuildNothing)
{
    cimple::SMIS_RequestContext context;
    cimple::SMIS_RequestContext::Scope scope(context);
    context.clientLeft();
    Collecting_Handler handler;
    EXPECT_EQ(Instance_Provider_Frame::indexedEnum<Pool_Frame>(nullptr, &handler), 70);
    EXPECT_EQ(Instance_Provider_Frame::listEnum<Pool_List_Frame>(nullptr, &handler), 70);
    int built = 0;
    EXPECT_EQ(Instance_Provider_Frame::enumIndexes<Pool>(3, &handler,
                                                         [&](int, Pool*&) {
                                                             ++built;
                                                             return 0;
                                                         }),
              Instance_Provider_Frame::BUILD_ERROR);
    EXPECT_TRUE(script.enumAddresses.empty());
    EXPECT_TRUE(script.builderAddresses.empty());
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(handler.got.empty());
}

// A walk over a kept list of entries builds those below the count, in the
// list's order, stops at the first failing one, and walks every entry
// when no list could be made.
TEST_F(InstanceProviderFrame, EntryWalksBuildTheListedEntriesOrEveryOneWithoutAList)
{
    const struct {
        std::optional<std::vector<int>> entries;
        int failing;
        int result;
        std::vector<int> built;
    } cases[] = {
        {std::vector<int>{1, 4, 9, 2}, -1, 0, {1, 4, 2}},
        {std::vector<int>{}, -1, 0, {}},
        {std::vector<int>{3, 4, 5}, 4, Instance_Provider_Frame::BUILD_ERROR, {3, 4}},
        {std::nullopt, -1, 0, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        std::vector<int> built;
        Collecting_Handler handler;
        EXPECT_EQ(Instance_Provider_Frame::enumEntries<Pool>(c.entries ? &*c.entries : nullptr, 6, &handler,
                                                             [&](int entry, Pool*&) {
                                                                 built.push_back(entry);
                                                                 return entry == c.failing ? 1 : 0;
                                                             }),
                  c.result);
        EXPECT_EQ(built, c.built);
    }
}

TEST_F(InstanceProviderFrame, ListPair)
{
    {
        Collecting_Handler handler;
        EXPECT_EQ(Instance_Provider_Frame::listEnum<Pool_List_Frame>(nullptr, &handler), 0);
        EXPECT_EQ(handler.ids(), (std::vector<std::string>{"VELDARO:RSP0001_10.0.0.2", "VELDARO:RSP0002_10.0.0.2",
                                                           "VELDARO:RSP0001_10.0.0.3", "VELDARO:RSP0002_10.0.0.3"}))
            << "the array whose build answers 2 delivers nothing";
    }
    Pool* model = pool("VELDARO:RSP0002_10.0.0.3");
    Pool* got = nullptr;
    EXPECT_EQ(Instance_Provider_Frame::listGet<Pool_List_Frame>(model, got), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->InstanceID.value.c_str(), "VELDARO:RSP0002_10.0.0.3");
    cimple::destroy(got);

    script = Script();
    script.failingAddress = B;
    EXPECT_EQ(Instance_Provider_Frame::listGet<Pool_List_Frame>(model, got), 0) << "an array the key does not name is not built, failing or not";
    cimple::destroy(got);
    Collecting_Handler handler;
    EXPECT_EQ(Instance_Provider_Frame::listEnum<Pool_List_Frame>(nullptr, &handler), 70);
    EXPECT_EQ(script.builderAddresses, (std::vector<std::string>{C, A, B}))
        << "get builds only the array its key names; the enumeration ends at the failing array";

    model->InstanceID.set("VELDARO:RSP0009_10.0.0.3");
    EXPECT_EQ(Instance_Provider_Frame::listGet<Pool_List_Frame>(model, got), 60);
    EXPECT_EQ(got, nullptr);
    cimple::destroy(model);
}

TEST_F(InstanceProviderFrame, LockedListPair)
{
    Collecting_Handler handler;
    EXPECT_EQ(Instance_Provider_Frame::lockedListEnum<Pool_Locked_Frame>(nullptr, &handler), 0);
    EXPECT_EQ(handler.ids(), (std::vector<std::string>{"VELDARO:RSP0001", "VELDARO:RSP0002"}));
    Pool* model = pool("VELDARO:RSP0002");
    Pool* got = nullptr;
    EXPECT_EQ(Instance_Provider_Frame::lockedListGet<Pool_Locked_Frame>(model, got), 0);
    ASSERT_NE(got, nullptr);
    cimple::destroy(got);
    model->InstanceID.set("VELDARO:RSP0003");
    EXPECT_EQ(Instance_Provider_Frame::lockedListGet<Pool_Locked_Frame>(model, got), 60);
    cimple::destroy(model);
}

TEST_F(InstanceProviderFrame, NoArrayConfigured)
{
    dir.writeEnv({});
    Collecting_Handler handler;
    EXPECT_EQ(Instance_Provider_Frame::indexedEnum<Pool_Frame>(nullptr, &handler), 0);
    EXPECT_EQ(Instance_Provider_Frame::listEnum<Pool_List_Frame>(nullptr, &handler), 0);
    EXPECT_TRUE(handler.got.empty());
    Pool* model = pool("VELDARO:RSP0001_10.0.0.1");
    Pool* got = nullptr;
    EXPECT_EQ(Instance_Provider_Frame::indexedGet<Pool_Frame>(model, got), 60);
    EXPECT_EQ(Instance_Provider_Frame::listGet<Pool_List_Frame>(model, got), 60);
    cimple::destroy(model);
}

}  // namespace
