#include "Instance_Plan.h"

#include <cimple/Instance_Fields.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace cimple::instance_plan {

using namespace fields;

namespace {

// Plans by record address, open addressing without removal: a look-up reads
// one or two slots without a lock; a new plan is made and published under
// the mutex. Far more slots than a process has classes (a few hundred per
// module); when full, plans are still made, kept in the list, and found by
// the slower walk under the mutex.
constexpr size_t SLOTS = 4096;

struct Table {
    std::atomic<const Plan*> slots[SLOTS] = {};
    std::mutex mutex;
    // Every plan ever made, replaced ones included (a reader may still hold
    // one).
    std::vector<std::unique_ptr<Plan>> made;
};

// Never destroyed: instances may still be freed by other objects' exit-time
// destructors.
Table& table()
{
    static Table* t = new Table;
    return *t;
}

size_t slot_of(const Meta_Class* mc)
{
    auto bits = reinterpret_cast<std::uintptr_t>(mc);
    bits ^= bits >> 17;
    bits *= 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(bits >> 40) % SLOTS;
}

bool made_from(const Plan* plan, const Meta_Class* mc, const Layout& layout)
{
    return plan->meta_class == mc && plan->features == layout.features && plan->count == layout.count &&
           plan->size == layout.size;
}

std::unique_ptr<Plan> make(const Meta_Class* mc, const Layout& layout)
{
    static const Null_Flag_Offsets flags;
    auto plan = std::make_unique<Plan>();
    plan->meta_class = mc;
    plan->features = layout.features;
    plan->count = layout.count;
    plan->size = layout.size;
    for (size_t i = 0; i < layout.count; i++) {
        const Meta_Feature* mf = layout.features[i];
        if (mf->flags & CIMPLE_FLAG_PROPERTY) {
            auto* mp = as_property(mf);
            if (mp->type >= NUM_TYPES) {
                if (mf->flags & CIMPLE_FLAG_KEY)
                    plan->keys_listed = false;
                continue;
            }
            if (mp->subscript != 0 || mp->type == STRING || mp->type == DATETIME)
                plan->owning.push_back(mp);
            if (mp->subscript != 0)
                visit_type(mp->type, [&](auto tag) {
                    using T = typename decltype(tag)::type;
                    using P = Property<Array<T>>;
                    const auto storage =
                        static_cast<uint32>(mp->offset + offsetof(P, value) + Array<T>::storage_offset());
                    plan->others.push_back({mp->offset, storage, [](void* f) {
                                                static_cast<Property<Array<T>>*>(f)->~Property<Array<T>>();
                                            }});
                });
            else if (mp->type == STRING)
                plan->texts.push_back(mp->offset);
            if (mp->value)
                plan->defaulted.push_back(mp);
            const size_t at = mp->offset + (mp->subscript ? flags.array[mp->type] : flags.scalar[mp->type]);
            ((mf->flags & CIMPLE_FLAG_KEY) ? plan->key_nulls : plan->other_nulls).push_back(static_cast<uint32>(at));
            if (mf->flags & CIMPLE_FLAG_KEY)
                plan->key_properties.push_back(mp);
        } else if (mf->flags & CIMPLE_FLAG_REFERENCE) {
            auto* mr = as_reference(mf);
            (mr->subscript ? plan->reference_arrays : plan->references).push_back(mr->offset);
            if ((mf->flags & CIMPLE_FLAG_KEY) && !mr->subscript)
                plan->key_references.push_back(mr);
            // A key reference of no class matches nothing: key_eq walks such
            // a class feature by feature, as it does reference array keys.
            if ((mf->flags & CIMPLE_FLAG_KEY) && (mr->subscript || !mr->meta_class))
                plan->keys_listed = false;
        } else if (mf->flags & CIMPLE_FLAG_KEY) {
            plan->keys_listed = false;
        }
    }
    // A method record has no key count (and its parameters no keys).
    if (to_meta_method(mc) ||
        (mc->num_keys != 0 && mc->num_keys != plan->key_properties.size() + plan->key_references.size()))
        plan->keys_listed = false;
    plan->all_nulls = plan->key_nulls;
    plan->all_nulls.insert(plan->all_nulls.end(), plan->other_nulls.begin(), plan->other_nulls.end());
    return plan;
}

const Plan* find(const Meta_Class* mc);

} // namespace

const Plan* of(const Meta_Class* mc)
{
    return mc ? find(mc) : nullptr;
}

namespace {

const Plan* find(const Meta_Class* mc)
{
    const Layout layout = layout_of(mc);
    Table& t = table();
    const size_t first = slot_of(mc);
    for (size_t k = 0; k < SLOTS; k++) {
        const Plan* plan = t.slots[(first + k) % SLOTS].load(std::memory_order_acquire);
        if (!plan)
            break;
        if (plan->meta_class == mc) {
            if (made_from(plan, mc, layout))
                return plan;
            break;
        }
    }
    std::lock_guard<std::mutex> held(t.mutex);
    for (size_t k = 0; k < SLOTS; k++) {
        std::atomic<const Plan*>& slot = t.slots[(first + k) % SLOTS];
        const Plan* plan = slot.load(std::memory_order_relaxed);
        if (plan && plan->meta_class != mc)
            continue;
        if (plan && made_from(plan, mc, layout))
            return plan;
        // A free slot, or the record's slot holding the plan of an unloaded
        // module's record at the same address.
        t.made.push_back(make(mc, layout));
        slot.store(t.made.back().get(), std::memory_order_release);
        return t.made.back().get();
    }
    for (const auto& plan : t.made)
        if (made_from(plan.get(), mc, layout))
            return plan.get();
    t.made.push_back(make(mc, layout));
    return t.made.back().get();
}

} // namespace

} // namespace cimple::instance_plan
