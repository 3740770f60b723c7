// The provider module the server hosts: the shared library, its
// registration list, one loaded adapter per provider and the module's class
// repository.
#ifndef HOST_CIMSERVER_PROVIDER_MODULE_H
#define HOST_CIMSERVER_PROVIDER_MODULE_H

#include "CaseBlindName.h"

#include <Pegasus_Adapter.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cimserver {

class ProviderModule {
public:
    ProviderModule() = default;
    ~ProviderModule();
    ProviderModule(const ProviderModule&) = delete;
    ProviderModule& operator=(const ProviderModule&) = delete;

    // Opens the library, walks its registration list (cimple_module), asks
    // PegasusCreateProvider for each provider and loads it. False with a
    // message when the library or its exports are missing or no provider
    // could be made; a provider that fails to load is left out and logged.
    bool open(const std::string& path, std::string& message);

    // Unloads and destroys every provider, then closes the library.
    void close();

    const cimple::Meta_Repository* repository() const { return _repository; }
    const cimple::Meta_Class* find_class(const char* name) const;

    // Every loaded provider, in registration order.
    const std::vector<cimple::Pegasus_Adapter*>& providers() const { return _providers; }

    // The providers whose class is the class or one of its subclasses and
    // whose instances can be served in the name space, in registration
    // order (the class matched by name).
    const std::vector<cimple::Pegasus_Adapter*>& providers_below(const cimple::Meta_Class* mc,
                                                                 const std::string& name_space) const;
    // False when none of the provider's instances can be served in the
    // name space.
    bool serves_in(const cimple::Pegasus_Adapter* provider, const std::string& name_space) const;
    // The provider that serves exactly that class, or null.
    cimple::Pegasus_Adapter* provider_of(const char* class_name) const;
    // The association providers with a reference that can point at an
    // instance of the class (a reference declared for the class, for one of
    // its superclasses or for one of its subclasses, or for no class), in
    // registration order; worked out once per class.
    const std::vector<cimple::Pegasus_Adapter*>& associations_of(const cimple::Meta_Class* mc) const;

private:
    void* _handle = nullptr;
    std::vector<cimple::Pegasus_Adapter*> _providers;
    // Each served class's provider (the first registered for it).
    std::unordered_map<std::string_view, cimple::Pegasus_Adapter*, CaseBlindName::Hash, CaseBlindName::Equal> _by_class;
    // For each name space (interop, root/kestris) and each class with a
    // provider at it or below that serves there, those providers.
    std::unordered_map<std::string_view, std::vector<cimple::Pegasus_Adapter*>, CaseBlindName::Hash,
                       CaseBlindName::Equal>
        _below[2];
    // Each provider's name spaces (ClassNameSpace bits).
    std::unordered_map<const cimple::Pegasus_Adapter*, unsigned> _spaces;
    const cimple::Meta_Repository* _repository = nullptr;
    mutable std::mutex _associations_lock;
    mutable std::unordered_map<const cimple::Meta_Class*, std::vector<cimple::Pegasus_Adapter*>> _associations;
};

} // namespace cimserver

#endif
