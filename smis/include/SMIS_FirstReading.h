#pragma once
// Whether each configured array has been read once since the polling
// service started, and the bounded wait of a request for that first reading.
//
// An array whose first reading is still to come is not absent: a request
// about it waits for the reading (it holds no table view, provider mutex or
// other lock meanwhile) rather than answering "none" or "not found". The
// polling service opens the arrays' first readings when it starts and
// settles each once the array is known: its table installed and the array
// reached, the array silent (an outage), its model unsupported, or its first
// configuration-table task over whatever it found. An array that met
// silence or whose first reading failed answers as an unreachable array
// does; the service's stop settles every array (nobody reads them then).
// Where no polling service runs nothing is pending: the tables in place are
// all there is.
//
//   if (SMIS_FirstReading::awaitable(address) && !SMIS_FirstReading::await(address))
//       ... answer "array <address> not read yet" ...
//
// A wait ends at the first reading, at the request's deadline for waits on
// arrays (SMIS_RequestContext::channelWaitDeadline: one ConnectionTimeout
// in all for the request), at once when the client leaves or the server
// stops, and at once without a place among the callers waiting on arrays
// (SMIS_ArrayWaiters).

#include <chrono>
#include <string>
#include <vector>

namespace cimple {

class SMIS_FirstReading {
public:
    using Clock = std::chrono::steady_clock;

    // The polling service starts reading these arrays: each is pending
    // until settled.
    static void begin(const std::vector<std::string>& addresses);
    // The array's first reading is over (whatever it found); waiters wake.
    static void settle(const std::string& address);
    // Nothing reads the arrays any more (the service stopped): none is
    // pending; waiters wake.
    static void settleAll();

    static bool pending(const std::string& address);
    // The pending arrays, in the order begin was given them.
    static std::vector<std::string> pendingArrays();

    // Waits while the array's first reading is pending, up to deadline;
    // true once it is not pending (at once when it is not), false when the
    // wait ended without it (deadline, client gone, server stopping, no
    // place to wait).
    static bool await(const std::string& address, Clock::time_point deadline);
    // Pending, and this thread may wait for it: not a polling task's thread
    // (the tasks settle readings; they answer as before meanwhile).
    static bool awaitable(const std::string& address);
    // The same up to the current request's deadline for waits on arrays
    // (outside a request: one ConnectionTimeout from now); no wait where
    // the reading is not awaitable.
    static bool await(const std::string& address);
};

}  // namespace cimple
