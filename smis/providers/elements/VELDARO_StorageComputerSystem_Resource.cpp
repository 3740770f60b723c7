// The array itself as a storage computer system.

#include "VELDARO_StorageComputerSystem_Resource.h"

#include "RefTable_Text.h"
#include "SMIS_CMSLib.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// The result holds one or two codes. For example, first 2 with second 3 gives [2, 3], while first
// 2 with second 2 (equal) or 0 (below 1) gives [2] alone.
Array<uint16> VELDARO_StorageComputerSystem_Resource::operationalStatusOf(int first, int second)
{
    Array<uint16> status;
    status.append(static_cast<uint16>(first));
    if (second >= 1 && second != first)
        status.append(static_cast<uint16>(second));
    return status;
}

int VELDARO_StorageComputerSystem_Resource::createStorageComputerSystem()
{
    return build(false);
}

int VELDARO_StorageComputerSystem_Resource::createStorageComputerSystemKeys()
{
    return build(true);
}

int VELDARO_StorageComputerSystem_Resource::build(bool keysAlone)
{
    VELDARO_StorageComputerSystem* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;

        // Both array-wide status codes come from the CMS library, not from the table. They feed
        // OperationalStatus, Status and HealthState.
        int status1 = 0, status2 = 0;
        SMIS_CMSLib cms(_storage);
        // A failed status read fails both builds with 1, logged, before any text is read.
        if (cms.getSysSMISStatus(&status1, &status2) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        RefTable_Text product(table.getSysProductID());
        RefTable_Text serial(table.getSysSerialNumber());
        RefTable_Text manager(table.getSysManagerName());
        RefTable_Text wwn(table.getSysNodeWWN());
        // Any missing text fails the build, including the keys build, even though that build
        // writes none of these texts.
        if (product.missing() || serial.missing() || manager.missing() || wwn.missing()) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        const unsigned int updateCount = table.getTableUpdateCount();
        RefTable_Text friendly(table.getSysFriendlyName());
        if (friendly.missing()) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }

        // With keys alone, only CreationClassName and Name (the array address) are set. The status
        // and texts were still read and checked above, so the same failures apply.
        if (keysAlone) {
            // Every other property of a blank instance is null.
            made = VELDARO_StorageComputerSystem::create(true);
            made->CreationClassName.set("VELDARO_StorageComputerSystem");
            made->Name.set(_storage);
            _list.append(made);
            return 0;
        }
        made = Instance_Provider_Frame::newInstance<VELDARO_StorageComputerSystem>();
        if (setStorageComputerSystem(made, status1, status2, product.str(), serial.str(), friendly.str(), wwn.str(),
                                     updateCount, manager.str()) != 0) {
            destroy(made);
            return 1;
        }
        _list.append(made);
        return 0;
    } catch (...) {
        // Destroys an instance that was made but not yet handed to the list, then reports the
        // failure as 1.
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_StorageComputerSystem_Resource::setStorageComputerSystem(
    VELDARO_StorageComputerSystem* instance, int first, int second, const String& productId,
    const String& serialNumber, const String& friendlyName, const String& nodeWwn, unsigned int updateCount,
    const String& managerName)
{
    instance->Caption.set("Storage Computer System");
    instance->Description.set("Storage Computer System");
    instance->ElementName.set(friendlyName);
    instance->Name.set(_storage);
    instance->NameFormat.set("IP");
    instance->CreationClassName.set("VELDARO_StorageComputerSystem");
    instance->OperationalStatus.set(operationalStatusOf(first, second));
    // Status and HealthState follow the first code alone; the second shows only in
    // OperationalStatus.
    instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(first));
    int health = VELDARO_ValueConv::convOperationalStatusToHealthState(first);
    // A health state of 30 from the conversion is lowered to 25; every other value passes
    // unchanged.
    if (health == 30)
        health = 25;
    instance->HealthState.set(static_cast<uint16>(health));

    Array<String> identifying;
    // OtherIdentifyingInfo and IdentifyingDescriptions are parallel arrays. Entry 0 is "VELDARO_"
    // + product id + "_" + serial, described as the vendor specific name, and entry 1 is the node
    // WWN. For example, product "X1" with serial "123" gives "VELDARO_X1_123".
    identifying.append(concat("VELDARO_", productId, "_", serialNumber));
    identifying.append(nodeWwn);
    instance->OtherIdentifyingInfo.set(identifying);
    Array<String> descriptions;
    descriptions.append("SCSI Vendor Specific Name");
    descriptions.append("Node WWN");
    instance->IdentifyingDescriptions.set(descriptions);
    Array<uint16> dedicated;
    dedicated.append(3);
    dedicated.append(15);
    instance->Dedicated.set(dedicated);
    instance->Contact.set(managerName);
    // ConfigurationID is the table's update count that build read before the friendly name.
    instance->ConfigurationID.set(updateCount);
    return 0;
}

}  // namespace cimple
