// The number maps answer exactly what a linear scan in table order answers,
// also on images full of duplicate numbers and names; one index per image,
// shared by its views and gone with the image.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BuiltTable.h"
#include "SMIS_CMTAccess.h"
#include "TempInstallDir.h"
#include "VELDARO_TableIndex.h"

using cimple::VELDARO_RefTable;
using smis::test::BuiltTable;
using smis::test::CMTBuilder;

namespace {

using Img = cnfg_config_mgmt_table;

// Builds a 16-byte name field: "n" followed by the decimal number, then NUL padding to 16 bytes.
// For example, nameOf(7) is "n7" plus 14 NULs. Every number used here gives at most four visible
// characters, so resize only pads and never cuts.
std::string nameOf(unsigned n)
{
    std::string s = "n" + std::to_string(n);
    s.resize(16, '\0');
    return s;
}

// The scans the maps stand for.
template <class Get, class Match>
int scan(std::size_t count, Get get, Match match)
{
    // Returns the first matching index in table order, or -1 when nothing matches. With duplicate
    // keys, each map must give this same first hit, not any later one.
    for (std::size_t i = 0; i < count; ++i)
        if (match(get(i)))
            return static_cast<int>(i);
    return -1;
}

std::string text(std::string_view field)
{
    // Trims a raw name field to the text nameText keeps, so the reference scans compare names the
    // way the index does. For example, nameOf(3) compares as "n3" without its NUL padding.
    return std::string(VELDARO_TableIndex::nameText(field));
}

TEST(VELDARO_TableIndex, AnswersWhatTheLinearScanAnswers)
{
    CMTBuilder b;
    b.maxCounts({.olu = 300, .slu = 300, .rlu = 200, .dlu = 200, .mlu = 100, .affinityGroups = 500});
    BuiltTable t(b);
    Img& m = t.edit();
    // The fixed seed rebuilds the same image on every run, so a failure can be reproduced. Keys
    // drawn from 0-39 and names from 30 choices make duplicates certain.
    std::mt19937 rng(7);
    auto small = [&] { return static_cast<std::uint16_t>(rng() % 40); };
    auto status = [&] { return static_cast<std::uint16_t>(rng() % 8); };
    for (std::size_t i = 0; i < 300; ++i) {
        m.OLUW(i).Olun(small()).Status(status()).Name(nameOf(rng() % 30));
        m.SLUW(i).Slun(rng() % 50 == 0 ? 0xFFFF : small()).Status(status()).LuType(static_cast<std::uint8_t>(rng() % 4 + 6));
    }
    for (std::size_t i = 0; i < 200; ++i) {
        m.RLUW(i).Rlun(small()).Status(status()).Name(nameOf(rng() % 30));
        m.DLUW(i).Dlun(small()).Status(status());
    }
    for (std::size_t i = 0; i < 100; ++i)
        m.MLUW(i).Mlun(small()).Status(status());
    for (std::size_t i = 0; i < 3072; ++i)
        m.DiskW(i).Plun(static_cast<std::uint16_t>(rng() % 2000)).Status(status()).Usage(static_cast<std::uint8_t>(rng() % 16));
    for (std::size_t i = 0; i < 2048; ++i)
        m.AffinityW(i).GroupNumber(static_cast<std::uint16_t>(rng() % 700));
    for (std::size_t i = 0; i < 256; ++i)
        m.TPPW(i).PoolNumber(small()).MemDiskCnt(static_cast<std::uint8_t>(rng() % 3));
    m.HostCount = 1;
    for (std::size_t i = 0; i < 8192; i += 7)
        m.HostW(i).ValidFlag(static_cast<std::uint8_t>(rng() % 3)).Name(nameOf(rng() % 200));
    for (std::size_t i = 0; i < 8192; i += 5)
        m.iSCSIHostW(i).ValidFlag(static_cast<std::uint8_t>(rng() % 3));
    // v is the view under test; img is the same image, read directly for the reference scans.
    auto v = t.view();
    const Img& img = *t.image();

    // Steps by one up to 2100, covering every written key (all below 2000) plus misses. Above that
    // it samples the 16-bit range every 997 until n reaches 0x10000.
    for (unsigned n = 0; n < 0x10000; n += (n < 2100 ? 1 : 997)) {
        const auto k = static_cast<std::uint16_t>(n);
        EXPECT_EQ(v->searchOlunFromOluTable(k),
                  scan(300, [&](std::size_t i) { return img.OLU(i); },
                       [&](const CMT_OLU& e) { return e.Olun() == k && (e.Status() & 0xFF) != 6; }))
            << n;
        EXPECT_EQ(v->searchSlunFromSluTable(k),
                  k == 0xFFFF ? -1
                              : scan(300, [&](std::size_t i) { return img.SLU(i); },
                                     [&](const CMT_SLU& e) { return e.Slun() == k && (e.Status() & 0xFF) != 6; }))
            << n;
        EXPECT_EQ(v->searchMlunFromMluTable(k),
                  scan(100, [&](std::size_t i) { return img.MLU(i); },
                       [&](const CMT_MLU& e) { return e.Mlun() == k && (e.Status() & 0xFF) != 6; }))
            << n;
        EXPECT_EQ(v->searchRlunFromRluTable(k),
                  scan(200, [&](std::size_t i) { return img.RLU(i); },
                       [&](const CMT_RLU& e) { return e.Rlun() == k && (e.Status() & 0xFF) != 3; }))
            << n;
        EXPECT_EQ(v->searchDlunFromDluTable(k),
                  scan(200, [&](std::size_t i) { return img.DLU(i); },
                       [&](const CMT_DLU& e) { return e.Dlun() == k && (e.Status() & 0xFF) != 3; }))
            << n;
        EXPECT_EQ(v->searchPlunFromDiskTable(k),
                  scan(3072, [&](std::size_t i) { return img.Disk(i); }, [&](const CMT_Disk& e) { return e.Plun() == k; }))
            << n;
        // A pool counts only when MemDiskCnt is nonzero, so a pool number held only by empty pools
        // must give -1.
        EXPECT_EQ(v->searchPoolNoFromTppTable(k),
                  scan(256, [&](std::size_t i) { return img.TPP(i); },
                       [&](const CMT_TPP& e) { return e.PoolNumber() == k && e.MemDiskCnt() != 0; }))
            << n;
        EXPECT_EQ(v->searchAffinityNumberFromAffinityTable(k),
                  scan(500, [&](std::size_t i) { return img.Affinity(i); },
                       [&](const CMT_Affinity& e) { return e.GroupNumber() == k; }))
            << n;
    }
    // The SLU entries in use by LU type.
    for (std::uint8_t type = 5; type <= 10; ++type) {
        // Types 5 and 10 are never written (LuType is 6..9), so they check the empty result.
        std::vector<int> slus;
        for (std::size_t i = 0; i < 300; ++i)
            if ((img.SLU(i).Status() & 0xFF) != 6 && img.SLU(i).LuType() == type)
                slus.push_back(static_cast<int>(i));
        const std::vector<int>* listed = v->getSluIndexesOfLuType(type);
        EXPECT_EQ(listed ? *listed : std::vector<int>{}, slus) << int(type);
        // An empty result must be a null pointer, never an empty vector, and a non-empty result is
        // never null.
        EXPECT_EQ(listed == nullptr, slus.empty()) << int(type);
    }
    std::vector<int> occupied;
    for (std::size_t i = 0; i < 3072; ++i)
        if ((img.Disk(i).Status() & 0xFF) != 2)
            occupied.push_back(static_cast<int>(i));
    ASSERT_NE(v->getOccupiedDiskIndexes(), nullptr);
    EXPECT_EQ(*v->getOccupiedDiskIndexes(), occupied);
    // The spare list: every disk with a spare bit, present or not.
    std::vector<int> spares;
    for (std::size_t i = 0; i < 3072; ++i)
        if (img.Disk(i).Usage() & 0x0A)
            spares.push_back(static_cast<int>(i));
    ASSERT_NE(v->getSpareDiskIndexes(), nullptr);
    EXPECT_EQ(*v->getSpareDiskIndexes(), spares);
    // With usage drawn from 0-15, some disk has one of the 0x0A bits, so the comparison above
    // cannot pass on two empty lists.
    EXPECT_FALSE(spares.empty());
    // The valid host lists hold what a walk of either whole table finds.
    std::vector<int> hosts, iscsiHosts;
    for (std::size_t i = 0; i < 8192; ++i) {
        if (img.Host(i).ValidFlag() == 1)
            hosts.push_back(static_cast<int>(i));
        if (img.iSCSIHost(i).ValidFlag() == 1)
            iscsiHosts.push_back(static_cast<int>(i));
    }
    // Makes sure the comparisons below cannot pass on two empty lists.
    ASSERT_FALSE(hosts.empty());
    ASSERT_FALSE(iscsiHosts.empty());
    ASSERT_NE(v->getValidHostIndexes(), nullptr);
    EXPECT_EQ(*v->getValidHostIndexes(), hosts);
    ASSERT_NE(v->getValidiSCSIHostIndexes(), nullptr);
    EXPECT_EQ(*v->getValidiSCSIHostIndexes(), iscsiHosts);
    // Only n0-n29 occur in OLU and RLU names and n0-n199 in hosts, so the upper names check
    // misses.
    for (unsigned n = 0; n < 210; ++n) {
        const std::string name = text(nameOf(n));
        EXPECT_EQ(v->searchOlunameFromOluNameTable(name.c_str()),
                  scan(300, [&](std::size_t i) { return img.OLU(i); },
                       [&](const CMT_OLU& e) { return (e.Status() & 0xFF) != 6 && text(e.Name()) == name; }))
            << name;
        EXPECT_EQ(v->searchRlunameFromRluNameTable(name.c_str()),
                  scan(200, [&](std::size_t i) { return img.RLU(i); },
                       [&](const CMT_RLU& e) { return (e.Status() & 0xFF) != 3 && text(e.Name()) == name; }))
            << name;
        EXPECT_EQ(v->searchHostNameFromHostTable(name.c_str()),
                  scan(8192, [&](std::size_t i) { return img.Host(i); },
                       [&](const CMT_Host& e) { return e.ValidFlag() == 1 && text(e.Name()) == name; }))
            << name;
    }
}

TEST(VELDARO_TableIndex, NameTextEndsAtNulOrAByteOf0x80)
{
    // The embedded NUL ends the text, even though the view's length of 5 covers "cd".
    EXPECT_EQ(VELDARO_TableIndex::nameText(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(VELDARO_TableIndex::nameText("ab\x80xy"), "ab");
    // Trailing spaces are kept; only NUL or a 0x80 byte ends the name.
    EXPECT_EQ(VELDARO_TableIndex::nameText("abc "), "abc ");
}

TEST(VELDARO_TableIndex, OneIndexPerImageSharedByItsViewsAndGoneWithIt)
{
    // Other tests may leave indexes cached, so counts are checked relative to this starting value.
    const std::size_t before = VELDARO_TableIndex::cachedCount();
    {
        auto t = std::make_unique<BuiltTable>(CMTBuilder{});
        auto v1 = t->view();
        auto v2 = t->view();
        EXPECT_EQ(v1->searchOlunFromOluTable(1), -1);
        EXPECT_EQ(v2->searchOlunFromOluTable(1), -1);
        auto x1 = VELDARO_TableIndex::of(t->image(), t->block());
        auto x2 = VELDARO_TableIndex::of(t->image(), t->block());
        // Two views and two direct of() calls on one image share a single index object and add
        // only one cache entry.
        EXPECT_EQ(x1, x2);
        EXPECT_EQ(VELDARO_TableIndex::cachedCount(), before + 1);

        // A second image gets its own index.
        BuiltTable other(CMTBuilder{});
        EXPECT_NE(VELDARO_TableIndex::of(other.image(), other.block()), x1);
        EXPECT_EQ(VELDARO_TableIndex::cachedCount(), before + 2);
    }
    // With both tables, their views and x1/x2 out of scope, the count falls back, so no index
    // outlives its image.
    EXPECT_EQ(VELDARO_TableIndex::cachedCount(), before);
}

TEST(VELDARO_TableIndex, ViewRebindsItsIndexWhenItsImageChanges)
{
    CMTBuilder b1, b2;
    b1.olu(4).Status(0);
    b2.olu(5).Status(0);
    BuiltTable t1(b1), t2(b2);
    // Both views have the same address but different images. Each must answer from its own image,
    // so key 4 is found only in t1 and key 5 only in t2.
    VELDARO_RefTable v1("10.0.0.1", t1.block(), t1.image());
    VELDARO_RefTable v2("10.0.0.1", t2.block(), t2.image());
    EXPECT_EQ(v1.searchOlunFromOluTable(4), 4);
    EXPECT_EQ(v1.searchOlunFromOluTable(5), -1);
    EXPECT_EQ(v2.searchOlunFromOluTable(5), 5);
    EXPECT_EQ(v2.searchOlunFromOluTable(4), -1);
}

}  // namespace

namespace {

// Views opened through the cache answer from the cached image's maps; a
// refresh that replaces the image is answered from the new image's maps once
// the view is bound again, and the old maps go with the old image.
TEST(VELDARO_TableIndex, ViewsThroughTheCacheFollowTheReplacedImage)
{
    cimple::SMIS_CMTAccess::destroy();
    {
        smis::test::TempInstallDir dir;
        dir.writeEnv({"StorageIP=10.0.0.1"});
        CMTBuilder b1;
        b1.olu(4).Status(0);
        // Installs the image for the address in StorageIP, which getInstance then loads into the
        // cache.
        b1.installCmf("10.0.0.1");
        cimple::SMIS_CMTAccess* cache = cimple::SMIS_CMTAccess::getInstance();
        ASSERT_NE(cache, nullptr);
        const std::size_t before = VELDARO_TableIndex::cachedCount();

        VELDARO_RefTable view("10.0.0.1");
        ASSERT_TRUE(view.isValidCMT());
        EXPECT_EQ(view.searchOlunFromOluTable(4), 4);
        {
            VELDARO_RefTable nested("10.0.0.1");
            EXPECT_EQ(nested.searchOlunFromOluTable(4), 4);
        }
        // The nested view reused the cached image's index, so only one entry was added.
        EXPECT_EQ(VELDARO_TableIndex::cachedCount(), before + 1);

        CMTBuilder b2;
        b2.olu(5).Status(0);
        ASSERT_EQ(cache->SetCurrentCMT("10.0.0.1", b2.block(), b2.image()), 0);
        EXPECT_EQ(view.searchOlunFromOluTable(4), 4) << "still bound to the old image";
        // A view keeps answering from its old image until resetCMTAddr rebinds it to the cache's
        // current image.
        view.resetCMTAddr();
        EXPECT_EQ(view.searchOlunFromOluTable(4), -1);
        EXPECT_EQ(view.searchOlunFromOluTable(5), 5);
        // Count is unchanged because the new image's index took the place of the old one.
        EXPECT_EQ(VELDARO_TableIndex::cachedCount(), before + 1) << "the old image's maps are gone";
    }
    cimple::SMIS_CMTAccess::destroy();
}

}  // namespace
