#pragma once
// Builds VELDARO_iSCSISessionStatistics instances: one per login of an iSCSI port of
// one array for which the array returns counters (asked over the array
// channel).
// A failed query leaves the array without instances of the class.

#include <cimple/cimple.h>

#include <cstdint>

#include "SMIS_Vorpak.h"
#include "SMIS_VorpakRecords.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_iSCSISessionStatistics.h"
#include "iSCSI_Login_Record.h"

namespace cimple {

class VELDARO_iSCSISessionStatistics_Resource {
public:
    explicit VELDARO_iSCSISessionStatistics_Resource(const String& storage) : _storage(storage) {}
    ~VELDARO_iSCSISessionStatistics_Resource();
    VELDARO_iSCSISessionStatistics_Resource(const VELDARO_iSCSISessionStatistics_Resource&) = delete;
    VELDARO_iSCSISessionStatistics_Resource& operator=(const VELDARO_iSCSISessionStatistics_Resource&) = delete;

    // 0 done (also with nothing found or when the array could not be
    // asked), 1 error (logged), 2 the array's table image is not valid.
    int createiSCSISessionStatistics();
    // The same instances (the array is asked which logins keep counters)
    // with their key (InstanceID) and their port (CMSlotNumber,
    // CASlotNumber, PortNo) alone: an enumeration of an association writes
    // them as references only, its walk pairs them by login.
    int createiSCSISessionStatisticsKeys();

    // Fills the properties of one instance; 0, or 1 after an exception (logged).
    int setiSCSISessionStatistics(VELDARO_iSCSISessionStatistics* instance, iSCSI_Login_Record::Names& names,
                                  const CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO& statistics);

    // The array could not tell a login's counters (append): the array shows
    // none.
    static constexpr int STATISTICS_QUERY_FAILED = -2;
    // Appends the instance of one login of a port (CA and port index of the
    // table) when the array keeps counters for it: whole, or its keys and
    // session identity alone. 0 (also without counters), 1 error (logged),
    // or STATISTICS_QUERY_FAILED. For the walks that build several lists
    // from the same logins (forEachiSCSILoginOf).
    int append(const VELDARO_RefTable& table, SMIS_Vorpak& vorpak, int ca, int port,
               const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole);
    // The same with the login's names made by the caller, who shares them
    // among the elements of the login.
    int append(SMIS_Vorpak& vorpak, iSCSI_Login_Record::Names& names, const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login,
               bool whole);

    Array<VELDARO_iSCSISessionStatistics*>& instances() { return _instances; }

private:
    // The walk of createiSCSISessionStatistics (whole) and createiSCSISessionStatisticsKeys.
    int build(bool whole);
    // Sets the key, CM, CA and port number of one login, and its port name
    // when asked.
    void setKeys(VELDARO_iSCSISessionStatistics* instance, iSCSI_Login_Record::Names& names, bool portName);
    // Asks the array for the counters of one login on a port (the table's
    // module id and port byte) into reply: 0 when it keeps them, NONE_KEPT
    // when it keeps none, else what append answers for a failure.
    static constexpr int NONE_KEPT = -3;
    static int askStatistics(SMIS_Vorpak& vorpak, std::uint8_t moduleId, std::uint8_t portNo,
                             const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login,
                             CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO& reply);
    // Appends the element of a login whose counters are in reply.
    int appendAsked(iSCSI_Login_Record::Names& names, const CMM_RSP_GET_PORT_ISCSI_STATISTICS_INFO& reply,
                    bool whole);

    Array<VELDARO_iSCSISessionStatistics*> _instances;
    String _storage;
};

}  // namespace cimple
