// The configuration methods against the simulator's "masking" scenario as
// several clients see them at once: readers of the array answer while a
// method waits for a slow array, concurrent methods on one array each get
// their own numbers and leave the served table equal to the array, and a
// reference that is not exactly one of the array's elements is refused
// before any command reaches the array.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Association_Provider_Frame.h"
#include "CIM_StorageSetting.h"
#include "Collected.h"
#include "Instance_Provider_Frame.h"
#include "MaskingArguments.h"
#include "NamedMutex.h"
#include "SMIS_MethodLock.h"
#include "SMIS_PollingService.h"
#include "SimulatedArrays.h"
#include "VELDARO_AffinityGroupController.h"
#include "VELDARO_ControllerConfigurationService_Provider.h"
#include "VELDARO_FreeExtent.h"
#include "VELDARO_LUNMappingController.h"
#include "VELDARO_PrimordialStoragePool.h"
#include "VELDARO_RAIDStoragePool.h"
#include "VELDARO_ReplicationService_Provider.h"
#include "VELDARO_StorageSynchronized.h"
#include "VELDARO_StorageConfigurationService_Provider.h"
#include "VELDARO_StorageHardwareID.h"
#include "VELDARO_StorageHardwareIDManagementService_Provider.h"
#include "VELDARO_StorageVolume_Provider.h"
#include "VELDARO_ThinProvisioningPool.h"

using namespace cimple;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* TARGET_PORT = "500000E0D0000100";  // port 0, host-affinity mode
// 0x100000 is 1,048,576 bytes, so 16 * MIB asks for 16 MiB volumes.
constexpr std::uint64_t MIB = 0x100000;

// Scenario traits for the base fixture: one simulated array running the "masking" scenario, with
// no extra arguments.
struct Masking_Scenario {
    static constexpr const char* scenario = "masking";
    static constexpr std::size_t arrays = 1;
    static std::vector<std::string> arguments() { return {}; }
};

using smis::test::accesses;
using smis::test::clear;
using smis::test::texts;

class ConfigurationMethods : public smis::test::Simulated_Arrays_Test<Masking_Scenario> {
protected:
    void SetUp() override
    {
        // When the base fixture failed fatally the simulator may not be up, so nothing else is set
        // up.
        Simulated_Arrays_Test::SetUp();
        if (HasFatalFailure())
            return;
        // The shortest time-out the configuration allows; every stall below
        // is released well before it.
        dir_->writeEnv({"StorageIP=" + address_ + "," + std::to_string(sim_->port(0)), "ConnectionTimeout=60"});
        // The three services are the method targets for every call below; TearDown destroys them.
        storage_ = newService<VELDARO_StorageConfigurationService>();
        controller_ = newService<VELDARO_ControllerConfigurationService>();
        hardware_ = newService<VELDARO_StorageHardwareIDManagementService>();
    }

    void TearDown() override
    {
        // Only services that were made are destroyed, since SetUp can return before creating them.
        for (Instance* i : {static_cast<Instance*>(storage_), static_cast<Instance*>(controller_),
                            static_cast<Instance*>(hardware_)})
            if (i)
                destroy(i);
        // The base TearDown runs last, after the instances it supports are gone.
        Simulated_Arrays_Test::TearDown();
    }

    // The reference carries only InstanceID, just as a client names a pool; the caller destroys
    // it.
    VELDARO_RAIDStoragePool* pool(const std::string& key) const
    {
        auto* p = Instance_Provider_Frame::newInstance<VELDARO_RAIDStoragePool>();
        p->InstanceID.set(key.c_str());
        return p;
    }
    // The key of RAID group 0's pool on this array, the only form the methods accept.
    std::string poolKey() const { return "VELDARO:RSP0000_" + address_; }

    // CreateOrModifyElementFromStoragePool, type 2: the return value; the
    // new volume in made (the caller destroys it).
    std::uint32_t create(const Instance* in, const std::string& name, CIM_LogicalElement*& made)
    {
        VELDARO_StorageConfigurationService_Provider provider;
        Property<String> n;
        n.set(name.c_str());
        Property<uint16> type;
        type.set(2);
        Property<uint64> size;
        size.set(16 * MIB);
        CIM_ConcreteJob* job = nullptr;
        made = nullptr;
        Property<uint32> rc;
        // Name, type 2 and 16 MiB go to the pool named by in; made receives the new element.
        provider.CreateOrModifyElementFromStoragePool(storage_, n, type, job, nullptr, size,
                                                      cast<const CIM_StoragePool*>(in), made, rc);
        // A null return value becomes 0xFFFFFFFF, which the lock test reads as "no return value".
        return rc.null ? 0xFFFFFFFFu : rc.value;
    }
    std::uint32_t returnToPool(const Instance* element)
    {
        VELDARO_StorageConfigurationService_Provider provider;
        CIM_ConcreteJob* job = nullptr;
        Property<uint32> rc;
        // The element is passed as given, so tests can hand in malformed references.
        provider.ReturnToStoragePool(storage_, job, cast<const CIM_LogicalElement*>(element), rc);
        return rc.null ? 0xFFFFFFFFu : rc.value;
    }
    // A new view on port 0 for the volume and the host.
    std::uint32_t expose(const std::string& volume, const std::string& host, Array<CIM_SCSIProtocolController*>& out)
    {
        VELDARO_ControllerConfigurationService_Provider provider;
        CIM_ConcreteJob* job = nullptr;
        Property<uint32> rc;
        // One volume, one host and the target port with no existing view: the method must make a
        // new one, which it returns in out.
        provider.ExposePaths(controller_, job, texts({volume}), texts({host}), texts({TARGET_PORT}), texts({}),
                             accesses(1), out, rc);
        return rc.null ? 0xFFFFFFFFu : rc.value;
    }
    std::uint32_t hide(const std::string& volume, Array<CIM_SCSIProtocolController*>& view)
    {
        VELDARO_ControllerConfigurationService_Provider provider;
        CIM_ConcreteJob* job = nullptr;
        Property<uint32> rc;
        // Only the volume and the views to hide it from are given; the hosts and ports lists stay
        // empty.
        provider.HidePaths(controller_, job, texts({volume}), texts({}), texts({}), view, rc);
        return rc.null ? 0xFFFFFFFFu : rc.value;
    }

    // The published name of one of the array's volumes.
    std::string someVolumeName() const
    {
        smis::test::Collected<VELDARO_StorageVolume> all;
        EXPECT_EQ(VELDARO_StorageVolume_Provider().enum_instances(nullptr, &all), ENUM_INSTANCES_OK);
        // An empty string when nothing is enumerated; callers assert it is not empty.
        return all.got.empty() ? std::string() : std::string(all.got[0]->Name.value.c_str());
    }

    // Commands array 0 received through its command line, as logged by the simulator; an empty log
    // proves a method sent nothing.
    nlohmann::json commandLines() const { return sim_->control({{"op", "cli_log"}, {"array", 0}})["lines"]; }
    // Clearing before each case lets its check see only that case's commands.
    void clearCommandLines() const { sim_->control({{"op", "cli_clear_log"}}); }

    static const VELDARO_StorageVolume* asVolume(const CIM_LogicalElement* e)
    {
        // Casts through Instance, the common base of both types.
        return static_cast<const VELDARO_StorageVolume*>(static_cast<const Instance*>(e));
    }

    VELDARO_StorageConfigurationService* storage_ = nullptr;
    VELDARO_ControllerConfigurationService* controller_ = nullptr;
    VELDARO_StorageHardwareIDManagementService* hardware_ = nullptr;
};

// How long one GetInstance and one EnumerateInstances of the array's
// volumes take.
Clock::duration probe(const VELDARO_StorageVolume* model)
{
    // Times a single get and a full enumeration together, so the result shows whether either was
    // held behind the running method.
    const auto start = Clock::now();
    VELDARO_StorageVolume_Provider provider;
    VELDARO_StorageVolume* got = nullptr;
    EXPECT_EQ(provider.get_instance(model, got), GET_INSTANCE_OK);
    if (got)
        destroy(got);
    smis::test::Collected<VELDARO_StorageVolume> all;
    EXPECT_EQ(provider.enum_instances(nullptr, &all), ENUM_INSTANCES_OK);
    EXPECT_FALSE(all.got.empty());
    return Clock::now() - start;
}

TEST_F(ConfigurationMethods, ReadersAnswerWhileAMethodWaitsForTheArray)
{
    // before owns the enumerated volumes for the whole test; model points into it.
    smis::test::Collected<VELDARO_StorageVolume> before;
    ASSERT_EQ(VELDARO_StorageVolume_Provider().enum_instances(nullptr, &before), ENUM_INSTANCES_OK);
    ASSERT_FALSE(before.got.empty());
    const VELDARO_StorageVolume* model = before.got[0];

    struct Case {
        const char* what;
        nlohmann::json arm;    // control request that makes the array slow
        nlohmann::json lift;   // control request that ends it
        std::uint32_t rc;      // the method's answer once the array is back
        bool waitsForLift;     // the method cannot end before the lift
    };
    // The command line stalls in the command itself; the binary channel in
    // the pre-check's refresh, which gives up when the array closes the
    // connection (at the lift); a refused connection is tried again until
    // the time-out, so the method goes on once the array listens again.
    const Case cases[] = {
        {"command line silent",
         {{"op", "cli_fault"}, {"array", 0}, {"command", "create volume"}, {"stall", 50}},
         {{"op", "cli_clear_faults"}, {"array", 0}}, 0, true},
        {"binary channel silent during the pre-check",
         {{"op", "fault"}, {"array", 0}, {"kind", "stall"}, {"seconds", 60}, {"count", 1}},
         {{"op", "clear_faults"}, {"array", 0}}, 0x8030, true},
        {"array refusing connections",
         {{"op", "fault"}, {"array", 0}, {"kind", "refuse"}},
         {{"op", "clear_faults"}, {"array", 0}}, 0, true},
    };
    // Each case arms a fault, starts a create, probes readers during the stall, lifts the fault,
    // then checks the method's answer and the array's recovery.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sim_->control(c.arm)["ok"].get<bool>());
        VELDARO_RAIDStoragePool* in = pool(poolKey());
        CIM_LogicalElement* made = nullptr;
        // The method runs on its own thread. Each case's name is distinct ("SLOWc", "SLOWb",
        // "SLOWa" from the first letter of what), so leftovers of one case cannot clash with the
        // next.
        auto method = std::async(std::launch::async, [&] { return create(in, std::string("SLOW") + c.what[0], made); });
        // The pause lets the method reach the array and stall before the first probe.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Probing stops after 3 seconds or 100 probes, whichever comes first.
        const auto until = Clock::now() + std::chrono::seconds(3);
        int probes = 0;
        while (Clock::now() < until && probes < 100) {
            // A reader held by the method would wait for the lift, tens of seconds.
            EXPECT_LT(probe(model), std::chrono::seconds(5)) << "probe " << probes;
            ++probes;
        }
        // More than one probe must fit in the window; a reader blocked by the method would finish
        // none or one.
        EXPECT_GT(probes, 1);
        if (c.waitsForLift) {
            // A method still running after the probes proves the array stayed slow the whole time,
            // so the probes really ran during the stall.
            EXPECT_EQ(method.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
                << "the array was not slow for the whole probe";
        }
        ASSERT_TRUE(sim_->control(c.lift)["ok"].get<bool>());
        // Up to 60 seconds, matching the ConnectionTimeout written in SetUp.
        ASSERT_EQ(method.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(method.get(), c.rc);
        // A successful create is undone so the next case starts from the same volumes.
        if (c.rc == 0) {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(returnToPool(made), 0u);
        }
        if (made)
            destroy(made);
        // in is destroyed only after the method finished, since the async call reads it by
        // reference.
        destroy(in);
        // A silence leaves the array unavailable until an exchange succeeds:
        // the polling service's next refresh, made here.
        bool answered = false;
        // Up to 20 refreshes 250 ms apart (about 5 seconds) before the array counts as lost.
        for (int i = 0; i < 20 && !answered; ++i) {
            answered = SMIS_PollingService::getInstance()->getConfigManagementInfo(address_.c_str(), 0) == 0;
            if (!answered)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        ASSERT_TRUE(answered);
    }
}

TEST_F(ConfigurationMethods, ConcurrentClientsGetTheirOwnNumbersAndLeaveTheTableEqualToTheArray)
{
    // The group count is kept so the end can show every view made was removed again.
    constexpr int CLIENTS = 8;
    const std::size_t groupsBefore = sim_->model(0)["affinity_groups"].size();
    struct Outcome {
        std::vector<std::uint32_t> codes;
        std::string kept;  // DeviceID of the volume the client keeps
        std::string keptName, goneName;
    };
    std::vector<Outcome> outcomes(CLIENTS);
    std::vector<std::thread> clients;
    for (int t = 0; t < CLIENTS; ++t) {
        // t is captured by value and all else by reference. Each thread writes only outcomes[t],
        // and outcomes is sized before any thread starts, so no lock is needed.
        clients.emplace_back([&, t] {
            Outcome& o = outcomes[std::size_t(t)];
            VELDARO_RAIDStoragePool* in = pool(poolKey());
            CIM_LogicalElement* gone = nullptr;
            CIM_LogicalElement* kept = nullptr;
            o.goneName = "G" + std::to_string(t);
            o.keptName = "K" + std::to_string(t);
            // Every client runs five calls in order: create gone, create kept, expose gone, hide
            // it, return it. All five must answer 0.
            o.codes.push_back(create(in, o.goneName, gone));
            o.codes.push_back(create(in, o.keptName, kept));
            if (gone) {
                Array<CIM_SCSIProtocolController*> view;
                // A host per client, e.g. t = 3 gives "2000000000000C03", 16 characters and
                // distinct from the others.
                const std::string host = "2000000000000C0" + std::to_string(t);
                o.codes.push_back(expose(asVolume(gone)->Name.value.c_str(), host, view));
                // 0xFFFF stands in when the expose did not return exactly one view, so the
                // five-zero comparison fails.
                o.codes.push_back(view.size() == 1 ? hide(asVolume(gone)->Name.value.c_str(), view) : 0xFFFFu);
                clear(view);
                o.codes.push_back(returnToPool(gone));
                destroy(gone);
            }
            if (kept) {
                o.kept = asVolume(kept)->DeviceID.value.c_str();
                destroy(kept);
            }
            destroy(in);
        });
    }
    for (std::thread& c : clients)
        c.join();

    std::set<std::string> keptIds;
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.codes, (std::vector<std::uint32_t>{0, 0, 0, 0, 0}));
        // insert reports false for a DeviceID already seen, meaning two clients were handed the
        // same volume.
        EXPECT_TRUE(keptIds.insert(o.kept).second) << "two clients were answered volume " << o.kept;
    }

    // The array holds the kept volumes and none of the returned ones, no
    // view is left, and the served volumes are the array's, name for name.
    const nlohmann::json m = sim_->model(0);
    // Every view was hidden, so the array is back to its earlier number of groups.
    EXPECT_EQ(m["affinity_groups"].size(), groupsBefore);
    std::set<std::uint64_t> onArray;
    std::set<std::string> names;
    for (const auto& v : m["volumes"]) {
        onArray.insert(v["olun"].get<std::uint64_t>());
        names.insert(v.value("name", std::string()));
    }
    // A refresh first, so the served table reflects the array after all the clients.
    ASSERT_EQ(SMIS_PollingService::getInstance()->getConfigManagementInfo(address_.c_str(), 0), 0);
    smis::test::Collected<VELDARO_StorageVolume> served;
    ASSERT_EQ(VELDARO_StorageVolume_Provider().enum_instances(nullptr, &served), ENUM_INSTANCES_OK);
    std::set<std::uint64_t> inTable;
    for (const VELDARO_StorageVolume* v : served.got)
        inTable.insert(std::stoull(std::string(v->DeviceID.value.c_str()).substr(3)));
    EXPECT_EQ(inTable, onArray);
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(names.count(o.keptName), 1u) << o.keptName;
        EXPECT_EQ(names.count(o.goneName), 0u) << o.goneName;
    }
}

TEST_F(ConfigurationMethods, PoolKeysNotExactlyTheArraysAreRefusedWithNothingSent)
{
    const std::string a = address_;
    struct Case {
        const char* what;
        std::string key;
        const char* nameSpace;
    };
    // Only "RSP0000_" plus this array's address in the default name space names the pool. Each
    // case differs from it in exactly one way.
    const Case cases[] = {
        {"wider number", "VELDARO:RSP00000_" + a, ""},
        {"signed number", "VELDARO:RSP+000_" + a, ""},
        {"trailing text", "VELDARO:RSP0000x_" + a, ""},
        {"no address", "VELDARO:RSP0000", ""},
        {"another array's address", "VELDARO:RSP0000_10.9.9.9", ""},
        {"another name space", poolKey(), "interop"},
        {"a name space not served", poolKey(), "root/elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearCommandLines();
        VELDARO_RAIDStoragePool* in = pool(c.key);
        // Empty for the key cases, so only the key is wrong there.
        in->__name_space = c.nameSpace;
        CIM_LogicalElement* made = nullptr;
        // Every one is refused with 5 and makes no volume.
        EXPECT_EQ(create(in, "BAD", made), 5u);
        EXPECT_EQ(made, nullptr);
        if (made)
            destroy(made);
        destroy(in);
        EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
    }
    // A pool goal whose setting is another array's, or in another name space.
    for (const char* nameSpace : {"", "interop"}) {
        SCOPED_TRACE(std::string("goal ") + nameSpace);
        clearCommandLines();
        auto* goal = Instance_Provider_Frame::newInstance<CIM_StorageSetting>();
        // Each goal has exactly one fault: with no name space it names another array; in "interop"
        // it is this array's key in the wrong name space.
        goal->InstanceID.set(*nameSpace ? ("VELDARO:SS_RAID1_" + a).c_str() : "VELDARO:SS_RAID1_10.9.9.9");
        goal->__name_space = nameSpace;
        VELDARO_StorageConfigurationService_Provider provider;
        Property<String> name;
        name.set("BADPOOL");
        Property<uint64> size;
        size.set(0);
        CIM_ConcreteJob* job = nullptr;
        CIM_StoragePool* made = nullptr;
        Property<uint32> rc;
        provider.CreateOrModifyStoragePool(storage_, name, job, goal, size, Property<Array<String>>(),
                                           Property<Array<String>>(), made, rc);
        EXPECT_EQ(rc.value, 5u);
        EXPECT_EQ(made, nullptr);
        destroy(goal);
        EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
    }
    // The RAID group's exact key under another pool class names no pool of
    // the array: no volume is made in the group and the group stays.
    const auto keyed = [&](auto* other) -> Instance* {
        other->InstanceID.set(poolKey().c_str());
        return other;
    };
    const std::pair<const char*, Instance*> others[] = {
        {"thin pool class", keyed(Instance_Provider_Frame::newInstance<VELDARO_ThinProvisioningPool>())},
        {"primordial pool class", keyed(Instance_Provider_Frame::newInstance<VELDARO_PrimordialStoragePool>())},
    };
    for (const auto& [what, other] : others) {
        SCOPED_TRACE(what);
        clearCommandLines();
        CIM_LogicalElement* made = nullptr;
        EXPECT_EQ(create(other, "BAD", made), 5u);
        EXPECT_EQ(made, nullptr);
        if (made)
            destroy(made);
        VELDARO_StorageConfigurationService_Provider provider;
        CIM_ConcreteJob* job = nullptr;
        Property<uint32> rc;
        // Deleting through the same reference is refused as well, so the group is neither used nor
        // removed.
        provider.DeleteStoragePool(storage_, job, cast<const CIM_StoragePool*>(other), rc);
        EXPECT_EQ(rc.value, 5u);
        EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
        destroy(other);
    }
    // The scenario's single RAID group survived every refused delete.
    EXPECT_EQ(sim_->model(0)["raid_groups"].size(), 1u);

    // The exact key still makes the volume.
    VELDARO_RAIDStoragePool* in = pool(poolKey());
    CIM_LogicalElement* made = nullptr;
    EXPECT_EQ(create(in, "GOOD", made), 0u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(returnToPool(made), 0u);
    destroy(made);
    destroy(in);
}

TEST_F(ConfigurationMethods, VolumeExtentViewAndIdentifierKeysNotExactlyTheArraysAreRefusedWithNothingSent)
{
    const std::string a = address_;
    // By default a correct reference to a volume; each case changes one argument.
    const auto volume = [&](const char* id, const std::string& system, const char* nameSpace = "",
                            const char* cls = "VELDARO_StorageVolume") {
        auto* v = Instance_Provider_Frame::newInstance<VELDARO_StorageVolume>();
        v->DeviceID.set(id);
        v->SystemName.set(system.c_str());
        v->CreationClassName.set(cls);
        v->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
        v->__name_space = nameSpace;
        return v;
    };
    // ReturnToStoragePool: volume 1 of the scenario, named wrongly.
    struct VolumeCase {
        const char* what;
        VELDARO_StorageVolume* reference;
    };
    // Each case changes one part of volume 1's reference, so the method must check all of them.
    const VolumeCase volumes[] = {
        {"wider number (reads as volume 0)", volume("VOL000001", a)},
        {"signed number", volume("VOL-0001", a)},
        {"another array's system", volume("VOL00001", "10.9.9.9")},
        {"empty system", volume("VOL00001", "")},
        {"another class", volume("VOL00001", a, "", "VELDARO_Other")},
        {"another name space", volume("VOL00001", a, "interop")},
    };
    for (const VolumeCase& c : volumes) {
        SCOPED_TRACE(c.what);
        clearCommandLines();
        EXPECT_EQ(returnToPool(c.reference), 5u);
        EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
        destroy(c.reference);
    }
    // The scenario's two volumes are both still there.
    EXPECT_EQ(sim_->model(0)["volumes"].size(), 2u);

    // CreateOrModifyElementFromElements from a free extent of group 0.
    const auto extent = [&](const char* id, const std::string& system, const char* cls = "VELDARO_FreeExtent",
                            const char* systemCls = "VELDARO_StorageComputerSystem") {
        auto* e = Instance_Provider_Frame::newInstance<VELDARO_FreeExtent>();
        e->DeviceID.set(id);
        e->SystemName.set(system.c_str());
        e->CreationClassName.set(cls);
        e->SystemCreationClassName.set(systemCls);
        return e;
    };
    struct ExtentCase {
        const char* what;
        VELDARO_FreeExtent* reference;
    };
    // The group's one free range is F000.
    const ExtentCase extents[] = {
        {"trailing text", extent("FE0000_F000x", a)},
        {"another array's system", extent("FE0000_F000", "10.9.9.9")},
        {"a range the group does not have", extent("FE0000_F009", a)},
        {"a group the array does not have", extent("FE0007_F000", a)},
        {"a longer class name", extent("FE0000_F000", a, "VELDARO_FreeExtentOther")},
        {"another system class", extent("FE0000_F000", a, "VELDARO_FreeExtent", "VELDARO_Other")},
    };
    for (const ExtentCase& c : extents) {
        SCOPED_TRACE(c.what);
        clearCommandLines();
        VELDARO_StorageConfigurationService_Provider provider;
        Property<String> name;
        name.set("BAD");
        Property<uint16> type;
        type.set(2);
        Property<uint64> size;
        size.set(16 * MIB);
        Array<CIM_StorageExtent*> in;
        in.append(cast<CIM_StorageExtent*>(c.reference));
        CIM_ConcreteJob* job = nullptr;
        CIM_LogicalElement* made = nullptr;
        Property<uint32> rc;
        provider.CreateOrModifyElementFromElements(storage_, name, type, job, nullptr, size, in, made, rc);
        EXPECT_EQ(rc.value, 5u);
        EXPECT_EQ(made, nullptr);
        EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
        destroy(c.reference);
    }

    // HidePaths on a view named with another array's system.
    {
        clearCommandLines();
        Array<CIM_SCSIProtocolController*> view;
        // The view's key is well formed but names another array's system.
        auto* ref = VELDARO_AffinityGroupController::create(true);
        ref->CreationClassName.set("VELDARO_AffinityGroupController");
        ref->DeviceID.set("AFG0000_CM00CA00P00");
        ref->SystemName.set("10.9.9.9");
        view.append(cast<CIM_SCSIProtocolController*>(ref));
        EXPECT_EQ(hide(someVolumeName(), view), 5u);
        clear(view);
        EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
    }

    // DeleteStorageHardwareID of the registered host, keyed to another array.
    for (const char* key : {"VELDARO:SHI1000000000000A01_10.9.9.9", "VELDARO:SHI1000000000000A01"}) {
        SCOPED_TRACE(key);
        clearCommandLines();
        auto* id = Instance_Provider_Frame::newInstance<VELDARO_StorageHardwareID>();
        id->InstanceID.set(key);
        VELDARO_StorageHardwareIDManagementService_Provider provider;
        Property<uint32> rc;
        provider.DeleteStorageHardwareID(hardware_, cast<const CIM_StorageHardwareID*>(id), rc);
        EXPECT_EQ(rc.value, 5u);
        destroy(id);
        EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
    }
    // The scenario's one host is still registered.
    EXPECT_EQ(sim_->model(0)["hosts"].size(), 1u);
}

// A view reference names a view only when its group is bound on the port
// it names and its keys are the view's: ExposePaths, HidePaths and the
// default-view methods refuse any other with 5 before any command, and
// every group, binding and mapping stays as it was.
TEST_F(ConfigurationMethods, ViewKeysThatNameNoViewOfTheArrayAreRefusedWithNothingSent)
{
    smis::test::Collected<VELDARO_StorageVolume> volumes;
    ASSERT_EQ(VELDARO_StorageVolume_Provider().enum_instances(nullptr, &volumes), ENUM_INSTANCES_OK);
    ASSERT_GE(volumes.got.size(), 2u);
    const std::string v0 = volumes.got[0]->Name.value.c_str(), v1 = volumes.got[1]->Name.value.c_str();

    // The view of group 0 on port 0, with both volumes.
    Array<CIM_SCSIProtocolController*> exposed;
    {
        VELDARO_ControllerConfigurationService_Provider provider;
        CIM_ConcreteJob* job = nullptr;
        Property<uint32> rc;
        // Two volumes exposed to host F01 through the target port make group 0's view on port 0,
        // which is what the asserts below check.
        provider.ExposePaths(controller_, job, texts({v0, v1}), texts({"2000000000000F01"}), texts({TARGET_PORT}),
                             texts({}), accesses(2), exposed, rc);
        ASSERT_EQ(rc.value, 0u);
        ASSERT_EQ(exposed.size(), 1u);
        ASSERT_STREQ(exposed[0]->DeviceID.value.c_str(), "AFG0000_CM00CA00P00");
    }
    // A second host-affinity port (module 0x48: CM00 CA00 P02) with its map
    // entry, on which group 0 is not bound.
    const nlohmann::json port = {{"index", 0}, {"security_mode", 128}, {"wwn", "500000E0D0000A00"}};
    const nlohmann::json adapter = {{"index", 1}, {"module_id", 0x48}, {"ports", nlohmann::json::array({port})}};
    const nlohmann::json map = {{"index", 2}, {"ca_module_id", 0x48}, {"port_no", 2}, {"lun_map", 2}};
    const nlohmann::json lunMap = {{"number", 2}, {"luns", nlohmann::json::array()}};
    // JSON Patch "add" with "/-" appends the adapter, LUN map and host map to the array's lists.
    ASSERT_TRUE(sim_->control({{"op", "patch"},
                               {"array", 0},
                               {"patch",
                                {{{"op", "add"}, {"path", "/cas/-"}, {"value", adapter}},
                                 {{"op", "add"}, {"path", "/lun_maps/-"}, {"value", lunMap}},
                                 {{"op", "add"}, {"path", "/host_maps/-"}, {"value", map}}}}})["ok"]);
    // A refresh, so the providers know the new port before the refused calls.
    ASSERT_EQ(SMIS_PollingService::getInstance()->getConfigManagementInfo(address_.c_str(), 0), 0);

    struct Case {
        const char* what;
        const char* cls;
        const char* id;
        const char* systemClass;
    };
    const Case cases[] = {
        {"a port the group is not bound on", "VELDARO_AffinityGroupController", "AFG0000_CM00CA00P02",
         "VELDARO_StorageComputerSystem"},
        {"another system class", "VELDARO_AffinityGroupController", "AFG0000_CM00CA00P00", "VELDARO_Other"},
        {"a default view of another system class", "VELDARO_LUNMappingController", "LM_CM00CA00P01",
         "VELDARO_Other"},
    };
    const nlohmann::json before = sim_->model(0);
    for (const Case& c : cases) {
        const bool hostView = std::string(c.cls) == "VELDARO_AffinityGroupController";
        // Every case is tried with both a hide and an expose, six calls in all.
        for (const bool hiding : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (hiding ? ": hiding" : ": exposing"));
            clearCommandLines();
            Array<CIM_SCSIProtocolController*> named;
            CIM_SCSIProtocolController* ref =
                hostView ? cast<CIM_SCSIProtocolController*>(VELDARO_AffinityGroupController::create(true))
                         : cast<CIM_SCSIProtocolController*>(VELDARO_LUNMappingController::create(true));
            ref->CreationClassName.set(c.cls);
            ref->DeviceID.set(c.id);
            // The system name is always this array's, so only the case's fault makes the reference
            // wrong.
            ref->SystemName.set(address_.c_str());
            ref->SystemCreationClassName.set(c.systemClass);
            named.append(ref);
            VELDARO_ControllerConfigurationService_Provider provider;
            CIM_ConcreteJob* job = nullptr;
            Property<uint32> rc;
            // Host views go to ExposePaths or HidePaths, default views to ExposeDefaultLUs or
            // HideDefaultLUs.
            if (hostView && hiding)
                provider.HidePaths(controller_, job, texts({v0}), texts({}), texts({}), named, rc);
            else if (hostView)
                provider.ExposePaths(controller_, job, texts({}), texts({"2000000000000F02"}), texts({}), texts({}),
                                     accesses(0), named, rc);
            else if (hiding)
                provider.HideDefaultLUs(controller_, job, texts({v0}), texts({}), named, rc);
            else
                provider.ExposeDefaultLUs(controller_, job, texts({v0}), texts({}), texts({}), accesses(1), named,
                                          rc);
            EXPECT_EQ(rc.value, 5u);
            // The in/out view list must come back empty on refusal.
            EXPECT_EQ(named.size(), 0u);
            clear(named);
            EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
        }
    }
    // Groups, bindings, hosts and maps must be exactly as before the refused calls.
    const nlohmann::json after = sim_->model(0);
    for (const char* part : {"affinity_groups", "host_maps", "hosts", "lun_maps"})
        EXPECT_EQ(after[part], before[part]) << part;

    // The view's own key still hides it.
    EXPECT_EQ(hide(v0, exposed), 0u);
    clear(exposed);
}

TEST_F(ConfigurationMethods, ExposePathsChecksEveryInitiatorBeforeAnyCommand)
{
    const std::string volume = someVolumeName();
    ASSERT_FALSE(volume.empty());
    // Rejected forms: too short and not hex, 15 characters, 17 characters, 16 with a non-hex 'Z',
    // 16 with a space, and empty.
    for (const char* initiator : {"ABC", "1000000000000A0", "10000000000000A01", "1000000000000A0Z",
                                  "1000000000 000A0", ""}) {
        SCOPED_TRACE(initiator);
        clearCommandLines();
        Array<CIM_SCSIProtocolController*> view;
        VELDARO_ControllerConfigurationService_Provider provider;
        CIM_ConcreteJob* job = nullptr;
        Property<uint32> rc;
        // A well-formed new host first: the bad one must stop both.
        provider.ExposePaths(controller_, job, texts({volume}), texts({"2000000000000D01", initiator}),
                             texts({TARGET_PORT}), texts({}), accesses(1), view, rc);
        EXPECT_EQ(rc.value, 5u);
        EXPECT_EQ(view.size(), 0u);
        clear(view);
        EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
    }
    const nlohmann::json m = sim_->model(0);
    // No view was made and only the scenario's host is registered, so the valid initiator was not
    // added either.
    EXPECT_EQ(m["affinity_groups"].size(), 0u);
    EXPECT_EQ(m["hosts"].size(), 1u);
}

// When the array's method lock cannot be taken (its lock file cannot be
// opened, or another method holds it past the wait bound), every method
// that changes the array (the replication methods included) answers a
// failure code of its own, as a method and not as an error of the call, and
// sends nothing; past the bound that code is the busy one.
TEST_F(ConfigurationMethods, AMethodLockThatCannotBeTakenFailsTheMethodWithNothingSent)
{
    const std::string volume = someVolumeName();
    ASSERT_FALSE(volume.empty());
    const std::size_t volumesBefore = sim_->model(0)["volumes"].size();
    const std::size_t hostsBefore = sim_->model(0)["hosts"].size();
    const std::size_t groupsBefore = sim_->model(0)["affinity_groups"].size();
    // The lock file's path is derived from the array's method-lock mutex name, under "run/".
    const std::filesystem::path lockFile = dir_->file(
        "run/" + smis::platform::NamedMutex::fileKey(SMIS_MethodLock::mutexName(address_.c_str())) + ".lock");
    // The old file is removed so create_directories makes a fresh directory and returns true.
    std::filesystem::remove(lockFile);
    // A directory in the lock file's place cannot be opened as a file, which is the first failure
    // tried.
    ASSERT_TRUE(std::filesystem::create_directories(lockFile)) << lockFile;

    // The replication methods: a mirror between two of the array's volumes,
    // and the relationship between them (the lock comes before any check).
    smis::test::Collected<VELDARO_StorageVolume> all;
    ASSERT_EQ(VELDARO_StorageVolume_Provider().enum_instances(nullptr, &all), ENUM_INSTANCES_OK);
    ASSERT_GE(all.got.size(), 2u);
    const std::vector<CIM_LogicalElement*> volumes = {cast<CIM_LogicalElement*>(all.got[0]),
                                                      cast<CIM_LogicalElement*>(all.got[1])};
    // A relationship between clones of the first two volumes, owned by copy, for the two
    // synchronization methods.
    Owned<VELDARO_StorageSynchronized> copy(VELDARO_StorageSynchronized::create(true));
    copy->SystemElement = cast<CIM_ManagedElement*>(all.got[0]->clone());
    copy->SyncedElement = cast<CIM_ManagedElement*>(all.got[1]->clone());
    Owned<VELDARO_ReplicationService> replicationService(newService<VELDARO_ReplicationService>());
    const VELDARO_ReplicationService* replication = replicationService.get();
    const std::size_t sessionsBefore = sim_->model(0)["copy_sessions"].size();

    // Each call makes its own arguments and returns the method's code, so the same checks run for
    // all six.
    const std::vector<std::pair<const char*, std::function<std::uint32_t()>>> methods = {
        {"CreateOrModifyElementFromStoragePool",
         [&] {
             VELDARO_RAIDStoragePool* in = pool(poolKey());
             CIM_LogicalElement* made = nullptr;
             const std::uint32_t rc = create(in, "NOLOCK", made);
             EXPECT_EQ(made, nullptr);
             if (made)
                 destroy(made);
             destroy(in);
             return rc;
         }},
        {"ExposePaths",
         [&] {
             Array<CIM_SCSIProtocolController*> view;
             const std::uint32_t rc = expose(volume, "2000000000000E01", view);
             EXPECT_EQ(view.size(), 0u);
             clear(view);
             return rc;
         }},
        {"CreateStorageHardwareID",
         [&] {
             VELDARO_StorageHardwareIDManagementService_Provider provider;
             Property<String> name, id;
             name.set("NOLOCK");
             id.set("2000000000000E02");
             Property<uint16> type;
             type.set(2);
             CIM_StorageHardwareID* made = nullptr;
             Property<uint32> rc;
             provider.CreateStorageHardwareID(hardware_, name, id, type, Property<String>(), nullptr, made, rc);
             if (made)
                 destroy(made);
             return rc.null ? 0xFFFFFFFFu : rc.value;
         }},
        {"CreateElementReplica",
         [&] {
             VELDARO_ReplicationService_Provider provider;
             Property<uint16> syncType, wait;
             syncType.set(6);
             wait.set(4);
             CIM_LogicalElement* target = volumes.at(1);
             CIM_ConcreteJob* job = nullptr;
             SNIA_Synchronized* made = nullptr;
             Property<uint32> rc;
             provider.CreateElementReplica(replication, Property<String>(), syncType, Property<uint16>(),
                                           volumes.at(0), nullptr, target, nullptr, nullptr, job, made, nullptr,
                                           nullptr, wait, rc);
             EXPECT_EQ(made, nullptr);
             if (made)
                 destroy(made);
             return rc.null ? 0xFFFFFFFFu : rc.value;
         }},
        {"ModifyReplicaSynchronization",
         [&] {
             VELDARO_ReplicationService_Provider provider;
             Property<uint16> operation;
             operation.set(8);
             CIM_ConcreteJob* job = nullptr;
             CIM_SettingsDefineState* state = nullptr;
             Property<uint32> rc;
             provider.ModifyReplicaSynchronization(replication, operation, cast<const SNIA_Synchronized*>(copy.get()),
                                                   nullptr, {}, job, state, Property<boolean>(), Property<uint16>(),
                                                   rc);
             return rc.null ? 0xFFFFFFFFu : rc.value;
         }},
        {"ModifyListSynchronization",
         [&] {
             VELDARO_ReplicationService_Provider provider;
             Property<uint16> operation;
             operation.set(8);
             Array<SNIA_Synchronized*> list;
             list.append(cast<SNIA_Synchronized*>(copy.get()));
             CIM_ConcreteJob* job = nullptr;
             Array<CIM_SettingsDefineState*> states;
             Property<uint32> rc;
             provider.ModifyListSynchronization(replication, operation, list, nullptr, job, states,
                                                Property<boolean>(), Property<uint16>(), rc);
             return rc.null ? 0xFFFFFFFFu : rc.value;
         }},
    };
    // busy: the answer must be the busy code, which tells a client to retry.
    auto expectEachFails = [&](const char* cause, bool busy) {
        for (const auto& [method, call] : methods) {
            SCOPED_TRACE(std::string(method) + ": " + cause);
            clearCommandLines();
            std::uint32_t rc = 0;
            // The failure must arrive as the method's return value; a thrown exception fails this
            // check.
            EXPECT_NO_THROW(rc = call());
            EXPECT_NE(rc, 0u);
            EXPECT_NE(rc, 0xFFFFFFFFu) << "no return value";
            if (busy)
                EXPECT_EQ(rc, SMIS_MethodLock::BUSY);
            else
                EXPECT_NE(rc, SMIS_MethodLock::BUSY);
            EXPECT_TRUE(commandLines().empty()) << commandLines().dump();
        }
    };
    // An unopenable lock file must not give the busy code, so a client is not told to retry
    // something that cannot succeed.
    expectEachFails("the lock file cannot be opened", false);
    // The directory goes so the lock file can be created again for the next part.
    std::filesystem::remove(lockFile);

    // Another method holds the lock longer than the (shortened) bound.
    const auto bound = SMIS_MethodLock::waitBound();
    SMIS_MethodLock::setWaitBound(std::chrono::milliseconds(200));
    std::promise<void> held, done;
    // The holder takes the array's lock and keeps it until done is set.
    std::thread holder([&] {
        const SMIS_MethodLock other(address_.c_str());
        held.set_value();
        done.get_future().wait();
    });
    // The methods run only after the lock is surely held.
    held.get_future().wait();
    expectEachFails("another method holds the lock", true);
    // Release, join, then restore the bound so later tests use the usual wait.
    done.set_value();
    holder.join();
    SMIS_MethodLock::setWaitBound(bound);
    const nlohmann::json m = sim_->model(0);
    // No volume, host, group or copy session was added by any failed method.
    EXPECT_EQ(m["volumes"].size(), volumesBefore);
    EXPECT_EQ(m["hosts"].size(), hostsBefore);
    EXPECT_EQ(m["affinity_groups"].size(), groupsBefore);
    EXPECT_EQ(m["copy_sessions"].size(), sessionsBefore);
}

}  // namespace
