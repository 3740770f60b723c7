// Concatenated extents (volumes of several sub-volumes as a whole) and their
// parts (each sub-volume) through the framework adapter.

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "ProviderTestBed.h"
#include "Sub_Volume_Index.h"
#include "VELDARO_ConcatenatedExtent_Resource.h"
#include "VELDARO_PartOfConcatenatedExtent_Resource.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ConcatenatedExtent.h"
#include "VELDARO_PartOfConcatenatedExtent.h"

using cimple::Instance_List;
using cimple::VELDARO_ConcatenatedExtent;
using cimple::VELDARO_PartOfConcatenatedExtent;
using smis::test::CMTBuilder;

namespace {

constexpr const char* A = "10.0.0.1";

// Every sub-volume sits on RAID group 0, and Olun names the volume it belongs to. Status defaults
// to 0 and LuType to 1.
void slice(CMTBuilder& b, std::uint16_t slun, std::uint16_t olun, std::uint64_t blocks, std::uint16_t status = 0,
           std::uint8_t luType = 1)
{
    b.slu(slun).Status(status).LuType(luType).Rlun(0).Olun(olun).SlbaCount(blocks);
}

void table(CMTBuilder& b)
{
    // An olu count of 300 leaves room for volume entries 255 and 100.
    b.maxCounts({.olu = 300, .slu = 32, .rlu = 2, .dlu = 2, .mlu = 2});
    b.rlu(0).Status(0x2000).RaidLevel(1);
    // Volume 12 of three sub-volumes; its own status differs from its parts'.
    b.olu(12).Status(1).SluCount(3).Slun(0, 7).Slun(1, 8).Slun(2, 9).OlbaCount(3000);
    // Sub-volume 8 carries status 3, and sub-volume 9 carries LuType 9. The part test checks both
    // on their own extents.
    slice(b, 7, 12, 1000);
    slice(b, 8, 12, 1200, 3);
    slice(b, 9, 12, 800, 0, 9);
    // Volume 255 of two sub-volumes.
    b.olu(255).Status(0).SluCount(2).Slun(0, 10).Slun(1, 11).OlbaCount(64);
    slice(b, 10, 255, 32);
    slice(b, 11, 255, 32);
    // Volume 3 of one sub-volume.
    b.olu(3).Status(0).SluCount(1).Slun(0, 0).OlbaCount(500);
    slice(b, 0, 3, 500);
    // A sub-volume of a volume without an entry.
    slice(b, 5, 100, 64);
    // A free volume and a free sub-volume, other fields filled.
    b.olu(20).Status(6).SluCount(2).Slun(0, 13).Slun(1, 14).OlbaCount(64);
    slice(b, 13, 20, 32, 6);
    // Sub-volume 14 names volume 12 as its owner, but volume 12's Slun list does not include it,
    // and its status is 6.
    slice(b, 14, 12, 32, 6);
}

class ConcatenatedExtents : public smis::test::ProviderTestBed {
protected:
    void SetUp() override
    {
        ProviderTestBed::SetUp();
        // Only array A is installed, built by table().
        install({{A, table}});
    }
};

TEST_F(ConcatenatedExtents, WholeVolumes)
{
    auto ad = adapter("VELDARO_ConcatenatedExtent");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    // Only volumes 12 and 255 appear. Volume 3 has a single sub-volume, and volume 20 carries
    // status 6.
    EXPECT_EQ(deviceIds<VELDARO_ConcatenatedExtent>(list),
              (std::vector<std::string>{"10.0.0.1/CAT00012", "10.0.0.1/CAT00255"}));
    // Each enumerated instance is fetched again by its keys and must be found.
    expectEachFoundByGet<VELDARO_ConcatenatedExtent>(*ad, list);

    const auto* c = findDevice<VELDARO_ConcatenatedExtent>(list, A, "CAT00012");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->Caption.value.c_str(), "Concatenated Extent");
    EXPECT_STREQ(c->ElementName.value.c_str(), "LogicalVolume00012(JBOD)");
    // The Name ends in the volume number in hex: 12 gives 0000C and 255 gives 000FF.
    EXPECT_STREQ(c->Name.value.c_str(), "VELDARO +Concat Volume   +0000C");
    EXPECT_EQ(c->OperationalStatus.value[0], 6) << "the volume entry's status";
    EXPECT_EQ(c->ExtentStatus.value[0], 3);
    // The block counts come from the volume's OlbaCount of 3000. For volume 12 this also equals
    // its parts' 1000 + 1200 + 800.
    EXPECT_EQ(c->NumberOfBlocks.value, 3000u);
    EXPECT_EQ(c->ConsumableBlocks.value, 3000u);
    EXPECT_EQ(c->ExtentStripeLength.value, 1u);
    EXPECT_TRUE(c->IsConcatenated.value);
    EXPECT_FALSE(c->IsBasedOnUnderlyingRedundancy.value);
    EXPECT_EQ(c->DataRedundancy.value, 1);
    EXPECT_EQ(c->PackageRedundancy.value, 0);
    EXPECT_FALSE(c->Primordial.value);
    EXPECT_STREQ(findDevice<VELDARO_ConcatenatedExtent>(list, A, "CAT00255")->Name.value.c_str(),
                 "VELDARO +Concat Volume   +000FF");

    // The rejected keys cover a wrong digit count, a single-part volume (3), a volume with status
    // 6 (20), a volume without an entry (100), the part prefix, and an empty key.
    for (const char* key : {"CAT12", "CAT000012", "CAT00003", "CAT00020", "CAT00100", "PVD00012", ""})
        EXPECT_EQ(getStatus<VELDARO_ConcatenatedExtent>(*ad, A, key), 60) << key;
}

TEST_F(ConcatenatedExtents, PartsOfWholeVolumes)
{
    auto ad = adapter("VELDARO_PartOfConcatenatedExtent");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    // Only sub-volumes of volumes 12 and 255 appear. Sub-volume 0 belongs to single-part volume 3,
    // 5 to a volume with no entry, and 13 and 14 carry status 6.
    EXPECT_EQ(deviceIds<VELDARO_PartOfConcatenatedExtent>(list),
              (std::vector<std::string>{"10.0.0.1/PVD00007", "10.0.0.1/PVD00008", "10.0.0.1/PVD00009",
                                        "10.0.0.1/PVD00010", "10.0.0.1/PVD00011"}));
    expectEachFoundByGet<VELDARO_PartOfConcatenatedExtent>(*ad, list);

    const auto* p = findDevice<VELDARO_PartOfConcatenatedExtent>(list, A, "PVD00007");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Caption.value.c_str(), "Part Of Concatenated Extent");
    EXPECT_STREQ(p->ElementName.value.c_str(), "LogicalVolume00007(JBOD)");
    EXPECT_STREQ(p->Name.value.c_str(), "VELDARO +Logical Volume  +00007");
    EXPECT_STREQ(p->Purpose.value.c_str(), "00007+0x00");
    EXPECT_EQ(p->OperationalStatus.value[0], 2);
    EXPECT_EQ(p->NumberOfBlocks.value, 1000u);
    EXPECT_FALSE(p->SequentialAccess.value);
    const auto* degraded = findDevice<VELDARO_PartOfConcatenatedExtent>(list, A, "PVD00008");
    ASSERT_NE(degraded, nullptr);
    EXPECT_EQ(degraded->OperationalStatus.value[0], 3) << "each part carries its own status";
    EXPECT_EQ(degraded->ExtentStatus.value[0], 6);
    EXPECT_EQ(degraded->NumberOfBlocks.value, 1200u);
    // LuType 9 gives Purpose the suffix 0x06, where the default LuType 1 gives 0x00.
    EXPECT_STREQ(findDevice<VELDARO_PartOfConcatenatedExtent>(list, A, "PVD00009")->Purpose.value.c_str(),
                 "00009+0x06");

    // "PVD7" has too few digits, and "CAT00007" uses the whole-volume prefix. The others name
    // sub-volumes excluded from the enumeration above.
    for (const char* key : {"PVD7", "PVD00000", "PVD00005", "PVD00013", "PVD00014", "CAT00007"})
        EXPECT_EQ(getStatus<VELDARO_PartOfConcatenatedExtent>(*ad, A, key), 60) << key;
}

// The kept entry lists hold exactly the entries of which the builders make
// an extent, over every entry of the block's counts.
TEST_F(ConcatenatedExtents, TheKeptListsHoldEveryEntryThatBuilds)
{
    cimple::VELDARO_RefTable table(A);
    const auto index = cimple::Sub_Volume_Index::of(table);
    ASSERT_NE(index, nullptr);
    // A second call for the same table must return the same pointer, so the index is built once
    // per table image.
    EXPECT_EQ(cimple::Sub_Volume_Index::of(table), index) << "one index per image";
    // Each entry from 0 to count - 1 is built on the shared table, and the indices that yield an
    // instance are collected. Every built instance is destroyed at once.
    const auto built = [&](auto& resource, int count) {
        std::vector<int> entries;
        for (int i = 0; i < count; ++i) {
            // Made is the instance type named by the small wrapper structs below, which lets one
            // generic lambda serve both resources.
            typename std::remove_reference_t<decltype(resource)>::Made* made = nullptr;
            EXPECT_EQ(resource.createInstance(made, i, table), 0) << i;
            if (made) {
                entries.push_back(i);
                cimple::destroy(made);
            }
        }
        return entries;
    };
    struct Whole : cimple::VELDARO_ConcatenatedExtent_Resource {
        using VELDARO_ConcatenatedExtent_Resource::VELDARO_ConcatenatedExtent_Resource;
        using Made = VELDARO_ConcatenatedExtent;
    } whole(A);
    struct Part : cimple::VELDARO_PartOfConcatenatedExtent_Resource {
        using VELDARO_PartOfConcatenatedExtent_Resource::VELDARO_PartOfConcatenatedExtent_Resource;
        using Made = VELDARO_PartOfConcatenatedExtent;
    } part(A);
    // Each kept list must equal, entry for entry and in order, the indices the builder actually
    // turns into extents over the table's full counts.
    EXPECT_EQ(index->concatenatedVolumes(), built(whole, static_cast<int>(table.getOLUMaxCount())));
    EXPECT_EQ(index->concatenationParts(), built(part, static_cast<int>(table.getSLUMaxCount())));
    EXPECT_EQ(index->concatenatedVolumes().size(), 2u) << "volumes 12 and 255";
    EXPECT_EQ(index->concatenationParts().size(), 5u);
    // The table defines no snap data pool volumes, so that list is empty.
    EXPECT_TRUE(index->snapDataPoolVolumes().empty());
}

}  // namespace
