// Replies that a well-behaved array never sends, from a scripted TLS peer:
// the typed commands refuse them without reading past what arrived.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "ByteOrder.h"
#include "SMIS_CMTAccess.h"
#include "SMIS_Vorpak.h"
#include "ScriptedArray.h"
#include "TempInstallDir.h"

using namespace cimple;

namespace smis::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds a buffer that a command hands back through its pointer argument and releases it with
// std::free when the test ends, on every exit path including failed assertions; a null pointer is
// harmless to free.
template <typename T>
struct Freed {
    // Passed by reference to each command; the tests expect it to stay null whenever a reply is
    // refused.
    T* p = nullptr;
    ~Freed() { std::free(p); }
};

// Each test starts its own scripted peer and install directory and rebuilds the configuration
// table cache against them.
class ScriptedReplies : public ::testing::Test {
protected:
    // The order matters: the peer must exist before its port goes into the StorageIP line, and the
    // env file is written before the cache singleton is destroyed and created again, so the new
    // instance starts from this test's settings.
    void start(ScriptedArray::Script script, std::vector<std::string> env = {})
    {
        peer_ = std::make_unique<ScriptedArray>(std::move(script));
        dir_ = std::make_unique<TempInstallDir>();
        env.push_back("StorageIP=127.0.0.1," + std::to_string(peer_->port()));
        dir_->writeEnv(env);
        SMIS_CMTAccess::destroy();
        cache_ = SMIS_CMTAccess::getInstance();
        ASSERT_NE(cache_, nullptr);
        cache_->SetDeviceAvailable("127.0.0.1", 0);
    }

    // The cache singleton goes first, before the peer it points at, and the install directory is
    // removed last.
    void TearDown() override
    {
        SMIS_CMTAccess::destroy();
        peer_.reset();
        dir_.reset();
    }

    std::unique_ptr<ScriptedArray> peer_;
    std::unique_ptr<TempInstallDir> dir_;
    SMIS_CMTAccess* cache_ = nullptr;
};

// Builds a zeroed reply of size bytes whose first four bytes hold count little-endian;
// withCount32(16, 1u << 27) gives 16 bytes starting 00 00 00 08.
Bytes withCount32(std::size_t size, std::uint32_t count)
{
    Bytes b(size, 0);
    smis::storeLE32(b.data(), count);
    return b;
}

TEST_F(ScriptedReplies, AnEchoOfAnotherCommandIsAFailure)
{
    start([](std::uint16_t code, const Bytes&) {
        // Every reply carries 5400 bytes of data but names code + 1 as its command instead of the
        // code that was sent.
        return ScriptedArray::answer(code, Bytes(5400, 0x11), {0}, static_cast<std::uint16_t>(code + 1));
    });
    SMIS_Vorpak vpk("127.0.0.1");
    Freed<CMM_RSP_RD_CE_STS> ce;
    // Both commands must return 133 and leave their outputs at the failure values the test checks:
    // a null buffer and a status of 255.
    EXPECT_EQ(vpk.getCEInformation(ce.p, 0), 133);
    EXPECT_EQ(ce.p, nullptr);
    unsigned char status = 0;
    EXPECT_EQ(vpk.getDeviceStatus(status), 133);
    EXPECT_EQ(status, 255);
}

TEST_F(ScriptedReplies, MissingOrShortDataGives4)
{
    start([](std::uint16_t code, const Bytes&) -> std::vector<ScriptedArray::Packet> {
        switch (code) {
        case 0x400A: return ScriptedArray::answer(code, Bytes(31, 0x30));  // model reply one byte short
        case 0x0010: return ScriptedArray::answer(code, {}, {});            // no device status byte
        case 0x41AA: return ScriptedArray::answer(code, {});                // list without data: no logins
        default: return ScriptedArray::answer(code, {});                    // no data at all
        }
    });
    SMIS_Vorpak vpk("127.0.0.1");
    Freed<CMM_RSP_RD_MODEL_INFO> model;
    EXPECT_EQ(vpk.getModelInformation(model.p), 4);
    EXPECT_EQ(model.p, nullptr);
    unsigned char status = 0;
    EXPECT_EQ(vpk.getDeviceStatus(status), 4);
    EXPECT_EQ(status, 255);
    Freed<CMM_RSP_RD_CE_STS> ce;
    EXPECT_EQ(vpk.getCEInformation(ce.p, 0), 4);
    Freed<CMM_CMT_TABLE_HEADER> table;
    EXPECT_EQ(vpk.getConfigManagementTable(CMM_REQ_RD_CFG_MGMT_TBL{}, table.p), 4);
    EXPECT_EQ(table.p, nullptr);

    // A port link reply without data is not an answer and is not cached.
    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> link;
    EXPECT_EQ(vpk.getCAPortLinkStatus(7, link.p), 4);
    EXPECT_EQ(link.p, nullptr);
    // exchanges() counts round trips with the peer, so the second call adding exactly one shows
    // the data-less reply was not reused.
    const int asked = peer_->exchanges();
    EXPECT_EQ(vpk.getCAPortLinkStatus(7, link.p), 4);
    EXPECT_EQ(peer_->exchanges(), asked + 1);

    // A login list without data holds no logins; that empty answer is kept.
    Freed<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO> logins;
    // Count starts at 9 so the test can see the command set it to 0.
    unsigned short count = 9;
    EXPECT_EQ(vpk.getiSCSILoginParam(1, 2, logins.p, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(logins.p, nullptr);
    EXPECT_EQ(vpk.getiSCSILoginParam(1, 2, logins.p, count), 0);
    // The first login call adds one exchange and the second adds none, so the total stays at asked
    // + 2.
    EXPECT_EQ(peer_->exchanges(), asked + 2);
}

TEST_F(ScriptedReplies, CountsAreCheckedIn64Bits)
{
    // Each count makes header + count x record exactly 2^32 bytes more than
    // what arrived: 32-bit arithmetic would accept the reply.
    start([](std::uint16_t code, const Bytes&) -> std::vector<ScriptedArray::Packet> {
        switch (code) {
        // If the record here is 32 bytes, 16 + 2^27 × 32 = 2^32 + 16, which wraps to 16 in 32-bit
        // arithmetic and would match the 16 bytes sent.
        case 0x41BD: return ScriptedArray::answer(code, withCount32(16, 1u << 27));
        case 0x41BE: return ScriptedArray::answer(code, withCount32(16, 1u << 27));
        // Likewise with 8-byte records: 8 + 2^29 × 8 = 2^32 + 8, which wraps to the 8 bytes sent.
        case 0x41C8: return ScriptedArray::answer(code, withCount32(8, 1u << 29));
        case 0x4013: return ScriptedArray::answer(code, withCount32(8, 1u << 29));
        default: return ScriptedArray::answer(code, withCount32(8, 0xFFFFFFFFu));
        }
    });
    SMIS_Vorpak vpk("127.0.0.1");
    // Count starts at 5; the first command must reset it to 0 as well as return 4.
    unsigned short count = 5;
    Freed<CMM_RD_TP_POOL_ALARM_INFO> pools;
    EXPECT_EQ(vpk.getTpPoolAlarmInfo(pools.p, count), 4);
    EXPECT_EQ(pools.p, nullptr);
    EXPECT_EQ(count, 0);
    Freed<CMM_RD_TP_LU_ALARM_INFO> volumes;
    EXPECT_EQ(vpk.getTpLuAlarmInfo(volumes.p, count, CMM_RSP_RD_MODEL_INFO{}, 0), 4);
    Freed<CMM_RD_TP_LU_ALLOC_SIZE_INFO> sizes;
    EXPECT_EQ(vpk.getTpLuAllocationSize(3, sizes.p, count), 4);
    Freed<CMM_RSP_RD_DE_STS> des;
    EXPECT_EQ(vpk.getDEListStatus(des.p, 0), 4);
    EXPECT_EQ(des.p, nullptr);
    // 16-bit counts: a list shorter than its count says.
    Freed<CMM_RSP_GET_POOL_INFO> sdp;
    // This command falls to the default reply, whose all-ones count is far larger than its eight
    // bytes can hold.
    EXPECT_EQ(vpk.getSnapTirnPoolInfomation(sdp.p, count), 4);
}

// The array's refusal of a command whose status byte happens to equal the
// channel's own code for a held channel (134) is a refusal: never answered
// with the last kept answer nor as "channel busy", and a copy session it
// refuses is a session not found.
TEST_F(ScriptedReplies, AStatusByteEqualToTheBusyChannelCodeIsARefusal)
{
    // Shared between the test and the script lambda so the count survives copies of the lambda; it
    // lets only the first port link request get a real answer.
    auto linksAnswered = std::make_shared<std::atomic<int>>(0);
    start(
        [linksAnswered](std::uint16_t code, const Bytes& params) -> std::vector<ScriptedArray::Packet> {
            // The first 0x4021 request gets a 64-byte reply with 7 at offset 0 and 4 at offset 8;
            // every later one drops through to the refusal at the bottom.
            if (code == 0x4021 && (*linksAnswered)++ == 0) {
                Bytes link(64, 0);
                smis::storeLE32(link.data(), 7);
                smis::storeLE16(link.data() + 8, 4);
                return ScriptedArray::answer(code, std::move(link));
            }
            // A 0x4199 request gets a list only when its second 16-bit parameter is 2: count 1 at
            // offset 4 and id 2 at offset 16, the start of a 208-byte record. Requests for id 1
            // are refused.
            if (code == 0x4199 && params.size() >= 4 && smis::loadLE16(params.data() + 2) == 2) {
                Bytes list(16 + 208, 0);
                smis::storeLE16(list.data() + 4, 1);
                smis::storeLE16(list.data() + 16, 2);
                return ScriptedArray::answer(code, std::move(list));
            }
            // Every other request is answered with no data and its last packet's status set to
            // CHANNEL_BUSY.
            std::vector<ScriptedArray::Packet> p = ScriptedArray::answer(code, {});
            p.back().status = SMIS_Vorpak::CHANNEL_BUSY;
            return p;
        },
        {"PortLinkStatus=0"});
    SMIS_Vorpak vpk("127.0.0.1");
    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> first;
    ASSERT_EQ(vpk.getCAPortLinkStatus(7, first.p), 0);
    ASSERT_NE(first.p, nullptr);

    // Port 7's first answer is kept (expired); port 9 has none.
    for (const unsigned long port : {7ul, 9ul}) {
        SCOPED_TRACE(port);
        Freed<CMM_RSP_GET_CA_PORT_LINK_STS> link;
        EXPECT_EQ(vpk.getCAPortLinkStatus(port, link.p), 133);
        EXPECT_EQ(link.p, nullptr);
    }
    // One answered request plus one refused request per port makes three exchanges.
    EXPECT_EQ(peer_->exchanges(), 3);

    Array<unsigned short> ids;
    ids.append(1);
    ids.append(2);
    Freed<CMM_RSP_ADV_SSN_INFO> sessions;
    unsigned short count = 0;
    // Asking for ids 1 and 2 must still succeed: the refused id 1 is dropped and only session 2
    // comes back.
    ASSERT_EQ(vpk.getCopySessionList(ids, nullptr, sessions.p, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(smis::loadLE16(sessions.p->bytes), 2);
}

TEST_F(ScriptedReplies, AcknowledgeBodiesAreReadAndDropped)
{
    start([](std::uint16_t code, const Bytes&) {
        std::vector<ScriptedArray::Packet> p = ScriptedArray::answer(code, Bytes(5400, 0x28));
        // The first packet is the acknowledge; its ten 0xCE bytes must be consumed so the data
        // packet after it is read in step, and the checks on bytes 0 and 5399 show none of them
        // leaked into the data.
        p.front().body = Bytes(10, 0xCE);  // the acknowledge carries a body nobody reads
        return p;
    });
    SMIS_Vorpak vpk("127.0.0.1");
    Freed<CMM_RSP_RD_CE_STS> ce;
    ASSERT_EQ(vpk.getCEInformation(ce.p, 0), 0);
    ASSERT_NE(ce.p, nullptr);
    EXPECT_EQ(ce.p->bytes[0], 0x28);
    EXPECT_EQ(ce.p->bytes[5399], 0x28);
}

// "BOX" plus the index in at least two digits, padded with '#' to 40 bytes; boxName(7) is "BOX07"
// followed by 35 '#'.
std::string boxName(unsigned i)
{
    char text[41];
    std::snprintf(text, sizeof text, "BOX%02u", i);
    std::string id(text);
    id.resize(40, '#');
    return id;
}

TEST_F(ScriptedReplies, RemoteBoxAndPathCountsAreClampedToTheirRecords)
{
    start([](std::uint16_t code, const Bytes& params) -> std::vector<ScriptedArray::Packet> {
        if (code == 0x4068) {
            // The list names 20 boxes, but the test expects only 16 to be kept.
            Bytes list(SMIS_Vorpak::BOX_LIST_SIZE, 0);
            smis::storeLE16(list.data() + SMIS_Vorpak::BOX_COUNT_OFFSET, 20);
            for (unsigned i = 0; i < 20; ++i)
                std::memcpy(list.data() + SMIS_Vorpak::BOX_ID_OFFSET + i * SMIS_Vorpak::BOX_ID_STRIDE,
                            boxName(i).data(), 40);
            return ScriptedArray::answer(code, std::move(list));
        }
        // Nine paths: one more than a record holds.
        Bytes paths((9 + 3) * 16, 0);
        std::memcpy(paths.data(), params.data(), std::min<std::size_t>(params.size(), 40));
        smis::storeLE32(paths.data() + 40, 9);
        for (unsigned j = 0; j < 9; ++j)
            paths[48 + 16 * j + 3] = static_cast<std::uint8_t>(j);
        return ScriptedArray::answer(code, std::move(paths));
    });
    SMIS_Vorpak vpk("127.0.0.1");
    Freed<CMM_RSP_CHECK_FRA_PATH_DATA> all;
    unsigned short count = 0;
    ASSERT_EQ(vpk.getXmirrexPath(nullptr, all.p, count), 0);
    ASSERT_EQ(count, 16);
    // One list request plus one path request for each of the 16 boxes kept.
    EXPECT_EQ(peer_->exchanges(), 1 + 16);
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.p[i].bytes), 40), boxName(i));
        // The count stored in each record is clamped to 8, and entry 7, the last one kept, still
        // holds its index.
        EXPECT_EQ(smis::loadLE32(all.p[i].bytes + 40), 8u);
        EXPECT_EQ(all.p[i].bytes[48 + 16 * 7 + 3], 7);
    }
    // The last box kept is found by its whole id, from the cache.
    Freed<CMM_RSP_CHECK_FRA_PATH_DATA> last;
    ASSERT_EQ(vpk.getXmirrexPath(boxName(15).c_str(), last.p, count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.p->bytes), 40), boxName(15));
    // No new exchange: box 15 came from the cache.
    EXPECT_EQ(peer_->exchanges(), 1 + 16);
}

TEST_F(ScriptedReplies, ACommandWithBothDataBitsSendsItsDataFirst)
{
    start([](std::uint16_t code, const Bytes&) {
        // The peer sends, in order: an acknowledge, a 0xDE00 packet with 6 in its fourth field, a
        // 0xDA00 packet carrying "xyz", and a final 0xC639 packet with the single parameter byte
        // 7.
        return std::vector<ScriptedArray::Packet>{{0xCA35, code, 0, 0, {}},
                                                  {0xDE00, code, 0, 6, {}},
                                                  {0xDA00, code, 0, 0, {'x', 'y', 'z'}},
                                                  {0xC639, code, 0, 0, {7}}};
    });
    SMIS_Vorpak vpk("127.0.0.1");
    unsigned char out[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    SMIS_CMD cmd{};
    cmd.cmdCode = 0xC123;
    cmd.dataLen = sizeof out;
    // On success sendCommand replaces dataLen and dataBuf with the returned data and fills param
    // and paramLen with the returned parameters; the caller must free dataBuf with std::free.
    ASSERT_EQ(vpk.sendCommand(&cmd, out), 0);
    ASSERT_EQ(cmd.dataLen, 3u);
    ASSERT_NE(cmd.dataBuf, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cmd.dataBuf), 3), "xyz");
    std::free(cmd.dataBuf);
    EXPECT_EQ(cmd.paramLen, 1u);
    EXPECT_EQ(cmd.param[0], 7);

    // After the command packet: DA00 with the six bytes, then DE00.
    const Bytes sent = peer_->lastReceived();
    // A 28-byte 0xDA00 header, six data bytes and a 28-byte 0xDE00 header; the length sits
    // big-endian at offset 16, and the 0xDE00 header repeats the command code at its offset 20.
    ASSERT_GE(sent.size(), 28u + 6u + 28u);
    EXPECT_EQ(smis::loadBE16(sent.data()), 0xDA00);
    EXPECT_EQ(smis::loadBE32(sent.data() + 16), 6u);
    EXPECT_EQ(std::string(sent.begin() + 28, sent.begin() + 34), "abcdef");
    EXPECT_EQ(smis::loadBE16(sent.data() + 34), 0xDE00);
    EXPECT_EQ(smis::loadBE16(sent.data() + 34 + 20), 0xC123);
}

}  // namespace
}  // namespace smis::test
