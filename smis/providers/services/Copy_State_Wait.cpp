// Paced waits for copy sessions, ended by the copy's phase, the client's
// leaving or the server's stop.

#include "Copy_State_Wait.h"

#include <map>
#include <mutex>
#include <string>

#include "Replication_Log.h"
#include "SMIS_CopyLib.h"
#include "SMIS_MethodLock.h"
#include "SMIS_PollingService.h"
#include "SMIS_RequestContext.h"

namespace cimple {

namespace {

constexpr std::uint8_t STATUS_ACTIVE = 2;
constexpr std::uint8_t PHASE_COPYING = 1;
constexpr std::uint8_t PHASE_REACHED = 2;
constexpr std::uint32_t FAILED = 4;

std::mutex timingMutex;
Copy_State_Wait::Timing currentTiming;
unsigned waiting = 0; // places taken, under timingMutex
// Places taken per array (by the method lock the taker holds), under timingMutex.
std::map<std::string, unsigned> waitingOn;

enum class Phase { REACHED, COPYING, UNEXPECTED, UNREADABLE, GONE };

constexpr int SESSION_NOT_FOUND = 2;

// The phase of the copy, read from its session's record; GONE when the
// session no longer exists or its ID now joins other volumes.
Phase phaseOf(SMIS_CopyLib& copies, const Copy_State_Wait::Copy& copy)
{
    SMIS_COPY_SESSION_INFO r{};
    const int read = copies.getSessionInfo(copy.session, r);
    if (read == SESSION_NOT_FOUND)
        return Phase::GONE;
    if (read != 0)
        return Phase::UNREADABLE;
    const auto source = static_cast<std::uint16_t>(r.SourceVolume);
    const auto target = static_cast<std::uint16_t>(r.DestinationVolume);
    if (!((source == copy.source && target == copy.target) || (source == copy.target && target == copy.source)))
        return Phase::GONE;
    if (r.SessionState != STATUS_ACTIVE)
        return Phase::UNEXPECTED;
    if (r.SessionPhase == PHASE_REACHED)
        return Phase::REACHED;
    return r.SessionPhase == PHASE_COPYING ? Phase::COPYING : Phase::UNEXPECTED;
}

}  // namespace

void Copy_State_Wait::setTiming(const Timing& timing)
{
    std::lock_guard<std::mutex> lock(timingMutex);
    currentTiming = timing;
}

Copy_State_Wait::Timing Copy_State_Wait::timing()
{
    std::lock_guard<std::mutex> lock(timingMutex);
    return currentTiming;
}

unsigned Copy_State_Wait::waitsInProgress()
{
    std::lock_guard<std::mutex> lock(timingMutex);
    return waiting;
}

Copy_State_Wait::Slot::Slot(std::uint16_t waitForCopyState)
{
    if (waitForCopyState != WAIT_SYNCHRONIZED)
        return;
    // The places are counted per array: waits on one silent array never
    // keep another array's waits out. All arrays' waits together are
    // bounded with every other caller that waits on an array.
    _array = SMIS_MethodLock::heldName();
    _waiter.emplace();
    std::lock_guard<std::mutex> lock(timingMutex);
    unsigned& onArray = waitingOn[_array];
    if (!_waiter->granted() || onArray >= currentTiming.maxWaits) {
        Replication_Log::failure(__FILE__, __LINE__, "Too many copy waits in progress (%u); try again later",
                                 onArray);
        if (onArray == 0)
            waitingOn.erase(_array);
        _waiter.reset();
        _granted = false;
        return;
    }
    ++onArray;
    ++waiting;
    _held = true;
}

Copy_State_Wait::Slot::~Slot()
{
    if (!_held)
        return;
    std::lock_guard<std::mutex> lock(timingMutex);
    --waiting;
    const auto it = waitingOn.find(_array);
    if (it != waitingOn.end() && --it->second == 0)
        waitingOn.erase(it);
}

bool Copy_State_Wait::cancelled() const
{
    return SMIS_RequestContext::waitCurrent(timing().interval);
}

Copy_State_Wait::Pass Copy_State_Wait::refreshForPass(SMIS_CopyLib& copies) const
{
    // A pass reads only a table refreshed for it: after a failed refresh
    // the table may still hold the session as it was before the command
    // (not yet started, or suspended), which is no answer about the copy.
    // Each pass asks the array again even when an earlier exchange of this
    // request met its silence: the client asked to wait for the copy, which
    // goes on on the array, and only its leaving ends the wait.
    SMIS_RequestContext::forgetCurrentTimedOut(_storage.c_str());
    if (copies.updateSessionInfo() == 0)
        return Pass::READ;
    Replication_Log::progress(__FILE__, __LINE__, "The copy sessions could not be refreshed on wait: asked again");
    return cancelled() ? Pass::STOP : Pass::RETRY;
}

std::uint32_t Copy_State_Wait::waitForCopyState(const Copy& copy, std::uint16_t waitForCopyState)
{
    if (waitForCopyState != WAIT_SYNCHRONIZED)
        return 0;
    if (!SMIS_PollingService::getInstance()) {
        Replication_Log::failure(__FILE__, __LINE__, "Failed to get instance of PollingService on wait");
        return FAILED;
    }
    SMIS_CopyLib copies(_storage.c_str());
    for (;;) {
        const Pass pass = refreshForPass(copies);
        if (pass == Pass::STOP) {
            Replication_Log::failure(__FILE__, __LINE__, "Detected signal state on wait");
            return FAILED;
        }
        if (pass == Pass::RETRY)
            continue;
        switch (phaseOf(copies, copy)) {
        case Phase::REACHED: return 0;
        case Phase::COPYING: break;
        case Phase::GONE:
            Replication_Log::failure(__FILE__, __LINE__,
                                     "Copy session %d of volumes %d and %d is gone on wait (ended, or its ID is "
                                     "another copy's now)",
                                     int(copy.session), int(copy.source), int(copy.target));
            return FAILED;
        case Phase::UNREADABLE:
            Replication_Log::failure(__FILE__, __LINE__, "Failed to reference the session info by Vor-pak on wait");
            return FAILED;
        case Phase::UNEXPECTED:
            Replication_Log::failure(__FILE__, __LINE__, "Detected unexpected state on wait");
            return FAILED;
        }
        if (cancelled()) {
            Replication_Log::failure(__FILE__, __LINE__, "Detected signal state on wait");
            return FAILED;
        }
    }
}

std::uint32_t Copy_State_Wait::waitForCopyStateList(const std::vector<Copy>& copyList, std::uint16_t waitForCopyState,
                                                    unsigned& failedWaits)
{
    if (waitForCopyState != WAIT_SYNCHRONIZED || copyList.empty())
        return 0;
    if (!SMIS_PollingService::getInstance()) {
        Replication_Log::failure(__FILE__, __LINE__, "Failed to get instance of PollingService on multiple wait");
        return FAILED;
    }
    SMIS_CopyLib copies(_storage.c_str());
    std::vector<Copy> pending = copyList;
    for (;;) {
        const Pass pass = refreshForPass(copies);
        if (pass == Pass::STOP) {
            Replication_Log::failure(__FILE__, __LINE__, "Detected signal state on multiple wait");
            return FAILED;
        }
        if (pass == Pass::RETRY)
            continue;
        std::vector<Copy> still;
        for (const Copy& copy : pending) {
            switch (phaseOf(copies, copy)) {
            case Phase::REACHED: break;
            case Phase::COPYING: still.push_back(copy); break;
            case Phase::GONE:
                Replication_Log::failure(__FILE__, __LINE__,
                                         "Copy session %d of volumes %d and %d is gone on multiple wait",
                                         int(copy.session), int(copy.source), int(copy.target));
                ++failedWaits;
                break;
            case Phase::UNREADABLE:
                Replication_Log::failure(__FILE__, __LINE__,
                                         "Failed to reference the session info by Vor-pak on multiple wait");
                ++failedWaits;
                break;
            case Phase::UNEXPECTED:
                Replication_Log::failure(__FILE__, __LINE__, "Detected unexpected state on multiple wait");
                ++failedWaits;
                break;
            }
        }
        pending.swap(still);
        if (pending.empty())
            return 0;
        if (cancelled()) {
            Replication_Log::failure(__FILE__, __LINE__, "Detected signal state on multiple wait");
            return FAILED;
        }
    }
}

}  // namespace cimple
