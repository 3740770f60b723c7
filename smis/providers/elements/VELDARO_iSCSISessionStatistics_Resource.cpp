// Counters of the live iSCSI sessions of one array: one per login for which
// the array returns statistics.

#include "VELDARO_iSCSISessionStatistics_Resource.h"

#include <cstring>
#include <utility>

#include "ByteOrder.h"
#include "Instance_Provider_Frame.h"
#include "iSCSI_Login_Record.h"
#include "SMIS_Vorpak.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {
// The array keeps no counters for that login.
constexpr unsigned char NO_STATISTICS = 0x70;
}  // namespace

// This frees every instance the list still holds, whether it was built whole or with its keys
// alone.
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

// Unlike the connection walk, this lambda uses the channel handle to ask for counters per login.
// STATISTICS_QUERY_FAILED is handed to buildLoginList as the code that marks a failed query.
int VELDARO_iSCSISessionStatistics_Resource::build(bool whole)
{
    return buildLoginList(
        _storage, _instances,
        [&](const VELDARO_RefTable& table, SMIS_Vorpak& vorpak, int ca, int port,
            const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login) { return append(table, vorpak, ca, port, login, whole); },
        STATISTICS_QUERY_FAILED);
}

int VELDARO_iSCSISessionStatistics_Resource::askStatistics(SMIS_Vorpak& vorpak, std::uint8_t moduleId,
                                                           std::uint8_t portNo,
                                                           const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login,
                                                           CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO& reply)
{
    try {
        // The request is built from the login record together with the table's module id and port
        // byte.
        CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO request;
        iSCSI_Login_Record(login).statisticsRequest(moduleId, portNo, request);
        // The reply is zeroed first, so any bytes the array does not fill read as zero when the
        // counters are loaded.
        std::memset(reply.bytes, 0, sizeof reply.bytes);
        const unsigned char rc = vorpak.getiSCSISessionStatistics(&request, &reply);
        // The order of checks matters: NO_STATISTICS and CHANNEL_BUSY are recognized before the
        // generic nonzero test, which would otherwise turn both of them into
        // STATISTICS_QUERY_FAILED.
        if (rc == NO_STATISTICS)
            return NONE_KEPT;
        if (rc == SMIS_Vorpak::CHANNEL_BUSY)
            return Instance_Provider_Frame::failChannelBusy(__FILE__, __LINE__);
        if (rc != 0)
            return STATISTICS_QUERY_FAILED;
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_iSCSISessionStatistics_Resource::append(const VELDARO_RefTable& table, SMIS_Vorpak& vorpak, int ca,
                                                    int port, const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole)
{
    CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO reply;
    const std::uint8_t moduleId = table.getCAModuleId(ca);
    const std::uint8_t portNo = table.getCAPortNo(ca, port);
    // NONE_KEPT becomes 0, so a login without counters gets no instance and the walk goes on. A
    // result of 1, a busy-channel result or STATISTICS_QUERY_FAILED passes through as it is.
    const int asked = askStatistics(vorpak, moduleId, portNo, login, reply);
    if (asked != 0)
        return asked == NONE_KEPT ? 0 : asked;
    // Named only when the array keeps its counters.
    iSCSI_Login_Record::Names names(iSCSI_Login_Record(login), moduleId, portNo, _storage);
    return appendAsked(names, reply, whole);
}

int VELDARO_iSCSISessionStatistics_Resource::append(SMIS_Vorpak& vorpak, iSCSI_Login_Record::Names& names,
                                                    const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole)
{
    CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO reply;
    // This overload asks with the module id and port byte held in the caller's names, so the query
    // targets the same port the names describe.
    const int asked = askStatistics(vorpak, names.moduleId(), names.portNo(), login, reply);
    if (asked != 0)
        return asked == NONE_KEPT ? 0 : asked;
    return appendAsked(names, reply, whole);
}

int VELDARO_iSCSISessionStatistics_Resource::appendAsked(iSCSI_Login_Record::Names& names,
                                                         const CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO& reply,
                                                         bool whole)
{
    // Keys-only instances carry no counters, but the array was still asked. Both forms therefore
    // list exactly the logins that have counters.
    return appendLoginElement(_instances, whole, [&](VELDARO_iSCSISessionStatistics* made) {
        if (whole)
            return setiSCSISessionStatistics(made, names, reply);
        setKeys(made, names, false);
        return 0;
    });
}

int VELDARO_iSCSISessionStatistics_Resource::setiSCSISessionStatistics(
    VELDARO_iSCSISessionStatistics* instance, iSCSI_Login_Record::Names& names,
    const CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO& statistics)
{
    try {
        // The counters sit end to end in the reply: 4-byte values at offsets 0, 4, 24 and 28, and
        // 8-byte byte counts at 8 and 16.
        const std::uint8_t* s = statistics.bytes;
        setKeys(instance, names, true);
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

void VELDARO_iSCSISessionStatistics_Resource::setKeys(VELDARO_iSCSISessionStatistics* instance,
                                                      iSCSI_Login_Record::Names& names, bool portName)
{
    // This prefix differs from the connection class's "VELDARO:iSC", so the keys of the two
    // classes stay apart for the same login.
    iSCSI_Login_Record::setKeysOf(instance, "VELDARO:iSSSTATS_", names, portName);
}

}  // namespace cimple
