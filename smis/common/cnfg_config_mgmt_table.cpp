/*
 * Keeps an in-memory image of the configuration management tables as one byte store per table,
 * each with an entry size and count set by create. Fixed-count tables come from CMT_IMAGE_TABLES,
 * and the volume tables are sized from the block's maxima after clamping. A table's storage is
 * allocated by its first in-range write. Writes past a table's count go to a scratch entry that is
 * zeroed on each such call. The nested accessors compute offsets inside an entry and send
 * out-of-range indices to ZERO_ENTRY or the scratch entry.
 */
#include "cnfg_config_mgmt_table.h"

#include <algorithm>
#include <new>

namespace {

// Largest entry of any table; reads beyond a table see this many zero bytes.
constexpr std::size_t MAX_ENTRY = 3680;
// Every table's layout size is checked against MAX_ENTRY at compile time, so a view laid over
// ZERO_ENTRY or the scratch entry never reaches past its MAX_ENTRY bytes.
#define CMT_MAX_CHECK(Name, Layout, Count) static_assert(Layout::SIZE <= MAX_ENTRY);
CMT_IMAGE_TABLES(CMT_MAX_CHECK)
#undef CMT_MAX_CHECK
static_assert(CMT_CAPort::SIZE * 2 + CMT_CADETAIL_PORT_OFFSET == CMT_CADetail::SIZE);

// Clamps a maximum from the global block, so a word of 0xFFFFFFFF yields MAX_VOLUME_COUNT and
// cannot size a table with billions of entries.
std::size_t volumeCount(std::uint32_t word) {
    return std::min<std::size_t>(word, cnfg_config_mgmt_table::MAX_VOLUME_COUNT);
}

}  // namespace

// Set-up and the initial writes all run inside the try, so a std::bad_alloc from any of them
// returns nullptr instead of propagating.
std::unique_ptr<cnfg_config_mgmt_table> cnfg_config_mgmt_table::create(const CMM_CMT_GLOBAL_VAL_ELEM& block) {
    try {
        std::unique_ptr<cnfg_config_mgmt_table> img(new cnfg_config_mgmt_table());
        // Records only a table's shape; bytes stays empty until mutableEntry's first in-range
        // write allocates it.
        auto setup = [&](CMT_Table t, std::size_t entrySize, std::size_t count) {
            Store& s = img->tables_[idx(t)];
            s.entrySize = entrySize;
            s.count = count;
            s.bytes.clear();
        };
#define CMT_SETUP(Name, Layout, Count) setup(CMT_Table::Name, Layout::SIZE, Count);
        CMT_IMAGE_TABLES(CMT_SETUP)
#undef CMT_SETUP
        setup(CMT_Table::OLU, CMT_OLU::SIZE, volumeCount(block.OLUMaxCount()));
        setup(CMT_Table::MLU, CMT_MLU::SIZE, volumeCount(block.MLUMaxCount()));
        setup(CMT_Table::SLU, CMT_SLU::SIZE, volumeCount(block.SLUMaxCount()));
        setup(CMT_Table::RLU, CMT_RLU::SIZE, volumeCount(block.RLUMaxCount()));
        setup(CMT_Table::DLU, CMT_DLU::SIZE, volumeCount(block.DLUMaxCount()));
        // The scratch entry has to exist before the loops below, because mutableEntry returns it
        // for any index at or past a table's count.
        img->scratch_.assign(MAX_ENTRY, 0);

        // Volume entries the array does not report keep their number and the
        // status that the lookups skip.
        for (std::size_t i = 0; i < img->count(CMT_Table::OLU); ++i)
            img->OLUW(i).Olun(static_cast<std::uint16_t>(i)).Status(6);
        for (std::size_t i = 0; i < img->count(CMT_Table::MLU); ++i)
            img->MLUW(i).Mlun(static_cast<std::uint16_t>(i)).Status(6);
        for (std::size_t i = 0; i < img->count(CMT_Table::SLU); ++i)
            img->SLUW(i).Slun(static_cast<std::uint16_t>(i)).Status(6);
        // The RLU and DLU loops set a different status value from the OLU, MLU and SLU loops.
        for (std::size_t i = 0; i < img->count(CMT_Table::RLU); ++i)
            img->RLUW(i).Rlun(static_cast<std::uint16_t>(i)).Status(3);
        for (std::size_t i = 0; i < img->count(CMT_Table::DLU); ++i)
            img->DLUW(i).Dlun(static_cast<std::uint16_t>(i)).Status(3);
        return img;
    } catch (const std::bad_alloc&) {
        // On this path img's destructor frees the partly built image.
        return nullptr;
    }
}

const std::uint8_t cnfg_config_mgmt_table::ZERO_ENTRY[MAX_ENTRY] = {};

// For i at or past the count, the scratch entry is zeroed and returned instead. Each such caller
// therefore starts from zero bytes, and anything it writes is wiped by the next out-of-range call.
std::uint8_t* cnfg_config_mgmt_table::mutableEntry(CMT_Table t, std::size_t i) {
    Store& s = tables_[idx(t)];
    if (i >= s.count) {
        std::fill(scratch_.begin(), scratch_.end(), 0);
        return scratch_.data();
    }
    // The first in-range write allocates the whole table at once. With entrySize 64 and count 8
    // that is 512 zero bytes, and entry 3 then starts at 3 × 64 = 192.
    if (s.bytes.empty()) s.bytes.assign(s.entrySize * s.count, 0);  // may throw std::bad_alloc
    return s.bytes.data() + i * s.entrySize;
}

// A port record lies inside ca's CADetail entry, at CMT_CADETAIL_PORT_OFFSET plus p ×
// CMT_CAPort::SIZE.
CMT_CAPort cnfg_config_mgmt_table::CAPort(std::size_t ca, std::size_t p) const {
    if (p >= CA_PORTS) return CMT_CAPort(ZERO_ENTRY);
    return CMT_CAPort(entry(CMT_Table::CADetail, ca) + CMT_CADETAIL_PORT_OFFSET + p * CMT_CAPort::SIZE);
}

CMT_CAPortW cnfg_config_mgmt_table::CAPortW(std::size_t ca, std::size_t p) {
    // An out-of-range port is written through CADetail entry CA_COUNT. mutableEntry routes that to
    // the scratch entry when CA_COUNT is not below the table's count.
    if (p >= CA_PORTS) return CMT_CAPortW(mutableEntry(CMT_Table::CADetail, CA_COUNT));
    return CMT_CAPortW(mutableEntry(CMT_Table::CADetail, ca) + CMT_CADETAIL_PORT_OFFSET + p * CMT_CAPort::SIZE);
}

CMT_SFP cnfg_config_mgmt_table::SFP(std::size_t ca, std::size_t k) const {
    if (k >= CA_SFPS) return CMT_SFP(ZERO_ENTRY);
    return CMT_SFP(entry(CMT_Table::CADetail, ca) + CMT_CADETAIL_SFP_OFFSET + k * CMT_SFP::SIZE);
}

CMT_CMMemory cnfg_config_mgmt_table::CMMemory(std::size_t cm, std::size_t n) const {
    // Records are flat, CM_MEMORY_PER_CM per position. If CM_MEMORY_PER_CM were 4, cm 2 and n 1
    // would give record 9. The range check keeps n from spilling into the next position's records.
    if (cm >= CM_POSITIONS || n >= CM_MEMORY_PER_CM) return CMT_CMMemory(ZERO_ENTRY);
    return CMMemory(cm * CM_MEMORY_PER_CM + n);
}

std::uint8_t cnfg_config_mgmt_table::SdpPercent(std::size_t p, std::size_t s) const {
    // Pool p, slot s is element p × CMT_SDP_SLOTS + s; either index out of range answers 0.
    if (p >= CMT_SDP_POOLS || s >= CMT_SDP_SLOTS) return 0;
    return SDP().SdpPercent(p * CMT_SDP_SLOTS + s);
}
