// Configured session settings of the iSCSI ports of one array.

#include "VELDARO_iSCSISessionSettings_Resource.h"

#include <cstring>
#include <utility>

#include "CA_Port_Name.h"
#include "CA_Port_Walk.h"
#include "Fixed_Text.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"

namespace cimple {

VELDARO_iSCSISessionSettings_Resource::~VELDARO_iSCSISessionSettings_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_iSCSISessionSettings_Resource::createiSCSISessionSettings()
{
    VELDARO_iSCSISessionSettings* made = nullptr;
    try {
        // The table is opened once per call. A nonzero result of the common first step is returned
        // as is, before any instance is made.
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        // Each iSCSI port the walk visits yields one instance, whose numeric settings come
        // straight from the table for that CA and port index.
        return CA_Port_Walk::forEachiSCSIPort(table, [&](int ca, int port) {
            const CA_Port_Name n = CA_Port_Name::of(table.getCAModuleId(ca), table.getCAPortNo(ca, port));
            // made is kept outside the lambda so the outer catch can destroy an instance that
            // threw before being appended. It is cleared right after the append, so from then on
            // the list alone owns it.
            made = Instance_Provider_Frame::newInstance<VELDARO_iSCSISessionSettings>();
            if (setiSCSISessionSettings(made, n.cm, n.ca, n.port, table.getCAPortMaxConnections(ca, port),
                                        table.getCAPortMaxBurstLength(ca, port),
                                        table.getCAPortReconnectionWaitTime(ca, port),
                                        table.getCAPortTaskRetainTime(ca, port),
                                        table.getCAPortErrorRecoveryLevel(ca, port)) != 0) {
                // A failed fill destroys only this instance and returns 1 to the walk; instances
                // already appended stay in the list until the destructor.
                destroy(made);
                made = nullptr;
                return 1;
            }
            _instances.append(made);
            made = nullptr;
            return 0;
        });
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_iSCSISessionSettings_Resource::setiSCSISessionSettings(VELDARO_iSCSISessionSettings* instance,
                                                                   std::uint16_t cm, std::uint16_t ca,
                                                                   std::uint16_t port, std::uint32_t maxConnections,
                                                                   std::uint32_t maxBurstLength,
                                                                   std::uint32_t reconnectionWaitTime,
                                                                   std::uint32_t taskRetainTime,
                                                                   std::uint32_t errorRecoveryLevel)
{
    try {
        // "VELDARO:iSSS_CM%02uCA%02uP%02u_" and the storage address, written
        // once into the key's own text.
        Fixed_Text<32> head;
        // CM 1, CA 0 and port 3 give the head "VELDARO:iSSS_CM01CA00P03_", 25 characters, and the
        // storage name is appended after it.
        head.put("VELDARO:iSSS_CM").dec(cm, 2).put("CA").dec(ca, 2).put('P').dec(port, 2).put('_');
        String id;
        // Reserving the head size plus the storage size lets the two appends fill the key without
        // regrowth before it is moved into InstanceID.
        id.reserve(head.size() + _storage.size());
        id.append(head.c_str(), head.size());
        id.append(_storage.c_str(), std::strlen(_storage.c_str()));
        instance->InstanceID.set(std::move(id));
        instance->Caption.set("iSCSI Session Settings");
        instance->Description.set("iSCSI Session Settings");
        instance->ElementName.set("iSCSI Session Settings");
        // The settings read from the table are stored unchanged. The preferences set from
        // constants below are the same for every port.
        instance->MaxConnectionsPerSession.set(maxConnections);
        instance->InitialR2TPreference.set(true);
        instance->ImmediateDataPreference.set(false);
        instance->MaxOutstandingR2T.set(1);
        // This burst length is fixed at 65536 for every port and is not read from the table,
        // unlike MaxDataBurstLength below.
        instance->MaxUnsolicitedFirstDataBurstLength.set(65536);
        instance->MaxDataBurstLength.set(maxBurstLength);
        instance->DataSequenceInOrderPreference.set(true);
        instance->DataPDUInOrderPreference.set(true);
        instance->DefaultTimeToWaitPreference.set(reconnectionWaitTime);
        instance->DefaultTimeToRetainPreference.set(taskRetainTime);
        instance->ErrorRecoveryLevelPreference.set(errorRecoveryLevel);
        // The CM, CA and port numbers from the InstanceID are repeated here as separate
        // properties.
        instance->CMSlotNumber.set(cm);
        instance->CASlotNumber.set(ca);
        instance->PortNo.set(port);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
