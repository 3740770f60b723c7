// Change detection over pairs of builder images, decoded from the indication
// queue: every record is compared byte for byte with a record written here
// from the documented layouts (literal offsets, docs/indication-records.md).

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BuiltTable.h"
#include "ByteOrder.h"
#include "IndicationRecord.h"
#include "LogCapture.h"
#include "RecordQueue.h"
#include "SMIS_CMSLib.h"
#include "SMIS_CMT.h"
#include "SMIS_Indication.h"

using cimple::IndicationRecord;
using cimple::SMIS_Indication;
using cimple::VELDARO_RefTable;
using smis::test::BuiltTable;
using smis::test::CMTBuilder;

namespace {

// Every reference table is built for this address, and each record carries it at offset 8, in the
// byte order inet_addr gives.
const char* const ADDRESS = "10.1.2.3";

// Expected record bytes, written at literal offsets.
struct Bytes {
    // Expected bytes start as zeros, so a field the producer must leave untouched is checked
    // simply by not setting it.
    std::vector<std::uint8_t> b;
    explicit Bytes(std::size_t n) : b(n, 0) {}
    // Each setter returns *this, so one record is written as a chain of fields.
    Bytes& u8(std::size_t o, unsigned v) { b.at(o) = std::uint8_t(v); return *this; }
    // The b.at call on the field's last byte throws std::out_of_range before storeLE16 writes, so
    // a wrong offset fails the test instead of writing past the buffer. u32 and u64 check their
    // last byte the same way, and all values are stored little-endian.
    Bytes& u16(std::size_t o, unsigned v) { b.at(o + 1); smis::storeLE16(&b[o], std::uint16_t(v)); return *this; }
    Bytes& u32(std::size_t o, std::uint32_t v) { b.at(o + 3); smis::storeLE32(&b[o], v); return *this; }
    Bytes& u64(std::size_t o, std::uint64_t v) { b.at(o + 7); smis::storeLE64(&b[o], v); return *this; }
    // Copies the characters with no terminator; the bytes after the text keep their value.
    Bytes& text(std::size_t o, const std::string& s) { for (std::size_t k = 0; k < s.size(); ++k) b.at(o + k) = std::uint8_t(s[k]); return *this; }
    // A text field as the array stores it: blank-padded to its width.
    Bytes& padded(std::size_t o, const std::string& s, std::size_t width) {
        std::string f(s);
        f.resize(width, ' ');
        // Pads with blanks up to the width; resize would cut a longer text to the width.
        return text(o, f);
    }
    // inet_addr returns the address in network order, so copying its four bytes puts 10, 1, 2, 3
    // at offsets 8 to 11.
    Bytes& ip(const char* a) { std::uint32_t v = inet_addr(a); std::memcpy(&b.at(8), &v, 4); return *this; }
};

// The offsets where two records differ ("" when equal), so a failure names the field.
std::string diff(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
    std::string out;
    // The sizes are compared first, then the bytes over the shorter length. Each difference reads
    // "offset:got!=want", for example "28:5!=4 ", so an empty string means the records are equal.
    if (got.size() != want.size()) out += "size " + std::to_string(got.size()) + " != " + std::to_string(want.size()) + "; ";
    for (std::size_t k = 0; k < std::min(got.size(), want.size()); ++k)
        if (got[k] != want[k]) out += std::to_string(k) + ":" + std::to_string(got[k]) + "!=" + std::to_string(want[k]) + " ";
    return out;
}

struct Received {
    // The buffer received from the queue is released with std::free when the Received goes away;
    // drain hands over each pointer from mq_receive to it.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> p{nullptr, &std::free};
    std::size_t size = 0;
    std::vector<std::uint8_t> bytes() const { return {p.get(), p.get() + size}; }
    IndicationRecord view() const { return IndicationRecord(p.get(), size); }
};

class IndicationTest : public ::testing::Test {
protected:
    // SetUp asserts that the create returns 0, so every test starts with the queue in place.
    void SetUp() override { ASSERT_EQ(consumer.mq_create(20), 0); }

    // Receives until mq_receive hands back a null pointer, which means the queue is empty. Every
    // receive must return 0 and every record must be well formed; records keep their order of
    // arrival.
    std::vector<Received> drain() {
        std::vector<Received> out;
        for (;;) {
            void* p = nullptr;
            unsigned long size = 0;
            EXPECT_EQ(consumer.mq_receive(p, size), 0);
            if (!p) return out;
            Received r;
            r.p.reset(static_cast<std::uint8_t*>(p));
            r.size = size;
            EXPECT_TRUE(r.view().isWellFormed());
            out.push_back(std::move(r));
        }
    }

    SMIS_Indication consumer;
};

// Sets the maximum count of each table. The volume count sizes both the OLU and the SLU tables, so
// sized(2600) leaves room for 2600 volumes.
CMTBuilder sized(std::uint32_t volumes = 16) {
    CMTBuilder b;
    b.maxCounts({.olu = volumes, .slu = volumes, .rlu = 8, .dlu = 8, .mlu = 8, .affinityGroups = 2048});
    return b;
}

// Every RAID group and volume entry free, no pool in use.
void allFree(cnfg_config_mgmt_table& m) {
    // Each loop runs to its own table's count, so tables built with different maxima are cleared
    // completely.
    for (std::size_t i = 0; i < m.count(CMT_Table::RLU); ++i) m.RLUW(i).Status(3);
    for (std::size_t i = 0; i < m.count(CMT_Table::OLU); ++i) m.OLUW(i).Status(6);
    for (std::size_t i = 0; i < m.count(CMT_Table::SLU); ++i) m.SLUW(i).Status(6);
    for (std::size_t i = 0; i < m.count(CMT_Table::MLU); ++i) m.MLUW(i).Status(6);
    for (std::size_t i = 0; i < m.count(CMT_Table::TPP); ++i) m.TPPW(i).LxrpNumber(255);
}

// The reference table reads the BuiltTable's block and image, so the BuiltTable must stay alive
// while the view is used.
std::unique_ptr<VELDARO_RefTable> view(BuiltTable& t) {
    return std::make_unique<VELDARO_RefTable>(ADDRESS, t.block(), t.image());
}

// Calls a status getter that reports through two out parameters and keeps the first one, narrowed
// to the 16 bits the records store. Expected statuses thus come from the table's own conversion
// rather than from constants.
std::uint16_t first(int (VELDARO_RefTable::*fn)(int, int*, int*) const, const VELDARO_RefTable& t, int i) {
    int f = 0, s = 0;
    (t.*fn)(i, &f, &s);
    return std::uint16_t(f);
}
// The same, for the second out parameter.
std::uint16_t second(int (VELDARO_RefTable::*fn)(int, int*, int*) const, const VELDARO_RefTable& t, int i) {
    int f = 0, s = 0;
    (t.*fn)(i, &f, &s);
    return std::uint16_t(s);
}

// A RAID group 1 (index 1) and a plain volume 2 on it.
void volumeOnRaidGroup(cnfg_config_mgmt_table& m, int olu, int slu) {
    m.RLUW(1).Rlun(1).Status(0).RaidLevel(5).RlbaCount(1u << 20).Mode(0).CurrentCMMID(0x10).Name("RG1");
    // The SLU points at RAID group 1 through Rlun(1), and the OLU names the SLU as its only
    // member. One call thus gives a complete volume whose OLU and SLU indexes are the arguments.
    m.SLUW(slu).Slun(std::uint16_t(slu)).Status(0).LuType(1).Rlun(1).SDPID(4).SlbaCount(2048);
    m.OLUW(olu).Olun(std::uint16_t(olu)).Status(0).SluCount(1).Slun(0, std::uint16_t(slu)).Threshold(90)
        .OlbaCount(4096).Name("VOL");
}

}  // namespace

// With no queue, every producer call still returns 0 and nothing is kept for later: once the queue
// is created again, it is empty.
TEST_F(IndicationTest, NothingIsComparedOrSentWhileTheQueueDoesNotExist) {
    BuiltTable nt(sized()), ot(sized());
    allFree(nt.edit());
    allFree(ot.edit());
    volumeOnRaidGroup(nt.edit(), 2, 2);
    auto n = view(nt), o = view(ot);
    ASSERT_EQ(consumer.mq_unlink(), 0);
    // A second unlink returns 3 because nothing is left to remove; in the same way, a second
    // create below returns 2.
    EXPECT_EQ(consumer.mq_unlink(), 3);

    SMIS_Indication producer;
    EXPECT_EQ(producer.indicationConfigManagement(*n, *o), 0);
    EXPECT_EQ(producer.indicationStatus(*n, 0x01, 0x20), 0);
    std::vector<std::uint8_t> session(96, 0);
    EXPECT_EQ(producer.indicationCopySessionSingle(ADDRESS,
                                                   reinterpret_cast<const SMIS_COPY_SESSION_INFO*>(session.data()),
                                                   nullptr),
              0);
    ASSERT_EQ(consumer.mq_create(20), 0);
    EXPECT_EQ(consumer.mq_create(20), 2);
    EXPECT_TRUE(drain().empty());
}

TEST_F(IndicationTest, RecordsLeftInTheQueueAtRemovalAreFreed) {
    BuiltTable nt(sized()), ot(sized());
    allFree(nt.edit());
    allFree(ot.edit());
    volumeOnRaidGroup(nt.edit(), 2, 2);
    auto n = view(nt), o = view(ot);
    // The temporary producer enqueues one record that no one receives, so the unlink must release
    // it.
    EXPECT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
    EXPECT_EQ(consumer.mq_unlink(), 0);  // LeakSanitizer reports any record left allocated
}

// A record has a 24-byte header, with the kind at 0, the entry count as 16 bits at 4 and the
// address at 8, followed by 48-byte entries. Entry byte 0 is the operation (1 creation, 2
// deletion). The entry then holds the RAID level, the group index, the new SMIS status at 4 and
// the old one at 6, the block count at 8, the raw status word at 16 and the name at 24. Group 5 is
// used in both tables with another status, yet only two entries come out.
TEST_F(IndicationTest, RaidGroupsGiveKindOneEntriesFromTheTableOfTheirOperation) {
    BuiltTable nt(sized()), ot(sized());
    allFree(nt.edit());
    allFree(ot.edit());
    nt.edit().RLUW(2).Rlun(2).Status(0).RaidLevel(5).RlbaCount(0x123456789ull).CurrentCMMID(0x11).Mode(0)
        .Name("NEW-RG-NAME-16CH");
    ot.edit().RLUW(4).Rlun(4).Status(0x0101).RaidLevel(1).RlbaCount(77).Mode(2).Name("OLD");
    nt.edit().RLUW(5).Rlun(5).Status(0);  // used in both, status changed
    ot.edit().RLUW(5).Rlun(5).Status(1);
    auto n = view(nt), o = view(ot);
    ASSERT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
    auto got = drain();
    ASSERT_EQ(got.size(), 1u);

    // One header and two entries: 24 + 2 * 48 = 120 bytes.
    Bytes e(24 + 2 * 48);
    e.u8(0, 1).u16(4, 2).ip(ADDRESS);
    // The creation of group 2 is filled from the new table. Its name fills all 16 characters, so
    // no padding is written, and the disk counts come from the table's own getters.
    e.u8(24, 1).u8(25, 5).u16(26, 2).u16(28, first(&VELDARO_RefTable::getRluSMISStatus, *n, 2)).u64(32, 0x123456789ull)
        .u16(40, 0).u8(42, 0x11).u8(43, 0).u32(44, std::uint32_t(n->getRaidDiskCount(2))).text(48, "NEW-RG-NAME-16CH")
        .u32(64, std::uint32_t(n->getRaidHSDiskCount(2)));
    // The deletion of group 4 starts at byte 72 and is filled from the old table: its old SMIS
    // status sits at entry offset 6, and "OLD" is blank-padded to 16.
    e.u8(72, 2).u8(73, 1).u16(74, 4).u16(78, first(&VELDARO_RefTable::getRluSMISStatus, *o, 4)).u64(80, 77)
        .u16(88, 0x0101).u8(91, 2).padded(96, "OLD", 16);
    EXPECT_EQ(diff(got[0].bytes(), e.b), "");
    EXPECT_EQ(got[0].view().entry(0)[6], 0) << "the old status word of a creation stays 0";
}

// Volume records are kind 2 and carry the node WWN at header offset 16. There is one record per
// volume table, in the order OLU, MLU, SLU, and each holds as many entries as there are changes. A
// modification (operation 3) fills both the new and the old statuses.
TEST_F(IndicationTest, VolumesOfTheThreeProducersGiveKindTwoRecordsInOrder) {
    BuiltTable nt(sized()), ot(sized());
    allFree(nt.edit());
    allFree(ot.edit());
    for (auto* t : {&nt, &ot}) {
        volumeOnRaidGroup(t->edit(), 3, 3);
        t->edit().SysW().NodeWWN({1, 2, 3, 4, 5, 6, 7, 8});
    }
    // OLU 3 used in both with a changed status: modification. OLU 7 new: creation
    // of an LU type 9 volume, whose capacity is the SLU's virtual count.
    nt.edit().OLUW(3).Status(0);
    ot.edit().OLUW(3).Status(0x0101);
    nt.edit().SLUW(7).Slun(7).Status(0).LuType(9).Rlun(1).VirtualOlbaCount(999).SlbaCount(5);
    nt.edit().OLUW(7).Olun(7).Status(0).SluCount(1).Slun(0, 7).OlbaCount(1).Name("V7");
    // MLU 1 deleted (its SLU 5, LU type 2, in the old table only).
    ot.edit().SLUW(5).Slun(5).Status(0).LuType(2).Rlun(1).SlbaCount(300);
    ot.edit().MLUW(1).Mlun(1).Status(0).Slun(5);
    // SLU 9: thin volume (LU type 8) created.
    nt.edit().SLUW(9).Slun(9).Status(0).LuType(8).Rlun(1).SlbaCount(4444);
    auto n = view(nt), o = view(ot);
    ASSERT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
    auto got = drain();
    ASSERT_EQ(got.size(), 3u);

    Bytes olu(24 + 2 * 48);
    olu.u8(0, 2).u16(4, 2).ip(ADDRESS).text(16, "\x01\x02\x03\x04\x05\x06\x07\x08");
    // The OLU 3 modification interleaves new and old values at entry offsets 4 to 10: first-value
    // pairs, then second-value pairs. The SDPID 4 comes from its SLU and the threshold 90 from the
    // OLU.
    olu.u8(24, 3).u8(25, 5).u16(26, 3)
        .u16(28, first(&VELDARO_RefTable::getOluSMISStatus, *n, 3)).u16(30, first(&VELDARO_RefTable::getOluSMISStatus, *o, 3))
        .u16(32, second(&VELDARO_RefTable::getOluSMISStatus, *n, 3)).u16(34, second(&VELDARO_RefTable::getOluSMISStatus, *o, 3))
        .u8(36, 1).u8(37, 1).u16(38, 1).u8(40, 4).u8(41, 90).u64(48, 4096).padded(56, "VOL", 16);
    // OLU 7 is a creation, so only the new statuses are set, at entry offsets 4 and 8, and the old
    // ones stay zero.
    olu.u8(72, 1).u8(73, 5).u16(74, 7)
        .u16(76, first(&VELDARO_RefTable::getOluSMISStatus, *n, 7)).u16(80, second(&VELDARO_RefTable::getOluSMISStatus, *n, 7))
        .u8(84, 9).u8(85, 1).u16(86, 1).u64(96, 999).padded(104, "V7", 16);
    EXPECT_EQ(diff(got[0].bytes(), olu.b), "");

    Bytes mlu(24 + 48);
    mlu.u8(0, 2).u16(4, 1).ip(ADDRESS).text(16, "\x01\x02\x03\x04\x05\x06\x07\x08");
    // MLU 1 is a deletion filled from the old table: its old statuses sit at entry offsets 6 and
    // 10, and LU type 2 and capacity 300 come from its SLU 5.
    mlu.u8(24, 2).u8(25, 5).u16(26, 1)
        .u16(30, first(&VELDARO_RefTable::getMluSMISStatus, *o, 1)).u16(34, second(&VELDARO_RefTable::getMluSMISStatus, *o, 1))
        .u8(36, 2).u8(37, 1).u64(48, 300);
    EXPECT_EQ(diff(got[1].bytes(), mlu.b), "");

    Bytes slu(24 + 48);
    slu.u8(0, 2).u16(4, 1).ip(ADDRESS).text(16, "\x01\x02\x03\x04\x05\x06\x07\x08");
    // The SLU record has one entry, SLU 9, even though SLU 7 was also created and SLU 5 deleted;
    // those two belong to OLU 7 and MLU 1.
    slu.u8(24, 1).u8(25, 5).u16(26, 9)
        .u16(28, first(&VELDARO_RefTable::getSluSMISStatus, *n, 9)).u16(32, second(&VELDARO_RefTable::getSluSMISStatus, *n, 9))
        .u8(36, 8).u8(37, 1).u64(48, 4444);
    EXPECT_EQ(diff(got[2].bytes(), slu.b), "");
}

// The 2500 creations are split into records of at most 1000 entries: 1000, 1000 and 500. The old
// table also holds RAID group 1, whose volume 2599 is then set free, so the group is unchanged in
// both tables and gives no RAID group record.
TEST_F(IndicationTest, TwoThousandFiveHundredNewVolumesGiveRecordsOfAThousandAThousandAndFiveHundred) {
    BuiltTable nt(sized(2600)), ot(sized(2600));
    allFree(nt.edit());
    allFree(ot.edit());
    for (int i = 0; i < 2500; ++i) volumeOnRaidGroup(nt.edit(), i, i);
    volumeOnRaidGroup(ot.edit(), 2599, 2599);  // same RAID group in the old table
    ot.edit().OLUW(2599).Status(6);
    ot.edit().SLUW(2599).Status(6);
    auto n = view(nt), o = view(ot);
    ASSERT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
    auto got = drain();
    ASSERT_EQ(got.size(), 3u);
    const unsigned counts[] = {1000, 1000, 500};
    unsigned next = 0;
    for (int r = 0; r < 3; ++r) {
        IndicationRecord v = got[r].view();
        EXPECT_EQ(v.kind(), 2);
        ASSERT_EQ(v.count(), counts[r]);
        // Record size is 24 + 48 × count, for example 24 + 48 × 500 = 24024 for the last record.
        EXPECT_EQ(got[r].size, 24u + 48u * counts[r]);
        for (unsigned k = 0; k < v.count(); ++k, ++next) {
            ASSERT_EQ(v.entry(k)[0], 1);
            // Volume indexes run on across records from 0 to 2499, with no gap or repeat at the
            // splits.
            ASSERT_EQ(smis::loadLE16(v.entry(k) + 2), next);
        }
    }
    EXPECT_EQ(next, 2500u);
}

TEST_F(IndicationTest, EachTableIsScannedWithItsOwnCounts) {
    // The old table knows 4 RAID groups, the new one 8: group 6 exists only in
    // the new one (creation); the reverse pair gives a deletion filled from
    // the larger old table.
    CMTBuilder small;
    small.maxCounts({.olu = 16, .slu = 16, .rlu = 4, .dlu = 4, .mlu = 8});
    BuiltTable big(sized()), little(small);
    allFree(big.edit());
    allFree(little.edit());
    big.edit().RLUW(6).Rlun(6).Status(0).RaidLevel(6).Name("SIX");
    {
        auto n = view(big), o = view(little);
        ASSERT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
        auto got = drain();
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].view().count(), 1);
        EXPECT_EQ(got[0].view().entry(0)[0], 1);
        // Group 6 lies beyond the old table's 4 groups and is found by scanning the new table over
        // its own 8, which makes it a creation.
        EXPECT_EQ(smis::loadLE16(got[0].view().entry(0) + 2), 6);
    }
    {
        auto n = view(little), o = view(big);
        ASSERT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
        auto got = drain();
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].view().count(), 1);
        // In the reverse pair, the deletion is filled from the old, larger table: RAID level 6 at
        // entry byte 1 and the name at entry offset 24.
        EXPECT_EQ(got[0].view().entry(0)[0], 2);
        EXPECT_EQ(got[0].view().entry(0)[1], 6);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].view().entry(0) + 24), 3), "SIX");
    }
}

TEST_F(IndicationTest, PortsMapsAndMappingsGiveKindsThreeEightFourAndFive) {
    BuiltTable nt(sized()), ot(sized());
    allFree(nt.edit());
    allFree(ot.edit());
    volumeOnRaidGroup(nt.edit(), 2, 2);
    volumeOnRaidGroup(ot.edit(), 2, 2);
    for (auto* t : {&nt, &ot}) {
        cnfg_config_mgmt_table& m = t->edit();
        // CA 1 (module 0x41) iSCSI; CA 2 (module 0x42) FC; maps 0 and 1 on them.
        m.CAW(1).Status(1).ModuleId(0x41).RealType(0x2000);
        m.CAPortW(1, 0).Status(1).PortNo(0).RAMode(0).AliasName("alias-of-port-0-thirty-one-chars").iSCSIName("iqn.port");
        m.CAW(2).Status(1).ModuleId(0x42).RealType(0x5000);
        m.CAPortW(2, 0).Status(1).PortNo(0).RAMode(0).Wwn({0x50, 0, 0, 0, 0, 0, 0, 0x0A});
        m.MapW(0).CAModuleID(0x41).CAPortNo(0);
        m.MapW(1).CAModuleID(0x42).CAPortNo(5);  // no such port on CA 2
        m.AffinityW(3).GroupNumber(3).GroupName("AG3");
        m.iSCSIHostW(4).iSCSIName("iqn.host4").iSCSIIPAddress({192, 168, 0, 4}).ValidFlag(1);
        m.HostW(6).WWN({0x21, 0, 0, 0, 0, 0, 0, 6}).ValidFlag(1);
    }
    // Port (CA 2, port 1) new in the new table.
    nt.edit().CAPortW(2, 1).Status(1).PortNo(1).RAMode(4).Wwn({0x50, 0, 0, 0, 0, 0, 0, 0x0B});
    // Map 0: old host 4 in group 3; new host 4 in group 3 plus a bad entry (host 0xFFFF).
    ot.edit().MapW(0).ValidCnt(1).HostWWNTableNo(0, 4).AffinityTableNo(0, 3);
    nt.edit().MapW(0).ValidCnt(2).HostWWNTableNo(0, 4).AffinityTableNo(0, 3).HostWWNTableNo(1, 0xFFFF)
        .AffinityTableNo(1, 3);
    // Map 1: group 3 reachable in the new table only; its port is not found.
    nt.edit().MapW(1).ValidCnt(1).HostWWNTableNo(0, 6).AffinityTableNo(0, 3);
    // Affinity group 3 maps LUN 0 to volume 2 in the new table; LUN 1 to volume 5000 (no such volume).
    for (auto* t : {&nt, &ot}) {
        cnfg_config_mgmt_table& m = t->edit();
        m.AffinityW(3).Definition(1);
        for (int l = 0; l < 512; ++l) m.AffinityW(3).Olun(l, 0xFFFF);
    }
    nt.edit().AffinityW(3).Olun(0, 2).Olun(1, 5000);
    auto n = view(nt), o = view(ot);
    ASSERT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
    auto got = drain();
    ASSERT_EQ(got.size(), 5u);  // map 1's new host entry gives a second kind-4 record (next test)

    // The port record is kind 3, with one 312-byte entry holding the CA's module, the port number,
    // the real type and, at entry offset 8, the WWN's eight bytes written as 16 uppercase hex
    // digits.
    Bytes k3(24 + 312);
    k3.u8(0, 3).u16(4, 1).ip(ADDRESS);
    k3.u8(24, 1).u8(26, 0x42).u8(27, 1).u16(28, 0x5000).text(32, "500000000000000B");
    EXPECT_EQ(diff(got[0].bytes(), k3.b), "");

    // Map 1's group 3 is new; the alias of its missing port stays zero.
    Bytes k8(24 + 52);
    // Map records of kinds 8 and 4 carry the map's CA module at 12, its port at 13 and its real
    // type at 14 of the header.
    k8.u8(0, 8).u16(4, 1).ip(ADDRESS).u8(12, 0x42).u8(13, 5).u16(14, 0x5000);
    // The group number sits at entry offset 2 and the name, padded to 16, at entry offset 36.
    k8.u8(24, 1).u16(26, 3).padded(60, "AG3", 16);
    EXPECT_EQ(diff(got[1].bytes(), k8.b), "");

    // Map 0: one creation, the entry with host 0xFFFF, left zero.
    Bytes k4(24 + 264);
    // The count is 1, yet the entry for host 0xFFFF stays all zero; host 4 in group 3 is in both
    // tables and gives nothing.
    k4.u8(0, 4).u16(4, 1).ip(ADDRESS).u8(12, 0x41).u8(13, 0).u16(14, 0x2000);
    EXPECT_EQ(diff(got[2].bytes(), k4.b), "");

    // Group 3: volumes 2 (new table) and 5000 (beyond the table: left zero); ports of maps 0 and 1.
    const std::size_t V = 2, P = 2;
    // Kind 5 layout: a header with the volume count at 2, the group count at 4 and the port count
    // at 6; then 4 bytes per volume; then the group block of 8 bytes plus 512 LUNs of two 16-bit
    // slots; then 4 bytes per port. The port list thus starts at 24 + 4V + 8 + 2048 = 2080 + 4V.
    Bytes k5(2080 + 4 * (V + P));
    k5.u8(0, 5).u16(2, V).u16(4, 1).u16(6, P).ip(ADDRESS);
    // Volume 2 exists in the new table and gets its index with flag 1; volume 5000 lies past the
    // table, so its 4 bytes stay zero.
    k5.u16(24, 2).u8(26, 1);
    const std::size_t b = 24 + 4 * V;
    k5.u16(b, 3).u16(b + 2, 0).u16(b + 4, 0xFFFF).u16(b + 6, 0xFFFF);
    for (int l = 0; l < 512; ++l) k5.u16(b + 8 + 4 * l, 0xFFFF).u16(b + 10 + 4 * l, 0xFFFF);
    // LUN 0 holds 2 in its second slot, at b + 10, and LUN 1 holds 5000 at b + 14; every other
    // slot holds 0xFFFF.
    k5.u16(b + 10, 2).u16(b + 14, 5000);
    // The ports of maps 0 and 1 follow as a module and a port number per 4 bytes, including port
    // 5, which no CA has.
    k5.u8(2080 + 4 * V, 0x41).u8(2081 + 4 * V, 0).u8(2084 + 4 * V, 0x42).u8(2085 + 4 * V, 5);
    EXPECT_EQ(got[3].view().kind(), 4);
    EXPECT_EQ(diff(got[4].bytes(), k5.b), "");
}

TEST_F(IndicationTest, HostAffinityEntriesCarryTheHostIdentifierOfTheirAdapterType) {
    BuiltTable nt(sized()), ot(sized());
    for (auto* t : {&nt, &ot}) {
        cnfg_config_mgmt_table& m = t->edit();
        allFree(m);
        m.CAW(1).Status(1).ModuleId(0x41).RealType(0x2000);
        m.CAW(2).Status(1).ModuleId(0x42).RealType(0x5000);
        m.MapW(0).CAModuleID(0x41).CAPortNo(0);
        m.MapW(1).CAModuleID(0x42).CAPortNo(0);
        m.AffinityW(3).GroupNumber(3);
        m.iSCSIHostW(4).iSCSIName("iqn.host4").iSCSIIPAddress({192, 168, 0, 4}).ValidFlag(1);
        m.HostW(6).WWN({0x21, 0, 0, 0, 0, 0, 0, 6}).ValidFlag(1);
    }
    // Two old entries with the same host and group against one new entry:
    // the first matches, the second is deleted.
    ot.edit().MapW(0).ValidCnt(2).HostWWNTableNo(0, 4).AffinityTableNo(0, 3).HostWWNTableNo(1, 4).AffinityTableNo(1, 3);
    nt.edit().MapW(0).ValidCnt(1).HostWWNTableNo(0, 4).AffinityTableNo(0, 3);
    nt.edit().MapW(1).ValidCnt(1).HostWWNTableNo(0, 6).AffinityTableNo(0, 3);
    auto n = view(nt), o = view(ot);
    ASSERT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
    std::vector<Received> kind4;
    for (auto& r : drain())
        if (r.view().kind() == 4) kind4.push_back(std::move(r));
    ASSERT_EQ(kind4.size(), 2u);

    // Map 0's CA is the iSCSI one, so the deleted entry carries the host's iSCSI name, padded to
    // 256 at entry offset 4, and its IPv4 bytes at entry offsets 260 to 263: 2 + 2 + 256 + 4 = 264
    // bytes.
    Bytes iscsi(24 + 264);
    iscsi.u8(0, 4).u16(4, 1).ip(ADDRESS).u8(12, 0x41).u16(14, 0x2000);
    iscsi.u8(24, 2).u16(26, 3).padded(28, "iqn.host4", 256).u8(284, 192).u8(285, 168).u8(286, 0).u8(287, 4);
    EXPECT_EQ(diff(kind4[0].bytes(), iscsi.b), "");

    // Map 1's CA is the FC one, so the created entry carries the host WWN as 16 hex digits
    // instead.
    Bytes fc(24 + 264);
    fc.u8(0, 4).u16(4, 1).ip(ADDRESS).u8(12, 0x42).u16(14, 0x5000);
    fc.u8(24, 1).u16(26, 3).text(28, "2100000000000006");
    EXPECT_EQ(diff(kind4[1].bytes(), fc.b), "");
}

TEST_F(IndicationTest, LunMappedPortsAndPoolsGiveKindsFiveTenAndEleven) {
    BuiltTable nt(sized()), ot(sized());
    allFree(nt.edit());
    allFree(ot.edit());
    volumeOnRaidGroup(ot.edit(), 2, 2);
    for (auto* t : {&nt, &ot}) t->edit().MapW(7).CAModuleID(0x43).CAPortNo(1);
    ot.edit().LUNMapW(7).Definition(1);
    for (int l = 0; l < 512; ++l) ot.edit().LUNMapW(7).Olun(l, l == 9 ? 2 : 0xFFFF);
    nt.edit().TPPW(5).PoolNumber(0x105).MemDiskCnt(4).RaidLevel(1).Threshold_Y(70).Threshold_R(80).LxrpNumber(255)
        .MaxPoolLbaCount(1ull << 33).PoolName("TPP-5");
    ot.edit().LXRPW(2).PoolNumber(0x22).ValidFlag(1).Threshold_Y(60).Threshold_R(75).PoolName("LX-2");
    auto n = view(nt), o = view(ot);
    // Read before the call, from the old table that the deleted pool belongs to.
    const std::uint64_t lxrpLba = o->getLxrpPoolLbaCount(2);
    ASSERT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
    auto got = drain();
    ASSERT_EQ(got.size(), 5u);  // the volume and its RAID group, known only to the old table, come first
    // The first two records are the volume and RAID group known only to the old table; they are
    // checked elsewhere and dropped here.
    got.erase(got.begin(), got.begin() + 2);

    Bytes k5(2080 + 4 * 2);
    // The old table's LUN map gives a kind 5 record with one volume, one block and one port: 2080
    // + 4 × 2 bytes.
    k5.u8(0, 5).u16(2, 1).u16(4, 1).u16(6, 1).ip(ADDRESS);
    k5.u16(24, 2).u8(26, 1);  // volume 2, known only to the old table
    const std::size_t b = 28;
    // Where an affinity group's block starts with its group number, a LUN map's block starts with
    // 0xFFFF; LUN 9 holds volume 2 in its first slot.
    k5.u16(b, 0xFFFF).u16(b + 4, 0xFFFF).u16(b + 6, 0xFFFF);
    for (int l = 0; l < 512; ++l) k5.u16(b + 8 + 4 * l, l == 9 ? 2 : 0xFFFF).u16(b + 10 + 4 * l, 0xFFFF);
    // The port list starts at 2080 + 4 × 1 = 2084 and holds CA module 0x43, port 1.
    k5.u8(2084, 0x43).u8(2085, 1);
    EXPECT_EQ(diff(got[0].bytes(), k5.b), "");

    Bytes k10(24 + 40);
    k10.u8(0, 10).u16(4, 1).ip(ADDRESS);
    // The new thin pool gives a kind 10 creation with its 16-bit pool number, thresholds 70 and
    // 80, Layerix number 255, maximum capacity 2^33 at entry offset 16, and its padded name.
    k10.u8(24, 1).u8(25, 1).u16(26, 0x105).u16(28, first(&VELDARO_RefTable::getTppSMISStatus, *n, 5)).u8(32, 70)
        .u8(33, 80).u8(34, 255).u64(40, 1ull << 33).padded(48, "TPP-5", 16);
    EXPECT_EQ(diff(got[1].bytes(), k10.b), "");

    Bytes k11(24 + 32);
    k11.u8(0, 11).u16(4, 1).ip(ADDRESS);
    // The old Layerix pool gives a kind 11 deletion with its pool number in one byte, thresholds
    // 60 and 75, its SMIS status and the capacity read above.
    k11.u8(24, 2).u8(25, 0x22).u8(26, 60).u8(27, 75).u16(30, first(&VELDARO_RefTable::getLxrpSMISStatus, *o, 2))
        .u64(32, lxrpLba).padded(40, "LX-2", 16);
    EXPECT_EQ(diff(got[2].bytes(), k11.b), "");
}

TEST_F(IndicationTest, DifferentModelsAreNotCompared) {
    BuiltTable nt(sized()), ot(sized());
    allFree(nt.edit());
    allFree(ot.edit());
    volumeOnRaidGroup(nt.edit(), 2, 2);
    nt.edit().SysW().ModelType(0x10);
    ot.edit().SysW().ModelType(0x20);
    auto n = view(nt), o = view(ot);
    // Tables of different model types are not compared, and no record is sent, yet the call still
    // returns 0.
    EXPECT_EQ(SMIS_Indication().indicationConfigManagement(*n, *o), 0);
    EXPECT_TRUE(drain().empty());
}

TEST_F(IndicationTest, ArrayStatusChangeGivesOneKindSevenRecord) {
    BuiltTable t(sized());
    t.edit().SysW().ProductID("PRODUCT-ID").SerialNumber("SERIAL######").FriendlyName("friend")
        .NodeWWN({9, 8, 7, 6, 5, 4, 3, 2});
    t.edit().ManagementW().ManagerName("manager");
    t.edit().MgmtInfoW().TableUpdateCount(0x01020304);
    auto v = view(t);
    ASSERT_EQ(SMIS_Indication().indicationStatus(*v, 0x01, 0x20), 0);
    auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    int n1 = 0, n2 = 0, o1 = 0, o2 = 0;
    // Each machine state converts to two values. The record interleaves them new and old at bytes
    // 28 to 35, where the second argument of indicationStatus is the old state.
    cimple::SMIS_CMSLib::cms_cnv_smis_sts_machine_ce_de(0x01, &n1, &n2);
    cimple::SMIS_CMSLib::cms_cnv_smis_sts_machine_ce_de(0x20, &o1, &o2);
    // The serial number buffer is released with getMemFree once its text has been copied into the
    // expected bytes.
    char* serial = v->getSysSerialNumber();
    // The record has a fixed size of 156 bytes: the last field, the friendly name at 140 padded to
    // 16, ends there.
    Bytes e(156);
    e.u8(0, 7).ip(ADDRESS).u8(24, 3).u16(28, unsigned(n1)).u16(30, unsigned(o1)).u16(32, unsigned(n2))
        .u16(34, unsigned(o2)).text(36, "PRODUCT-ID").text(52, serial).text(64, "\x09\x08\x07\x06\x05\x04\x03\x02")
        .u32(72, 0x01020304).padded(76, "manager", 64).padded(140, "friend", 16);
    VELDARO_RefTable::getMemFree(serial);
    EXPECT_EQ(diff(got[0].bytes(), e.b), "");
}

// ---- thin pool alarms ----

namespace {

// Each entry gives one 32-byte alarm row: the pool number as 16 bits at 0, then the total at 4 and
// the used amount at 8 as 32 bits each; the rest stays zero.
std::vector<std::uint8_t> alarms(std::initializer_list<std::array<std::uint32_t, 3>> rows) {
    std::vector<std::uint8_t> b;
    for (const auto& r : rows) {
        std::vector<std::uint8_t> rec(32, 0);
        smis::storeLE16(&rec[0], std::uint16_t(r[0]));
        smis::storeLE32(&rec[4], r[1]);
        smis::storeLE32(&rec[8], r[2]);
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

const CMM_RD_TP_POOL_ALARM_INFO* info(const std::vector<std::uint8_t>& b) {
    return reinterpret_cast<const CMM_RD_TP_POOL_ALARM_INFO*>(b.data());
}

// Pool 7 gets the thresholds under test. Pools 8 and 9 belong to Layerix pool 3, whose thresholds
// 50 and 90 judge them.
BuiltTable poolTable(unsigned warning, unsigned critical) {
    BuiltTable t(sized());
    allFree(t.edit());
    t.edit().TPPW(0).PoolNumber(7).MemDiskCnt(2).Threshold_Y(std::uint8_t(warning)).Threshold_R(std::uint8_t(critical));
    // Pool 8 is a sub-pool of Layerix pool 3 with sub-pools 8 and 9.
    t.edit().TPPW(1).PoolNumber(8).MemDiskCnt(2).LxrpNumber(3);
    t.edit().TPPW(2).PoolNumber(9).MemDiskCnt(2).LxrpNumber(3);
    t.edit().LXRPW(0).PoolNumber(3).ValidFlag(1).Threshold_Y(50).Threshold_R(90).SubPoolCnt(2).SubPoolNumber(0, 8)
        .SubPoolNumber(1, 9);
    return t;
}

}  // namespace

TEST(IndicationAlarmLevel, LevelsFollowTheThresholdsAndAnEmptyPoolHasLevelZero) {
    struct Case {
        unsigned warning, critical;
        std::uint32_t total, used;
        int level;
    } cases[] = {
        {80, 90, 1000, 1000, 3},  // exactly 100 %
        {80, 90, 1000, 1200, 2},  // 120 %
        {80, 90, 1000, 900, 2},   {80, 90, 1000, 850, 1}, {80, 90, 1000, 500, 0},
        {0, 0, 1000, 1000, 0},    // no thresholds
        {80, 0, 1000, 950, 1},    {80, 90, 0, 10, 0},     // total 0: no usage to report
    };
    for (const Case& c : cases) {
        BuiltTable t = poolTable(c.warning, c.critical);
        auto v = view(t);
        auto rows = alarms({{7, c.total, c.used}});
        std::vector<std::uint16_t> handled;
        // alarmLevel takes the rows, their count and the index of the row to judge, and appends to
        // handled the pool numbers it covered, here pool 7.
        EXPECT_EQ(SMIS_Indication::alarmLevel(*v, rows.data(), 1, 0, handled), c.level)
            << c.warning << "/" << c.critical << " " << c.used << " of " << c.total;
        EXPECT_EQ(handled, std::vector<std::uint16_t>{7});
    }
    BuiltTable t = poolTable(80, 90);
    auto v = view(t);
    std::vector<std::uint16_t> handled;
    // With no rows and index -1 the level is 0 and handled stays empty; the next check, which
    // expects only {8, 9}, relies on that.
    EXPECT_EQ(SMIS_Indication::alarmLevel(*v, nullptr, 0, -1, handled), 0);
    // Layerix sub-pools add up over the Layerix pool's sub-pools: 60 % of 2000.
    auto rows = alarms({{8, 1000, 700}, {9, 1000, 500}});
    // (700 + 500) / (1000 + 1000) = 60 %, which is at or above the Layerix warning of 50 and below
    // 90, so the level is 1.
    EXPECT_EQ(SMIS_Indication::alarmLevel(*v, rows.data(), 2, 0, handled), 1);
    EXPECT_EQ(handled, (std::vector<std::uint16_t>{8, 9}));
}

// Pool 7 rises from 50 % to 95 %, and the sub-pools of Layerix pool 3 from 10 % to 100 %; each
// rise gives one kind 6 alert. Row 42 names a pool that poolTable does not define and gives none.
// With the arguments swapped, every level falls and nothing is sent.
TEST_F(IndicationTest, ARisingAlarmLevelSendsOneAlertAndAFallingOneNothing) {
    BuiltTable t = poolTable(80, 90);
    auto v = view(t);
    auto before = alarms({{7, 1000, 500}, {8, 1000, 100}, {9, 1000, 100}});
    auto after = alarms({{7, 1000, 950}, {8, 1000, 1000}, {9, 1000, 1000}, {42, 10, 10}});
    ASSERT_EQ(SMIS_Indication().indicationTPPoolAlarmInfo(*v, info(after), 4, info(before), 3), 0);
    auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    Bytes pool(24);
    // The event code is pool number 7 ORed into 0xE8020000.
    pool.u8(0, 6).u8(4, 3).ip(ADDRESS).u8(12, 15).u32(16, 0xE8020000u | 7);
    EXPECT_EQ(diff(got[0].bytes(), pool.b), "");
    Bytes sub(24);
    sub.u8(0, 6).u8(4, 3).ip(ADDRESS).u8(12, 15).u32(16, 0);  // a Layerix sub-pool carries no event code
    EXPECT_EQ(diff(got[1].bytes(), sub.b), "");

    ASSERT_EQ(SMIS_Indication().indicationTPPoolAlarmInfo(*v, info(before), 3, info(after), 4), 0);
    EXPECT_TRUE(drain().empty());
}

// ---- copy sessions ----

namespace {

// Bytes count up from the seed, so every field holds a distinct known value; the identifier then
// overwrites the first two bytes, little-endian.
std::vector<std::uint8_t> session(std::uint16_t id, std::uint8_t seed) {
    std::vector<std::uint8_t> s(96);
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = std::uint8_t(seed + k);
    smis::storeLE16(&s[0], id);
    return s;
}

// One index entry holds the sessions back to back as 96-byte elements, with ElementCount set to
// the number of sessions.
SMIS_CMT table(const std::vector<std::vector<std::uint8_t>>& sessions) {
    SMIS_CMT t;
    SMIS_INDEX e;
    e.TableId = 0;
    e.Byte1 = 1;
    e.ElementSize = 96;
    e.ElementCount = std::uint16_t(sessions.size());
    for (const auto& s : sessions) e.data.insert(e.data.end(), s.begin(), s.end());
    t.index.push_back(e);
    return t;
}

// Maps session bytes into the 112-byte kind 9 record. Bytes 2, 3, 8 and 9 go to 26, 27, 28 and 32;
// the 16-bit values at 4 and 6 go to 30 and 34; the 32-bit values at 12 and 16 go to 36 and 40.
// Four 32-bit values from 24 go to 48, 40 bytes from 48 go to 64, and bytes 91 and 92 go to 110
// and 111.
Bytes copyRecord(int op, const std::vector<std::uint8_t>& cur, const std::vector<std::uint8_t>* prev, int flag25 = 0) {
    Bytes e(112);
    e.u8(0, 9).u16(4, 1).ip(ADDRESS).u8(24, unsigned(op)).u8(25, unsigned(flag25)).u8(26, cur[2]).u8(27, cur[3])
        .u8(28, cur[8]).u16(30, smis::loadLE16(&cur[4])).u8(32, cur[9]).u16(34, smis::loadLE16(&cur[6]))
        .u32(36, smis::loadLE32(&cur[12])).u32(40, smis::loadLE32(&cur[16]));
    // Only a modification passes a previous session: its 32-bit value at 16 goes to 44, and its
    // bytes 88 to 90 alternate with the current ones at 104 to 109.
    if (prev) e.u32(44, smis::loadLE32(&(*prev)[16]));
    for (int k = 0; k < 4; ++k) e.u32(48 + 4 * k, smis::loadLE32(&cur[24 + 4 * k]));
    for (int k = 0; k < 40; ++k) e.u8(64 + k, cur[48 + k]);
    for (int k = 0; k < 3; ++k) {
        e.u8(104 + 2 * k, cur[88 + k]);
        if (prev) e.u8(105 + 2 * k, (*prev)[88 + k]);
    }
    e.u8(110, cur[91]).u8(111, cur[92]);
    return e;
}

}  // namespace

TEST_F(IndicationTest, CopySessionsOfEveryIdentifierAreMatchedCreatedDeletedAndModified) {
    auto same = session(20000, 1);          // identifier above 16383, unchanged
    auto oldMod = session(30000, 2);
    auto newMod = oldMod;
    newMod[88] ^= 0xFF;                     // state byte changed: modification
    auto oldRe = session(40000, 3);
    auto newRe = oldRe;
    newRe[3] ^= 1;                          // copy kind changed: deletion and creation
    auto gone = session(5, 4);
    auto born = session(65535, 5);
    SMIS_CMT n = table({same, newMod, newRe, born});
    SMIS_CMT o = table({same, oldMod, oldRe, gone});
    ASSERT_EQ(SMIS_Indication().indicationCopySession(ADDRESS, &n, &o), 0);
    auto got = drain();
    // Sessions are paired by identifier up to 65535. The records come in this order: modification
    // of 30000, deletion and then creation of 40000, deletion of 5, creation of 65535; the
    // unchanged 20000 sends nothing.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(diff(got[0].bytes(), copyRecord(3, newMod, &oldMod).b), "");
    EXPECT_EQ(diff(got[1].bytes(), copyRecord(2, oldRe, nullptr).b), "");
    EXPECT_EQ(diff(got[2].bytes(), copyRecord(1, newRe, nullptr).b), "");
    EXPECT_EQ(diff(got[3].bytes(), copyRecord(2, gone, nullptr).b), "");
    EXPECT_EQ(diff(got[4].bytes(), copyRecord(1, born, nullptr).b), "");
}

// The arguments are new, then old: a new session alone gives a creation, an old one alone a
// deletion with the same fields, and two nulls send nothing.
TEST_F(IndicationTest, ASingleSessionComparesTheGivenRecords) {
    auto s = session(17000, 9);
    SMIS_Indication producer;
    ASSERT_EQ(producer.indicationCopySessionSingle(ADDRESS, reinterpret_cast<const SMIS_COPY_SESSION_INFO*>(s.data()),
                                                   nullptr),
              0);
    ASSERT_EQ(producer.indicationCopySessionSingle(ADDRESS, nullptr,
                                                   reinterpret_cast<const SMIS_COPY_SESSION_INFO*>(s.data())),
              0);
    ASSERT_EQ(producer.indicationCopySessionSingle(ADDRESS, nullptr, nullptr), 0);
    auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(diff(got[0].bytes(), copyRecord(1, s, nullptr).b), "");
    EXPECT_EQ(diff(got[1].bytes(), copyRecord(2, s, nullptr).b), "");
}

TEST(IndicationRecordTest, AccessorsStayInsideTheRecordAndShapesAreChecked) {
    IndicationRecord r = IndicationRecord::allocateEntries(IndicationRecord::KIND_TPP, 2);
    ASSERT_TRUE(r);
    // Two thin pool entries of 40 bytes each follow the header: 24 + 80.
    EXPECT_EQ(r.size(), 24u + 80u);
    EXPECT_TRUE(r.isWellFormed());
    EXPECT_NE(r.entry(1), nullptr);
    // entry(k) returns null once k reaches the count.
    EXPECT_EQ(r.entry(2), nullptr);
    r.setU64(r.size() - 4, 0xFFFFFFFFFFFFFFFFull);  // would cross the end: dropped
    EXPECT_EQ(r.u32(r.size() - 4), 0u);
    r.setText(24 + 24, 16, "a-text-longer-than-its-field");
    // A text longer than its 16-byte field is cut at 16, and the byte after the field, 64, stays
    // 0.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.data() + 48), 16), "a-text-longer-th");
    EXPECT_EQ(r.u8(64), 0);
    // Offset 4 holds the entry count; 3 entries no longer fit 104 bytes, so the shape check fails.
    r.setU16(4, 3);  // count no longer matches the size
    EXPECT_FALSE(r.isWellFormed());
    // The allocation is released with std::free, the same way Received releases queue records.
    std::free(r.data());
    EXPECT_FALSE(IndicationRecord(nullptr, 10).isWellFormed());
    std::uint8_t twelve[24] = {12};
    // A 24-byte header with kind 12 fails the check.
    EXPECT_FALSE(IndicationRecord(twelve, sizeof twelve).isWellFormed());
    // Converting an address to its number and back gives the same dotted text.
    EXPECT_EQ(SMIS_Indication::convIPtoString(SMIS_Indication::convIPtoLong("192.168.10.20")).c_str(),
              std::string("192.168.10.20"));
}

// Past its bound the queue keeps the newest records: the oldest are
// dropped, and each run of drops is logged once with its count, when the
// receiver has caught up or when the queue is removed.
TEST_F(IndicationTest, TheQueueKeepsTheNewestRecordsUpToItsBoundAndLogsEachRunOfDropsOnce) {
    // Sends an alert record straight through RecordQueue under the indication queue's name. The
    // sequence number is written into the address field, so received records can be told apart.
    const auto send = [](std::uint32_t sequence) {
        IndicationRecord r = IndicationRecord::allocate(IndicationRecord::KIND_ALERT, IndicationRecord::Alert::SIZE);
        std::memcpy(r.data() + IndicationRecord::Header::ADDRESS, &sequence, sizeof sequence);
        smis::platform::RecordQueue::send(SMIS_Indication::INDICATION_QUEUE_NAME,
                                          smis::platform::RecordQueue::Record(r.data(), r.size()));
    };
    const auto sequenceOf = [](const Received& r) {
        std::uint32_t s = 0;
        std::memcpy(&s, r.p.get() + IndicationRecord::Header::ADDRESS, sizeof s);
        return s;
    };
    const auto dropLogs = [](const smis::test::LogCapture& logs) {
        std::vector<std::string> out;
        for (const auto& r : logs.logs())
            if (r.message.find("change record(s) for the indication providers dropped") != std::string::npos)
                out.push_back(r.message);
        return out;
    };
    constexpr std::uint32_t bound = SMIS_Indication::QUEUE_MAX_RECORDS;
    smis::test::LogCapture logs;
    // Seven records go beyond the bound, so the seven oldest, 0 to 6, are dropped, and nothing is
    // logged while the run of drops lasts.
    for (std::uint32_t i = 0; i < bound + 7; ++i) send(i);
    EXPECT_TRUE(dropLogs(logs).empty()) << "logged once the run is over, not per record";
    // Draining lets the receiver catch up, which ends the run; it is then logged once, with the
    // count 7.
    auto got = drain();
    ASSERT_EQ(got.size(), bound);
    EXPECT_EQ(sequenceOf(got.front()), 7u) << "the oldest were dropped";
    EXPECT_EQ(sequenceOf(got.back()), bound + 6);
    auto logged = dropLogs(logs);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("]7 change record(s)"), std::string::npos) << logged[0];

    // A run still going when the queue is removed is logged then.
    logs.clear();
    for (std::uint32_t i = 0; i < bound + 3; ++i) send(i);
    // A run of 3 drops that is still open when the queue is removed is logged by mq_unlink.
    EXPECT_EQ(consumer.mq_unlink(), 0);
    logged = dropLogs(logs);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("]3 change record(s)"), std::string::npos) << logged[0];
}
