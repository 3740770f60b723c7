// Free ranges computed once per table image and group, and afresh for a
// replaced image at the same address.

#include <gtest/gtest.h>

#include <string>

#include "CMTBuilder.h"
#include "Free_Range_Cache.h"
#include "SMIS_CMTAccess.h"
#include "TempInstallDir.h"
#include "VELDARO_RefTable.h"

namespace {

constexpr const char* A = "10.0.0.1";

// Incremented by counted and reset in SetUp; each test checks how many times the cache had to
// compute.
int computed = 0;

// One range of the group's total count, counting the computations.
void counted(const cimple::VELDARO_RefTable& table, int rlu, cimple::Free_Range_Cache::Ranges& out)
{
    // Stands in for the computation: it writes a single range (0, group's block count), so the
    // size returned shows which image was read.
    ++computed;
    out.sizes.push_back(table.getRlbaCount(rlu));
    out.starts.push_back(0);
}

class FreeRangeCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        cimple::SMIS_CMTAccess::destroy();
        computed = 0;
    }
    void TearDown() override { cimple::SMIS_CMTAccess::destroy(); }

    // A fresh image of two groups of the given sizes.
    void install(std::uint64_t first, std::uint64_t second)
    {
        // Cleared first so the new image replaces any earlier one at the same address.
        cimple::SMIS_CMTAccess::destroy();
        smis::test::CMTBuilder b;
        b.maxCounts({.olu = 4, .slu = 4, .rlu = 2, .dlu = 1, .mlu = 4});
        b.rlu(0).Rlun(0).Status(0x2000).RlbaCount(first);
        b.rlu(1).Rlun(1).Status(0x2000).RlbaCount(second);
        b.installCmf(A);
        dir.writeEnv({std::string("StorageIP=") + A});
    }

    static std::uint64_t sizeOf(int rlu)
    {
        const cimple::VELDARO_RefTable table(A);
        cimple::Free_Range_Cache::Ranges ranges;
        // Free_Range_Cache::of either hands back ranges it kept or calls counted to compute them.
        cimple::Free_Range_Cache::of(table, rlu, counted, ranges);
        return ranges.sizes.empty() ? 0 : ranges.sizes[0];
    }

    smis::test::TempInstallDir dir;
};

TEST_F(FreeRangeCache, EachGroupComputedOncePerImage)
{
    install(1000, 2000);
    EXPECT_EQ(sizeOf(0), 1000u);
    EXPECT_EQ(sizeOf(1), 2000u);
    EXPECT_EQ(sizeOf(0), 1000u);
    EXPECT_EQ(sizeOf(1), 2000u);
    // Four asks over two groups, but only two computations.
    EXPECT_EQ(computed, 2) << "later asks read the ranges kept";

    install(3000, 4000);
    // Same address and group numbers as before, yet the new block counts come back, so the cache
    // does not confuse the images.
    EXPECT_EQ(sizeOf(0), 3000u) << "a new image at the same address is not taken for the old";
    EXPECT_EQ(sizeOf(1), 4000u);
    EXPECT_EQ(computed, 4);
    // After the second image only one image's ranges remain kept.
    EXPECT_EQ(cimple::Free_Range_Cache::cachedCount(), 1u) << "the replaced image's ranges went with it";
}

TEST_F(FreeRangeCache, GroupsOutsideTheTableAreComputedEachTime)
{
    install(1000, 2000);
    // Group 2 lies past the two-group table, so both asks compute and neither result is kept.
    sizeOf(2);
    sizeOf(2);
    EXPECT_EQ(computed, 2);
}

}  // namespace
