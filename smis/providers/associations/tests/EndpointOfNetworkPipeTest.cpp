// The live iSCSI sessions and connections of an array with the endpoints of
// their port: the enumeration (both walks in one pass, the pipes built from
// their keys) against the references of each endpoint (whole ends).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AssociationCalls.h"
#include "ByteOrder.h"
#include "CIM_EndpointOfNetworkPipe.h"
#include "CIM_EndpointOfNetworkPipe_Provider.h"
#include "CMTBuilder.h"
#include "PortProviderFixture.h"

using assoc_test::Held_List;
using cimple::SMIS_CMTAccess;
using smis::test::CMTBuilder;

namespace {

constexpr const char* A = "10.0.0.5";

std::vector<std::uint8_t> loginRecord(const std::string& initiator, std::uint8_t isid, std::uint16_t tsih)
{
    std::vector<std::uint8_t> r(320, 0);
    std::memcpy(r.data(), initiator.data(), initiator.size());
    smis::storeLE16(&r[256], tsih);
    const std::uint8_t bytes[6] = {0x40, 0x00, 0x01, 0x37, 0x00, isid};
    std::memcpy(&r[258], bytes, 6);
    smis::storeLE16(&r[264], 1);
    return r;
}

class EndpointOfNetworkPipe : public smis::test::PortProviderFixture {
protected:
    // One iSCSI CA (module 0x10: CM 0, CA 1) with ports 0 and 1.
    void install()
    {
        CMTBuilder a;
        a.maxCounts({});
        a.ca(0x10004000).Status(1).ModuleId(0x10).Type(0x2100).RealType(0x2100);
        CMT_CADetailRecordW d = a.caDetail(0x10004000);
        for (std::uint8_t p = 0; p < 2; ++p)
            CMTBuilder::caPort(d, p).Status(0xE001).PortNo(p).TCPPortNo(3260).iSCSIName("iqn.2026-01.test:t");
        a.installCmf(A);
        configure({A});
    }

    // The login records a port reports.
    static void logins(std::uint8_t portNo, const std::vector<std::vector<std::uint8_t>>& records)
    {
        std::vector<std::uint8_t> data;
        for (const auto& r : records)
            data.insert(data.end(), r.begin(), r.end());
        const std::uint8_t key[2] = {0x10, portNo};
        ASSERT_EQ(cache().SetExTableInfo(A, SMIS_CMTAccess::EX_ISCSI_LOGIN, key, data.empty() ? nullptr : data.data(),
                                         320, static_cast<unsigned>(records.size()), 0),
                  0);
    }

    // The references of every endpoint the enumeration names, in the order
    // of their first appearance.
    std::vector<std::string> referencesOfEndpoints(const Held_List& enumerated)
    {
        std::vector<std::string> out;
        std::vector<std::string> seen;
        for (const auto& a : enumerated) {
            const cimple::Instance* endpoint = assoc_test::end(a.get(), "Antecedent");
            const std::string key = assoc_test::keyOf(endpoint);
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                continue;
            seen.push_back(key);
            Held_List refs;
            cimple::Enum_References_Handler<cimple::CIM_EndpointOfNetworkPipe> h(
                [](cimple::Instance* i, cimple::Enum_References_Status, void* out) {
                    return assoc_test::keep_owned(i, cimple::ENUM_INSTANCES_OK, out);
                },
                &refs);
            EXPECT_EQ(provider.enum_references(endpoint, nullptr, "", &h), cimple::ENUM_REFERENCES_OK) << key;
            const auto lines = assoc_test::pairs(refs, "Antecedent", "Dependent");
            out.insert(out.end(), lines.begin(), lines.end());
        }
        return out;
    }

    cimple::CIM_EndpointOfNetworkPipe_Provider provider;
};

TEST_F(EndpointOfNetworkPipe, SessionsThenConnectionsWithTheEndpointsOfTheirPort)
{
    install();
    logins(0, {loginRecord("iqn.example:h1", 0, 0x12), loginRecord("iqn.example:h2", 1, 0x13)});
    logins(1, {loginRecord("iqn.example:h3", 2, 0x14)});

    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_EndpointOfNetworkPipe>(provider, list), 0);
    const auto pairs = assoc_test::pairs(list, "Antecedent", "Dependent");
    // The port's iSCSI name as the table pads it, without the padding.
    std::vector<std::string> unpadded = pairs;
    for (auto& line : unpadded)
        line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    const std::string tail = "_00_01_10.0.0.5";
    EXPECT_EQ(unpadded, (std::vector<std::string>{
                            "iqn.2026-01.test:t,t,0x0021>VELDARO:iSS_iqn.example:h1,i,0x400001370000_0x0012" + tail,
                            "iqn.2026-01.test:t,t,0x0021>VELDARO:iSS_iqn.example:h2,i,0x400001370001_0x0013" + tail,
                            "iqn.2026-01.test:t,t,0x0022>VELDARO:iSS_iqn.example:h3,i,0x400001370002_0x0014" + tail,
                            "TCP_CM00CA01P00>VELDARO:iSCiqn.example:h1,i,0x400001370000_0x0012" + tail,
                            "TCP_CM00CA01P00>VELDARO:iSCiqn.example:h2,i,0x400001370001_0x0013" + tail,
                            "TCP_CM00CA01P01>VELDARO:iSCiqn.example:h3,i,0x400001370002_0x0014" + tail,
                        }));
    // The references of each endpoint (the walk of its own kind, whole
    // ends) name the same pairs in the same order.
    EXPECT_EQ(referencesOfEndpoints(list), pairs);
    // An enumeration writes the pipes as references: their keys alone.
    for (const auto& a : list)
        EXPECT_EQ(assoc_test::text(assoc_test::end(a.get(), "Dependent"), "Caption"), "");
}

TEST_F(EndpointOfNetworkPipe, AnArrayThatCannotTellItsLoginsHasNoPipes)
{
    install();
    logins(0, {loginRecord("iqn.example:h1", 0, 0x12)});  // port 1 unanswered
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_EndpointOfNetworkPipe>(provider, list), 0);
    EXPECT_TRUE(list.empty());
}

}  // namespace
