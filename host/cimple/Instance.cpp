#include <cimple/Instance.h>

#include <cimple/Instance_Fields.h>

#include "Instance_Blocks.h"
#include "Instance_Plan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <new>
#include <type_traits>
#include <vector>

namespace cimple {

using namespace fields;

namespace {

void construct_property(Instance* inst, const Meta_Property* mp)
{
    void* f = field(inst, mp->offset);
    visit_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if (mp->subscript)
            new (f) Property<Array<T>>();
        else
            new (f) Property<T>();
    });
}

void set_default(Instance* inst, const Meta_Property* mp)
{
    if (!mp->value)
        return;
    void* f = field(inst, mp->offset);
    visit_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        using D = typename Default_Type<T>::type;
        if (mp->subscript) {
            auto* mv = reinterpret_cast<const Meta_Value_Array<D>*>(mp->value);
            auto* p = static_cast<Property<Array<T>>*>(f);
            p->value.clear();
            for (size_t i = 0; mv->elements && i < mv->num_elements; i++)
                p->value.append(convert_default<T>(mv->elements[i]));
            p->null = 0;
        } else {
            auto* mv = reinterpret_cast<const Meta_Value_Scalar<D>*>(mp->value);
            static_cast<Property<T>*>(f)->set(convert_default<T>(mv->value));
        }
    });
}

void copy_property(Instance* dst, const Instance* src, const Meta_Property* mp)
{
    void* d = field(dst, mp->offset);
    const void* s = field(src, mp->offset);
    visit_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if (mp->subscript)
            *static_cast<Property<Array<T>>*>(d) = *static_cast<const Property<Array<T>>*>(s);
        else
            *static_cast<Property<T>*>(d) = *static_cast<const Property<T>*>(s);
    });
}

// Constructs the field of dst as a copy of src's, over whatever bytes the
// field holds (nothing is destroyed there).
void copy_construct_property(Instance* dst, const Instance* src, const Meta_Property* mp)
{
    void* d = field(dst, mp->offset);
    const void* s = field(src, mp->offset);
    visit_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if (mp->subscript)
            new (d) Property<Array<T>>(*static_cast<const Property<Array<T>>*>(s));
        else
            new (d) Property<T>(*static_cast<const Property<T>*>(s));
    });
}

using instance_plan::Plan;
using instance_plan::Start;

// The plans this thread used last (an enumeration makes, nulls and frees
// instances of one class; an association request of three or four), found
// here without a call. Plain data: reached at a fixed offset from the
// thread pointer. An entry serves only while its plan was made from the
// record's present layout (instance_plan::of checks the same).
struct Recent {
    const Meta_Class* mc;
    const Plan* plan;
};
constexpr size_t RECENT = 4;
[[gnu::tls_model("initial-exec")]] thread_local Recent recent[RECENT];
[[gnu::tls_model("initial-exec")]] thread_local size_t recent_next;

inline const Plan* plan_of(const Meta_Class* mc)
{
    for (const Recent& r : recent) {
        if (r.mc != mc || !mc)
            continue;
        const Layout layout = layout_of(mc);
        if (r.plan->features == layout.features && r.plan->count == layout.count && r.plan->size == layout.size)
            return r.plan;
        break;
    }
    const Plan* plan = instance_plan::of(mc);
    recent[recent_next] = {mc, plan};
    recent_next = (recent_next + 1) % RECENT;
    return plan;
}

void set_nulls(Instance* inst, const std::vector<uint32>& offsets, uint8 flag)
{
    auto* base = reinterpret_cast<uint8*>(inst);
    const uint32* at = offsets.data();
    const uint32* end = at + offsets.size();
    // A class has dozens of flags: four a round.
    for (; end - at >= 4; at += 4) {
        base[at[0]] = flag;
        base[at[1]] = flag;
        base[at[2]] = flag;
        base[at[3]] = flag;
    }
    for (; at != end; ++at)
        base[*at] = flag;
}

// Constructs the head and every field. The block is zero-filled first:
// reference fields start null, and the scalars whose empty value is zero
// bytes (all but texts, date-times and arrays) hold it already.
Instance* create_fields(const Meta_Class* mc, const Plan* plan, Start start)
{
    void* mem = ::operator new(plan->size);
    std::memset(mem, 0, plan->size);
    Instance* inst = new (mem) Instance();
    inst->meta_class = mc;
    inst->__refs.store(1, std::memory_order_relaxed);
    for (const Meta_Property* mp : plan->owning)
        construct_property(inst, mp);
    for (uint32 at : plan->reference_arrays)
        new (field(inst, at)) Array<Instance*>();
    const uint8 flag = start == Start::PRESENT || start == Start::DEFAULTS_PRESENT ? 0 : 1;
    set_nulls(inst, plan->key_nulls, flag);
    set_nulls(inst, plan->other_nulls, flag);
    if (start == Start::DEFAULTS || start == Start::DEFAULTS_PRESENT)
        for (const Meta_Property* mp : plan->defaulted)
            set_default(inst, mp);
    return inst;
}

} // namespace

namespace instance_plan {

// A new instance starts as a copy of the prototype's bytes. Fields of the
// prototype that own memory (a default text too long to be held in place, a
// default array with elements) are then made anew as copies of the
// prototype's, so that no two instances share memory.
struct Prototype {
    const Instance* block = nullptr;
    std::vector<const Meta_Property*> deep;
};

} // namespace instance_plan

namespace {

using instance_plan::Prototype;

// True when the field's bytes alone are not a copy of it.
bool owns_memory(const Instance* inst, const Meta_Property* mp)
{
    const void* f = field(inst, mp->offset);
    bool owns = false;
    visit_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if (mp->subscript)
            owns = static_cast<const Property<Array<T>>*>(f)->value.data() != nullptr;
        else if constexpr (std::is_same_v<T, String>)
            owns = static_cast<const Property<String>*>(f)->value.capacity() != String().capacity();
    });
    return owns;
}

void free_fields(Instance* inst, const Plan* plan)
{
    for (uint32 at : plan->texts)
        static_cast<Property<String>*>(field(inst, at))->~Property<String>();
    // Most arrays of an instance are empty (an association's ends hold
    // their keys alone): they own nothing, and need no call.
    const auto* base = reinterpret_cast<const char*>(inst);
    for (const Plan::Owned& owned : plan->others) {
        const void* storage;
        std::memcpy(&storage, base + owned.storage, sizeof storage);
        if (storage)
            owned.destruct(field(inst, owned.offset));
    }
}

const Prototype& prototype_of(const Meta_Class* mc, const Plan* plan, Start start)
{
    std::atomic<const Prototype*>& slot = plan->prototypes[static_cast<int>(start)];
    if (const Prototype* made = slot.load(std::memory_order_acquire))
        return *made;
    auto* fresh = new Prototype;
    fresh->block = create_fields(mc, plan, start);
    for (const Meta_Property* mp : plan->owning)
        if (owns_memory(fresh->block, mp))
            fresh->deep.push_back(mp);
    const Prototype* expected = nullptr;
    if (slot.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
        return *fresh;
    // Another thread made it first.
    auto* block = const_cast<Instance*>(fresh->block);
    free_fields(block, plan);
    block->~Instance();
    ::operator delete(static_cast<void*>(block));
    delete fresh;
    return *expected;
}

// A new instance: a copy of the class's prototype for that start.
Instance* create_blank(const Meta_Class* mc, Start start = Start::NULLS)
{
    if (!mc)
        return nullptr;
    const Plan* plan = plan_of(mc);
    if (plan->size < sizeof(Instance))
        return nullptr;
    const Prototype& proto = prototype_of(mc, plan, start);
    void* mem = instance_blocks::take(plan->size);
    std::memcpy(mem, static_cast<const void*>(proto.block), plan->size);
    // The head is constructed over its copied bytes (as clone does), and
    // the fields that own memory as copies of the prototype's.
    Instance* inst = new (mem) Instance();
    inst->meta_class = mc;
    inst->__refs.store(1, std::memory_order_relaxed);
    for (const Meta_Property* mp : proto.deep)
        copy_construct_property(inst, proto.block, mp);
    return inst;
}

} // namespace

// Every property starts present with its empty value (zero, false, "",
// no elements); with defaults, a property whose record carries a default
// takes it and every other property is null. References start null.
Instance* create(const Meta_Class* mc, bool defaults)
{
    return create_blank(mc, defaults ? Start::DEFAULTS : Start::PRESENT);
}

Instance* create_present(const Meta_Class* mc)
{
    return create_blank(mc, Start::DEFAULTS_PRESENT);
}

Instance* create(const Meta_Method* mm)
{
    return mm ? create(to_meta_class(mm), false) : nullptr;
}

Instance* clone(const Instance* src)
{
    if (!src)
        return nullptr;
    const Meta_Class* mc = src->meta_class;
    const Layout layout = layout_of(mc);
    if (layout.size < sizeof(Instance))
        return nullptr;
    const instance_plan::Plan* plan = instance_plan::of(mc);
    // The scalars that own nothing (most fields) come with a copy of the
    // block's bytes; the head and every field that owns something are then
    // constructed over their copied bytes as copies of the source's.
    void* mem = instance_blocks::take(layout.size);
    std::memcpy(mem, static_cast<const void*>(src), layout.size);
    Instance* dst = new (mem) Instance();
    dst->meta_class = mc;
    dst->__refs.store(1, std::memory_order_relaxed);
    dst->__name_space = src->__name_space;
    for (const Meta_Property* mp : plan->owning)
        copy_construct_property(dst, src, mp);
    for (uint32 at : plan->reference_arrays) {
        const auto& from = *static_cast<const Array<Instance*>*>(field(src, at));
        auto* to = new (field(dst, at)) Array<Instance*>();
        to->reserve(from.size());
        for (size_t j = 0; j < from.size(); j++)
            to->append(clone(from[j]));
    }
    for (uint32 at : plan->references) {
        Instance*& to = *static_cast<Instance**>(field(dst, at));
        to = clone(to);
    }
    return dst;
}

Instance* key_clone(const Instance* src)
{
    if (!src)
        return nullptr;
    // A blank instance starts with every property null: only the keys the
    // class's plan lists are copied (association requests copy an end's
    // keys for every pair).
    Instance* dst = create_blank(src->meta_class);
    if (!dst)
        return nullptr;
    const Plan* plan = plan_of(src->meta_class);
    for (const Meta_Property* mp : plan->key_properties)
        copy_property(dst, src, mp);
    for (const Meta_Reference* mr : plan->key_references)
        ref_field(dst, mr) = clone(ref_field(src, mr));
    return dst;
}

void destroy(Instance* inst)
{
    // CIMPLE follows the pointer without a check; failing here, loudly and
    // in every build, finds a caller that would crash under CIMPLE.
    if (!inst) {
        std::fputs("cimple::destroy: null instance\n", stderr);
        std::abort();
    }
    // The only holder (the common case: an instance built, written and
    // freed) needs no locked decrement: nobody else can take a reference
    // to it meanwhile.
    if (inst->__refs.load(std::memory_order_acquire) != 1 && inst->__refs.fetch_sub(1) != 1)
        return;
    const instance_plan::Plan* plan = plan_of(inst->meta_class);
    free_fields(inst, plan);
    for (uint32 at : plan->reference_arrays) {
        auto& a = *static_cast<Array<Instance*>*>(field(inst, at));
        for (size_t j = 0; j < a.size(); j++)
            if (a[j])
                destroy(a[j]);
        a.~Array<Instance*>();
    }
    for (uint32 at : plan->references) {
        Instance*& r = *static_cast<Instance**>(field(inst, at));
        if (r)
            destroy(r);
        r = nullptr;
    }
    inst->~Instance();
    instance_blocks::give(static_cast<void*>(inst), plan->size);
}

void __set_null_flags(const Instance* target, bool include_keys, bool include_non_keys, uint8 flag)
{
    if (!target)
        return;
    // The flags are the instance's bookkeeping, which CIMPLE lets a holder
    // of a const instance change.
    Instance* inst = const_cast<Instance*>(target);
    const instance_plan::Plan* plan = plan_of(inst->meta_class);
    if (include_keys && include_non_keys)
        set_nulls(inst, plan->all_nulls, flag);
    else if (include_keys)
        set_nulls(inst, plan->key_nulls, flag);
    else if (include_non_keys)
        set_nulls(inst, plan->other_nulls, flag);
}

} // namespace cimple
