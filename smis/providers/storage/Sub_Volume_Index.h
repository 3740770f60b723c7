#pragma once
// The volume-table entries that can make an extent or pool of the rarer
// kinds: concatenated volumes, their sub-volumes and the snap data pool
// volumes, and the number of volumes of each snap data pool. Built once per
// table image (and its bounds) and shared by every reader of that image, so
// that enumerating such a class costs by what it answers (often nothing)
// instead of a walk over every volume entry.
//
// Each list holds, in table order, the entries below the block's maximum
// count that pass the same first tests the builders make; the builders
// still make every other test.

#include <array>
#include <cstdint>
#include <vector>

#include "Table_Image_Index.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class Sub_Volume_Index : public Table_Image_Index<Sub_Volume_Index> {
public:
    using Entries = std::vector<int>;

    explicit Sub_Volume_Index(const VELDARO_RefTable& table);

    // OLU entries in use (status low byte not 6) of more than one sub-volume.
    const Entries& concatenatedVolumes() const { return _concatenated; }
    // SLU entries in use (status low byte not 6) whose volume is one of those.
    const Entries& concatenationParts() const { return _parts; }
    // SLU entries in use of LU type 7 (snap data pool volumes).
    const Entries& snapDataPoolVolumes() const { return _snapDataPool; }
    // SLU entries of LU type 7 whose snap data pool id is the pool, whatever
    // their status (a pool's stripe length).
    std::uint64_t snapDataPoolVolumeCount(std::uint8_t pool) const { return _snapDataPoolCount[pool]; }

private:
    Entries _concatenated, _parts, _snapDataPool;
    std::array<std::uint64_t, 256> _snapDataPoolCount{};
};

}  // namespace cimple
