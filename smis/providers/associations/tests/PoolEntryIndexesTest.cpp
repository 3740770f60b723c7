// The per-image lists of the pool allocations answer as the walks over the
// tables they replace: sub-pool numbers carried by an entry in use, out of
// use or by none, snapshot and snap data pool slices among others, and the
// disks of RAID groups over several members, empty slots and none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMTBuilder.h"
#include "Raid_Disk_Blocks.h"
#include "Raid_Group_Sums.h"
#include "SMIS_CMTAccess.h"
#include "Snap_Slice_Index.h"
#include "Sub_Pool_Entries.h"
#include "Table_Entries.h"
#include "TempInstallDir.h"
#include "VELDARO_RefTable.h"

namespace {

using cimple::SMIS_CMTAccess;
using cimple::VELDARO_RefTable;

// The storage address the test image is installed under and that every VELDARO_RefTable in this
// file opens.
constexpr const char* A = "10.0.0.1";

class PoolEntryIndexes : public ::testing::Test {
protected:
    // Both steps destroy the shared CMT access, so a test reads only the image its own install
    // wrote and leaves none behind for the next test.
    void SetUp() override { SMIS_CMTAccess::destroy(); }
    void TearDown() override { SMIS_CMTAccess::destroy(); }

    // A test calls this once, after every entry is set: it writes the built tables for A, then an
    // environment file naming A as StorageIP.
    void install(smis::test::CMTBuilder& b)
    {
        b.installCmf(A);
        dir.writeEnv({std::string("StorageIP=") + A});
    }

    // The temporary install directory lives as long as the fixture, so the written files last for
    // the whole test.
    smis::test::TempInstallDir dir;
};

// Pool 1 lists sub-pools 7, 9, 5 and 3. Pool 9 has no entry and pool 5 has MemDiskCnt 0, so only
// the entries of pools 7 and 3 are expected, in that order.
TEST_F(PoolEntryIndexes, SubPoolEntriesAsTheSearchFindsThem)
{
    smis::test::CMTBuilder b;
    b.maxCounts({.olu = 4, .slu = 4, .rlu = 1, .dlu = 1, .mlu = 4});
    b.tpp(7).MemDiskCnt(2);
    b.tpp(3).MemDiskCnt(1);
    b.tpp(5).MemDiskCnt(0);  // out of use
    // Pool 9 has no entry; the order of the list is kept.
    b.lxrp(1).ValidFlag(1).SubPoolCnt(4).SubPoolNumber(0, 7).SubPoolNumber(1, 9).SubPoolNumber(2, 5)
        .SubPoolNumber(3, 3);
    b.lxrp(2).ValidFlag(1).SubPoolCnt(0);
    install(b);

    VELDARO_RefTable table(A);
    const auto index = cimple::Sub_Pool_Entries::of(table);
    ASSERT_NE(index, nullptr);
    // This gives the LXRP entry for pool number 1, not the number itself; a negative result means
    // the pool was not found.
    const int lxrp = table.searchPoolNoFromLxrpTable(1);
    ASSERT_GE(lxrp, 0);
    const std::vector<int> listed = cimple::Sub_Pool_Entries::read(table, lxrp);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(table.getTppPoolNumber(listed[0]), 7);
    EXPECT_EQ(table.getTppMemDiskCnt(listed[0]), 2);
    EXPECT_EQ(table.getTppPoolNumber(listed[1]), 3);
    // Running from -1 to LAYERIX_POOLS inclusive covers an index below and above the table, entry
    // 2 with SubPoolCnt 0, and unset entries. Each of them must match the table walk in read.
    for (int lxrp = -1; lxrp <= cimple::Table_Entries::LAYERIX_POOLS; ++lxrp)
        EXPECT_EQ(index->entries(lxrp), cimple::Sub_Pool_Entries::read(table, lxrp)) << lxrp;
}

TEST_F(PoolEntryIndexes, SnapSlicesOfTheirTypeInTableOrder)
{
    smis::test::CMTBuilder b;
    b.maxCounts({.olu = 8, .slu = 8, .rlu = 1, .dlu = 1, .mlu = 4});
    // Slices 0 to 6 get these types in order, so type 4 sits at slices 1, 4 and 6, and type 7 at
    // slices 2 and 5.
    const std::uint8_t types[] = {1, 4, 7, 9, 4, 7, 4};
    for (std::uint16_t i = 0; i < sizeof types; ++i)
        b.slu(i).Status(i == 4 ? 6 : 0).LuType(types[i]);  // a slice out of use counts too
    install(b);

    VELDARO_RefTable table(A);
    const auto index = cimple::Snap_Slice_Index::of(table);
    ASSERT_NE(index, nullptr);
    for (const std::uint8_t type : {std::uint8_t(4), std::uint8_t(7)}) {
        std::vector<int> scanned;
        // This is the reference walk: every slice up to getSLUMaxCount (8), the unset slice 7
        // included, kept in table order.
        for (int slu = 0; slu < static_cast<int>(table.getSLUMaxCount()); ++slu)
            if (table.getLuType(slu) == type)
                scanned.push_back(slu);
        ASSERT_NE(index->ofType(type), nullptr);
        EXPECT_EQ(*index->ofType(type), scanned) << int(type);
    }
    // Slice 4 has status 6 and is still counted, which gives 3 rather than 2.
    EXPECT_EQ(index->ofType(4)->size(), 3u);
    // Slice 0 carries type 1, yet the index gives no list for it: a null pointer, not an empty
    // list.
    EXPECT_EQ(index->ofType(1), nullptr);
}

TEST_F(PoolEntryIndexes, RaidDiskBlocksAsTheSlotWalkAddsThem)
{
    smis::test::CMTBuilder b;
    b.maxCounts({.olu = 4, .slu = 4, .rlu = 4, .dlu = 4, .mlu = 4});
    // Every one of the group's 16 DLU slots is first set to 0xFFFF, so only the slots a test names
    // afterwards point at a DLU.
    auto group = [&](std::uint16_t rlun) -> CMT_RLUW {
        CMT_RLUW r = b.rlu(rlun);
        r.Rlun(rlun).Status(0x2000);
        for (std::size_t k = 0; k < 16; ++k)
            r.Dlun(k, 0xFFFF);
        return r;
    };
    // Each given PLU goes into an even slot (0, 2, ...), with 0xFFFF in every other slot, so the
    // walk has to pass over empty slots between disks.
    auto member = [&](std::uint16_t dlun, std::uint16_t rlun, std::initializer_list<std::uint16_t> pluns) {
        auto d = b.dlu(dlun);
        d.Dlun(dlun).Status(0).Rlun(rlun);
        for (std::size_t k = 0; k < 16; ++k)
            d.UsePlu(k, 0xFFFF);
        std::size_t k = 0;
        for (const std::uint16_t plun : pluns)
            d.UsePlu(2 * k++, plun);  // every other slot left empty
    };
    group(0).MemberDiskCount(2).Dlun(0, 0).Dlun(1, 1);
    member(0, 0, {0x0101, 0x0102});
    member(1, 0, {0x0103});
    // MemberDiskCount is 1, but no slot names a DLU, so group 1 is expected to add up to 0 blocks.
    group(1).MemberDiskCount(1);  // its member names no DLU
    // Group 0 reaches PLUs 0x0101 and 0x0102 through DLU 0 and PLU 0x0103 through DLU 1: 1000 +
    // 300 + 50 = 1350.
    for (const auto& [plun, blocks] : {std::pair{0x0101, 1000}, std::pair{0x0102, 300}, std::pair{0x0103, 50}})
        b.disk(0x80000000u | plun, plun).Status(0).Usage(2).WholeBlockCount(blocks);
    install(b);

    VELDARO_RefTable table(A);
    const auto index = cimple::Raid_Disk_Blocks::of(table);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->blocks(table, table.searchRlunFromRluTable(0)), 1350u);
    EXPECT_EQ(index->blocks(table, table.searchRlunFromRluTable(1)), 0u);
    // The loop compares the index against read for every RLU entry from -1 to getRLUMaxCount
    // inclusive, both out-of-range ends included.
    for (int rlu = -1; rlu <= static_cast<int>(table.getRLUMaxCount()); ++rlu)
        EXPECT_EQ(index->blocks(table, rlu), cimple::Raid_Disk_Blocks::read(table, rlu)) << rlu;
}

TEST_F(PoolEntryIndexes, RaidGroupSumsAsTheSlotWalksAddThem)
{
    smis::test::CMTBuilder b;
    b.maxCounts({.olu = 4, .slu = 4, .rlu = 4, .dlu = 4, .mlu = 4});
    auto group = [&](std::uint16_t rlun) -> CMT_RLUW {
        CMT_RLUW r = b.rlu(rlun);
        r.Rlun(rlun).Status(0x2000);
        for (std::size_t k = 0; k < 256; ++k)
            r.Slun(k, 0xFFFF);
        for (std::size_t k = 0; k < 16; ++k)
            r.Dlun(k, 0xFFFF);
        return r;
    };
    // Slices in far slots and one slot naming no slice entry; members of
    // two DLUs and one that names none.
    group(0).Slun(3, 1).Slun(200, 2).Slun(254, 0x0E).Dlun(0, 0).Dlun(5, 1).Dlun(6, 0x0E);
    group(1);
    b.slu(1).Slun(1).Status(0).SlbaCount(100);
    b.slu(2).Slun(2).Status(0).SlbaCount(20);
    b.dlu(0).Dlun(0).Status(0).Rlun(0).MemberDiskCount(3);
    b.dlu(1).Dlun(1).Status(0).Rlun(0).MemberDiskCount(2);
    install(b);

    VELDARO_RefTable table(A);
    const auto sums = cimple::Raid_Group_Sums::of(table);
    ASSERT_NE(sums, nullptr);
    const int full = table.searchRlunFromRluTable(0);
    EXPECT_EQ(sums->sliceBlocks(table, full), 120u);
    EXPECT_EQ(sums->memberDisks(table, full), 5);
    EXPECT_EQ(sums->sliceBlocks(table, table.searchRlunFromRluTable(1)), 0u);
    // The expected values come from the table's own slot walks, getTotalSlbaCount and
    // getRaidDiskCount, checked for every RLU entry and both out-of-range ends.
    for (int rlu = -1; rlu <= static_cast<int>(table.getRLUMaxCount()); ++rlu) {
        EXPECT_EQ(sums->sliceBlocks(table, rlu), table.getTotalSlbaCount(rlu)) << rlu;
        EXPECT_EQ(sums->memberDisks(table, rlu), table.getRaidDiskCount(rlu)) << rlu;
    }
}

}  // namespace
