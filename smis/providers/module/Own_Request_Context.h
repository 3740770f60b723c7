// A request context for a provider call that the host gave none.
//
// The module's own server installs a context per request on the thread that
// answers it; another server (OpenPegasus through CIMPLE) installs none.
// Without one a request would wait on a silent array as if no outage were
// known, and every wait would have its own time-out. So every request
// operation of a dispatch procedure runs with a context: the host's when it
// installed one, else one of its own for the call's duration. No client can
// be seen leaving there; the server's stop (the cancel event) still
// cancels every wait.
#ifndef SMIS_PROVIDERS_OWN_REQUEST_CONTEXT_H
#define SMIS_PROVIDERS_OWN_REQUEST_CONTEXT_H

#include <optional>

#include "SMIS_RequestContext.h"

namespace cimple {

class Own_Request_Context {
public:
    Own_Request_Context()
    {
        if (SMIS_RequestContext::current())
            return;
        _context.emplace();
        _scope.emplace(*_context);
    }
    Own_Request_Context(const Own_Request_Context&) = delete;
    Own_Request_Context& operator=(const Own_Request_Context&) = delete;
    // The scope goes first: the thread's earlier context (none) comes back.
    ~Own_Request_Context() { _scope.reset(); }

    // True when the call runs with a context made here.
    bool own() const { return _context.has_value(); }

private:
    std::optional<SMIS_RequestContext> _context;
    std::optional<SMIS_RequestContext::Scope> _scope;
};

} // namespace cimple

#endif
