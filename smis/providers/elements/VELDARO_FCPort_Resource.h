#pragma once
// Builds VELDARO_FCPort instances: one per present port of every present
// Fibre Channel CA (masked real type 0 or 0x5000) of one array, with the
// current link speed from the array's port link status. Also used by the
// association providers for the port end points.

#include <cimple/cimple.h>

#include <functional>

#include "CA_Port_Name.h"
#include "VELDARO_FCPort.h"

namespace cimple {

class VELDARO_RefTable;

class VELDARO_FCPort_Resource {
public:
    explicit VELDARO_FCPort_Resource(const String& storage) : _storage(storage) {}
    ~VELDARO_FCPort_Resource();
    VELDARO_FCPort_Resource(const VELDARO_FCPort_Resource&) = delete;
    VELDARO_FCPort_Resource& operator=(const VELDARO_FCPort_Resource&) = delete;

    // Fills the list: 0 done (also with nothing found), 1 error (logged,
    // the list may hold the ports built before it), 2 the array's table
    // image is not valid.
    int createFCPort();
    // The same for the ports with the given numbers only (in a consistent
    // table one port, or none): only their CAs' link status is asked, and
    // other ports are not read.
    int createFCPortOn(const CA_Port_Name& port);
    // The same ports by their keys and port numbers alone (every other
    // property null), for ends only ever written as references: the same
    // reads (link and port status included), so the same ports listed and
    // the same failures.
    int createFCPortKeys();
    int createFCPortKeysOn(const CA_Port_Name& port);

    // Every port on a view whose image is known valid, each handed to take
    // (which owns it) as it is built, none kept: 0 done, 1 error (logged).
    int createEach(const VELDARO_RefTable& table, const std::function<void(VELDARO_FCPort*)>& take);

    Array<VELDARO_FCPort*>& instances() { return _instances; }

private:
    int build(const CA_Port_Name* only, bool keysAlone = false);
    int build(const CA_Port_Name* only, const VELDARO_RefTable& table, const std::function<void(VELDARO_FCPort*)>& take,
              bool keysAlone = false);
    // The keys and port numbers of the port of that name.
    void setKeys(VELDARO_FCPort* instance, const CA_Port_Name& name, const char* deviceId) const;

    Array<VELDARO_FCPort*> _instances;
    String _storage;
};

}  // namespace cimple
