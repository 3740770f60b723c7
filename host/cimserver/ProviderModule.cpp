/*
 * Loads a provider library with dlopen and makes and loads one adapter per registration it
 * exports. It indexes the adapters by class name, by the name spaces each serves, and per class,
 * listing the adapters of that class and its subclasses. Lookups read these indexes;
 * associations_of() alone fills its table on demand, under its own mutex. close() undoes all of
 * it, deleting the adapters before unloading the library whose code made them.
 */
#include "ProviderModule.h"

#include "ClassNameSpace.h"

#include <Pegasus/String.h>

#include <dlfcn.h>

#include <cctype>
#include <cstdio>

namespace cimserver {

using namespace cimple;

namespace {
using Module_Proc = Registration* (*)();
using Create_Proc = void* (*)(const Pegasus::String&);
}

ProviderModule::~ProviderModule()
{
    close();
}

bool ProviderModule::open(const std::string& path, std::string& message)
{
    // Opening first undoes any module already open, so one object holds at most one library.
    close();
    _handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!_handle) {
        const char* e = dlerror();
        message = "cannot load " + path + ": " + (e ? e : "unknown error");
        return false;
    }
    auto module = reinterpret_cast<Module_Proc>(dlsym(_handle, "cimple_module"));
    auto create = reinterpret_cast<Create_Proc>(dlsym(_handle, "PegasusCreateProvider"));
    if (!module || !create) {
        message = path + " lacks cimple_module or PegasusCreateProvider";
        close();
        return false;
    }
    // The list is newest first; the providers are kept in registration order.
    std::vector<const Registration*> records;
    // Example: a chain C→B→A, newest first, is inserted at the front each time, giving A, B, C.
    for (const Registration* r = module(); r; r = r->next)
        records.insert(records.begin(), r);
    for (const Registration* r : records) {
        // Entries without a name or class are skipped. Below, an adapter that is not made or does
        // not load is logged and skipped, so one bad provider does not stop the rest.
        if (!r->provider_name || !r->meta_class)
            continue;
        auto* adapter = static_cast<Pegasus_Adapter*>(create(Pegasus::String(r->provider_name)));
        if (!adapter) {
            std::fprintf(stderr, "cimserver: provider %s was not made\n", r->provider_name);
            continue;
        }
        int status = adapter->load();
        if (status != 0) {
            std::fprintf(stderr, "cimserver: provider %s failed to load (status %d)\n", r->provider_name, status);
            delete adapter;
            continue;
        }
        // The repository of the first adapter that loads serves find_class() for the whole module.
        if (!_repository)
            _repository = adapter->repository();
        _providers.push_back(adapter);
        _by_class.emplace(adapter->registration()->meta_class->name, adapter);
        // A class's own provider and those of its subclasses serve its
        // enumerations, in the name spaces their instances can live in:
        // worked out here once, not per request.
        const Meta_Class* served = adapter->registration()->meta_class;
        const unsigned spaces = ClassNameSpace::provider_name_spaces(served);
        _spaces[adapter] = spaces;
        // Walks up from the served class to the root, listing the adapter under each ancestor. It
        // goes in the slot of each of the two name-space bits set in spaces.
        for (const Meta_Class* mc = served; mc; mc = mc->super_meta_class)
            for (unsigned space = 0; space < 2; space++)
                if (spaces & (1u << space))
                    _below[space][mc->name].push_back(adapter);
    }
    if (_providers.empty() || !_repository) {
        message = path + " gave no usable provider";
        close();
        return false;
    }
    return true;
}

void ProviderModule::close()
{
    // Adapters are deleted newest first, the reverse of creation, and before the library is
    // closed.
    for (auto it = _providers.rbegin(); it != _providers.rend(); ++it)
        delete *it;
    _providers.clear();
    _by_class.clear();
    for (auto& below : _below)
        below.clear();
    _spaces.clear();
    {
        std::lock_guard<std::mutex> lock(_associations_lock);
        _associations.clear();
    }
    _repository = nullptr;
    if (_handle) {
        dlclose(_handle);
        _handle = nullptr;
    }
}

const std::vector<Pegasus_Adapter*>& ProviderModule::associations_of(const Meta_Class* mc) const
{
    std::lock_guard<std::mutex> lock(_associations_lock);
    auto found = _associations.find(mc);
    if (found != _associations.end())
        return found->second;
    std::vector<Pegasus_Adapter*> fitting;
    for (Pegasus_Adapter* p : _providers) {
        const Meta_Class* pc = p->registration()->meta_class;
        // Only association classes qualify. Each is taken once, at its first plain reference (not
        // an embedded object) whose class is related to mc by is_subclass either way, or at any
        // reference that names no class.
        if (!(pc->flags & CIMPLE_FLAG_ASSOCIATION))
            continue;
        for (size_t i = 0; i < pc->num_meta_features; i++) {
            const Meta_Feature* mf = pc->meta_features[i];
            if (!(mf->flags & CIMPLE_FLAG_REFERENCE) || (mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT))
                continue;
            auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
            if (!mr->meta_class || is_subclass(mr->meta_class, mc) || is_subclass(mc, mr->meta_class)) {
                fitting.push_back(p);
                break;
            }
        }
    }
    // Entries are never removed while the module is open, so the list stays
    // where it is for the callers.
    return _associations.emplace(mc, std::move(fitting)).first->second;
}

const Meta_Class* ProviderModule::find_class(const char* name) const
{
    return _repository && name ? find_meta_class(_repository, name) : nullptr;
}

const std::vector<Pegasus_Adapter*>& ProviderModule::providers_below(const Meta_Class* mc,
                                                                      const std::string& name_space) const
{
    static const std::vector<Pegasus_Adapter*> none;
    const unsigned space = ClassNameSpace::bit_of(name_space);
    // A null class, or a name space with no bit in ClassNameSpace, yields the shared empty list.
    if (!mc || !space)
        return none;
    const auto& below = _below[space == ClassNameSpace::IN_INTEROP ? 0 : 1];
    auto it = below.find(mc->name);
    return it == below.end() ? none : it->second;
}

bool ProviderModule::serves_in(const Pegasus_Adapter* provider, const std::string& name_space) const
{
    auto it = _spaces.find(provider);
    // A provider not found in _spaces is taken to serve every name space.
    return it == _spaces.end() || (it->second & ClassNameSpace::bit_of(name_space));
}

Pegasus_Adapter* ProviderModule::provider_of(const char* class_name) const
{
    if (!class_name)
        return nullptr;
    auto it = _by_class.find(class_name);
    return it == _by_class.end() ? nullptr : it->second;
}

} // namespace cimserver
