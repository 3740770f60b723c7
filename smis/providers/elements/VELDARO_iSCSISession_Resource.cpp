// Live iSCSI sessions of one array: one per login its iSCSI ports report.

#include "VELDARO_iSCSISession_Resource.h"

#include <cstring>
#include <utility>

#include "Instance_Provider_Frame.h"
#include "iSCSI_Login_Record.h"
#include "SMIS_Vorpak.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

VELDARO_iSCSISession_Resource::~VELDARO_iSCSISession_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

// Builds the full session list: every property is filled, including the iSCSI port name.
int VELDARO_iSCSISession_Resource::createiSCSISession()
{
    return build(true);
}

// Builds the same list as createiSCSISession, but each element carries only what setKeys writes.
// Callers that only reference a session use this.
int VELDARO_iSCSISession_Resource::createiSCSISessionKeys()
{
    return build(false);
}

// Runs one walk over every login of the array named by _storage, appending one element per login
// to _instances. The walk's channel argument is not needed here, so the lambda leaves it unnamed.
// If the array cannot report its logins, buildLoginList empties _instances and answers 0.
int VELDARO_iSCSISession_Resource::build(bool whole)
{
    return buildLoginList(_storage, _instances,
                          [&](const VELDARO_RefTable& table, SMIS_Vorpak&, int ca, int port,
                              const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login) {
                              // A nonzero answer from append ends the walk, and buildLoginList
                              // returns that answer.
                              return append(table, ca, port, login, whole);
                          });
}

int VELDARO_iSCSISession_Resource::append(const VELDARO_RefTable& table, int ca, int port,
                                          const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole)
{
    // Makes the naming texts of this login once, from the table's module id and port byte for this
    // CA and port. The key and the port name are then cut from them without formatting again.
    iSCSI_Login_Record::Names names(iSCSI_Login_Record(login), table.getCAModuleId(ca), table.getCAPortNo(ca, port),
                                    _storage);
    return append(names, login, whole);
}

int VELDARO_iSCSISession_Resource::append(iSCSI_Login_Record::Names& names,
                                          const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole)
{
    // In the keys-only path nothing can fail after the element is made, so that path always
    // answers 0.
    return appendLoginElement(_instances, whole, [&](VELDARO_iSCSISession* made) {
        if (whole)
            return setiSCSISession(made, names, login);
        setKeys(made, names, false);
        return 0;
    });
}

// Any exception while filling the instance is logged and answered as 1. appendLoginElement then
// destroys the element instead of appending it.
int VELDARO_iSCSISession_Resource::setiSCSISession(VELDARO_iSCSISession* instance, iSCSI_Login_Record::Names& names,
                                                   const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login)
{
    try {
        const iSCSI_Login_Record r(login);
        // portName is true here, so the whole instance also gets iSCSIPortName. The keys-only path
        // in append leaves it unset.
        setKeys(instance, names, true);
        instance->Caption.set("iSCSI Session");
        instance->Description.set("iSCSI Session");
        instance->ElementName.set("iSCSI Session");
        instance->HealthState.set(0);
        instance->Directionality.set(2);
        // The raw byte is passed through VELDARO_ValueConv rather than copied into SessionType. So
        // the property holds the SMI-S value that the converter gives, not the array's own code.
        instance->SessionType.set(static_cast<uint16>(VELDARO_ValueConv::convSessionTypeToSMISValue(r.u8(266))));
        instance->TSIH.set(r.tsih());
        // The name straight into the property's text, not through a copy.
        const char* name = reinterpret_cast<const char*>(login.bytes);
        // The length is capped at NAME_SIZE (224). A name that fills the whole field without a
        // terminator therefore stops at the field's end. initiatorName reads the same bytes with
        // the same cap.
        instance->EndPointName.set(String(name, ::strnlen(name, iSCSI_Login_Record::NAME_SIZE)));
        instance->CurrentConnections.set(r.u8(306));
        // The four negotiated yes/no settings go through the same converter. They differ only in
        // the byte they read.
        instance->InitialR2T.set(VELDARO_ValueConv::conviSCSISupportToSMISValue(r.u8(276)));
        instance->ImmediateData.set(VELDARO_ValueConv::conviSCSISupportToSMISValue(r.u8(277)));
        instance->DataSequenceInOrder.set(VELDARO_ValueConv::conviSCSISupportToSMISValue(r.u8(309)));
        instance->DataPDUInOrder.set(VELDARO_ValueConv::conviSCSISupportToSMISValue(r.u8(308)));
        instance->MaxOutstandingR2T.set(r.u16(280));
        instance->MaxUnsolicitedFirstDataBurstLength.set(r.u32(300));
        instance->MaxDataBurstLength.set(r.u32(296));
        instance->ErrorRecoveryLevel.set(r.u8(278));
        instance->MaxConnectionsPerSession.set(r.u16(304));
        instance->DefaultTimeToWait.set(r.u16(312));
        instance->DefaultTimeToRetain.set(r.u16(314));
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_iSCSISession_Resource::setKeys(VELDARO_iSCSISession* instance, iSCSI_Login_Record::Names& names,
                                            bool portName)
{
    // The prefix "VELDARO:iSS_" is 12 characters, within the 32 that Names keeps free before its
    // body. So the key is taken in one piece without building it up in steps.
    iSCSI_Login_Record::setKeysOf(instance, "VELDARO:iSS_", names, portName);
}

}  // namespace cimple
