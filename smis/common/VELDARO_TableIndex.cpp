/*
 * Builds and caches, per configuration table image, index vectors and hash maps that answer "first
 * entry with this number or name" lookups without rescanning the tables. `of` checks a
 * process-wide cache under its mutex and builds a new index outside the lock when none is stored
 * for that image and block. It then stores the new index unless another thread stored a matching
 * one first. The constructor walks each table once in ascending order, and `first` keeps only the
 * lowest index per number, so every answer equals a forward scan. The number vectors hold 65536
 * slots, so any 16-bit key indexes them directly.
 */
#include "VELDARO_TableIndex.h"

#include "Image_Keyed_Cache.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>

namespace {

using IndexCache = Image_Keyed_Cache<const VELDARO_TableIndex>;

// The cache object is created on first call (function-local static initialisation is thread-safe)
// and is never deleted.
IndexCache& cache()
{
    static IndexCache* c = new IndexCache;  // outlives every static view
    return *c;
}

std::size_t bound(std::uint32_t blockCount, std::size_t tableCount)
{
    // A scan bound is the smaller of the block's maximum and the image's entry count, so a block
    // claiming more entries than the table holds never drives a read past it: block 4096, table
    // 1024 gives 1024.
    return std::min<std::size_t>(blockCount, tableCount);
}

// Keeps the first index per key: later equal keys are not entered.
template <class Key>
void first(std::vector<std::int32_t>& v, Key key, std::size_t i)
{
    // Slots start at -1, so -1 means no entry with this key yet; because callers pass i in
    // ascending order, the slot keeps the lowest index.
    if (v[key] < 0)
        v[key] = static_cast<std::int32_t>(i);
}

}  // namespace

std::shared_ptr<const VELDARO_TableIndex> VELDARO_TableIndex::of(
    const std::shared_ptr<const cnfg_config_mgmt_table>& image,
    const std::shared_ptr<const CMM_CMT_GLOBAL_VAL_ELEM>& block)
{
    // A null image yields null without touching the cache.
    if (!image)
        return nullptr;
    IndexCache& c = cache();
    {
        std::lock_guard<std::mutex> g(c.lock);
        auto it = c.byImage.find(image);
        // A stored index is reused only if isFor matches both the image's ownership and the same
        // block pointer; any other block forces a rebuild.
        if (it != c.byImage.end() && it->second->isFor(image, block.get()))
            return it->second;
    }
    // Built outside the lock: two threads may both build, the first stored wins.
    std::shared_ptr<const VELDARO_TableIndex> built;
    try {
        built = std::make_shared<const VELDARO_TableIndex>(image, block.get());
    } catch (const std::bad_alloc&) {
        // Out of memory yields null rather than a partial index; nothing is stored.
        return nullptr;
    }
    std::lock_guard<std::mutex> g(c.lock);
    c.purge();
    // operator[] inserts an empty slot when the image has none, which the check below then fills.
    auto& slot = c.byImage[image];
    // Rechecked under the lock because another thread may have stored a matching index while this
    // one was building; the stored one is kept so all callers share a single index.
    if (!slot || !slot->isFor(image, block.get()))
        slot = built;
    return slot;
}

std::size_t VELDARO_TableIndex::cachedCount()
{
    IndexCache& c = cache();
    std::lock_guard<std::mutex> g(c.lock);
    c.purge();
    return c.byImage.size();
}

// Example: a field "VOL1\0\0\0\0" gives "VOL1", and "AB\xC3X" gives "AB"; an empty field or a
// leading NUL gives an empty view.
std::string_view VELDARO_TableIndex::nameText(std::string_view field)
{
    std::size_t n = 0;
    while (n < field.size() && field[n] != '\0' && static_cast<unsigned char>(field[n]) < 0x80)
        ++n;
    return field.substr(0, n);
}

std::string VELDARO_TableIndex::lower(std::string_view text)
{
    // Only ASCII A–Z change; every other byte is copied as is, so names are folded the same way
    // when indexed and when looked up.
    std::string s(text);
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

int VELDARO_TableIndex::find(const NameMap& m, std::string_view key)
{
    // The key is copied into a std::string because the map is keyed by std::string and takes no
    // string_view.
    auto it = m.find(std::string(key));
    return it == m.end() ? -1 : it->second;
}

const std::vector<int>* VELDARO_TableIndex::list(const ListMap& m, std::uint16_t key)
{
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

const std::vector<int>* VELDARO_TableIndex::iscsiHosts(std::string_view name) const
{
    // The query is folded with lower, the same folding the constructor applies to stored names, so
    // "IQN.X" finds hosts stored as "iqn.x".
    auto it = _iscsi.find(lower(name));
    return it == _iscsi.end() ? nullptr : &it->second;
}

const std::vector<std::uint16_t>* VELDARO_TableIndex::slunsOfRlu(std::uint16_t rlun) const
{
    auto it = _slunsOfRlu.find(rlun);
    return it == _slunsOfRlu.end() ? nullptr : &it->second;
}

int VELDARO_TableIndex::thinPool(std::uint16_t pool) const
{
    auto it = _thinPool.find(pool);
    return it == _thinPool.end() ? -1 : it->second;
}

int VELDARO_TableIndex::hotSpares(std::uint16_t rlun) const
{
    auto it = _hotSpares.find(rlun);
    // A pool-like count, so an unseen number gives 0, not -1.
    return it == _hotSpares.end() ? 0 : it->second;
}

VELDARO_TableIndex::VELDARO_TableIndex(const std::shared_ptr<const cnfg_config_mgmt_table>& image,
                                       const CMM_CMT_GLOBAL_VAL_ELEM* block)
    : VELDARO_TableIndex(*image, image, block)
{
}

VELDARO_TableIndex::VELDARO_TableIndex(const cnfg_config_mgmt_table& img,
                                       const std::shared_ptr<const cnfg_config_mgmt_table>& image,
                                       const CMM_CMT_GLOBAL_VAL_ELEM* block)
    : _owner(image),
      _block(block),
      _oluCount(block ? bound(block->OLUMaxCount(), img.count(CMT_Table::OLU)) : 0),
      _sluCount(block ? bound(block->SLUMaxCount(), img.count(CMT_Table::SLU)) : 0),
      _mluCount(block ? bound(block->MLUMaxCount(), img.count(CMT_Table::MLU)) : 0),
      _rluCount(block ? bound(block->RLUMaxCount(), img.count(CMT_Table::RLU)) : 0),
      _dluCount(block ? bound(block->DLUMaxCount(), img.count(CMT_Table::DLU)) : 0),
      _affinityCount(block ? bound(block->AffinityGrpMaxCount(), img.count(CMT_Table::Affinity)) : 0),
      _olu(65536, -1),
      _slu(65536, -1),
      _mlu(65536, -1),
      _rlu(65536, -1),
      _dlu(65536, -1),
      _disk(65536, -1),
      _affinity(65536, -1)
{
    for (std::size_t i = 0; i < _oluCount; ++i) {
        const CMT_OLU e = img.OLU(i);
        // OLU, SLU and MLU entries whose status low byte is 6 are left out of every map; RLU and
        // DLU use 3 for the same rule.
        if ((e.Status() & 0xFF) == 6)
            continue;
        first(_olu, e.Olun(), i);
        // try_emplace keeps the first index for a repeated name, matching the lowest index kept by
        // `first`.
        _oluName.try_emplace(std::string(nameText(e.Name())), static_cast<int>(i));
    }
    for (std::size_t i = 0; i < _sluCount; ++i) {
        const CMT_SLU e = img.SLU(i);
        if ((e.Status() & 0xFF) == 6)
            continue;
        first(_slu, e.Slun(), i);
        // Appended in table order; a Slun repeated across entries appears once per entry.
        _slunsOfRlu[e.Rlun()].push_back(e.Slun());
        _slusOfLuType[e.LuType()].push_back(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < _mluCount; ++i) {
        const CMT_MLU e = img.MLU(i);
        if ((e.Status() & 0xFF) != 6)
            first(_mlu, e.Mlun(), i);
    }
    for (std::size_t i = 0; i < _rluCount; ++i) {
        const CMT_RLU e = img.RLU(i);
        if ((e.Status() & 0xFF) == 3)
            continue;
        first(_rlu, e.Rlun(), i);
        _rluName.try_emplace(std::string(nameText(e.Name())), static_cast<int>(i));
        const std::uint8_t mode = e.Mode();
        // Mode bit 0x01 puts the RLU in a pool list, bit 0x20 then chooses sub-pool over thin
        // pool; with 0x01 clear it joins neither.
        if ((mode & 0x01) && !(mode & 0x20))
            _thinPro[e.PoolNumber()].push_back(static_cast<int>(i));
        else if ((mode & 0x01) && (mode & 0x20))
            _subPool[e.PoolNumber()].push_back(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < _dluCount; ++i) {
        const CMT_DLU e = img.DLU(i);
        if ((e.Status() & 0xFF) != 3)
            first(_dlu, e.Dlun(), i);
    }
    // Disks are bounded by the image only; every disk enters the number map whatever its status,
    // and only the low status byte 2 excludes it from hot-spare counts and the occupied list.
    for (std::size_t i = 0; i < img.count(CMT_Table::Disk); ++i) {
        const CMT_Disk e = img.Disk(i);
        first(_disk, e.Plun(), i);
        if ((e.Status() & 0xFF) != 2) {
            ++_hotSpares[e.DedicatedHSRlun()];
            _occupiedDisks.push_back(static_cast<int>(i));
        }
        // Usage is tested separately from status, so a spare disk is listed even when its status
        // excludes it from the occupied list.
        if (e.Usage() & 0x0A)
            _spareDisks.push_back(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < img.count(CMT_Table::TPP); ++i) {
        const CMT_TPP e = img.TPP(i);
        // Pools with no member disks are skipped; try_emplace keeps the first in-use entry per
        // pool number.
        if (e.MemDiskCnt() != 0)
            _thinPool.try_emplace(e.PoolNumber(), static_cast<int>(i));
    }
    for (std::size_t i = 0; i < _affinityCount; ++i)
        first(_affinity, img.Affinity(i).GroupNumber(), i);
    for (std::size_t i = 0; i < img.count(CMT_Table::Host); ++i) {
        const CMT_Host e = img.Host(i);
        if (e.ValidFlag() != 1)
            continue;
        _validHosts.push_back(static_cast<int>(i));
        _hostName.try_emplace(std::string(nameText(e.Name())), static_cast<int>(i));
        // Sixteen hex digits plus the NUL that the last snprintf writes; each call's NUL is
        // overwritten by the next pair, and the string takes only the 16 digits. Example: bytes AB
        // 01 … give "AB01…".
        char wwn[17];
        const auto bytes = e.WWN();
        for (std::size_t k = 0; k < bytes.size(); ++k)
            std::snprintf(wwn + 2 * k, 3, "%02X", bytes[k]);
        _hostWWN.try_emplace(std::string(wwn, 16), static_cast<int>(i));
    }
    for (std::size_t i = 0; i < img.count(CMT_Table::iSCSIHost); ++i) {
        const CMT_iSCSIHost e = img.iSCSIHost(i);
        if (e.ValidFlag() != 1)
            continue;
        _validIscsiHosts.push_back(static_cast<int>(i));
        // iSCSI names map to lists, so every valid host sharing a case-folded name is kept, in
        // table order.
        _iscsi[lower(nameText(e.iSCSIName()))].push_back(static_cast<int>(i));
    }
}
