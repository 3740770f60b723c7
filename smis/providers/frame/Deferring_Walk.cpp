// The walk that answers first the arrays it can answer without waiting.

#include "Deferring_Walk.h"

namespace cimple {

// Leads only inside a request whose waits are not already deferred; a walk nested in a deferring
// one, or one outside any request, builds in place.
Deferring_Walk::Deferring_Walk()
    : _context(SMIS_RequestContext::current()), _leads(_context && !_context->defersWaits())
{
}

Deferring_Walk::~Deferring_Walk()
{
    _end();
}

bool Deferring_Walk::deferring() const
{
    return _active;
}

bool Deferring_Walk::visitDeferred() const
{
    // Any growth of the request's deferral count since _begin means this array's build met a
    // deferral.
    return _active && _context->deferrals() != _before;
}

void Deferring_Walk::buildInPlace()
{
    if (!_active)
        return;
    // Clearing _active here makes the later _end a no-op.
    _active = false;
    _context->deferWaits(false);
}

void Deferring_Walk::_begin()
{
    if (!_leads)
        return;
    _active = true;
    _before = _context->deferrals();
    _context->deferWaits(true);
}

void Deferring_Walk::_end()
{
    if (!_active)
        return;
    _active = false;
    _context->deferWaits(false);
}

}  // namespace cimple
