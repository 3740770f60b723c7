/*
 * Collects the commands whose answers never came during a method. note logs each one and, inside a
 * Scope, appends it to the innermost scope's list through a thread-local pointer. Scope::settle
 * turns a failing result into UNANSWERED and tells the polling service that each affected array
 * missed a change; a success is returned unchanged.
 */
#include "SMIS_UnansweredCommand.h"

#include "SMIS_PollingService.h"
#include "SMIS_TraceLog.h"

namespace cimple {

namespace {

using Commands = SMIS_UnansweredCommand::Scope::Commands;

// The commands of the innermost open scope on this thread; none outside a
// scope (a command sent outside a method is noted nowhere).
thread_local Commands* current = nullptr;

}  // namespace

void SMIS_UnansweredCommand::note(const std::string& address, const std::string& command)
{
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING,
                           "The command \"%s\" was sent to %s and its answer never came: the array may carry it out",
                           command.c_str(), address.c_str());
    // Recording is best effort: a failure while appending is swallowed, so note never throws into
    // the sending code. The warning is already logged by then.
    if (current) {
        try {
            current->emplace_back(address, command);
        } catch (...) {
        }
    }
}

SMIS_UnansweredCommand::Scope::Scope(const char* method) : _method(method), _previous(current)
{
    // The scope points the thread at its own list and restores the outer one when it ends, so
    // scopes must nest on one thread.
    current = &_commands;
}

SMIS_UnansweredCommand::Scope::~Scope()
{
    current = _previous;
}

std::uint32_t SMIS_UnansweredCommand::Scope::settle(std::uint32_t rc)
{
    // A success stands even when commands went unanswered. A failure without unanswered commands
    // keeps its own code.
    if (rc == 0 || _commands.empty())
        return rc;
    SMIS_PollingService* polling = SMIS_PollingService::getInstance();
    for (const auto& [address, command] : _commands) {
        SMIS_TraceLog::peg_error_log(__FILE__, __LINE__, Logger::SEVERE,
                                     "%s: the command \"%s\" was sent to %s and its answer never came; the array may "
                                     "have carried it out (answered 0x%X instead of 0x%X)",
                                     _method ? _method : "method", command.c_str(), address.c_str(),
                                     unsigned(UNANSWERED), unsigned(rc));
        // An address appears once per unanswered command, so missedChange can be called several
        // times for one array.
        if (polling)
            polling->missedChange(address.c_str());
    }
    return UNANSWERED;
}

}  // namespace cimple
