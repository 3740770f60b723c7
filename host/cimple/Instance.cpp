#include <cimple/Instance.h>

#include <cimple/Instance_Fields.h>

#include "Instance_Blocks.h"
#include "Instance_Plan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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

void destruct_property(Instance* inst, const Meta_Property* mp)
{
    void* f = field(inst, mp->offset);
    visit_type(mp->type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if (mp->subscript)
            static_cast<Property<Array<T>>*>(f)->~Property<Array<T>>();
        else
            static_cast<Property<T>*>(f)->~Property<T>();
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

bool known_type(const Meta_Property* mp)
{
    return mp->type < NUM_TYPES;
}

// How the properties of a new instance start.
enum class Start {
    NULLS,    // null, with their empty values
    PRESENT,  // present, with their empty values
    DEFAULTS, // those with a default present with it, the others null
};

void set_nulls(Instance* inst, const std::vector<uint32>& offsets, uint8 flag)
{
    auto* base = reinterpret_cast<uint8*>(inst);
    for (uint32 at : offsets)
        base[at] = flag;
}

// Constructs the head and every field. The block is zero-filled first:
// reference fields start null, and the scalars whose empty value is zero
// bytes (all but texts, date-times and arrays) hold it already.
Instance* create_blank(const Meta_Class* mc, Start start = Start::NULLS)
{
    if (!mc)
        return nullptr;
    Layout layout = layout_of(mc);
    if (layout.size < sizeof(Instance))
        return nullptr;
    const instance_plan::Plan* plan = instance_plan::of(mc);
    void* mem = instance_blocks::take(layout.size);
    std::memset(mem, 0, layout.size);
    Instance* inst = new (mem) Instance();
    inst->meta_class = mc;
    inst->__refs.store(1);
    for (const Meta_Property* mp : plan->owning)
        construct_property(inst, mp);
    for (uint32 at : plan->reference_arrays)
        new (field(inst, at)) Array<Instance*>();
    const uint8 flag = start == Start::PRESENT ? 0 : 1;
    set_nulls(inst, plan->key_nulls, flag);
    set_nulls(inst, plan->other_nulls, flag);
    if (start == Start::DEFAULTS)
        for (const Meta_Property* mp : plan->defaulted)
            set_default(inst, mp);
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
    dst->__refs.store(1);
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
    Instance* dst = create_blank(src->meta_class);
    if (!dst)
        return nullptr;
    Layout layout = layout_of(src->meta_class);
    for (size_t i = 0; i < layout.count; i++) {
        const Meta_Feature* mf = layout.features[i];
        const bool key = (mf->flags & CIMPLE_FLAG_KEY) != 0;
        if (mf->flags & CIMPLE_FLAG_PROPERTY) {
            auto* mp = as_property(mf);
            if (!known_type(mp))
                continue;
            if (key)
                copy_property(dst, src, mp);
            else if (uint8* f = null_flag(dst, mp))
                *f = 1;
        } else if ((mf->flags & CIMPLE_FLAG_REFERENCE) && key) {
            auto* mr = as_reference(mf);
            if (!mr->subscript)
                ref_field(dst, mr) = clone(ref_field(src, mr));
        }
    }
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
    const instance_plan::Plan* plan = instance_plan::of(inst->meta_class);
    for (const Meta_Property* mp : plan->owning)
        destruct_property(inst, mp);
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
    const instance_plan::Plan* plan = instance_plan::of(inst->meta_class);
    if (include_keys)
        set_nulls(inst, plan->key_nulls, flag);
    if (include_non_keys)
        set_nulls(inst, plan->other_nulls, flag);
}

} // namespace cimple
