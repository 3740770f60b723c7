// The replication service: a list pair, one instance per array, and the
// methods that create copies (CreateElementReplica), control them
// (ModifyReplicaSynchronization, ModifyListSynchronization) and list them
// (GetReplicationRelationships). The address of the running call lives on
// the method's stack, so overlapping calls do not disturb each other.

#include "VELDARO_ReplicationService_Provider.h"

#include "Element_List_Traits.h"
#include "Element_Replica_Creation.h"
#include "SMIS_MethodLock.h"
#include "SMIS_UnansweredCommand.h"
#include "Instance_Provider_Frame.h"
#include "Replica_Synchronization_Control.h"
#include "Replication_Log.h"
#include "Replication_Relationship_Query.h"
#include "SMISMethodCom.h"
#include "VELDARO_ReplicationService_Resource.h"

namespace cimple {

namespace {

using Frame = Element_List_Traits<VELDARO_ReplicationService, VELDARO_ReplicationService_Resource,
                                  &VELDARO_ReplicationService_Resource::createReplicationService>;

// The array is named by the service's SystemName. A null self or a null SystemName gives an empty
// String.
String storageOf(const VELDARO_ReplicationService* self)
{
    return self && !self->SystemName.null ? self->SystemName.value : String();
}

// Packs the three parameters shared by both Modify methods into one request, so the two calls
// differ only in taking one Synchronization or a list.
Replica_Synchronization_Control::Request controlRequest(const Property<uint16>& operation,
                                                        const SNIA_ReplicationSettingData* setting,
                                                        const Property<boolean>& force,
                                                        const Property<uint16>& waitForCopyState)
{
    Replica_Synchronization_Control::Request request;
    request.operation = operation;
    request.setting = setting;
    request.force = force;
    request.waitForCopyState = waitForCopyState;
    return request;
}

}  // namespace

VELDARO_ReplicationService_Provider::VELDARO_ReplicationService_Provider() {}

VELDARO_ReplicationService_Provider::~VELDARO_ReplicationService_Provider() {}

Get_Instance_Status VELDARO_ReplicationService_Provider::get_instance(const VELDARO_ReplicationService* model,
                                                                      VELDARO_ReplicationService*& instance)
{
    // A get builds the service list through createReplicationService and answers from it by the
    // model's keys.
    return Instance_Provider_Frame::listGet<Frame>(model, instance);
}

Enum_Instances_Status VELDARO_ReplicationService_Provider::enum_instances(
    const VELDARO_ReplicationService* model, Enum_Instances_Handler<VELDARO_ReplicationService>* handler)
{
    return Instance_Provider_Frame::listEnum<Frame>(model, handler);
}

// Only the named parameters reach the request. The unnamed ones, including the job output, are
// never read or written, so no job is returned.
Invoke_Method_Status VELDARO_ReplicationService_Provider::CreateElementReplica(
    const VELDARO_ReplicationService* self, const Property<String>&, const Property<uint16>& SyncType,
    const Property<uint16>& Mode, const CIM_LogicalElement* SourceElement, const CIM_ServiceAccessPoint* SourceAccessPoint,
    CIM_LogicalElement*& TargetElement, const CIM_ServiceAccessPoint* TargetAccessPoint,
    const SNIA_ReplicationSettingData* ReplicationSettingData, CIM_ConcreteJob*&, SNIA_Synchronized*& Synchronization,
    const CIM_SettingData*, const CIM_ResourcePool*, const Property<uint16>& WaitForCopyState,
    Property<uint32>& return_value)
{
    Element_Replica_Creation::Request request;
    request.syncType = SyncType;
    request.mode = Mode;
    request.sourceElement = SourceElement;
    request.sourceAccessPoint = SourceAccessPoint;
    request.targetElement = TargetElement;
    request.targetAccessPoint = TargetAccessPoint;
    request.setting = ReplicationSettingData;
    request.waitForCopyState = WaitForCopyState;
    // The scope is named after the method. Every return code, on the normal and the exception
    // path, passes through its settle before it is stored.
    SMIS_UnansweredCommand::Scope unanswered("CreateElementReplica");
    try {
        SNIA_Synchronized* made = nullptr;
        // run reports its code and may hand back a new Synchronized through made.
        return_value.set(unanswered.settle(Element_Replica_Creation(storageOf(self)).run(request, made)));
        // Synchronization is written only when run produced one, so on failure the output keeps
        // the value it came in with.
        if (made)
            Synchronization = made;
    } catch (...) {
        // Turned away at the array's method lock (nothing was sent): the busy
        // code, which clients retry.
        const std::uint32_t rc = SMIS_MethodLock::failureCode(4);
        // 4 is passed to failureCode, and only a result of 4 is logged as an exception. Any other
        // code from the method lock is returned without a log line.
        if (rc == 4)
            Replication_Log::failure(__FILE__, __LINE__, "CreateElementReplica: Exception occurred");
        return_value.set(unanswered.settle(rc));
    }
    // This method always reports INVOKE_METHOD_OK to the broker. The outcome travels only in
    // return_value.
    return INVOKE_METHOD_OK;
}

Invoke_Method_Status VELDARO_ReplicationService_Provider::ModifyReplicaSynchronization(
    const VELDARO_ReplicationService* self, const Property<uint16>& Operation, const SNIA_Synchronized* Synchronization,
    const SNIA_ReplicationSettingData* ReplicationSettingData, const Array<SNIA_StorageSynchronized*>&,
    CIM_ConcreteJob*&, CIM_SettingsDefineState*&, const Property<boolean>& Force,
    const Property<uint16>& WaitForCopyState, Property<uint32>& return_value)
{
    // The same request shape is used as in ModifyListSynchronization. Only the single
    // Synchronization reference differs.
    const auto request = controlRequest(Operation, ReplicationSettingData, Force, WaitForCopyState);
    SMIS_UnansweredCommand::Scope unanswered("ModifyReplicaSynchronization");
    // The control's code goes through settle before becoming the return value, just as in
    // CreateElementReplica.
    return_value.set(
        unanswered.settle(Replica_Synchronization_Control(storageOf(self)).modifyOne(request, Synchronization)));
    return INVOKE_METHOD_OK;
}

Invoke_Method_Status VELDARO_ReplicationService_Provider::ModifyListSynchronization(
    const VELDARO_ReplicationService* self, const Property<uint16>& Operation,
    const Array<SNIA_Synchronized*>& Synchronization, const SNIA_ReplicationSettingData* ReplicationSettingData,
    CIM_ConcreteJob*&, Array<CIM_SettingsDefineState*>&, const Property<boolean>& Force,
    const Property<uint16>& WaitForCopyState, Property<uint32>& return_value)
{
    const auto request = controlRequest(Operation, ReplicationSettingData, Force, WaitForCopyState);
    SMIS_UnansweredCommand::Scope unanswered("ModifyListSynchronization");
    // The whole list is handed over in one modifyList call under one scope.
    return_value.set(
        unanswered.settle(Replica_Synchronization_Control(storageOf(self)).modifyList(request, Synchronization)));
    return INVOKE_METHOD_OK;
}

Invoke_Method_Status VELDARO_ReplicationService_Provider::GetReplicationRelationships(
    const VELDARO_ReplicationService* self, const Property<uint16>& Type, const Property<uint16>& SyncType,
    const Property<uint16>& Mode, const Property<uint16>& Locality, const Property<uint16>& CopyState,
    CIM_ConcreteJob*&, Array<SNIA_Synchronized*>& Synchronizations, Property<uint32>& return_value)
{
    // The five filter properties are copied unchanged; how each null one is treated is decided by
    // the query.
    Replication_Relationship_Query::Filter filter;
    filter.type = Type;
    filter.syncType = SyncType;
    filter.mode = Mode;
    filter.locality = Locality;
    filter.copyState = CopyState;
    Array<SNIA_Synchronized*> found;
    // Results are gathered into a local array first.
    const std::uint32_t rc = Replication_Relationship_Query(storageOf(self)).run(filter, found);
    return_value.set(rc);
    // Synchronizations is replaced only on code 0. Any other code leaves the caller's array
    // untouched.
    if (rc == 0)
        Synchronizations = found;
    return INVOKE_METHOD_OK;
}

}  // namespace cimple
