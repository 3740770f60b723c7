#pragma once
// The free block ranges of each RAID group of one table image, computed at
// the first ask and kept beside the image for as long as it lives: an image
// never changes once published, so its ranges never go stale, and every
// walk over the groups after the first (enumerations of the free extents and
// of their associations, references of one extent) reads them instead of
// sorting the group's slices again. A replaced image's ranges go away with
// it and are never taken for those of a later image at the same address.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cimple {

class VELDARO_RefTable;

class Free_Range_Cache {
public:
    // One group's answer: its free ranges (sizes and starts in blocks,
    // ascending start), or none known since its stripe size is 0 while it
    // holds slices.
    struct Ranges {
        bool stripeless = false;
        std::vector<std::uint64_t> sizes;
        std::vector<std::uint64_t> starts;
    };
    using Compute = void (*)(const VELDARO_RefTable& table, int rluIndex, Ranges& out);

    // The ranges of group rluIndex (below the view's RLU count) of the
    // view's image, compute(table, rluIndex, out) filling them at the first
    // ask for this image. A view without an image computes each time.
    static void of(const VELDARO_RefTable& table, int rluIndex, Compute compute, Ranges& out);
    // Images whose ranges are held (for tests).
    static std::size_t cachedCount();
};

}  // namespace cimple
