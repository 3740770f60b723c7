// The per-image lists of the pool allocations answer as the walks over the
// tables they replace: sub-pool numbers carried by an entry in use, out of
// use or by none, and snapshot and snap data pool slices among others.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMTBuilder.h"
#include "SMIS_CMTAccess.h"
#include "Snap_Slice_Index.h"
#include "Sub_Pool_Entries.h"
#include "Table_Entries.h"
#include "TempInstallDir.h"
#include "VELDARO_RefTable.h"

namespace {

using cimple::SMIS_CMTAccess;
using cimple::VELDARO_RefTable;

constexpr const char* A = "10.0.0.1";

class PoolEntryIndexes : public ::testing::Test {
protected:
    void SetUp() override { SMIS_CMTAccess::destroy(); }
    void TearDown() override { SMIS_CMTAccess::destroy(); }

    void install(smis::test::CMTBuilder& b)
    {
        b.installCmf(A);
        dir.writeEnv({std::string("StorageIP=") + A});
    }

    smis::test::TempInstallDir dir;
};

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
    const int lxrp = table.searchPoolNoFromLxrpTable(1);
    ASSERT_GE(lxrp, 0);
    const std::vector<int> listed = cimple::Sub_Pool_Entries::read(table, lxrp);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(table.getTppPoolNumber(listed[0]), 7);
    EXPECT_EQ(table.getTppMemDiskCnt(listed[0]), 2);
    EXPECT_EQ(table.getTppPoolNumber(listed[1]), 3);
    for (int lxrp = -1; lxrp <= cimple::Table_Entries::LAYERIX_POOLS; ++lxrp)
        EXPECT_EQ(index->entries(lxrp), cimple::Sub_Pool_Entries::read(table, lxrp)) << lxrp;
}

TEST_F(PoolEntryIndexes, SnapSlicesOfTheirTypeInTableOrder)
{
    smis::test::CMTBuilder b;
    b.maxCounts({.olu = 8, .slu = 8, .rlu = 1, .dlu = 1, .mlu = 4});
    const std::uint8_t types[] = {1, 4, 7, 9, 4, 7, 4};
    for (std::uint16_t i = 0; i < sizeof types; ++i)
        b.slu(i).Status(i == 4 ? 6 : 0).LuType(types[i]);  // a slice out of use counts too
    install(b);

    VELDARO_RefTable table(A);
    const auto index = cimple::Snap_Slice_Index::of(table);
    ASSERT_NE(index, nullptr);
    for (const std::uint8_t type : {std::uint8_t(4), std::uint8_t(7)}) {
        std::vector<int> scanned;
        for (int slu = 0; slu < static_cast<int>(table.getSLUMaxCount()); ++slu)
            if (table.getLuType(slu) == type)
                scanned.push_back(slu);
        ASSERT_NE(index->ofType(type), nullptr);
        EXPECT_EQ(*index->ofType(type), scanned) << int(type);
    }
    EXPECT_EQ(index->ofType(4)->size(), 3u);
    EXPECT_EQ(index->ofType(1), nullptr);
}

}  // namespace
