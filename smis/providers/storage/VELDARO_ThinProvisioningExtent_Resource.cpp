// One thin provisioning pool's whole capacity as a composite extent.

#include "VELDARO_ThinProvisioningExtent_Resource.h"

#include <cstdio>

#include "Extent_Common.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Opens its own table view through onOwnView and builds on it, for callers that hold no view.
int VELDARO_ThinProvisioningExtent_Resource::createInstance(VELDARO_ThinProvisioningExtent*& instance, int tppIndex)
{
    instance = nullptr;
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createInstance(instance, tppIndex, table); });
}

int VELDARO_ThinProvisioningExtent_Resource::createInstance(VELDARO_ThinProvisioningExtent*& instance, int tppIndex,
    const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_ThinProvisioningExtent* made = nullptr;
    try {
        // An out-of-range index, a pool with no member disks, or one that isLayerixSubPool reports
        // is skipped with 0 and no instance. Only a failed status read or an exception gives 1.
        if (tppIndex < 0 || tppIndex >= TPP_TABLE_SIZE)
            return 0;
        if (table.getTppMemDiskCnt(tppIndex) == 0 || table.isLayerixSubPool(tppIndex))
            return 0;
        const std::uint16_t pool = table.getTppPoolNumber(tppIndex);
        const std::uint8_t level = table.getTppRaidLevel(tppIndex);
        const std::uint64_t blocks = table.getTppMaxPoolLbaCount(tppIndex);
        int first = 0, second = 0;
        // The status pair is looked up by pool number, not by table index.
        if (table.getTppSMISStatus(pool, &first, &second) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // The stripe length depends on both the pool's RAID level and its member disk count.
        const int stripeLength =
            VELDARO_ValueConv::convRaidLevel_TPPToStripeLength(level, table.getTppMemDiskCnt(tppIndex));

        // If filling throws, the catch destroys made; instance receives it only after every
        // property is set.
        made = Instance_Provider_Frame::newInstance<VELDARO_ThinProvisioningExtent>();
        char buf[64];
        made->Caption.set("Thin Provisioning Extent");
        made->Description.set("Thin Provisioning Extent");
        std::snprintf(buf, sizeof buf, "TPP%04d(%s)", pool, VELDARO_ValueConv::convRaidLevelToString(level).c_str());
        made->ElementName.set(buf);
        // For pool 26 this gives "VELDARO +TPP             +001A", and the ElementName above is
        // "TPP0026(" followed by the level text and ")".
        std::snprintf(buf, sizeof buf, "%-8s+%-16s+%04X", "VELDARO", "TPP", pool);
        made->Name.set(buf);
        Extent_Common::setStatusPair(made, first, second);
        // The DeviceID "TPP0026" for pool 26 is what divide_DeviceID parses back and getOne then
        // looks up.
        std::snprintf(buf, sizeof buf, "TPP%04d", pool);
        Extent_Common::setDeviceKeys(made, _storage, "VELDARO_ThinProvisioningExtent", buf);
        made->DataOrganization.set(2);
        made->Access.set(3);
        made->BlockSize.set(512);
        made->NumberOfBlocks.set(blocks);
        made->ConsumableBlocks.set(blocks);
        Extent_Common::setRedundancy(made, level);
        made->SequentialAccess.set(false);
        made->Primordial.set(false);
        made->ExtentStripeLength.set(static_cast<uint64>(static_cast<std::int64_t>(stripeLength)));
        made->IsConcatenated.set(false);
        instance = made;
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        instance = nullptr;
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// False on a null or empty key, a null output, or when no number follows "TPP"; the number is
// narrowed to 16 bits.
bool VELDARO_ThinProvisioningExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* poolNumber)
{
    if (!key || !*key || !poolNumber)
        return false;
    int number = 0;
    if (std::sscanf(key, "TPP%04d", &number) != 1)
        return false;
    *poolNumber = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
