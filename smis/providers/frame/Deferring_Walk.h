#pragma once
// A walk over several arrays that answers first the arrays it can answer
// without waiting. Within a request, its first pass builds each array while
// the request defers waits (SMIS_RequestContext::deferWaits): an exchange
// that would wait for a channel held by another exchange, or on an array
// silent for a while (SMIS_CommandCom::DEFER_SILENCE), is not waited for,
// and the array is deferred. What the walk built of a deferred array is
// dropped and the array is built again after the others, waiting as it
// needs (within the request's one time-out). Before that the host is asked
// to send what the answer holds so far (SMIS_RequestContext::setSendSoFar).
// So a silent or busy array holds back only its own part of the answer; the
// other arrays' parts go out first. The answer is otherwise the same: only
// a deferred array moves to the end.
//
// Only the outermost walk of a request defers: a walk inside another (a
// provider building ends through another's enumeration) builds in place,
// and the deferrals it meets show in the outer walk's array. Outside a
// request every array is built in place, in order.
//
//   Deferring_Walk walk;
//   bool done = walk.run(addresses,
//       [&](const String& address) { return buildInto(stage, address); },  // visit
//       [&](bool built) { stage.handOver(); },                             // publish
//       [&] { stage.clear(); });                                           // drop

#include <cimple/cimple.h>

#include <cstddef>
#include <vector>

#include "SMIS_RequestContext.h"

namespace cimple {

class Deferring_Walk {
public:
    Deferring_Walk();
    Deferring_Walk(const Deferring_Walk&) = delete;
    Deferring_Walk& operator=(const Deferring_Walk&) = delete;
    ~Deferring_Walk();

    // True while an array is built with waits deferred: what it builds may
    // still be dropped.
    bool deferring() const;
    // True when the array being built met a deferral: what it built is
    // dropped.
    bool visitDeferred() const;
    // Builds the rest of the current array in place (waiting as it needs):
    // a walk that has handed part of an array on cannot drop it any more.
    void buildInPlace();
    // The answer is one instance or an error (a get): nothing of it is sent
    // before the deferred arrays are built, so that what they give, an
    // error too, is still answered whole.
    void keepAnswerWhole() { _sendSoFar = false; }

    // Visits each address: visit(address) -> bool builds the array (false:
    // failed); publish(built) hands on what it built (or, for a failed
    // build, what the walk's owner keeps of it), drop() forgets it. A
    // deferred array is dropped and visited again after the others. A
    // failing array ends the walk: false.
    template <class Visit, class Publish, class Drop>
    bool run(const Array<String>& addresses, Visit visit, Publish publish, Drop drop)
    {
        // One array has nothing to answer before it: it is built in place.
        const bool mayDefer = addresses.size() > 1;
        std::vector<std::size_t> later;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (mayDefer)
                _begin();
            const bool built = visit(addresses[i]);
            const bool deferred = visitDeferred();
            _end();
            if (deferred) {
                drop();
                later.push_back(i);
                continue;
            }
            publish(built);
            if (!built)
                return false;
        }
        // What was answered at once leaves before the waits.
        if (!later.empty() && _sendSoFar)
            SMIS_RequestContext::sendCurrentSoFar();
        for (const std::size_t i : later) {
            const bool built = visit(addresses[i]);
            publish(built);
            if (!built)
                return false;
        }
        return true;
    }

private:
    void _begin();
    void _end();

    SMIS_RequestContext* _context;
    // This walk defers (it is the request's outermost).
    bool _leads;
    // Deferrals the request had met when the current array's build began.
    unsigned _before = 0;
    // The current array is built with waits deferred (from _begin to
    // buildInPlace or _end).
    bool _active = false;
    // What the answer holds is sent before the deferred arrays are built.
    bool _sendSoFar = true;
};

}  // namespace cimple
