/*
 * A caller builds one with the class name, short code and caption, sets the fields for its pool,
 * then calls fill on each instance. Because fill is a template, it writes into any extent class
 * that has these property members.
 */
#pragma once
// Fills the properties that the tiering extent and the tiering sub-extent
// share: keys, names, status, size and the RAID level's redundancy values.

#include <cimple/cimple.h>

#include <cstdint>

#include "Fixed_Text.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

struct Layerix_Extent_Values {
    Layerix_Extent_Values(const char* cls, const char* shortCode, const char* text)
        : creationClassName(cls), code(shortCode), caption(text)
    {
    }

    const char* creationClassName;  // "VELDARO_LayerixExtent" ...
    const char* code;               // DeviceID prefix and Name label: "LXE", "LXSE"
    const char* caption;
    String elementName;
    // Used as four decimal digits in DeviceID and four uppercase hex digits in Name. For example,
    // pool 26 gives "LXE0026" and a Name ending "+001A".
    std::uint16_t poolNumber = 0;
    std::uint8_t level = 0;
    std::uint64_t blocks = 0;
    int stripeLength = 0;
    // An OperationalStatus value, also converted into Status and HealthState.
    int firstStatus = 0;
    // Becomes the only element of ExtentStatus.
    int secondStatus = 0;

    template <class Extent>
    void fill(Extent& e, const String& storage) const
    {
        e.SystemCreationClassName.set("VELDARO_StorageComputerSystem");
        e.SystemName.set(storage);
        e.CreationClassName.set(creationClassName);
        Fixed_Text<64> deviceId;  // "%s%04d"
        // The code followed by the pool number as four decimal digits, so code "LXSE" with pool 3
        // gives "LXSE0003".
        e.DeviceID.set(deviceId.put(code).sdec(poolNumber, 4).str());
        e.Caption.set(caption);
        e.Description.set(caption);
        e.ElementName.set(elementName);
        Fixed_Text<64> name;  // "%-8s+%-16s+%04X"
        // "VELDARO" is padded to 8 characters and the code to 16, followed by the hex pool number.
        e.Name.set(name.left("VELDARO", 8).put('+').left(code, 16).put('+').hex(poolNumber, 4, true).str());
        Array<uint16> operational;
        operational.append(static_cast<uint16>(firstStatus));
        e.OperationalStatus.set(operational);
        e.Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(firstStatus));
        e.HealthState.set(static_cast<uint16>(VELDARO_ValueConv::convOperationalStatusToHealthState(firstStatus)));
        Array<uint16> extent;
        extent.append(static_cast<uint16>(secondStatus));
        e.ExtentStatus.set(extent);
        e.DataOrganization.set(2);
        e.Access.set(3);
        e.BlockSize.set(512);
        e.NumberOfBlocks.set(blocks);
        // The whole extent counts as consumable, so both sizes are the same block count.
        e.ConsumableBlocks.set(blocks);
        // The level's row of the RAID level table, looked up once for its four values.
        const int row = VELDARO_ValueConv::getRaidInfoIndex(level);
        e.IsBasedOnUnderlyingRedundancy.set(
            VELDARO_ValueConv::getRaidInfo(row, VELDARO_ValueConv::UNDERLYING_REDUNDANCY) != 0);
        e.SequentialAccess.set(false);
        e.NoSinglePointOfFailure.set(VELDARO_ValueConv::getRaidInfo(row, VELDARO_ValueConv::NO_SINGLE_POINT) != 0);
        e.DataRedundancy.set(
            static_cast<uint16>(VELDARO_ValueConv::getRaidInfo(row, VELDARO_ValueConv::DATA_REDUNDANCY)));
        e.PackageRedundancy.set(
            static_cast<uint16>(VELDARO_ValueConv::getRaidInfo(row, VELDARO_ValueConv::PACKAGE_REDUNDANCY)));
        e.Primordial.set(false);
        e.ExtentStripeLength.set(static_cast<uint64>(static_cast<std::int64_t>(stripeLength)));
        e.IsConcatenated.set(false);
    }
};

}  // namespace cimple
