/*
 * Exercises SMIS_CLICommon against a client driven by a script through CliSessionFixture. Each
 * test writes the replies the client will give, opens a session, and drives login, commands and
 * logoff. It then checks the records the client logged: arguments, password, commands, process id
 * and exit. The cases cover how the password is handed over, host-key questions, error replies,
 * malformed or endless output, refused command text, read time-outs, login failures and session
 * lifetime, plus the static TSV and hex helpers.
 */
#include "CliSessionFixture.h"

#include "SMIS_AutoLogin.h"

#include <cerrno>
#include <chrono>
#include <csignal>

namespace {

using namespace cimple;
using smis::test::okReply;

// Adds a reaping check on top of the fixture's session and record helpers.
class SMIS_CLICommonTest : public smis::test::CliSessionFixture {
protected:
    // True once the client process of the log has ended and been reaped.
    bool clientGone() const
    {
        // Uses the last PID record, so after several sessions only the newest client is checked;
        // with no record the answer is false.
        auto pids = records("PID");
        if (pids.empty()) return false;
        // Signal 0 only probes the process. ESRCH appears only once no such process exists, and an
        // unreaped zombie still exists, so success also proves the parent waited for it.
        return ::kill(static_cast<pid_t>(std::stol(pids.back())), 0) != 0 && errno == ESRCH;
    }
};

// The password must travel only through descriptor 3, named as /dev/fd/3 after -pwfile. The
// client's PASSWORD record of "ok" and its single command line without PASSWORD show it came that
// way and not through argv.
TEST_F(SMIS_CLICommonTest, ClientGetsThePasswordOnlyThroughItsPasswordFile)
{
    auto cli = session();
    ASSERT_EQ(cli->login(nullptr, nullptr), 0);
    EXPECT_EQ(records("ARG"), (std::vector<std::string>{dir.file("bin/plink"), "-P", "2222", "-pwfile",
                                                        "/dev/fd/3", "admin@10.1.2.3"}));
    EXPECT_EQ(records("PASSWORD"), std::vector<std::string>{"ok"});
    ASSERT_EQ(records("CMDLINE").size(), 1u);
    EXPECT_EQ(records("CMDLINE")[0].find(PASSWORD), std::string::npos);
    cli->logoff();
    // Logoff must end the client exactly once and reap it.
    EXPECT_EQ(records("EXIT").size(), 1u);
    EXPECT_TRUE(clientGone());
}

TEST_F(SMIS_CLICommonTest, HostKeyQuestionIsAnsweredNoOnce)
{
    // The two styles differ in their line ending. The log is emptied on each pass so the records
    // count only that pass.
    for (const char* style : {"hostkey", "hostkey-crlf"}) {
        SCOPED_TRACE(style);
        dir.writeFile("fake.log", "");
        script({"banner Using username \"admin\".", style, "banner Welcome", okReply()});
        auto cli = session();
        ASSERT_EQ(cli->login(nullptr, nullptr), 0);
        // The question gets exactly one "n"; after it, a command and logoff still go through,
        // recorded as the command followed by exit.
        EXPECT_EQ(records("ANSWER"), std::vector<std::string>{"n"});
        SMIS_CLICMD cmd;
        cmd.command = "show volumes";
        EXPECT_EQ(cli->execCLICmd(cmd), 0);
        cli->logoff();
        EXPECT_EQ(records("CMD"), (std::vector<std::string>{"show volumes", "exit"}));
    }
}

TEST_F(SMIS_CLICommonTest, ErrorReplyFillsTheStatusRecord)
{
    // Each reply gives status, message number, option, a parameter flag and, when the flag is 1,
    // the parameter. The message number is read as hex, so "120" becomes 0x120.
    script({"reply %E\\r\\n1\\r\\n120\\r\\n-volume-number\\r\\n1\\r\\n77\\r\\nCLI> ",
            "reply %E\\r\\n1\\r\\n5\\r\\n-name\\r\\n0\\r\\nCLI> ",
            "reply delete volume \\r\\n-volume-number 77\\r\\n0\\r\\nCLI> "});
    auto cli = session();
    ASSERT_EQ(cli->login(nullptr, nullptr), 0);
    SMIS_CLICMD cmd;
    cmd.command = "delete volume -volume-number 77";
    EXPECT_EQ(cli->execCLICmd(cmd), 0);
    EXPECT_EQ(cmd.cmdStatus, 1);
    EXPECT_EQ(cmd.errMsgNum, 0x120);
    EXPECT_EQ(cmd.errOption, "-volume-number");
    EXPECT_EQ(cmd.errParameter, "77");
    // cmd is reused, so the second reply's flag 0 must leave errParameter empty rather than keep
    // "77".
    EXPECT_EQ(cli->execCLICmd(cmd), 0);
    EXPECT_EQ(cmd.errMsgNum, 5);
    EXPECT_EQ(cmd.errOption, "-name");
    EXPECT_EQ(cmd.errParameter, "");
    // An echo wrapped over two lines.
    EXPECT_EQ(cli->execCLICmd(cmd), 0);
    // A successful reply must clear the error fields left by the earlier calls on the same cmd.
    EXPECT_EQ(cmd.cmdStatus, 0);
    EXPECT_EQ(cmd.errMsgNum, 0);
    EXPECT_TRUE(cmd.errOption.empty());
}

TEST_F(SMIS_CLICommonTest, MalformedRepliesGiveUnexpectedAndKeepTheSession)
{
    const std::vector<std::string> replies = {
        "reply CLI> ",                          // prompt where the echo is expected
        "reply %E\\r\\nCLI> ",                  // prompt where the status is expected
        "reply %E\\r\\nzz\\r\\nCLI> ",          // garbled status
        "reply %E\\r\\n1\\r\\n12x\\r\\nCLI> ",  // garbled message number
        "reply %E\\r\\n1\\r\\n12\\r\\nopt\\r\\n?\\r\\nCLI> ",  // garbled parameter flag
        "reply banner\\r\\n%E\\r\\n0\\r\\nCLI> ",  // a line before the echo
        "reply show\\r\\nstatus\\r\\n0\\r\\nCLI> ",   // an echo that differs
        "reply CLI> more text\\r\\n",           // a line that begins with the prompt is the prompt
    };
    // One reply per command, in order: the loop sends one command for each malformed reply.
    script(replies);
    auto cli = session();
    ASSERT_EQ(cli->login(nullptr, nullptr), 0);
    for (const std::string& r : replies) {
        SCOPED_TRACE(r);
        SMIS_CLICMD cmd;
        cmd.command = "show status";
        EXPECT_EQ(cli->execCLICmd(cmd), SMIS_CLICommon::CLI_ERR_UNEXPECTED);
        EXPECT_TRUE(cli->isLoggedIn());
    }
    // Every command reached the client, so each failure came from parsing the reply, and the
    // session survived all of them.
    EXPECT_EQ(records("CMD").size(), replies.size());
}

TEST_F(SMIS_CLICommonTest, ReplyWithoutEndFailsTheReadAndEndsTheClient)
{
    // Output that arrives faster than the read time-out but never reaches
    // the prompt: the reply's size bounds the exchange.
    const std::vector<std::string> replies = {
        "flood \\r\\n",           // empty lines where the echo is expected
        "flood \\n",              // bare line feeds
        "flood \\r",              // carriage returns
        "flood %E\\r\\n0\\r\\n",  // a good status, then never the prompt
    };
    // Each case starts a fresh log and client, so the PID and reaping checks apply to that case
    // only.
    for (const std::string& r : replies) {
        SCOPED_TRACE(r);
        dir.writeFile("fake.log", "");
        script({r});
        auto cli = session();
        ASSERT_EQ(cli->login(nullptr, nullptr), 0);
        unsigned short numbers[] = {4};
        // The read fails with CLI_ERR_RECV, and the failure must end the session and reap the
        // client instead of leaving it running.
        EXPECT_EQ(cli->deleteLogicalVolume(numbers, 1), SMIS_CLICommon::CLI_ERR_RECV);
        EXPECT_FALSE(cli->isLoggedIn());
        EXPECT_TRUE(clientGone());
    }
}

TEST_F(SMIS_CLICommonTest, CommandsWithControlCharactersOrQuestionMarkAreNeverSent)
{
    // An empty script: no command reply is expected, because none may be sent.
    script({});
    auto cli = session();
    ASSERT_EQ(cli->login(nullptr, nullptr), 0);
    for (const char* text : {"", "delete volume -volume-number 1\r\nexit", "delete volume\n", "set\tvolume",
                             "show ?", "a\x7f", "a\x1b[0m"}) {
        SCOPED_TRACE(text);
        SMIS_CLICMD cmd;
        cmd.command = text;
        EXPECT_EQ(cli->execCLICmd(cmd), SMIS_CLICommon::CLI_ERR_PARAMETER);
    }
    cli->logoff();
    // Only logoff's exit reached the client, so every refused text was stopped before sending.
    EXPECT_EQ(records("CMD"), std::vector<std::string>{"exit"});

    // Without a session nothing can be sent.
    SMIS_CLICMD cmd;
    cmd.command = "show status";
    // Once logged off, the same command fails as a send error rather than a parameter error.
    EXPECT_EQ(cli->execCLICmd(cmd), SMIS_CLICommon::CLI_ERR_SEND);
}

TEST_F(SMIS_CLICommonTest, SilentClientIsEndedByTheReadTimeout)
{
    script({"silent"});
    auto cli = session();
    SMIS_CLICMD cmd;
    cmd.command = "show status";
    {
        // Log in with the configured time-out, so a loaded machine cannot fail
        // the login; only the command's reads get the short one.
        SMIS_AutoLogin guard(cli.get(), nullptr, nullptr);
        ASSERT_EQ(guard.getResult(), 0);
        // The short time-out is set after login, so only the command's reads use it.
        cli->setReadTimeout(300);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cli->execCLICmd(cmd), SMIS_CLICommon::CLI_ERR_RECV);
        EXPECT_FALSE(cli->isLoggedIn());
        // The five-second bound shows the read gave up on the short time-out and not on a longer
        // one.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // The failed read already ended the session, so leaving the guard's scope finds the client
    // reaped with no EXIT record.
    EXPECT_TRUE(clientGone());
    EXPECT_TRUE(records("EXIT").empty());
}

TEST_F(SMIS_CLICommonTest, LoginFailures)
{
    struct Case {
        const char* what;
        std::vector<std::string> script;
        const char* address;
        unsigned char result;
    };
    const std::vector<Case> cases = {
        {"no prompt before the time-out", {"silent-login"}, ADDRESS, SMIS_CLICommon::CLI_ERR_AUTH},
        {"lines but never a prompt", {"chatter-login"}, ADDRESS, SMIS_CLICommon::CLI_ERR_AUTH},
        {"carriage returns but never a line", {"drip-login \\r"}, ADDRESS, SMIS_CLICommon::CLI_ERR_AUTH},
        {"client ends at once", {"password wrong"}, ADDRESS, SMIS_CLICommon::CLI_ERR_AUTH},
        {"no stored login", {}, "10.1.2.4", SMIS_CLICommon::CLI_ERR_NO_USER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are emptied per case so an earlier case's script or records cannot leak in.
        // The last case writes no script and uses an address with no stored login.
        dir.writeFile("fake.log", "");
        dir.writeFile("fake.script", "");
        if (!c.script.empty()) script(c.script);
        auto cli = session(c.address);
        cli->setReadTimeout(300);
        EXPECT_EQ(cli->login(nullptr, nullptr), c.result);
        EXPECT_FALSE(cli->isLoggedIn());
        // Only cases that started a client have a PID, and for them the failed login must also
        // have reaped it.
        if (!records("PID").empty()) {
            EXPECT_TRUE(clientGone());
        }
    }
}

TEST_F(SMIS_CLICommonTest, MissingClientIsAConnectionError)
{
    // Removing the client binary makes starting it fail, which login reports as a connection
    // error.
    ASSERT_EQ(::unlink(dir.file("bin/plink").c_str()), 0);
    auto cli = session();
    EXPECT_EQ(cli->login(nullptr, nullptr), SMIS_CLICommon::CLI_ERR_CONNECT);
    EXPECT_FALSE(cli->isLoggedIn());
}

TEST_F(SMIS_CLICommonTest, LoginArgumentsThatCouldPassForOptionsAreRefused)
{
    auto cli = session();
    // Each name could be taken by the client as an option, split into two arguments or two lines,
    // or carry its own host part.
    for (const char* user : {"-proxycmd", "ad min", "a\nb", "a@b"}) {
        SCOPED_TRACE(user);
        EXPECT_EQ(cli->login(user, "pw"), SMIS_CLICommon::CLI_ERR_PARAMETER);
    }
    EXPECT_EQ(cli->login(USER, "pw\nsecond"), SMIS_CLICommon::CLI_ERR_PARAMETER);
    // No ARG record means the client was never started for any refused login.
    EXPECT_TRUE(records("ARG").empty());
}

TEST_F(SMIS_CLICommonTest, OpenSessionIsKeptByTheGuardAndEndedByTheDestructor)
{
    // Two OK replies serve the two deletes; the second login attempt sends nothing.
    script({okReply(), okReply()});
    {
        auto cli = session();
        ASSERT_EQ(cli->login(nullptr, nullptr), 0);
        EXPECT_EQ(cli->login(nullptr, nullptr), SMIS_CLICommon::CLI_ALREADY_LOGGED_IN);
        unsigned short numbers[] = {4};
        EXPECT_EQ(cli->deleteLogicalVolume(numbers, 1), 0);
        EXPECT_EQ(cli->deleteLogicalVolume(numbers, 1), 0);
        EXPECT_TRUE(cli->isLoggedIn());
        EXPECT_TRUE(records("EXIT").empty());
    }
    // Leaving the scope destroyed the session, which logged off: one client, one exit, reaped.
    EXPECT_EQ(records("PID").size(), 1u);
    EXPECT_EQ(records("EXIT").size(), 1u);
    EXPECT_TRUE(clientGone());
}

TEST(SMIS_CLICommonStatic, LineHelpers)
{
    auto split = [](const char* line) {
        Array<String> fields;
        // The stale field checks that parseTSV replaces the array's contents instead of appending
        // to them.
        fields.append(String("stale"));
        SMIS_CLICommon::parseTSV(line, fields);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < fields.size(); ++i) out.push_back(fields[i].c_str());
        return out;
    };
    // Empty fields between and after tabs are kept, so "a\t\tb\t" gives four fields, and an empty
    // line gives one empty field.
    EXPECT_EQ(split("a\t\tb\t"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(split(""), std::vector<std::string>{""});

    long value = -1;
    EXPECT_EQ(SMIS_CLICommon::hexToDigit("5312", value), 0);
    EXPECT_EQ(value, 0x5312);
    // Up to eight hex digits of either case are accepted, and the full 0xFFFFFFFF fits in the
    // long.
    EXPECT_EQ(SMIS_CLICommon::hexToDigit("fFfFfFfF", value), 0);
    EXPECT_EQ(value, 0xFFFFFFFFL);
    // Empty text, non-hex digits, a trailing space, a sign, a 0x prefix and nine digits are all
    // refused with 37, the same code each time.
    for (const char* bad : {"", "g", "12 ", "-1", "0x1", "123456789"}) {
        EXPECT_EQ(SMIS_CLICommon::hexToDigit(bad, value), 37) << bad;
    }
}

}  // namespace
