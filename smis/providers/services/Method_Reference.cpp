/*
 * Decides whether a reference given to a method names the instance built from its parsed keys.
 * stringProperty reads a scalar string property through the class's metadata offset, and names()
 * requires a served name space and a subclass of built's class. It then compares each of built's
 * string keys against the given reference.
 */
#include "Method_Reference.h"

#include <strings.h>

#include "Association_Provider_Frame.h"

namespace cimple {

namespace {

const Property<String>* stringProperty(const Instance* instance, const char* name)
{
    const Meta_Property* p = find_property(instance->meta_class, name);
    // Only scalar strings are compared; any other key type yields null and is skipped by names().
    if (!p || p->type != STRING || p->subscript != 0)
        return nullptr;
    return reinterpret_cast<const Property<String>*>(reinterpret_cast<const char*>(instance) + p->offset);
}

bool isClassNameKey(const char* name)
{
    return strcasecmp(name, "CreationClassName") == 0 || strcasecmp(name, "SystemCreationClassName") == 0;
}

}  // namespace

bool Method_Reference::servedNameSpace(const Instance* given)
{
    if (!given)
        return false;
    // An empty name space counts as the request's own and is accepted.
    return given->__name_space.empty() || given->__name_space.equali(Association_Provider_Frame::ARRAY_NAMESPACE);
}

bool Method_Reference::names(const Instance* given, const Instance* built)
{
    if (!given || !given->meta_class || !built || !built->meta_class || !servedNameSpace(given))
        return false;
    // Keyed by InstanceID alone, a thin pool's reference carrying a RAID
    // group's key would otherwise name the group.
    if (!is_subclass(given->meta_class, built->meta_class))
        return false;
    const Meta_Class* mc = built->meta_class;
    // Only built's class's keys are walked, so extra properties on the given reference are
    // ignored.
    for (std::size_t i = 0; i < mc->num_meta_features; ++i) {
        const Meta_Feature* f = mc->meta_features[i];
        if (!(f->flags & CIMPLE_FLAG_PROPERTY) || !(f->flags & CIMPLE_FLAG_KEY))
            continue;
        const Property<String>* want = stringProperty(built, f->name);
        if (!want)
            continue;
        const Property<String>* have = stringProperty(given, f->name);
        const bool className = isClassNameKey(f->name);
        // A missing class-name key is skipped, but any other missing or null key rejects.
        if (!have || have->null) {
            if (className)
                continue;
            return false;
        }
        // A null key on built has no value to match, so nothing names it.
        if (want->null)
            return false;
        // For example, CreationClassName "veldaro_storagevolume" matches "VELDARO_StorageVolume",
        // while a DeviceID differing only in case does not.
        if (className ? !have->value.equali(want->value) : !(have->value == want->value))
            return false;
    }
    return true;
}

}  // namespace cimple
