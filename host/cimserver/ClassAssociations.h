// The association operations whose object is a class: which association
// classes refer to a class, and which classes those associate it with,
// looked up in the server's class repository.
//
// A class takes part in an association class through each reference that
// is declared for that class or one of its superclasses (the reference as
// the association class declares it, inherited or overridden). References
// and ReferenceNames answer those association classes; Associators and
// AssociatorNames answer the class each other reference of such an
// association is declared for. AssocClass and ResultClass also take their
// subclasses, Role and ResultRole name the source's and the far end's
// reference (without regard to case). Each class is answered once.
#ifndef HOST_CIMSERVER_CLASS_ASSOCIATIONS_H
#define HOST_CIMSERVER_CLASS_ASSOCIATIONS_H

#include "CimXmlWriter.h"

#include <cimple/cimple.h>

#include <string>
#include <vector>

namespace cimserver {

class ClassAssociations {
public:
    // Null classes and empty roles filter nothing.
    struct Filter {
        const cimple::Meta_Class* assoc_class = nullptr;
        const cimple::Meta_Class* result_class = nullptr;
        std::string role;
        std::string result_role;
    };

    explicit ClassAssociations(const cimple::Meta_Repository* repository) : _repository(repository) {}

    // The association classes referring to source (ResultClass is
    // filter.result_class; ResultRole does not apply).
    std::vector<const cimple::Meta_Class*> references(const cimple::Meta_Class* source, const Filter& filter) const;
    // The classes source is associated with.
    std::vector<const cimple::Meta_Class*> associators(const cimple::Meta_Class* source, const Filter& filter) const;

    // Writes each class as the answer's object: its class path (an
    // OBJECTPATH) when names_only, else the class with its path (a
    // VALUE.OBJECTWITHPATH), the path naming host and name space.
    static void write(CimXmlWriter& w, const std::string& host, const std::string& name_space,
                      const std::vector<const cimple::Meta_Class*>& classes, bool names_only,
                      const ClassOptions& options);

private:
    const cimple::Meta_Repository* _repository;
};

} // namespace cimserver

#endif
