// The classes of a repository by name, whatever the case of the name: the
// first class of the repository with that name, as find_meta_class finds
// it, without walking the repository's hundreds of classes for each name a
// request holds.
#ifndef HOST_CIMSERVER_CLASS_INDEX_H
#define HOST_CIMSERVER_CLASS_INDEX_H

#include "CaseBlindName.h"

#include <cimple/cimple.h>

#include <string_view>
#include <unordered_map>

namespace cimserver {

class ClassIndex {
public:
    explicit ClassIndex(const cimple::Meta_Repository* repository);

    // The class, or null (also for a null name).
    const cimple::Meta_Class* find(const char* name) const;

private:
    std::unordered_map<std::string_view, const cimple::Meta_Class*, CaseBlindName::Hash, CaseBlindName::Equal>
        _by_name;
};

} // namespace cimserver

#endif
