// The name space each served instance lives in. The server's own elements
// (its system, object manager, name spaces, communication mechanism and
// software identity) and the registered profiles live in "interop"; the
// arrays' elements in "root/kestris". An instance whose provider set its
// name space lives there; an association without one lives in the name
// spaces of its ends, so one that ties a profile to an array system is
// served in both.
#ifndef HOST_CIMSERVER_CLASS_NAME_SPACE_H
#define HOST_CIMSERVER_CLASS_NAME_SPACE_H

#include <cimple/cimple.h>

#include <string>
#include <vector>

namespace cimserver {

class ClassNameSpace {
public:
    static constexpr const char* INTEROP = "interop";
    static constexpr const char* ARRAYS = "root/kestris";

    // The name space of the class's instances: INTEROP or ARRAYS.
    static const char* home_of(const cimple::Meta_Class* mc);

    // Name spaces as bits.
    static constexpr unsigned IN_INTEROP = 1, IN_ARRAYS = 2, BOTH = 3;
    static unsigned bit_of(const std::string& ns);

    // The name spaces the instances a provider of the class hands over can
    // be served in: those the class and the classes below it live in, and
    // for an association those of its ends' classes and the classes below
    // them (the frames place an end in the name space its class, or a
    // class below, lives in). An enumeration elsewhere need not ask it.
    static unsigned provider_name_spaces(const cimple::Meta_Class* provider_class);

    // True when the instance is served in the name space ns.
    static bool served_in(const cimple::Instance* inst, const std::string& ns);

    // served_in for the instances of one request in one name space: the
    // answer for an instance that only its class places (no name space of
    // its own, not an association) is found once per class in a row; an
    // association's ends are found through its class's reference fields,
    // and an end placed by its class is answered once per class in a row.
    class Check {
    public:
        explicit Check(const std::string& ns) : _ns(ns) {}
        bool operator()(const cimple::Instance* inst)
        {
            if (!inst || !inst->__name_space.empty())
                return served_in(inst, _ns);
            if (inst->meta_class->flags & CIMPLE_FLAG_ASSOCIATION)
                return association_served(inst);
            return class_served(inst);
        }

    private:
        bool class_served(const cimple::Instance* inst)
        {
            if (inst->meta_class != _class) {
                _class = inst->meta_class;
                _served = served_in(inst, _ns);
            }
            return _served;
        }
        bool association_served(const cimple::Instance* inst);

        const std::string& _ns;
        const cimple::Meta_Class* _class = nullptr;
        bool _served = false;
        // The association class met last and the offsets of its single
        // references (its ends).
        const cimple::Meta_Class* _association = nullptr;
        std::vector<cimple::uint32> _ends;
        // The class of the end placed by its class met last.
        const cimple::Meta_Class* _end_class = nullptr;
        bool _end_served = false;
    };
};

} // namespace cimserver

#endif
