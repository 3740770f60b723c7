// The pools of an array with the capabilities of their kind and RAID level,
// on the pool providers' test arrays: RAID groups, thin pools and tiering
// sub-pools share the level codes, the thin pools and the sub-pools one
// table.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AssociationCalls.h"
#include "CIM_ElementCapabilities.h"
#include "CIM_ElementCapabilities_Provider.h"
#include "PoolFixture.h"

using assoc_test::Held_List;
using cimple::CIM_ElementCapabilities;

namespace {

using namespace pool_test;

class ElementCapabilities : public PoolProviders {
protected:
    void SetUp() override
    {
        PoolProviders::SetUp();
        install({NO_TABLE, A});
        // The storage system reads the array's device status.
        const std::uint8_t device[16] = {0x50};
        ASSERT_EQ(SMIS_CMTAccess::getInstance()->SetExTableInfo(A, 1, nullptr, device, 16, 1, 0), 0);
    }

    cimple::CIM_ElementCapabilities_Provider provider;
};

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Each RAID group, thin pool and sub-pool goes with the capabilities of its
// own kind and level only, in the order of the capabilities lists; a thin
// pool also with the configuration capabilities. A sub-pool and a thin pool
// of one level never take each other's capabilities, and the unused thin
// pool entry (no member disks) takes none.
TEST_F(ElementCapabilities, EnumerationPairsEachPoolWithTheCapabilitiesOfItsKindAndLevel)
{
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<CIM_ElementCapabilities>(provider, list), 0);
    std::vector<std::pair<std::string, std::string>> pools;
    for (const auto& i : list) {
        const std::string element = assoc_test::text(assoc_test::end(i.get(), "ManagedElement"), "InstanceID");
        for (const char* kind : {"VELDARO:RSP", "VELDARO:TPP", "VELDARO:LXSP"})
            if (startsWith(element, kind))
                pools.emplace_back(element, assoc_test::text(assoc_test::end(i.get(), "Capabilities"), "InstanceID"));
    }
    const std::string at = std::string("_") + A;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"VELDARO:RSP0001" + at, "VELDARO:RSC_RAID5" + at},
        {"VELDARO:RSP0003" + at, "VELDARO:RSC_RAID5" + at},
        {"VELDARO:RSP0004" + at, "VELDARO:RSC_RAID5" + at},
        {"VELDARO:RSP0005" + at, "VELDARO:RSC_RAID5" + at},
        {"VELDARO:RSP0002" + at, "VELDARO:RSC_RAID6" + at},
        {"VELDARO:TPP0001" + at, "VELDARO:SCC" + at},
        {"VELDARO:TPP0002" + at, "VELDARO:SCC" + at},
        {"VELDARO:TPP0002" + at, "VELDARO:TPC_RAID1" + at},
        {"VELDARO:TPP0001" + at, "VELDARO:TPC_RAID5" + at},
        {"VELDARO:LXSP0005" + at, "VELDARO:LXSC_RAID1" + at},
        {"VELDARO:LXSP0007" + at, "VELDARO:LXSC_RAID1" + at},
        {"VELDARO:LXSP0004" + at, "VELDARO:LXSC_RAID5" + at},
    };
    EXPECT_EQ(pools, expected);
}

}  // namespace
