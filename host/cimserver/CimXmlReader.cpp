/*
 * Builds framework instances from CIM-XML by checking each element against the class index.
 * from_instance reads an INSTANCE one property at a time through set_feature. from_instance_name
 * reads the KEYBINDINGs of an INSTANCENAME, and a reference value is read by from_reference, which
 * calls from_instance_name again one level deeper. An embedded instance is parsed from its value's
 * text and read by from_instance one level deeper. Reference nesting and embedding are counted by
 * separate depths. Every check that fails sets error and returns null or false.
 */
#include "CimXmlReader.h"

#include "ValueText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cimserver {

using namespace cimple;

namespace {

// Reference keys that point to references that point to ... stop here.
constexpr int MAX_REFERENCE_DEPTH = 8;
// Embedded instances inside embedded instances stop here too: each one is
// parsed from a copy of its text while the ones around it are held, so
// without a bound a body of a few megabytes, escaped level after level,
// would take gigabytes.
constexpr int MAX_EMBEDDED_DEPTH = 8;

std::string text_of(pugi::xml_node value)
{
    // pugixml gives the first text child, or an empty string when there is none, so an empty VALUE
    // reads as "".
    return value.text().get();
}

CimError invalid(const std::string& what)
{
    return {CIM_ERR_INVALID_PARAMETER, what};
}

} // namespace

bool named(pugi::xml_node node, const char* name)
{
    // A null node is never named, so callers may pass first_child() of an empty element without
    // checking it first.
    return node && eqi(node.name(), name);
}

std::string CimXmlReader::name_space(pugi::xml_node path)
{
    // Each NAMESPACE child adds its NAME, with '/' between them: NAMESPACE "a" then "b" gives
    // "a/b". Other children are skipped, and a path with no NAMESPACE gives an empty string.
    std::string ns;
    for (auto n : path.children()) {
        if (!named(n, "NAMESPACE"))
            continue;
        if (!ns.empty())
            ns += '/';
        ns += n.attribute("NAME").value();
    }
    return ns;
}

const Meta_Class* CimXmlReader::class_named(const char* name, const Meta_Class* declared, CimError& error) const
{
    // A null or empty name is never looked up. The error then names no class.
    const Meta_Class* mc = name && *name ? _classes.find(name) : nullptr;
    if (!mc) {
        error = {CIM_ERR_INVALID_CLASS, std::string("no class ") + (name ? name : "")};
        return nullptr;
    }
    // A record flagged as a method is refused with the same code and text as a class that is not
    // there.
    if (mc->flags & CIMPLE_FLAG_METHOD) {
        error = {CIM_ERR_INVALID_CLASS, std::string("no class ") + name};
        return nullptr;
    }
    if (declared && !is_subclass(declared, mc)) {
        error = invalid(std::string(name) + " is not a " + declared->name);
        return nullptr;
    }
    return mc;
}

Instance_Ptr CimXmlReader::from_instance_name(pugi::xml_node name, const Meta_Class* declared, CimError& error,
                                              int depth) const
{
    if (!named(name, "INSTANCENAME")) {
        error = invalid("an instance name is expected");
        return nullptr;
    }
    const Meta_Class* mc = class_named(name.attribute("CLASSNAME").value(), declared, error);
    if (!mc)
        return nullptr;
    Instance_Ptr inst(create(mc));
    nullify_properties(inst.get()); // what the name does not bind stays null
    // The keys set so far. They are used to refuse a second binding and, at the end, are counted
    // against the class's keys.
    std::vector<const Meta_Feature*> bound;
    for (auto kb : name.children()) {
        if (!named(kb, "KEYBINDING")) {
            error = invalid(std::string("unexpected element ") + kb.name() + " in an instance name");
            return nullptr;
        }
        const char* key = kb.attribute("NAME").value();
        // Only keys are looked at: a feature's name is its own in the class,
        // and any other is refused alike.
        const Meta_Feature* mf = find_feature(mc, key, CIMPLE_FLAG_KEY);
        if (!mf || !(mf->flags & CIMPLE_FLAG_KEY) || (mf->flags & CIMPLE_FLAG_METHOD)) {
            error = invalid(std::string(key) + " is not a key of " + mc->name);
            return nullptr;
        }
        for (auto* b : bound)
            if (b == mf) {
                error = invalid(std::string("key ") + key + " bound twice");
                return nullptr;
            }
        bound.push_back(mf);
        pugi::xml_node v = kb.first_child();
        if (v.next_sibling()) {
            error = invalid(std::string("key ") + key + " holds more than one value");
            return nullptr;
        }
        if (mf->flags & CIMPLE_FLAG_PROPERTY) {
            auto* mp = reinterpret_cast<const Meta_Property*>(mf);
            if (!named(v, "KEYVALUE") && !named(v, "VALUE")) {
                error = invalid(std::string("key ") + key + " needs a KEYVALUE");
                return nullptr;
            }
            // A key is scalar: one text, not an array.
            if (!set_property_texts(inst.get(), mp, {text_of(v)}, false)) {
                error = invalid(std::string("key ") + key + " is not a " + type_name(mp->type));
                return nullptr;
            }
        } else {
            auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
            // Only a scalar reference can serve as a key. A reference array is refused here.
            if (!named(v, "VALUE.REFERENCE") || mr->subscript != 0) {
                error = invalid(std::string("key ") + key + " needs a VALUE.REFERENCE");
                return nullptr;
            }
            // With the outer name at depth 0, the reference is read at depth 1, its own reference
            // keys at 2, and so on. The ninth level fails in from_reference.
            Instance_Ptr target = from_reference(v, mr->meta_class, error, depth + 1);
            if (!target)
                return nullptr;
            *static_cast<Instance**>(field_of(inst.get(), mr->offset)) = target.release();
        }
    }
    // Every entry is a distinct key of mc, so equal counts mean every key is bound. A class with
    // two keys and one binding gives 1 != 2 and is refused.
    if (bound.size() != mc->num_keys) {
        error = invalid(std::string("the instance name of ") + mc->name + " lacks keys");
        return nullptr;
    }
    return inst;
}

Instance_Ptr CimXmlReader::from_reference(pugi::xml_node ref, const Meta_Class* declared, CimError& error,
                                          int depth) const
{
    if (depth > MAX_REFERENCE_DEPTH) {
        error = invalid("references nest too deep");
        return nullptr;
    }
    // Three forms are read: INSTANCEPATH (its HOST is not read), LOCALINSTANCEPATH, or a bare
    // INSTANCENAME. Anything else goes on to from_instance_name, which refuses it.
    pugi::xml_node path = ref.first_child();
    std::string ns;
    pugi::xml_node name;
    if (named(path, "INSTANCEPATH")) {
        ns = name_space(path.child("NAMESPACEPATH").child("LOCALNAMESPACEPATH"));
        name = path.child("INSTANCENAME");
    } else if (named(path, "LOCALINSTANCEPATH")) {
        ns = name_space(path.child("LOCALNAMESPACEPATH"));
        name = path.child("INSTANCENAME");
    } else {
        name = path;
    }
    Instance_Ptr inst = from_instance_name(name, declared, error, depth);
    // The name space is set only when the path gave one. Otherwise it stays empty, and the writer
    // then uses its own name space.
    if (inst && !ns.empty())
        inst->__name_space = ns.c_str();
    return inst;
}

bool CimXmlReader::set_feature(Instance* inst, const Meta_Feature* mf, pugi::xml_node holder, CimError& error,
                               int depth) const
{
    // One value at most: of two, neither is known to be the one meant.
    pugi::xml_node v;
    // Text nodes are ignored and only elements count as values.
    for (auto c : holder.children())
        if (c.type() == pugi::node_element && !named(c, "QUALIFIER")) {
            if (v) {
                error = invalid(std::string(mf->name) + " holds more than one value");
                return false;
            }
            v = c;
        }
    if (mf->flags & CIMPLE_FLAG_PROPERTY) {
        auto* mp = reinterpret_cast<const Meta_Property*>(mf);
        // No value element means the property becomes null.
        if (!v) {
            clear_property(inst, mp);
            return true;
        }
        std::vector<std::string> texts;
        bool is_array = named(v, "VALUE.ARRAY");
        if (is_array) {
            for (auto e : v.children()) {
                if (!named(e, "VALUE")) {
                    error = invalid(std::string(mf->name) + ": array elements must be values");
                    return false;
                }
                texts.push_back(text_of(e));
            }
        } else if (named(v, "VALUE")) {
            texts.push_back(text_of(v));
        } else {
            error = invalid(std::string(mf->name) + ": unexpected " + v.name());
            return false;
        }
        // The error names the property's type, with "[]" added for an array property.
        if (!set_property_texts(inst, mp, texts, is_array)) {
            error = invalid(std::string(mf->name) + ": the value does not fit " + type_name(mp->type) +
                            (mp->subscript ? "[]" : ""));
            return false;
        }
        return true;
    }
    auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
    if (mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT) {
        // The old embedded instance is dropped before the new text is parsed. If parsing fails,
        // the field is left null, not holding the old value.
        Instance*& field = *static_cast<Instance**>(field_of(inst, mr->offset));
        if (field)
            destroy(field);
        field = nullptr;
        if (!v)
            return true;
        if (!named(v, "VALUE")) {
            error = invalid(std::string(mf->name) + ": an embedded instance is expected");
            return false;
        }
        // With from_instance starting at depth 0, the eighth nested embedded instance is read at
        // depth 7. One more is refused here.
        if (depth >= MAX_EMBEDDED_DEPTH) {
            error = invalid(std::string(mf->name) + ": embedded instances nest too deep");
            return false;
        }
        // Parsed in place: the text is the document's only copy.
        std::string text = text_of(v);
        // doc is declared after text, so it is destroyed first, while the buffer it was parsed in
        // still exists.
        pugi::xml_document doc;
        if (!doc.load_buffer_inplace(text.data(), text.size())) {
            error = invalid(std::string(mf->name) + ": the embedded instance is not XML");
            return false;
        }
        Instance_Ptr embedded = from_instance(doc.first_child(), error, depth + 1);
        if (!embedded)
            return false;
        // A reference record with no class accepts an embedded instance of any class.
        if (mr->meta_class && !is_subclass(mr->meta_class, embedded->meta_class)) {
            error = invalid(std::string(mf->name) + ": the embedded instance is not a " + mr->meta_class->name);
            return false;
        }
        field = embedded.release();
        return true;
    }
    // A scalar reference is parsed before the old target is destroyed, so a failure leaves the old
    // target in place. Its depth starts at 1 whatever the embedding depth is.
    if (mr->subscript == 0) {
        Instance*& field = *static_cast<Instance**>(field_of(inst, mr->offset));
        if (!v) {
            if (field)
                destroy(field);
            field = nullptr;
            return true;
        }
        if (!named(v, "VALUE.REFERENCE")) {
            error = invalid(std::string(mf->name) + ": a reference is expected");
            return false;
        }
        Instance_Ptr target = from_reference(v, mr->meta_class, error, 1);
        if (!target)
            return false;
        if (field)
            destroy(field);
        field = target.release();
        return true;
    }
    // A reference array is built whole in targets before the field is touched. One bad element
    // leaves the old array unchanged.
    auto& field = *static_cast<Array<Instance*>*>(field_of(inst, mr->offset));
    Instance_List targets;
    if (v) {
        // Both VALUE.REFARRAY and VALUE.ARRAY are accepted as the holder.
        if (!named(v, "VALUE.REFARRAY") && !named(v, "VALUE.ARRAY")) {
            error = invalid(std::string(mf->name) + ": a reference array is expected");
            return false;
        }
        for (auto e : v.children()) {
            if (!named(e, "VALUE.REFERENCE")) {
                error = invalid(std::string(mf->name) + ": array elements must be references");
                return false;
            }
            Instance_Ptr target = from_reference(e, mr->meta_class, error, 1);
            if (!target)
                return false;
            targets.push_back(std::move(target));
        }
    }
    // Null entries of the old array are skipped, not destroyed.
    for (size_t i = 0; i < field.size(); i++)
        if (field[i])
            destroy(field[i]);
    field.clear();
    for (auto& t : targets)
        field.append(t.release());
    return true;
}

Instance_Ptr CimXmlReader::from_instance(pugi::xml_node node, CimError& error, int depth) const
{
    if (!named(node, "INSTANCE")) {
        error = invalid("an instance is expected");
        return nullptr;
    }
    const Meta_Class* mc = class_named(node.attribute("CLASSNAME").value(), nullptr, error);
    if (!mc)
        return nullptr;
    Instance_Ptr inst(create(mc));
    nullify_properties(inst.get()); // what the client does not give stays null
    std::vector<const Meta_Feature*> given;
    for (auto p : node.children()) {
        // Qualifiers on an instance are passed over and not checked.
        if (named(p, "QUALIFIER"))
            continue;
        if (!named(p, "PROPERTY") && !named(p, "PROPERTY.ARRAY") && !named(p, "PROPERTY.REFERENCE")) {
            error = invalid(std::string("unexpected element ") + p.name() + " in an instance");
            return nullptr;
        }
        const char* pname = p.attribute("NAME").value();
        // Any feature may be named here, not only keys. Methods are refused below.
        const Meta_Feature* mf = find_feature(mc, pname);
        if (!mf || (mf->flags & CIMPLE_FLAG_METHOD)) {
            error = invalid(std::string(mc->name) + " has no property " + pname);
            return nullptr;
        }
        // Of a property given twice, neither value is known to be the one meant.
        if (std::find(given.begin(), given.end(), mf) != given.end()) {
            error = invalid(std::string("property ") + mf->name + " is given more than once");
            return nullptr;
        }
        given.push_back(mf);
        // depth is passed on so that embedded instances found in this property count against the
        // same bound.
        if (!set_feature(inst.get(), mf, p, error, depth))
            return nullptr;
    }
    return inst;
}

} // namespace cimserver
