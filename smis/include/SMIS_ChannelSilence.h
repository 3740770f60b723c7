#pragma once
// What the last exchanges with each array of this process met: an answer,
// or silence (time-out, a refused or dropped connection, a packet step that
// never came), and so whether the array is in an outage.
//
// A reader that waits for an array's command channel while another exchange
// holds it asks whether that exchange met silence: if so, the array was
// asked and did not answer during the wait, and the reader answers as for a
// silent array without asking again, so that a request waits at most one
// time-out. Only exchanges that were sent are recorded; a channel held by
// others is never silence.
//
//   const auto began = SMIS_ChannelSilence::Clock::now();
//   ... wait for the channel ...
//   if (SMIS_ChannelSilence::silentSince(address, began))
//       return TIMEOUT_ERROR;            // asked meanwhile, and silent
//
// Outage: an exchange that meets silence marks the array unavailable; the
// first exchange it answers ends the outage. Meanwhile the exchanges of CIM
// requests are not sent (shouldAsk is false): they answer at once as for an
// unreachable array, and only the polling service asks the array, at its
// intervals. Without a running polling service a request asks again once
// REASK_WITHOUT_POLLING has passed since the last silence, so that an
// outage also ends where no service polls. docs/channel.md has the states.
//
// The record is guarded by one plain mutex held for a few statements.

#include <chrono>
#include <string>

namespace cimple {

class SMIS_ChannelSilence {
public:
    using Clock = std::chrono::steady_clock;

    // Without a polling service, how long an outage keeps requests from
    // asking the array after its last silence.
    static constexpr std::chrono::seconds REASK_WITHOUT_POLLING{30};

    // An exchange with the array was sent and met silence or refusal: the
    // array is unavailable from now on. True when this began the outage.
    static bool noteSilent(const std::string& address);
    // An exchange with the array was answered: an outage ends. True when
    // this ended one.
    static bool noteAnswered(const std::string& address);
    // True when an exchange that ended at or after since met silence and no
    // exchange was answered after it.
    static bool silentSince(const std::string& address, Clock::time_point since);
    // True when an exchange with the array was answered at or after since.
    static bool answeredSince(const std::string& address, Clock::time_point since);

    // The array met silence and has not answered since.
    static bool unavailable(const std::string& address);
    // Whether an exchange made for a CIM request may be sent to the array:
    // not during an outage (see above).
    static bool shouldAsk(const std::string& address);
    // The polling service tells whether it runs (it asks during outages).
    static void setPolling(bool running);
};

}  // namespace cimple
