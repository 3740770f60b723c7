// The walk that answers first the arrays it can answer without waiting.

#include "Deferring_Walk.h"

namespace cimple {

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
    return _leads && _context->defersWaits();
}

bool Deferring_Walk::visitDeferred() const
{
    return _leads && !_inPlace && _context->deferrals() != _before;
}

void Deferring_Walk::buildInPlace()
{
    if (!_leads)
        return;
    _inPlace = true;
    _context->deferWaits(false);
}

void Deferring_Walk::_begin()
{
    if (!_leads)
        return;
    _inPlace = false;
    _before = _context->deferrals();
    _context->deferWaits(true);
}

void Deferring_Walk::_end()
{
    if (_leads)
        _context->deferWaits(false);
}

}  // namespace cimple
