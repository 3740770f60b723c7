/*
 * Marks the running thread while any Whole_Ends_Scope lives: each scope saves the outer flag and
 * restores it on destruction, so nested scopes unwind correctly.
 */
#include <cimple/Whole_Ends.h>

namespace cimple {

namespace {
thread_local bool whole_ends = false;
} // namespace

Whole_Ends_Scope::Whole_Ends_Scope() : _outer(whole_ends) { whole_ends = true; }

Whole_Ends_Scope::~Whole_Ends_Scope() { whole_ends = _outer; }

bool Whole_Ends_Scope::active() { return whole_ends; }

} // namespace cimple
