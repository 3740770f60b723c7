/*
 * Answers the class-level association queries by scanning every class of the repository in order.
 * references() keeps each association class that has a reference through which the source takes
 * part. associators() pairs each such reference with every other reference of the same class and
 * collects the far end's declared class. Both answer each class once, in the order first found.
 * write() wraps each found class as an object path, or as a class with its path.
 */
#include "ClassAssociations.h"

#include <algorithm>

namespace cimserver {

using namespace cimple;

namespace {

// The references of an association class, as the class declares them.
std::vector<const Meta_Reference*> references_of(const Meta_Class* mc)
{
    std::vector<const Meta_Reference*> refs;
    for (size_t i = 0; i < mc->num_meta_features; i++) {
        const Meta_Feature* mf = mc->meta_features[i];
        // A feature flagged both as a reference and as an embedded object is not counted as an
        // end, so it never links classes.
        if ((mf->flags & CIMPLE_FLAG_REFERENCE) && !(mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT))
            refs.push_back(reinterpret_cast<const Meta_Reference*>(mf));
    }
    return refs;
}

// A reference through which source takes part: declared for source or one
// of its superclasses, and named role when a role is given.
bool refers_to(const Meta_Reference* mr, const Meta_Class* source, const std::string& role)
{
    // A reference with no declared class never matches, and an empty role accepts any name.
    return mr->meta_class && is_subclass(mr->meta_class, source) && (role.empty() || eqi(mr->name, role.c_str()));
}

void add_once(std::vector<const Meta_Class*>& classes, const Meta_Class* mc)
{
    // The linear search keeps first-found order, so a class reached through two references, or
    // through two ends, is added once.
    if (std::find(classes.begin(), classes.end(), mc) == classes.end())
        classes.push_back(mc);
}

void name_space_path(std::string& out, const std::string& host, const std::string& ns)
{
    out += "<NAMESPACEPATH><HOST>";
    CimXmlWriter::append_escaped(out, host);
    out += "</HOST><LOCALNAMESPACEPATH>";
    size_t start = 0;
    // Splits the name space at each slash and skips empty pieces: "root/kestris" gives NAMESPACE
    // root, then kestris. The loop ends once start passes the size, so an empty name space writes
    // no NAMESPACE element.
    while (start <= ns.size()) {
        size_t slash = ns.find('/', start);
        if (slash == std::string::npos)
            slash = ns.size();
        if (slash > start) {
            out += "<NAMESPACE NAME=\"";
            CimXmlWriter::append_escaped(out, std::string_view(ns).substr(start, slash - start));
            out += "\"></NAMESPACE>";
        }
        start = slash + 1;
    }
    out += "</LOCALNAMESPACEPATH></NAMESPACEPATH>";
}

} // namespace

std::vector<const Meta_Class*> ClassAssociations::references(const Meta_Class* source, const Filter& filter) const
{
    std::vector<const Meta_Class*> found;
    for (size_t i = 0; i < _repository->num_meta_classes; i++) {
        const Meta_Class* mc = _repository->meta_classes[i];
        // Here ResultClass narrows the association class itself, not an end.
        if (!(mc->flags & CIMPLE_FLAG_ASSOCIATION) || (filter.result_class && !is_subclass(filter.result_class, mc)))
            continue;
        for (const Meta_Reference* mr : references_of(mc))
            if (refers_to(mr, source, filter.role)) {
                add_once(found, mc);
                // One matching reference is enough; any further match would only add the same
                // class again.
                break;
            }
    }
    return found;
}

std::vector<const Meta_Class*> ClassAssociations::associators(const Meta_Class* source, const Filter& filter) const
{
    std::vector<const Meta_Class*> found;
    for (size_t i = 0; i < _repository->num_meta_classes; i++) {
        const Meta_Class* mc = _repository->meta_classes[i];
        if (!(mc->flags & CIMPLE_FLAG_ASSOCIATION) || (filter.assoc_class && !is_subclass(filter.assoc_class, mc)))
            continue;
        const std::vector<const Meta_Reference*> refs = references_of(mc);
        for (const Meta_Reference* from : refs) {
            if (!refers_to(from, source, filter.role))
                continue;
            for (const Meta_Reference* to : refs) {
                // Example: a self-association whose two references are both declared for the
                // source's class reaches that class twice, once from each reference, and add_once
                // keeps it once.
                if (to == from || !to->meta_class)
                    continue;
                if (!filter.result_role.empty() && !eqi(to->name, filter.result_role.c_str()))
                    continue;
                if (filter.result_class && !is_subclass(filter.result_class, to->meta_class))
                    continue;
                add_once(found, to->meta_class);
            }
        }
    }
    return found;
}

void ClassAssociations::write(CimXmlWriter& w, const std::string& host, const std::string& name_space,
                              const std::vector<const Meta_Class*>& classes, bool names_only,
                              const ClassOptions& options)
{
    // The namespace path is the same for every class, so its text is built once and copied for
    // each one.
    std::string path_opening = "<CLASSPATH>";
    name_space_path(path_opening, host, name_space);
    for (const Meta_Class* mc : classes) {
        w.out() += names_only ? "<OBJECTPATH>" : "<VALUE.OBJECTWITHPATH>";
        w.out() += path_opening;
        w.class_name(mc->name);
        w.out() += "</CLASSPATH>";
        if (names_only) {
            w.out() += "</OBJECTPATH>";
            continue;
        }
        w.class_decl(mc, options);
        w.out() += "</VALUE.OBJECTWITHPATH>";
    }
}

} // namespace cimserver
