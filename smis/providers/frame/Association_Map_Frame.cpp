// The map shape's enumeration and per-array worker.

#include "Association_Map_Frame.h"

#include <algorithm>
#include <memory>

#include "Association_Common.h"
#include "CommonBase.h"
#include "Deferring_Walk.h"
#include "SMIS_RequestContext.h"
#include "VELDARO_RefTable.h"

#if !SMIS_REAL_CIMPLE
#include <cimple/Whole_Ends.h>
#endif

namespace cimple {

namespace {

// Under CIMPLE no enumeration hands on its ends; the project's own adapter
// answers associators it cannot ask for by enumerating, and takes the far
// ends found.
bool enumerationWantsWholeEnds()
{
#if SMIS_REAL_CIMPLE
    return false;
#else
    return Whole_Ends_Scope::active();
#endif
}

// The configured array a source's key names: its SystemName or Name, the
// controller part of its Name, or the text after the last "_" of
// InstanceID, DeviceID or Tag. False when none names one.
bool arrayOfSource(const Instance* source, String& address)
{
    using Common = Association_Provider_Frame;
    for (const Common::Storage_Key key : {Common::BY_SYSTEM_NAME, Common::BY_NAME, Common::BY_CONTROLLER_NAME,
                                          Common::BY_INSTANCE_ID, Common::BY_DEVICE_ID, Common::BY_TAG})
        if (Common::storageOf(source, key, address))
            return true;
    return false;
}

}  // namespace

// ---- the collection ----

namespace {

// A table this small keeps its room from one array to the next; a larger
// one is given back (the next array may hold few).
constexpr std::size_t KEPT_SLOTS = 1024;

}  // namespace

bool Association_Map_Frame::Collected::insert(Instance* inst)
{
    const std::size_t hash = same_instance_hash(inst);
    if ((_held.size() + 1) * 2 > _slots.size()) {
        // Grows to keep at most half the slots taken; every held instance
        // is placed again by its kept hash.
        _slots.assign(std::max<std::size_t>(64, _slots.size() * 2), 0);
        for (std::uint32_t i = 0; i < _held.size(); ++i)
            place(i);
    }
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = _slots[at];
        if (slot == 0)
            break;
        if (_hashes[slot - 1] == hash && same_instance(_held[slot - 1], inst))
            return false;
    }
    _hashes.push_back(hash);
    try {
        _held.push_back(inst);
    } catch (...) {
        _hashes.pop_back();
        throw;
    }
    place(static_cast<std::uint32_t>(_held.size() - 1));
    return true;
}

void Association_Map_Frame::Collected::place(std::uint32_t index)
{
    const std::size_t mask = _slots.size() - 1;
    std::size_t at = _hashes[index] & mask;
    while (_slots[at] != 0)
        at = (at + 1) & mask;
    _slots[at] = index + 1;
}

void Association_Map_Frame::Collected::forget()
{
    _hashes.clear();
    if (_slots.size() <= KEPT_SLOTS)
        std::fill(_slots.begin(), _slots.end(), 0);
    else
        std::vector<std::uint32_t>().swap(_slots);
}

std::vector<Instance*> Association_Map_Frame::Collected::release()
{
    std::vector<Instance*> held;
    held.swap(_held);
    forget();
    return held;
}

void Association_Map_Frame::Collected::clear()
{
    for (Instance* held : _held)
        destroy(held);
    _held.clear();
    forget();
}

// The map is emptied after each hand-over: its instances go to the sink as
// they are, not copied. Those after one the sink fails on are destroyed.
void Association_Map_Frame::handOver(const Sink& sink)
{
    std::vector<Instance*> held = _instances.release();
    std::size_t next = 0;
    try {
        while (next < held.size())
            sink(held[next++]);
    } catch (...) {
        for (; next < held.size(); ++next)
            destroy(held[next]);
        throw;
    }
}

Instance* Association_Map_Frame::copyEnd(const Instance* end) const
{
    if (!end)
        return nullptr;
    if (!endsByKeys())
        return clone(end);
    Instance* copy = key_clone(end);
    if (copy)
        copy->__name_space = end->__name_space;
    return copy;
}

const Association_Map_Frame::Source_Route* Association_Map_Frame::routeOf(const Instance* source) const
{
    const std::size_t r = Association_Provider_Frame::firstRowOf(source, _routes, _routeCount);
    return r < _routeCount ? &_routes[r] : nullptr;
}

bool Association_Map_Frame::run(const Array<String>& addresses, const Sink& sink, Source_Pairs pairs,
                                const Instance* source)
{
    _instances.clear();
    // A walk whose client is gone stops before its next pass: nothing is
    // built for nobody.
    if (_independentPass) {
        _storage_address.clear();
        if (SMIS_RequestContext::currentClientGone() || !Association_Provider_Frame::guard(__FILE__, __LINE__, [this] { return _independentPass(*this); })) {
            _instances.clear();
            return false;
        }
        handOver(sink);
    }
    if (_arrays == Array_Walk::NONE)
        return true;
    // Arrays that would need a wait are built after the others.
    Deferring_Walk walk;
    return walk.run(
        addresses,
        [&](const String& address) {
            _storage_address = address;
            return !SMIS_RequestContext::currentClientGone() && _enumStorage(pairs, source);
        },
        [&](bool built) {
            if (built)
                handOver(sink);
            else
                _instances.clear();
        },
        [&] { _instances.clear(); });
}

Enum_Instances_Status Association_Map_Frame::enumerate(Enum_Instances_Handler<Instance>* handler)
{
    if (!handler)
        return ENUM_INSTANCES_FAILED;
    try {
        Array<String> addresses;
        if (_arrays != Array_Walk::NONE && !CommonBase::get_storage_iplist(addresses))
            return ENUM_INSTANCES_FAILED;
        _enumWholeEnds = enumerationWantsWholeEnds();
        if (!run(addresses, [handler](Instance* a) { handler->handle(a); }))
            return ENUM_INSTANCES_FAILED;
    } catch (...) {
        _instances.clear();
        Association_Provider_Frame::logError(__FILE__, __LINE__);
        return ENUM_INSTANCES_FAILED;
    }
    return ENUM_INSTANCES_OK;
}

Enum_References_Status Association_Map_Frame::references(const Instance* source, const String& role,
                                                         Enum_References_Handler<Instance>* handler)
{
    if (!handler || !source)
        return ENUM_REFERENCES_FAILED;
    // The request reads only: every provider it calls reads the one image
    // of an array its first view took.
    SMIS_RequestContext::shareCurrentTableImages();
    try {
        const Source_Route* row = nullptr;
        if (_routes) {
            row = routeOf(source);
            if (!row)
                return ENUM_REFERENCES_OK;
        }
        Array<String> addresses;
        String own;
        if (_arrays != Array_Walk::NONE && !(row && !row->pairs)) {
            if (arrayOfSource(source, own))
                addresses.append(own);
            else if (!CommonBase::get_storage_iplist(addresses))
                return ENUM_REFERENCES_FAILED;
        }
        _onlySource = source;
        _onlyRole = role.c_str();
        const bool done = run(
            addresses, [&](Instance* a) { handler->handle(a); }, row ? row->pairs : nullptr, source);
        _onlySource = nullptr;
        return done ? ENUM_REFERENCES_OK : ENUM_REFERENCES_FAILED;
    } catch (...) {
        _onlySource = nullptr;
        _instances.clear();
        Association_Provider_Frame::logError(__FILE__, __LINE__);
        return ENUM_REFERENCES_FAILED;
    }
}

bool Association_Map_Frame::_enumStorage(Source_Pairs pairs, const Instance* source)
{
    // The view is open across the walk: the builders' own views on this
    // array nest inside it and all read the image it bound; none of them
    // holds a lock while the walk reads or asks the array.
    std::unique_ptr<VELDARO_RefTable> table;
    try {
        table = std::make_unique<VELDARO_RefTable>(_storage_address.c_str());
        const int check = Association_Common::acFirstCommonProcess(table.get());
        if (check == 2)
            return true;
        if (check != 0)
            return false;
    } catch (...) {
        Association_Provider_Frame::logError(__FILE__, __LINE__);
        return false;
    }
    return Association_Provider_Frame::guard(__FILE__, __LINE__,
                                             [&] { return pairs ? pairs(*this, source) : _enumPairs(); });
}

}  // namespace cimple
