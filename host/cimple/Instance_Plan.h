// What making, nulling and freeing an instance of one class has to do,
// worked out once per class from its records. A class has up to a hundred
// features, most of them scalars whose empty value is zero bytes and that own
// nothing; instances are made and freed by the thousand for one answer, and
// walking every feature record with its type code for each of them cost more
// than the few fields that need work. The plan lists only those.
#ifndef CIMPLE_INSTANCE_PLAN_H
#define CIMPLE_INSTANCE_PLAN_H

#include <cimple/Meta_Class.h>

#include <atomic>
#include <vector>

namespace cimple::instance_plan {

// A made instance of the class in one of its starting states (Instance.cpp
// makes and reads it): a new instance is a copy of its bytes.
struct Prototype;

// How the properties of a new instance start.
enum class Start {
    NULLS,    // null, with their empty values
    PRESENT,  // present, with their empty values
    DEFAULTS, // those with a default present with it, the others null
    DEFAULTS_PRESENT, // all present, those with a default with it
};
constexpr int STARTS = 4;

struct Plan {
    // The records the plan was made from: a class record at an address that
    // a module loaded later reuses is planned anew unless these are the same.
    const Meta_Class* meta_class = nullptr;
    const Meta_Feature* const* features = nullptr;
    size_t count = 0;
    size_t size = 0;

    // Properties whose field is constructed and destroyed (texts, date-times,
    // arrays), of known type codes.
    std::vector<const Meta_Property*> owning;
    // Text fields (destroyed in place: a short text owns no memory), and
    // the other fields that own memory (arrays) with their destructor.
    // Date-times own nothing.
    std::vector<uint32> texts;
    struct Owned {
        uint32 offset;
        // Of the array's pointer to its elements: while null the field
        // owns nothing and is not destructed.
        uint32 storage;
        void (*destruct)(void* field);
    };
    std::vector<Owned> others;
    // Properties with a default value.
    std::vector<const Meta_Property*> defaulted;
    // Null flags of the properties of known type codes, as offsets in the
    // instance: keys, then the others.
    std::vector<uint32> key_nulls;
    std::vector<uint32> other_nulls;
    // Both, keys first.
    std::vector<uint32> all_nulls;
    // Reference fields: arrays of instance pointers, and single pointers.
    std::vector<uint32> reference_arrays;
    std::vector<uint32> references;
    // The keys: properties of known type codes, and single references.
    std::vector<const Meta_Property*> key_properties;
    std::vector<const Meta_Reference*> key_references;
    // Every key feature of the class is in those two lists (none is a
    // property of an unknown type code or an array of references), and
    // the class record's key count, when it has one, counts them all.
    bool keys_listed = true;

    // By Start: made on first use, then kept for the process's life.
    mutable std::atomic<const Prototype*> prototypes[STARTS] = {};
};

// The plan of a class or method record (never null for a non-null record).
// Plans are made on first use and kept for the process's life.
const Plan* of(const Meta_Class* mc);

} // namespace cimple::instance_plan

#endif
