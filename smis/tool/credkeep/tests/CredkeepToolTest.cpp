/*
 * Tests the credkeep command line both in this process, through runCredkeep with standard output
 * and error captured, and as a separate program started with fork and execv, whose streams go to
 * files in the temporary install directory. The fixture configures two storage addresses and
 * stores one login before every test, and the in-process case loop restores that state before each
 * case. Program runs see only the low eight bits of the tool's result as the exit status, so
 * expected statuses are written as the result masked with 0xFF. Later tests hold the credential
 * lock, break crypto through an OpenSSL configuration, make locking impossible or drop privileges,
 * and check the file and the messages each time.
 */
#include "CredkeepTool.h"
#include "SMIS_Credkeep.h"

#include "BuildTree.h"

#include "TempInstallDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using cimple::SMIS_Credkeep;

namespace {

// The parser's message as the tool writes it, newline included; most refused command lines expect
// exactly this on standard error.
const std::string INVALID = "Invalid Parameter.\nUse '-h' to obtain command syntax.\n";
const std::string NOT_FOUND = "The specified storage IP is not a valid storage IP.\n";

// Help is expected on standard error with nothing on standard output, as the "-h" cases show.
const std::string USAGE =
    "Usage: credkeep -a storage IP -u username -w password\n"
    "               -m storage IP -w old password -n new password\n"
    "               -r storage IP\n"
    "               -l\n"
    "               -h\n"
    "Options :\n"
    "    -a         - Add a new CLI user. Specify a Storage IP address\n"
    "    -h         - Display this help message\n"
    "    -l         - List the names of CLI users\n"
    "    -m         - Modify a CLI user's password. Specify a Storage IP address\n"
    "    -n         - Specify a new password for the CLI user\n"
    "                 (The maximum length is 64 characters)\n"
    "    -r         - Remove the CLI user. Specify a Storage IP address\n"
    "    -u         - Specify a CLI user name\n"
    "                 (The maximum length is 32 characters)\n"
    "    -w         - Specify a password for the CLI user\n"
    "                 (The maximum length is 64 characters)\n";

// code is runCredkeep's result in process, or the exit status (-1 when the process did not exit
// normally) for a separate program.
struct Outcome {
    int code;
    std::string err;
    std::string out;
};

// Brackets each argument so that empty or whitespace arguments stay visible in a failure trace:
// {"-w", ""} gives "[-w][]".
std::string describe(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += "[" + arg + "]";
    return text;
}

// A temporary install directory with 10.0.0.1 and 10.0.0.2 configured and a
// login (admin / old) stored for 10.0.0.2.
class CredkeepToolTest : public ::testing::Test {
protected:
    // Skipped unless the effective user is root, because the program refuses everyone else with
    // 1007 before doing anything.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the tool runs only for the superuser";
        reset();
    }

    void reset()
    {
        ::unlink(dir.file("credkeep.passwd").c_str());
        dir.writeEnv({"StorageIP=10.0.0.1", "StorageIP=10.0.0.2,1372,22"});
        SMIS_Credkeep keep;
        ASSERT_EQ(0, keep.setCredkeep(SMIS_Credkeep::CREDKEEP_ADD, "10.0.0.2", "admin", "old"));
    }

    // Runs the tool in this process.
    static Outcome run(const std::vector<std::string>& args)
    {
        // argv needs writable strings because the parser overwrites passwords in place; the copies
        // take that overwrite and the caller's arguments stay as they were.
        std::vector<std::string> copy = args;
        std::vector<char*> argv{const_cast<char*>("credkeep")};
        for (std::string& arg : copy)
            argv.push_back(arg.data());
        // argv ends with a null entry like a real one, and argc counts only the entries before it.
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int code = runCredkeep(static_cast<int>(argv.size() - 1), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        return {code, err, out};
    }

    // The stored login of an address as "user/password", or the store's code.
    static std::string stored(const char* storage)
    {
        // rc is the store's code, so a removed address shows as "rc 7", the same 7 the tool gives
        // for an address it does not find.
        SMIS_Credkeep keep;
        cimple::String user;
        cimple::String password;
        const int rc = keep.getCredkeep(storage, user, password, true);
        return rc == 0 ? std::string(user.c_str()) + "/" + password.c_str() : "rc " + std::to_string(rc);
    }

    smis::test::TempInstallDir dir;
};

TEST_F(CredkeepToolTest, ArgumentListsGiveTheirResultCodeAndMessages)
{
    // Exactly at the limits of 32 and 64 bytes; the cases add one character to go past them.
    const std::string u32(32, 'u');
    const std::string p64(64, 'p');
    // out defaults to empty because only listing writes to standard output.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
        std::string out = "";
    };
    const std::vector<Case> cases = {
        // Command line shape.
        {{}, 1001, INVALID},
        {{"-h"}, 0, USAGE},
        {{"/H"}, 0, USAGE},
        {{"-h", "-l"}, 1001, INVALID},
        {{"-h", "value"}, 1001, INVALID},
        {{"-hx"}, 1001, INVALID},
        {{"-lx"}, 1001, INVALID},
        {{"-x"}, 1001, INVALID},
        {{"-"}, 1001, INVALID},
        {{"-a"}, 1001, INVALID},
        {{"10.0.0.1"}, 1001, INVALID},
        {{"-a", "10.0.0.1", "-u", "admin", "-w", "pw", "extra"}, 1001, INVALID},
        {{"-a", "10.0.0.1", "-u", "-w", "pw"}, 1001, INVALID},
        {{"-a", "10.0.0.1", "-u", "admin", "-w", "-secret"}, 1001, INVALID},
        {{"-a", "10.0.0.1", "-u", "admin"}, 1001, INVALID},
        {{"-a", "10.0.0.1", "-u", "admin", "-w", "pw", "-n", "x"}, 1001, INVALID},
        {{"-a", "10.0.0.1", "-u", "admin", "-w", ""}, 1001, INVALID},
        {{"-m", "10.0.0.2", "-u", "admin", "-w", "old", "-n", "new"}, 1001, INVALID},
        {{"-r", "10.0.0.2", "-w", "old"}, 1001, INVALID},
        {{"-l", "-u", "admin"}, 1001, INVALID},
        {{"-a", "10.0.0.1", "-r", "10.0.0.2"}, 1001, INVALID},
        // Values.
        {{"-m", "10.0.0.2", "-w", "same", "-n", "same"}, 1001, "Error, new and old passwords cannot be same.\n"},
        {{"-a", "10.0.0.1", "-u", u32 + "u", "-w", "pw"}, 1001,
         "username is not valid for option \"-u\".\nUse '-h' to obtain command syntax.\n"},
        {{"-a", "10.0.0.1", "-u", "ad,min", "-w", "pw"}, 1001,
         "username is not valid for option \"-u\".\nUse '-h' to obtain command syntax.\n"},
        {{"-a", "10.0.0.1", "-u", "ad\nmin", "-w", "pw"}, 1001,
         "username is not valid for option \"-u\".\nUse '-h' to obtain command syntax.\n"},
        {{"-a", "10.0.0.1", "-u", "admin", "-w", p64 + "p"}, 1001,
         "password is not valid for option \"-w\".\nUse '-h' to obtain command syntax.\n"},
        {{"-a", "10.0.0.1", "-u", "admin", "-w", "p\tw"}, 1001,
         "password is not valid for option \"-w\".\nUse '-h' to obtain command syntax.\n"},
        {{"-m", "10.0.0.2", "-w", "old", "-n", p64 + "p"}, 1001,
         "password is not valid for option \"-n\".\nUse '-h' to obtain command syntax.\n"},
        {{"-m", "10.0.0.2", "-w", "old", "-n", "n\x1bw"}, 1001,
         "password is not valid for option \"-n\".\nUse '-h' to obtain command syntax.\n"},
        {{"-a", "10.0.0.1,1", "-u", "admin", "-w", "pw"}, 1001,
         "storage IP is not valid for option \"-a\".\nUse '-h' to obtain command syntax.\n"},
        {{"-a#10.0.0.1", "-u", "admin", "-w", "pw"}, 1001,
         "storage IP is not valid for option \"-a\".\nUse '-h' to obtain command syntax.\n"},
        // Modify and remove look such an address up and do not find it.
        {{"-r#10.0.0.2"}, 7, "Failed to remove user.\n" + NOT_FOUND},
        {{"-r", "10.0.0.2,admin"}, 7, "Failed to remove user.\n" + NOT_FOUND},
        {{"-m", "10.0.0.2,admin", "-w", "old", "-n", "new"}, 7, "Failed to change password.\n" + NOT_FOUND},
        {{"-m#10.0.0.2", "-w", "old", "-n", "new"}, 7, "Failed to change password.\n" + NOT_FOUND},
        // Modes.
        {{"-A10.0.0.1", "-Uadmin", "-Wpw"}, 0, "User added successfully.\n"},
        {{"-a", "10.0.0.9", "-a", "10.0.0.1", "-u", u32, "-w", p64}, 0, "User added successfully.\n"},
        {{"-a", "10.0.0.2", "-u", "root", "-w", "pw"}, 1003,
         "Failed to add user.\nThe specified storage IP is already exists.\n"},
        {{"-a", "10.0.0.3", "-u", "root", "-w", "pw"}, 1004,
         "Failed to add user.\nThe specified storage IP is not a valid IP address on the SMI-S Environment.\n"},
        {{"-m", "10.0.0.2", "-w", "old", "-n", "new"}, 0, "Password changed successfully.\n"},
        {{"/M10.0.0.2", "/wOLD", "/nnew"}, 1005,
         "Failed to change password.\nThe specified password does not match user's current password.\n"},
        {{"-m", "10.0.0.1", "-w", "old", "-n", "new"}, 7, "Failed to change password.\n" + NOT_FOUND},
        {{"-r", "10.0.0.2"}, 0, "User removed successfully.\n"},
        {{"-r", "10.0.0.1"}, 7, "Failed to remove user.\n" + NOT_FOUND},
        {{"/l"}, 0, "", "10.0.0.2 : admin\n"},
        {{"-l", "-L"}, 0, "", "10.0.0.2 : admin\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        reset();
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, c.out);
    }
}

TEST_F(CredkeepToolTest, EveryModeChangesTheFileAsAsked)
{
    // The listing keeps file order: the login that reset stores comes first and the new record
    // second.
    ASSERT_EQ(run({"-a", "10.0.0.1", "-u", "root", "-w", "first"}).code, 0);
    EXPECT_EQ(stored("10.0.0.1"), "root/first");
    EXPECT_EQ(run({"-l"}).out, "10.0.0.2 : admin\n10.0.0.1 : root\n");

    // Modify keeps the user name and changes only the password.
    ASSERT_EQ(run({"-m", "10.0.0.1", "-w", "first", "-n", "second"}).code, 0);
    EXPECT_EQ(stored("10.0.0.1"), "root/second");
    EXPECT_EQ(stored("10.0.0.2"), "admin/old");

    // Refused changes leave the file as it was.
    const std::string before = dir.readFile("credkeep.passwd");
    // Refused by the parser (same password, 1001), by a wrong old password (1005) and by an
    // address that already exists (1003); the byte-for-byte compare below shows none of them wrote
    // anything.
    EXPECT_EQ(run({"-m", "10.0.0.1", "-w", "second", "-n", "second"}).code, 1001);
    EXPECT_EQ(run({"-m", "10.0.0.1", "-w", "wrong", "-n", "third"}).code, 1005);
    EXPECT_EQ(run({"-a", "10.0.0.1", "-u", "other", "-w", "pw"}).code, 1003);
    EXPECT_EQ(dir.readFile("credkeep.passwd"), before);

    ASSERT_EQ(run({"-r", "10.0.0.2"}).code, 0);
    EXPECT_EQ(stored("10.0.0.2"), "rc 7");
    EXPECT_EQ(run({"-l"}).out, "10.0.0.1 : root\n");
}

TEST_F(CredkeepToolTest, AddStartsTheFileAndListWithoutOneIsEmpty)
{
    ::unlink(dir.file("credkeep.passwd").c_str());
    // Listing without a credential file succeeds and prints nothing; the add that follows creates
    // the file.
    EXPECT_EQ(run({"-l"}).code, 0);
    EXPECT_EQ(run({"-l"}).out, "");
    const Outcome added = run({"-a", "10.0.0.1", "-u", "admin", "-w", "pw"});
    EXPECT_EQ(added.code, 0);
    EXPECT_EQ(added.err, "User added successfully.\n");
    EXPECT_EQ(stored("10.0.0.1"), "admin/pw");
}

// The process ended by pid, with what it wrote to program.out and program.err.
Outcome waitProgram(const smis::test::TempInstallDir& dir, pid_t pid)
{
    // Both files are read only after waitpid, so they hold everything the child wrote.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.readFile("program.err"),
            dir.readFile("program.out")};
}

// Starts command with its output into program.out and program.err of dir.
pid_t startProgram(const smis::test::TempInstallDir& dir, std::vector<std::string> command,
                   const std::string& opensslConf)
{
    const std::string outPath = dir.file("program.out");
    const std::string errPath = dir.file("program.err");
    // The child redirects descriptors 1 and 2 to the two files, sets OPENSSL_CONF when given and
    // execs; on exec failure _exit(127) ends it without running the test process's exit handlers.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (!opensslConf.empty())
            ::setenv("OPENSSL_CONF", opensslConf.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& part : command)
            argv.push_back(part.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Runs the credkeep program; its exit status, standard output and error.
Outcome runProgram(const smis::test::TempInstallDir& dir, std::vector<std::string> args, bool asNobody = false,
                   const std::string& opensslConf = "")
{
    std::vector<std::string> command;
    // setpriv switches to uid and gid 65534 and clears supplementary groups before it execs the
    // program.
    if (asNobody)
        command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    command.push_back(testsupport::BuildTree::program("credkeep"));
    command.insert(command.end(), args.begin(), args.end());

    return waitProgram(dir, startProgram(dir, command, opensslConf));
}

// Statuses are the result modulo 256: 1001 gives 233, 1003 gives 235, 1004 gives 236, 1005 gives
// 237, while 7 fits unchanged.
TEST_F(CredkeepToolTest, TheProcessExitsWithTheLowEightBitsOfTheResult)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string out = "";
    };
    const std::vector<Case> cases = {
        {{}, 233, INVALID},
        {{"-a", "10.0.0.2", "-u", "root", "-w", "pw"}, 235,
         "Failed to add user.\nThe specified storage IP is already exists.\n"},
        {{"-a", "10.0.0.3", "-u", "root", "-w", "pw"}, 236,
         "Failed to add user.\nThe specified storage IP is not a valid IP address on the SMI-S Environment.\n"},
        {{"-m", "10.0.0.2", "-w", "bad", "-n", "new"}, 237,
         "Failed to change password.\nThe specified password does not match user's current password.\n"},
        {{"-r", "10.0.0.1"}, 7, "Failed to remove user.\n" + NOT_FOUND},
        {{"-a", "10.0.0.1", "-u", "root", "-w", "pw"}, 0, "User added successfully.\n"},
        {{"-l"}, 0, "", "10.0.0.2 : admin\n10.0.0.1 : root\n"},
    };
    // Only the program's own log records are left to look at.
    ::unlink(dir.file("log/standard.log").c_str());
    ::unlink(dir.file("log/error.log").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const Outcome outcome = runProgram(dir, c.args);
        EXPECT_EQ(outcome.code, c.status);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, c.out);
    }
    // Every log record carries the CIM server's system id, the tool's too.
    const std::string logs = dir.readFile("log/standard.log") + dir.readFile("log/error.log");
    // Records should carry the " cimserver: " tag and never " credkeep: ".
    EXPECT_NE(logs.find(" cimserver: "), std::string::npos) << logs;
    EXPECT_EQ(logs.find(" credkeep: "), std::string::npos) << logs;
}

// The command line of a running process, its arguments separated by '\n'.
std::string commandLine(pid_t pid)
{
    // /proc/<pid>/cmdline separates arguments with NUL bytes; these become '\n' so the program
    // path can be matched as a whole first line. Once the process has been reaped the text is
    // empty.
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\0', '\n');
    return text;
}

// Passwords are gone from the process's arguments while the tool still
// waits for the file's lock, given apart from their option or attached to it.
TEST_F(CredkeepToolTest, PasswordsLeaveTheCommandLineBeforeTheLockIsTaken)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> secrets;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {{"-a", "10.0.0.1", "-u", "root", "-WAdd-Secret3"}, {"Add-Secret3"}, "root/Add-Secret3"},
        {{"/m", "10.0.0.1", "-w", "Add-Secret3", "-n", "New-Secret4"}, {"Add-Secret3", "New-Secret4"},
         "root/New-Secret4"},
    };
    const std::string program = testsupport::BuildTree::program("credkeep");
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        SMIS_Credkeep keep;
        // Holding the lock makes the started tool block before it touches the file, which leaves
        // time to read its arguments while it waits.
        void* lock = keep.lockCredkeep();
        ASSERT_NE(lock, nullptr);
        std::vector<std::string> command{program};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const pid_t pid = startProgram(dir, command, "");
        ASSERT_GT(pid, 0);

        // Once the program runs (its own name first), wait for it to have
        // read its options; the time bound only ends a wait that would never end.
        auto wiped = [&](const std::string& line) {
            // Until exec the child's command line is still the test binary's, where no secret
            // appears either; requiring the program path first makes sure the check looks at the
            // tool itself.
            if (line.rfind(program + "\n", 0) != 0)
                return false;
            for (const std::string& secret : c.secrets)
                if (line.find(secret) != std::string::npos)
                    return false;
            return true;
        };
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!wiped(line = commandLine(pid)) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(wiped(line)) << line;

        // Releasing the lock lets the tool finish. The second case modifies the record the first
        // one added, so the cases must run in this order.
        keep.unlockCredkeep(lock);
        const Outcome outcome = waitProgram(dir, pid);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(stored("10.0.0.1"), c.stored);
    }
}

// A record whose password cannot be read is not removed: the tool reports
// the store's error and exits with its code, the file untouched. Without
// any crypto provider (an OpenSSL configuration that loads only the null
// provider) the store answers 1 for every record; listing needs no key.
TEST_F(CredkeepToolTest, ARecordThatCannotBeReadIsNotRemoved)
{
    const std::string conf = dir.file("null-provider.cnf");
    // This configuration activates only OpenSSL's null provider, so no cipher is available to the
    // tool.
    dir.writeFile("null-provider.cnf", "openssl_conf = openssl_init\n[openssl_init]\nproviders = provider_sect\n"
                                       "[provider_sect]\nnull = null_sect\n[null_sect]\nactivate = 1\n");
    const std::string before = dir.readFile("credkeep.passwd");
    const Outcome removed = runProgram(dir, {"-r", "10.0.0.2"}, false, conf);
    EXPECT_EQ(removed.code, SMIS_Credkeep::CREDKEEP_ERR_INIT);
    EXPECT_EQ(removed.err, "Failed to remove user.\nThe error occurred in initialization of encryption.\n");
    const Outcome changed = runProgram(dir, {"-m", "10.0.0.2", "-w", "old", "-n", "new"}, false, conf);
    EXPECT_EQ(changed.code, SMIS_Credkeep::CREDKEEP_ERR_INIT);
    EXPECT_EQ(changed.err, "Failed to change password.\nThe error occurred in initialization of encryption.\n");
    // Neither failed remove nor failed modify changed the file.
    EXPECT_EQ(dir.readFile("credkeep.passwd"), before);
    // Listing still works because it prints only addresses and user names.
    const Outcome listed = runProgram(dir, {"-l"}, false, conf);
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, "10.0.0.2 : admin\n");
}

// Without its lock the tool touches nothing: with the lock folder replaced by
// a plain file every mode exits 1002 (233 + 1 as a process status), help
// still works, and the credential file stays as it was.
TEST_F(CredkeepToolTest, AToolThatCannotLockExitsWithoutTouchingTheFile)
{
    const std::string before = dir.readFile("credkeep.passwd");
    // With "run" turned into a plain file the tool cannot take its lock.
    std::filesystem::remove_all(dir.file("run"));
    dir.writeFile("run", "not a folder");
    const std::string refused = "The fatal error occurred.(cannot lock)\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"-l"}, 1002 & 0xFF, refused},
        {{"-r", "10.0.0.2"}, 1002 & 0xFF, refused},
        {{"-m", "10.0.0.2", "-w", "old", "-n", "new"}, 1002 & 0xFF, refused},
        {{"-a", "10.0.0.1", "-u", "root", "-w", "pw"}, 1002 & 0xFF, refused},
        {{"-h"}, 0, USAGE},
    };
    // Every mode fails before touching the file, so the cases need no reset between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const Outcome outcome = runProgram(dir, c.args);
        EXPECT_EQ(outcome.code, c.status);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
    }
    // In process the full result 1002 comes back, while a process status shows only 1002 & 0xFF,
    // which is 234.
    EXPECT_EQ(run({"-l"}).code, 1002);
    EXPECT_EQ(dir.readFile("credkeep.passwd"), before);
}

// The superuser runs the program as "nobody" for this; anyone else is refused as is.
TEST(CredkeepProgram, AnUnprivilegedCallerIsRefusedBeforeAnythingElse)
{
    // As root the program is run as uid 65534 through setpriv; any other user runs it directly and
    // is refused in the same way.
    const bool asNobody = ::geteuid() == 0;
    if (asNobody && ::access("/usr/bin/setpriv", X_OK) != 0)
        FAIL() << "/usr/bin/setpriv is not installed (util-linux)";
    // A plain test with no fixture, so it makes its own install directory and does not skip for
    // non-root users.
    smis::test::TempInstallDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, std::vector<std::string>{"-l"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(describe(args));
        const Outcome outcome = runProgram(dir, args, asNobody);
        // 126 or 127 means the program could not be started at all (127 is also what
        // startProgram's child exits with when exec fails), so the test is skipped instead of
        // failed.
        if (asNobody && (outcome.code == 126 || outcome.code == 127))
            GTEST_SKIP() << "the build tree cannot be run as nobody: " << outcome.err;
        // Help, listing and an empty command line all give 1007 & 0xFF, 239, so the privilege
        // check comes before parsing and before help.
        EXPECT_EQ(outcome.code, 1007 & 0xFF);
        EXPECT_EQ(outcome.err, "You must have superuser privilege to run this command.\n");
        EXPECT_EQ(outcome.out, "");
    }
}

}  // namespace
