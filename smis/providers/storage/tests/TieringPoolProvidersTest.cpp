// Tiering pools and their sub-pools.

#include <gtest/gtest.h>

#include "KeysAloneCheck.h"
#include "PoolFixture.h"
#include "VELDARO_LayerixPool.h"
#include "VELDARO_LayerixPool_Resource.h"
#include "VELDARO_LayerixSubPool.h"
#include "VELDARO_LayerixSubPool_Resource.h"
#include "VELDARO_RefTable.h"

using namespace pool_test;

namespace {

// Arrays A and B are installed, but both tiering pools found carry the same address suffix, and
// the ids list below is exact, so B adds no pool here.
TEST_F(PoolProviders, TieringPoolsAndSubPools)
{
    install({A, B});
    auto ad = adapter("VELDARO_LayerixPool");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    using P = cimple::VELDARO_LayerixPool;
    // The comparison is against an ordered vector, so the enumeration order of the pools is
    // checked as well as their keys.
    EXPECT_EQ(ids<P>(list), (std::vector<std::string>{"VELDARO:LXP0000_10.0.0.1", "VELDARO:LXP0001_10.0.0.1"}));
    const P* p = find<P>(list, "VELDARO:LXP0000_10.0.0.1");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Caption.value.c_str(), "Layerix Pool");
    EXPECT_STREQ(p->ElementName.value.c_str(), padded("TIER0").c_str());
    EXPECT_STREQ(p->Name.value.c_str(), "Layerix Pool0000");
    EXPECT_STREQ(p->PoolID.value.c_str(), "LXP0000");
    // Ten MiB total with 6 MiB remaining leaves 4 MiB used, which is 40 %; that is below the
    // attention level of 50 checked below, so AlarmStatus stays "Normal".
    EXPECT_EQ(p->TotalManagedSpace.value, 10 * MiB);
    EXPECT_EQ(p->RemainingManagedSpace.value, 6 * MiB);
    EXPECT_EQ(p->Usage.value, 3);
    // SpaceLimit is compared to a fixed constant taken as given.
    EXPECT_EQ(p->SpaceLimit.value, 140737488355328u);
    EXPECT_STREQ(p->AlarmStatus.value.c_str(), "Normal") << "40 % used, attention at 50";
    EXPECT_EQ(p->AttentionLevelRange.value, 50);
    // Only the attention level is set; the warning level reads as 0.
    EXPECT_EQ(p->WarningLevelRange.value, 0);
    const P* unknown = find<P>(list, "VELDARO:LXP0001_10.0.0.1");
    ASSERT_NE(unknown, nullptr);
    // The second pool is still enumerated even though its size is unknown; both sizes read 0
    // rather than failing, and the alarm still reads "Normal".
    EXPECT_EQ(unknown->TotalManagedSpace.value, 0u) << "a sub-pool without a record: size unknown";
    EXPECT_EQ(unknown->RemainingManagedSpace.value, 0u);
    EXPECT_STREQ(unknown->AlarmStatus.value.c_str(), "Normal");
    // Each enumerated instance must be found again through a single get by its key.
    expectGetFindsEach<P>(*ad, list);
    // Three misses: an entry with no pool, a key with no address suffix, and an existing entry
    // under another address; each must give status 60.
    for (const char* key : {"VELDARO:LXP0002_10.0.0.1", "VELDARO:LXP0003", "VELDARO:LXP0000_10.0.0.2"})
        EXPECT_EQ(get<P>(*ad, key), 60) << key;

    auto sub = adapter("VELDARO_LayerixSubPool");
    Instance_List subs;
    ASSERT_EQ(sub->enum_instances(subs), 0);
    using S = cimple::VELDARO_LayerixSubPool;
    // Only entries 4, 5 and 7 appear; other thin pool entries, such as 0001 below, are not
    // sub-pools and are left out.
    EXPECT_EQ(ids<S>(subs), (std::vector<std::string>{"VELDARO:LXSP0004_10.0.0.1", "VELDARO:LXSP0005_10.0.0.1",
                                                      "VELDARO:LXSP0007_10.0.0.1"}));
    const S* s = find<S>(subs, "VELDARO:LXSP0004_10.0.0.1");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->Caption.value.c_str(), "Layerix Sub Pool");
    EXPECT_STREQ(s->ElementName.value.c_str(), padded("SUB4").c_str());
    // Name and PoolID add the RAID level in parentheses, while the key in the id keeps the bare
    // LXSP0004.
    EXPECT_STREQ(s->Name.value.c_str(), "Layerix Sub Pool0004(RAID5)");
    EXPECT_STREQ(s->PoolID.value.c_str(), "LXSP0004(RAID5)");
    EXPECT_STREQ(s->RaidLevel.value.c_str(), "RAID5");
    // 8192 × 512 = 4194304 bytes, which is 4 MiB; with 0 remaining, this sub-pool reads as fully
    // used.
    EXPECT_EQ(s->TotalManagedSpace.value, 8192u * 512);
    EXPECT_EQ(s->RemainingManagedSpace.value, 0u);
    EXPECT_EQ(s->SpaceLimit.value, 0u);
    expectGetFindsEach<S>(*sub, subs);
    // Entry 0001 exists in the thin pool table but is not a sub-pool, so get fails just as it does
    // for a missing entry.
    EXPECT_EQ(get<S>(*sub, "VELDARO:LXSP0001_10.0.0.1"), 60) << "an ordinary thin pool";
}

// The keys-alone build answers as the whole build does for every tiering
// pool entry and either side of the table (a pool or none, the same
// failures), with the same key and nothing else filled.
TEST_F(PoolProviders, TieringPoolKeysAloneAnswerAsTheWholePool)
{
    install({A, B});
    int built = 0;
    // Each array is checked against its own resource and reference table, and the built counts are
    // summed over both.
    for (const char* array : {A, B}) {
        cimple::VELDARO_LayerixPool_Resource pools(array);
        const cimple::VELDARO_RefTable table(array);
        using Pool = cimple::VELDARO_LayerixPool;
        // The entries run from -1 up to and including the table size, so one index below the table
        // and one past its end are checked for matching failures. The Name null check confirms
        // that nothing beyond the key was filled in.
        built += keysAloneAnswerAsWhole<Pool>(
            -1, cimple::VELDARO_LayerixPool_Resource::LXRP_TABLE_SIZE,
            [&](Pool*& out, int entry) { return pools.createInstance(out, entry); },
            [&](Pool*& out, int entry) { return pools.createKeys(out, entry, table); },
            [](const Pool& keys) { return keys.Name.null; });
    }
    // Only A yields tiering pools, which matches the two pools enumerated above; B's entries must
    // fail the same way under both builds.
    EXPECT_EQ(built, 2) << "the two tiering pools of A";
}

// The same for the tiering sub-pools: every thin pool entry, sub-pool or
// not.
TEST_F(PoolProviders, TieringSubPoolKeysAloneAnswerAsTheWholeSubPool)
{
    install({A, B});
    int built = 0;
    for (const char* array : {A, B}) {
        cimple::VELDARO_LayerixSubPool_Resource subs(array);
        const cimple::VELDARO_RefTable table(array);
        using Sub = cimple::VELDARO_LayerixSubPool;
        // This is the same comparison over the thin pool table, so entries that are not sub-pools
        // must return the same failure from createKeys as from createInstance.
        built += keysAloneAnswerAsWhole<Sub>(
            -1, cimple::VELDARO_LayerixSubPool_Resource::TPP_TABLE_SIZE,
            [&](Sub*& out, int entry) { return subs.createInstance(out, entry); },
            [&](Sub*& out, int entry) { return subs.createKeys(out, entry, table); },
            [](const Sub& keys) { return keys.Name.null; });
    }
    // The three built match the three sub-pool ids enumerated in the first test.
    EXPECT_EQ(built, 3) << "the three sub-pools of A";
}

TEST_F(PoolProviders, TieringPoolWithoutStatusRecordsHasNoSize)
{
    // With status records turned off, the pools still exist but have no sizes.
    install({A}, /*statusRecords=*/false);
    auto ad = adapter("VELDARO_LayerixPool");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    // Both pools are still enumerated; a missing record affects only the size fields, not
    // membership.
    ASSERT_EQ(list.size(), 2u);
    for (const Instance_Ptr& i : list) {
        const auto* p = static_cast<const cimple::VELDARO_LayerixPool*>(i.get());
        EXPECT_EQ(p->TotalManagedSpace.value, 0u);
        EXPECT_EQ(p->RemainingManagedSpace.value, 0u);
    }
}

}  // namespace
