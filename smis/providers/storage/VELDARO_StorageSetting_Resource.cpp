// The storage setting catalogue: JBOD first, then one entry per level of the
// level list. An entry holds a RAID level code in its low four bits and
// THIN_BIT for a thin provisioning setting.

#include "VELDARO_StorageSetting_Resource.h"

#include <cstdint>
#include <utility>

#include "Fixed_Text.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

namespace {

// Sits above the four-bit level code, so entry & 0x0F stays the plain RAID level.
constexpr std::uint8_t THIN_BIT = 0x40;

// With JBOD these eleven entries make the twelve settings. The 0x4_ entries repeat level codes 8,
// 4, 12, 1 and 3 with THIN_BIT set.
constexpr std::uint8_t LEVELS[] = {8, 4, 12, 1, 9, 3, 0x48, 0x44, 0x4C, 0x41, 0x43};

// For name N and storage S the key is "VELDARO:SS_N_TPP_S" when thin and "VELDARO:SS_N_S"
// otherwise. Caption and Description both read N followed by "(Setting)". ThinProvisionedPoolType
// is set only for a thin setting and cleared otherwise.
void setCommon(VELDARO_StorageSetting& s, const String& name, bool thin, const String& storage)
{
    // "VELDARO:SS_" + name (+ "_TPP") + "_" + storage, in a text sized once.
    String id;
    id.reserve(11 + name.size() + 4 + 1 + storage.size());
    id.append("VELDARO:SS_", 11);
    id.append(name.c_str(), name.size());
    if (thin)
        id.append("_TPP", 4);
    id.append("_", 1);
    id.append(storage.c_str(), storage.size());
    s.InstanceID.set(std::move(id));
    Fixed_Text<128> text;  // written on the stack, copied once
    const String caption = text.put(name).put("(Setting)").str();
    s.Caption.set(caption);
    s.Description.set(caption);
    s.ElementName.set(name);
    s.RaidLevel.set(name);
    s.DeltaReservationMax.set(100);
    s.DeltaReservationMin.set(100);
    s.DeltaReservationGoal.set(100);
    s.ChangeableType.set(0);
    if (thin)
        s.ThinProvisionedPoolType.set(VELDARO_StorageSetting_Resource::THIN_POOL_TYPE);
    else
        s.ThinProvisionedPoolType.clear();
    s.ParityLayout.clear();
}

// The same value goes into Max, Min and Goal of each redundancy property, so a setting describes
// one fixed layout.
void setRedundancy(VELDARO_StorageSetting& s, bool noSinglePoint, uint16 data, uint16 package)
{
    s.NoSinglePointOfFailure.set(noSinglePoint);
    s.DataRedundancyMax.set(data);
    s.DataRedundancyMin.set(data);
    s.DataRedundancyGoal.set(data);
    s.PackageRedundancyMax.set(package);
    s.PackageRedundancyMin.set(package);
    s.PackageRedundancyGoal.set(package);
}

}  // namespace

void VELDARO_StorageSetting_Resource::addJbod()
{
    add([&](VELDARO_StorageSetting& s) {
        setCommon(s, String("JBOD"), false, storage());
        // Data redundancy 1, package redundancy 0 and no single-point protection: the same values
        // a multi-part storage volume reports.
        setRedundancy(s, false, 1, 0);
    });
}

void VELDARO_StorageSetting_Resource::addLevel(std::uint8_t entry, const String& name)
{
    // Only the level code feeds the redundancy conversions. The thin bit only picks the key suffix
    // and the pool type, so entries 0x44 and 4 differ only there.
    const std::uint8_t code = entry & 0x0F;
    add([&](VELDARO_StorageSetting& s) {
        setCommon(s, name, (entry & THIN_BIT) != 0, storage());
        setRedundancy(s, VELDARO_ValueConv::convRaidLevelToNoSinglePoint(code) != 0,
                      static_cast<uint16>(VELDARO_ValueConv::convRaidLevelToDataRedundancy(code)),
                      static_cast<uint16>(VELDARO_ValueConv::convRaidLevelToPackageRedundancy(code)));
    });
}

int VELDARO_StorageSetting_Resource::createStorageSetting()
{
    return build(__FILE__, __LINE__, [&](const VELDARO_RefTable&) {
        addJbod();
        for (std::uint8_t entry : LEVELS)
            addLevel(entry, VELDARO_ValueConv::convRaidLevelToString(entry & 0x0F));
    });
}

int VELDARO_StorageSetting_Resource::createStorageSettingFor(const String& level, bool thin)
{
    return build(__FILE__, __LINE__, [&](const VELDARO_RefTable&) {
        // A thin request for JBOD falls through to the level loop, which matches only an entry
        // whose level text equals level.
        if (!thin && level == "JBOD") {
            addJbod();
            return;
        }
        for (std::uint8_t entry : LEVELS) {
            // Entries of the other kind are skipped. The first name match ends the search, and no
            // match leaves the list empty.
            if (((entry & THIN_BIT) != 0) != thin)
                continue;
            const String name = VELDARO_ValueConv::convRaidLevelToString(entry & 0x0F);
            if (name == level) {
                addLevel(entry, name);
                return;
            }
        }
    });
}

}  // namespace cimple
