#pragma once
// One bound on all the callers that wait on arrays together, whatever they
// wait for: a method for its array's method lock or its command, a copy
// wait for its copy, a reader or a rename's refresh for an array's command
// channel held by another exchange. Each such caller keeps its request's
// worker while it waits; the bound (limit(), LIMIT unless a test changed
// it) leaves the server's other workers to everyone else: class and table
// reads, and the arrays that answer.
//
// A caller takes a Place before it waits. One that finds every place taken
// does not wait: a method or copy wait answers the busy code (0x8013)
// before it sends anything, a reader answers as for a channel that stayed
// busy (the last value the array gave). A thread takes one place however
// many of its waits nest (a method waiting for its channel).
//
//   SMIS_ArrayWaiters::Place place;
//   if (!place.granted())
//       return BUSY;               // nothing asked, nothing held
//   ... wait ...

#include <cstdint>

namespace cimple {

class SMIS_ArrayWaiters {
public:
    // Half of the server's 256 workers.
    static constexpr unsigned LIMIT = 128;

    static unsigned limit();
    static void setLimit(unsigned limit);
    // Places taken now.
    static unsigned waiting();

    class Place {
    public:
        Place();
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        bool granted() const { return _granted; }

    private:
        bool _granted = true;
        bool _held = false;
    };
};

}  // namespace cimple
