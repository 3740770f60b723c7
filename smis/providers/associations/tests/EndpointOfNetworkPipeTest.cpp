// The live iSCSI sessions and connections of an array with the endpoints of
// their port: the enumeration (both walks in one pass, the pipes built from
// their keys) against the references of each endpoint (whole ends).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AssociationCalls.h"
#include "CIM_EndpointOfNetworkPipe.h"
#include "CIM_EndpointOfNetworkPipe_Provider.h"
#include "iSCSILoginFixture.h"

using assoc_test::Held_List;

namespace {

using smis::test::H1;
using smis::test::H2;
using smis::test::iSCSI_Login;

const iSCSI_Login H3{"iqn.example:h3", 2, 0x0014};

class EndpointOfNetworkPipe : public smis::test::iSCSILoginFixture {
protected:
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
            EXPECT_EQ(assoc_test::references<cimple::CIM_EndpointOfNetworkPipe>(provider, endpoint, refs),
                      cimple::ENUM_REFERENCES_OK) << key;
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
    logins(0, {H1, H2});
    logins(1, {H3});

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
    logins(0, {H1});  // port 1 unanswered
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_EndpointOfNetworkPipe>(provider, list), 0);
    EXPECT_TRUE(list.empty());
}

}  // namespace
