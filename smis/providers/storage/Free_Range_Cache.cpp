#include "Free_Range_Cache.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "Image_Keyed_Cache.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {

// The groups of one image and block; each group's ranges are entered once.
struct Image_Ranges {
    Image_Ranges(const CMM_CMT_GLOBAL_VAL_ELEM* b, std::size_t count) : block(b), groups(count) {}
    const CMM_CMT_GLOBAL_VAL_ELEM* block;
    std::mutex lock;
    std::vector<std::optional<Free_Range_Cache::Ranges>> groups;
};

using Cache = Image_Keyed_Cache<Image_Ranges>;

Cache& cache()
{
    static Cache* c = new Cache;  // outlives every static view
    return *c;
}

// The ranges held for the view's image and block, entered when none are.
std::shared_ptr<Image_Ranges> rangesOf(const VELDARO_RefTable& table)
{
    const auto& image = table.sharedImage();
    const std::size_t count = table.getRLUMaxCount();
    Cache& c = cache();
    std::lock_guard<std::mutex> g(c.lock);
    auto it = c.byImage.find(image);
    if (it != c.byImage.end() && it->second->block == table.globalBlock() && it->second->groups.size() == count)
        return it->second;
    c.purge();
    auto& slot = c.byImage[image];
    slot = std::make_shared<Image_Ranges>(table.globalBlock(), count);
    return slot;
}

}  // namespace

void Free_Range_Cache::of(const VELDARO_RefTable& table, int rluIndex, Compute compute, Ranges& out)
{
    if (!table.sharedImage() || rluIndex < 0 || static_cast<std::uint32_t>(rluIndex) >= table.getRLUMaxCount()) {
        compute(table, rluIndex, out);
        return;
    }
    const std::shared_ptr<Image_Ranges> held = rangesOf(table);
    const auto group = static_cast<std::size_t>(rluIndex);
    {
        std::lock_guard<std::mutex> g(held->lock);
        if (held->groups[group]) {
            out = *held->groups[group];
            return;
        }
    }
    // Computed outside the lock: two threads may both compute, the first
    // entered stays (both are the same).
    compute(table, rluIndex, out);
    std::lock_guard<std::mutex> g(held->lock);
    if (!held->groups[group])
        held->groups[group] = out;
}

std::size_t Free_Range_Cache::cachedCount()
{
    Cache& c = cache();
    std::lock_guard<std::mutex> g(c.lock);
    c.purge();
    return c.byImage.size();
}

}  // namespace cimple
