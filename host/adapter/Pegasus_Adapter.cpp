/*
 * Drives one provider through its registration record's dispatch procedure, turning each typed
 * adapter call into an operation code plus untyped arguments. Requests run on a throwaway
 * Request_Object that is created, loaded, unloaded and destroyed around one call. Load, unload and
 * indications use the adapter's resident object. Callbacks passed to the provider get an
 * Adapter_Collector as client data, which routes each instance to a list, a consumer or a
 * lent-instance sink and records refusals. Association operations a provider declines are rebuilt
 * here from references or a full enumeration, filtered by role and class.
 */
#include "Pegasus_Adapter.h"

#include <cimple/Whole_Ends.h>

#include <new>
#include <optional>

namespace cimple {

// What a request's callback gathers: the instances (to a list, or to a
// consumer as they come; lent instances to a sink as they are lent) and the
// end call.
struct Adapter_Collector {
    // Exactly one of out, each and lent is set, chosen by the constructor used; take and copy test
    // lent first, then each, and otherwise write through out.
    Instance_List* out = nullptr;
    const Instance_Consumer* each = nullptr;
    Lent_Instance_Sink* lent = nullptr;
    // Counts and status of the end-of-results callback (a null instance); kept for inspection,
    // while the result itself comes from the dispatch status.
    int end_calls = 0;
    int end_status = 0;
    bool failed = false; // an instance could not be kept, or the consumer stopped

    explicit Adapter_Collector(Instance_List& list) : out(&list) {}
    explicit Adapter_Collector(const Instance_Consumer& consumer) : each(&consumer) {}
    explicit Adapter_Collector(Lent_Instance_Sink& sink) : lent(&sink) {}

    void take(Instance* inst)
    {
        // Ownership is taken before the failed check, so an instance arriving after a refusal is
        // destroyed when held goes out of scope instead of leaking.
        Instance_Ptr held(inst);
        if (failed)
            return; // the provider goes on after a refusal: the rest is dropped
        try {
            // A sink only reads the instance; held still owns it and destroys it on return, while
            // the consumer and list branches move ownership out.
            if (lent)
                failed = !lent->take(*held);
            else if (each)
                failed = !(*each)(std::move(held));
            else
                out->push_back(std::move(held));
        } catch (...) {
            failed = true;
        }
    }
    // A lent instance: to the sink as it is, else copied.
    void copy(const Instance* inst)
    {
        // A sink reads the provider's own lent instance directly, with no clone; the other
        // collectors need an owned copy because the provider frees lent instances after the
        // callback returns.
        if (lent) {
            if (failed)
                return;
            try {
                failed = !lent->take(*inst);
            } catch (...) {
                failed = true;
            }
            return;
        }
        // A clone that cannot be made marks the collector failed, which the callback reports back
        // to the provider as a request to stop.
        Instance* c = clone(inst);
        if (!c) {
            failed = true;
            return;
        }
        take(c);
    }
    // Forgets what was gathered (the provider declined after handing some).
    void drop(Instance_List& list, size_t before)
    {
        // before is the list size recorded before the provider call, so only what this request
        // appended is erased; a sink is told to forget everything it took.
        if (lent)
            lent->drop_taken();
        else
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(before), list.end());
        // Clearing failed lets the adapter's fallback answer start fresh even if the declined
        // attempt had been refused midway.
        failed = false;
    }
    void end(int status)
    {
        ++end_calls;
        end_status = status;
    }
};

namespace {

// Compares byte by byte, folding only A to Z to lower case, so non-ASCII bytes must match exactly;
// a null on either side never matches.
bool ascii_equal_nocase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
        // x equals y here, so reaching a zero byte means both strings ended together; a shorter
        // string mismatches first against the other's non-zero byte.
        if (x == 0)
            return true;
    }
}

// Instances given away (enumerations, references) are kept; instances lent
// (associators, associator names) are copied, or read by a sink while lent.
bool given_instance(Instance* inst, int status, void* client_data)
{
    // client_data is the Adapter_Collector the adapter passed as the last argument to the dispatch
    // call; a null instance marks the end of results and carries the final status.
    Adapter_Collector* c = static_cast<Adapter_Collector*>(client_data);
    if (inst)
        c->take(inst);
    else
        c->end(status);
    // The return value tells the provider whether to go on; false after a refusal, a throwing
    // consumer or a failed clone.
    return !c->failed;
}

bool enum_instances_proc(Instance* inst, Enum_Instances_Status status, void* client_data)
{
    return given_instance(inst, status, client_data);
}

bool enum_references_proc(Instance* inst, Enum_References_Status status, void* client_data)
{
    return given_instance(inst, status, client_data);
}

// Same routing as given_instance, but for instances the provider still owns: copy either lends
// them to a sink or clones them.
bool lent_instance(const Instance* inst, int status, void* client_data)
{
    Adapter_Collector* c = static_cast<Adapter_Collector*>(client_data);
    if (inst)
        c->copy(inst);
    else
        c->end(status);
    return !c->failed;
}

bool enum_associators_proc(const Instance* inst, Enum_Associators_Status status, void* client_data)
{
    return lent_instance(inst, status, client_data);
}

bool enum_associator_names_proc(const Instance* inst, Enum_Associator_Names_Status status, void* client_data)
{
    return lent_instance(inst, status, client_data);
}

// Dispatch arguments are untyped void*, so const inputs have their const removed here; the
// provider is expected only to read them.
void* as_arg(const void* p)
{
    return const_cast<void*>(p);
}

template <class F>
void* proc_arg(F f)
{
    // Callbacks travel in void* argument slots; the provider casts them back to their typed
    // procedure pointer before calling.
    return reinterpret_cast<void*>(f);
}

// The status an operation answers when it could not be carried out: its
// own failure code, -1 for the operations without one.
int failure_status(int op) noexcept
{
    // Maps operation codes to their failure status; for example OPERATION_ENUM_REFERENCES yields
    // ENUM_REFERENCES_FAILED, while OPERATION_LOAD is absent and yields -1.
    static constexpr int failed[][2] = {
        {OPERATION_ENUM_INSTANCES, ENUM_INSTANCES_FAILED},
        {OPERATION_ENUM_ASSOCIATOR_NAMES, ENUM_ASSOCIATOR_NAMES_FAILED},
        {OPERATION_ENUM_REFERENCES, ENUM_REFERENCES_FAILED},
        {OPERATION_ENUM_ASSOCIATORS, ENUM_ASSOCIATORS_FAILED},
        {OPERATION_ENABLE_INDICATIONS, ENABLE_INDICATIONS_FAILED},
        {OPERATION_DISABLE_INDICATIONS, DISABLE_INDICATIONS_FAILED},
    };
    for (const auto& f : failed)
        if (f[0] == op)
            return f[1];
    return -1;
}

// Calls a procedure; one that throws (none of the module's do) counts as
// failed, so that no exception passes through the adapter.
int run_proc(const Registration* r, int op, void* a0, void* a1 = nullptr, void* a2 = nullptr, void* a3 = nullptr,
             void* a4 = nullptr, void* a5 = nullptr, void* a6 = nullptr) noexcept
{
    try {
        // The record itself is passed first, a0 is usually the provider object, and the trailing
        // argument is always null.
        return r->proc(r, op, a0, a1, a2, a3, a4, a5, a6, nullptr);
    } catch (...) {
        return failure_status(op);
    }
}

// An empty instance of the class, every property null, as the model of a
// request; null when it cannot be made.
Instance_Ptr make_model(const Meta_Class* mc) noexcept
{
    try {
        Instance_Ptr model(create(mc));
        // Nulling every property leaves the model with no key or filter values, so an enumeration
        // given it is not narrowed by any property.
        nullify_properties(model.get());
        return model;
    } catch (...) {
        return Instance_Ptr();
    }
}

// Linear key comparison; used to keep each far end only once when several associations reach it.
bool contains_key_equal(const Instance_List& list, const Instance* inst)
{
    for (const Instance_Ptr& p : list)
        if (key_eq(p.get(), inst))
            return true;
    return false;
}

} // namespace

// The provider object of one request: made, loaded, and unloaded and
// destroyed when the request ends. Null when it could not be made (then
// every call answers its failure status).
class Pegasus_Adapter::Request_Object {
public:
    // Construction creates then loads; a failure at either step leaves _object null, so call
    // answers the operation's failure status without reaching the provider.
    explicit Request_Object(const Registration* r) : _registration(r)
    {
        if (run_proc(r, OPERATION_CREATE_PROVIDER, &_object) != 0 || !_object) {
            _object = nullptr;
            return;
        }
        // A provider made but not loaded is destroyed right away, so the destructor only ever
        // unloads objects whose load succeeded.
        if (run_proc(r, OPERATION_LOAD, _object) != 0) {
            run_proc(r, OPERATION_DESTROY_PROVIDER, _object);
            _object = nullptr;
        }
    }
    ~Request_Object()
    {
        if (!_object)
            return;
        // Unload comes before destroy, mirroring the load-after-create order in the constructor.
        run_proc(_registration, OPERATION_UNLOAD, _object);
        run_proc(_registration, OPERATION_DESTROY_PROVIDER, _object);
    }
    Request_Object(const Request_Object&) = delete;
    Request_Object& operator=(const Request_Object&) = delete;

    int call(int operation, void* a1 = nullptr, void* a2 = nullptr, void* a3 = nullptr, void* a4 = nullptr,
             void* a5 = nullptr, void* a6 = nullptr)
    {
        // For an operation with no failure code in the table this yields -1.
        if (!_object)
            return failure_status(operation);
        return run_proc(_registration, operation, _object, a1, a2, a3, a4, a5, a6);
    }

private:
    const Registration* _registration;
    void* _object = nullptr;
};

const Registration* Pegasus_Adapter::find(const Registration* head, const char* name)
{
    if (!name)
        return nullptr;
    // The list is fixed once the module is loaded; a guard against a cycle
    // keeps a damaged list from hanging the caller.
    size_t guard = 0;
    // Walks next links from head until a null link or the guard limit; the first case-insensitive
    // match wins, so a duplicate name later in the list is never found.
    for (const Registration* r = head; r && guard < 1000000; r = r->next, ++guard)
        if (ascii_equal_nocase(r->provider_name, name))
            return r;
    return nullptr;
}

Pegasus_Adapter* Pegasus_Adapter::create(const Registration* head, const char* provider_name)
{
    const Registration* r = find(head, provider_name);
    // A record without a dispatch procedure cannot be driven at all, so no adapter is made for it.
    if (!r || !r->proc)
        return nullptr;
    void* object = nullptr;
    int status = run_proc(r, OPERATION_CREATE_PROVIDER, &object);
    if (status != 0 || !object)
        return nullptr;
    // nothrow new lets an allocation failure be reported as null; the resident object just created
    // is destroyed so it does not outlive the failed create.
    Pegasus_Adapter* adapter = new (std::nothrow) Pegasus_Adapter(r, object);
    if (!adapter)
        run_proc(r, OPERATION_DESTROY_PROVIDER, object);
    return adapter;
}

Pegasus_Adapter::Pegasus_Adapter(const Registration* registration, void* object)
    : _registration(registration), _object(object), _loaded(false)
{
}

Pegasus_Adapter::~Pegasus_Adapter()
{
    // Unloads only after a successful load; the resident object is destroyed whether or not it was
    // loaded.
    if (_loaded)
        call(OPERATION_UNLOAD);
    _loaded = false;
    run_proc(_registration, OPERATION_DESTROY_PROVIDER, _object);
    _object = nullptr;
}

int Pegasus_Adapter::call(int operation, void* a1, void* a2, void* a3, void* a4, void* a5, void* a6)
{
    return run_proc(_registration, operation, _object, a1, a2, a3, a4, a5, a6);
}

int Pegasus_Adapter::load()
{
    // _loaded changes only on a zero status, so a failed load or unload leaves the previous state,
    // which the destructor relies on.
    int status = call(OPERATION_LOAD);
    if (status == 0)
        _loaded = true;
    return status;
}

int Pegasus_Adapter::unload()
{
    int status = call(OPERATION_UNLOAD);
    if (status == 0)
        _loaded = false;
    return status;
}

const Meta_Class* Pegasus_Adapter::served_class()
{
    const Meta_Class* mc = nullptr;
    // Operation 0 takes no provider object: the procedure writes the class record into mc, so a
    // non-zero status yields null rather than a partial answer.
    if (run_proc(_registration, OPERATION_GET_META_CLASS, &mc) != 0)
        return nullptr;
    return mc;
}

const Meta_Class* Pegasus_Adapter::meta_class()
{
    return served_class();
}

const Meta_Repository* Pegasus_Adapter::repository()
{
    const Meta_Repository* mr = nullptr;
    if (run_proc(_registration, OPERATION_GET_REPOSITORY, &mr) != 0)
        return nullptr;
    return mr;
}

int Pegasus_Adapter::get_instance(const Instance* model, Instance_Ptr& instance)
{
    // Each get runs on its own provider object, which the enumeration fallback below reuses before
    // it is destroyed on return.
    Request_Object object(_registration);
    Instance* found = nullptr;
    int status = object.call(OPERATION_GET_INSTANCE, as_arg(model), &found);
    // Only an OK status hands the found instance to the caller; anything the provider set
    // alongside a failure status is destroyed here.
    instance.reset(status == GET_INSTANCE_OK ? found : nullptr);
    if (status != GET_INSTANCE_OK && found)
        destroy(found);
    const Meta_Class* mc = served_class();
    // The fallback applies only to association classes whose provider answers unsupported and only
    // when a model with keys to match is given.
    if (status == GET_INSTANCE_UNSUPPORTED && model && mc && (mc->flags & CIMPLE_FLAG_ASSOCIATION))
        return instance_by_enumeration(object, model, instance);
    return status;
}

int Pegasus_Adapter::instance_by_enumeration(Request_Object& object, const Instance* model, Instance_Ptr& instance)
{
    Instance_List all;
    Adapter_Collector c(all);
    // The enumeration uses an empty model of the served class rather than the caller's, so every
    // instance is listed and matched by key afterwards.
    Instance_Ptr own_model = make_model(served_class());
    if (!own_model)
        return GET_INSTANCE_UNSUPPORTED;
    try {
        // A walk that failed (the array's exchange was cut, the server
        // stops) fails the get: it is no "not supported".
        int status = object.call(OPERATION_ENUM_INSTANCES, own_model.get(), proc_arg(&enum_instances_proc), &c);
        // A walk that a consumer refused also counts as failed, even if the provider itself
        // answered 0.
        if (status != 0 || c.failed)
            return ENUM_INSTANCES_FAILED;
        for (Instance_Ptr& p : all)
            if (key_eq(p.get(), model)) {
                // The first key-equal instance is moved out; the rest are destroyed with all when
                // the function returns.
                instance = std::move(p);
                return GET_INSTANCE_OK;
            }
    } catch (...) {
        return ENUM_INSTANCES_FAILED;
    }
    return GET_INSTANCE_NOT_FOUND;
}

int Pegasus_Adapter::enum_instances(Instance_List& instances, const Instance* model)
{
    Adapter_Collector c(instances);
    return enumerate_into(c, model);
}

int Pegasus_Adapter::enum_instances(const Instance_Consumer& each, const Instance* model,
                                    const std::function<bool()>& wanted)
{
    Adapter_Collector c(each);
    return enumerate_into(c, model, wanted);
}

int Pegasus_Adapter::enumerate_into(Adapter_Collector& c, const Instance* model, const std::function<bool()>& wanted)
{
    // wanted is checked before any provider object exists, so an unwanted request creates and
    // loads nothing.
    if (wanted && !wanted())
        return ENUM_INSTANCES_FAILED;
    Request_Object object(_registration);
    Instance_Ptr own_model;
    // A caller model is passed through as given; without one an empty model of the served class is
    // used and lives until the call returns.
    if (!model) {
        own_model = make_model(served_class());
        if (!own_model)
            return ENUM_INSTANCES_FAILED;
        model = own_model.get();
    }
    int status = object.call(OPERATION_ENUM_INSTANCES, as_arg(model), proc_arg(&enum_instances_proc), &c);
    // A provider status other than 0 is returned as is; only a clean walk with a refused instance
    // is turned into ENUM_INSTANCES_FAILED.
    if (status == 0 && c.failed)
        status = ENUM_INSTANCES_FAILED;
    return status;
}

int Pegasus_Adapter::create_instance(Instance* instance)
{
    // The temporary Request_Object lives until the end of the full expression, so the provider
    // object is unloaded and destroyed once the call returns.
    return Request_Object(_registration).call(OPERATION_CREATE_INSTANCE, instance);
}

int Pegasus_Adapter::delete_instance(const Instance* instance)
{
    return Request_Object(_registration).call(OPERATION_DELETE_INSTANCE, as_arg(instance));
}

int Pegasus_Adapter::modify_instance(const Instance* model, const Instance* instance)
{
    return Request_Object(_registration).call(OPERATION_MODIFY_INSTANCE, as_arg(model), as_arg(instance));
}

int Pegasus_Adapter::invoke_method(const Instance* instance, Instance* method)
{
    return Request_Object(_registration).call(OPERATION_INVOKE_METHOD, as_arg(instance), method);
}

int Pegasus_Adapter::enable_indications(Indication_Proc proc, void* client_data)
{
    // Indications use the resident object rather than a per-request one, since the enabled state
    // must outlast a single call.
    return call(OPERATION_ENABLE_INDICATIONS, proc_arg(proc), client_data);
}

int Pegasus_Adapter::disable_indications()
{
    return call(OPERATION_DISABLE_INDICATIONS);
}

int Pegasus_Adapter::associators_by_enumeration(Request_Object& object, int operation, const Instance* source, const String& result_class,
                                                const String& role, const String& result_role,
                                                Instance_List& out)
{
    // Picks the failure code of the operation being answered: ENUM_ASSOCIATORS_FAILED by default,
    // otherwise the names or references code.
    int failed = static_cast<int>(ENUM_ASSOCIATORS_FAILED);
    if (operation == OPERATION_ENUM_ASSOCIATOR_NAMES)
        failed = ENUM_ASSOCIATOR_NAMES_FAILED;
    else if (operation == OPERATION_ENUM_REFERENCES)
        failed = ENUM_REFERENCES_FAILED;
    const Meta_Class* mc = served_class();
    Instance_Ptr model = make_model(mc);
    if (!source || !model)
        return failed;
    Instance_List associations;
    Adapter_Collector c(associations);
    // Starting from unsupported sends a references request straight to full enumeration, since
    // asking the provider for references again would only repeat its decline.
    int status = ENUM_REFERENCES_UNSUPPORTED;
    if (operation != OPERATION_ENUM_REFERENCES) {
        // A provider that answers the references of the source gives the
        // associations that can lead from it, without enumerating them all.
        status = object.call(OPERATION_ENUM_REFERENCES, as_arg(source), model.get(), as_arg(&role),
                             proc_arg(&enum_references_proc), &c);
        if (status == ENUM_REFERENCES_UNSUPPORTED) {
            // Anything handed over before the provider declined is discarded so the enumeration
            // below starts from an empty list and a cleared failure flag.
            associations.clear();
            c.failed = false;
        }
    }
    if (status == ENUM_REFERENCES_UNSUPPORTED) {
        // Associators hand on the far ends found: the provider builds them
        // whole, not as the references an enumeration writes.
        std::optional<Whole_Ends_Scope> whole;
        // The scope exists only for associators and ends with this block, so it is active during
        // this one enumeration and not for names or references.
        if (operation == OPERATION_ENUM_ASSOCIATORS)
            whole.emplace();
        status = object.call(OPERATION_ENUM_INSTANCES, model.get(), proc_arg(&enum_instances_proc), &c);
    }
    if (status != 0 || c.failed)
        return failed;
    // Results gather in found and move to out only at the end, so a failure on the way appends
    // nothing to the caller's list.
    try {
        Instance_List found;
        for (Instance_Ptr& assoc : associations) {
            if (operation == OPERATION_ENUM_REFERENCES) {
                // References keep whole association instances that point at the source through the
                // given role; an empty role accepts any role.
                if (is_reference_of(source, assoc.get(), role.c_str()))
                    found.push_back(std::move(assoc));
                continue;
            }
            const Instance* ends[CIMPLE_MAX_REFERENCES_PER_CLASS];
            // get_associators fills ends with the far ends this association leads to from source
            // and returns their count. With links A-B, A-C, D-A and B-A and source A, the ends are
            // B, C, D and B.
            const ssize_t count = get_associators(source, assoc.get(), result_class.c_str(), role.c_str(),
                                                  result_role.c_str(), ends);
            for (ssize_t i = 0; i < count; ++i) {
                // The second B in that example is skipped because found already holds a key-equal
                // instance, giving B, C and D.
                if (contains_key_equal(found, ends[i]))
                    continue;
                Instance_Ptr copy(clone(ends[i]));
                if (!copy)
                    return failed;
                found.push_back(std::move(copy));
            }
        }
        for (Instance_Ptr& p : found)
            out.push_back(std::move(p));
    } catch (...) {
        return failed;
    }
    return 0;
}

int Pegasus_Adapter::lent_far_ends(int operation, const Instance* source, const String& result_class,
                                   const String& role, const String& result_role, Adapter_Collector& c)
{
    const bool names = operation == OPERATION_ENUM_ASSOCIATOR_NAMES;
    const int unsupported = names ? static_cast<int>(ENUM_ASSOCIATOR_NAMES_UNSUPPORTED)
                                  : static_cast<int>(ENUM_ASSOCIATORS_UNSUPPORTED);
    const int failed = names ? static_cast<int>(ENUM_ASSOCIATOR_NAMES_FAILED)
                             : static_cast<int>(ENUM_ASSOCIATORS_FAILED);
    Request_Object object(_registration);
    Instance_List none;
    // A sink collector has no list, so a local empty list stands in; drop then ignores it and
    // calls the sink instead.
    Instance_List& list = c.out ? *c.out : none;
    const size_t before = list.size();
    int status = names ? object.call(operation, as_arg(source), as_arg(&result_class), as_arg(&role),
                                     as_arg(&result_role), proc_arg(&enum_associator_names_proc), &c)
                       : object.call(operation, as_arg(source), as_arg(&result_class), as_arg(&role),
                                     as_arg(&result_role), proc_arg(&enum_associators_proc), &c);
    // Only the unsupported code triggers the fallback; a failure status from the provider is
    // returned unchanged.
    if (status == unsupported) {
        // Nothing the provider handed over before it declined counts.
        c.drop(list, before);
        // List collectors get the fallback appended straight to their list, which drop has already
        // cut back to its earlier size.
        if (!c.lent)
            return associators_by_enumeration(object, operation, source, result_class, role, result_role, list);
        // Sinks take the fallback's owned instances through copy, which lends each one while found
        // still holds it; the loop stops once a refusal has made status non-zero.
        Instance_List found;
        status = associators_by_enumeration(object, operation, source, result_class, role, result_role, found);
        for (size_t i = 0; status == 0 && i < found.size(); ++i)
            c.copy(found[i].get());
    }
    if (status == 0 && c.failed)
        status = failed;
    return status;
}

int Pegasus_Adapter::enum_associator_names(const Instance* source, const String& result_class, const String& role,
                                           const String& result_role, Instance_List& names)
{
    Adapter_Collector c(names);
    return lent_far_ends(OPERATION_ENUM_ASSOCIATOR_NAMES, source, result_class, role, result_role, c);
}

int Pegasus_Adapter::enum_associator_names(const Instance* source, const String& result_class, const String& role,
                                           const String& result_role, Lent_Instance_Sink& sink)
{
    Adapter_Collector c(sink);
    return lent_far_ends(OPERATION_ENUM_ASSOCIATOR_NAMES, source, result_class, role, result_role, c);
}

int Pegasus_Adapter::enum_references(const Instance* source, const String& role, Instance_List& references,
                                     const Instance* model)
{
    Request_Object object(_registration);
    Instance_Ptr own_model;
    if (!model) {
        own_model = make_model(served_class());
        if (!own_model)
            return ENUM_REFERENCES_FAILED;
        model = own_model.get();
    }
    // The size is recorded first so a decline can remove exactly what this request appended,
    // leaving earlier entries of references in place.
    size_t before = references.size();
    Adapter_Collector c(references);
    int status = object.call(OPERATION_ENUM_REFERENCES, as_arg(source), as_arg(model), as_arg(&role),
                             proc_arg(&enum_references_proc), &c);
    if (status == ENUM_REFERENCES_UNSUPPORTED) {
        // Nothing the provider handed over before it declined counts.
        references.erase(references.begin() + static_cast<std::ptrdiff_t>(before), references.end());
        // The collector's failure flag is not consulted on this path; the fallback's own status is
        // the answer.
        return associators_by_enumeration(object, OPERATION_ENUM_REFERENCES, source, String(), role, String(), references);
    }
    if (status == 0 && c.failed)
        status = ENUM_REFERENCES_FAILED;
    return status;
}

int Pegasus_Adapter::enum_associators(const Instance* source, const String& result_class, const String& role,
                                      const String& result_role, Instance_List& associators)
{
    Adapter_Collector c(associators);
    return lent_far_ends(OPERATION_ENUM_ASSOCIATORS, source, result_class, role, result_role, c);
}

int Pegasus_Adapter::enum_associators(const Instance* source, const String& result_class, const String& role,
                                      const String& result_role, Lent_Instance_Sink& sink)
{
    Adapter_Collector c(sink);
    return lent_far_ends(OPERATION_ENUM_ASSOCIATORS, source, result_class, role, result_role, c);
}

} // namespace cimple
