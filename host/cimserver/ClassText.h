// The fixed texts of one class's elements in CIM-XML: the openings of its
// instances, names, properties and key bindings, made from the class alone
// (they hold neither host nor name space), so one making serves every
// answer that writes the class.
#ifndef HOST_CIMSERVER_CLASS_TEXT_H
#define HOST_CIMSERVER_CLASS_TEXT_H

#include <cimple/cimple.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cimserver {

struct ClassText {
    explicit ClassText(const cimple::Meta_Class* mc);

    std::string instance_open; // <INSTANCE CLASSNAME="..">
    std::string name_open;     // <INSTANCENAME CLASSNAME="..">
    std::vector<std::string> feature_open; // by feature: <PROPERTY NAME=.. TYPE=..> and the like
    std::vector<std::string> key_open;     // by feature: <KEYBINDING NAME=..>[<KEYVALUE VALUETYPE=..>]
    // By property: its opening with <VALUE> (an array's with <VALUE.ARRAY>),
    // and the whole element it is when null.
    std::vector<std::string> value_open;
    std::vector<std::string> null_property;
    std::vector<size_t> keys; // indexes of the key features, in order
    bool local_path = false;  // referenced by name space and name, without a host

    // What an instance's properties are written from, in feature order:
    // one slot per property or reference (methods have none), with the
    // opening of a scalar with its value and its whole null element kept in
    // `block`. The block ends in PAD bytes, so that its texts may be read
    // in blocks of sixteen, a short one as 64 bytes.
    enum class Kind : std::uint8_t { TEXT, SCALAR, ARRAY, REFERENCE };
    struct Slot {
        const cimple::Meta_Feature* feature;
        std::uint32_t index;  // of the feature in the class
        std::uint32_t offset; // of the field in the instance
        Kind kind;            // TEXT: a scalar of type string; SCALAR: any other
        bool escaped;         // SCALAR: its text may need escaping (char16)
        std::uint16_t type;   // of a property
        std::uint32_t value_open, value_open_size; // in block
        std::uint32_t null_at, null_size;           // in block
    };
    static constexpr std::size_t PAD = 64;
    std::vector<Slot> slots;
    // The same for the keys, in order, their opening (key_open) as
    // value_open. A reference slot's value_open is its element's opening
    // and its null text the whole empty element.
    std::vector<Slot> key_slots;
    std::string block;
    // Where instance_open and name_open are in block.
    std::uint32_t instance_open_at = 0, name_open_at = 0;
};

} // namespace cimserver

#endif
