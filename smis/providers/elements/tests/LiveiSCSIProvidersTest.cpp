// Live iSCSI sessions, connections and statistics and the remote-copy
// connectivity collections: what the array reports comes from entries of
// its status cache; an array without an entry is unreachable (0x84).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CMTBuilder.h"
#include "KeysAloneCheck.h"
#include "LogCapture.h"
#include "PortProviderFixture.h"
#include "SMIS_Vorpak.h"
#include "VELDARO_ConnectivityCollection_Provider.h"
#include "VELDARO_ConnectivityCollection_Resource.h"
#include "VELDARO_iSCSIConnection_Provider.h"
#include "VELDARO_iSCSIConnection_Resource.h"
#include "VELDARO_iSCSISessionStatistics_Provider.h"
#include "VELDARO_iSCSISessionStatistics_Resource.h"
#include "VELDARO_iSCSISession_Provider.h"
#include "VELDARO_iSCSISession_Resource.h"

using namespace cimple;
using smis::test::CMTBuilder;
using smis::test::Collected;

namespace {

// Checks the live iSCSI session, connection and session-statistics providers and the
// connectivity-collection provider against a status cache filled separately for each array.
// install builds the tables of three arrays and configures them. seedLogins, seedStatistics and
// seedPaths then add the cache entries the providers read: logins are keyed by module id and port,
// statistics by a whole request, and the path block by no key. Each test installs first and seeds
// afterwards. It then compares ids, mapped fields and order, or checks that a keys-alone builder
// answers as the whole one does.
constexpr const char* A = "10.0.0.5";
constexpr const char* B = "10.0.0.6";  // no iSCSI CA
constexpr const char* C = "10.0.0.7";  // iSCSI CA, never answers

// One initiator login in the form loginRecord lays out. The defaults let a login be written from
// initiator, ISID and TSIH alone, and later values are given by position in the declared order.
struct Login {
    std::string initiator;
    std::vector<std::uint8_t> isid;
    std::uint16_t tsih;
    std::uint16_t connectionId = 1;
    std::uint8_t sessionType = 1, auth = 2, mutual = 0, headerDigest = 1, dataDigest = 1;
};

// Lays out one 320-byte login record: initiator from offset 0 (at most 224 bytes), TSIH at 256,
// ISID at 258 and connection id at 264, then the session type, authentication and digest bytes.
// Everything from 276 on is the same for every login, which is why the tests can expect one set of
// R2T, burst-length and retain-time values for any session.
std::vector<std::uint8_t> loginRecord(const Login& l)
{
    // Zero fill leaves a short initiator name terminated and makes every unset byte read as zero.
    std::vector<std::uint8_t> r(320, 0);
    // Capped at 224 bytes so a long name cannot run into the TSIH at 256.
    std::memcpy(r.data(), l.initiator.data(), std::min<std::size_t>(l.initiator.size(), 224));
    smis::storeLE16(&r[256], l.tsih);
    // Exactly six bytes are copied, so isid must hold at least six.
    std::memcpy(&r[258], l.isid.data(), 6);
    smis::storeLE16(&r[264], l.connectionId);
    r[266] = l.sessionType;
    r[272] = l.auth;
    r[273] = l.mutual;
    r[274] = l.headerDigest;
    r[275] = l.dataDigest;
    r[276] = 1;    // initial R2T
    r[277] = 0;    // immediate data
    r[278] = 1;    // error recovery level
    smis::storeLE16(&r[280], 3);
    smis::storeLE32(&r[288], 262144);
    smis::storeLE32(&r[292], 65536);
    smis::storeLE32(&r[296], 1048576);
    smis::storeLE32(&r[300], 65536);
    smis::storeLE16(&r[304], 4);
    r[306] = 2;
    r[308] = 1;
    r[309] = 0;
    smis::storeLE16(&r[312], 2);
    smis::storeLE16(&r[314], 20);
    r[316] = 1;
    r[317] = 0;
    return r;
}

// Positional fields after TSIH are connection id, session type, authentication, mutual, header
// digest and data digest. The two ISIDs differ only in their last byte and the TSIHs are 0x12 and
// 0x13, so the two keys differ in both.
const Login H1{"iqn.example:h1", {0x40, 0x00, 0x01, 0x37, 0x00, 0x00}, 0x0012, 1, 1, 16, 2, 2, 1};
const Login H2{"iqn.example:h2", {0x40, 0x00, 0x01, 0x37, 0x00, 0x01}, 0x0013, 7, 2, 32, 0, 0, 2};

// Adds a channel adapter of type 0x2100, the kind whose logins the providers query, with one port
// entry per given port number. Entry p of the detail record carries portNos[p], so a single-port
// CA can still report port 2.
void iscsiCA(CMTBuilder& b, std::uint32_t itemId, std::uint8_t moduleId, std::vector<std::uint8_t> portNos)
{
    b.ca(itemId).Status(1).ModuleId(moduleId).Type(0x2100).RealType(0x2100);
    CMT_CADetailRecordW d = b.caDetail(itemId);
    for (std::size_t p = 0; p < portNos.size(); ++p)
        CMTBuilder::caPort(d, p).Status(0xE001).PortNo(portNos[p]);
}

// Fixture giving three configured arrays plus helpers to seed what each array answers. install
// seeds nothing, so every login query fails until a test adds its entry.
class LiveProviders : public smis::test::PortProviderFixture {
protected:
    // A: CA 0 module 0x10 (CM0 CA1) ports 0, 1; CA 1 module 0x18 (CM0 CA1,
    // other half) port byte 2. B: one FC CA. C: like A's CA 0.
    void install()
    {
        CMTBuilder a, b, c;
        a.maxCounts({});
        iscsiCA(a, 0x10004000, 0x10, {0, 1});
        iscsiCA(a, 0x10004100, 0x18, {2});
        b.maxCounts({});
        // B's one CA has type 0x0600. The tests never seed logins for B and still get A's results,
        // so this CA needs no login entry.
        b.ca(0x10004000).Status(1).ModuleId(0x40).Type(0x0600).RealType(0x0600);
        CMTBuilder::caPort(b.caDetail(0x10004000), 0).Status(0xE001);
        c.maxCounts({});
        // No test seeds C's logins or paths, so every such query to C finds no entry.
        iscsiCA(c, 0x10004000, 0x10, {0});
        // Each table goes in under its own address before configure names all three arrays.
        a.installCmf(A);
        b.installCmf(B);
        c.installCmf(C);
        configure({A, B, C});
    }

    // Stores the logins of one port as 320-byte records under the key {moduleId, portNo}, with the
    // login count as record count. An empty list still stores an entry, with no data and count 0,
    // which reads as a port with no logins. A port with no entry at all makes the whole array
    // fail, as the second test shows.
    static void seedLogins(const char* address, std::uint8_t moduleId, std::uint8_t portNo,
                           const std::vector<Login>& logins)
    {
        std::vector<std::uint8_t> data;
        for (const Login& l : logins) {
            auto r = loginRecord(l);
            data.insert(data.end(), r.begin(), r.end());
        }
        const std::uint8_t key[2] = {moduleId, portNo};
        ASSERT_EQ(cache().SetExTableInfo(address, SMIS_CMTAccess::EX_ISCSI_LOGIN, key,
                                         data.empty() ? nullptr : data.data(), 320,
                                         static_cast<unsigned>(logins.size()), 0),
                  0);
    }

    // Stores the counters answer for one login. The key is the whole 240-byte request: module and
    // port at 0 and 1, initiator from 8, TSIH at 232 and ISID at 234, so the initiator must not
    // exceed 224 bytes. For commands = 100 the reply gives CommandPDUsTransferred 100 and
    // ResponsePDUsTransferred 101.
    static void seedStatistics(const char* address, std::uint8_t moduleId, std::uint8_t portNo, const Login& l,
                               std::uint32_t commands)
    {
        std::uint8_t request[240] = {};
        request[0] = moduleId;
        request[1] = portNo;
        std::memcpy(request + 8, l.initiator.data(), l.initiator.size());
        smis::storeLE16(request + 232, l.tsih);
        std::memcpy(request + 234, l.isid.data(), 6);
        std::uint8_t reply[64] = {};
        smis::storeLE32(reply + 0, commands);
        smis::storeLE32(reply + 4, commands + 1);
        // A value above 32 bits, so a reader that kept only the low word would show 2 instead.
        smis::storeLE64(reply + 8, 0x1'0000'0002ULL);
        smis::storeLE64(reply + 16, 77);
        smis::storeLE32(reply + 24, 5);
        smis::storeLE32(reply + 28, 6);
        ASSERT_EQ(cache().SetExTableInfo(address, SMIS_CMTAccess::EX_ISCSI_STATISTICS, request, reply, sizeof reply,
                                         1, 0),
                  0);
    }

    // Logins of A: two on CA 0 port 0, none on port 1, H1 again on CA 1.
    void seedA()
    {
        // Every port of A's two CAs gets an entry, port 1 an empty one, so A is fully answered
        // with three logins.
        seedLogins(A, 0x10, 0, {H1, H2});
        seedLogins(A, 0x10, 1, {});
        seedLogins(A, 0x18, 2, {H1});
    }

    // Runs a fresh provider's enumeration and expects status 0 even when some arrays fail. The
    // instances come back through out, in the order the provider delivered them.
    template <class Provider, class Model>
    static std::vector<Model*> enumerate(Collected<Model>& out)
    {
        Provider provider;
        EXPECT_EQ(provider.enum_instances(nullptr, &out), 0);
        return out.got;
    }

    // InstanceIDs in order, so comparisons check order as well as content.
    template <class Model>
    static std::vector<std::string> ids(const std::vector<Model*>& list)
    {
        std::vector<std::string> out;
        for (const Model* m : list)
            out.push_back(m->InstanceID.value.c_str());
        return out;
    }
};

TEST_F(LiveProviders, SessionsAndConnectionsOfEveryLogin)
{
    install();
    seedA();

    Collected<VELDARO_iSCSISession> sessions;
    auto s = enumerate<VELDARO_iSCSISession_Provider>(sessions);
    // The key names CM and CA but no port: H1 on both halves gives one key twice.
    EXPECT_EQ(ids(s), (std::vector<std::string>{"VELDARO:iSS_iqn.example:h1,i,0x400001370000_0x0012_00_01_10.0.0.5",
                                                "VELDARO:iSS_iqn.example:h2,i,0x400001370001_0x0013_00_01_10.0.0.5",
                                                "VELDARO:iSS_iqn.example:h1,i,0x400001370000_0x0012_00_01_10.0.0.5"}));
    // H1 on CA 0 port 0, the first login seeded.
    const VELDARO_iSCSISession* h1 = s.at(0);
    EXPECT_STREQ(h1->iSCSIPortName.value.c_str(), "iqn.example:h1,i,0x400001370000_0x0012");
    EXPECT_STREQ(h1->EndPointName.value.c_str(), "iqn.example:h1");
    EXPECT_STREQ(h1->Caption.value.c_str(), "iSCSI Session");
    // Record byte 1 becomes SessionType 2 here, and H2's byte 2 becomes 3.
    EXPECT_EQ(h1->SessionType.value, 2);
    EXPECT_EQ(s.at(1)->SessionType.value, 3);
    EXPECT_EQ(h1->TSIH.value, 0x12u);
    EXPECT_EQ(h1->Directionality.value, 2);
    EXPECT_EQ(h1->CurrentConnections.value, 2u);
    EXPECT_TRUE(h1->InitialR2T.value);
    EXPECT_FALSE(h1->ImmediateData.value);
    EXPECT_TRUE(h1->DataPDUInOrder.value);
    EXPECT_FALSE(h1->DataSequenceInOrder.value);
    EXPECT_EQ(h1->MaxOutstandingR2T.value, 3u);
    EXPECT_EQ(h1->MaxDataBurstLength.value, 1048576u);
    EXPECT_EQ(h1->MaxUnsolicitedFirstDataBurstLength.value, 65536u);
    EXPECT_EQ(h1->MaxConnectionsPerSession.value, 4u);
    EXPECT_EQ(h1->ErrorRecoveryLevel.value, 1u);
    EXPECT_EQ(h1->DefaultTimeToRetain.value, 20u);
    // The third session repeats the first key; only PortNo 2, CA 1's port, tells it apart.
    EXPECT_EQ(s.at(2)->PortNo.value, 2u);

    Collected<VELDARO_iSCSIConnection> connections;
    auto c = enumerate<VELDARO_iSCSIConnection_Provider>(connections);
    ASSERT_EQ(c.size(), 3u);
    const VELDARO_iSCSIConnection* c1 = c[0];
    // Same key as the session's, with prefix iSC in place of iSS_.
    EXPECT_STREQ(c1->InstanceID.value.c_str(), "VELDARO:iSCiqn.example:h1,i,0x400001370000_0x0012_00_01_10.0.0.5");
    EXPECT_EQ(c1->ConnectionID.value, 1u);
    // H1's header digest 2 and data digest 1 each come out one higher. Authentication 16 gives 3,
    // and mutual byte 2 reads true.
    EXPECT_EQ(c1->HeaderDigestMethod.value, 3);
    EXPECT_EQ(c1->DataDigestMethod.value, 2);
    EXPECT_EQ(c1->AuthenticationMethodUsed.value, 3);
    EXPECT_TRUE(c1->MutualAuthentication.value);
    EXPECT_TRUE(c1->SendingMarkers.value);
    EXPECT_FALSE(c1->ReceivingMarkers.value);
    EXPECT_FALSE(c1->ActiveiSCSIVersion.value);
    EXPECT_EQ(c1->MaxReceiveDataSegmentLength.value, 262144u);
    EXPECT_EQ(c1->MaxTransmitDataSegmentLength.value, 65536u);
    const VELDARO_iSCSIConnection* c2 = c[1];
    // H2's header digest 0 becomes 1, authentication 32 becomes 4 and mutual 0 reads false.
    EXPECT_EQ(c2->HeaderDigestMethod.value, 1);
    EXPECT_EQ(c2->AuthenticationMethodUsed.value, 4);
    EXPECT_FALSE(c2->MutualAuthentication.value);

    // get_instance finds a live instance by its key.
    VELDARO_iSCSIConnection_Provider provider;
    VELDARO_iSCSIConnection* got = nullptr;
    // c2 serves as the key. ConnectionID 7 belongs to H2, showing the lookup found the matching
    // login and not merely the first one.
    ASSERT_EQ(provider.get_instance(c2, got), 0);
    EXPECT_EQ(got->ConnectionID.value, 7u);
    destroy(got);
}

TEST_F(LiveProviders, AnArrayThatCannotTellItsLoginsShowsNone)
{
    install();
    // A's other two ports have no entry, so all of A fails rather than reporting port 0 alone. B
    // has no iSCSI and C no answers, which leaves the list empty.
    seedLogins(A, 0x10, 0, {H1, H2});  // port 1 and CA 1 of A unanswered
    Collected<VELDARO_iSCSISession> sessions;
    EXPECT_TRUE(enumerate<VELDARO_iSCSISession_Provider>(sessions).empty());

    // C alone unreachable: A is still reported.
    seedA();
    Collected<VELDARO_iSCSIConnection> connections;
    auto c = enumerate<VELDARO_iSCSIConnection_Provider>(connections);
    EXPECT_EQ(c.size(), 3u);
    // Each id's last eight characters must be A's address, so nothing came from B or C.
    for (const auto* x : c)
        EXPECT_STREQ(x->InstanceID.value.c_str() + std::strlen(x->InstanceID.value.c_str()) - 8, "10.0.0.5");
}

TEST_F(LiveProviders, StatisticsOfEveryLoginWithCounters)
{
    install();
    seedA();
    // One statistics entry for each of A's three logins, told apart by their counters.
    seedStatistics(A, 0x10, 0, H1, 100);
    seedStatistics(A, 0x10, 0, H2, 200);
    seedStatistics(A, 0x18, 2, H1, 300);

    Collected<VELDARO_iSCSISessionStatistics> stats;
    auto s = enumerate<VELDARO_iSCSISessionStatistics_Provider>(stats);
    ASSERT_EQ(s.size(), 3u);
    const auto* first = s[0];
    // Same key as the session's, with prefix iSSSTATS_.
    EXPECT_STREQ(first->InstanceID.value.c_str(),
                 "VELDARO:iSSSTATS_iqn.example:h1,i,0x400001370000_0x0012_00_01_10.0.0.5");
    EXPECT_STREQ(first->ElementName.value.c_str(), "iSCSI Session Statistics");
    EXPECT_EQ(first->CommandPDUsTransferred.value, 100u);
    EXPECT_EQ(first->ResponsePDUsTransferred.value, 101u);
    EXPECT_EQ(first->BytesTransmitted.value, 0x1'0000'0002ULL);
    EXPECT_EQ(first->BytesReceived.value, 77u);
    EXPECT_EQ(first->DigestErrors.value, 5u);
    EXPECT_EQ(first->ConnectionTimeoutErrors.value, 6u);
    EXPECT_EQ(s[1]->CommandPDUsTransferred.value, 200u);
    // The third entry is H1 on CA 1, matched by module 0x18 and port 2 in its request.
    EXPECT_EQ(s[2]->CommandPDUsTransferred.value, 300u);
    EXPECT_EQ(s[2]->PortNo.value, 2u);
}

TEST_F(LiveProviders, AStatisticsQueryThatFailsEmptiesTheArraysStatistics)
{
    install();
    seedA();
    // Two of A's three logins lack a statistics entry, so A contributes no statistics at all
    // rather than one.
    seedStatistics(A, 0x10, 0, H1, 100);  // H2 and CA 1's login unanswered
    Collected<VELDARO_iSCSISessionStatistics> stats;
    EXPECT_TRUE(enumerate<VELDARO_iSCSISessionStatistics_Provider>(stats).empty());

    // A login without an initiator name is refused as a bad request (32).
    seedLogins(A, 0x10, 0, {Login{"", {0, 0, 0, 0, 0, 1}, 1}});
    seedLogins(A, 0x18, 2, {});
    Collected<VELDARO_iSCSISessionStatistics> again;
    EXPECT_TRUE(enumerate<VELDARO_iSCSISessionStatistics_Provider>(again).empty());
}

// The keys-alone lists of an array: the same instances in the same order
// as the whole lists, each with the whole one's keys and port, nothing else.
template <class Resource, class Model>
void keysAloneListAnswersAsWhole(const char* storage, int (Resource::*whole)(), int (Resource::*keys)())
{
    SCOPED_TRACE(Model::static_meta_class.name);
    Resource wholes{String(storage)};
    Resource keyed{String(storage)};
    // Both builders must return the same status, whether the array answered or failed.
    ASSERT_EQ((keyed.*keys)(), (wholes.*whole)());
    ASSERT_EQ(keyed.instances().size(), wholes.instances().size());
    // For an array with no instances last is -1, so the index range is empty and built must be 0.
    const int last = static_cast<int>(wholes.instances().size()) - 1;
    // keysAloneAnswerAsWhole walks indices 0 to last and compares each keyed clone with the whole
    // one. The last lambda demands that Caption, ElementName and iSCSIPortName stay null in the
    // keyed instance.
    const int built = keysAloneAnswerAsWhole<Model>(
        0, last,
        [&](Model*& out, int i) {
            out = static_cast<Model*>(clone(wholes.instances()[i]));
            return 0;
        },
        [&](Model*& out, int i) {
            out = static_cast<Model*>(clone(keyed.instances()[i]));
            return 0;
        },
        [](const Model& k) { return k.Caption.null && k.ElementName.null && k.iSCSIPortName.null; });
    EXPECT_EQ(built, last + 1);
    // PortNo is checked apart from the key, since sessions on two ports can share a key.
    portNumbersAsWhole<Model>(wholes.instances(), keyed.instances(), last);
}

TEST_F(LiveProviders, KeysAloneListsAnswerAsWholeLists)
{
    install();
    seedA();
    seedStatistics(A, 0x10, 0, H1, 100);
    seedStatistics(A, 0x10, 0, H2, 200);
    seedStatistics(A, 0x18, 2, H1, 300);
    // A with three logins; B without iSCSI; C whose logins the array cannot tell.
    for (const char* storage : {A, B, C}) {
        SCOPED_TRACE(storage);
        keysAloneListAnswersAsWhole<VELDARO_iSCSISession_Resource, VELDARO_iSCSISession>(
            storage, &VELDARO_iSCSISession_Resource::createiSCSISession,
            &VELDARO_iSCSISession_Resource::createiSCSISessionKeys);
        keysAloneListAnswersAsWhole<VELDARO_iSCSIConnection_Resource, VELDARO_iSCSIConnection>(
            storage, &VELDARO_iSCSIConnection_Resource::createiSCSIConnection,
            &VELDARO_iSCSIConnection_Resource::createiSCSIConnectionKeys);
        keysAloneListAnswersAsWhole<VELDARO_iSCSISessionStatistics_Resource, VELDARO_iSCSISessionStatistics>(
            storage, &VELDARO_iSCSISessionStatistics_Resource::createiSCSISessionStatistics,
            &VELDARO_iSCSISessionStatistics_Resource::createiSCSISessionStatisticsKeys);
    }
    // Confirms that A's keys-alone statistics list really held three instances.
    VELDARO_iSCSISessionStatistics_Resource statistics{String(A)};
    ASSERT_EQ(statistics.createiSCSISessionStatisticsKeys(), 0);
    EXPECT_EQ(statistics.instances().size(), 3u);

    // A statistics query that fails empties both lists.
    seedLogins(A, 0x10, 1, {Login{"iqn.example:h3", {0x40, 0, 1, 0x37, 0, 2}, 0x0020}});
    keysAloneListAnswersAsWhole<VELDARO_iSCSISessionStatistics_Resource, VELDARO_iSCSISessionStatistics>(
        A, &VELDARO_iSCSISessionStatistics_Resource::createiSCSISessionStatistics,
        &VELDARO_iSCSISessionStatistics_Resource::createiSCSISessionStatisticsKeys);
}

// The remote-path block as the status cache keeps it: box count at 0,
// records of 176 bytes from 4.
struct Box {
    // Copied into the first 40 bytes of the record; a longer id is cut at 40.
    std::string id;
    // One state byte per path, written 16 bytes apart starting at offset 51.
    std::vector<std::uint8_t> states;
    int countByte = -1;  // the record's path count when not states.size()
};

// Builds the whole path block for one array and stores it with no key and one record. Box i starts
// at PATH_BLOCK_RECORDS + 176 × i, and eight states reach offset 163, inside the 176-byte record.
void seedPaths(const char* address, const std::vector<Box>& boxes)
{
    std::vector<std::uint8_t> block(SMIS_Vorpak::PATH_BLOCK_SIZE, 0);
    block[0] = static_cast<std::uint8_t>(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::uint8_t* r = block.data() + SMIS_Vorpak::PATH_BLOCK_RECORDS + 176 * i;
        std::memcpy(r, boxes[i].id.data(), std::min<std::size_t>(boxes[i].id.size(), 40));
        // B6 passes 200 here while giving eight states; every other box writes the count of its
        // states.
        r[40] = static_cast<std::uint8_t>(boxes[i].countByte >= 0 ? boxes[i].countByte : boxes[i].states.size());
        for (std::size_t j = 0; j < boxes[i].states.size(); ++j)
            r[51 + 16 * j] = boxes[i].states[j];
    }
    SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->SetExTableInfo(address, SMIS_CMTAccess::EX_XMIRREX_PATH, nullptr, block.data(),
                                    static_cast<unsigned>(block.size()), 1, 0),
              0);
}

TEST_F(LiveProviders, ConnectivityOfEachRemoteBox)
{
    install();
    // Exactly 40 characters, filling the id field with no terminating zero inside it.
    const std::string full40 = "00KESTRIS##VK200##4500001001############";
    seedPaths(A, {{"B1", {0, 1, 0, 2}},
                  {"B2", {0, 0, 0, 0}},
                  {"B3", {}},
                  {"B4", {1, 3}},
                  {full40, {0}},
                  // A count byte beyond what a record holds: only its 8 entries count.
                  {"B6", {0, 0, 0, 0, 0, 0, 0, 1}, 200}});
    // B gets an empty block of zero boxes, so it yields no collections but no failure. C has no
    // block, so its read fails.
    seedPaths(B, {});

    Collected<VELDARO_ConnectivityCollection> out;
    // Capture starts before enumeration so that C's failure message is recorded.
    smis::test::LogCapture logs;
    auto list = enumerate<VELDARO_ConnectivityCollection_Provider>(out);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"VELDARO:CCL_B1_10.0.0.5", "VELDARO:CCL_B2_10.0.0.5",
                                                   "VELDARO:CCL_B3_10.0.0.5", "VELDARO:CCL_B4_10.0.0.5",
                                                   "VELDARO:CCL_" + full40 + "_10.0.0.5", "VELDARO:CCL_B6_10.0.0.5"}));
    std::vector<int> status;
    for (const auto* c : list)
        status.push_back(c->ConnectivityStatus.value);
    // Traced: all states 0 (B2 and the 40-character box) give 2. No paths (B3), or no 0 among them
    // (B4 with 1 and 3), give 3. A mix of 0 and other values gives 4, as B1 and B6's first eight
    // entries (seven 0s and one 1) show.
    EXPECT_EQ(status, (std::vector<int>{4, 2, 3, 3, 2, 4}));
    EXPECT_STREQ(list.at(4)->BoxID.value.c_str(), full40.c_str());
    EXPECT_STREQ(list.at(0)->Caption.value.c_str(), "Connectivity Collection");
    // C cannot be asked: no collections from it, and the failure is logged.
    EXPECT_TRUE(logs.hasLog("Generation of Instance went wrong."));

    VELDARO_ConnectivityCollection_Provider provider;
    VELDARO_ConnectivityCollection* got = nullptr;
    // Looked up by B2's key, the instance carries B2's status 2 again.
    ASSERT_EQ(provider.get_instance(list.at(1), got), 0);
    EXPECT_EQ(got->ConnectivityStatus.value, 2);
    destroy(got);
}

// The collections an association enumeration builds from their key: the
// whole list's in the same order with the same key and nothing else, and
// the same answer where the paths cannot be read (C never answers).
TEST_F(LiveProviders, ConnectivityCollectionsFromTheirKeysAnswerAsWholeOnes)
{
    install();
    // B2 has no paths yet still yields a collection, as it does in the whole list.
    seedPaths(A, {{"B1", {0, 1}}, {"B2", {}}, {"B3", {0}}});
    seedPaths(B, {});
    for (const char* array : {A, B, C}) {
        SCOPED_TRACE(array);
        VELDARO_ConnectivityCollection_Resource whole{String(array)}, keyed{String(array)};
        // Statuses must agree too, including C's failure.
        ASSERT_EQ(keyed.createConnectivityCollectionKeys(), whole.createConnectivityCollection());
        ASSERT_EQ(keyed.instances().size(), whole.instances().size());
        for (std::size_t i = 0; i < whole.instances().size(); ++i) {
            EXPECT_TRUE(key_eq(keyed.instances()[i], whole.instances()[i])) << i;
            EXPECT_TRUE(keyed.instances()[i]->Caption.null && keyed.instances()[i]->ConnectivityStatus.null) << i;
        }
    }
    // A's keys-alone list has one collection per box, three here.
    VELDARO_ConnectivityCollection_Resource withPaths{String(A)};
    ASSERT_EQ(withPaths.createConnectivityCollectionKeys(), 0);
    EXPECT_EQ(withPaths.instances().size(), 3u);
}

}  // namespace
