// One tiering sub-pool as a composite extent with its RAID level and size.

#include "VELDARO_LayerixSubExtent_Resource.h"

#include <cstdio>

#include "Fixed_Text.h"
#include "Instance_Provider_Frame.h"
#include "Layerix_Extent_Values.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_ValueConv.h"

namespace cimple {

int VELDARO_LayerixSubExtent_Resource::createInstance(VELDARO_LayerixSubExtent*& instance, int tppIndex)
{
    instance = nullptr;
    try {
        // The temporary view lives until the full expression ends, which covers the whole build;
        // an exception while opening it is logged and reported as 1.
        return createInstance(instance, tppIndex, VELDARO_RefTable(_storage.c_str()));
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_LayerixSubExtent_Resource::createInstance(VELDARO_LayerixSubExtent*& instance, int tppIndex,
                                                      const VELDARO_RefTable& table)
{
    instance = nullptr;
    VELDARO_LayerixSubExtent* made = nullptr;
    try {
        // The short-circuit order keeps an out-of-range index away from the table getters; each
        // failing test means no instance (0), not an error.
        if (tppIndex < 0 || tppIndex >= TPP_TABLE_SIZE || table.getTppMemDiskCnt(tppIndex) == 0 ||
            !table.isLayerixSubPool(tppIndex))
            return 0;
        // Values are gathered here and then written into the instance by fill in one step.
        Layerix_Extent_Values v("VELDARO_LayerixSubExtent", "LXSE", "Layerix Sub Extent");
        v.poolNumber = table.getTppPoolNumber(tppIndex);
        v.level = table.getTppRaidLevel(tppIndex);
        v.blocks = table.getTppMaxPoolLbaCount(tppIndex);
        // Pools sit at the index of their number.
        if (table.getTppSMISStatus(v.poolNumber, &v.firstStatus, &v.secondStatus) != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 1;
        }
        // The stripe length follows from the RAID level and the entry's member disk count.
        v.stripeLength = VELDARO_ValueConv::convRaidLevel_TPPToStripeLength(v.level, table.getTppMemDiskCnt(tppIndex));
        Fixed_Text<64> name;  // "Layerix Sub Pool%04d(%s)"
        // For example, pool 5 gives "Layerix Sub Pool0005(<level text>)".
        name.put("Layerix Sub Pool").sdec(v.poolNumber, 4);
        name.put('(').put(VELDARO_ValueConv::convRaidLevelToString(v.level)).put(')');
        v.elementName = name.str();

        // The instance is allocated only after every table read; if fill throws, the catch frees
        // it.
        made = Instance_Provider_Frame::newInstance<VELDARO_LayerixSubExtent>();
        v.fill(*made, _storage);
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

bool VELDARO_LayerixSubExtent_Resource::divide_DeviceID(const char* key, std::uint16_t* poolNumber)
{
    if (!key || !*key || !poolNumber)
        return false;
    int number = 0;
    // For example, "LXSE0005" gives 5; a key with no digits after "LXSE" fails.
    if (std::sscanf(key, "LXSE%04d", &number) != 1)
        return false;
    *poolNumber = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace cimple
