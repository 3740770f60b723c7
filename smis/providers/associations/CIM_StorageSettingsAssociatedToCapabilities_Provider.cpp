// Each predefined storage setting with the capabilities it belongs to: the
// RAID (or, for a thin-pool setting, the thin-provisioning) capabilities of
// its RAID level, as their default, and the primordial capabilities, whose
// default is the RAID1+0 setting.

#include "CIM_StorageSettingsAssociatedToCapabilities_Provider.h"

#include "Association_End.h"
#include "CIM_StorageSettingsAssociatedToCapabilities.h"
#include "Matching_Pair_Walk.h"
#include "Setting_Match.h"
#include "VELDARO_PrimordialStorageCapabilities_Resource.h"
#include "VELDARO_RAIDStorageCapabilities_Resource.h"
#include "VELDARO_StorageSetting_Resource.h"
#include "VELDARO_ThinProvisioningCapabilities_Resource.h"

namespace cimple {

namespace {

using Common = Association_Provider_Frame;
using Associated = CIM_StorageSettingsAssociatedToCapabilities;

// Both ends are copied by copyEnd: by their keys alone while enumerating,
// where the association only writes them as references.
void associate(Association_Map_Frame& frame, const Instance* capabilities, const Instance* setting, bool isDefault)
{
    // Each end is held in an Owned until both copies exist; release then passes both to add, along
    // with a setter that writes DefaultSetting into the new association.
    Owned<Instance> own(frame.copyEnd(capabilities));
    Owned<Instance> copy(frame.copyEnd(setting));
    frame.add<Associated>(own.release(), copy.release(), [&](Associated& a) { a.DefaultSetting.set(isDefault); });
}

// Builds the setting list first and returns true before building any capabilities lists when there
// are no settings. Each setting is then paired twice. The first pair is with the first
// capabilities of its RAID level: from the thin list when isThinSetting holds, else from the RAID
// list, always marked default. The second is with the first primordial capabilities, marked
// default only when isDefaultLevel holds for the setting's RaidLevel. A failed list build returns
// false.
bool settingsWithCapabilities(Association_Map_Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_StorageSetting_Resource settings(frame.storage());
        if (!buildList(settings, &VELDARO_StorageSetting_Resource::createStorageSetting))
            return false;
        // With no settings there is nothing to pair, so none of the three capabilities lists is
        // built.
        if (listedOf(settings).size() == 0)
            return true;
        VELDARO_RAIDStorageCapabilities_Resource raids(frame.storage());
        VELDARO_PrimordialStorageCapabilities_Resource primordials(frame.storage());
        VELDARO_ThinProvisioningCapabilities_Resource thins(frame.storage());
        // The three lists are built in this order, and the first failure stops the rest and
        // returns false.
        if (!buildList(raids, &VELDARO_RAIDStorageCapabilities_Resource::createRAIDStorageCapabilities) ||
            !buildList(primordials, &VELDARO_PrimordialStorageCapabilities_Resource::createPrimordialStorageCapabilities) ||
            !buildList(thins, &VELDARO_ThinProvisioningCapabilities_Resource::createThinProvisioningCapabilities))
            return false;
        // Only the first primordial capabilities is used; when that list is empty it is null and
        // no setting gets a primordial pair.
        const Instance* primordial = firstListed(primordials);
        auto& list = listedOf(settings);
        for (std::size_t k = 0; k < list.size(); ++k) {
            const VELDARO_StorageSetting* setting = list[k];
            // Null list entries are skipped.
            if (!setting)
                continue;
            // The cast gives both branches of the conditional the one type, Instance pointer,
            // since the thin and RAID lists hold different classes.
            const Instance* own =
                Setting_Match::isThinSetting(*setting)
                    ? static_cast<const Instance*>(Matching_Pair_Walk::firstMatch(listedOf(thins), *setting,
                                                                                  Setting_Match::SameRaidLevel()))
                    : Matching_Pair_Walk::firstMatch(listedOf(raids), *setting, Setting_Match::SameRaidLevel());
            // A setting with no capabilities of its RAID level still gets its primordial pair
            // below.
            if (own)
                associate(frame, own, setting, true);
            if (primordial)
                associate(frame, primordial, setting, Setting_Match::isDefaultLevel(setting->RaidLevel));
        }
        return true;
    });
}

}  // namespace

CIM_StorageSettingsAssociatedToCapabilities_Provider::CIM_StorageSettingsAssociatedToCapabilities_Provider()
    : Association_Map_Frame(&Associated::static_meta_class)
{
}

CIM_StorageSettingsAssociatedToCapabilities_Provider::~CIM_StorageSettingsAssociatedToCapabilities_Provider() {}

// Every pair comes from settingsWithCapabilities; its false from a failed list build is passed
// back unchanged.
bool CIM_StorageSettingsAssociatedToCapabilities_Provider::_enumPairs()
{
    return settingsWithCapabilities(*this);
}

}  // namespace cimple
