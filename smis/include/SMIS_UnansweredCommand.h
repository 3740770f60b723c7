#pragma once
// Commands sent to an array's command line whose answer never came (the
// read timed out, the server stopped, the client ended): the array may have
// carried them out, or may still do so once its line clears. A method must
// then not tell its client that nothing happened.
//
// The command-line session notes such a command on the calling thread; a
// configuration method opens a Scope for its whole run and lets it settle
// its return value:
//
//   SMIS_UnansweredCommand::Scope unanswered("CreateOrModifyElementFromStoragePool");
//   std::uint32_t rc = ...;                 // the method's own result
//   rc = unanswered.settle(rc);             // UNANSWERED if it failed after one
//
// A method that failed after a command went unanswered answers UNANSWERED
// (0x8032): "the command was sent and its answer never came; the array may
// have carried it out". The array's table and copy sessions are marked
// stale, so that the polling service fetches them again within seconds
// until a fetch succeeds: what the array made is served soon after it
// answers again. A method that succeeded all the same keeps its answer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cimple {

class SMIS_UnansweredCommand {
public:
    static constexpr std::uint32_t UNANSWERED = 0x8032;
    // The provider status of an instance change (a volume rename) that sent
    // a command whose answer never came; the server answers it as a failure
    // that says so.
    static constexpr int MODIFY_INSTANCE_UNANSWERED = 105;

    // Called by the command-line session for a command it sent whose
    // answer it did not read.
    static void note(const std::string& address, const std::string& command);

    class Scope {
    public:
        explicit Scope(const char* method);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // rc unchanged when it is 0 or nothing went unanswered; otherwise
        // the stale marks are set, the commands logged, and UNANSWERED
        // returned.
        std::uint32_t settle(std::uint32_t rc);

        using Commands = std::vector<std::pair<std::string, std::string>>;  // address, command

    private:
        const char* _method;
        Commands _commands;
        Commands* _previous;
    };
};

}  // namespace cimple
