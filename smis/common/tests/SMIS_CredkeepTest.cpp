/*
 * Tests a credential store kept as a text file of records, one per line, each holding an address,
 * a user and a hex-encoded cipher of the password, separated by commas. The tests expect an add to
 * append a record, while a replace or remove rewrites the whole file through a work file at the
 * name plus ".tmp"; every other line survives these rewrites byte for byte. A lookup takes the
 * first record whose address matches, and comments or malformed lines never match. After every
 * write the file is expected to have mode 0600 and to keep its owner and group, and any name that
 * is not a regular file is refused for every call. lockCredkeep serialises writers and readers
 * across processes until unlockCredkeep clears the handle.
 */
#include "SMIS_Credkeep.h"

#include "LogCapture.h"
#include "TempInstallDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using cimple::SMIS_Credkeep;
using cimple::String;

namespace {

// The store's file name, relative to the temporary install directory.
constexpr const char* FILE_NAME = "credkeep.passwd";

// dir is declared before keep, so the install directory is constructed before the store object and
// destroyed after it.
class CredkeepTest : public ::testing::Test {
protected:
    // Each helper passes the password with its explicit length, so the String keeps every
    // character the test hands it.
    int add(const char* storage, const char* user, const std::string& password)
    {
        return keep.setCredkeep(SMIS_Credkeep::CREDKEEP_ADD, String(storage), String(user),
                                String(password.c_str(), password.size()));
    }
    int replace(const char* storage, const char* user, const std::string& password)
    {
        return keep.setCredkeep(SMIS_Credkeep::CREDKEEP_REPLACE, String(storage), String(user),
                                String(password.c_str(), password.size()));
    }
    // A remove needs only the address, so the user and password are passed as empty strings.
    int remove(const char* storage)
    {
        return keep.setCredkeep(SMIS_Credkeep::CREDKEEP_REMOVE, String(storage), String(), String());
    }
    // Reads the record of storage; "user/password" when found.
    std::pair<int, std::string> get(const char* storage)
    {
        // Both outputs start as "unset", so a failed lookup shows whether the call wrote to them.
        // The test without a file expects them to stay unset.
        String user("unset");
        String password("unset");
        const int rc = keep.getCredkeep(String(storage), user, password, true);
        return {rc, std::string(user.c_str()) + "/" + password.c_str()};
    }
    std::string content() const { return dir.readFile(FILE_NAME); }
    // Returns only the permission bits, or 0 when the file cannot be stat'ed.
    unsigned mode() const
    {
        struct stat st {};
        if (::stat(dir.file(FILE_NAME).c_str(), &st) != 0)
            return 0;
        return st.st_mode & 07777;
    }

    smis::test::TempInstallDir dir;
    SMIS_Credkeep keep;
};

// Expected cipher texts computed outside this code base with the OpenSSL
// command line: MD5 of address+user as the RC4 key, applied to "P@ssw0rd".
TEST_F(CredkeepTest, StoresTheKnownCipherTextAndReadsItBackInEitherCase)
{
    // Records appear in the order they were added. An 8-character password gives 16 hex digits,
    // two per byte, and the same user and password under two addresses give different ciphers.
    ASSERT_EQ(0, add("192.168.0.10", "admin", "P@ssw0rd"));
    ASSERT_EQ(0, add("192.168.0.11", "admin", "P@ssw0rd"));
    EXPECT_EQ(content(), "192.168.0.10,admin,2E64A5C68E985157\n"
                         "192.168.0.11,admin,FEF46CC579C56D16\n");
    EXPECT_EQ(get("192.168.0.10"), std::make_pair(0, std::string("admin/P@ssw0rd")));
    EXPECT_EQ(get("192.168.0.11"), std::make_pair(0, std::string("admin/P@ssw0rd")));

    // Another user on the same array gives another key; lower-case digits and
    // an odd trailing character are read as well.
    dir.writeFile(FILE_NAME, "192.168.0.10,root,2B9D8537A4A18DAB\n"
                             "192.168.0.11,admin,fef46cc579c56d16F\n");
    EXPECT_EQ(get("192.168.0.10"), std::make_pair(0, std::string("root/P@ssw0rd")));
    EXPECT_EQ(get("192.168.0.11"), std::make_pair(0, std::string("admin/P@ssw0rd")));
}

// p255 cycles through 90 printable characters starting at '!', so it holds no comma, control
// character or DEL. p300 adds 45 more characters, which the store drops.
TEST_F(CredkeepTest, LongPasswordsRoundTripWholeAndAreCutAt255)
{
    std::string p255;
    for (int n = 0; n < 255; ++n)
        p255.push_back(static_cast<char>('!' + n % 90));
    const std::string p300 = p255 + std::string(45, 'x');

    ASSERT_EQ(0, add("10.0.0.1", "admin", p255));
    ASSERT_EQ(0, add("10.0.0.2", "operator", p300));
    ASSERT_EQ(0, add("10.0.0.3", "third", "short"));
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, "admin/" + p255));
    // The 300-character password comes back as its first 255 characters.
    EXPECT_EQ(get("10.0.0.2"), std::make_pair(0, "operator/" + p255));

    // Replacing the first long record keeps every line whole: three records
    // of which the two long ones hold 510 digits each.
    ASSERT_EQ(0, replace("10.0.0.1", "admin", p300));
    std::istringstream lines(content());
    std::vector<std::string> records;
    for (std::string line; std::getline(lines, line);)
        records.push_back(line);
    ASSERT_EQ(records.size(), 3u);
    // 510 hex digits is 255 bytes at two digits each. A replace with the 300-character password is
    // stored cut to 255 bytes, just like an add.
    EXPECT_EQ(records[0].size(), std::string("10.0.0.1,admin,").size() + 510);
    EXPECT_EQ(records[1].size(), std::string("10.0.0.2,operator,").size() + 510);
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, "admin/" + p255));
    EXPECT_EQ(get("10.0.0.3"), std::make_pair(0, std::string("third/short")));
}

TEST_F(CredkeepTest, CommentsAndMalformedLinesNeverMatchAndSurviveRewrites)
{
    const std::string others = "# 10.0.0.1,admin,2E64A5C68E985157\n"
                               "not a record\n"
                               "10.0.0.1,too,many,fields\n"
                               "\n";
    dir.writeFile(FILE_NAME, others);
    EXPECT_EQ(get("10.0.0.1").first, SMIS_Credkeep::CREDKEEP_ERR_NOT_FOUND);
    EXPECT_EQ(get("# 10.0.0.1").first, SMIS_Credkeep::CREDKEEP_ERR_NOT_FOUND);

    ASSERT_EQ(0, add("10.0.0.1", "admin", "pw1"));
    ASSERT_EQ(0, add("10.0.0.2", "root", "pw2"));
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, std::string("admin/pw1")));

    testing::internal::CaptureStdout();
    // showCredkeep lists only real records, in file order, as "address : user", and never prints a
    // password.
    EXPECT_EQ(0, keep.showCredkeep());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "10.0.0.1 : admin\n10.0.0.2 : root\n");

    ASSERT_EQ(0, remove("10.0.0.1"));
    ASSERT_EQ(0, replace("10.0.0.2", "root", "pw3"));
    // The lines that are not records sit at the start of the file and must still be there,
    // unchanged, after both rewrites.
    EXPECT_EQ(content().substr(0, others.size()), others);
    EXPECT_EQ(get("10.0.0.2"), std::make_pair(0, std::string("root/pw3")));
    EXPECT_EQ(get("10.0.0.1").first, SMIS_Credkeep::CREDKEEP_ERR_NOT_FOUND);
}

TEST_F(CredkeepTest, TwoRecordsOfOneAddressAffectOnlyTheFirst)
{
    ASSERT_EQ(0, add("10.0.0.1", "first", "pw1"));
    ASSERT_EQ(0, add("10.0.0.2", "other", "pw2"));
    ASSERT_EQ(0, add("10.0.0.1", "second", "pw3"));
    const std::string before = content();
    // The second record of the address is kept as it was written, so the test can check it
    // survives the replace byte for byte.
    const std::string secondLine = before.substr(before.rfind("10.0.0.1,second,"));

    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, std::string("first/pw1")));
    ASSERT_EQ(0, replace("10.0.0.1", "first", "new"));
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, std::string("first/new")));
    EXPECT_NE(content().find(secondLine), std::string::npos);

    ASSERT_EQ(0, remove("10.0.0.1"));
    // Once the first record is removed, the second record of the same address becomes the one a
    // lookup finds, and the unrelated record stays.
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, std::string("second/pw3")));
    EXPECT_EQ(get("10.0.0.2"), std::make_pair(0, std::string("other/pw2")));
}

TEST_F(CredkeepTest, ReplaceOrRemoveOfAMissingAddressRewritesTheFileUnchanged)
{
    // The last line has no line feed: a rewrite adds it, an add puts the new
    // record on a line of its own.
    dir.writeFile(FILE_NAME, "# logins\n10.0.0.1,admin,2E64");
    ASSERT_EQ(0, replace("10.9.9.9", "nobody", "pw"));
    ASSERT_EQ(0, remove("10.9.9.9"));
    // A replace and a remove that find no match each still rewrite the file. The only change is
    // the added final line feed.
    EXPECT_EQ(content(), "# logins\n10.0.0.1,admin,2E64\n");

    dir.writeFile(FILE_NAME, "10.0.0.1,admin,2E64");
    ASSERT_EQ(0, add("10.0.0.2", "root", "pw"));
    EXPECT_EQ(get("10.0.0.2"), std::make_pair(0, std::string("root/pw")));
    // 19 characters plus the added line feed: the existing record ends its line before the new one
    // is appended.
    EXPECT_EQ(content().substr(0, 20), "10.0.0.1,admin,2E64\n");
}

TEST_F(CredkeepTest, WithoutAFileReadAndListFindNothingAndRewritesFail)
{
    // Without a file, a lookup reports not found and leaves both outputs untouched.
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(int(SMIS_Credkeep::CREDKEEP_ERR_NOT_FOUND), std::string("unset/unset")));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, keep.showCredkeep());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    smis::test::LogCapture logs;
    // A replace or remove has nothing to rewrite, so it fails to open and logs an error. Neither
    // call creates the file.
    EXPECT_EQ(replace("10.0.0.1", "admin", "pw"), SMIS_Credkeep::CREDKEEP_ERR_OPEN);
    EXPECT_EQ(remove("10.0.0.1"), SMIS_Credkeep::CREDKEEP_ERR_OPEN);
    EXPECT_TRUE(logs.hasLog(Pegasus::Logger::ERROR_LOG, "File Open Error(2):"));
    EXPECT_EQ(::access(dir.file(FILE_NAME).c_str(), F_OK), -1);
}

TEST_F(CredkeepTest, TheFileIsReadableByItsOwnerOnly)
{
    // With the umask cleared, the 0600 that follows must come from the store itself rather than
    // from the process umask.
    const mode_t old = ::umask(0);
    ASSERT_EQ(0, add("10.0.0.1", "admin", "pw"));
    EXPECT_EQ(mode(), 0600u);

    // A rewrite leaves a file of mode 0600 behind, also where the old one was wider.
    ::chmod(dir.file(FILE_NAME).c_str(), 0644);
    // A stale work file must not block the rewrite, and it must be gone afterwards.
    dir.writeFile("credkeep.passwd.tmp", "stale work file\n");
    ASSERT_EQ(0, replace("10.0.0.1", "admin", "pw2"));
    ::umask(old);
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(::access(dir.file("credkeep.passwd.tmp").c_str(), F_OK), -1);
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, std::string("admin/pw2")));

    // So does an append to a file that was wider.
    ::chmod(dir.file(FILE_NAME).c_str(), 0644);
    ASSERT_EQ(0, add("10.0.0.2", "admin", "pw"));
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(CredkeepTest, EveryWriteKeepsTheFilesOwnerAndGroup)
{
    // Handing the file to other ids with chown needs the superuser, so the test is skipped
    // otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving the file to another owner needs the superuser";
    ASSERT_EQ(0, add("10.0.0.1", "admin", "pw"));
    const uid_t owner = 65534;
    const gid_t group = 65533;
    ASSERT_EQ(::chown(dir.file(FILE_NAME).c_str(), owner, group), 0);
    // Covers all three write kinds: an append, a rewrite that replaces a record and a rewrite that
    // removes one.
    const std::function<int()> writes[] = {
        [&] { return add("10.0.0.2", "root", "pw"); },
        [&] { return replace("10.0.0.1", "admin", "pw2"); },
        [&] { return remove("10.0.0.2"); },
    };
    for (const auto& write : writes) {
        ASSERT_EQ(write(), 0);
        struct stat st {};
        ASSERT_EQ(::stat(dir.file(FILE_NAME).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, std::string("admin/pw2")));
}

TEST_F(CredkeepTest, AFailedRewriteLeavesTheFileAsItWas)
{
    ASSERT_EQ(0, add("10.0.0.1", "admin", "pw"));
    const std::string before = content();

    // The work file's name is taken by a directory that cannot be removed.
    dir.writeFile("credkeep.passwd.tmp/keep", "x");
    smis::test::LogCapture logs;
    EXPECT_EQ(replace("10.0.0.1", "admin", "other"), SMIS_Credkeep::CREDKEEP_ERR_TMP_OPEN);
    EXPECT_EQ(remove("10.0.0.1"), SMIS_Credkeep::CREDKEEP_ERR_TMP_OPEN);
    EXPECT_TRUE(logs.hasLog(Pegasus::Logger::ERROR_LOG, "File Open Error("));
    EXPECT_EQ(content(), before);
}

TEST_F(CredkeepTest, OnlyARegularFileIsReadOrWritten)
{
    // Another file holding a record: a link must neither show it nor write to it.
    const std::string elsewhere = dir.file("elsewhere");
    dir.writeFile("elsewhere", "10.0.0.1,admin,2E64\n");
    ::chmod(elsewhere.c_str(), 0644);
    const std::string path = dir.file(FILE_NAME);
    struct Case {
        const char* kind;
        bool (*make)(const std::string& path, const std::string& target);
    } cases[] = {
        {"symbolic link", [](const std::string& p, const std::string& t) { return ::symlink(t.c_str(), p.c_str()) == 0; }},
        {"dangling link", [](const std::string& p, const std::string& t) {
             return ::symlink((t + ".none").c_str(), p.c_str()) == 0;
         }},
        {"FIFO", [](const std::string& p, const std::string&) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"directory", [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0700) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(c.make(path, elsewhere));
        smis::test::LogCapture logs;
        // A FIFO opened for reading would wait for a writer: every call returns.
        EXPECT_EQ(get("10.0.0.1").first, SMIS_Credkeep::CREDKEEP_ERR_OPEN);
        testing::internal::CaptureStdout();
        EXPECT_EQ(keep.showCredkeep(), SMIS_Credkeep::CREDKEEP_ERR_OPEN);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(add("10.0.0.2", "root", "pw"), SMIS_Credkeep::CREDKEEP_ERR_OPEN);
        EXPECT_EQ(replace("10.0.0.1", "admin", "pw"), SMIS_Credkeep::CREDKEEP_ERR_OPEN);
        EXPECT_EQ(remove("10.0.0.1"), SMIS_Credkeep::CREDKEEP_ERR_OPEN);
        EXPECT_TRUE(logs.hasLog(Pegasus::Logger::ERROR_LOG, "File Open Error("));

        // The link target keeps its content and its 0644 mode, and the dangling link's target is
        // never created.
        EXPECT_EQ(dir.readFile("elsewhere"), "10.0.0.1,admin,2E64\n");
        struct stat st {};
        ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(::access((elsewhere + ".none").c_str(), F_OK), -1);
        ASSERT_EQ(::remove(path.c_str()), 0);
    }
}

TEST_F(CredkeepTest, AnAppendCutShortLeavesTheStoredLoginsWhole)
{
    ASSERT_EQ(0, add("10.0.0.1", "admin", "pw"));
    const std::string before = content();

    // The file may not grow by more than a part of the record, as on a full
    // disk: the add fails and takes the part back.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(before.size() + 20), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(add("10.0.0.2", "root", std::string(64, 'x')));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), SMIS_Credkeep::CREDKEEP_ERR_OPEN);
    // The partial record must have been taken back, leaving the file exactly as it was before the
    // failed add.
    EXPECT_EQ(content(), before);

    // The address is free to be added whole.
    EXPECT_EQ(get("10.0.0.2").first, SMIS_Credkeep::CREDKEEP_ERR_NOT_FOUND);
    ASSERT_EQ(0, add("10.0.0.2", "root", std::string(64, 'x')));
    EXPECT_EQ(get("10.0.0.2"), std::make_pair(0, "root/" + std::string(64, 'x')));
}

TEST_F(CredkeepTest, RemoveDropsARecordWhosePasswordCannotBeDecoded)
{
    // 700 'Z' characters are not hex digits, so the password cannot be decoded, yet remove still
    // drops the record by its address.
    std::string garbage(700, 'Z');
    dir.writeFile(FILE_NAME, "10.0.0.1,admin," + garbage + "\n10.0.0.2,root,2E64\n");
    ASSERT_EQ(0, remove("10.0.0.1"));
    EXPECT_EQ(content(), "10.0.0.2,root,2E64\n");
}

TEST_F(CredkeepTest, FieldsThatWouldBreakTheRecordAreRefused)
{
    struct Case {
        const char* storage;
        const char* user;
        std::string password;
    };
    // Each case puts a comma, line break, tab or DEL into a field, or gives an empty address or
    // one starting with '#'. Any of these would break the record format or turn the line into a
    // comment.
    const Case cases[] = {
        {"10.0.0.1", "ad,min", "pw"},    {"10.0.0.1", "ad\nmin", "pw"}, {"10.0.0.1", "ad\rmin", "pw"},
        {"10.0.0.1", "admin", "p\nw"},   {"10.0.0.1", "admin", "p\tw"}, {"10.0.0.1", "admin", "p\x7fw"},
        {"10.0.0,1", "admin", "pw"},     {"#10.0.0.1", "admin", "pw"},  {"", "admin", "pw"},
    };
    ASSERT_EQ(0, add("10.0.0.9", "keep", "pw"));
    const std::string before = content();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storage) + "|" + c.user + "|" + c.password);
        // Both add and replace refuse every case with the same code, and the file keeps its
        // earlier content.
        EXPECT_EQ(add(c.storage, c.user, c.password), SMIS_Credkeep::CREDKEEP_ERR_ENCRYPT);
        EXPECT_EQ(replace(c.storage, c.user, c.password), SMIS_Credkeep::CREDKEEP_ERR_ENCRYPT);
    }
    EXPECT_EQ(content(), before);

    // A ',' in the password is stored as digits like any other character.
    ASSERT_EQ(0, add("10.0.0.1", "admin", "p,w"));
    EXPECT_EQ(get("10.0.0.1"), std::make_pair(0, std::string("admin/p,w")));
}

// Appends one line to a log shared by processes.
void note(const std::string& path, const std::string& text)
{
    // O_APPEND lets the two processes add lines without overwriting each other's. Failures are
    // ignored because the log only records the order of events.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    const std::string line = text + "\n";
    if (fd >= 0) {
        (void)!::write(fd, line.data(), line.size());
        ::close(fd);
    }
}

// Each child holds the lock for 300 ms between its "in" and "out" lines, so any overlap between
// the two children would interleave their lines in the log.
TEST_F(CredkeepTest, TwoProcessesContendingForTheLockSerialise)
{
    const std::string log = dir.file("order.log");
    std::vector<pid_t> children;
    for (const char* name : {"A", "B"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SMIS_Credkeep child;
            // A child exits with 2 if it cannot take the lock, or with 3 if unlockCredkeep did not
            // clear its handle. The parent expects both children to exit with 0.
            void* lock = child.lockCredkeep();
            if (!lock)
                ::_exit(2);
            note(log, std::string("in ") + name);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            note(log, std::string("out ") + name);
            child.unlockCredkeep(lock);
            ::_exit(lock == nullptr ? 0 : 3);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string order = dir.readFile("order.log");
    EXPECT_TRUE(order == "in A\nout A\nin B\nout B\n" || order == "in B\nout B\nin A\nout A\n") << order;
}

TEST_F(CredkeepTest, AReaderInAnotherProcessWaitsForTheWriter)
{
    ASSERT_EQ(0, add("10.0.0.1", "admin", "old"));
    // The parent holds the lock while the child reads. A log that is still empty after 300 ms
    // shows that the reader is waiting for the lock.
    void* lock = keep.lockCredkeep();
    ASSERT_NE(lock, nullptr);

    const std::string log = dir.file("reader.log");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SMIS_Credkeep child;
        String user;
        String password;
        const int rc = child.getCredkeep(String("10.0.0.1"), user, password, true);
        note(log, std::to_string(rc) + " " + password.c_str());
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(dir.readFile("reader.log"), "");
    // The replace is made while the parent still holds the lock, so the waiting reader must see
    // the new password and never the old one.
    ASSERT_EQ(0, replace("10.0.0.1", "admin", "new"));
    keep.unlockCredkeep(lock);
    // unlockCredkeep resets the caller's handle to null.
    EXPECT_EQ(lock, nullptr);

    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(dir.readFile("reader.log"), "0 new\n");
}

}  // namespace
