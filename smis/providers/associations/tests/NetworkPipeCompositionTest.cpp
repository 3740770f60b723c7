// Each live iSCSI session with the connection of its login: the enumeration
// (each login's ends paired as built, keys alone) against the references of
// each session (whole ends, matched by port and port name).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssociationCalls.h"
#include "ByteOrder.h"
#include "CIM_NetworkPipeComposition.h"
#include "CIM_NetworkPipeComposition_Provider.h"
#include "CMTBuilder.h"
#include "iSCSILoginFixture.h"

using assoc_test::Held_List;
using cimple::SMIS_CMTAccess;
using smis::test::CMTBuilder;

namespace {

using smis::test::H1;
using smis::test::H2;
using smis::test::iSCSI_Login;

class NetworkPipeComposition : public smis::test::iSCSILoginFixture {
protected:
    static std::vector<std::string> pairs(const Held_List& list) { return idPairs(list, "GroupComponent", "PartComponent"); }

    cimple::CIM_NetworkPipeComposition_Provider provider;
};

TEST_F(NetworkPipeComposition, EachSessionWithTheConnectionOfItsLoginAsTheReferencesName)
{
    // H1 on both ports: two sessions (and connections) of one key, which
    // names the CM and CA but not the port.
    install();
    logins(0, {H1, H2});
    logins(1, {H1});
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_NetworkPipeComposition>(provider, list), 0);
    const std::string tail = ",i,0x40000137000";
    EXPECT_EQ(pairs(list), (std::vector<std::string>{
                               "VELDARO:iSS_iqn.example:h1" + tail +
                                   "0_0x0012_00_01_10.0.0.5 | "
                                   "VELDARO:iSCiqn.example:h1" +
                                   tail + "0_0x0012_00_01_10.0.0.5",
                               "VELDARO:iSS_iqn.example:h2" + tail +
                                   "1_0x0013_00_01_10.0.0.5 | "
                                   "VELDARO:iSCiqn.example:h2" +
                                   tail + "1_0x0013_00_01_10.0.0.5",
                           }));
    std::vector<std::string> referenced;
    for (const auto& a : list) {
        Held_List refs;
        ASSERT_EQ(assoc_test::references<cimple::CIM_NetworkPipeComposition>(provider, assoc_test::end(a.get(), "GroupComponent"), refs),
                  cimple::ENUM_REFERENCES_OK);
        const auto lines = pairs(refs);
        referenced.insert(referenced.end(), lines.begin(), lines.end());
        // An enumeration writes the ends as references: their keys alone.
        EXPECT_EQ(assoc_test::text(assoc_test::end(a.get(), "PartComponent"), "Caption"), "");
    }
    EXPECT_EQ(pairs(list), referenced);
}

TEST_F(NetworkPipeComposition, AnArrayThatCannotTellItsLoginsHasNone)
{
    install();
    logins(0, {H1});  // port 1 unanswered
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_NetworkPipeComposition>(provider, list), 0);
    EXPECT_TRUE(list.empty());
}

}  // namespace
