// The primordial storage pool of each array and its size range method.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "CIM_StoragePool.h"
#include "PoolFixture.h"
#include "VELDARO_PrimordialStoragePool.h"

using namespace pool_test;

namespace {

TEST_F(PoolProviders, PrimordialPool)
{
    // Installs arrays A and B through the pool_test fixture.
    install({A, B});
    auto ad = adapter("VELDARO_PrimordialStoragePool");
    Instance_List list;
    ASSERT_EQ(ad->enum_instances(list), 0);
    using P = cimple::VELDARO_PrimordialStoragePool;
    // One primordial pool per array, its InstanceID formed from VELDARO:PSP_ and the array
    // address.
    ASSERT_EQ(ids<P>(list), (std::vector<std::string>{"VELDARO:PSP_10.0.0.1", "VELDARO:PSP_10.0.0.2"}));
    const P* p = find<P>(list, "VELDARO:PSP_10.0.0.1");
    const char* text = "Primordial Storage pool for VELDARO storage system";
    EXPECT_STREQ(p->Caption.value.c_str(), text);
    EXPECT_STREQ(p->ElementName.value.c_str(), text);
    EXPECT_STREQ(p->Name.value.c_str(), text);
    EXPECT_STREQ(p->PoolID.value.c_str(), "Primordial");
    EXPECT_TRUE(p->Primordial.value);
    // Disk 0x0101 is in use, 0x0102 free, the slot of 0x0103 has no disk.
    EXPECT_EQ(p->TotalManagedSpace.value, 8000000u * 512);
    EXPECT_EQ(p->SpaceLimit.value, 8000000u * 512);
    // Sizes are block counts times 512 bytes: 8000000 blocks in all, of which 5000000 remain.
    EXPECT_EQ(p->RemainingManagedSpace.value, 5000000u * 512);
    EXPECT_EQ(p->SpaceLimitDetermination.value, 2);
    const P* b = find<P>(list, "VELDARO:PSP_10.0.0.2");
    // B answers zero for both sizes rather than failing the enumeration.
    EXPECT_EQ(b->TotalManagedSpace.value, 0u) << "an array without a disk table has no disks";
    EXPECT_EQ(b->RemainingManagedSpace.value, 0u);

    Instance_Ptr got;
    Instance_Ptr m = model<P>("VELDARO:PSP_10.0.0.2");
    ASSERT_EQ(ad->get_instance(m.get(), got), 0);
    // An address with no installed array answers 60.
    EXPECT_EQ(get<P>(*ad, "VELDARO:PSP_10.0.0.7"), 60);

    Instance_Ptr self = model<P>("VELDARO:PSP_10.0.0.1");
    // Element type 2 returns 2, while types 3, 4 and 7 return 1; in every case MaximumVolumeSize
    // stays null.
    for (auto [type, result] : {std::pair{2, 2u}, std::pair{3, 1u}, std::pair{4, 1u}, std::pair{7, 1u}}) {
        Instance_Ptr call(cimple::CIM_StoragePool_GetSupportedSizeRange_method::create());
        cimple::nullify_properties(call.get()); // as a request hands it over
        auto* r = static_cast<cimple::CIM_StoragePool_GetSupportedSizeRange_method*>(call.get());
        r->ElementType.set(static_cast<cimple::uint16>(type));
        ASSERT_EQ(ad->invoke_method(self.get(), call.get()), 0);
        EXPECT_EQ(r->return_value.value, result) << type;
        EXPECT_TRUE(r->MaximumVolumeSize.null) << "a range is never computed";
    }
}

TEST_F(PoolProviders, PrimordialPoolOfEachNewImage)
{
    // The disks' capacity is kept per table image: a new image of the array
    // answers its own disks.
    install({A});
    auto ad = adapter("VELDARO_PrimordialStoragePool");
    using P = cimple::VELDARO_PrimordialStoragePool;
    using Sizes = std::pair<std::uint64_t, std::uint64_t>;  // total, remaining
    // Enumerates again on each call and returns (total, remaining) for A's pool, or (0, 0) if that
    // pool is absent.
    const auto sizes = [&] {
        Instance_List list;
        EXPECT_EQ(ad->enum_instances(list), 0);
        const P* p = find<P>(list, "VELDARO:PSP_10.0.0.1");
        return p ? Sizes(p->TotalManagedSpace.value, p->RemainingManagedSpace.value) : Sizes(0, 0);
    };
    EXPECT_EQ(sizes(), Sizes(8000000ull * 512, 5000000ull * 512));
    // Asking a second time gives the same sizes.
    EXPECT_EQ(sizes(), Sizes(8000000ull * 512, 5000000ull * 512)) << "asked again";

    CMTBuilder more;
    // Rebuilds A's table and adds one free disk of 1000000 blocks.
    buildArrayA(more);
    more.disk(0x80000104, 0x0104).Status(0).Usage(2).Dlun(0xFFFF).WholeBlockCount(1000000);  // a free disk added
    // Cleared before installing so the new image replaces the old one at the same address.
    SMIS_CMTAccess::destroy();
    more.installCmf(A);
    // Both sizes grow by the new disk's 1000000 blocks: 8000000 to 9000000 in total and 5000000 to
    // 6000000 remaining, each times 512.
    EXPECT_EQ(sizes(), Sizes(9000000ull * 512, 6000000ull * 512));
}

}  // namespace
