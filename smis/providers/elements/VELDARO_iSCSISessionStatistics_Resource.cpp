// Counters of the live iSCSI sessions of one array: one per login for which
// the array returns statistics.

#include "VELDARO_iSCSISessionStatistics_Resource.h"

#include <cstring>
#include <utility>

#include "ByteOrder.h"
#include "CA_Port_Name.h"
#include "Instance_Provider_Frame.h"
#include "iSCSI_Login_Record.h"
#include "SMIS_Vorpak.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {
// The array keeps no counters for that login.
constexpr unsigned char NO_STATISTICS = 0x70;
}  // namespace

VELDARO_iSCSISessionStatistics_Resource::~VELDARO_iSCSISessionStatistics_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_iSCSISessionStatistics_Resource::createiSCSISessionStatistics()
{
    return build(true);
}

int VELDARO_iSCSISessionStatistics_Resource::createiSCSISessionStatisticsKeys()
{
    return build(false);
}

int VELDARO_iSCSISessionStatistics_Resource::build(bool whole)
{
    return buildLoginList(
        _storage, _instances,
        [&](const VELDARO_RefTable& table, SMIS_Vorpak& vorpak, int ca, int port,
            const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login) { return append(table, vorpak, ca, port, login, whole); },
        STATISTICS_QUERY_FAILED);
}

int VELDARO_iSCSISessionStatistics_Resource::append(const VELDARO_RefTable& table, SMIS_Vorpak& vorpak, int ca,
                                                    int port, const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole)
{
    CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO reply;
    CA_Port_Name n;
    try {
        const std::uint8_t moduleId = table.getCAModuleId(ca);
        const std::uint8_t portNo = table.getCAPortNo(ca, port);
        CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO request;
        iSCSI_Login_Record(login).statisticsRequest(moduleId, portNo, request);
        std::memset(reply.bytes, 0, sizeof reply.bytes);
        const unsigned char rc = vorpak.getiSCSISessionStatistics(&request, &reply);
        if (rc == NO_STATISTICS)
            return 0;
        if (rc == SMIS_Vorpak::CHANNEL_BUSY)
            return Instance_Provider_Frame::failChannelBusy(__FILE__, __LINE__);
        if (rc != 0)
            return STATISTICS_QUERY_FAILED;
        n = CA_Port_Name::of(moduleId, portNo);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
    return appendLoginElement(_instances, whole, [&](VELDARO_iSCSISessionStatistics* made) {
        if (whole)
            return setiSCSISessionStatistics(made, n.cm, n.ca, n.port, &login, &reply);
        setKeys(made, n.cm, n.ca, n.port, login, false);
        return 0;
    });
}

int VELDARO_iSCSISessionStatistics_Resource::setiSCSISessionStatistics(
    VELDARO_iSCSISessionStatistics* instance, std::uint16_t cm, std::uint16_t ca, std::uint16_t port,
    const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO* login, const CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO* statistics)
{
    try {
        const iSCSI_Login_Record r(*login);
        const std::uint8_t* s = statistics->bytes;
        setKeys(instance, cm, ca, port, *login, true);
        instance->Caption.set("iSCSI Session Statistics");
        instance->Description.set("iSCSI Session Statistics");
        instance->ElementName.set("iSCSI Session Statistics");
        instance->CommandPDUsTransferred.set(smis::loadLE32(s + 0));
        instance->ResponsePDUsTransferred.set(smis::loadLE32(s + 4));
        instance->BytesTransmitted.set(smis::loadLE64(s + 8));
        instance->BytesReceived.set(smis::loadLE64(s + 16));
        instance->DigestErrors.set(smis::loadLE32(s + 24));
        instance->ConnectionTimeoutErrors.set(smis::loadLE32(s + 28));
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_iSCSISessionStatistics_Resource::setKeys(VELDARO_iSCSISessionStatistics* instance, std::uint16_t cm,
                                                      std::uint16_t ca, std::uint16_t port,
                                                      const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool portName)
{
    iSCSI_Login_Record(login).setKeysOf(instance, "VELDARO:iSSSTATS_", cm, ca, port, _storage, portName);
}

}  // namespace cimple
