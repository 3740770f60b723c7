#pragma once
// Builds VELDARO_iSCSIConnection instances: one per login that an iSCSI port of one
// array reports at the time of the build (asked over the array channel).
// A failed query leaves the array without instances of the class.

#include <cimple/cimple.h>

#include <cstdint>

#include "SMIS_VorpakRecords.h"
#include "iSCSI_Login_Record.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_iSCSIConnection.h"

namespace cimple {

class VELDARO_iSCSIConnection_Resource {
public:
    explicit VELDARO_iSCSIConnection_Resource(const String& storage) : _storage(storage) {}
    ~VELDARO_iSCSIConnection_Resource();
    VELDARO_iSCSIConnection_Resource(const VELDARO_iSCSIConnection_Resource&) = delete;
    VELDARO_iSCSIConnection_Resource& operator=(const VELDARO_iSCSIConnection_Resource&) = delete;

    // 0 done (also with nothing found or when the array could not be
    // asked), 1 error (logged), 2 the array's table image is not valid.
    int createiSCSIConnection();
    // The same instances with their key (InstanceID) and their port
    // (CMSlotNumber, CASlotNumber, PortNo) alone: an enumeration of an
    // association writes them as references only, its walks pair them by
    // port or by login.
    int createiSCSIConnectionKeys();

    // Fills the properties of one instance; 0, or 1 after an exception (logged).
    int setiSCSIConnection(VELDARO_iSCSIConnection* instance, iSCSI_Login_Record::Names& names,
                              const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login);

    // Appends the instance of one login of a port (CA and port index of the
    // table): whole, or its keys and port identity alone; 0, or 1 (logged).
    // For the walks that build several lists from the same logins
    // (forEachiSCSILoginOf).
    int append(const VELDARO_RefTable& table, int ca, int port, const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login,
               bool whole);
    // The same with the login's names made by the caller, who shares them
    // among the elements of the login.
    int append(iSCSI_Login_Record::Names& names, const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole);

    Array<VELDARO_iSCSIConnection*>& instances() { return _instances; }

private:
    // The walk of createiSCSIConnection (whole) and createiSCSIConnectionKeys.
    int build(bool whole);
    // Sets the key, CM, CA and port number of one login, and its port name
    // when asked.
    void setKeys(VELDARO_iSCSIConnection* instance, iSCSI_Login_Record::Names& names, bool portName);

    Array<VELDARO_iSCSIConnection*> _instances;
    String _storage;
};

}  // namespace cimple
