// Lookups, predicates and lists of the table view.

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "VELDARO_RefTable.h"
#include "VELDARO_TableIndex.h"

namespace cimple {

namespace {

// Marks an empty slot or an absent number. Lookups never search for it, and the lists and sums
// skip any slot that holds it.
constexpr std::uint16_t NONE16 = 0xFFFF;
// Slots of the entries' fixed arrays.
constexpr int OLU_SLUN_SLOTS = 20;
// getSlunListWithRlu walks at most 256 SLUN slots of an RLU entry, while getTotalLbaCount walks
// only the first 255.
constexpr int RLU_SLUN_SLOTS = 256;
constexpr int RLU_TOTAL_LBA_SLOTS = 255;
constexpr int RLU_DLUN_SLOTS = 16;
constexpr int DLU_USEPLU_SLOTS = 16;
constexpr int MAP_HOST_SLOTS = 256;
constexpr int LXRP_SUBPOOL_SLOTS = static_cast<int>(CMT_LXRP_SUBPOOLS);

// The sign is checked before the cast, so i = -1 is out of range and never turns into a huge
// size_t that would pass the compare.
bool inRange(int i, std::size_t count)
{
    return i >= 0 && static_cast<std::size_t>(i) < count;
}

// Bounds a count read from the table by the slots the entry really has: an OLU that claims 25 SLUs
// with 20 slots gives 20. A negative count passes through, and loops of the form k < count then
// run zero times.
int clampCount(int count, int slots)
{
    return count > slots ? slots : count;
}

}  // namespace

// The index is kept in _index across calls on this view and rebuilt only when it was built for
// another image or block, as after resetCMTAddr binds a newer image. With no image bound it gives
// null, so every index-based lookup answers -1, an empty list or null.
const VELDARO_TableIndex* VELDARO_RefTable::_lookupIndex() const
{
    if (!_image)
        return nullptr;
    if (!_index || !_index->isFor(_image, _block.get()))
        _index = VELDARO_TableIndex::of(_image, _block);
    return _index.get();
}

// ---- lookups ----

int VELDARO_RefTable::searchOlunFromOluTable(std::uint16_t olun) const
{
    // -1 both when the OLUN is absent and when the view has no image.
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? x->olu(olun) : -1;
}

int VELDARO_RefTable::searchSlunFromSluTable(std::uint16_t slun) const
{
    // An empty slot is never looked up: chained lookups such as searchLunByLuTypeFromSluTable end
    // here with -1 when the OLU or MLU holds no SLUN.
    if (slun == NONE16)
        return -1;
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? x->slu(slun) : -1;
}

int VELDARO_RefTable::searchMlunFromMluTable(std::uint16_t mlun) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? x->mlu(mlun) : -1;
}

int VELDARO_RefTable::searchRlunFromRluTable(std::uint16_t rlun) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? x->rlu(rlun) : -1;
}

int VELDARO_RefTable::searchDlunFromDluTable(std::uint16_t dlun) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? x->dlu(dlun) : -1;
}

int VELDARO_RefTable::searchCMModuleIdFromCMTable(std::uint8_t moduleId) const
{
    const cnfg_config_mgmt_table& img = _img();
    // Only entries with a non-zero status count, so a cleared entry whose module id happens to
    // match is skipped; the first live match wins.
    for (std::size_t i = 0; i < img.count(CMT_Table::CM); ++i)
        if (img.CM(i).ModuleId() == moduleId && img.CM(i).Status() != 0)
            return static_cast<int>(i);
    return -1;
}

// The first argument is ignored, and unlike searchCMModuleIdFromCMTable any status matches, so the
// first entry with the module id is returned even when its status is 0.
int VELDARO_RefTable::searchMIDAndMIDFromCMCPUTable(std::uint8_t, std::uint8_t moduleId) const
{
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::CM); ++i)
        if (img.CM(i).ModuleId() == moduleId)
            return static_cast<int>(i);
    return -1;
}

int VELDARO_RefTable::searchCAModuleIdFromCATable(std::uint8_t moduleId) const
{
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::CA); ++i)
        if (img.CA(i).ModuleId() == moduleId && img.CA(i).Status() != 0)
            return static_cast<int>(i);
    return -1;
}

int VELDARO_RefTable::searchCAPortNoFromPortTable(int caIndex, std::uint8_t portNo) const
{
    // The CA index bounds the CAPort read; the answer is a port index within that CA, not a global
    // one.
    if (!inRange(caIndex, getCAMaxCount()))
        return -1;
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t p = 0; p < getCAPortMaxCount(); ++p) {
        const CMT_CAPort port = img.CAPort(_ix(caIndex), p);
        if (port.PortNo() == portNo && port.Status() != 0)
            return static_cast<int>(p);
    }
    return -1;
}

int VELDARO_RefTable::searchCAModuleIdAndCAPortNoFromMapTable(std::uint8_t moduleId, std::uint8_t portNo) const
{
    // The allocation check depends only on the pair, so the first entry
    // holding the pair is the answer when the pair passes it.
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::Map); ++i) {
        const CMT_Map e = img.Map(i);
        if (mapEntryHoldsPort(e.CAModuleID(), e.CAPortNo(), moduleId, portNo))
            return checkPortAllocate(moduleId, portNo) ? static_cast<int>(i) : -1;
    }
    return -1;
}

int VELDARO_RefTable::searchLUNMappingNumberFromLUNMappingTable(std::uint16_t number) const
{
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::LUNMap); ++i)
        if (img.LUNMap(i).LUNMappingNumber() == number)
            return static_cast<int>(i);
    return -1;
}

int VELDARO_RefTable::searchAffinityNumberFromAffinityTable(std::uint16_t groupNumber) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? x->affinity(groupNumber) : -1;
}

int VELDARO_RefTable::searchPlunFromDiskTable(std::uint16_t plun) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? x->disk(plun) : -1;
}

int VELDARO_RefTable::searchPSUNoFromCPSUTable(std::uint8_t psuNo) const
{
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::CPSU); ++i) {
        const CMT_Unit e = img.CPSU(i);
        // The PSU number sits in bits 8 to 15 of ItemId: ItemId 0x0302 matches psuNo 3.
        if (((e.ItemId() >> 8) & 0xFF) == psuNo && e.Status() != 0)
            return static_cast<int>(i);
    }
    return -1;
}

int VELDARO_RefTable::searchDeIdAndPSUNoFromDPSUTable(std::uint8_t deId, std::uint8_t psuNo) const
{
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::DPSU); ++i) {
        const CMT_DPSU e = img.DPSU(i);
        // The enclosure id is the high byte and the PSU number the low byte: ItemId 0x0102 matches
        // deId 1 and psuNo 2.
        if (((e.ItemId() >> 8) & 0xFF) == deId && (e.ItemId() & 0xFF) == psuNo && e.Status() != 0)
            return static_cast<int>(i);
    }
    return -1;
}

int VELDARO_RefTable::searchDeIdAndEXPNoFromEXPTable(std::uint8_t deId, std::uint8_t expNo) const
{
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::EXP); ++i) {
        const CMT_EXP e = img.EXP(i);
        if (((e.ItemId() >> 8) & 0xFF) == deId && (e.ItemId() & 0xFF) == expNo && e.Status() != 0)
            return static_cast<int>(i);
    }
    return -1;
}

int VELDARO_RefTable::searchDeIdFromDETable(std::uint8_t deId) const
{
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::DE); ++i)
        if (img.DE(i).DeId() == deId && img.DE(i).Status() != 0)
            return static_cast<int>(i);
    return -1;
}

int VELDARO_RefTable::searchPoolNoFromTppTable(std::uint16_t poolNo) const
{
    // Tiering pools look their sub-pools up by number, several per pool.
    if (const VELDARO_TableIndex* x = _lookupIndex())
        return x->thinPool(poolNo);
    // Reached only when _lookupIndex gives null, that is with no image bound, so this scan reads
    // the empty image.
    const cnfg_config_mgmt_table& img = _img();
    for (std::size_t i = 0; i < img.count(CMT_Table::TPP); ++i)
        if (img.TPP(i).MemDiskCnt() != 0 && img.TPP(i).PoolNumber() == poolNo)
            return static_cast<int>(i);
    return -1;
}

int VELDARO_RefTable::searchPoolNoFromLxrpTable(std::uint16_t poolNo) const
{
    const cnfg_config_mgmt_table& img = _img();
    // Entries whose ValidFlag is 0 are skipped, so a stale pool number in a freed entry never
    // matches.
    for (std::size_t i = 0; i < img.count(CMT_Table::LXRP); ++i)
        if (img.LXRP(i).ValidFlag() != 0 && img.LXRP(i).PoolNumber() == poolNo)
            return static_cast<int>(i);
    return -1;
}

int VELDARO_RefTable::searchRlunameFromRluNameTable(const char* name) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    // A null name answers -1 without touching the index.
    return x && name ? x->rluName(name) : -1;
}

int VELDARO_RefTable::searchOlunameFromOluNameTable(const char* name) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x && name ? x->oluName(name) : -1;
}

int VELDARO_RefTable::searchHostNameFromHostTable(const char* name) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    // With no hosts of either kind the index is not asked at all.
    if (!x || !name || (getHostCount() == 0 && getiSCSIHostCount() == 0))
        return -1;
    return x->hostName(name);
}

int VELDARO_RefTable::searchHostNameFromHostTable(const char* id, int& idType, const char* address) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!x || !id)
        return -1;
    // The index exists only when an image is bound, so this dereference follows the check on x.
    const cnfg_config_mgmt_table& img = *_image;
    if (getHostCount() != 0) {
        // WWN hosts are searched first, so an id that names both a WWN host and an iSCSI host
        // resolves to the WWN host.
        const int i = x->hostWWN(id);
        if (i >= 0) {
            // idType becomes 6 for a host of type 2 and 2 for any other type.
            idType = img.Host(_ix(i)).Type() == 2 ? 6 : 2;  // type 2: SAS address
            return i;
        }
    }
    if (getiSCSIHostCount() != 0) {
        if (const std::vector<int>* hosts = x->iscsiHosts(id)) {
            for (int i : *hosts) {
                if (address) {
                    const auto a = img.iSCSIHost(_ix(i)).iSCSIIPAddress();
                    char text[16];
                    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
                    if (std::strcmp(text, address) != 0)
                        continue;
                }
                idType = 5;
                return i;
            }
        }
    }
    return -1;
}

int VELDARO_RefTable::searchLunByLuTypeFromSluTable(std::uint8_t luType, std::uint16_t number) const
{
    // Types 1, 3, 4, 7, 9, 11 and 13 go through the OLU's first SLUN, type 2 through the MLU's
    // SLUN, and type 8 takes the number as a SLUN itself.
    switch (luType) {
    case 1: case 3: case 4: case 7: case 9: case 11: case 13: {
        const int o = searchOlunFromOluTable(number);
        return o < 0 ? -1 : searchSlunFromSluTable(getOluSlun(o, 0));
    }
    case 2: {
        const int m = searchMlunFromMluTable(number);
        return m < 0 ? -1 : searchSlunFromSluTable(getMluSlun(m));
    }
    case 8:
        return searchSlunFromSluTable(number);
    default:
        return -1;
    }
}

int VELDARO_RefTable::searchCopyLunFromSluTable(std::uint8_t kind, std::uint16_t number) const
{
    // Kind 0 resolves through the MLU table and kind 1 through the OLU's first SLUN; any other
    // kind answers -1.
    if (kind == 0) {
        const int m = searchMlunFromMluTable(number);
        return m < 0 ? -1 : searchSlunFromSluTable(getMluSlun(m));
    }
    if (kind == 1) {
        const int o = searchOlunFromOluTable(number);
        return o < 0 ? -1 : searchSlunFromSluTable(getOluSlun(o, 0));
    }
    return -1;
}

// ---- predicates ----

bool VELDARO_RefTable::checkPortAllocate(std::uint8_t moduleId, std::uint8_t portNo) const
{
    // The chain is CA by module id, then the port number within that CA, then the port's RA mode.
    // A missing CA or port means not allocatable.
    const int ca = searchCAModuleIdFromCATable(moduleId);
    if (ca < 0)
        return false;
    const int port = searchCAPortNoFromPortTable(ca, portNo);
    if (port < 0)
        return false;
    const std::uint8_t ra = getCAPortRAMode(ca, port);
    return ra == 0 || ra == 4;
}

bool VELDARO_RefTable::IsLUNMappingController_Default(int caIndex, int portIndex) const
{
    if (!inRange(caIndex, getCAMaxCount()) || !inRange(portIndex, getCAPortMaxCount()))
        return false;
    const std::uint8_t ra = getCAPortRAMode(caIndex, portIndex);
    // All three must hold: a live port, a security mode other than 128, and RA mode 0 or 4, the
    // same modes checkPortAllocate accepts.
    return getCAPortStatus(caIndex, portIndex) != 0 && getCAPortSecurityMode(caIndex, portIndex) != 128 &&
           (ra == 0 || ra == 4);
}

bool VELDARO_RefTable::isSetToMapTable(int mapIndex, int affinityGroup, int hostIndex) const
{
    if (!inRange(mapIndex, _img().count(CMT_Table::Map)))
        return false;
    const CMT_Map e = _img().Map(_ix(mapIndex));
    for (std::size_t s = 0; s < MAP_HOST_SLOTS; ++s) {
        if (e.AffinityTableNo(s) != affinityGroup)
            continue;
        // hostIndex equal to NONE16 (65535) is a wildcard: any slot of the affinity group counts.
        // Otherwise the slot must also name that host. All 256 slots are scanned.
        if (hostIndex == NONE16 || e.HostWWNTableNo(s) == hostIndex)
            return true;
    }
    return false;
}

bool VELDARO_RefTable::checkPluInUse(std::uint16_t dlun, std::uint16_t plun) const
{
    if (dlun == NONE16 || plun == NONE16)
        return false;
    const int d = searchDlunFromDluTable(dlun);
    if (d < 0)
        return false;
    // All 16 slots are read; the first slot holding the PLUN answers true.
    for (int s = 0; s < DLU_USEPLU_SLOTS; ++s)
        if (getDluUsePlu(d, s) == plun)
            return true;
    return false;
}

bool VELDARO_RefTable::isSupportLUType(int sluIndex) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    // Out-of-range or image-less indexes answer false. This set and checkSupportLUType's set are
    // not complements: type 3 is false here and true there.
    if (!x || !inRange(sluIndex, x->sluCount()))
        return false;
    switch (getLuType(sluIndex)) {
    case 2: case 3: case 8: case 9: case 10:
        return false;
    default:
        return true;
    }
}

bool VELDARO_RefTable::checkSupportLUType(int sluIndex) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!x || !inRange(sluIndex, x->sluCount()))
        return false;
    switch (getLuType(sluIndex)) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 9: case 13:
        return true;
    default:
        return false;
    }
}

bool VELDARO_RefTable::isConcatenatedLogicalVolume(int oluIndex) const
{
    // Bounds on oluIndex are left to getOluSluCount.
    return getOluSluCount(oluIndex) > 1;
}

bool VELDARO_RefTable::isLayerixSubPool(int tppIndex) const
{
    // True only for a TPP in range whose LXRP number is not 255.
    return inRange(tppIndex, _img().count(CMT_Table::TPP)) && getTppLxrpNumber(tppIndex) != 255;
}

bool VELDARO_RefTable::isThinproPoolInRluMode(int rluIndex) const
{
    const std::uint8_t mode = getRluMode(rluIndex);
    // Both forms need bit 0x01; bit 0x20 tells them apart. Mode 0x01 is a thin pool here, and 0x21
    // is a sub-pool in isLayerixSubPoolInRluMode.
    return (mode & 0x01) && !(mode & 0x20);
}

bool VELDARO_RefTable::isLayerixSubPoolInRluMode(int rluIndex) const
{
    const std::uint8_t mode = getRluMode(rluIndex);
    return (mode & 0x01) && (mode & 0x20);
}

bool VELDARO_RefTable::isValidLUName(const char* text)
{
    if (!text)
        return false;
    // A null text is invalid. An empty text is valid, since it holds none of the listed
    // characters.
    return std::strpbrk(text, "\"$&'%\\<>?,") == nullptr;
}

std::uint16_t VELDARO_RefTable::getMaskCAType(int caIndex) const
{
    const std::uint16_t type = getCAType(caIndex);
    // Type 0 maps to 0xFFFF; any other type keeps only its top four bits: 0x2345 gives 0x2000.
    return type == 0 ? 0xFFFF : static_cast<std::uint16_t>(type & 0xF000);
}

std::uint16_t VELDARO_RefTable::getMaskCARealType(int caIndex) const
{
    const std::uint16_t type = getCARealType(caIndex);
    return type == 0 ? 0xFFFF : static_cast<std::uint16_t>(type & 0xF000);
}

// ---- lists and sums ----

int VELDARO_RefTable::getRluIndexListInThinPro(int tppIndex, Array<int>& list) const
{
    // The list is cleared first, so every failure leaves it empty and returns 0; on success the
    // result is its size.
    list.clear();
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!x || !inRange(tppIndex, _img().count(CMT_Table::TPP)))
        return 0;
    // Members are keyed by the TPP's pool number, not by its index.
    if (const std::vector<int>* members = x->thinProMembers(getTppPoolNumber(tppIndex)))
        for (int i : *members)
            list.append(i);
    return static_cast<int>(list.size());
}

int VELDARO_RefTable::getRluIndexListInLayerixSubPool(int tppIndex, Array<int>& list) const
{
    list.clear();
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!x || !inRange(tppIndex, _img().count(CMT_Table::TPP)))
        return 0;
    if (const std::vector<int>* members = x->subPoolMembers(getTppPoolNumber(tppIndex)))
        for (int i : *members)
            list.append(i);
    return static_cast<int>(list.size());
}

int VELDARO_RefTable::getSlunListWithRlu(std::uint16_t rlun, Array<std::uint16_t>& list) const
{
    list.clear();
    const int r = searchRlunFromRluTable(rlun);
    if (r < 0)
        return 0;
    // An RLU without a pool number lists its own SLUN slots, skipping empty ones. A pooled RLU
    // takes the SLUNs the index grouped under its RLUN; the index is present here because r >= 0
    // needed it.
    if (getRluPoolNumber(r) == NONE16) {
        const int count = clampCount(getRluSluCount(r), RLU_SLUN_SLOTS);
        for (int s = 0; s < count; ++s)
            if (getRluSlun(r, s) != NONE16)
                list.append(getRluSlun(r, s));
    } else if (const std::vector<std::uint16_t>* sluns = _lookupIndex()->slunsOfRlu(rlun)) {
        for (std::uint16_t n : *sluns)
            list.append(n);
    }
    return static_cast<int>(list.size());
}

int VELDARO_RefTable::getSluIndexListInOlu(int oluIndex, Array<int>& list) const
{
    list.clear();
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!x || !inRange(oluIndex, x->oluCount()))
        return 0;
    const int head = searchSlunFromSluTable(getOluSlun(oluIndex, 0));
    if (head < 0)
        return 0;
    if (getLuType(head) == 13) {
        // The chain ends at a number that is not found. A chain that comes
        // back to one of its SLUs is broken: it ends there with -1, and it
        // never holds more than every SLU once.
        std::unordered_set<int> seen;
        for (int s = head; s >= 0; s = searchSlunFromSluTable(getSluNextSlun(s))) {
            // The size check bounds the walk by the SLU count, even if the index were to map
            // distinct numbers into a loop.
            if (!seen.insert(s).second || seen.size() > x->sluCount())
                return -1;
            list.append(s);
        }
        // A chain that ends normally returns 0, with the list holding the SLUs in chain order.
        return 0;
    }
    int result = 0;
    const int count = clampCount(getOluSluCount(oluIndex), OLU_SLUN_SLOTS);
    for (int k = 0; k < count; ++k) {
        const int s = searchSlunFromSluTable(getOluSlun(oluIndex, k));
        // A missing SLUN marks the result -1 but the found ones are still listed: three SLUNs with
        // the second missing give a list of two and -1.
        if (s < 0)
            result = -1;
        else
            list.append(s);
    }
    return result;
}

int VELDARO_RefTable::getDiskIndexListInRlu(int rluIndex, disk_idx_list_in_rlu* out) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!out || !x || !inRange(rluIndex, x->rluCount()))
        return 0;
    unsigned n = 0;
    const int members = clampCount(getRluMemberDiskCount(rluIndex), RLU_DLUN_SLOTS);
    for (int m = 0; m < members; ++m) {
        const std::uint16_t dlun = getRluDlun(rluIndex, m);
        const int d = dlun == NONE16 ? -1 : searchDlunFromDluTable(dlun);
        if (d < 0)
            continue;
        // Output stops at the struct's capacity, and any further disks are dropped. The same disk
        // reached through two DLUs is listed twice.
        for (int s = 0; s < DLU_USEPLU_SLOTS && n < disk_idx_list_in_rlu::CAPACITY; ++s) {
            const std::uint16_t plun = getDluUsePlu(d, s);
            const int disk = plun == NONE16 ? -1 : searchPlunFromDiskTable(plun);
            if (disk >= 0)
                out->DiskIdx[n++] = static_cast<std::uint32_t>(disk);
        }
    }
    return static_cast<int>(n);
}

int VELDARO_RefTable::getRaidDiskCount(int rluIndex) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!x || !inRange(rluIndex, x->rluCount()))
        return 0;
    int sum = 0;
    // All 16 DLUN slots are read, not only the member count, and each found DLU adds its own
    // member disk count.
    for (int m = 0; m < RLU_DLUN_SLOTS; ++m) {
        const std::uint16_t dlun = getRluDlun(rluIndex, m);
        const int d = dlun == NONE16 ? -1 : searchDlunFromDluTable(dlun);
        if (d >= 0)
            sum += getDluMemberDiskCount(d);
    }
    return sum;
}

const std::vector<int>* VELDARO_RefTable::getSluIndexesOfLuType(std::uint8_t luType) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? x->slusOfLuType(luType) : nullptr;
}

const std::vector<int>* VELDARO_RefTable::getOccupiedDiskIndexes() const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? &x->occupiedDisks() : nullptr;
}

const std::vector<int>* VELDARO_RefTable::getSpareDiskIndexes() const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? &x->spareDisks() : nullptr;
}

const std::vector<int>* VELDARO_RefTable::getValidHostIndexes() const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? &x->validHosts() : nullptr;
}

const std::vector<int>* VELDARO_RefTable::getValidiSCSIHostIndexes() const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    return x ? &x->validIscsiHosts() : nullptr;
}

int VELDARO_RefTable::getRaidHSDiskCount(int rluIndex) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!x || !inRange(rluIndex, x->rluCount()))
        return 0;
    // Hot spares are counted by the RLU's number, not its index.
    return x->hotSpares(getRluRlun(rluIndex));
}

std::uint64_t VELDARO_RefTable::getTotalLbaCount(int rluIndex, int which) const
{
    const VELDARO_TableIndex* x = _lookupIndex();
    if (!x || !inRange(rluIndex, x->rluCount()))
        return 0;
    // The group's entry is found once for all its slots: every RAID pool
    // built reads them.
    const CMT_RLU rlu = _img().RLU(_ix(rluIndex));
    std::uint64_t sum = 0;
    for (int k = 0; k < RLU_TOTAL_LBA_SLOTS; ++k) {
        const std::uint16_t slun = rlu.Slun(_ix(k));
        // Empty slots are skipped; which == 1 sums OLBA counts and any other value sums SLBA
        // counts.
        const int s = slun == NONE16 ? -1 : x->slu(slun);
        if (s >= 0)
            sum += which == 1 ? getOlbaCount(s) : getSlbaCount(s);
    }
    return sum;
}

std::uint64_t VELDARO_RefTable::getLxrpPoolLbaCount(int lxrpIndex) const
{
    if (!inRange(lxrpIndex, _img().count(CMT_Table::LXRP)))
        return 0;
    std::uint64_t sum = 0;
    const int count = clampCount(getLxrpSubPoolCnt(lxrpIndex), LXRP_SUBPOOL_SLOTS);
    for (int k = 0; k < count; ++k) {
        // A sub-pool number with no live TPP entry adds nothing.
        const int t = searchPoolNoFromTppTable(getLxrpSubPoolNumber(lxrpIndex, k));
        if (t >= 0)
            sum += getTppMaxPoolLbaCount(t);
    }
    return sum;
}

std::uint8_t VELDARO_RefTable::getLxrpRaidLevel(int lxrpIndex, int* tppIndex) const
{
    // Levels in the order of preference.
    static const std::uint8_t order[] = {12, 1, 3, 4, 8};
    constexpr int UNRANKED = static_cast<int>(sizeof order);
    // UNRANKED is one past the last rank, so a level missing from the order list is never chosen.
    int best = UNRANKED;
    int bestTpp = 255;
    if (inRange(lxrpIndex, _img().count(CMT_Table::LXRP))) {
        const int count = clampCount(getLxrpSubPoolCnt(lxrpIndex), LXRP_SUBPOOL_SLOTS);
        for (int k = 0; k < count; ++k) {
            const int t = searchPoolNoFromTppTable(getLxrpSubPoolNumber(lxrpIndex, k));
            if (t < 0)
                continue;
            int rank = 0;
            while (rank < UNRANKED && order[rank] != getTppRaidLevel(t))
                ++rank;
            // A strict compare keeps the earliest sub-pool on ties. Sub-pools at levels 3 and 1
            // rank 2 and 1, so level 1 and its TPP win.
            if (rank < best) {
                best = rank;
                bestTpp = t;
            }
        }
    }
    if (tppIndex)
        *tppIndex = bestTpp;
    // With no ranked sub-pool both the level and *tppIndex are 255.
    return best < UNRANKED ? order[best] : 255;
}

}  // namespace cimple
