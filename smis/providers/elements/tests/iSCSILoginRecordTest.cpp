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

    // The names the builders share among a login's elements: prefix + port
    // text + key tail, and the port text, for the short name and the name of
    // 224 bytes, an address and a storage name too long to be kept in place,
    // and prefixes one after another (a shorter one after a longer) and one
    // longer than the room kept before the keys' common part.
    const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO* const records[] = {&short_, &long_};
    const std::string storages[] = {"10.0.0.5", std::string(300, 's')};
    const char* const prefixes[] = {"VELDARO:iSSSTATS_", "VELDARO:iSC", "VELDARO:iSS_",
                                    "a-prefix-longer-than-thirty-two-bytes:"};
    for (const auto* r : records)
        for (const std::string& storage : storages) {
            const iSCSI_Login_Record l(*r);
            // Module 0x5A: CM 2, CA 1, the second half of the module; port
            // byte 3: port 3.
            iSCSI_Login_Record::Names names(l, 0x5A, 3, cimple::String(storage.c_str()));
            EXPECT_EQ(names.port(), CA_Port_Name::fields(2, 1, 3));
            for (const char* prefix : prefixes) {
                cimple::String key("left over");
                names.key(prefix, key);
                EXPECT_EQ(std::string(key.c_str(), key.size()),
                          prefix + l.portText() + iSCSI_Login_Record::keyTail(2, 1, storage.c_str()));
            }
            cimple::String port("left over");
            names.portText(port);
            EXPECT_EQ(std::string(port.c_str(), port.size()), l.portText());
        }
}

}  // namespace
