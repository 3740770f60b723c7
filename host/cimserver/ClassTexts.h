// The texts of the classes answers are written with (ClassText), each made
// on its class's first use and kept for the store's life, for writers on
// any thread. One store serves the answers of one loaded module, so an
// answer of one instance does not make its class's texts anew: they cost
// more than writing the instance with them.
#ifndef HOST_CIMSERVER_CLASS_TEXTS_H
#define HOST_CIMSERVER_CLASS_TEXTS_H

#include "ClassText.h"

#include <memory>
#include <shared_mutex>
#include <unordered_map>

namespace cimserver {

class ClassTexts {
public:
    // The texts of the class; they stay where they are while the store lives.
    const ClassText& of(const cimple::Meta_Class* mc);

private:
    std::shared_mutex _lock;
    std::unordered_map<const cimple::Meta_Class*, std::unique_ptr<const ClassText>> _texts;
};

} // namespace cimserver

#endif
