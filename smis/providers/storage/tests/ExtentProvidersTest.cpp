// The extent providers end to end: the module loaded with dlopen, each
// provider driven through the framework adapter, the configuration tables of
// two arrays installed as cmf files in a temporary install directory.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CMTBuilder.h"
#include "Disk_Extent_Names.h"
#include "KeysAloneCheck.h"
#include "Pegasus_Adapter.h"
#include "SMIS_CMTAccess.h"
#include "TempInstallDir.h"
#include "VELDARO_DiskExtent.h"
#include "VELDARO_DiskExtent_Resource.h"
#include "VELDARO_FreeExtent.h"
#include "VELDARO_FreeExtent_Resource.h"
#include "VELDARO_RAIDCompositeExtent.h"
#include "VELDARO_RAIDCompositeExtent_Resource.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_StripingCompositeExtent.h"
#include "ViewProbe.h"

using cimple::Instance;
using cimple::Instance_List;
using cimple::Instance_Ptr;
using cimple::Pegasus_Adapter;
using smis::test::CMTBuilder;

namespace {

// A and B each receive a cmf table in install. NO_TABLE only ever appears in the StorageIP list,
// so no table exists for it.
constexpr const char* A = "10.0.0.1";
constexpr const char* B = "10.0.0.2";
constexpr const char* NO_TABLE = "10.0.0.9";

// RAID groups are numbered 0..3; the unused ones are free (status 3), and
// every Dlun slot not named is empty (0xFFFF).
CMT_RLUW raidGroup(CMTBuilder& b, std::uint16_t number)
{
    // All 16 Dlun slots are set to 0xFFFF first, so a later Dlun(k, ...) call overrides only the
    // slots it names.
    CMT_RLUW r = b.rlu(number);
    for (std::size_t k = 0; k < 16; ++k)
        r.Dlun(k, 0xFFFF);
    return r;
}

void freeGroups(CMTBuilder& b, std::initializer_list<std::uint16_t> numbers)
{
    // Each listed group is given its own number as Rlun and status 3.
    for (std::uint16_t n : numbers)
        raidGroup(b, n).Rlun(n).Status(3);
}

void slice(CMTBuilder& b, std::uint16_t number, std::uint16_t rlun, std::uint64_t start, std::uint64_t count,
           std::uint8_t luType = 1)
{
    // Each slice takes status 0 and covers count blocks starting at block start of RAID group
    // rlun.
    b.slu(number).Status(0).LuType(luType).Rlun(rlun).StartRlba(start).SlbaCount(count);
}

// Array A: two disks; RAID5 group 1 (one slice), RAID6 group 2 (two slices,
// Mode bit 0x02), RAID5+0 group 3 (two member sets, no slices); group 0 free.
void buildArrayA(CMTBuilder& b, bool renumbered = false)
{
    // An rlu count of 4 gives groups 0 to 3. Group 4 is the first entry outside the table.
    b.maxCounts({.olu = 4, .slu = 8, .rlu = 4, .dlu = 4, .mlu = 4});
    b.disk(0x80000107, 0x0107).Status(0).Usage(2).WholeBlockCount(1000000).VenderId("VNDR").ProductId("PROD1")
        .SerialNo("SN001");
    // When renumbered, the disk whose item id ends in 0109 carries number 0x0909, and no disk
    // carries number 0x0109.
    b.disk(0x80000109, renumbered ? 0x0909 : 0x0109).Status(0).Usage(1).WholeBlockCount(4000000).VenderId("VNDR")
        .ProductId("PROD2").SerialNo("SN002");
    freeGroups(b, {0});
    raidGroup(b, 1).Rlun(1).Status(0x2000).RaidLevel(1).CurrentCMMID(0x11).RlbaCount(10000).StripeSize(128)
        .SluCount(1).Slun(0, 5).MemberDiskCount(1).Dlun(0, 0);
    // Slice 5 covers blocks 0 to 99 of group 1, which has 10000 blocks and a stripe size of 128.
    slice(b, 5, 1, 0, 100);
    raidGroup(b, 2).Rlun(2).Status(0x2000).RaidLevel(3).Mode(0x02).RlbaCount(2048).StripeSize(256).SluCount(2)
        .Slun(0, 6).Slun(1, 7);
    // Group 2's slices cover [0,256) and [512,768) of its 2048 blocks. That leaves free ranges at
    // 256 and from 768 to the end.
    slice(b, 6, 2, 0, 256);
    slice(b, 7, 2, 512, 256);
    raidGroup(b, 3).Rlun(3).Status(0x2000).RaidLevel(9).RlbaCount(6000).StripeSize(128).MemberDiskCount(2)
        .Dlun(0, 0).Dlun(1, 1);
    // DLU 0 belongs to group 1 with four member disks. This gives group 1 its extent stripe length
    // of 4.
    b.dlu(0).Dlun(0).Status(0).Rlun(1).MemberDiskNumber(0).BlockCount(10000).MemberDiskCount(4);
    // DLU 1 is group 3's second member set: 3000 blocks over three disks. The striping extent
    // STP0003_S01 reports these values.
    b.dlu(1).Dlun(1).Status(0).Rlun(3).MemberDiskNumber(1).BlockCount(3000).MemberDiskCount(3);
    // DLU 2 names group 3, but none of group 3's Dlun slots name it, so it yields no striping
    // extent.
    b.dlu(2).Dlun(2).Status(0).Rlun(3).MemberDiskNumber(0).BlockCount(3000).MemberDiskCount(3);
    b.dlu(3).Dlun(3).Status(3);
    // Group 3's slot 0 names DLU 0, which belongs to group 1: skipped. Slot 1
    // names DLU 1 (member set 1).
}

// Array B: one disk and one RAID1 group 0 without slices.
void buildArrayB(CMTBuilder& b)
{
    b.maxCounts({.olu = 4, .slu = 4, .rlu = 2, .dlu = 2, .mlu = 4});
    b.disk(0x80000201, 0x0201).Status(0).Usage(2).WholeBlockCount(500000).VenderId("VNDR").ProductId("PROD3")
        .SerialNo("SN003");
    // Usage 4: no user capacity, whole block count still shown.
    b.disk(0x80000202, 0x0202).Status(0).Usage(4).WholeBlockCount(700000).VenderId("VNDR").ProductId("PROD4")
        .SerialNo("SN004");
    // A slot whose disk is not present (status low byte 2).
    b.disk(0x80000203, 0x0203).Status(0x0102).Usage(2).WholeBlockCount(700000).VenderId("VNDR")
        .ProductId("PROD5").SerialNo("SN005");
    // Group 0 has no slices, so its single free extent covers all 8192 blocks from 0.
    raidGroup(b, 0).Rlun(0).Status(0x2000).RaidLevel(4).RlbaCount(8192).StripeSize(128).CurrentCMMID(0x10);
    freeGroups(b, {1});
    b.dlu(0).Status(3);
    b.dlu(1).Status(3);
}

using Props = std::map<std::string, std::string>;

class ExtentProviders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The CMT access singleton is dropped so that each test loads its tables afresh at first
        // use.
        cimple::SMIS_CMTAccess::destroy();
        // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here with
        // dlerror's text.
        module = dlopen("libarrayprov.so", RTLD_NOW);
        ASSERT_NE(module, nullptr) << dlerror();
        auto entry = reinterpret_cast<cimple::Registration* (*)()>(dlsym(module, "cimple_module"));
        ASSERT_NE(entry, nullptr);
        // cimple_module returns the head of the module's registrations. adapter() looks providers
        // up from it by name.
        head = entry();
    }
    void TearDown() override
    {
        // Dropped again so that no cached tables carry over into the next test.
        cimple::SMIS_CMTAccess::destroy();
        if (module)
            dlclose(module);
    }

    // Installs the tables and the configuration; the cache loads at first use.
    void install(const std::vector<std::string>& order, bool renumbered = false)
    {
        // Both arrays' tables are always installed. Only order decides which addresses, in which
        // sequence, appear as StorageIP lines; an empty order writes none.
        CMTBuilder a, b;
        buildArrayA(a, renumbered);
        buildArrayB(b);
        a.installCmf(A);
        b.installCmf(B);
        std::vector<std::string> env;
        for (const std::string& ip : order)
            env.push_back("StorageIP=" + ip);
        dir.writeEnv(env);
    }

    std::unique_ptr<Pegasus_Adapter> adapter(const char* cls)
    {
        // A provider is found by its class name with "_Provider" appended.
        std::unique_ptr<Pegasus_Adapter> p(Pegasus_Adapter::create(head, (std::string(cls) + "_Provider").c_str()));
        EXPECT_NE(p, nullptr);
        return p;
    }

    // A model of the class with its four keys.
    template <class C>
    Instance_Ptr model(Pegasus_Adapter& ad, const char* system, const char* deviceId)
    {
        Instance_Ptr m(cimple::create(ad.meta_class(), true));
        C* c = static_cast<C*>(m.get());
        // Only the four keys are set. The wrong-class test later overwrites CreationClassName to
        // check that a mismatch is rejected.
        c->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
        c->SystemName.set(system);
        c->CreationClassName.set(ad.meta_class()->name);
        c->DeviceID.set(deviceId);
        return m;
    }

    template <class C>
    static std::vector<std::string> ids(const Instance_List& list)
    {
        std::vector<std::string> out;
        for (const Instance_Ptr& p : list) {
            const C* c = static_cast<const C*>(p.get());
            // The result reads "system/DeviceID" in list order, so comparing against a vector
            // checks the enumeration order too.
            out.push_back(std::string(c->SystemName.value.c_str()) + "/" + c->DeviceID.value.c_str());
        }
        return out;
    }

    smis::test::TempInstallDir dir;
    void* module = nullptr;
    const cimple::Registration* head = nullptr;
};

template <class C>
const C* find(const Instance_List& list, const std::string& system, const std::string& id)
{
    // Returns the first instance matching both system and DeviceID, or nullptr.
    for (const Instance_Ptr& p : list) {
        const C* c = static_cast<const C*>(p.get());
        if (system == c->SystemName.value.c_str() && id == c->DeviceID.value.c_str())
            return c;
    }
    return nullptr;
}

TEST_F(ExtentProviders, DiskExtentsOfBothArrays)
{
    install({A, B});
    auto ad = adapter("VELDARO_DiskExtent");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    // A's disks come before B's, following install order. B's disk 0x0203 has no instance.
    EXPECT_EQ(ids<cimple::VELDARO_DiskExtent>(list),
              (std::vector<std::string>{"10.0.0.1/DE0x0107", "10.0.0.1/DE0x0109", "10.0.0.2/DE0x0201",
                                        "10.0.0.2/DE0x0202"}));

    const auto* d = find<cimple::VELDARO_DiskExtent>(list, A, "DE0x0107");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->Caption.value.c_str(), "Disk Extent");
    EXPECT_STREQ(d->ElementName.value.c_str(), "Disk Drive - DE0x01:Disk07");
    EXPECT_STREQ(d->Name.value.c_str(), "VNDR    +PROD1           +SN001");
    EXPECT_STREQ(d->SystemCreationClassName.value.c_str(), "VELDARO_StorageComputerSystem");
    EXPECT_STREQ(d->CreationClassName.value.c_str(), "VELDARO_DiskExtent");
    ASSERT_EQ(d->OperationalStatus.value.size(), 1u);
    EXPECT_EQ(d->OperationalStatus.value[0], 2);
    EXPECT_STREQ(d->Status.value.c_str(), "OK");
    EXPECT_EQ(d->HealthState.value, 5);
    EXPECT_EQ(d->NumberOfBlocks.value, 1000000u);  // usage bit 0x02: the whole disk
    EXPECT_EQ(d->ConsumableBlocks.value, 1000000u);
    EXPECT_EQ(d->BlockCount.value, 1000000u);
    EXPECT_EQ(d->BlockSize.value, 512u);
    EXPECT_TRUE(d->Primordial.value);
    EXPECT_EQ(d->Usage.value, 1);
    EXPECT_EQ(d->DataOrganization.value, 2);
    EXPECT_EQ(d->Access.value, 3);
    EXPECT_EQ(d->Description.null, 0) << "every property is present";
    EXPECT_EQ(d->InstallDate.null, 0);

    const auto* user = find<cimple::VELDARO_DiskExtent>(list, A, "DE0x0109");
    ASSERT_NE(user, nullptr);
    // The usage-1 disk reports its whole count less 2097152 blocks, with Usage 0. BlockCount keeps
    // the whole count.
    EXPECT_EQ(user->NumberOfBlocks.value, 4000000u - 2097152u);
    EXPECT_EQ(user->BlockCount.value, 4000000u);
    EXPECT_EQ(user->Usage.value, 0);

    const auto* spare = find<cimple::VELDARO_DiskExtent>(list, B, "DE0x0202");
    ASSERT_NE(spare, nullptr);
    // The usage-4 disk reports no usable blocks, with Usage 3. BlockCount still shows 700000.
    EXPECT_EQ(spare->NumberOfBlocks.value, 0u);
    EXPECT_EQ(spare->BlockCount.value, 700000u);
    EXPECT_EQ(spare->Usage.value, 3);

    for (const Instance_Ptr& p : list) {
        const auto* c = static_cast<const cimple::VELDARO_DiskExtent*>(p.get());
        // Every enumerated disk is fetched again from a key-only model. The result must carry
        // equal keys and the same Name.
        Instance_Ptr m = model<cimple::VELDARO_DiskExtent>(*ad, c->SystemName.value.c_str(), c->DeviceID.value.c_str());
        Instance_Ptr got;
        ASSERT_EQ(ad->get_instance(m.get(), got), 0) << c->DeviceID.value.c_str();
        EXPECT_TRUE(cimple::key_eq(got.get(), p.get()));
        EXPECT_STREQ(static_cast<const cimple::VELDARO_DiskExtent*>(got.get())->Name.value.c_str(),
                     c->Name.value.c_str());
    }
}

// The extent names kept for a table image are those of the disks present,
// vendor and product padded as printf's "%-8s+%-16s+%s" pads them; an empty
// slot or an entry outside the table holds none, and the whole extent
// carries the kept name.
TEST_F(ExtentProviders, DiskExtentNamesKeptPerImage)
{
    install({A, B});
    // One past the last disk entry, used to probe just outside the table.
    constexpr int OUTSIDE = cimple::VELDARO_DiskExtent_Resource::DISK_TABLE_SIZE;
    struct Case {
        const char* array;
        int plun;          // the disk entry of this number, or
        int disk;          // this entry when plun is -1
        const char* name;  // null: none kept
    };
    const Case cases[] = {
        {A, 0x0107, 0, "VNDR    +PROD1           +SN001"},
        {A, 0x0109, 0, "VNDR    +PROD2           +SN002"},
        {B, 0x0202, 0, "VNDR    +PROD4           +SN004"},
        {B, 0x0203, 0, nullptr},  // the disk is not present
        {B, -1, -1, nullptr},
        {B, -1, OUTSIDE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.array << " disk " << c.plun << " " << c.disk);
        const cimple::VELDARO_RefTable table(c.array);
        // Cases with a plun look up that disk's entry in the table. The -1 cases use the disk
        // field as the entry directly.
        const int disk = c.plun < 0 ? c.disk : table.searchPlunFromDiskTable(static_cast<std::uint16_t>(c.plun));
        if (c.plun >= 0) {
            ASSERT_GE(disk, 0);
        }
        const auto names = cimple::Disk_Extent_Names::of(table);
        ASSERT_NE(names, nullptr);
        const cimple::String* kept = names->nameOf(disk);
        // A name must be kept exactly when the case expects one. Otherwise the loop stops checking
        // that case.
        ASSERT_EQ(kept != nullptr, c.name != nullptr);
        if (!c.name)
            continue;
        EXPECT_STREQ(kept->c_str(), c.name);
        cimple::VELDARO_DiskExtent* whole = nullptr;
        // The whole extent is built on the same table view and must carry the kept name unchanged.
        ASSERT_EQ(cimple::VELDARO_DiskExtent_Resource(c.array).createInstance(whole, disk, table), 0);
        Instance_Ptr held(whole);
        ASSERT_NE(whole, nullptr);
        EXPECT_STREQ(whole->Name.value.c_str(), c.name);
    }
}

// The keys-alone build answers as the whole build does for every disk slot
// (an extent or none, the same failures) with the same keys.
TEST_F(ExtentProviders, DiskExtentKeysAloneAnswerAsTheWholeExtent)
{
    install({A, B});
    for (const char* array : {A, B}) {
        cimple::VELDARO_DiskExtent_Resource extents(array);
        // The entries run from -1 to one past the last entry, so both edges of the table are
        // covered.
        for (int disk : {-1, 0, 1, 2, 3, cimple::VELDARO_DiskExtent_Resource::DISK_TABLE_SIZE - 1,
                         cimple::VELDARO_DiskExtent_Resource::DISK_TABLE_SIZE}) {
            SCOPED_TRACE(::testing::Message() << array << " disk " << disk);
            cimple::VELDARO_DiskExtent* whole = nullptr;
            cimple::VELDARO_DiskExtent* keys = nullptr;
            // The whole build's status is the reference. Each keys-only build must return the same
            // status.
            const int wholeStatus = extents.createInstance(whole, disk);
            // Each result goes into an Instance_Ptr right away, so it is freed even if a later
            // assertion fails.
            Instance_Ptr heldWhole(whole);
            EXPECT_EQ(extents.createKeys(keys, disk), wholeStatus);
            Instance_Ptr heldKeys(keys);
            cimple::VELDARO_DiskExtent* onView = nullptr;
            {
                const cimple::VELDARO_RefTable table(array);
                EXPECT_EQ(extents.createKeys(onView, disk, table), wholeStatus);
            }
            Instance_Ptr heldOnView(onView);
            ASSERT_EQ(keys != nullptr, whole != nullptr);
            ASSERT_EQ(onView != nullptr, whole != nullptr);
            if (whole) {
                EXPECT_TRUE(cimple::key_eq(keys, whole));
                EXPECT_TRUE(cimple::key_eq(whole, onView));
                // The keys-only build leaves non-key properties null, and Name is checked as the
                // example.
                EXPECT_EQ(keys->Name.null, 1) << "the rest is not filled";
            }
        }
    }
}

// The keys-alone composite answers as the whole build does for every RAID
// group entry and either side of the table (a group or none, the same
// failures) with the same keys.
TEST_F(ExtentProviders, RaidCompositeKeysAloneAnswerAsTheWholeExtent)
{
    install({A, B});
    int built = 0;
    for (const char* array : {A, B}) {
        cimple::VELDARO_RAIDCompositeExtent_Resource composites(array);
        const cimple::VELDARO_RefTable table(array);
        using Composite = cimple::VELDARO_RAIDCompositeExtent;
        // Every RAID group entry from -1 to the table's RLU count is checked. The last lambda
        // reports whether a keys-only extent left Name null.
        built += keysAloneAnswerAsWhole<Composite>(
            -1, static_cast<int>(table.getRLUMaxCount()),
            [&](Composite*& out, int rlu) { return composites.createInstance(out, rlu); },
            [&](Composite*& out, int rlu) { return composites.createKeys(out, rlu, table); },
            [](const Composite& keys) { return keys.Name.null; });
    }
    // The count is A's groups 1 to 3 and B's group 0. Free groups 0 of A and 1 of B build nothing.
    EXPECT_EQ(built, 4) << "three groups of A, one of B";
}

// The keys-alone free extents of each RAID group entry (and either side of
// the table) answer as the whole build does: as many extents in the same
// order with the same keys, none, or the same failure. An entry of the check
// is a group's entry and a place in its list.
TEST_F(ExtentProviders, FreeExtentKeysAloneAnswerAsTheWholeExtents)
{
    install({A, B});
    constexpr int PLACES = 4;  // more than any group's list holds
    int built = 0;
    for (const char* array : {A, B}) {
        cimple::VELDARO_FreeExtent_Resource frees(array);
        const cimple::VELDARO_RefTable table(array);
        using Free = cimple::VELDARO_FreeExtent;
        // The extent at the entry's place of its group's list, through build.
        auto at = [&](auto build) {
            return [build](Free*& out, int entry) {
                cimple::Array<Free*> list;
                // The entry is split into a group and a place. Entry 9 asks for group 2, place 1
                // (FE0002_F001). A negative entry asks for group -1.
                const int status = build(list, entry < 0 ? -1 : entry / PLACES);
                out = nullptr;
                for (std::size_t i = 0; i < list.size(); ++i) {
                    // The extent at the chosen place is handed out and every other extent is
                    // destroyed. For a negative entry all of them are destroyed and out stays
                    // null.
                    if (static_cast<int>(i) == entry % PLACES && entry >= 0)
                        out = list[i];
                    else
                        cimple::destroy(list[i]);
                }
                return status;
            };
        };
        const int groups = static_cast<int>(table.getRLUMaxCount());
        // The top entry is (groups + 1) * PLACES - 1. With A's 4 groups that is 19, which falls in
        // group 4, one past the table.
        built += keysAloneAnswerAsWhole<Free>(
            -1, (groups + 1) * PLACES - 1,
            at([&](cimple::Array<Free*>& list, int rlu) { return frees.createInstance(list, rlu); }),
            at([&](cimple::Array<Free*>& list, int rlu) { return frees.createKeys(list, rlu, table); }),
            [](const Free& keys) { return static_cast<int>(keys.Name.null && keys.Purpose.null); });
    }
    // A contributes 1 + 2 + 1 extents from groups 1, 2 and 3, and B contributes 1 from group 0.
    EXPECT_EQ(built, 5) << "four extents of A, one of B";
}

TEST_F(ExtentProviders, RaidCompositeExtents)
{
    install({A, B});
    auto ad = adapter("VELDARO_RAIDCompositeExtent");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    EXPECT_EQ(ids<cimple::VELDARO_RAIDCompositeExtent>(list),
              (std::vector<std::string>{"10.0.0.1/VD0001", "10.0.0.1/VD0002", "10.0.0.1/VD0003", "10.0.0.2/VD0000"}));

    const auto* r5 = find<cimple::VELDARO_RAIDCompositeExtent>(list, A, "VD0001");
    ASSERT_NE(r5, nullptr);
    EXPECT_STREQ(r5->Caption.value.c_str(), "RAID Group");
    EXPECT_STREQ(r5->ElementName.value.c_str(), "RAID Group0001(RAID5)");
    EXPECT_STREQ(r5->Name.value.c_str(), "VELDARO +RAID Group      +0001");
    EXPECT_STREQ(r5->Purpose.value.c_str(), "0001+01+0xfffe+0xfffe");
    EXPECT_EQ(r5->NumberOfBlocks.value, 10000u);
    EXPECT_EQ(r5->ConsumableBlocks.value, 10000u);
    // Group 1's slot 0 names DLU 0, whose member count of 4 sets the stripe length.
    EXPECT_EQ(r5->ExtentStripeLength.value, 4u);  // RAID5 over a member set of 4 disks
    EXPECT_EQ(r5->OperationalStatus.value[0], 2);
    EXPECT_EQ(r5->ExtentStatus.value[0], 0);
    EXPECT_EQ(r5->DataRedundancy.value, 1);
    EXPECT_EQ(r5->PackageRedundancy.value, 1);
    EXPECT_TRUE(r5->NoSinglePointOfFailure.value);
    EXPECT_TRUE(r5->IsBasedOnUnderlyingRedundancy.value);
    EXPECT_FALSE(r5->IsConcatenated.value);
    EXPECT_FALSE(r5->Primordial.value);

    const auto* r6 = find<cimple::VELDARO_RAIDCompositeExtent>(list, A, "VD0002");
    ASSERT_NE(r6, nullptr);
    EXPECT_STREQ(r6->ElementName.value.c_str(), "RAID Group0002(RAID6)");
    EXPECT_EQ(r6->NumberOfBlocks.value, 2048u);
    // RlbaCount still gives NumberOfBlocks 2048. Only ConsumableBlocks drops to 0.
    EXPECT_EQ(r6->ConsumableBlocks.value, 0u) << "Mode bit 0x02";
    EXPECT_EQ(r6->PackageRedundancy.value, 2);

    const auto* r50 = find<cimple::VELDARO_RAIDCompositeExtent>(list, A, "VD0003");
    ASSERT_NE(r50, nullptr);
    // Group 3's stripe length of 2 matches its MemberDiskCount of 2.
    EXPECT_EQ(r50->ExtentStripeLength.value, 2u);
    const auto* r1 = find<cimple::VELDARO_RAIDCompositeExtent>(list, B, "VD0000");
    ASSERT_NE(r1, nullptr);
    EXPECT_STREQ(r1->Purpose.value.c_str(), "0000+00+0xfffe+0xfffe");
    EXPECT_STREQ(r1->ElementName.value.c_str(), "RAID Group0000(RAID1)");

    for (const Instance_Ptr& p : list) {
        const auto* c = static_cast<const cimple::VELDARO_RAIDCompositeExtent*>(p.get());
        Instance_Ptr m =
            model<cimple::VELDARO_RAIDCompositeExtent>(*ad, c->SystemName.value.c_str(), c->DeviceID.value.c_str());
        Instance_Ptr got;
        ASSERT_EQ(ad->get_instance(m.get(), got), 0) << c->DeviceID.value.c_str();
        EXPECT_TRUE(cimple::key_eq(got.get(), p.get()));
    }
    // Group 0 of A has status 3 and was not enumerated, so a get by its key fails with 60.
    Instance_Ptr freeEntry = model<cimple::VELDARO_RAIDCompositeExtent>(*ad, A, "VD0000");
    Instance_Ptr got;
    EXPECT_EQ(ad->get_instance(freeEntry.get(), got), 60) << "free RAID group entry";
}

TEST_F(ExtentProviders, StripingCompositeExtents)
{
    install({A, B});
    auto ad = adapter("VELDARO_StripingCompositeExtent");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    // Slot 0 of group 3 names a DLU of group 1: skipped without error.
    ASSERT_EQ(ids<cimple::VELDARO_StripingCompositeExtent>(list), (std::vector<std::string>{"10.0.0.1/STP0003_S01"}));
    const auto* s = static_cast<const cimple::VELDARO_StripingCompositeExtent*>(list[0].get());
    EXPECT_STREQ(s->Caption.value.c_str(), "Striping Composite Extent");
    EXPECT_STREQ(s->ElementName.value.c_str(), "RAID Group0003(RAID5+0)");
    EXPECT_STREQ(s->Name.value.c_str(), "VELDARO +RAID Group      +0003");
    // The blocks come from DLU 1's BlockCount, and the stripe length of 3 comes from its
    // MemberDiskCount. The group's 6000 blocks are not used here.
    EXPECT_EQ(s->NumberOfBlocks.value, 3000u);
    EXPECT_EQ(s->ConsumableBlocks.value, 3000u);
    EXPECT_EQ(s->ExtentStripeLength.value, 3u);
    EXPECT_EQ(s->RLUN.value, 3u);
    EXPECT_EQ(s->DLUN.value, 1u);
    EXPECT_EQ(s->DataRedundancy.value, 1);
    EXPECT_TRUE(s->NoSinglePointOfFailure.value);

    Instance_Ptr got;
    Instance_Ptr m = model<cimple::VELDARO_StripingCompositeExtent>(*ad, A, "STP0003_S01");
    ASSERT_EQ(ad->get_instance(m.get(), got), 0);
    EXPECT_EQ(static_cast<const cimple::VELDARO_StripingCompositeExtent*>(got.get())->DLUN.value, 1u);
    // Slot 0 names another group's DLU, slot 16 is past the 16 slots, group 1 has no striping
    // extent, group 9 is outside the table, and "STP3_S" is malformed.
    for (const char* key : {"STP0003_S00", "STP0003_S16", "STP0001_S00", "STP0009_S01", "STP3_S"}) {
        Instance_Ptr other = model<cimple::VELDARO_StripingCompositeExtent>(*ad, A, key);
        Instance_Ptr none;
        EXPECT_EQ(ad->get_instance(other.get(), none), 60) << key;
    }
}

TEST_F(ExtentProviders, FreeExtents)
{
    install({A, B});
    auto ad = adapter("VELDARO_FreeExtent");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    EXPECT_EQ(ids<cimple::VELDARO_FreeExtent>(list),
              (std::vector<std::string>{"10.0.0.1/FE0001_F000", "10.0.0.1/FE0002_F000", "10.0.0.1/FE0002_F001",
                                        "10.0.0.1/FE0003_F000", "10.0.0.2/FE0000_F000"}));

    struct Range {
        const char* system;
        const char* id;
        std::uint64_t blocks;
        std::uint64_t byteStart;
    };
    // Group 1's slice [0,100) is rounded up to stripe 128, so the free extent starts at block 128:
    // 10000 - 128 = 9872 blocks, starting at byte 128 * 512 = 65536. Group 2's stripe of 256
    // leaves its holes as they are: [256,512) and [768,2048).
    for (const Range& r : {Range{A, "FE0001_F000", 9872, 65536},  // slice [0,127] after rounding to the stripe
                           Range{A, "FE0002_F000", 256, 256 * 512}, Range{A, "FE0002_F001", 1280, 768 * 512},
                           Range{A, "FE0003_F000", 6000, 0}, Range{B, "FE0000_F000", 8192, 0}}) {
        const auto* f = find<cimple::VELDARO_FreeExtent>(list, r.system, r.id);
        ASSERT_NE(f, nullptr) << r.id;
        EXPECT_EQ(f->NumberOfBlocks.value, r.blocks) << r.id;
        EXPECT_EQ(f->ConsumableBlocks.value, r.blocks) << r.id;
        EXPECT_EQ(f->StartingAddress.value, r.byteStart) << r.id;
        Instance_Ptr m = model<cimple::VELDARO_FreeExtent>(*ad, r.system, r.id);
        Instance_Ptr got;
        // Each range is fetched again by key and must report the same byte start.
        ASSERT_EQ(ad->get_instance(m.get(), got), 0) << r.id;
        EXPECT_EQ(static_cast<const cimple::VELDARO_FreeExtent*>(got.get())->StartingAddress.value, r.byteStart);
    }
    const auto* f = find<cimple::VELDARO_FreeExtent>(list, A, "FE0001_F000");
    EXPECT_STREQ(f->Caption.value.c_str(), "Free Extent");
    EXPECT_STREQ(f->ElementName.value.c_str(), "RAID Group0001(RAID5)");
    EXPECT_STREQ(f->Name.value.c_str(), "VELDARO +RAID Group      +0001");
    EXPECT_STREQ(f->Purpose.value.c_str(), "0001+01+0xfffe+0xfffe");
    EXPECT_EQ(f->OperationalStatus.value[0], 2);
    EXPECT_EQ(f->ExtentStatus.value[0], 0);
    EXPECT_EQ(f->BlockSize.value, 512u);
    EXPECT_FALSE(f->Primordial.value);
    EXPECT_FALSE(f->SequentialAccess.value);

    // Group 2 has only places F000 and F001, so F009 fails with 60.
    Instance_Ptr beyond = model<cimple::VELDARO_FreeExtent>(*ad, A, "FE0002_F009");
    Instance_Ptr got;
    EXPECT_EQ(ad->get_instance(beyond.get(), got), 60);
}

TEST_F(ExtentProviders, ArrayWithoutValidTableIsSkipped)
{
    // NO_TABLE comes first but has no cmf. Enumeration still returns 0 with A's three groups and
    // B's one.
    install({NO_TABLE, A, B});
    auto ad = adapter("VELDARO_RAIDCompositeExtent");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    EXPECT_EQ(list.size(), 4u);
    Instance_Ptr m = model<cimple::VELDARO_RAIDCompositeExtent>(*ad, NO_TABLE, "VD0001");
    Instance_Ptr got;
    EXPECT_EQ(ad->get_instance(m.get(), got), 60);
}

TEST_F(ExtentProviders, DiskWhoseNumberDiffersFromItsItemIdKeepsItsStatusAndCapacity)
{
    // Disk 0x80000109 carries number 0x0909: its status and user capacity
    // come from its own row, not from a disk numbered 0x0109 (there is none).
    install({A, B}, /*renumbered=*/true);
    auto ad = adapter("VELDARO_DiskExtent");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    EXPECT_EQ(ids<cimple::VELDARO_DiskExtent>(list),
              (std::vector<std::string>{"10.0.0.1/DE0x0107", "10.0.0.1/DE0x0909", "10.0.0.2/DE0x0201",
                                        "10.0.0.2/DE0x0202"}));
    const auto* user = find<cimple::VELDARO_DiskExtent>(list, A, "DE0x0909");
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->OperationalStatus.value.size(), 1u);
    EXPECT_EQ(user->OperationalStatus.value[0], 2);
    EXPECT_EQ(user->NumberOfBlocks.value, 4000000u - 2097152u);

    Instance_Ptr m = model<cimple::VELDARO_DiskExtent>(*ad, A, "DE0x0909");
    Instance_Ptr got;
    EXPECT_EQ(ad->get_instance(m.get(), got), 0);
}

TEST_F(ExtentProviders, KeysOfOtherOrUnknownArraysAreNotFound)
{
    install({A, B});
    auto ad = adapter("VELDARO_DiskExtent");
    Instance_Ptr got;
    // A's disk asked of B: the built instance (or none) does not match.
    Instance_Ptr other = model<cimple::VELDARO_DiskExtent>(*ad, B, "DE0x0107");
    EXPECT_EQ(ad->get_instance(other.get(), got), 60);
    Instance_Ptr absent = model<cimple::VELDARO_DiskExtent>(*ad, B, "DE0x0203");
    EXPECT_EQ(ad->get_instance(absent.get(), got), 60) << "slot without a disk";
    // An address that is not configured opens nothing.
    for (const char* system : {"10.0.0.77", "", "../10.0.0.1", "10.0.0.1 "}) {
        Instance_Ptr unknown = model<cimple::VELDARO_DiskExtent>(*ad, system, "DE0x0107");
        int status = -1;
        EXPECT_TRUE(smis::test::answersWithoutView({A, B}, [&] { status = ad->get_instance(unknown.get(), got); })) << system;
        EXPECT_EQ(status, 60) << system;
    }
    // Malformed keys.
    for (const char* key : {"", "DE0x", "XX0x0107", "DE0107"}) {
        Instance_Ptr bad = model<cimple::VELDARO_DiskExtent>(*ad, A, key);
        EXPECT_EQ(ad->get_instance(bad.get(), got), 60) << key;
    }
    Instance_Ptr wrongClass = model<cimple::VELDARO_DiskExtent>(*ad, A, "DE0x0107");
    // The keys name a real disk, but the CreationClassName does not match the provider's class.
    static_cast<cimple::VELDARO_DiskExtent*>(wrongClass.get())->CreationClassName.set("VELDARO_FreeExtent");
    EXPECT_EQ(ad->get_instance(wrongClass.get(), got), 60);
}

TEST_F(ExtentProviders, NoArrayConfigured)
{
    // No StorageIP lines are written. Every extent class must enumerate with status 0 and an empty
    // list.
    install({});
    for (const char* cls : {"VELDARO_DiskExtent", "VELDARO_FreeExtent", "VELDARO_RAIDCompositeExtent",
                            "VELDARO_StripingCompositeExtent"}) {
        auto ad = adapter(cls);
        Instance_List list;
        EXPECT_EQ(ad->enum_instances(list), 0) << cls;
        EXPECT_TRUE(list.empty()) << cls;
    }
}

}  // namespace
