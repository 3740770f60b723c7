/*
 * Keeps the indication filters, listener destinations and subscriptions in three in-memory lists
 * under one mutex, and persists each change through SubscriptionFile as a one-line SET or DELETE
 * record holding the instance's CIM-XML. create and remove check an instance, change its list,
 * then append the record, and undo the list change when the append fails. keep folds the journal
 * into a fresh snapshot once it grows large. load rebuilds the lists by replaying the snapshot and
 * then the journal in order, checks every instance again and sets damaged files aside. After each
 * change, publish hands the routes of enabled subscriptions to the callback set by on_routes.
 */
#include "SubscriptionStore.h"

#include "ClassNameSpace.h"
#include "CimXmlWriter.h"
#include "ListenerExchange.h"
#include "ValueText.h"

#include <Pegasus/Logger.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <tuple>
#include <vector>

namespace cimserver {

using namespace cimple;

namespace {

// Root element of the snapshot; read_snapshot treats a document without it as damaged and reads
// its instances one by one instead.
constexpr const char* FILE_ROOT = "SUBSCRIPTIONS";

// The class's feature of that name when it is a property; null when absent or when it is a
// reference or other feature, so callers test one pointer.
const Meta_Property* property_of(const Instance* inst, const char* name)
{
    const Meta_Feature* mf = find_feature(inst->meta_class, name);
    return mf && (mf->flags & CIMPLE_FLAG_PROPERTY) ? reinterpret_cast<const Meta_Property*>(mf) : nullptr;
}

// A scalar property's text; empty when null or absent.
std::string text(const Instance* inst, const char* name)
{
    std::vector<std::string> texts;
    const Meta_Property* mp = property_of(inst, name);
    return mp && property_texts(inst, mp, texts) && !texts.empty() ? texts[0] : std::string();
}

// True only when the class has the property and property_texts reports it; this is the test that
// tells an unset property from one that has been given a value.
bool present(const Instance* inst, const char* name)
{
    std::vector<std::string> texts;
    const Meta_Property* mp = property_of(inst, name);
    return mp && property_texts(inst, mp, texts);
}

// All texts of a property, e.g. each entry of SourceNamespaces; an empty list when the class has
// no such property.
std::vector<std::string> texts(const Instance* inst, const char* name)
{
    std::vector<std::string> all;
    const Meta_Property* mp = property_of(inst, name);
    if (mp)
        property_texts(inst, mp, all);
    return all;
}

// Sets the property to the single text value; does nothing when the class lacks the property, so a
// default for a property a subclass does not have is skipped without error.
void set(Instance* inst, const char* name, const std::string& value)
{
    if (const Meta_Property* mp = property_of(inst, name))
        set_property_texts(inst, mp, {value}, false);
}

// The instance a reference of the association points to.
const Instance* end_of(const Instance* assoc, const char* role)
{
    const Meta_Feature* mf = find_feature(assoc->meta_class, role);
    // Only a plain reference holds an Instance pointer at its offset; an embedded object, or a
    // property of that name, yields null rather than being read as a pointer.
    if (!mf || !(mf->flags & CIMPLE_FLAG_REFERENCE) || (mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT))
        return nullptr;
    return *static_cast<Instance* const*>(field_of(assoc, reinterpret_cast<const Meta_Reference*>(mf)->offset));
}

// Key equality that is false whenever either side is null, so a missing end never matches
// anything, not even another missing end.
bool same(const Instance* a, const Instance* b)
{
    return a && b && key_eq(a, b);
}

// Every message of the store goes to the standard log under the name cimserver.
void log(Pegasus::Uint32 level, const std::string& message)
{
    Pegasus::Logger::put(Pegasus::Logger::STANDARD_LOG, "cimserver", level, message.c_str());
}

// The value of a uint16 property: dflt when null; -1 when not a number.
long number(const Instance* inst, const char* name, long dflt)
{
    // A null value gives the default, e.g. an unset PersistenceType reads as 2; when std::stol
    // throws, the result is -1, which every range checked in this file refuses.
    if (!present(inst, name))
        return dflt;
    try {
        return std::stol(text(inst, name));
    } catch (...) {
        return -1;
    }
}

// The text on one line: line ends inside values are written as character
// references, which read back the same (a carriage return written as it is
// would read back as a line feed).
std::string one_line(std::string_view text)
{
    std::string r;
    r.reserve(text.size() + 32);
    // Example: "a\nb" becomes "a&#10;b", so an instance always fits on the single journal line its
    // record needs.
    for (char c : text) {
        if (c == '\n')
            r += "&#10;";
        else if (c == '\r')
            r += "&#13;";
        else
            r += c;
    }
    return r;
}

// A journal record: the operation around the instance as the files keep
// it, on one line.
std::string record(const char* op, const std::string& written)
{
    // Example: record("SET", x) gives "<SET>", then x on one line, then "</SET>" and a line feed;
    // load parses each line as one document whose first child names the operation.
    return std::string("<") + op + ">" + one_line(written) + "</" + op + ">\n";
}

// True when both carry the same values: every property alike (null or
// with the same texts), and the same ends.
bool same_values(const Instance* a, const Instance* b)
{
    if (a->meta_class != b->meta_class || !key_eq(a, b))
        return false;
    const Meta_Class* mc = a->meta_class;
    for (size_t i = 0; i < mc->num_meta_features; i++) {
        const Meta_Feature* mf = mc->meta_features[i];
        if (!(mf->flags & CIMPLE_FLAG_PROPERTY))
            continue;
        auto* mp = reinterpret_cast<const Meta_Property*>(mf);
        std::vector<std::string> x, y;
        // The presence result and the texts must both match, so a property with a value and one
        // without count as different.
        if (property_texts(a, mp, x) != property_texts(b, mp, y) || x != y)
            return false;
    }
    // An end set on either side must carry the same keys on both; ends null on both sides pass,
    // since same alone would call them different.
    for (const char* role : {"Filter", "Handler"})
        if (end_of(a, role) || end_of(b, role))
            if (!same(end_of(a, role), end_of(b, role)))
                return false;
    return true;
}

constexpr const char* SET = "SET";
constexpr const char* DELETE = "DELETE";

// The journal is folded into the snapshot once it is larger than this and
// than the snapshot.
constexpr std::size_t FOLD_AT = 1u << 20;

} // namespace

// Looks up the three base classes by name; each test below checks a class pointer before using it,
// so a repository without one of them serves no instances of it.
SubscriptionStore::SubscriptionStore(const Meta_Repository* repository, std::string file, std::string system_name)
    : _repository(repository), _reader(repository), _file(std::move(file)), _system_name(std::move(system_name)),
      _filter_class(find_meta_class(repository, "CIM_IndicationFilter")),
      _destination_class(find_meta_class(repository, "CIM_ListenerDestination")),
      _subscription_class(find_meta_class(repository, "CIM_AbstractIndicationSubscription"))
{
}

// True when mc is one of the three base classes or falls below one of them; false for null.
bool SubscriptionStore::owns(const Meta_Class* mc) const
{
    return mc && ((_filter_class && is_subclass(_filter_class, mc)) ||
                  (_destination_class && is_subclass(_destination_class, mc)) ||
                  (_subscription_class && is_subclass(_subscription_class, mc)));
}

// Unlike owns, also true when base lies above one of the three classes, so a request on a general
// class still reaches the store; a null base gives false.
bool SubscriptionStore::serves_below(const Meta_Class* base) const
{
    for (const Meta_Class* mc : {_filter_class, _destination_class, _subscription_class})
        if (mc && base && (is_subclass(base, mc) || is_subclass(mc, base)))
            return true;
    return false;
}

// Maps a class to its list, testing filter, then destination, then subscription; null for any
// other class, which create, remove and load treat as not served here.
Instance_List* SubscriptionStore::list_of(const Meta_Class* mc)
{
    if (_filter_class && is_subclass(_filter_class, mc))
        return &_filters;
    if (_destination_class && is_subclass(_destination_class, mc))
        return &_destinations;
    if (_subscription_class && is_subclass(_subscription_class, mc))
        return &_subscriptions;
    return nullptr;
}

// Replaces the route callback and publishes at once, so the new callback starts with the current
// routes instead of waiting for the next change.
void SubscriptionStore::on_routes(Routes routes)
{
    std::lock_guard<std::mutex> g(_lock);
    _routes = std::move(routes);
    publish();
}

// Gives a filter or destination the keys a client left out, and never overwrites one that was
// given. Name combines the clock with the counter _made, e.g. "cimserver:<microseconds>:7", so two
// creates in the same microsecond still differ.
void SubscriptionStore::fill_system_keys(Instance* inst)
{
    if (!present(inst, "SystemCreationClassName"))
        set(inst, "SystemCreationClassName", "CIM_ComputerSystem");
    if (!present(inst, "SystemName"))
        set(inst, "SystemName", _system_name);
    if (!present(inst, "CreationClassName"))
        set(inst, "CreationClassName", inst->meta_class->name);
    if (!present(inst, "Name")) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        set(inst, "Name",
            "cimserver:" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + ":" +
                std::to_string(++_made));
    }
}

// Accepts a filter whose query parses and whose source name spaces, taken from the array and the
// scalar property together, are each the arrays or the interop name space, compared
// case-insensitively; naming none is accepted.
bool SubscriptionStore::check_filter(Instance* inst, CimError& error) const
{
    IndicationQuery query;
    if (!IndicationQuery::parse(text(inst, "QueryLanguage"), text(inst, "Query"), _repository, query, error))
        return false;
    // The indications come from the arrays' name space.
    std::vector<std::string> spaces = texts(inst, "SourceNamespaces");
    if (present(inst, "SourceNamespace"))
        spaces.push_back(text(inst, "SourceNamespace"));
    for (const std::string& ns : spaces)
        if (!eqi(ns.c_str(), ClassNameSpace::ARRAYS) && !eqi(ns.c_str(), ClassNameSpace::INTEROP)) {
            error = {CIM_ERR_INVALID_PARAMETER, "source name space " + ns + " is not served"};
            return false;
        }
    return true;
}

bool SubscriptionStore::check_destination(Instance* inst, CimError& error) const
{
    const std::string url = text(inst, "Destination");
    const bool http = url.rfind("http://", 0) == 0, https = url.rfind("https://", 0) == 0;
    if ((!http && !https) || url.size() <= (http ? 7u : 8u) || url.find_first_of(" \t\r\n") != std::string::npos) {
        error = {CIM_ERR_INVALID_PARAMETER,
                 "Destination must be a listener URL http[s]://host[:port][/path], not \"" + url + "\""};
        return false;
    }
    const long persistence = number(inst, "PersistenceType", 2);
    if (persistence < 1 || persistence > 3) {
        error = {CIM_ERR_INVALID_PARAMETER, "PersistenceType must be 1, 2 or 3"};
        return false;
    }
    const long protocol = number(inst, "Protocol", 2);
    if (protocol != 2) {
        error = {CIM_ERR_NOT_SUPPORTED, "only CIM-XML (Protocol 2) listeners are served"};
        return false;
    }
    return true;
}

bool SubscriptionStore::check_subscription(Instance* inst, CimError& error) const
{
    // Both ends must be set references; a null field and a role the class lacks both read as
    // missing.
    const Instance* filter = end_of(inst, "Filter");
    const Instance* handler = end_of(inst, "Handler");
    if (!filter || !handler) {
        error = {CIM_ERR_INVALID_PARAMETER, "a subscription needs its Filter and its Handler"};
        return false;
    }
    // The ends are answered as the client named them, so they must name
    // what exists: the filter or destination itself, in interop.
    for (const auto& [end, role, list] :
         {std::tuple{filter, "Filter", &_filters}, std::tuple{handler, "Handler", &_destinations}}) {
        // An end with no name space is taken as interop.
        if (!end->__name_space.empty() && !eqi(end->__name_space.c_str(), ClassNameSpace::INTEROP)) {
            error = {CIM_ERR_INVALID_PARAMETER, std::string("the subscription's ") + role + " is in name space " +
                                                    end->__name_space.c_str() + ": subscriptions' ends live in " +
                                                    ClassNameSpace::INTEROP};
            return false;
        }
        // The end is matched by key against the kept filters or destinations, not by pointer, so
        // the client's reference is compared with what the store holds.
        if (std::none_of(list->begin(), list->end(), [&](const Instance_Ptr& i) { return same(i.get(), end); })) {
            error = {CIM_ERR_INVALID_PARAMETER, std::string("the subscription's ") + role + " does not exist"};
            return false;
        }
    }
    // A null state counts as 2 (Enabled) and a null policy as 2 (Ignore), the same defaults create
    // writes.
    const long state = number(inst, "SubscriptionState", 2);
    if (state != 2 && state != 4) {
        error = {CIM_ERR_NOT_SUPPORTED, "SubscriptionState must be 2 (Enabled) or 4 (Disabled)"};
        return false;
    }
    const long policy = number(inst, "OnFatalErrorPolicy", 2);
    if (policy < 2 || policy > 4) {
        error = {CIM_ERR_NOT_SUPPORTED, "OnFatalErrorPolicy must be 2 (Ignore), 3 (Disable) or 4 (Remove)"};
        return false;
    }
    return true;
}

// The first kept instance in any of the three lists whose keys equal name's; null when name is
// null or nothing matches.
const Instance* SubscriptionStore::find(const Instance* name) const
{
    for (const Instance_List* list : {&_filters, &_destinations, &_subscriptions})
        for (const Instance_Ptr& i : *list)
            if (same(i.get(), name))
                return i.get();
    return nullptr;
}

// Chooses the check by the target list; any list other than filters or destinations is checked as
// subscriptions, so list must be one of the three.
bool SubscriptionStore::check(Instance* inst, const Instance_List* list, CimError& error) const
{
    return list == &_filters        ? check_filter(inst, error)
           : list == &_destinations ? check_destination(inst, error)
                                    : check_subscription(inst, error);
}

// For a class without Query the text is empty, so only a filter can fail the first test; the
// second test bounds the CIM-XML text that the journal and snapshot would hold.
bool SubscriptionStore::check_size(const Instance* inst, const std::string& written, CimError& error) const
{
    const std::size_t query = text(inst, "Query").size();
    if (query > MAX_QUERY) {
        error = {CIM_ERR_INVALID_PARAMETER, "the filter's Query is " + std::to_string(query) + " bytes: at most " +
                                                std::to_string(MAX_QUERY) + " are taken"};
        return false;
    }
    if (written.size() > MAX_INSTANCE) {
        error = {CIM_ERR_INVALID_PARAMETER, std::string("the ") + inst->meta_class->name + " takes " +
                                                std::to_string(written.size()) + " bytes: at most " +
                                                std::to_string(MAX_INSTANCE) + " are kept of one instance"};
        return false;
    }
    return true;
}

// Destinations are bounded by MAX_DESTINATIONS, while filters and subscriptions alike are bounded
// by MAX_FILTERS. _stored counts the written bytes of all kept instances, and size is what the new
// one adds.
bool SubscriptionStore::room_for(const Instance_List* list, const Instance* inst, std::size_t size,
                                 CimError& error) const
{
    const std::size_t limit = list == &_destinations ? MAX_DESTINATIONS : MAX_FILTERS;
    if (list->size() >= limit) {
        error = {CIM_ERR_FAILED, "no more than " + std::to_string(limit) + " instances of " +
                                     inst->meta_class->name + " are kept"};
        return false;
    }
    if (_stored + size > MAX_STORED) {
        error = {CIM_ERR_FAILED, "the subscriptions kept take " + std::to_string(_stored) + " bytes: no more than " +
                                     std::to_string(MAX_STORED) + " are kept"};
        return false;
    }
    return true;
}

// The CIM-XML INSTANCE text the files keep, written for the interop name space; its size is what
// _stored and the limits count.
std::string SubscriptionStore::written(const Instance* inst) const
{
    CimXmlWriter w("localhost", ClassNameSpace::INTEROP);
    w.instance(inst, PropertyFilter());
    return std::string(w.out().view());
}

// Writes the instance on one line, parses it as the loader would and compares every value and end.
// Any value the round trip changes, or text that no longer parses, refuses the instance now, so it
// cannot come back different after a restart.
bool SubscriptionStore::reads_back(const Instance* inst, const std::string& written, CimError& error) const
{
    const std::string kept = one_line(written);
    pugi::xml_document doc;
    CimError unread;
    Instance_Ptr again = doc.load_buffer(kept.data(), kept.size())
                             ? _reader.from_instance(doc.child("INSTANCE"), unread)
                             : nullptr;
    if (again && same_values(again.get(), inst))
        return true;
    error = {CIM_ERR_INVALID_PARAMETER,
             std::string("the ") + inst->meta_class->name +
                 " holds a value the subscription files cannot keep as it is (a control character, or a "
                 "value of blanks alone)"};
    return false;
}

bool SubscriptionStore::create(Instance* inst, Instance_Ptr& name, CimError& error)
{
    std::lock_guard<std::mutex> g(_lock);
    // An abstract class, or one outside the three, is refused before the instance is touched.
    Instance_List* list = list_of(inst->meta_class);
    if (!list || (inst->meta_class->flags & CIMPLE_FLAG_ABSTRACT)) {
        error = {CIM_ERR_NOT_SUPPORTED, std::string("instances of ") + inst->meta_class->name + " cannot be created"};
        return false;
    }
    const bool subscription = list == &_subscriptions;
    // Only filters and destinations get system keys filled in and the CreationClassName test.
    if (!subscription)
        fill_system_keys(inst);
    if (!subscription && text(inst, "CreationClassName") != inst->meta_class->name) {
        error = {CIM_ERR_INVALID_PARAMETER, std::string("CreationClassName must be ") + inst->meta_class->name};
        return false;
    }
    if (list == &_destinations && !present(inst, "PersistenceType"))
        set(inst, "PersistenceType", "2");
    if (subscription) {
        if (!present(inst, "SubscriptionState"))
            set(inst, "SubscriptionState", "2");
        if (!present(inst, "OnFatalErrorPolicy"))
            set(inst, "OnFatalErrorPolicy", "2");
    }
    // Bounded before anything else reads it.
    const std::string kept_text = written(inst);
    if (!check_size(inst, kept_text, error) || !check(inst, list, error) || !reads_back(inst, kept_text, error))
        return false;
    // A new destination must be one delivery can reach (kept ones are read
    // again as they were taken).
    ListenerExchange::Address address;
    if (list == &_destinations && !ListenerExchange::Address::parse(text(inst, "Destination"), address)) {
        error = {CIM_ERR_INVALID_PARAMETER, "Destination must be a listener URL http[s]://host[:port][/path], not \"" +
                                                text(inst, "Destination") + "\""};
        return false;
    }
    // Duplicates are judged by keys across all three lists.
    if (find(inst)) {
        error = {CIM_ERR_ALREADY_EXISTS, std::string("that ") + inst->meta_class->name + " exists already"};
        return false;
    }
    if (!room_for(list, inst, kept_text.size(), error))
        return false;
    // A clone is kept, so the caller's instance stays its own; the kept copy is stamped with the
    // interop name space.
    Instance_Ptr kept(clone(inst));
    kept->__name_space = ClassNameSpace::INTEROP;
    list->push_back(std::move(kept));
    // The list changes before the record is appended, and pop_back undoes that when the append
    // fails, so a create the files could not keep leaves no trace.
    if (!keep(record(SET, kept_text), error)) {
        list->pop_back();
        return false;
    }
    // _stored grows only once the record is kept.
    _stored += kept_text.size();
    // The caller gets a copy of what was kept, including generated keys and the name space.
    name.reset(clone(list->back().get()));
    publish();
    log(Pegasus::Logger::INFORMATION, std::string(inst->meta_class->name) + " created");
    return true;
}

bool SubscriptionStore::remove(const Instance* name, CimError& error)
{
    std::lock_guard<std::mutex> g(_lock);
    Instance_List* list = list_of(name->meta_class);
    auto at = list ? std::find_if(list->begin(), list->end(), [&](const Instance_Ptr& i) { return same(i.get(), name); })
                   : Instance_List::iterator();
    if (!list || at == list->end()) {
        error = {CIM_ERR_NOT_FOUND, std::string("no such ") + name->meta_class->name};
        return false;
    }
    // A filter or destination still named by a subscription is refused; a subscription itself is
    // removed without such a test.
    if (list != &_subscriptions)
        for (const Instance_Ptr& s : _subscriptions)
            if (same(end_of(s.get(), "Filter"), at->get()) || same(end_of(s.get(), "Handler"), at->get())) {
                error = {CIM_ERR_FAILED,
                         std::string("the ") + name->meta_class->name + " is used by a subscription: delete that first"};
                return false;
            }
    // Written before the erase, so the DELETE record and the decrease of _stored both use the
    // instance as it was kept.
    const std::string gone_text = written(at->get());
    // The index lets a failed append put the instance back at its old place, keeping the list
    // order the snapshot is written in.
    const auto index = at - list->begin();
    Instance_Ptr gone = std::move(*at);
    list->erase(at);
    if (!keep(record(DELETE, gone_text), error)) {
        list->insert(list->begin() + index, std::move(gone));
        return false;
    }
    _stored -= gone_text.size();
    publish();
    return true;
}

// Returns a copy, so no caller holds a pointer into the lists once the lock is released.
bool SubscriptionStore::get(const Instance* name, Instance_Ptr& found, CimError& error) const
{
    std::lock_guard<std::mutex> g(_lock);
    const Instance* i = find(name);
    if (!i) {
        error = {CIM_ERR_NOT_FOUND, std::string("no such ") + name->meta_class->name};
        return false;
    }
    found.reset(clone(i));
    return true;
}

// Copies of every kept instance whose class is base or derives from it: filters first, then
// destinations, then subscriptions.
Instance_List SubscriptionStore::enumerate(const Meta_Class* base) const
{
    Instance_List out;
    std::lock_guard<std::mutex> g(_lock);
    for (const Instance_List* list : {&_filters, &_destinations, &_subscriptions})
        for (const Instance_Ptr& i : *list)
            if (is_subclass(base, i->meta_class))
                out.emplace_back(clone(i.get()));
    return out;
}

// Subscriptions of assoc_class (any class when it is null) whose Filter or Handler end has
// source's keys. An empty role matches either end, and role is compared case-insensitively.
Instance_List SubscriptionStore::references(const Instance* source, const Meta_Class* assoc_class,
                                            const std::string& role) const
{
    Instance_List out;
    std::lock_guard<std::mutex> g(_lock);
    for (const Instance_Ptr& s : _subscriptions) {
        if (assoc_class && !is_subclass(assoc_class, s->meta_class))
            continue;
        bool by_filter = (role.empty() || eqi(role.c_str(), "Filter")) && same(end_of(s.get(), "Filter"), source);
        bool by_handler = (role.empty() || eqi(role.c_str(), "Handler")) && same(end_of(s.get(), "Handler"), source);
        if (by_filter || by_handler)
            out.emplace_back(clone(s.get()));
    }
    return out;
}

// For each subscription from references, returns the end other than source, filtered by
// result_role and result_class. This method takes no lock itself, because references and get each
// take it in turn; an end that is no longer kept is skipped because get fails.
Instance_List SubscriptionStore::associators(const Instance* source, const Meta_Class* assoc_class,
                                             const Meta_Class* result_class, const std::string& role,
                                             const std::string& result_role) const
{
    Instance_List out;
    for (const Instance_Ptr& s : references(source, assoc_class, role)) {
        for (const char* other : {"Filter", "Handler"}) {
            const Instance* end = end_of(s.get(), other);
            if (!end || same(end, source) || (!result_role.empty() && !eqi(result_role.c_str(), other)))
                continue;
            Instance_Ptr full;
            CimError ignored;
            if (get(end, full, ignored) && (!result_class || is_subclass(result_class, full->meta_class)))
                out.push_back(std::move(full));
        }
    }
    return out;
}

// Applies OnFatalErrorPolicy to each enabled subscription whose kept handler has this Destination.
// 2 (Ignore) leaves it alone, 3 sets SubscriptionState to 4 (Disabled), and any other kept value
// removes it. All the records go out in one append.
void SubscriptionStore::destination_failed(const std::string& url)
{
    std::lock_guard<std::mutex> g(_lock);
    std::string records;
    for (auto it = _subscriptions.begin(); it != _subscriptions.end();) {
        // The handler is looked up among the kept destinations, so the Destination compared is the
        // stored one, not the reference's copy.
        const Instance* handler = find(end_of(it->get(), "Handler"));
        const long policy = number(it->get(), "OnFatalErrorPolicy", 2);
        if (!handler || text(handler, "Destination") != url || policy == 2 ||
            number(it->get(), "SubscriptionState", 2) != 2) {
            ++it;
            continue;
        }
        log(Pegasus::Logger::WARNING, "listener " + url + " failed: a subscription to it is " +
                                          (policy == 3 ? "disabled" : "removed"));
        const std::string before = written(it->get());
        // _stored drops by the old text and, when the subscription stays, grows by its new text,
        // which differs in the state value.
        _stored -= before.size();
        if (policy == 3) {
            set(it->get(), "SubscriptionState", "4");
            const std::string after = written(it->get());
            _stored += after.size();
            records += record(SET, after);
            ++it;
        } else {
            records += record(DELETE, before);
            it = _subscriptions.erase(it);
        }
    }
    if (records.empty())
        return;
    // The delivery's policy holds even when it could not be kept.
    CimError error;
    if (!keep(records, error))
        log(Pegasus::Logger::SEVERE, error.description);
    publish();
}

// While load has left _refused set, every change is turned down, so nothing is written over files
// that failed the check or could not be set aside.
bool SubscriptionStore::keep(const std::string& records, CimError& error)
{
    if (!_refused.empty()) {
        error = {CIM_ERR_FAILED, "the subscriptions cannot be kept: " + _refused};
        return false;
    }
    std::string message;
    if (!_file.append(records, message)) {
        error = {CIM_ERR_FAILED, "the subscriptions could not be kept: " + message};
        log(Pegasus::Logger::SEVERE, message);
        return false;
    }
    // Once the journal outgrows the snapshot it is folded into it, so a
    // change costs about twice its own record, whatever the store holds.
    if (_file.journal_size() > std::max(FOLD_AT, _file.snapshot_size()) && !write_snapshot(message))
        log(Pegasus::Logger::SEVERE, message); // the journal still holds every change
    // True once the append succeeded: the change is in the journal even when the fold failed.
    return true;
}

// Builds the whole snapshot from the lists, one instance per line between the root tags, filters
// before destinations before subscriptions. Because it comes from memory, it holds every change
// the journal held, so replace can empty the journal.
bool SubscriptionStore::write_snapshot(std::string& message)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<" + std::string(FILE_ROOT) + ">\n";
    for (const Instance_List* list : {&_filters, &_destinations, &_subscriptions})
        for (const Instance_Ptr& i : *list)
            text += one_line(written(i.get())) + "\n";
    text += "</" + std::string(FILE_ROOT) + ">\n";
    return _file.replace(text, message);
}

void SubscriptionStore::add_read(std::vector<Instance_Ptr>& read, std::size_t& left_out)
{
    // Filters and destinations first: a subscription's ends must exist.
    for (const bool ends : {true, false})
        for (Instance_Ptr& inst : read) {
            // Entries moved into a list in the first pass are null by the second pass and are
            // skipped.
            if (!inst)
                continue;
            Instance_List* list = list_of(inst->meta_class);
            // An instance of no served class is skipped in neither pass, so the first pass counts
            // it as left out and clears it.
            if (list && (list != &_subscriptions) != ends)
                continue;
            CimError error;
            const std::string kept_text = written(inst.get());
            // These are the checks create makes, except reads_back and the address parse. A
            // subscription therefore passes only when its ends were added in the first pass.
            bool ok = list && check_size(inst.get(), kept_text, error) && check(inst.get(), list, error);
            // A second instance with the same keys, e.g. the same filter twice, is left out; the
            // first one stays.
            if (ok && find(inst.get())) {
                error = {CIM_ERR_ALREADY_EXISTS, "it is there twice"};
                ok = false;
            }
            ok = ok && room_for(list, inst.get(), kept_text.size(), error);
            if (!ok) {
                left_out++;
                log(Pegasus::Logger::WARNING, std::string("a kept ") + inst->meta_class->name +
                                                  " is no longer served: " +
                                                  (list ? error.description : std::string("not a subscription class")));
                // Resetting marks the entry as handled, so the second pass does not count it
                // again.
                inst.reset();
                continue;
            }
            inst->__name_space = ClassNameSpace::INTEROP;
            _stored += kept_text.size();
            list->push_back(std::move(inst));
        }
}

void SubscriptionStore::read_snapshot(const std::string& text, std::vector<Instance_Ptr>& read,
                                      std::vector<std::string>& damage, std::size_t& left_out)
{
    // take turns one INSTANCE element into an instance for read, or counts it as left out when the
    // reader refuses it.
    const auto take = [&](const pugi::xml_node& node) {
        CimError error;
        if (Instance_Ptr inst = _reader.from_instance(node, error)) {
            read.push_back(std::move(inst));
        } else {
            left_out++;
            log(Pegasus::Logger::WARNING, "a kept instance cannot be read again: " + error.description);
        }
    };
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    // The usual path: the document parses and has its root. Each INSTANCE child is read, and any
    // other content is ignored.
    if (parsed && doc.child(FILE_ROOT)) {
        for (pugi::xml_node node : doc.child(FILE_ROOT).children("INSTANCE"))
            take(node);
        return;
    }
    const auto unreadable = [&](const std::string& what) {
        damage.push_back(_file.path() + " " + what);
        log(Pegasus::Logger::SEVERE, damage.back());
    };
    unreadable("is not a whole subscription file (" +
               (parsed ? std::string("no ") + FILE_ROOT : std::string(parsed.description())) +
               "): its instances are read one by one");
    // Each instance is one INSTANCE element (values inside are escaped, so
    // the markup of an instance cannot appear in one): every element that
    // is there whole is read on its own, and what lies between them is left
    // out, named by where it starts.
    const auto opening = [&](std::size_t from, std::size_t before) {
        // Finds the first "<INSTANCE" from from up to before that is followed by a blank or '>',
        // so a longer name such as "<INSTANCES" is not taken.
        for (std::size_t at = from; (at = text.find("<INSTANCE", at)) < before; at++)
            if (at + 9 < text.size() && (text[at + 9] == ' ' || text[at + 9] == '>'))
                return at;
        return std::string::npos;
    };
    static const std::string CLOSING = "</INSTANCE>";
    for (std::size_t at = 0;;) {
        std::size_t start = opening(at, text.size());
        if (start == std::string::npos)
            break;
        // With no closing tag after this opening, nothing whole remains, so the scan ends.
        const std::size_t close = text.find(CLOSING, start);
        if (close == std::string::npos) {
            unreadable("ends inside an instance at byte " + std::to_string(start) + ": that instance is left out");
            break;
        }
        // An opening without its end before this one is left out.
        for (std::size_t next; (next = opening(start + 1, close)) != std::string::npos; start = next)
            unreadable("holds an instance at byte " + std::to_string(start) + " that is not whole: it is left out");
        // Example: in "<INSTANCE a>..<INSTANCE b>..</INSTANCE>" the loop above reports a and moves
        // start to b, whose element ends here.
        const std::size_t end = close + CLOSING.size();
        pugi::xml_document one;
        // Each whole element is parsed alone, so one bad element costs only itself.
        if (one.load_buffer(text.data() + start, end - start) && one.child("INSTANCE"))
            take(one.child("INSTANCE"));
        else
            unreadable("holds an instance at byte " + std::to_string(start) + " that cannot be read: it is left out");
        // Scanning resumes after this element's closing tag.
        at = end;
    }
}

bool SubscriptionStore::load(std::string& message)
{
    SubscriptionFile::Contents contents;
    std::string unread;
    switch (_file.read(contents, unread)) {
    // Files that failed the check are not read. _refused makes keep turn down every later change,
    // and no snapshot is written.
    case SubscriptionFile::Read::refused:
        _refused = unread;
        message = unread + ": no subscription is read or kept until it is put right";
        log(Pegasus::Logger::SEVERE, message);
        return false;
    // Damaged files are read as far as they could be; the reason arrives in unread and is counted
    // as damage below.
    case SubscriptionFile::Read::damaged:
    case SubscriptionFile::Read::ok:
        break;
    }
    std::lock_guard<std::mutex> g(_lock);
    // Every problem, each logged SEVERE as it is found.
    std::vector<std::string> damage;
    if (!unread.empty()) {
        damage.push_back(unread);
        log(Pegasus::Logger::SEVERE, unread);
    }
    // What the files hold, the journal's changes made in order: whatever of
    // the snapshot could be read, then every journal record that can be.
    std::vector<Instance_Ptr> read;
    std::size_t left_out = 0;
    if (!contents.snapshot.empty())
        read_snapshot(contents.snapshot, read, damage, left_out);
    // Replays the journal in order over what the snapshot gave. A SET replaces the instance with
    // the same keys in the same list, or adds it; a DELETE removes it, and a DELETE of something
    // absent changes nothing. Example: SET f, SET f', DELETE f leaves no f.
    for (std::size_t n = 0; n < contents.records.size(); n++) {
        pugi::xml_document doc;
        const std::string& line = contents.records[n];
        const pugi::xml_node op = doc.load_buffer(line.data(), line.size()) ? doc.first_child() : pugi::xml_node();
        const bool setting = op && std::string(op.name()) == SET;
        CimError error;
        Instance_Ptr inst =
            op && (setting || std::string(op.name()) == DELETE) ? _reader.from_instance(op.child("INSTANCE"), error)
                                                                : nullptr;
        Instance_List* list = inst ? list_of(inst->meta_class) : nullptr;
        // A line that does not parse, names neither SET nor DELETE, or holds an instance of no
        // served class counts as damage, and the replay goes on with the next record.
        if (!list) {
            damage.push_back(_file.journal_path() + " record " + std::to_string(n + 1) +
                             " cannot be read: that change is left out");
            log(Pegasus::Logger::SEVERE, damage.back());
            continue;
        }
        auto at = std::find_if(read.begin(), read.end(), [&](const Instance_Ptr& i) {
            return list_of(i->meta_class) == list && same(i.get(), inst.get());
        });
        if (at != read.end() && setting)
            *at = std::move(inst);
        else if (at != read.end())
            read.erase(at);
        else if (setting)
            read.push_back(std::move(inst));
    }
    // A last line cut short is the trace of a stop during an append, so it only draws a warning
    // and does not count as damage.
    if (contents.cut_short)
        log(Pegasus::Logger::WARNING, "the last change in " + _file.journal_path() +
                                          " was cut short while it was written (the server stopped): it is left out");
    // Instances are checked only after the replay, so one undone by a later DELETE is never
    // checked.
    add_read(read, left_out);
    if (!damage.empty() || left_out) {
        // Nothing is lost: the files go aside as they are, and what could
        // be read of them is kept anew.
        // Each part that could not be read has its line already.
        if (!damage.empty())
            message = std::to_string(damage.size()) + " part(s) of the subscription files could not be read; ";
        if (left_out)
            message += std::to_string(left_out) + " kept instance(s) could not be served again; ";
        std::string aside;
        // When the files cannot be set aside, _refused is set, so nothing is written over them.
        if (!_file.keep_aside(aside))
            _refused = aside;
        message += aside;
        log(Pegasus::Logger::SEVERE, message);
    }
    std::string written_message;
    // The snapshot is rewritten when there was trouble or the journal held anything, which folds
    // the journal away. A start with an empty, whole journal writes nothing.
    if (_refused.empty() && (!message.empty() || !contents.records.empty() || contents.cut_short) &&
        !write_snapshot(written_message))
        log(Pegasus::Logger::SEVERE, written_message);
    publish();
    // True only when every part was read and every instance was kept again.
    return message.empty();
}

// Takes no lock itself; every call in this file comes from publish while _lock is held.
std::vector<IndicationRoute> SubscriptionStore::routes() const
{
    std::vector<IndicationRoute> out;
    for (const Instance_Ptr& s : _subscriptions) {
        // Only enabled subscriptions give a route, and a null state counts as enabled.
        if (number(s.get(), "SubscriptionState", 2) != 2)
            continue;
        const Instance* filter = find(end_of(s.get(), "Filter"));
        const Instance* handler = find(end_of(s.get(), "Handler"));
        IndicationRoute route;
        CimError error;
        if (!filter || !handler ||
            !IndicationQuery::parse(text(filter, "QueryLanguage"), text(filter, "Query"), _repository, route.query,
                                    error))
            continue;
        // Indications come from the arrays' name space: a filter that names
        // source name spaces without it selects none.
        std::vector<std::string> spaces = texts(filter, "SourceNamespaces");
        if (present(filter, "SourceNamespace"))
            spaces.push_back(text(filter, "SourceNamespace"));
        if (!spaces.empty() && std::none_of(spaces.begin(), spaces.end(), [](const std::string& ns) {
                return eqi(ns.c_str(), ClassNameSpace::ARRAYS);
            }))
            continue;
        // A kept destination always passed check_destination, so this is an http or https URL.
        route.destination = text(handler, "Destination");
        out.push_back(std::move(route));
    }
    return out;
}

// Every caller in this file holds _lock, so the callback runs under the lock with routes built
// from lists no other call is changing.
void SubscriptionStore::publish()
{
    if (_routes)
        _routes(routes());
}

} // namespace cimserver
