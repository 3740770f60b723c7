#pragma once
// What a controller module's firmware identity shows, in either class that
// presents it (the module's own, or the storage system's): the same texts,
// status and classification, with the class's own prefix in InstanceID
// ("VELDARO:CMSI", "VELDARO:SCSSI").

#include "Fixed_Text.h"
#include "String_Ops.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// The key (InstanceID) and the CMSlotNumber the associations pair by: all an
// identity written only as a reference carries.
template <class Model>
void fillControllerFirmwareKeys(Model& made, unsigned cm, const char* idPrefix, const String& storage)
{
    Fixed_Text<128> id;  // "<prefix>%02u_"
    id.put(idPrefix).dec(cm, 2).put('_');
    made.InstanceID.set(concat(id.c_str(), storage));
    made.CMSlotNumber.set(cm);
}

template <class Model, class Version>
void fillControllerFirmware(Model& made, unsigned cm, const char* idPrefix, const String& storage,
                            const Version& version, int status)
{
    made.Caption.set("Controller FW");
    made.Description.set("Controller FW");
    Fixed_Text<128> name;  // "Controller FW - CM%02u"
    name.put("Controller FW - CM").dec(cm, 2);
    made.ElementName.set(name.str());
    fillControllerFirmwareKeys(made, cm, idPrefix, storage);
    Array<uint16> operational;
    operational.append(static_cast<uint16>(status));
    made.OperationalStatus.set(operational);
    made.Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
    made.VersionString.set(version);
    made.Manufacturer.set("VELDARO");
    Array<uint16> classifications;
    classifications.append(10);
    made.Classifications.set(classifications);
}

}  // namespace cimple
