// Ports and the endpoints they implement, the endpoint stack of iSCSI
// ports, and the storage system with its redundancy set, its controller
// systems and its connectivity collections.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssociationCalls.h"
#include "CIM_BindsTo.h"
#include "CIM_BindsTo_Provider.h"
#include "CIM_ComponentCS.h"
#include "CIM_ComponentCS_Provider.h"
#include "CIM_ConcreteIdentity.h"
#include "CIM_ConcreteIdentity_Provider.h"
#include "CIM_DeviceSAPImplementation.h"
#include "CIM_DeviceSAPImplementation_Provider.h"
#include "CIM_HostedCollection.h"
#include "CIM_HostedCollection_Provider.h"
#include "CMTBuilder.h"
#include "ControllerPortsArray.h"
#include "OneArrayFixture.h"
#include "SMIS_CMTAccess.h"
#include "SMIS_Vorpak.h"

using assoc_test::Held_List;
using assoc_test::pairs;
using smis::test::CMTBuilder;

namespace {

// Two controller modules; an FC adapter (module 0x10) with one port and an
// iSCSI adapter (module 0x11) with two ports.
void buildArray(CMTBuilder& b)
{
    b.maxCounts({});
    smis::test::controllerPortsArray(b);
}

class EndpointAssociations : public smis::test::One_Array_Fixture {
protected:
    void SetUp() override
    {
        One_Array_Fixture::SetUp();
        CMTBuilder a;
        buildArray(a);
        install(a);
        setDeviceStatus(0x50);
    }
};

TEST_F(EndpointAssociations, PortsImplementTheirEndpoints)
{
    cimple::CIM_DeviceSAPImplementation_Provider provider;
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_DeviceSAPImplementation>(provider, list), 0);
    EXPECT_EQ(pairs(list, "Antecedent", "Dependent"), (std::vector<std::string>{
                                                          "FCP_CM00CA01P00>500000E0D0000001",
                                                          "iSCSIP_CM01CA01P00>IP_CM01CA01P00",
                                                          "iSCSIP_CM01CA01P00>,t,0x0023",
                                                          "iSCSIP_CM01CA01P01>IP_CM01CA01P01",
                                                          "iSCSIP_CM01CA01P01>,t,0x0024",
                                                      }));
}

TEST_F(EndpointAssociations, TcpEndpointsBindIpBelowAndIscsiAbove)
{
    cimple::CIM_BindsTo_Provider provider;
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_BindsTo>(provider, list), 0);
    EXPECT_EQ(pairs(list, "Antecedent", "Dependent"),
              (std::vector<std::string>{"IP_CM01CA01P00>TCP_CM01CA01P00", "TCP_CM01CA01P00>,t,0x0023",
                                        "IP_CM01CA01P01>TCP_CM01CA01P01", "TCP_CM01CA01P01>,t,0x0024"}));
}

TEST_F(EndpointAssociations, TheSystemIsItsRedundancySet)
{
    cimple::CIM_ConcreteIdentity_Provider provider;
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_ConcreteIdentity>(provider, list), 0);
    EXPECT_EQ(pairs(list, "SystemElement", "SameElement"), (std::vector<std::string>{"10.0.0.5>VELDARO:RS_10.0.0.5"}));
}

TEST_F(EndpointAssociations, TheSystemHoldsItsControllersAndCollections)
{
    cimple::CIM_ComponentCS_Provider components;
    cimple::CIM_HostedCollection_Provider collections;
    Held_List systems, hosted;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_ComponentCS>(components, systems), 0);
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_HostedCollection>(collections, hosted), 0);
    EXPECT_EQ(pairs(systems, "GroupComponent", "PartComponent"),
              (std::vector<std::string>{"10.0.0.5>10.0.0.5_CM00", "10.0.0.5>10.0.0.5_CM01"}));
    EXPECT_TRUE(hosted.empty()) << "an array without remote-copy paths has no connectivity collections";
}

// With remote-copy paths to two boxes, one collection for each.
TEST_F(EndpointAssociations, TheSystemHostsTheCollectionOfEachRemoteBox)
{
    std::vector<std::uint8_t> block(cimple::SMIS_Vorpak::PATH_BLOCK_SIZE, 0);
    block[0] = 2;
    for (std::size_t i = 0; i < 2; ++i) {
        std::uint8_t* record = block.data() + cimple::SMIS_Vorpak::PATH_BLOCK_RECORDS + 176 * i;
        std::memcpy(record, i == 0 ? "B1" : "B2", 2);
        record[40] = 1;  // one path, normal
    }
    ASSERT_EQ(cimple::SMIS_CMTAccess::getInstance()->SetExTableInfo(ADDRESS, cimple::SMIS_CMTAccess::EX_XMIRREX_PATH,
                                                                    nullptr, block.data(),
                                                                    static_cast<unsigned>(block.size()), 1, 0),
              0);
    cimple::CIM_HostedCollection_Provider provider;
    EXPECT_EQ(pairs(assoc_test::enumerateAsWholeEnds<cimple::CIM_HostedCollection>(provider), "Antecedent",
                    "Dependent"),
              (std::vector<std::string>{"10.0.0.5>VELDARO:CCL_B1_10.0.0.5", "10.0.0.5>VELDARO:CCL_B2_10.0.0.5"}));
}

// A second FC and a second iSCSI adapter on the same modules, their ports
// of the same numbers: two endpoints, ports and controllers on one port
// name, each paired with the first element of the other kind on it. The
// second adapter's SCSI and iSCSI endpoints differ from the first's by
// their keys (WWN, iSCSI name), its ports and IP endpoints do not.
class DoubledPortAssociations : public smis::test::One_Array_Fixture {
protected:
    void SetUp() override
    {
        One_Array_Fixture::SetUp();
        constexpr std::uint16_t PORT_OK = 0xE001;
        CMTBuilder a;
        buildArray(a);
        a.ca(0x10000300).Status(1).ModuleId(0x10).Type(0x0600).RealType(0x0600);
        CMTBuilder::caPort(a.caDetail(0x10000300), 0).Status(PORT_OK).PortNo(0).Wwn({0x50, 0, 0, 0xE0, 0xD0, 0, 0, 0x02});
        a.ca(0x10000400).Status(1).ModuleId(0x11).Type(0x2100).RealType(0x2100);
        for (std::uint8_t p = 0; p < 2; ++p)
            CMTBuilder::caPort(a.caDetail(0x10000400), p).Status(PORT_OK).PortNo(p)
                .IPAddress({192, 168, 1, std::uint8_t(10 + p)}).iSCSISubnetMask({255, 255, 255, 0})
                .MacAddress({0, 0x17, 0x42, 0, 1, p}).TCPPortNo(3260).iSCSIName("iqn.2026-12.test:second");
        install(a);
        setDeviceStatus(0x50);
    }
};

// Ends built from their keys and handed over where last used pair as whole
// ones do, with a port found again by a later element copied, not given away.
TEST_F(DoubledPortAssociations, EndsFromTheirKeysPairAsWholeOnes)
{
    cimple::CIM_DeviceSAPImplementation_Provider implementations;
    const Held_List implemented =
        assoc_test::enumerateAsWholeEnds<cimple::CIM_DeviceSAPImplementation>(implementations);
    EXPECT_EQ(pairs(implemented, "Antecedent", "Dependent"), (std::vector<std::string>{
                                                                 "FCP_CM00CA01P00>500000E0D0000001",
                                                                 "FCP_CM00CA01P00>500000E0D0000002",
                                                                 "iSCSIP_CM01CA01P00>IP_CM01CA01P00",
                                                                 "iSCSIP_CM01CA01P00>,t,0x0023",
                                                                 "iSCSIP_CM01CA01P01>IP_CM01CA01P01",
                                                                 "iSCSIP_CM01CA01P01>,t,0x0024",
                                                             }))
        << "each port's first iSCSI endpoint only; the doubled ports are key-equal: each pair once";
    cimple::CIM_BindsTo_Provider bindings;
    EXPECT_EQ(assoc_test::enumerateAsWholeEnds<cimple::CIM_BindsTo>(bindings).size(), 4u);
}

}  // namespace
