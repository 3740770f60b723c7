// Each iSCSI session of an array with the statistics of that session.

#include "CIM_ElementStatisticalData_Provider.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "Association_End.h"
#include "CIM_ElementStatisticalData.h"
#include "Matching_Pair_Walk.h"
#include "VELDARO_iSCSISession.h"
#include "VELDARO_iSCSISessionStatistics.h"
#include "VELDARO_iSCSISessionStatistics_Resource.h"
#include "VELDARO_iSCSISession_Resource.h"
#include "iSCSI_Login_Record.h"

namespace cimple {

namespace {

using Common = Association_Provider_Frame;

// One session and its statistics: the same port (CM, CA and port number)
// and the same iSCSI port name.
bool sameSession(const VELDARO_iSCSISession& session, const VELDARO_iSCSISessionStatistics& statistics)
{
    return session.CMSlotNumber.value == statistics.CMSlotNumber.value &&
           session.CASlotNumber.value == statistics.CASlotNumber.value &&
           session.PortNo.value == statistics.PortNo.value &&
           session.iSCSIPortName.value == statistics.iSCSIPortName.value;
}

// Each statistics record with the first session it belongs to.
bool sessionsWithStatistics(Association_Map_Frame& frame)
{
    const bool done = Common::guard(__FILE__, __LINE__, [&] {
        // Both lists from one read of each port's logins; both ends from
        // their keys and the session identity the match reads where they
        // are only written as references.
        const bool whole = !frame.endsByKeys();
        VELDARO_iSCSISession_Resource sessions(frame.storage());
        VELDARO_iSCSISessionStatistics_Resource statistics(frame.storage());
        // Places in the lists of each statistics record and the session of
        // the same login.
        std::vector<std::pair<std::size_t, std::size_t>> ownPairs;
        const int result =
            forEachiSCSILoginOf(frame.storage(), [&](const VELDARO_RefTable& table, SMIS_Vorpak& vorpak, int ca,
                                                     int port, const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login) {
                // The login's names once for its session and statistics.
                iSCSI_Login_Record::Names names(iSCSI_Login_Record(login), table.getCAModuleId(ca),
                                                table.getCAPortNo(ca, port), frame.storage());
                if (const int failed = sessions.append(names, login, whole))
                    return failed;
                const std::size_t counted = listedOf(statistics).size();
                if (const int failed = statistics.append(vorpak, names, login, whole))
                    return failed;
                // The login keeps counters: its session and statistics.
                if (listedOf(statistics).size() > counted)
                    ownPairs.emplace_back(listedOf(sessions).size() - 1, counted);
                return 0;
            });
        if (result == Instance_Provider_Frame::BUILD_ERROR)
            return false;
        // An array whose logins or counters cannot be told (or whose table
        // image is not valid) shows no statistics.
        if (result != 0)
            return true;
        if (whole) {
            Matching_Pair_Walk::firstWithEach<CIM_ElementStatisticalData>(
                frame, listedOf(statistics), Matching_Pair_Walk::Each::SECOND, listedOf(sessions), sameSession);
            return true;
        }
        // Written as references: each statistics record with the session of
        // its own login (the first session of the same port and port name,
        // which the match finds, has the same key: it names the port name,
        // CM and CA), both handed over as built.
        for (const auto& [session, record] : ownPairs)
            frame.add<CIM_ElementStatisticalData>(takeListed(listedOf(sessions), session),
                                                  takeListed(listedOf(statistics), record));
        return true;
    });
    if (!done)
        frame.discard();
    return done;
}

bool sessionPairs(Association_Map_Frame& frame, const Instance*)
{
    return sessionsWithStatistics(frame);
}

// Only sessions and their statistics are ends.
const Association_Map_Frame::Source_Route ROUTES[] = {
    {&VELDARO_iSCSISession::static_meta_class, sessionPairs},
    {&VELDARO_iSCSISessionStatistics::static_meta_class, sessionPairs},
};

}  // namespace

CIM_ElementStatisticalData_Provider::CIM_ElementStatisticalData_Provider()
    : Association_Map_Frame(&CIM_ElementStatisticalData::static_meta_class)
{
    routeSources(ROUTES);
}

CIM_ElementStatisticalData_Provider::~CIM_ElementStatisticalData_Provider() {}

bool CIM_ElementStatisticalData_Provider::_enumPairs()
{
    return sessionsWithStatistics(*this);
}

}  // namespace cimple
