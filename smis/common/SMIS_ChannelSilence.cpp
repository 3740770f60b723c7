/*
 * Keeps, per array address, when it last stayed silent, when it last answered and whether it is
 * now unavailable, in one process-wide map under one mutex. noteSilent and noteAnswered report
 * only the change into and out of unavailability, so callers act once per outage, while the
 * queries read a record without creating one. A separate atomic flag tells whether the polling
 * service runs, which decides whether a request may ask an unavailable array itself.
 */
#include "SMIS_ChannelSilence.h"

#include <atomic>
#include <map>
#include <mutex>

namespace cimple {

namespace {

struct Record {
    SMIS_ChannelSilence::Clock::time_point silent{};
    SMIS_ChannelSilence::Clock::time_point answered{};
    // Guards silent, which holds a default time point until the first silence.
    bool everSilent = false;
    bool unavailable = false;
};

std::mutex lock;
std::atomic<bool> polling{false};

std::map<std::string, Record>& records()
{
    static std::map<std::string, Record> all;
    return all;
}

}  // namespace

bool SMIS_ChannelSilence::noteSilent(const std::string& address)
{
    std::lock_guard<std::mutex> guard(lock);
    // operator[] creates the record on the first note for an address.
    Record& r = records()[address];
    r.silent = Clock::now();
    r.everSilent = true;
    const bool began = !r.unavailable;
    r.unavailable = true;
    return began;
}

bool SMIS_ChannelSilence::noteAnswered(const std::string& address)
{
    std::lock_guard<std::mutex> guard(lock);
    Record& r = records()[address];
    r.answered = Clock::now();
    const bool ended = r.unavailable;
    r.unavailable = false;
    return ended;
}

bool SMIS_ChannelSilence::silentSince(const std::string& address, Clock::time_point since)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto it = records().find(address);
    if (it == records().end() || !it->second.everSilent)
        return false;
    // True only when the latest silence is at or after since and no answer came after it.
    return it->second.silent >= since && it->second.silent >= it->second.answered;
}

bool SMIS_ChannelSilence::answeredSince(const std::string& address, Clock::time_point since)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto it = records().find(address);
    return it != records().end() && it->second.answered >= since;
}

bool SMIS_ChannelSilence::unavailable(const std::string& address)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto it = records().find(address);
    return it != records().end() && it->second.unavailable;
}

bool SMIS_ChannelSilence::shouldAsk(const std::string& address)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto it = records().find(address);
    if (it == records().end() || !it->second.unavailable)
        return true;
    // An unavailable array is asked by a request only while polling is off and
    // REASK_WITHOUT_POLLING has passed since its last silence.
    return !polling.load() && Clock::now() - it->second.silent >= REASK_WITHOUT_POLLING;
}

void SMIS_ChannelSilence::setPolling(bool running)
{
    polling = running;
}

}  // namespace cimple
