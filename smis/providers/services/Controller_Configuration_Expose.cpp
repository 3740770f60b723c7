// ExposePaths: a new host view on one port, or volumes and hosts added to
// an existing view.

#include "Controller_Configuration_Request.h"

#include "Method_Reference.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_AffinityGroupController_Resource.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {

// Passes the text through a "%s" format, so a '%' in the message is printed as it is and is not
// read as a conversion.
void severe(const char* text) { SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE, "%s", text); }

}  // namespace

// The steps run in a fixed order: check the request, resolve the port and its type, stage the view
// in lc, then send the commands (hosts, group, host affinities). A failed check returns before any
// command is sent. A failed command is taken back before its code is returned. On success, the
// table is refreshed and out receives the references of the views recorded in _modifySPCList.
std::uint32_t Controller_Configuration_Request::ExposePaths(SPCList& out)
{
    // Each step runs only when the one before it returned RC_OK, so the first failing code is the
    // one returned.
    std::uint32_t rc = checkParameterEP();
    if (rc == RC_OK)
        rc = SettingLogicalID(false);
    if (rc == RC_OK)
        rc = setPortType(_logicalID);
    if (rc != RC_OK)
        return rc;
    // lc is built from _portType, which setPortType has just set, so it cannot be built earlier.
    SMISProviderLUNConfiguration lc(_portType, _storageAddress);
    // With no view reference, a new view is made on the single target port. With one reference,
    // that view is extended. checkParameterEP has already held each case to these counts.
    const bool create = _protocolControllers.size() == 0;
    // Every reference, port and volume check runs here, before registHost, the first command this
    // method sends.
    if ((rc = checkParameterOfDeviceEP(lc)) != RC_OK)
        return rc;
    if ((rc = create ? createView(lc) : modifyView(lc)) != RC_OK)
        return rc;
    // No group or affinity has been sent yet, so on this failure only the hosts need to go.
    if ((rc = std::uint32_t(lc.registHost())) != RC_OK) {
        // One command per host, the first refusal ending the run: the hosts
        // the array took before it go again, those the refreshed table shows.
        refresh(0);
        // The first refresh lets lc see which hosts the array took. A failed removal is logged,
        // but the method still returns registHost's own code, not the undo's.
        if (lc.unregistShownCreatedHosts() != 0)
            severe("ExposePaths could not remove the hosts it registered: remove them on the array");
        // The second refresh brings the cached table up to date after the removals.
        refresh(0);
        return rc;
    }
    // From here on a failed command takes back what this call made: the
    // host affinities it set, the group it created or the LUNs it added to
    // an existing one, and the hosts it registered, so that the array is as
    // it was and a retry starts from the same array.
    if ((rc = std::uint32_t(lc.registAffinityGroup(create ? SMISProviderLUNConfiguration::LC_CREATE
                                                          : SMISProviderLUNConfiguration::LC_SET))) != RC_OK) {
        // A new group whose creation answer was lost may stand on the array
        // all the same: it goes too when the refreshed table shows it.
        undoExpose(lc, create ? GROUP_IF_SHOWN : GROUP_KEPT);
        return rc;
    }
    // The group command was accepted by now, so a new group is known to exist (GROUP_MADE). For an
    // existing view, only the LUNs added to it are taken back (GROUP_CHANGED).
    if ((rc = std::uint32_t(lc.registHostAffinity(SMISProviderLUNConfiguration::LC_SET))) != RC_OK) {
        undoExpose(lc, create ? GROUP_MADE : GROUP_CHANGED);
        return rc;
    }
    // The table is refreshed before the references are built, so that they come from the table
    // after the new bindings.
    refresh(0);
    return getSPCObjectPathList(out, true);
}

// Every step is tried even when an earlier one fails, so as much as possible is taken back. Each
// failure is logged SEVERE, and the closing INFORMATION line is written only when no step failed.
// The method returns nothing, so the caller keeps the code of the command that failed.
void Controller_Configuration_Request::undoExpose(SMISProviderLUNConfiguration& lc, GroupUndo group)
{
    bool undone = true;
    // Bindings first: the array keeps a bound group and a bound host.
    if (lc.undoHostAffinities() != 0) {
        undone = false;
        severe("ExposePaths could not release the host affinities it set: release them on the array");
    }
    // This is the zone of the last view recorded by createView or modifyView through
    // AddModifySPCList. When nothing is recorded it is 0, and then the group deletion below is
    // skipped.
    const unsigned zone = _modifySPCList.empty() ? 0u : unsigned(_modifySPCList.back()->zone);
    // The short-circuit makes sure the LUN removal command is sent only for GROUP_CHANGED.
    // GROUP_KEPT leaves the group untouched.
    if (group == GROUP_CHANGED && lc.registAffinityGroup(SMISProviderLUNConfiguration::LC_DELETE) != 0) {
        undone = false;
        SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE,
                                     "ExposePaths could not remove the LUNs it added to affinity group %u: remove "
                                     "them on the array",
                                     zone);
    }
    if ((group == GROUP_MADE || group == GROUP_IF_SHOWN) && !_modifySPCList.empty()) {
        // With GROUP_MADE the creation was accepted, so no lookup is needed. With GROUP_IF_SHOWN
        // the answer was lost, so the group is deleted only when the refreshed affinity table has
        // an entry for the zone (index 0 or above).
        bool shown = group == GROUP_MADE;
        if (!shown) {
            refresh(0);
            VELDARO_RefTable table(_storageAddress.c_str());
            shown = table.searchAffinityNumberFromAffinityTable(std::uint16_t(zone)) >= 0;
        }
        if (shown && lc.deleteZoneInf(0, std::uint16_t(zone)) != 0) {
            undone = false;
            SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE,
                                         "ExposePaths could not delete affinity group %u it created: delete it on "
                                         "the array",
                                         zone);
        }
    }
    // Hosts are removed last, after their bindings and the group are gone.
    if (lc.unregistCreatedHosts() != 0) {
        undone = false;
        severe("ExposePaths could not remove the hosts it registered: remove them on the array");
    }
    // The recorded views are dropped, so pendingViews() reports 0 after an undo.
    _modifySPCList.clear();
    // Refreshes the cache so it shows the array after the undo.
    refresh(0);
    if (undone)
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "ExposePaths took back what it made");
}

// A new view needs at least one LU name, at least one initiator, exactly one target port, and one
// device access per LU name. An existing view needs exactly one reference and no target port. Its
// LU names may be absent, but if any are given each needs an access, so 2 names with 1 access give
// 5. An existing view may also be given no initiators.
std::uint32_t Controller_Configuration_Request::checkParameterEP()
{
    bool ok;
    if (_protocolControllers.size() == 0) {
        ok = _luNames.size() > 0 && _initiatorPortIDs.size() > 0 && _targetPortIDs.size() == 1 &&
             _luNames.size() == _deviceAccesses.size();
    } else {
        ok = (_luNames.size() == 0 || _luNames.size() == _deviceAccesses.size()) && _targetPortIDs.size() == 0 &&
             _protocolControllers.size() == 1;
    }
    // One initiator named twice would be refused by the array only after
    // the group is made.
    if (!ok || namesAnInitiatorTwice()) {
        severe("Invalid Parameter");
        return RC_INVALID_PARAMETER;
    }
    return RC_OK;
}

std::uint32_t Controller_Configuration_Request::checkHostViewClass(const CIM_SCSIProtocolController* spc)
{
    // A null or empty class name is a parameter error (5). Only a non-empty name of another class
    // gives 0x8021.
    if (spc->CreationClassName.null || spc->CreationClassName.value.size() == 0) {
        severe("Invalid SPC Class");
        return RC_INVALID_PARAMETER;
    }
    if (!(spc->CreationClassName.value == "VELDARO_AffinityGroupController")) {
        severe("Invalid Setting");
        return RC_PORT_SETTING;
    }
    return checkViewArray(spc);
}

std::uint32_t Controller_Configuration_Request::checkViewArray(const CIM_SCSIProtocolController* spc) const
{
    if (!Method_Reference::servedNameSpace(spc) || spc->SystemName.null ||
        !(spc->SystemName.value == _storageAddress)) {
        severe("Invalid SPC");
        return RC_INVALID_PARAMETER;
    }
    return RC_OK;
}

std::uint32_t Controller_Configuration_Request::checkNamesHostView(const CIM_SCSIProtocolController* spc,
                                                                   int affinityEntry) const
{
    std::uint16_t cm = 0, ca = 0, port = 0;
    // The view stays null when DeviceID is null, when divide_DeviceID rejects it, or when
    // createInstance makes nothing. In each of these cases the reference counts as naming no view.
    VELDARO_AffinityGroupController* view = nullptr;
    if (!spc->DeviceID.null &&
        VELDARO_AffinityGroupController_Resource::divide_DeviceID(spc->DeviceID.value.c_str(), nullptr, &cm, &ca,
                                                                  &port))
        VELDARO_AffinityGroupController_Resource(_storageAddress).createInstance(view, affinityEntry, cm, ca, port);
    const bool named = view && Method_Reference::names(spc, view);
    // The temporary instance is released before either return.
    if (view)
        destroy(view);
    if (!named) {
        severe("Invalid SPC: no such view");
        return RC_INVALID_PARAMETER;
    }
    return RC_OK;
}

// Returns the first failing check. Every LU name is checked with its device number and access,
// then every target port. Only for an existing view are the reference, its group and each of its
// ports checked as well.
std::uint32_t Controller_Configuration_Request::checkParameterOfDeviceEP(SMISProviderLUNConfiguration& lc)
{
    for (std::size_t i = 0; i < _luNames.size(); ++i) {
        std::uint32_t rc = checkLogicalVolumeName(_luNames[i]);
        if (rc == RC_OK)
            rc = checkDeviceNumbersAndAccesses(i);
        if (rc != RC_OK)
            return rc;
    }
    for (std::size_t i = 0; i < _targetPortIDs.size(); ++i) {
        const std::uint16_t id = getLogicalID(_targetPortIDs[i]);
        // NONE (0xFFFF) means the port ID text matched no port.
        if (id == NONE) {
            severe("Invalid TargetPortID");
            return RC_INVALID_TARGET;
        }
        if (!lc.isFCCASettingOfCAPort(id)) {
            severe("Err:Not FC-CA");
            return RC_PORT_SETTING;
        }
        if (!lc.isHostZone(id)) {
            severe("Invalid Setting");
            return RC_PORT_SETTING;
        }
    }
    if (_protocolControllers.size() == 0)
        return RC_OK;
    const CIM_SCSIProtocolController* spc = _protocolControllers[0];
    std::uint32_t rc = checkHostViewClass(spc);
    if (rc != RC_OK)
        return rc;
    const std::uint16_t zone = getZoneNumberFromSPC(spc);
    if (zone == NONE)
        return RC_INTERNAL;
    // The group must accept changes only when volumes are added to it. A request that adds only
    // hosts skips this check.
    if (_luNames.size() > 0 && !lc.isModifyZone(zone)) {
        severe("Unsupport Affinity");
        return RC_UNSUPPORTED_AFFINITY;
    }
    int entry = -1;
    {
        VELDARO_RefTable table(_storageAddress.c_str());
        entry = table.searchAffinityNumberFromAffinityTable(zone);
        // An entry with a zero definition is refused just as a missing entry is.
        if (entry < 0 || table.getAffinityDefinition(entry) == 0) {
            severe("Not found Affinity");
            return RC_INTERNAL;
        }
    }
    if ((rc = checkNamesHostView(spc, entry)) != RC_OK)
        return rc;
    std::vector<std::uint16_t> ids;
    if ((rc = getLogicalIDListFromSPC(spc, ids)) != RC_OK)
        return rc;
    // Each port the view is bound on must pass checkPort, not only the first.
    for (std::uint16_t id : ids)
        if ((rc = checkPort(lc, id, false)) != RC_OK)
            return rc;
    return RC_OK;
}

// LUNs are assigned first, then the first unused zone number becomes the new group; for example,
// unused = {3, 7} gives group 3. Each initiator is then mapped to that group on the single target
// port. The view is recorded for the answer and for undoExpose.
std::uint32_t Controller_Configuration_Request::createView(SMISProviderLUNConfiguration& lc)
{
    std::uint32_t rc = assignLUNs(lc);
    if (rc != RC_OK)
        return rc;
    if (lc.getWWPNList() != 0)
        return RC_FAILED;
    Array<std::uint16_t> unused;
    if (!lc.getUnusedZoneNumList(unused)) {
        severe("Invalid TargetPortID");
        return RC_INVALID_TARGET;
    }
    // A successful call with no free zone means every group number is in use.
    if (unused.size() == 0) {
        severe("Max Affinity");
        return RC_MAX_AFFINITY;
    }
    const std::uint16_t zone = unused[0];
    lc.addZoneInf(zone);
    // checkParameterEP guarantees exactly one target port here, and checkParameterOfDeviceEP has
    // already resolved it.
    const std::uint16_t id = getLogicalID(_targetPortIDs[0]);
    if (id == NONE) {
        severe("Invalid TargetPortID");
        return RC_INVALID_TARGET;
    }
    Array<String> ports;
    ports.append(_targetPortIDs[0]);
    if (lc.getHostZoneList(id) != 0)
        return RC_FAILED;
    for (std::size_t i = 0; i < _initiatorPortIDs.size(); ++i) {
        if (!lc.checkHostType(_initiatorPortIDs[i])) {
            severe("Invalid InitiatorPortIDs");
            return RC_INVALID_PARAMETER;
        }
        const int host = lc.getHostNumber(_initiatorPortIDs[i], true, nullptr);
        if (host < 0) {
            severe("Max WWN");
            return RC_MAX_WWN;
        }
        // Unlike modifyView, a host already on the port fails the whole call here instead of being
        // skipped.
        if (lc.isDuplicateHost(id, std::uint16_t(host))) {
            severe("Already exposed");
            return RC_ALREADY_EXPOSED;
        }
        // The limit is checked before adding a host, so a count already equal to the maximum is
        // refused. For example, with a maximum of 4 and a count of 4, the call returns 0x8005.
        if (lc.GetHostAffinityCount() >= SMISProviderLUNConfiguration::getMaxSizeOfHostPerPort()) {
            severe("Max Affinity");
            return RC_MAX_HOST_AFFINITY;
        }
        lc.addHostMappingToHostList(std::uint16_t(host), zone);
        lc.addHostMappingToTargetList(std::uint16_t(host), zone);
    }
    lc.addHostZoneList(id);
    if (AddModifySPCList(zone, ports) != 0)
        return RC_INVALID_TARGET;
    return RC_OK;
}

// Each initiator is tried on every port of the view. It is added wherever it is missing and
// skipped where it already is. If it is present on every port, the call returns 0x1005. For
// example, on a view with ports A and B, an initiator on A only is added on B, while one on both
// is refused.
std::uint32_t Controller_Configuration_Request::modifyView(SMISProviderLUNConfiguration& lc)
{
    const CIM_SCSIProtocolController* spc = _protocolControllers[0];
    const std::uint16_t zone = getZoneNumberFromSPC(spc);
    if (zone == NONE)
        return RC_INTERNAL;
    std::uint32_t rc = RC_OK;
    if (_luNames.size() > 0) {
        if (!lc.ReadZoneInf(zone, false))
            return RC_INVALID_PARAMETER;
        if ((rc = assignLUNs(lc)) != RC_OK)
            return rc;
        lc.addZoneInf(zone);
    }
    std::vector<std::uint16_t> ids;
    if ((rc = getLogicalIDListFromSPC(spc, ids)) != RC_OK)
        return rc;
    for (std::size_t i = 0; i < _initiatorPortIDs.size(); ++i) {
        bool added = false;
        for (std::uint16_t id : ids) {
            // A non-negative index means lc already holds this port's list, which is loaded.
            // Otherwise the working list is cleared and filled from the array.
            const int found = lc.SearchHostAffinity(id);
            if (found >= 0) {
                lc.LoadHostAffinity(found);
            } else {
                lc.ClearHostAffinityInfo();
                if (lc.getHostZoneList(id) != 0) {
                    severe("Invalid LogicalID");
                    return RC_INTERNAL;
                }
            }
            // From here on, each way out of the port's turn (error, skip or success) first calls
            // addHostZoneList(id), so the port's list is put back in lc.
            if (!lc.checkHostType(_initiatorPortIDs[i])) {
                lc.addHostZoneList(id);
                severe("Invalid InitiatorPortIDs");
                return RC_INVALID_PARAMETER;
            }
            const int host = lc.getHostNumber(_initiatorPortIDs[i], true, nullptr);
            if (host < 0) {
                lc.addHostZoneList(id);
                severe("Max WWN");
                return RC_MAX_WWN;
            }
            if (lc.isDuplicateHost(id, std::uint16_t(host))) {
                lc.addHostZoneList(id);
                continue;
            }
            if (lc.GetHostAffinityCount() >= SMISProviderLUNConfiguration::getMaxSizeOfHostPerPort()) {
                lc.addHostZoneList(id);
                severe("Max Affinity");
                return RC_MAX_HOST_AFFINITY;
            }
            lc.addHostMappingToHostList(std::uint16_t(host), zone);
            lc.addHostMappingToTargetList(std::uint16_t(host), zone);
            lc.addHostZoneList(id);
            added = true;
        }
        // added is true when the initiator was mapped on at least one port of the view.
        if (!added) {
            severe("Already exposed");
            return RC_ALREADY_EXPOSED;
        }
    }
    // The ports come from the view itself, because an existing view's request carries no target
    // port IDs.
    Array<String> ports;
    if ((rc = getTargetPortIDSetFromSPC(spc, ports)) != RC_OK)
        return rc;
    if (AddModifySPCList(zone, ports) != 0)
        return RC_INVALID_TARGET;
    return RC_OK;
}

}  // namespace cimple
