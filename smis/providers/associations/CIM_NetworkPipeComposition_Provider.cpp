// Each iSCSI session of an array with the first connection of its port
// that carries the session's iSCSI port name.

#include "CIM_NetworkPipeComposition_Provider.h"

#include "Association_End.h"
#include "CIM_NetworkPipeComposition.h"
#include "Matching_Pair_Walk.h"
#include "Port_Identity.h"
#include "VELDARO_iSCSIConnection.h"
#include "VELDARO_iSCSIConnection_Resource.h"
#include "VELDARO_iSCSISession.h"
#include "VELDARO_iSCSISession_Resource.h"
#include "iSCSI_Login_Record.h"

namespace cimple {

namespace {

using Common = Association_Provider_Frame;
using Walk = Matching_Pair_Walk;

// Same port and the same iSCSI port name.
struct Same_Login {
    bool operator()(const VELDARO_iSCSIConnection& c, const VELDARO_iSCSISession& s) const
    {
        return port_identity::samePort(c, s) && c.iSCSIPortName.null == s.iSCSIPortName.null &&
               c.iSCSIPortName.value == s.iSCSIPortName.value;
    }
};

bool sessionsConnections(Association_Map_Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // Both lists from one read of each port's logins; both ends from
        // their keys and the port identity the match reads where they are
        // only written as references.
        const bool whole = !frame.endsByKeys();
        VELDARO_iSCSISession_Resource sessions(frame.storage());
        VELDARO_iSCSIConnection_Resource connections(frame.storage());
        const int result =
            forEachiSCSILoginOf(frame.storage(), [&](const VELDARO_RefTable& table, SMIS_Vorpak&, int ca, int port,
                                                     const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login) {
                // The login's names once for its session and connection.
                iSCSI_Login_Record::Names names(iSCSI_Login_Record(login), table.getCAModuleId(ca),
                                                table.getCAPortNo(ca, port), frame.storage());
                if (const int failed = sessions.append(names, login, whole))
                    return failed;
                return connections.append(names, login, whole);
            });
        if (result == Instance_Provider_Frame::BUILD_ERROR)
            return false;
        // An array whose logins cannot be told (or whose table image is not
        // valid) shows no sessions.
        if (result != 0)
            return true;
        if (whole) {
            Walk::firstWithEach<CIM_NetworkPipeComposition>(frame, listedOf(sessions), Walk::Each::FIRST,
                                                            listedOf(connections), Same_Login());
            return true;
        }
        // Written as references: each session with the connection of its
        // own login (the first connection of the same port and port name,
        // which the match finds, has the same key: it names the port name,
        // CM and CA), both handed over as built.
        auto& sessionList = listedOf(sessions);
        auto& connectionList = listedOf(connections);
        for (std::size_t k = 0; k < sessionList.size(); ++k)
            frame.add<CIM_NetworkPipeComposition>(takeListed(sessionList, k), takeListed(connectionList, k));
        return true;
    });
}

}  // namespace

CIM_NetworkPipeComposition_Provider::CIM_NetworkPipeComposition_Provider()
    : Association_Map_Frame(&CIM_NetworkPipeComposition::static_meta_class)
{
}

CIM_NetworkPipeComposition_Provider::~CIM_NetworkPipeComposition_Provider() {}

bool CIM_NetworkPipeComposition_Provider::_enumPairs()
{
    return sessionsConnections(*this);
}

}  // namespace cimple
