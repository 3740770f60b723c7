// Every typed array command against the simulator's "coverage" array, the
// configuration table requests converted into the image, and the status
// table answering cached queries without traffic.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ByteOrder.h"
#include "SMIS_CMTConvert.h"
#include "SMIS_ChannelSilence.h"
#include "SMIS_CMTFile.h"
#include "SMIS_RefusedStatistics.h"
#include "SMIS_TraceLog.h"
#include "SMIS_RequestContext.h"
#include "VorpakFixture.h"

using namespace cimple;

namespace smis::test {
namespace {

// Test group for the typed array commands; each test gets the simulator's address (address_), the
// simulator handle (sim_), the status cache (cache_), the scenario model and the per-command
// request counts from VorpakFixture.
class VorpakCommands : public VorpakFixture {};

// Owns a buffer that a command hands back through an out pointer and frees it with std::free when
// the test leaves scope. An ASSERT that returns early therefore leaks nothing, and a pointer still
// null is freed as a no-op.
template <typename T>
struct Freed {
    T* p = nullptr;
    ~Freed() { std::free(p); }
};

using Clock = std::chrono::steady_clock;

// Elapsed seconds as a double on the steady clock, which changes to the wall clock do not affect.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A missing key or a non-numeric value reads as 0 instead of throwing, so a scenario lacking a
// field fails a comparison rather than aborting the test.
std::uint64_t num(const nlohmann::json& j, const char* key)
{
    return j.contains(key) && j[key].is_number() ? j[key].get<std::uint64_t>() : 0;
}

// The statistics request for a login on a port: initiator name and TSIH/ISID.
CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO statisticsRequest(unsigned char moduleId, unsigned char portNo,
                                                         const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login)
{
    // Module id goes in byte 0 and port in byte 1. The login record's first 224 bytes fill bytes 8
    // to 231, and its 8 bytes from offset 256 fill bytes 232 to 239.
    CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO request{};
    request.bytes[0] = moduleId;
    request.bytes[1] = portNo;
    std::memcpy(request.bytes + 8, login.bytes, 224);
    std::memcpy(request.bytes + 232, login.bytes + 256, 8);
    return request;
}

// Byte 1 holds the id count and the ids follow from byte 4. For the 40 ids of a full refresh, byte
// 1 is 40 and the ids fill bytes 4 to 43.
CMM_REQ_RD_CFG_MGMT_TBL tableRequest(const std::vector<std::uint8_t>& ids)
{
    CMM_REQ_RD_CFG_MGMT_TBL r{};
    r.bytes[1] = static_cast<std::uint8_t>(ids.size());
    std::memcpy(r.bytes + 4, ids.data(), ids.size());
    return r;
}

// Ids 1 to 14, eleven listed ids and 32 to 46 give 14 + 11 + 15 = 40, the size the next test
// asserts. Id 4 is the table the conditional refresh asks for alone.
std::vector<std::uint8_t> fullRefreshIds()
{
    std::vector<std::uint8_t> ids;
    for (int i = 1; i <= 14; ++i) ids.push_back(static_cast<std::uint8_t>(i));
    for (int i : {16, 17, 18, 20, 21, 22, 23, 24, 26, 27, 28}) ids.push_back(static_cast<std::uint8_t>(i));
    for (int i = 32; i <= 46; ++i) ids.push_back(static_cast<std::uint8_t>(i));
    return ids;
}

// Runs the full path: one table read, then parsing into an indexed file, then the global block,
// then the image, compared field by field with the scenario model.
TEST_F(VorpakCommands, ConfigurationTableRequestsConvertIntoTheImage)
{
    const nlohmann::json m = model();
    SMIS_Vorpak vpk(address_.c_str());

    const std::vector<std::uint8_t> full = fullRefreshIds();
    ASSERT_EQ(full.size(), 40u);
    Freed<CMM_CMT_TABLE_HEADER> reply;
    std::uint32_t length = 0;
    // On 0 the reply buffer is allocated and length holds its byte size, which the parser needs to
    // bound its walk.
    ASSERT_EQ(vpk.getConfigManagementTable(tableRequest(full), reply.p, length), 0);
    ASSERT_NE(reply.p, nullptr);
    // The parsed file indexes one table per requested id, so the 40 ids give 40 index entries.
    SMIS_CMTPtr cmt = SMIS_CMTFile::ConvertVPK2CMTFile(reply.p->bytes, length);
    ASSERT_NE(cmt, nullptr);
    EXPECT_EQ(cmt->index.size(), 40u);
    // The global block is built first because the image conversion takes it as its second input.
    auto block = SMIS_CMTConvert::ConvertCMTFile2Global(*cmt);
    ASSERT_NE(block, nullptr);
    auto image = SMIS_CMTConvert::ConvertCMTFile2CMT(*cmt, *block);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->MgmtInfo().ConfigurationDate(), m["management"]["config_date"].get<std::string>());
    EXPECT_EQ(image->TableUpdateCount(), num(m["management"], "validation_count"));
    EXPECT_EQ(image->HostCount, m["hosts"].size());
    EXPECT_EQ(image->CE().InletFactor(), num(m["ce"], "inlet_factor"));

    // The conditional refresh asks for the management information alone.
    Freed<CMM_CMT_TABLE_HEADER> one;
    ASSERT_EQ(vpk.getConfigManagementTable(tableRequest({4}), one.p, length), 0);
    SMIS_CMTPtr small = SMIS_CMTFile::ConvertVPK2CMTFile(one.p->bytes, length);
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->index.size(), 1u);
    const SMIS_INDEX* mgmt = SMIS_CMTCodec::GetIndexTable(*small, 4);
    ASSERT_NE(mgmt, nullptr);
    // The record needs at least 32 bytes: the date is its first 14 bytes, and the validation count
    // is a little-endian 32-bit value at offsets 28 to 31.
    ASSERT_GE(mgmt->data.size(), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mgmt->data.data()), 14),
              m["management"]["config_date"].get<std::string>());
    EXPECT_EQ(smis::loadLE32(mgmt->data.data() + 28), num(m["management"], "validation_count"));
}

// Each device-level command is checked against the matching scenario section; the DE list is also
// walked entry by entry through getDEStatus.
TEST_F(VorpakCommands, DeviceModelAndEnclosureCommandsAnswerTheScenario)
{
    const nlohmann::json m = model();
    SMIS_Vorpak vpk(address_.c_str());

    unsigned char status = 0;
    EXPECT_EQ(vpk.getDeviceStatus(status), 0);
    EXPECT_EQ(status, num(m["system"], "status"));

    Freed<CMM_RSP_RD_MODEL_INFO> info;
    ASSERT_EQ(vpk.getModelInformation(info.p), 0);
    ASSERT_NE(info.p, nullptr);
    // The model information layout as used here: version in byte 0, model type in byte 4, and
    // support_flags[5] in byte 17.
    EXPECT_EQ(info.p->bytes[0], num(m["model_info"], "version"));
    EXPECT_EQ(info.p->bytes[4], num(m["model_info"], "model_type"));
    EXPECT_EQ(info.p->bytes[17], m["model_info"]["support_flags"][5].get<int>());

    Freed<CMM_RSP_MODEL_SUPPLEMENT_INFO> supplement;
    EXPECT_EQ(vpk.getModelSupplementInformation(supplement.p), 0);
    EXPECT_NE(supplement.p, nullptr);

    Freed<CMM_RSP_RD_CE_STS> ce;
    ASSERT_EQ(vpk.getCEInformation(ce.p, 0), 0);
    ASSERT_NE(ce.p, nullptr);
    EXPECT_EQ(ce.p->bytes[1], num(m["ce"], "status"));

    Freed<CMM_RSP_RD_DE_STS> des;
    ASSERT_EQ(vpk.getDEListStatus(des.p, 0), 0);
    ASSERT_NE(des.p, nullptr);
    // The DE list starts with a little-endian 32-bit count, and fixed-size entries begin at
    // ENTRY_OFFSET. The count must match the scenario before the entries are indexed.
    const std::uint32_t count = smis::loadLE32(des.p->bytes);
    ASSERT_EQ(count, m["des"].size());
    const auto* entries = reinterpret_cast<const CMM_DESTS_DE_INFO*>(des.p->bytes + CMM_RSP_RD_DE_STS::ENTRY_OFFSET);
    for (std::uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(vpk.getDEStatus(entries[i]), num(m["des"][i], "de_status")) << i;
    // A hand-built entry whose first four bytes are 0xFFFFFFFF and whose byte 20 is 1 names no DE
    // of the scenario. getDEStatus answers 255 for it, not a command error.
    CMM_DESTS_DE_INFO absent{};
    smis::storeLE32(absent.bytes, 0xFFFFFFFFu);
    absent.bytes[20] = 1;
    EXPECT_EQ(vpk.getDEStatus(absent), 255);
}

// Covers port link state, the login list of a port with and without logins, and session statistics
// for a counted session, an uncounted session and malformed requests.
TEST_F(VorpakCommands, PortLinkAndIscsiCommandsAnswerTheScenario)
{
    const nlohmann::json m = model();
    SMIS_Vorpak vpk(address_.c_str());

    // The iSCSI CA with logins on its first port.
    const nlohmann::json* ca = nullptr;
    // The loop does not break, so the last CA whose first port has logins is chosen.
    for (const auto& c : m["cas"])
        if (!c["ports"].empty() && !c["ports"][0]["logins"].empty())
            ca = &c;
    ASSERT_NE(ca, nullptr);
    // Bit 0x800 of the item id is cleared to form the port id; for example, 0x812 becomes 0x12.
    const unsigned long portId = num(*ca, "item_id") & ~0x800ul;
    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> link;
    ASSERT_EQ(vpk.getCAPortLinkStatus(portId, link.p), 0);
    ASSERT_NE(link.p, nullptr);
    // The reply echoes the port id in its first 4 bytes. Each port's link state is a 16-bit value
    // at 8 + 2 * port_no, so port 3 reads bytes 14 and 15.
    EXPECT_EQ(smis::loadLE32(link.p->bytes), portId);
    for (const auto& p : (*ca)["ports"])
        EXPECT_EQ(smis::loadLE16(link.p->bytes + 8 + 2 * num(p, "port_no")), num(p, "link_state"));

    const auto moduleId = static_cast<unsigned char>(num(*ca, "module_id"));
    const auto port0 = static_cast<unsigned char>(num((*ca)["ports"][0], "port_no"));
    // The chosen CA must have a second port; the test expects that port to have no logins.
    const auto port1 = static_cast<unsigned char>(num((*ca)["ports"][1], "port_no"));
    const nlohmann::json& logins = (*ca)["ports"][0]["logins"];
    Freed<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO> records;
    unsigned short count = 0;
    ASSERT_EQ(vpk.getiSCSILoginParam(moduleId, port0, records.p, count), 0);
    ASSERT_EQ(count, logins.size());
    for (unsigned short i = 0; i < count; ++i)
        EXPECT_STREQ(reinterpret_cast<const char*>(records.p[i].bytes), logins[i]["initiator"].get<std::string>().c_str());

    Freed<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO> none;
    // A port without logins still returns 0, but with a count of 0 and no buffer allocated.
    EXPECT_EQ(vpk.getiSCSILoginParam(moduleId, port1, none.p, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(none.p, nullptr);

    // Statistics: the first login has counters (scenario defaults), the second none.
    CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO request = statisticsRequest(moduleId, port0, records.p[0]);
    CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO stats{};
    ASSERT_EQ(vpk.getiSCSISessionStatistics(&request, &stats), 0);
    // The counted session's statistics hold a 32-bit counter at offset 0 and a 64-bit counter at
    // offset 8.
    EXPECT_EQ(smis::loadLE32(stats.bytes), 1000u);
    EXPECT_EQ(smis::loadLE64(stats.bytes + 8), 4096000u);

    // Only the login part of the request is replaced, so module and port stay the same and only
    // the session differs.
    std::memcpy(request.bytes + 8, records.p[1].bytes, 224);
    std::memcpy(request.bytes + 232, records.p[1].bytes + 256, 8);
    EXPECT_EQ(vpk.getiSCSISessionStatistics(&request, &stats), 0x70);

    // Zeroing byte 8 empties the initiator name; that request, like a null request, is refused
    // with 32.
    request.bytes[8] = 0;
    EXPECT_EQ(vpk.getiSCSISessionStatistics(&request, &stats), 32);
    EXPECT_EQ(vpk.getiSCSISessionStatistics(nullptr, &stats), 32);
}

// A session that keeps no statistics: the array's refusal is logged once,
// as information, and the array is not asked again while the statistics'
// lifetime runs.
TEST_F(VorpakCommands, AStatisticsLessSessionIsAskedAndReportedOnce)
{
    const nlohmann::json m = model();
    const nlohmann::json* ca = nullptr;
    // The second login of the first port must exist; the test uses it as the session that keeps no
    // statistics.
    for (const auto& c : m["cas"])
        if (!c["ports"].empty() && c["ports"][0]["logins"].size() > 1)
            ca = &c;
    ASSERT_NE(ca, nullptr);
    const auto moduleId = static_cast<unsigned char>(num(*ca, "module_id"));
    const auto port0 = static_cast<unsigned char>(num((*ca)["ports"][0], "port_no"));
    SMIS_Vorpak vpk(address_.c_str());
    Freed<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO> records;
    unsigned short count = 0;
    ASSERT_EQ(vpk.getiSCSILoginParam(moduleId, port0, records.p, count), 0);
    ASSERT_GT(count, 1);

    SMIS_RefusedStatistics::instance().clear();
    std::vector<Logger::Record> logged;
    std::mutex logMutex;
    const Logger::Sink before = Logger::setSink([&](const Logger::Record& r) {
        std::lock_guard<std::mutex> lock(logMutex);
        logged.push_back(r);
    });
    // At INFORMATION level the refusal record is not filtered out before it reaches the sink.
    Logger::setLogLevel(Logger::INFORMATION);
    const CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO request = statisticsRequest(moduleId, port0, records.p[1]);
    CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO stats{};
    // All three calls answer 0x70, but the count check below requires that only one request
    // reached the array.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(vpk.getiSCSISessionStatistics(&request, &stats), 0x70) << i;
    Logger::setSink(before);
    SMIS_RefusedStatistics::instance().clear();

    EXPECT_EQ(requestCount(SMIS_Vorpak::CMD_ISCSI_STATISTICS, 1), 1u);
    std::size_t reported = 0;
    // No record may be SEVERE. Exactly one record may carry the phrase, at INFORMATION level and
    // naming the session's initiator.
    for (const auto& r : logged) {
        EXPECT_NE(r.logLevel, Logger::SEVERE) << r.message;
        if (r.message.find("keeps no statistics") != std::string::npos) {
            ++reported;
            EXPECT_EQ(r.logLevel, Logger::INFORMATION) << r.message;
            EXPECT_NE(r.message.find(reinterpret_cast<const char*>(records.p[1].bytes)), std::string::npos)
                << r.message;
        }
    }
    EXPECT_EQ(reported, 1u);
}

// Covers the three query forms (every session, one id, a list of ids) and how a refused query and
// a failed exchange end a list query.
TEST_F(VorpakCommands, CopySessionQueriesTakeAtMostOneRecordPerId)
{
    const nlohmann::json m = model();
    SMIS_Vorpak vpk(address_.c_str());
    std::vector<std::uint16_t> ids;
    for (const auto& s : m["copy_sessions"])
        ids.push_back(static_cast<std::uint16_t>(num(s, "id")));
    ASSERT_GE(ids.size(), 3u);

    Freed<CMM_RSP_ADV_SSN_INFO> list;
    unsigned short count = 0;
    unsigned short start = 0;
    // With a null id and a start pointer the whole list comes back in scenario order, and start
    // stays 0.
    ASSERT_EQ(vpk.getCopySessionList(nullptr, &start, list.p, count), 0);
    ASSERT_EQ(count, ids.size());
    for (unsigned short i = 0; i < count; ++i)
        EXPECT_EQ(smis::loadLE16(list.p[i].bytes), ids[i]);
    EXPECT_EQ(start, 0);

    Freed<CMM_RSP_ADV_SSN_INFO> one;
    const unsigned short second = ids[1];
    // A single id with a null start gives exactly one record, that id's.
    ASSERT_EQ(vpk.getCopySessionList(&second, nullptr, one.p, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(smis::loadLE16(one.p->bytes), second);

    // Sessions that no longer exist are left out; the order of the ids holds.
    Array<unsigned short> asked;
    asked.append(ids[2]);
    asked.append(9999);
    asked.append(ids[0]);
    asked.append(9998);
    Freed<CMM_RSP_ADV_SSN_INFO> several;
    ASSERT_EQ(vpk.getCopySessionList(asked, nullptr, several.p, count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(smis::loadLE16(several.p[0].bytes), ids[2]);
    EXPECT_EQ(smis::loadLE16(several.p[1].bytes), ids[0]);

    // A query the array refuses counts as a session not found; a failed
    // exchange ends the whole query without a partial answer.
    ASSERT_TRUE(sim_->fault(0, {{"kind", "busy"}, {"command", 0x4199}, {"status", 0x20}, {"count", 1}}));
    Freed<CMM_RSP_ADV_SSN_INFO> refused;
    EXPECT_EQ(vpk.getCopySessionList(asked, nullptr, refused.p, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(smis::loadLE16(refused.p[0].bytes), ids[0]);
    // A dropped packet fails the exchange itself, so the whole query returns 133 with a count of 0
    // and no buffer, even for ids that would have succeeded.
    ASSERT_TRUE(sim_->fault(0, {{"kind", "drop"}, {"packet", "C639"}, {"command", 0x4199}, {"count", 1}}));
    Freed<CMM_RSP_ADV_SSN_INFO> failed;
    EXPECT_EQ(vpk.getCopySessionList(asked, nullptr, failed.p, count), 133);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(failed.p, nullptr);
}

// Checks snapshot pools, pool alarms, volume alarms in both modes, and the split allocation of one
// volume.
TEST_F(VorpakCommands, PoolAndThinProvisioningCommandsAnswerTheScenario)
{
    const nlohmann::json m = model();
    SMIS_Vorpak vpk(address_.c_str());
    unsigned short count = 0;

    Freed<CMM_RSP_GET_POOL_INFO> pools;
    ASSERT_EQ(vpk.getSnapTirnPoolInfomation(pools.p, count), 0);
    ASSERT_EQ(count, m["snapshot_pools"].size());
    for (unsigned short i = 0; i < count; ++i)
        EXPECT_EQ(pools.p[i].bytes[0], num(m["snapshot_pools"][i], "id"));

    Freed<CMM_RD_TP_POOL_ALARM_INFO> poolAlarms;
    ASSERT_EQ(vpk.getTpPoolAlarmInfo(poolAlarms.p, count), 0);
    ASSERT_EQ(count, m["pool_alarms"].size());
    for (unsigned short i = 0; i < count; ++i) {
        // A pool alarm record holds a 16-bit pool number at offset 0 and 32-bit used MiB at offset
        // 8.
        EXPECT_EQ(smis::loadLE16(poolAlarms.p[i].bytes), num(m["pool_alarms"][i], "pool"));
        EXPECT_EQ(smis::loadLE32(poolAlarms.p[i].bytes + 8), num(m["pool_alarms"][i], "used_mib"));
    }

    Freed<CMM_RSP_RD_MODEL_INFO> info;
    ASSERT_EQ(vpk.getModelInformation(info.p), 0);
    // Bit 0x80 of model byte 17 gates mode 1 of the volume alarm query, so the scenario must set
    // it for the loop below.
    ASSERT_TRUE(info.p->bytes[17] & 0x80);
    for (unsigned char mode : {0, 1}) {
        Freed<CMM_RD_TP_LU_ALARM_INFO> luAlarms;
        // Both modes must give the same count and the same allocated value for the second volume.
        ASSERT_EQ(vpk.getTpLuAlarmInfo(luAlarms.p, count, *info.p, mode), 0);
        ASSERT_EQ(count, m["volume_alarms"].size());
        EXPECT_EQ(smis::loadLE32(luAlarms.p[1].bytes + 8), num(m["volume_alarms"][1], "allocated"));
    }
    // Without the support flag only mode 0 may be asked.
    CMM_RSP_RD_MODEL_INFO plain{};
    Freed<CMM_RD_TP_LU_ALARM_INFO> refused;
    EXPECT_EQ(vpk.getTpLuAlarmInfo(refused.p, count, plain, 1), 32);
    EXPECT_EQ(refused.p, nullptr);

    // The second volume alarm is the one split into parts; each part's 32-bit size sits at offset
    // 4 of its record.
    const nlohmann::json& split = m["volume_alarms"][1];
    Freed<CMM_RD_TP_LU_ALLOC_SIZE_INFO> parts;
    ASSERT_EQ(vpk.getTpLuAllocationSize(static_cast<unsigned short>(num(split, "olun")), parts.p, count), 0);
    ASSERT_EQ(count, split["allocation_parts"].size());
    for (unsigned short i = 0; i < count; ++i)
        EXPECT_EQ(smis::loadLE32(parts.p[i].bytes + 4), split["allocation_parts"][i].get<std::uint32_t>());
}

// Box ids are compared over all 40 characters, and a single box is answered from the list already
// cached.
TEST_F(VorpakCommands, RemotePathsCompareWholeBoxIdsAndAreServedFromTheCache)
{
    const nlohmann::json m = model();
    const nlohmann::json& boxes = m["remote_boxes"];
    ASSERT_EQ(boxes.size(), 2u);
    const std::string first = boxes[0]["box_id"], second = boxes[1]["box_id"];
    ASSERT_EQ(first.size(), 40u);
    ASSERT_EQ(first.substr(0, 4), second.substr(0, 4));  // only the whole id tells them apart
    SMIS_Vorpak vpk(address_.c_str());

    Freed<CMM_RSP_CHECK_FRA_PATH_DATA> all;
    unsigned short count = 0;
    // A null id asks for every box. Each record holds a 40-byte id, the path count in byte 40 and
    // each path's state at 51 + 16 * j, so path 2 reads byte 83.
    ASSERT_EQ(vpk.getXmirrexPath(nullptr, all.p, count), 0);
    ASSERT_EQ(count, 2);
    for (unsigned short i = 0; i < count; ++i) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.p[i].bytes), 40), boxes[i]["box_id"].get<std::string>());
        ASSERT_EQ(all.p[i].bytes[40], boxes[i]["paths"].size());
        for (std::size_t j = 0; j < boxes[i]["paths"].size(); ++j)
            EXPECT_EQ(all.p[i].bytes[51 + 16 * j], num(boxes[i]["paths"][j], "state"));
    }
    // After the full listing the command has been sent once; later checks compare against this
    // count.
    const std::size_t lists = requestCount(0x4068, 1);
    EXPECT_EQ(lists, 1u);

    // The second box shares its first four characters with the first.
    Freed<CMM_RSP_CHECK_FRA_PATH_DATA> one;
    ASSERT_EQ(vpk.getXmirrexPath(second.c_str(), one.p, count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(one.p->bytes), 40), second);
    EXPECT_EQ(requestCount(0x4068), lists);  // answered from the status table

    Freed<CMM_RSP_CHECK_FRA_PATH_DATA> bad;
    EXPECT_EQ(vpk.getXmirrexPath(second.substr(0, 39).c_str(), bad.p, count), 32);
    EXPECT_EQ(vpk.getXmirrexPath((second + "X").c_str(), bad.p, count), 32);
    // An id with a known 4-character prefix but an unknown rest is not found in the cache. It asks
    // the array once and is still refused.
    const std::string unknown = first.substr(0, 4) + std::string(36, 'Z');
    EXPECT_EQ(vpk.getXmirrexPath(unknown.c_str(), bad.p, count), 32);  // not cached: asks again, still unknown
    EXPECT_EQ(bad.p, nullptr);
    EXPECT_EQ(count, 0);
    // Across the three bad lookups exactly one new request was sent: the one for the unknown
    // 40-character id.
    EXPECT_EQ(requestCount(0x4068, lists + 1), lists + 1);
}

// Inside the lifetime a second read is served from the cache with the same bytes.
TEST_F(VorpakCommands, CachedPortLinkStatusInsideItsLifetimeSendsNoRequest)
{
    const nlohmann::json m = model();
    const unsigned long portId = num(m["cas"][0], "item_id") & ~0x800ul;
    SMIS_Vorpak vpk(address_.c_str());

    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> fresh, cached, later;
    ASSERT_EQ(vpk.getCAPortLinkStatus(portId, fresh.p), 0);
    ASSERT_EQ(requestCount(0x4021, 1), 1u);
    ASSERT_EQ(vpk.getCAPortLinkStatus(portId, cached.p), 0);
    ASSERT_NE(cached.p, nullptr);
    EXPECT_EQ(std::memcmp(fresh.p->bytes, cached.p->bytes, sizeof fresh.p->bytes), 0);
    // The pause gives any request that reaches the simulator late time to be counted before the
    // check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(requestCount(0x4021), 1u);

    // Past the lifetime (600 s by default) the array is asked again.
    const std::int64_t now = cache_->now();
    cache_->setClock([now] { return now + 601; });
    ASSERT_EQ(vpk.getCAPortLinkStatus(portId, later.p), 0);
    EXPECT_EQ(requestCount(0x4021, 2), 2u);
    cache_->setClock({});
}

// Takes the array's command channel on a thread of its own, as a long
// exchange the array answers would, and holds it until released.
class ChannelHolder {
public:
    // The constructor returns only after the thread has taken the channel mutex. The mutex is also
    // released on that same thread once release() is called.
    explicit ChannelHolder(const std::string& address)
        : _thread([this, address] {
              SMIS_CMTAccess* cache = SMIS_CMTAccess::getInstance();
              SMIS_MutexHandle held = cache->GetCMTMutex(address.c_str(), SMIS_CMTAccess::MUTEX_TCPIP);
              std::unique_lock<std::mutex> lock(_lock);
              _held = true;
              _changed.notify_all();
              // wait drops _lock while blocked, so release() can set _released; the handle is
              // returned only after that.
              _changed.wait(lock, [this] { return _released; });
              cache->RelaseCMTMutex(held);
          })
    {
        std::unique_lock<std::mutex> lock(_lock);
        _changed.wait(lock, [this] { return _held; });
    }
    // release() can run twice: the second call finds the thread already joined and does nothing
    // more.
    ~ChannelHolder() { release(); }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(_lock);
            _released = true;
        }
        _changed.notify_all();
        if (_thread.joinable())
            _thread.join();
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    bool _held = false;
    bool _released = false;
    // Declared last so the mutex, condition and flags the thread's lambda uses are constructed
    // before the thread starts.
    std::thread _thread;
};

// A request's waits for busy channels last one time-out in all: once its
// first wait has used the time-out up, a later wait of the same request
// takes the channel only when it is free at once.
TEST_F(VorpakCommands, ARequestWaitsForBusyChannelsOneTimeOutInAll)
{
    ChannelHolder holder(address_);
    SMIS_RequestContext request;
    SMIS_RequestContext::Scope scope(request);
    SMIS_MutexHandle held = nullptr;
    auto start = Clock::now();
    // The first wait uses its full 2 s and gives no handle.
    EXPECT_EQ(SMIS_CommandCom::waitForChannel(address_.c_str(), 2, held), SMIS_CommandCom::ChannelWait::HELD_TOO_LONG);
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(2)) << "the first wait did not wait its time-out";
    EXPECT_EQ(held, nullptr);
    start = Clock::now();
    // The same request's second wait returns at once because the time-out is already spent.
    EXPECT_EQ(SMIS_CommandCom::waitForChannel(address_.c_str(), 2, held), SMIS_CommandCom::ChannelWait::HELD_TOO_LONG);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "the second wait waited again";
    holder.release();
    // With the channel free the wait takes it, and the handle must be released by the caller.
    EXPECT_EQ(SMIS_CommandCom::waitForChannel(address_.c_str(), 2, held), SMIS_CommandCom::ChannelWait::TAKEN);
    ASSERT_NE(held, nullptr);
    SMIS_CMTAccess::getInstance()->RelaseCMTMutex(held);
}

// After every lifetime has passed and while another exchange holds the channel, readers answer
// their last kept values without asking the array. A value never kept gives CHANNEL_BUSY.
TEST_F(VorpakCommands, ReadersOfABusyChannelAnswerTheLastValueAndMarkNothing)
{
    const nlohmann::json m = model();
    const nlohmann::json* ca = nullptr;
    const nlohmann::json* other = nullptr;
    for (const auto& c : m["cas"]) {
        if (!ca && !c["ports"].empty() && !c["ports"][0]["logins"].empty())
            ca = &c;
        else if (!other)
            other = &c;
    }
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(other, nullptr);
    const unsigned long portId = num(*ca, "item_id") & ~0x800ul;
    const unsigned long neverAsked = num(*other, "item_id") & ~0x800ul;
    const auto moduleId = static_cast<unsigned char>(num(*ca, "module_id"));
    const auto portNo = static_cast<unsigned char>(num((*ca)["ports"][0], "port_no"));
    TunedVorpak vpk(address_.c_str());

    // What the array answered while its channel was free: kept in the
    // status caches.
    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> link;
    ASSERT_EQ(vpk.getCAPortLinkStatus(portId, link.p), 0);
    Freed<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO> logins;
    unsigned short loginCount = 0;
    ASSERT_EQ(vpk.getiSCSILoginParam(moduleId, portNo, logins.p, loginCount), 0);
    ASSERT_GT(loginCount, 0);
    const CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO request = statisticsRequest(moduleId, portNo, logins.p[0]);
    CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO stats{};
    ASSERT_EQ(vpk.getiSCSISessionStatistics(&request, &stats), 0);
    Freed<CMM_RSP_CHECK_FRA_PATH_DATA> paths;
    unsigned short pathCount = 0;
    ASSERT_EQ(vpk.getXmirrexPath(nullptr, paths.p, pathCount), 0);
    ASSERT_GT(pathCount, 0);
    // The listing sends one request of that command per box.
    ASSERT_EQ(requestCount(SMIS_Vorpak::CMD_BOX_PATHS, pathCount), pathCount);
    const std::size_t asked = sim_->requests().size();

    // Every lifetime is over, and another exchange holds the channel for
    // longer than the reader's time-out.
    const std::int64_t now = cache_->now();
    // Thirty days ahead, every kept answer is past its lifetime, so the readers fall back to the
    // last value rather than a fresh cache hit.
    cache_->setClock([now] { return now + 30 * 86400; });
    ChannelHolder holder(address_);
    SMIS_RequestContext context;
    SMIS_RequestContext::Scope scope(context);

    // The first reader waits its 1 s time-out, then answers the last value.
    vpk.setTimeout(1);
    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> lastLink;
    EXPECT_EQ(vpk.getCAPortLinkStatus(portId, lastLink.p), 0);
    ASSERT_NE(lastLink.p, nullptr);
    EXPECT_EQ(std::memcmp(lastLink.p->bytes, link.p->bytes, sizeof link.p->bytes), 0);

    // The request waited its time-out once: its later readers do not wait
    // again (a 30 s wait each would show), and answer the last values too.
    vpk.setTimeout(30);
    const auto start = Clock::now();
    Freed<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO> lastLogins;
    unsigned short lastLoginCount = 0;
    EXPECT_EQ(vpk.getiSCSILoginParam(moduleId, portNo, lastLogins.p, lastLoginCount), 0);
    ASSERT_EQ(lastLoginCount, loginCount);
    EXPECT_EQ(std::memcmp(lastLogins.p, logins.p, loginCount * sizeof *logins.p), 0);
    CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO lastStats{};
    EXPECT_EQ(vpk.getiSCSISessionStatistics(&request, &lastStats), 0);
    EXPECT_EQ(std::memcmp(lastStats.bytes, stats.bytes, sizeof stats.bytes), 0);
    Freed<CMM_RSP_CHECK_FRA_PATH_DATA> lastPaths;
    unsigned short lastPathCount = 0;
    EXPECT_EQ(vpk.getXmirrexPath(nullptr, lastPaths.p, lastPathCount), 0);
    ASSERT_EQ(lastPathCount, pathCount);
    EXPECT_EQ(std::memcmp(lastPaths.p, paths.p, pathCount * sizeof *paths.p), 0);
    // Nothing kept: busy, neither a value nor "timed out".
    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> unknown;
    EXPECT_EQ(vpk.getCAPortLinkStatus(neverAsked, unknown.p), SMIS_CommandCom::CHANNEL_BUSY);
    EXPECT_EQ(unknown.p, nullptr);
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_EQ(sim_->requests().size(), asked) << "the array was asked while the channel was held";

    // A busy channel is no silent array: once it is free, the same request
    // asks the array.
    EXPECT_FALSE(context.timedOut(address_));
    holder.release();
    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> fresh;
    EXPECT_EQ(vpk.getCAPortLinkStatus(neverAsked, fresh.p), 0);
    EXPECT_NE(fresh.p, nullptr);
    EXPECT_EQ(requestCount(0x4021, 2), 2u);
    cache_->setClock({});
}

// While the request defers waits, an exchange that would wait is not made:
// a channel held by another exchange gives 135 at once, an array silent for
// DEFER_SILENCE gives 135 then, far below its time-out. Neither marks the
// array (no outage, no time-out of the request), the request's next
// exchange with it gives 135 at once, and once the request stops deferring
// it asks the array as ever.
TEST_F(VorpakCommands, ExchangesThatWouldWaitAreDeferredWithoutMarkingTheArray)
{
    // Runs once with a held channel and once with a stalled simulator, and expects the same
    // deferral behaviour from both.
    const unsigned long portId = num(model()["cas"][0], "item_id") & ~0x800ul;
    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy channel" : "silent array");
        const std::int64_t now = cache_->now();
        cache_->setClock([now] { return now + 30 * 86400; }); // no kept answer is taken, not even the last one
        // optional holds the holder only in the busy case and lets reset() free the channel before
        // the second phase.
        std::optional<ChannelHolder> holder;
        if (busy)
            holder.emplace(address_);
        else
            ASSERT_TRUE(sim_->fault(0, {{"kind", "stall"}, {"seconds", 600}}));
        SMIS_RequestContext context;
        SMIS_RequestContext::Scope scope(context);
        context.deferWaits(true);
        TunedVorpak vpk(address_.c_str());
        vpk.setTimeout(60);
        // The first call may take up to DEFER_SILENCE when the array is silent, so its bound is 20
        // s. The second must answer within 1 s because the array is already deferred.
        for (const auto bound : {std::chrono::seconds(20), std::chrono::seconds(1)}) {
            Freed<CMM_RSP_GET_CA_PORT_LINK_STS> link;
            const auto start = Clock::now();
            EXPECT_EQ(vpk.getCAPortLinkStatus(portId, link.p), SMIS_CommandCom::WAIT_DEFERRED);
            EXPECT_LT(Clock::now() - start, bound);
            EXPECT_EQ(link.p, nullptr);
        }
        // Deferral is recorded for the address, but it sets no time-out, busy mark or silence, and
        // leaves the device available (0).
        EXPECT_TRUE(context.deferred(address_));
        EXPECT_FALSE(context.timedOut(address_));
        EXPECT_FALSE(context.channelBusy(address_));
        EXPECT_FALSE(SMIS_ChannelSilence::unavailable(address_));
        EXPECT_EQ(cache_->GetDeviceAvailable(address_.c_str()), 0);

        // Ending deferral and clearing the fault lets the next read reach the array and return 0.
        context.deferWaits(false);
        EXPECT_FALSE(context.deferred(address_));
        holder.reset();
        ASSERT_TRUE(sim_->clearFaults(0));
        Freed<CMM_RSP_GET_CA_PORT_LINK_STS> link;
        EXPECT_EQ(vpk.getCAPortLinkStatus(portId, link.p), 0);
    }
    cache_->setClock({});
}

TEST_F(VorpakCommands, UnavailableArrayWithoutCachedAnswerIsNotAsked)
{
    // Marking the device unavailable with 1 makes reads without a kept answer return 132.
    cache_->SetDeviceAvailable(address_.c_str(), 1);
    SMIS_Vorpak vpk(address_.c_str());
    Freed<CMM_RSP_GET_CA_PORT_LINK_STS> link;
    EXPECT_EQ(vpk.getCAPortLinkStatus(1, link.p), 132);
    Freed<CMM_RSP_CHECK_FRA_PATH_DATA> paths;
    // count starts at 7 to show that the refusal resets it to 0.
    unsigned short count = 7;
    EXPECT_EQ(vpk.getXmirrexPath(nullptr, paths.p, count), 132);
    EXPECT_EQ(count, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(sim_->requests().empty());
}

TEST_F(VorpakCommands, SendCommandCarriesThePublicDescriptor)
{
    SMIS_Vorpak vpk(address_.c_str());
    // Command 0x4012 with 4 parameter bytes returns a 5400-byte answer in dataBuf, which the
    // caller frees with std::free. Byte 1 matches the CE status from getCEInformation.
    SMIS_CMD cmd{};
    cmd.cmdCode = 0x4012;
    cmd.paramLen = 4;
    ASSERT_EQ(vpk.sendCommand(&cmd, nullptr), 0);
    EXPECT_EQ(cmd.cmdCode, 0x4012);
    EXPECT_EQ(cmd.status, 0);
    ASSERT_EQ(cmd.dataLen, 5400u);
    ASSERT_NE(cmd.dataBuf, nullptr);
    EXPECT_EQ(cmd.dataBuf[1], num(model()["ce"], "status"));
    std::free(cmd.dataBuf);

    // A nonzero dataLen without a buffer, a null descriptor and a paramLen of 65 are each refused
    // with 32.
    cmd.dataLen = 8;
    EXPECT_EQ(vpk.sendCommand(&cmd, nullptr), 32);
    EXPECT_EQ(vpk.sendCommand(nullptr, nullptr), 32);
    cmd.dataLen = 0;
    cmd.paramLen = 65;
    EXPECT_EQ(vpk.sendCommand(&cmd, nullptr), 32);
    EXPECT_EQ(vpk.accessVorpakCmd(static_cast<NTC_packet*>(nullptr)), 32);
    NTC_packet ntcp;
    // init_NTCP fills in the default packet fields, including module id 0xF9.
    vpk.init_NTCP(&ntcp);
    EXPECT_EQ(ntcp.moduleId, 0xF9);
    ntcp.paramLen = 65;
    EXPECT_EQ(vpk.accessVorpakCmd(&ntcp), 32);
    ntcp.paramLen = 0;
    ntcp.cmdCode = 0x81AB;  // sends data, but names none
    ntcp.dataLen = 240;
    EXPECT_EQ(vpk.accessVorpakCmd(&ntcp), 32);
    // Only the first sendCommand reached the array; every refused call was stopped before sending
    // anything.
    EXPECT_EQ(requestCount(0x4012, 1), 1u);
    EXPECT_EQ(sim_->requests().size(), 1u);  // nothing of the refused calls reached the array
}

}  // namespace
}  // namespace smis::test
