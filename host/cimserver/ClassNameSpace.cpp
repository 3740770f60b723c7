#include "ClassNameSpace.h"

#include "ValueText.h"

#include <unordered_map>

namespace cimserver {

using namespace cimple;

namespace {

// Classes whose instances, and those of their subclasses, live in interop.
constexpr const char* INTEROP_CLASSES[] = {
    "CIM_RegisteredProfile",    "CIM_ObjectManager",       "CIM_Namespace", "CIM_ObjectManagerCommunicationMechanism",
    "VELDARO_ProviderSoftwareIdentity", "VELDARO_System",
    // The indication subscriptions the server keeps itself.
    "CIM_IndicationFilter", "CIM_ListenerDestination", "CIM_AbstractIndicationSubscription",
};

// True when instances of that class live in ns.
bool class_in_name_space(const Meta_Class* mc, const std::string& ns)
{
    return eqi(ClassNameSpace::home_of(mc), ns.c_str());
}

// The offset of an association's end: a single reference (not an embedded
// object); 0 for any other feature (no end lies at offset 0, the instance's
// header does).
uint32 end_offset(const Meta_Feature* mf)
{
    if (!(mf->flags & CIMPLE_FLAG_REFERENCE) || (mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT))
        return 0;
    auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
    return mr->subscript == 0 ? mr->offset : 0;
}

const Instance* end_at(const Instance* association, uint32 offset)
{
    return *static_cast<Instance* const*>(field_of(association, offset));
}

// An association is looked at through its ends; the ends themselves by
// their own name space or class (depth 1).
bool in_name_space(const Instance* inst, const std::string& ns, int depth)
{
    if (!inst->__name_space.empty())
        return eqi(inst->__name_space.c_str(), ns.c_str());
    const Meta_Class* mc = inst->meta_class;
    if (!(mc->flags & CIMPLE_FLAG_ASSOCIATION) || depth > 0)
        return class_in_name_space(mc, ns);
    bool any_end = false;
    for (size_t i = 0; i < mc->num_meta_features; ++i) {
        const uint32 offset = end_offset(mc->meta_features[i]);
        const Instance* end = offset ? end_at(inst, offset) : nullptr;
        if (!end)
            continue;
        any_end = true;
        if (in_name_space(end, ns, depth + 1))
            return true;
    }
    return !any_end && class_in_name_space(mc, ns);
}

} // namespace

const char* ClassNameSpace::home_of(const Meta_Class* mc)
{
    // Class records are fixed for the process's life, so each thread keeps
    // the answer per class instead of comparing names for every instance.
    thread_local std::unordered_map<const Meta_Class*, const char*> known;
    auto [it, fresh] = known.try_emplace(mc, ARRAYS);
    if (fresh) {
        for (const Meta_Class* c = mc; c && it->second == ARRAYS; c = c->super_meta_class)
            for (const char* name : INTEROP_CLASSES)
                if (eqi(c->name, name))
                    it->second = INTEROP;
    }
    return it->second;
}

namespace {

// The name spaces the instances of the class and of every class below it
// live in, by their classes.
unsigned homes_at_or_below(const Meta_Class* mc)
{
    if (!mc || !mc->meta_repository)
        return ClassNameSpace::BOTH; // a reference to any class
    unsigned homes = 0;
    const Meta_Repository* repository = mc->meta_repository;
    for (size_t i = 0; i < repository->num_meta_classes; i++) {
        const Meta_Class* c = repository->meta_classes[i];
        if (c == mc || is_subclass(mc, c))
            homes |= ClassNameSpace::home_of(c) == ClassNameSpace::INTEROP ? ClassNameSpace::IN_INTEROP
                                                                          : ClassNameSpace::IN_ARRAYS;
    }
    return homes ? homes : ClassNameSpace::BOTH; // not in its own repository
}

} // namespace

unsigned ClassNameSpace::provider_name_spaces(const Meta_Class* provider_class)
{
    unsigned spaces = homes_at_or_below(provider_class);
    if (provider_class && (provider_class->flags & CIMPLE_FLAG_ASSOCIATION)) {
        // An association lives where its ends do.
        for (size_t i = 0; i < provider_class->num_meta_features; ++i) {
            const Meta_Feature* mf = provider_class->meta_features[i];
            if ((mf->flags & CIMPLE_FLAG_REFERENCE) && !(mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT))
                spaces |= homes_at_or_below(reinterpret_cast<const Meta_Reference*>(mf)->meta_class);
        }
    }
    return spaces;
}

unsigned ClassNameSpace::bit_of(const std::string& ns)
{
    return eqi(ns.c_str(), INTEROP) ? IN_INTEROP : eqi(ns.c_str(), ARRAYS) ? IN_ARRAYS : 0;
}

bool ClassNameSpace::served_in(const Instance* inst, const std::string& ns)
{
    return inst && in_name_space(inst, ns, 0);
}

bool ClassNameSpace::Check::association_served(const Instance* inst)
{
    // As in_name_space: served where one of its ends is, each end by its
    // own name space or its class; without ends, by its own class.
    const Meta_Class* mc = inst->meta_class;
    if (mc != _association) {
        _association = mc;
        _ends.clear();
        for (size_t i = 0; i < mc->num_meta_features; ++i)
            if (const uint32 offset = end_offset(mc->meta_features[i]))
                _ends.push_back(offset);
    }
    bool any_end = false;
    for (const uint32 offset : _ends) {
        const Instance* end = end_at(inst, offset);
        if (!end)
            continue;
        any_end = true;
        if (!end->__name_space.empty()) {
            if (eqi(end->__name_space.c_str(), _ns.c_str()))
                return true;
            continue;
        }
        if (end->meta_class != _end_class) {
            _end_class = end->meta_class;
            _end_served = class_in_name_space(_end_class, _ns);
        }
        if (_end_served)
            return true;
    }
    return !any_end && class_in_name_space(mc, _ns);
}

} // namespace cimserver
