/*
 * Caps how many threads at once hold a place, the cap being bound, which setLimit can change at
 * any time. A Place built on a thread that already holds one only deepens ownDepth and counts
 * nothing. Only the outermost Place takes from or returns to taken, under placesMutex. A refused
 * Place sets _granted false.
 */
#include "SMIS_ArrayWaiters.h"

#include <atomic>
#include <mutex>

namespace cimple {

namespace {

std::atomic<unsigned> bound{SMIS_ArrayWaiters::LIMIT};
std::mutex placesMutex;
unsigned taken = 0;
// Places of this thread: nested waits share the outer one's.
thread_local unsigned ownDepth = 0;

}  // namespace

unsigned SMIS_ArrayWaiters::limit()
{
    return bound.load();
}

void SMIS_ArrayWaiters::setLimit(unsigned value)
{
    bound = value;
}

unsigned SMIS_ArrayWaiters::waiting()
{
    std::lock_guard<std::mutex> guard(placesMutex);
    return taken;
}

SMIS_ArrayWaiters::Place::Place()
{
    if (ownDepth > 0) {
        ++ownDepth;
        _held = true;
        return;
    }
    std::lock_guard<std::mutex> guard(placesMutex);
    // Lowering the limit evicts no holder: taken may stay above bound, and new outer places are
    // refused until it falls below.
    if (taken >= bound.load()) {
        _granted = false;
        return;
    }
    ++taken;
    ++ownDepth;
    _held = true;
}

SMIS_ArrayWaiters::Place::~Place()
{
    if (!_held)
        return;
    if (--ownDepth > 0)
        return;
    std::lock_guard<std::mutex> guard(placesMutex);
    --taken;
}

}  // namespace cimple
