// The fixed texts of one class's elements in CIM-XML: the openings of its
// instances, names, properties and key bindings, made from the class alone
// (they hold neither host nor name space), so one making serves every
// answer that writes the class.
#ifndef HOST_CIMSERVER_CLASS_TEXT_H
#define HOST_CIMSERVER_CLASS_TEXT_H

#include <cimple/cimple.h>

#include <string>
#include <vector>

namespace cimserver {

struct ClassText {
    explicit ClassText(const cimple::Meta_Class* mc);

    std::string instance_open; // <INSTANCE CLASSNAME="..">
    std::string name_open;     // <INSTANCENAME CLASSNAME="..">
    std::vector<std::string> feature_open; // by feature: <PROPERTY NAME=.. TYPE=..> and the like
    std::vector<std::string> key_open;     // by feature: <KEYBINDING NAME=..>[<KEYVALUE VALUETYPE=..>]
    // By scalar property: its opening with <VALUE>, and the whole element it
    // is when null.
    std::vector<std::string> value_open;
    std::vector<std::string> null_property;
    std::vector<size_t> keys; // indexes of the key features, in order
    bool local_path = false;  // referenced by name space and name, without a host
};

} // namespace cimserver

#endif
