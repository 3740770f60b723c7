// Live iSCSI connections of one array: one per login its iSCSI ports report.

#include "VELDARO_iSCSIConnection_Resource.h"

#include <utility>

#include "Instance_Provider_Frame.h"
#include "iSCSI_Login_Record.h"
#include "SMIS_Vorpak.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

VELDARO_iSCSIConnection_Resource::~VELDARO_iSCSIConnection_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_iSCSIConnection_Resource::createiSCSIConnection()
{
    return build(true);
}

int VELDARO_iSCSIConnection_Resource::createiSCSIConnectionKeys()
{
    return build(false);
}

// Both entry points share one walk over the logins; whole only selects what each login's instance
// carries. The lambda ignores the channel handle that buildLoginList passes, because every
// connection property comes from the login record itself.
int VELDARO_iSCSIConnection_Resource::build(bool whole)
{
    return buildLoginList(_storage, _instances,
                          [&](const VELDARO_RefTable& table, SMIS_Vorpak&, int ca, int port,
                              const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login) {
                              return append(table, ca, port, login, whole);
                          });
}

int VELDARO_iSCSIConnection_Resource::append(const VELDARO_RefTable& table, int ca, int port,
                                             const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole)
{
    // The names are built from the login record and from the table's module id and port byte for
    // this CA and port index. They are then handed to the shared overload, so both append paths
    // name a login the same way.
    iSCSI_Login_Record::Names names(iSCSI_Login_Record(login), table.getCAModuleId(ca), table.getCAPortNo(ca, port),
                                    _storage);
    return append(names, login, whole);
}

int VELDARO_iSCSIConnection_Resource::append(iSCSI_Login_Record::Names& names,
                                             const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login, bool whole)
{
    // A whole instance gets every property and the port name. The keys-only form calls setKeys
    // with portName false, which returns nothing, so that path always reports 0 to
    // appendLoginElement.
    return appendLoginElement(_instances, whole, [&](VELDARO_iSCSIConnection* made) {
        if (whole)
            return setiSCSIConnection(made, names, login);
        setKeys(made, names, false);
        return 0;
    });
}

int VELDARO_iSCSIConnection_Resource::setiSCSIConnection(VELDARO_iSCSIConnection* instance,
                                                         iSCSI_Login_Record::Names& names,
                                                         const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login)
{
    try {
        // Every value below is read from the login record at a fixed byte offset. The receiving
        // markers come from offset 317 and the sending markers from 316.
        const iSCSI_Login_Record r(login);
        setKeys(instance, names, true);
        instance->Caption.set("iSCSI Connection");
        instance->Description.set("iSCSI Connection");
        instance->ElementName.set("iSCSI Connection");
        instance->HealthState.set(0);
        instance->ConnectionID.set(r.u16(264));
        instance->MaxReceiveDataSegmentLength.set(r.u32(288));
        instance->MaxTransmitDataSegmentLength.set(r.u32(292));
        // The raw digest, marker and authentication bytes go through VELDARO_ValueConv to become
        // the class's values. The digest and authentication results are then narrowed to 16 bits
        // for their properties.
        instance->HeaderDigestMethod.set(static_cast<uint16>(VELDARO_ValueConv::convDigestMethodToSMISValue(r.u8(274))));
        instance->DataDigestMethod.set(static_cast<uint16>(VELDARO_ValueConv::convDigestMethodToSMISValue(r.u8(275))));
        instance->ReceivingMarkers.set(VELDARO_ValueConv::conviSCSISupportToSMISValue(r.u8(317)));
        instance->SendingMarkers.set(VELDARO_ValueConv::conviSCSISupportToSMISValue(r.u8(316)));
        instance->ActiveiSCSIVersion.set(false);
        instance->AuthenticationMethodUsed.set(
            static_cast<uint16>(VELDARO_ValueConv::convAuthenticationToSMISValue(r.u8(272))));
        instance->MutualAuthentication.set(VELDARO_ValueConv::convMutualAuthenticationToSMISValue(r.u8(273)));
        return 0;
    } catch (...) {
        // An exception while filling is logged and answered with 1. What happens to the partly
        // filled instance is up to appendLoginElement.
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

void VELDARO_iSCSIConnection_Resource::setKeys(VELDARO_iSCSIConnection* instance, iSCSI_Login_Record::Names& names,
                                               bool portName)
{
    // This prefix keeps the InstanceID apart from that of the statistics class, which builds its
    // keys from the same login names with "VELDARO:iSSSTATS_".
    iSCSI_Login_Record::setKeysOf(instance, "VELDARO:iSC", names, portName);
}

}  // namespace cimple
