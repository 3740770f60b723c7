// Identity of instances by class and keys.
//
// The framework's key_eq compares the key values by name only, so an
// instance of one class is key-equal to one of another class whose keys
// carry the same values (for example two classes keyed by InstanceID). The
// module matches a client's model, a reference or a collected association
// to an instance of its own class only: these helpers compare the class
// names (without regard to case) as well, and take null as matching
// nothing, where the framework would follow the pointer.
#ifndef SMIS_INSTANCE_KEYS_H
#define SMIS_INSTANCE_KEYS_H

#include <cimple/cimple.h>
#if !SMIS_REAL_CIMPLE
#include "Instance_Plan.h"
#endif

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace cimple {

// True when both are instances of the same class with equal keys.
inline bool same_instance(const Instance* a, const Instance* b)
{
    return a && b && a->meta_class && b->meta_class &&
           (a->meta_class == b->meta_class || eqi(a->meta_class->name, b->meta_class->name)) && key_eq(a, b);
}

namespace instance_keys_detail {

inline std::size_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

inline std::size_t keys_hash(const Instance* inst, int depth);

// The term of one string key property of an instance (0 when null).
inline std::size_t string_key_term(const char* at, const Meta_Property* mp)
{
    if (mp->subscript || mp->type != STRING)
        return 0;
    auto* p = reinterpret_cast<const Property<String>*>(at + mp->offset);
    return p->null ? 0 : mix(std::hash<std::string_view>{}(std::string_view(p->value.c_str())));
}

// The term of one single reference key: the keys of the instance it points to.
inline std::size_t reference_key_term(const char* at, const Meta_Reference* mr, int depth)
{
    if (mr->subscript)
        return 0;
    return mix(keys_hash(*reinterpret_cast<Instance* const*>(at + mr->offset), depth + 1) + 0x9e3779b97f4a7c15ULL);
}

// The keys' part of same_instance_hash: a sum, so that the order of the
// keys in the class record does not count (key_eq looks keys up by name).
inline std::size_t keys_hash(const Instance* inst, int depth)
{
    if (!inst || !inst->meta_class || depth > 32)
        return 0;
    const Meta_Class* mc = inst->meta_class;
    const char* at = reinterpret_cast<const char*>(inst);
    std::size_t sum = 0;
#if !SMIS_REAL_CIMPLE
    // The keys the class's plan lists, not every feature record of the
    // class (an end class has tens of them, a few keys).
    const instance_plan::Plan* plan = instance_plan::of(mc);
    for (const Meta_Property* mp : plan->key_properties)
        sum += string_key_term(at, mp);
    for (const Meta_Reference* mr : plan->key_references)
        sum += reference_key_term(at, mr, depth);
#else
    for (size_t i = 0; i < mc->num_meta_features; i++) {
        const Meta_Feature* mf = mc->meta_features[i];
        if (!(mf->flags & CIMPLE_FLAG_KEY))
            continue;
        if (mf->flags & CIMPLE_FLAG_PROPERTY)
            sum += string_key_term(at, reinterpret_cast<const Meta_Property*>(mf));
        else if (mf->flags & CIMPLE_FLAG_REFERENCE)
            sum += reference_key_term(at, reinterpret_cast<const Meta_Reference*>(mf), depth);
    }
#endif
    return sum;
}

} // namespace instance_keys_detail

// A hash of what same_instance compares, equal for instances it finds the
// same: the class name without regard to case, the values of the string
// keys and the keys of each reference key's instance (whose class key_eq
// does not compare). Keys of other types are left out: instances that
// differ only in them share a hash, which costs a comparison, no more.
inline std::size_t same_instance_hash(const Instance* inst)
{
    if (!inst || !inst->meta_class)
        return 0;
    std::uint64_t h = 1469598103934665603ULL;
    // Class names are ASCII: folded inline, not through tolower per letter.
    for (const char* c = inst->meta_class->name; c && *c; ++c) {
        const auto letter = static_cast<unsigned char>(*c);
        h = (h ^ (letter >= 'A' && letter <= 'Z' ? letter + ('a' - 'A') : letter)) * 1099511628211ULL;
    }
    return instance_keys_detail::mix(h) + instance_keys_detail::keys_hash(inst, 0);
}

// Calls visit(reference, end) for the association's single references
// (embedded objects and reference arrays aside), in the order of its
// class's features, until one returns true; true when one did.
template <class Visit>
bool any_reference(const Instance* association, Visit visit)
{
    const Meta_Class* mc = association->meta_class;
    for (size_t i = 0; i < mc->num_meta_features; i++) {
        const Meta_Feature* mf = mc->meta_features[i];
        if (!(mf->flags & CIMPLE_FLAG_REFERENCE) || (mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT))
            continue;
        auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
        if (mr->subscript == 0 &&
            visit(mr, *reinterpret_cast<Instance* const*>(reinterpret_cast<const char*>(association) + mr->offset)))
            return true;
    }
    return false;
}

// True when the reference is the one named role, or role is null or empty.
inline bool reference_is(const Meta_Reference* mr, const char* role)
{
    return !role || !*role || eqi(mr->name, role);
}

// True when one of the association's single references (the one named
// role, or any when role is null or empty) points to an instance that is
// the same instance as inst (same_instance).
inline bool refers_to(const Instance* inst, const Instance* association, const char* role)
{
    return inst && association && any_reference(association, [&](const Meta_Reference* mr, const Instance* end) {
               return reference_is(mr, role) && same_instance(end, inst);
           });
}

} // namespace cimple

#endif
