#include "ClassTexts.h"

#include <mutex>

namespace cimserver {

const ClassText& ClassTexts::of(const cimple::Meta_Class* mc)
{
    {
        std::shared_lock read(_lock);
        if (auto it = _texts.find(mc); it != _texts.end())
            return *it->second;
    }
    // Made outside the lock; when another thread made the same class's
    // meanwhile, its texts are kept and these dropped.
    auto made = std::make_unique<const ClassText>(mc);
    std::unique_lock write(_lock);
    return *_texts.try_emplace(mc, std::move(made)).first->second;
}

} // namespace cimserver
