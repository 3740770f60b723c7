// ExposeDefaultLUs and HideDefaultLUs: volumes added to or removed from the
// LUN mapping of one port, which every host on the port sees.

#include "Controller_Configuration_Request.h"

#include "Method_Reference.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_LUNMappingController_Resource.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {

// Logs the text at SEVERE with this file and line; every rejection below logs through it before
// returning its code.
void severe(const char* text) { SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE, "%s", text); }

}  // namespace

// The steps run in a fixed order: parameter shape, logical ID and port type, device checks,
// default view, then registration with LC_SET. A failed shape check returns its code unchanged,
// while every later result passes through remapExposeDefault.
std::uint32_t Controller_Configuration_Request::ExposeDefaultLUs(SPCList& out)
{
    std::uint32_t rc = checkParameterEPDefault();
    if (rc != RC_OK)
        return rc;
    // setPortType reads the _logicalID that SettingLogicalID sets, and lc is built from _portType,
    // so both must succeed before lc exists.
    rc = SettingLogicalID(true);
    if (rc == RC_OK)
        rc = setPortType(_logicalID);
    if (rc != RC_OK)
        return remapExposeDefault(rc);
    SMISProviderLUNConfiguration lc(_portType, _storageAddress);
    if ((rc = checkParameterOfDeviceEPDefault(lc)) == RC_OK && (rc = SettingDefaultView(lc)) == RC_OK &&
        (rc = std::uint32_t(lc.registLUNMapping(SMISProviderLUNConfiguration::LC_SET))) == RC_OK) {
        // refresh(0) runs only after the mapping is registered, before the paths for out are
        // gathered.
        refresh(0);
        rc = getDefaultSPCObjectPathList(out);
    }
    return remapExposeDefault(rc);
}

std::uint32_t Controller_Configuration_Request::HideDefaultLUs(SPCList& out)
{
    std::uint32_t rc = checkParameterHPDefault();
    if (rc != RC_OK)
        return rc;
    rc = SettingLogicalID(true);
    if (rc == RC_OK)
        rc = setPortType(_logicalID);
    if (rc != RC_OK)
        return remapHideDefault(rc);
    SMISProviderLUNConfiguration lc(_portType, _storageAddress);
    if ((rc = checkParameterOfDeviceHPDefault(lc)) == RC_OK && (rc = removeLUNDefault(lc)) == RC_OK &&
        (rc = std::uint32_t(lc.registLUNMapping(SMISProviderLUNConfiguration::LC_DELETE))) == RC_OK) {
        // Here the paths are gathered before refresh(0), the reverse of the order in
        // ExposeDefaultLUs.
        rc = getDefaultSPCObjectPathList(out);
        refresh(0);
    }
    return remapHideDefault(rc);
}

std::uint32_t Controller_Configuration_Request::checkParameterEPDefault()
{
    // No controller at all is answered with RC_NO_SPC, ahead of the shape checks.
    if (_protocolControllers.size() == 0) {
        severe("SCSI Protocol Controller is already exist");
        return RC_NO_SPC;
    }
    // Needs at least one LU name, one access per name, no target port IDs and exactly one
    // controller; for example, two names with one access give RC_INVALID_PARAMETER.
    if (_luNames.size() == 0 || _luNames.size() != _deviceAccesses.size() || _targetPortIDs.size() != 0 ||
        _protocolControllers.size() != 1) {
        severe("Invalid Parameter");
        return RC_INVALID_PARAMETER;
    }
    return RC_OK;
}

std::uint32_t Controller_Configuration_Request::checkParameterHPDefault()
{
    // Hiding takes no accesses, and an empty controller list falls into RC_INVALID_PARAMETER here
    // rather than RC_NO_SPC.
    if (_luNames.size() == 0 || _targetPortIDs.size() != 0 || _protocolControllers.size() != 1) {
        severe("Invalid Parameter");
        return RC_INVALID_PARAMETER;
    }
    return RC_OK;
}

std::uint32_t Controller_Configuration_Request::checkDefaultClass(const CIM_SCSIProtocolController* spc)
{
    // A null or empty class name is a parameter error, and any other name is RC_PORT_SETTING; only
    // then are the controller's views checked.
    if (spc->CreationClassName.null || spc->CreationClassName.value.size() == 0) {
        severe("Invalid SPC Class");
        return RC_INVALID_PARAMETER;
    }
    if (!(spc->CreationClassName.value == "VELDARO_LUNMappingController")) {
        severe("Invalid Setting");
        return RC_PORT_SETTING;
    }
    return checkViewArray(spc);
}

std::uint32_t Controller_Configuration_Request::checkNamesDefaultView(const CIM_SCSIProtocolController* spc) const
{
    VELDARO_LUNMappingController_Resource views(_storageAddress);
    // The high byte of _logicalID gives the first argument and the low byte the second; for
    // example, 0x0203 gives of(2, 3).
    const CA_Port_Name port = CA_Port_Name::of(std::uint8_t(_logicalID >> 8), std::uint8_t(_logicalID & 0xFF));
    bool named = false;
    // If building the port's views fails, named stays false and the controller is rejected; the
    // loop stops at the first view the controller names.
    if (views.createLUNMappingControllerOn(port) == 0)
        for (std::size_t i = 0; i < views.list().size() && !named; ++i)
            named = Method_Reference::names(spc, views.list()[i]);
    if (!named) {
        severe("Invalid SPC: no such default view");
        return RC_INVALID_PARAMETER;
    }
    return RC_OK;
}

std::uint32_t Controller_Configuration_Request::checkParameterOfDeviceEPDefault(SMISProviderLUNConfiguration& lc)
{
    std::uint32_t rc = RC_OK;
    for (std::size_t i = 0; i < _luNames.size(); ++i) {
        if ((rc = checkLogicalVolumeName(_luNames[i])) != RC_OK)
            return rc;
        if ((rc = checkDeviceNumbersAndAccesses(i)) != RC_OK)
            return rc;
    }
    // The controller is checked only after every LU name passes, and the first failing check's
    // code is returned.
    if ((rc = checkDefaultClass(_protocolControllers[0])) != RC_OK)
        return rc;
    if ((rc = checkPort(lc, _logicalID, true)) != RC_OK)
        return rc;
    return checkNamesDefaultView(_protocolControllers[0]);
}

std::uint32_t Controller_Configuration_Request::checkParameterOfDeviceHPDefault(SMISProviderLUNConfiguration& lc)
{
    std::uint32_t rc = RC_OK;
    for (std::size_t i = 0; i < _luNames.size(); ++i)
        if ((rc = checkLogicalVolumeName(_luNames[i])) != RC_OK)
            return rc;
    // The list is cleared first so that any failed check leaves it empty; it holds the controller
    // only once every check has passed.
    _acceptedSPCList.clear();
    if ((rc = checkDefaultClass(_protocolControllers[0])) != RC_OK)
        return rc;
    if ((rc = checkPort(lc, _logicalID, true)) != RC_OK)
        return rc;
    if ((rc = checkNamesDefaultView(_protocolControllers[0])) != RC_OK)
        return rc;
    _acceptedSPCList.push_back(_protocolControllers[0]);
    return RC_OK;
}

std::uint16_t Controller_Configuration_Request::defaultViewNumber()
{
    // Bits 0-5 of the high byte are shifted left one and ORed with bit 0 of the low byte; 0x0203
    // gives (2<<1)|1 = 5, and 0x4102 gives (1<<1)|0 = 2.
    const std::uint16_t ordinal = std::uint16_t(((_logicalID >> 8) & 0x3F) << 1 | (_logicalID & 1));
    VELDARO_RefTable table(_storageAddress.c_str());
    return table.getLUNMapLUNMappingNumber(ordinal);
}

std::uint32_t Controller_Configuration_Request::SettingDefaultView(SMISProviderLUNConfiguration& lc)
{
    const std::uint16_t number = defaultViewNumber();
    // addZoneInf runs only after the zone is read and assignLUNs succeeds, so a failed assignment
    // adds nothing to lc.
    if (!lc.ReadZoneInf(number, true))
        return RC_INVALID_PARAMETER;
    const std::uint32_t rc = assignLUNs(lc);
    if (rc != RC_OK)
        return rc;
    lc.addZoneInf(number);
    return RC_OK;
}

std::uint32_t Controller_Configuration_Request::removeLUNDefault(SMISProviderLUNConfiguration& lc)
{
    const std::uint16_t number = defaultViewNumber();
    bool removed = false;
    for (std::size_t i = 0; i < _luNames.size(); ++i) {
        std::uint16_t volume = NONE;
        const std::uint32_t rc = getLogicalVolumeNumber(_luNames[i], volume);
        // The first failed lookup returns its code, even after earlier volumes were removed from
        // lc's zone.
        if (rc != RC_OK)
            return rc;
        // Names whose volume is not in the view are passed over, as long as at least one is
        // removed; for example, three names with one of them in the view give RC_OK.
        if (lc.removeLUNFromZone(number, volume, true))
            removed = true;
    }
    if (!removed) {
        severe("Invalid SPC Class");
        return RC_INVALID_LU_NAMES;
    }
    return RC_OK;
}

}  // namespace cimple
