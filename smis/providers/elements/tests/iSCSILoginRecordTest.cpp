// The texts that name an iSCSI login read as printf writes them: a name of
// full length without terminator, ISID digits above 9, a TSIH that needs
// its leading zeros, and module numbers of one and three digits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "iSCSI_Login_Record.h"

using namespace cimple;

namespace {

CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO record(const std::string& name, const unsigned char (&isid)[6], unsigned tsih)
{
    CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO r{};
    std::memcpy(r.bytes, name.data(), name.size());
    r.bytes[256] = static_cast<std::uint8_t>(tsih & 0xFF);
    r.bytes[257] = static_cast<std::uint8_t>(tsih >> 8);
    std::memcpy(r.bytes + 258, isid, 6);
    return r;
}

TEST(iSCSILoginRecord, NamesAsPrintfWritesThem)
{
    const unsigned char isid[6] = {0x40, 0x00, 0x01, 0x37, 0xAB, 0x0F};
    const auto short_ = record("iqn.example:h1", isid, 0x12);
    iSCSI_Login_Record login(short_);
    EXPECT_EQ(login.isidText(), "40000137AB0F");
    EXPECT_EQ(login.portText(), "iqn.example:h1,i,0x40000137AB0F_0x0012");

    // A name filling its 224 bytes ends there, not at the next zero byte.
    const std::string full(iSCSI_Login_Record::NAME_SIZE, 'n');
    auto long_ = record(full, isid, 0xBEEF);
    std::memset(long_.bytes + iSCSI_Login_Record::NAME_SIZE, 'x', 256 - iSCSI_Login_Record::NAME_SIZE);
    EXPECT_EQ(iSCSI_Login_Record(long_).portText(), full + ",i,0x40000137AB0F_0xBEEF");

    EXPECT_EQ(iSCSI_Login_Record::keyTail(3, 123, "10.0.0.5"), "_03_123_10.0.0.5");
    EXPECT_EQ(iSCSI_Login_Record::keyTail(0, 7, nullptr), "_00_07_");

    // The key texts the builders take: prefix + port text + key tail, and
    // the port text, for the short name and the name of 224 bytes.
    const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO* const records[] = {&short_, &long_};
    for (const auto* r : records) {
        const iSCSI_Login_Record l(*r);
        cimple::String key("left over");
        cimple::String port("left over");
        l.keyTexts("VELDARO:iSS_", 65535, 7, cimple::String("10.0.0.5"), key, port);
        EXPECT_EQ(std::string(key.c_str()), "VELDARO:iSS_" + l.portText() + "_65535_07_10.0.0.5");
        EXPECT_EQ(std::string(port.c_str()), l.portText());
        EXPECT_STREQ(l.key("VELDARO:iSS_", 65535, 7, cimple::String("10.0.0.5")).c_str(), key.c_str());
    }
}

}  // namespace
