// An array with one iSCSI CA (module 0x10: CM 0, CA 1, ports 0 and 1, target
// iqn.2026-01.test:t on TCP port 3260) whose ports report the logins a test gives them through the status cache.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssociationCalls.h"
#include "ByteOrder.h"
#include "CMTBuilder.h"
#include "PortProviderFixture.h"

namespace smis::test {

struct iSCSI_Login {
    std::string initiator;
    std::uint8_t isid;
    std::uint16_t tsih;
};

inline const iSCSI_Login H1{"iqn.example:h1", 0, 0x0012};
inline const iSCSI_Login H2{"iqn.example:h2", 1, 0x0013};

class iSCSILoginFixture : public PortProviderFixture {
protected:
    static constexpr const char* A = "10.0.0.5";

    // The login record a port reports for l.
    static std::vector<std::uint8_t> loginRecord(const iSCSI_Login& l)
    {
        std::vector<std::uint8_t> r(320, 0);
        std::memcpy(r.data(), l.initiator.data(), l.initiator.size());
        smis::storeLE16(&r[256], l.tsih);
        const std::uint8_t isid[6] = {0x40, 0x00, 0x01, 0x37, 0x00, l.isid};
        std::memcpy(&r[258], isid, 6);
        smis::storeLE16(&r[264], 1);
        r[266] = 1;
        return r;
    }

    void install()
    {
        CMTBuilder a;
        a.maxCounts({});
        a.ca(0x10004000).Status(1).ModuleId(0x10).Type(0x2100).RealType(0x2100);
        CMT_CADetailRecordW d = a.caDetail(0x10004000);
        for (std::size_t p = 0; p < 2; ++p)
            CMTBuilder::caPort(d, p)
                .Status(0xE001)
                .PortNo(static_cast<std::uint8_t>(p))
                .TCPPortNo(3260)
                .iSCSIName("iqn.2026-01.test:t");
        a.installCmf(A);
        configure({A});
    }

    // The logins port portNo reports.
    static void logins(std::uint8_t portNo, const std::vector<iSCSI_Login>& list)
    {
        std::vector<std::uint8_t> data;
        for (const iSCSI_Login& l : list) {
            auto r = loginRecord(l);
            data.insert(data.end(), r.begin(), r.end());
        }
        const std::uint8_t key[2] = {0x10, portNo};
        ASSERT_EQ(cache().SetExTableInfo(A, cimple::SMIS_CMTAccess::EX_ISCSI_LOGIN, key,
                                         data.empty() ? nullptr : data.data(), 320,
                                         static_cast<unsigned>(list.size()), 0),
                  0);
    }

    // "first | second": the InstanceIDs of each association's two ends.
    static std::vector<std::string> idPairs(const assoc_test::Held_List& list, const char* first, const char* second)
    {
        std::vector<std::string> out;
        for (const auto& i : list)
            out.push_back(assoc_test::text(assoc_test::end(i.get(), first), "InstanceID") + " | " +
                          assoc_test::text(assoc_test::end(i.get(), second), "InstanceID"));
        return out;
    }
};

} // namespace smis::test
