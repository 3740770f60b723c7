// Controller memory modules and the SFP modules of the channel adapter ports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementProviderFixture.h"
#include "KeysAloneCheck.h"
#include "VELDARO_ControllerCard_Resource.h"
#include "VELDARO_ControllerComputerSystem_Resource.h"
#include "VELDARO_PhysicalMemory.h"
#include "VELDARO_PhysicalMemory_Resource.h"
#include "VELDARO_SFP.h"

using cimple::Instance_List;
using cimple::Instance_Ptr;
using smis::test::as;
using smis::test::CMTBuilder;
using smis::test::values;

namespace {

// Tests the controller memory and SFP providers against a single array whose table is built in
// SetUp. The table mixes modules with and without detail records and adapters of several kinds and
// states. This lets each test check which entries are reported, how their tags, names and slots
// are derived, and that each instance can be fetched again by its keys. It also compares the
// keys-alone builders with the whole ones.
constexpr const char* A = "10.0.0.1";

// Controller modules 0 and 1 have detail records, module 2 none (its memory
// is not visited). Memory: CM0 slot 0, CM1 slot 2, CM2 slot 0.
// Adapters: FC (module id 0x11, both ports), 0x3000 kind on a module half
// (module id 0x08, ports numbered 2 and 3), iSCSI (no SFP), FC with real type class 0x0000 (module id
// 0x20), an adapter without real type and one not present.
void build(CMTBuilder& b)
{
    b.maxCounts({});
    b.cm(0x01001000).Status(0xE001).ModuleId(0x10);
    b.cm(0x01001100).Status(0xE001).ModuleId(0x11);
    b.cm(0x01001200).Status(0xE001).ModuleId(0x12);
    // Detail records exist only for module ids 0x10 and 0x11, the first two modules, so the third
    // module's memory is never read.
    b.cmDetail(0x10);
    b.cmDetail(0x11);
    // The low 16 bits of the memory item id carry module and slot: 0x0B000102 appears as tag
    // PM0x0102, ElementName CM01M02 and CMSlotNumber 1.
    b.cmMemory(0x0B000000).Status(1).Size(0x100000000ULL).PartNo("MPART0").SerialNo("MSER0").Revision("M0");
    b.cmMemory(0x0B000102).Status(1).Size(0x200000000ULL).PartNo("MPART1").SerialNo("MSER1").Revision("M1");
    // Memory of the module without a detail record, so its size and strings are never checked.
    b.cmMemory(0x0B000200).Status(1).Size(1).PartNo("MPART2").SerialNo("MSER2").Revision("M2");

    // Port status 0xE001 shows as OperationalStatus 2 and 0xE401 as 5; a port status of 0 yields
    // no SFP.
    struct Adapter {
        std::uint32_t index;
        std::uint16_t status;
        std::uint8_t moduleId;
        std::uint16_t realType;
        std::uint16_t port0, port1;
    } adapters[] = {
        {1, 1, 0x11, 0x5600, 0xE001, 0xE401},
        {2, 1, 0x08, 0x3100, 0xE001, 0xE401},
        {3, 1, 0x02, 0x2100, 0xE001, 0xE001},
        {4, 1, 0x20, 0x0600, 0xE001, 0},
        {5, 1, 0x21, 0x0000, 0xE001, 0},
        {6, 0, 0x22, 0x5600, 0xE001, 0},
    };
    for (const Adapter& a : adapters) {
        // Adapter index 1 gives item id 0x10000100.
        const std::uint32_t itemId = 0x10000000 | (a.index << 8);
        b.ca(itemId).Status(a.status).ModuleId(a.moduleId).Type(1).RealType(a.realType);
        auto detail = b.caDetail(itemId);
        // The ports of a module half (module id bit 3) are numbered 2 and 3.
        const std::uint8_t first = (a.moduleId & 0x08) ? 2 : 0;
        CMTBuilder::caPort(detail, 0).Status(a.port0).PortNo(first);
        CMTBuilder::caPort(detail, 1).Status(a.port1).PortNo(static_cast<std::uint8_t>(first + 1));
        // Both SFP slots are filled for every adapter, so an SFP missing from the results is due
        // to the adapter or port, not to absent data. Adapter 4's second slot is never reported
        // because that port's status is 0.
        for (std::size_t k = 0; k < 2; ++k) {
            const std::string n = std::to_string(a.index) + std::to_string(k);
            CMTBuilder::sfp(detail, k).PartsNo("SPART" + n).SerialNo("SSER" + n).Revision("R" + n);
        }
    }
}

class MemorySfpProviders : public smis::test::ElementProviderFixture {
protected:
    // The table is built and installed for each test, after the base fixture's own setup.
    void SetUp() override
    {
        ElementProviderFixture::SetUp();
        build(table);
        install({{A, &table}}, {A});
    }
    // A member, so the table whose address install receives stays alive for the whole test.
    CMTBuilder table;
};

TEST_F(MemorySfpProviders, ControllerMemory)
{
    int status = -1;
    Instance_List list = enumerate("VELDARO_PhysicalMemory", &status);
    ASSERT_EQ(status, 0);
    struct Expected {
        const char* tag;
        const char* element;
        unsigned cm;
        cimple::uint64 capacity;
        const char* serial;
    } expected[] = {
        {"PM0x0000_10.0.0.1", "Controller Memory - CM00M00", 0, 0x100000000ULL, "MSER0"},
        {"PM0x0102_10.0.0.1", "Controller Memory - CM01M02", 1, 0x200000000ULL, "MSER1"},
    };
    ASSERT_EQ(list.size(), 2u) << "a controller module without detail record contributes nothing";
    for (size_t i = 0; i < list.size(); ++i) {
        const auto* m = as<cimple::VELDARO_PhysicalMemory>(list[i]);
        EXPECT_STREQ(m->Tag.value.c_str(), expected[i].tag);
        EXPECT_STREQ(m->ElementName.value.c_str(), expected[i].element);
        EXPECT_EQ(m->CMSlotNumber.value, expected[i].cm);
        EXPECT_EQ(m->Capacity.value, expected[i].capacity);
        EXPECT_STREQ(m->SerialNumber.value.c_str(), expected[i].serial);
        EXPECT_STREQ(m->CreationClassName.value.c_str(), "VELDARO_PhysicalMemory");
        EXPECT_STREQ(m->Name.value.c_str(), "VELDARO:KESTRIS SMI-S Proxy Server");
        EXPECT_STREQ(m->Manufacturer.value.c_str(), "VELDARO");
        EXPECT_STREQ(m->Model.value.c_str(), "Unknown");
        EXPECT_TRUE(m->CanBeFRUed.value);
        EXPECT_EQ(m->RemovalConditions.value, 4);
        EXPECT_EQ(m->FormFactor.value, 8);
        Instance_Ptr got;
        // Each enumerated memory must come back from a get by its own keys.
        EXPECT_EQ(getSame("VELDARO_PhysicalMemory", list[i].get(), got), 0);
    }
    const auto* second = as<cimple::VELDARO_PhysicalMemory>(list[1]);
    EXPECT_STREQ(second->PartNumber.value.c_str(), "MPART1");
    EXPECT_STREQ(second->Version.value.c_str(), "M1");
}

// The controller elements the memory and system associations pair by slot,
// built from their keys, answer as the whole lists do: the same elements in
// the same order, keys and slot numbers, nothing else filled.
TEST_F(MemorySfpProviders, ControllerElementsKeysAloneAnswerAsTheWholeLists)
{
    using Memories = cimple::VELDARO_PhysicalMemory_Resource;
    using Cards = cimple::VELDARO_ControllerCard_Resource;
    using Systems = cimple::VELDARO_ControllerComputerSystem_Resource;
    // Each call returns the instance count both builders agreed on. The lambda names fields that
    // keys-alone instances must leave null.
    EXPECT_EQ(keysAloneListAsWhole(A, &Memories::createPhysicalMemory, &Memories::createPhysicalMemoryKeys,
                                   [](const auto& keys) { return keys.ElementName.null && keys.Capacity.null; }),
              2)
        << "CM2 has no detail record";
    EXPECT_EQ(keysAloneListAsWhole(A, &Cards::createControllerModuleCard, &Cards::createControllerModuleCardKeys,
                                   [](const auto& keys) { return keys.ElementName.null && keys.SerialNumber.null; }),
              2);
    EXPECT_EQ(keysAloneListAsWhole(A, &Systems::createControllerModuleComputerSystem,
                                   &Systems::createControllerModuleComputerSystemKeys,
                                   [](const auto& keys) { return keys.ElementName.null && keys.Factor.null; }),
              2);
}

TEST_F(MemorySfpProviders, SfpOfFcAndPortedAdapters)
{
    int status = -1;
    Instance_List list = enumerate("VELDARO_SFP", &status);
    ASSERT_EQ(status, 0);
    struct Expected {
        const char* numbers;
        unsigned cm, ca, port;
        cimple::uint16 operational;
        const char* serial;
    } expected[] = {
        {"CM01CA01P00", 1, 1, 0, 2, "SSER10"},
        {"CM01CA01P01", 1, 1, 1, 5, "SSER11"},
        {"CM00CA00P02", 0, 0, 2, 2, "SSER20"},  // module half bit: port + 2
        {"CM00CA00P03", 0, 0, 3, 5, "SSER21"},
        {"CM00CA02P00", 0, 2, 0, 2, "SSER40"},
    };
    // Adapter 1 (module 0x11) gives CM01CA01 ports 0 and 1, adapter 2 (0x08) gives CM00CA00 ports
    // 2 and 3, and adapter 4 (0x20) gives CM00CA02 port 0. The iSCSI adapter, the one with real
    // type 0 and the one with status 0 give none.
    ASSERT_EQ(list.size(), 5u);
    for (size_t i = 0; i < list.size(); ++i) {
        const auto* s = as<cimple::VELDARO_SFP>(list[i]);
        const Expected& e = expected[i];
        EXPECT_EQ(s->Tag.value.c_str(), std::string("SFP_") + e.numbers + "_10.0.0.1");
        EXPECT_EQ(s->ElementName.value.c_str(), std::string("Small Form Factor Pluggable - ") + e.numbers);
        EXPECT_EQ(s->CMSlotNumber.value, e.cm);
        EXPECT_EQ(s->CASlotNumber.value, e.ca);
        EXPECT_EQ(s->PortNo.value, e.port);
        EXPECT_EQ(values(s->OperationalStatus), (std::vector<cimple::uint16>{e.operational}));
        EXPECT_STREQ(s->SerialNumber.value.c_str(), e.serial);
        EXPECT_STREQ(s->CreationClassName.value.c_str(), "VELDARO_SFP");
        EXPECT_STREQ(s->Model.value.c_str(), "Unknown");
        EXPECT_TRUE(s->CanBeFRUed.value);
        EXPECT_EQ(s->RemovalConditions.value, 4);
        Instance_Ptr got;
        EXPECT_EQ(getSame("VELDARO_SFP", list[i].get(), got), 0) << e.numbers;
    }
    const auto* first = as<cimple::VELDARO_SFP>(list[0]);
    EXPECT_STREQ(first->PartNumber.value.c_str(), "SPART10");
    EXPECT_STREQ(first->Version.value.c_str(), "R10");
    EXPECT_STREQ(first->Status.value.c_str(), "OK");

    using SFP = cimple::VELDARO_SFP;
    Instance_Ptr got;
    // A key naming the iSCSI adapter's port finds nothing, so the get returns 60 instead of 0.
    EXPECT_EQ(get<SFP>("VELDARO_SFP",
                       [](SFP* m) {
                           m->Tag.set("SFP_CM00CA01P00_10.0.0.1");  // the iSCSI adapter
                           m->CreationClassName.set("VELDARO_SFP");
                       },
                       got),
              60);
}

}  // namespace
