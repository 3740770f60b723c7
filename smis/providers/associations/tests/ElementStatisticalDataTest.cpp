// Each live iSCSI session with the statistics of that session, from the
// logins and statistics an array reports through its status cache.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssociationCalls.h"
#include "ByteOrder.h"
#include "CIM_ElementStatisticalData.h"
#include "CIM_ElementStatisticalData_Provider.h"
#include "CMTBuilder.h"
#include "iSCSILoginFixture.h"

using assoc_test::Held_List;
using cimple::SMIS_CMTAccess;
using smis::test::CMTBuilder;

namespace {

using smis::test::H1;
using smis::test::H2;
using smis::test::iSCSI_Login;

class ElementStatisticalData : public smis::test::iSCSILoginFixture {
protected:
    static void statistics(std::uint8_t portNo, const iSCSI_Login& l)
    {
        std::uint8_t request[240] = {};
        request[0] = 0x10;
        request[1] = portNo;
        std::memcpy(request + 8, l.initiator.data(), l.initiator.size());
        smis::storeLE16(request + 232, l.tsih);
        const std::uint8_t isid[6] = {0x40, 0x00, 0x01, 0x37, 0x00, l.isid};
        std::memcpy(request + 234, isid, 6);
        std::uint8_t reply[64] = {};
        ASSERT_EQ(cache().SetExTableInfo(A, SMIS_CMTAccess::EX_ISCSI_STATISTICS, request, reply, sizeof reply, 1, 0),
                  0);
    }

    static std::vector<std::string> pairs(const Held_List& list) { return idPairs(list, "ManagedElement", "Stats"); }

    cimple::CIM_ElementStatisticalData_Provider provider;
};

TEST_F(ElementStatisticalData, EachSessionWithItsOwnStatistics)
{
    install();
    logins(0, {H1, H2});
    logins(1, {});
    statistics(0, H1);
    statistics(0, H2);
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_ElementStatisticalData>(provider, list), 0);
    EXPECT_EQ(pairs(list),
              (std::vector<std::string>{
                  "VELDARO:iSS_iqn.example:h1,i,0x400001370000_0x0012_00_01_10.0.0.5 | "
                  "VELDARO:iSSSTATS_iqn.example:h1,i,0x400001370000_0x0012_00_01_10.0.0.5",
                  "VELDARO:iSS_iqn.example:h2,i,0x400001370001_0x0013_00_01_10.0.0.5 | "
                  "VELDARO:iSSSTATS_iqn.example:h2,i,0x400001370001_0x0013_00_01_10.0.0.5",
              }));
}

TEST_F(ElementStatisticalData, TheEnumerationNamesThePairsTheReferencesOfEachSessionName)
{
    // H1 on both ports: two sessions (and statistics) of one key, which
    // names the CM and CA but not the port.
    install();
    logins(0, {H1, H2});
    logins(1, {H1});
    statistics(0, H1);
    statistics(0, H2);
    statistics(1, H1);
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_ElementStatisticalData>(provider, list), 0);
    ASSERT_EQ(list.size(), 2u);
    std::vector<std::string> referenced;
    for (const auto& a : list) {
        Held_List refs;
        ASSERT_EQ(assoc_test::references<cimple::CIM_ElementStatisticalData>(provider, assoc_test::end(a.get(), "ManagedElement"), refs),
                  cimple::ENUM_REFERENCES_OK);
        // The references of the session (whole ends, matched by port and
        // port name) name one pair: the two of its key are one association.
        ASSERT_EQ(refs.size(), 1u);
        const auto lines = pairs(refs);
        referenced.insert(referenced.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(pairs(list), referenced);
}

TEST_F(ElementStatisticalData, NoSessionsNoPairs)
{
    install();
    logins(0, {});
    logins(1, {});
    statistics(0, H1);
    Held_List list;
    ASSERT_EQ(assoc_test::enumerate<cimple::CIM_ElementStatisticalData>(provider, list), 0);
    EXPECT_TRUE(list.empty());
}

}  // namespace
