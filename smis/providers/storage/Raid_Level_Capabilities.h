#pragma once
// Fills a capabilities instance that describes one RAID level (RAID group,
// thin provisioning and tiering sub-pool capabilities): key
// "VELDARO:<code>_<level name>_<storage>", names, and the level's redundancy
// values from the RAID level table.

#include <cimple/cimple.h>

#include <cstdint>

#include "Fixed_Text.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// ElementType of every storage pool capabilities instance.
constexpr uint16 CAPABILITIES_ELEMENT_STORAGE_POOL = 5;

template <class Caps>
void setRaidLevelCapabilities(Caps& c, const char* shortCode, std::uint8_t level, const String& storage)
{
    const String name = VELDARO_ValueConv::convRaidLevelToString(level);
    // The key and the caption are written on the stack and copied once.
    Fixed_Text<256> id;
    c.InstanceID.set(id.put("VELDARO:").put(shortCode).put('_').put(name).put('_').put(storage).str());
    Fixed_Text<128> text;
    const String caption = text.put(name).put("(Capabilities)").str();
    c.Caption.set(caption);
    c.Description.set(caption);
    c.ElementName.set(name);
    c.RaidLevel.set(name);
    c.ElementType.set(CAPABILITIES_ELEMENT_STORAGE_POOL);
    const bool noSinglePoint = VELDARO_ValueConv::convRaidLevelToNoSinglePoint(level) != 0;
    c.NoSinglePointOfFailure.set(noSinglePoint);
    c.NoSinglePointOfFailureDefault.set(noSinglePoint);
    const auto data = static_cast<uint16>(VELDARO_ValueConv::convRaidLevelToDataRedundancy(level));
    c.DataRedundancyMax.set(data);
    c.DataRedundancyMin.set(data);
    c.DataRedundancyDefault.set(data);
    const auto package = static_cast<uint16>(VELDARO_ValueConv::convRaidLevelToPackageRedundancy(level));
    c.PackageRedundancyMax.set(package);
    c.PackageRedundancyMin.set(package);
    c.PackageRedundancyDefault.set(package);
    c.ParityLayoutDefault.clear();
}

}  // namespace cimple
