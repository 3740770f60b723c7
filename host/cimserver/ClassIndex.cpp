/*
 * Builds a case-blind map from class name to class once, so find() is a single hash lookup that
 * returns null for unknown or null names.
 */
#include "ClassIndex.h"

namespace cimserver {

ClassIndex::ClassIndex(const cimple::Meta_Repository* repository)
{
    if (!repository)
        return;
    // Keys are views of each class's own name, so the repository's classes must outlive the index.
    _by_name.reserve(repository->num_meta_classes);
    for (size_t i = 0; i < repository->num_meta_classes; i++)
        if (const cimple::Meta_Class* mc = repository->meta_classes[i])
            _by_name.try_emplace(mc->name, mc); // the first of a name stays
}

const cimple::Meta_Class* ClassIndex::find(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = _by_name.find(name);
    return it == _by_name.end() ? nullptr : it->second;
}

} // namespace cimserver
