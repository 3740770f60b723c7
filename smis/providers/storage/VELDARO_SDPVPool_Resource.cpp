// One snapshot data pool volume as a pool of its own.

#include "VELDARO_SDPVPool_Resource.h"

#include <cstdio>

#include "Instance_Provider_Frame.h"
#include "Pool_Capacity.h"
#include "RefTable_Text.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

// Opens a view of its own through onOwnView and runs the three-argument overload on it.
int VELDARO_SDPVPool_Resource::createInstance(VELDARO_SDPVPool*& instance, int sluIndex)
{
    instance = nullptr;
    return Instance_Provider_Frame::onOwnView(
        _storage, [&](const VELDARO_RefTable& table) { return createInstance(instance, sluIndex, table); });
}

int VELDARO_SDPVPool_Resource::createInstance(VELDARO_SDPVPool*& instance, int sluIndex,
    const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_SDPVPool* made = nullptr;
    try {
        if (sluIndex < 0 || static_cast<std::uint32_t>(sluIndex) >= table.getSLUMaxCount())
            return 1;
        if ((table.getSluStatus(sluIndex) & 0xFF) == 6 || table.getLuType(sluIndex) != LU_TYPE_SDPV)
            return 0;  // free entry, or another kind of volume
        const std::uint16_t olun = table.getSluOlun(sluIndex);
        // The OLU table is searched by OLUN, so the index found here is used for the status and
        // name reads below.
        const int oluIndex = table.searchOlunFromOluTable(olun);
        if (oluIndex < 0)
            return 0;  // the pool volume's entry is missing
        int status = 0;
        // A failed status read is logged and returns 1; the two skip cases above return 0 and are
        // not logged.
        if (table.getOluSMISStatus(oluIndex, &status) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // The name is copied out of the table before the instance is allocated.
        RefTable_Text name(table.getOLUName(oluIndex));
        made = Instance_Provider_Frame::newInstance<VELDARO_SDPVPool>();
        // setSDPVPool always returns 0, so its result is not checked. RLUN, block count and pool
        // id all come from the SLU entry.
        setSDPVPool(made, table.getSluRlun(sluIndex), olun, status, table.getSlbaCount(sluIndex),
                    table.getSluSDPID(sluIndex), name.c_str());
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

int VELDARO_SDPVPool_Resource::setSDPVPool(VELDARO_SDPVPool* instance, std::uint16_t rlun, std::uint16_t olun,
                                           int status, std::uint64_t blocks, unsigned sdpId, const char* name)
{
    char buf[128];
    // For OLUN 42 and address "A1" this gives "VELDARO:SDPVP00042_A1", the form divide_InstanceID
    // reads back.
    std::snprintf(buf, sizeof buf, "VELDARO:SDPVP%05d_%s", olun, _storage.c_str());
    instance->InstanceID.set(buf);
    instance->Caption.set("SDPV Pool");
    instance->Description.set("SDPV Pool");
    instance->ElementName.set(name ? name : "");
    // buf is reused here. Name and PoolID both get the same text, for example "SDPV00042(SDP03)".
    std::snprintf(buf, sizeof buf, "SDPV%05d(SDP%02u)", olun, sdpId);
    instance->Name.set(buf);
    instance->PoolID.set(buf);
    Array<uint16> operational;
    operational.append(static_cast<uint16>(status));
    instance->OperationalStatus.set(operational);
    instance->Status.set(VELDARO_ValueConv::convOperationalStatusToStatus(status));
    instance->Primordial.set(false);
    instance->TotalManagedSpace.set(Pool_Capacity::bytesOf(blocks));
    // Remaining space is always written as 0, whatever the slice's size.
    instance->RemainingManagedSpace.set(0);
    instance->RLUN.set(rlun);
    instance->SDPID.set(sdpId);
    return 0;
}

// sscanf needs the literal "VELDARO:SDPVP" prefix and reads up to five digits. The "_" and address
// after them are ignored.
bool VELDARO_SDPVPool_Resource::divide_InstanceID(const char* key, std::uint16_t* olun)
{
    if (!key || !*key || !olun)
        return false;
    int number = 0;
    if (std::sscanf(key, "VELDARO:SDPVP%05d", &number) != 1)
        return false;
    *olun = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
