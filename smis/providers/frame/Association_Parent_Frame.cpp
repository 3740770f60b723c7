// The parent shape's entries, per-array worker, request worker and
// delivery.

#include "Association_Parent_Frame.h"

#include <memory>

#include "CommonBase.h"
#include "Deferring_Walk.h"
#include "SMIS_RequestContext.h"
#include "Staged_Instances.h"
#include "VELDARO_TablePin.h"
#include "Instance_Keys.h"

#if !SMIS_REAL_CIMPLE
#include <cimple/Whole_Ends.h>
#endif

namespace cimple {

namespace {

// Under CIMPLE, associators a provider cannot answer are found through
// associator names and a GetInstance of each: no enumeration hands on its
// ends. The project's own adapter enumerates and takes the far ends found.
bool enumerationWantsWholeEnds()
{
#if SMIS_REAL_CIMPLE
    return false;
#else
    return Whole_Ends_Scope::active();
#endif
}

// Whether some end of the association through role is the source (match)
// while, when other is given, other(reference, end) holds for another end.
// The ends other than the far end are tried first, since a builder makes
// the near end from the source's keys, and the first that holds decides:
// one end compared where every end was compared before, with the same
// answer, as it asks only whether one end holds.
struct Any_Other {
    bool operator()(const Meta_Reference*, const Instance*) const { return true; }
};
template <class Match, class Other = Any_Other>
bool nearEndFound(const Instance* association, const Instance* farEnd, const char* role, Match match,
                  const Other* other = nullptr)
{
    for (const bool farPass : {false, true}) {
        const bool found = any_reference(association, [&](const Meta_Reference* near, const Instance* end) {
            if ((end == farEnd) != farPass || !reference_is(near, role))
                return false;
            if (other && !any_reference(association, [&](const Meta_Reference* mr, const Instance* e) {
                    return mr != near && (*other)(mr, e);
                }))
                return false;
            return match(end);
        });
        if (found)
            return true;
    }
    return false;
}

}  // namespace

Enum_Instances_Status Association_Parent_Frame::enumerate(Enum_Instances_Handler<Instance>* handler)
{
    Array<String> addresses;
    try {
        if (!handler || !CommonBase::get_storage_iplist(addresses))
            return ENUM_INSTANCES_FAILED;
    } catch (...) {
        Association_Provider_Frame::logError(__FILE__, __LINE__);
        return ENUM_INSTANCES_FAILED;
    }
    _mode = MODE_ENUMERATE;
    _enumHandler = handler;
    _enumWholeEnds = enumerationWantsWholeEnds();
    // A walk whose client is gone stops before its next pass: nothing is
    // built for nobody.
    if (_firstPass) {
        _storage_address.clear();
        if (SMIS_RequestContext::currentClientGone() ||
            !Association_Provider_Frame::guard(__FILE__, __LINE__, [this] { return _firstPass(*this); })) {
            _enumHandler = nullptr;
            return ENUM_INSTANCES_FAILED;
        }
    }
    // Arrays that would need a wait are built after the others.
    Deferring_Walk walk;
    Staged_Instances<Instance> stage(walk, handler);
    _enumHandler = stage.handler();
    const bool built = walk.run(
        addresses,
        [&](const String& address) {
            _storage_address = address;
            return !SMIS_RequestContext::currentClientGone() && _enumStorage();
        },
        [&](bool) { stage.publish(); }, [&] { stage.drop(); });
    _enumHandler = nullptr;
    return built ? ENUM_INSTANCES_OK : ENUM_INSTANCES_FAILED;
}

bool Association_Parent_Frame::_enumStorage()
{
    // The walk reads the array's image of its start from start to end: the
    // pin takes it under the table's mutex and lets the mutex go at once, so
    // the walk (as long as its answer) holds no other reader or refresh up.
    // The builders' own views on this array bind the pinned image too (no
    // mutex or lock file taken per end).
    std::unique_ptr<VELDARO_TablePin> pin;
    std::unique_ptr<VELDARO_RefTable> table;
    try {
        pin = std::make_unique<VELDARO_TablePin>(_storage_address.c_str());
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
    // The builders catch their own exceptions; this one stops what escapes.
    return Association_Provider_Frame::guard(__FILE__, __LINE__, [this] { return _enumPairs(); });
}

Enum_Associators_Status Association_Parent_Frame::associators(const Instance* source, const String& resultClass,
                                                              const String& role, const String& resultRole,
                                                              Enum_Associators_Handler<Instance>* handler)
{
    if (!handler)
        return ENUM_ASSOCIATORS_FAILED;
    SMIS_RequestContext::shareCurrentTableImages();
    return AssociationProviderParent::enum_associators(source, resultClass, role, resultRole, handler);
}

Enum_Associator_Names_Status Association_Parent_Frame::associatorNames(const Instance* source,
                                                                       const String& resultClass,
                                                                       const String& role,
                                                                       const String& resultRole,
                                                                       Enum_Associator_Names_Handler<Instance>* handler)
{
    if (!handler)
        return ENUM_ASSOCIATOR_NAMES_FAILED;
    SMIS_RequestContext::shareCurrentTableImages();
    return AssociationProviderParent::enum_associator_names(source, resultClass, role, resultRole, handler);
}

Enum_References_Status Association_Parent_Frame::references(const Instance* source, const String& role,
                                                            Enum_References_Handler<Instance>* handler)
{
    if (!handler)
        return ENUM_REFERENCES_FAILED;
    // The request reads only: every provider it calls reads the one image
    // of an array its first view took (SMIS_RequestContext).
    SMIS_RequestContext::shareCurrentTableImages();
    _referencesHandler = handler;
    const Enum_References_Status status = execReferences(source, role);
    _referencesHandler = nullptr;
    return status;
}

int Association_Parent_Frame::execRequest()
{
    _storage_address.clear();
    _nearOrigin = nullptr;
    _nearCopy = nullptr;
    try {
        return _request(_instance);
    } catch (...) {
        Association_Provider_Frame::logError(__FILE__, __LINE__);
        return 1;
    }
}

Instance* Association_Parent_Frame::copyEnd(const Instance* end) const
{
    if (!end)
        return nullptr;
    if ((_mode == MODE_ENUMERATE && _enumWholeEnds) || (_mode == MODE_ASSOCIATORS && !same_instance(_instance, end)))
        return clone(end);
    Instance* copy = key_clone(end);
    if (copy)
        copy->__name_space = end->__name_space;
    return copy;
}

Instance* Association_Parent_Frame::copyNear(const Instance* end)
{
    if (!end)
        return nullptr;
    if (_mode == MODE_ENUMERATE && _enumWholeEnds)
        return clone(end);
    Instance* copy = key_clone(end);
    if (!copy)
        return nullptr;
    copy->__name_space = end->__name_space;
    if (_mode != MODE_ENUMERATE && _instance) {
        // The copy has the end's class and keys: the end's answer is its.
        if (end != _nearOrigin) {
            _nearOrigin = end;
            _nearIsSource = _mode == MODE_REFERENCES ? same_instance(end, _instance) : key_eq(end, _instance);
        }
        _nearCopy = copy;
    }
    return copy;
}

Instance* Association_Parent_Frame::otherEnd(Instance* first, Instance* second) const
{
    const Instance* from = source();
    if (from && first && second && from->meta_class && first->meta_class &&
        is_subclass(second->meta_class, from->meta_class) && !is_subclass(first->meta_class, from->meta_class))
        return first;
    return second;
}

Instance* Association_Parent_Frame::otherEndByKey(Instance* first, Instance* second) const
{
    const Instance* from = source();
    if (same_instance(from, second) && !same_instance(from, first))
        return first;
    return second;
}

int Association_Parent_Frame::routeRows(const Instance* source, const Source_Route* rows, std::size_t count)
{
    const std::size_t r = Association_Provider_Frame::firstRowOf(source, rows, count);
    if (r < count) {
        const Source_Route& row = rows[r];
        if (row.storage.kind == Association_Provider_Frame::Storage_Key::NO_ARRAY) {
            _storage_address.clear();
            return row.builders(*this, source, 0) ? 0 : 1;
        }
        String address;
        if (!Association_Provider_Frame::storageOf(source, row.storage, address))
            return row.noArrayAsksProviderClass ? Association_Provider_Frame::checkProviderClass(source) : 0;
        return onStorage(address, [&](VELDARO_RefTable& table) {
            const int index = row.index ? row.index(table, source) : 0;
            return index < 0 || row.builders(*this, source, index);
        });
    }
    return Association_Provider_Frame::checkProviderClass(source);
}

void Association_Parent_Frame::deliver(Instance* association, Instance* farEnd, bool markFarEnd)
{
    Owned<Instance> held(association);
    // A copy copyNear made just before belongs to this association or to
    // none: decided here, or not at all.
    const Instance* nearCopy = _nearCopy;
    _nearCopy = nullptr;
    // An end the host does not route to the module would dangle.
    if (!held || !Association_Provider_Frame::hostServesEnds(held.get()))
        return;
    switch (_mode) {
    case MODE_ENUMERATE:
        if (_enumHandler)
            _enumHandler->handle(held.release());
        return;
    case MODE_REFERENCES:
        // An end through the role that is the source (of its class, with
        // its keys).
        if (_referencesHandler && _instance &&
            nearEndFound(held.get(), farEnd, _role,
                         [&](const Instance* end) {
                             return end == nearCopy ? _nearIsSource : same_instance(end, _instance);
                         }))
            _referencesHandler->handle(held.release());
        return;
    default:
        break;
    }
    if (!farEnd || !_instance)
        return;
    // An end through the role key-equal to the source, and another through
    // the result role of the result class: the far end leads from the
    // source.
    const auto throughResult = [&](const Meta_Reference* mr, const Instance* end) {
        return end && reference_is(mr, _resultRole) &&
               (!_resultClass || !*_resultClass ||
                Association_Provider_Frame::classIsOrDerives(end->meta_class, _resultClass));
    };
    if (!nearEndFound(
            held.get(), farEnd, _role,
            [&](const Instance* end) { return end == nearCopy ? _nearIsSource : key_eq(end, _instance); },
            &throughResult))
        return;
    if (_mode == MODE_ASSOCIATOR_NAMES) {
        if (_associatorNamesHandler)
            _associatorNamesHandler->handle(farEnd);
        return;
    }
    if (_associatorsHandler) {
        if (markFarEnd)
            __set_null_flags(farEnd, true, true, 0);
        _associatorsHandler->handle(farEnd);
    }
}

}  // namespace cimple
