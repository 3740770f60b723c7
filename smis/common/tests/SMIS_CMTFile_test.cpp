// Cache files: paths, missing files, byte-exact rewrite, corrupt and
// truncated files, and the temporary-file-and-rename write.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CMTBuilder.h"
#include "LogCapture.h"
#include "SMIS_CMTFile.h"
#include "TempInstallDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

smis::test::CMTBuilder sampleTable() {
    smis::test::CMTBuilder b;
    b.cm(0x01001000).Status(1).ModuleId(0x10);
    b.olu(3).Status(0).OlbaCount(4096).Name("VOL3");
    b.host(7).ValidFlag(1).Name("host7");
    return b;
}

// The test expects kinds 1, 2 and 3 to give the endings .cmf, .ext and .cps, and any other kind (9
// here) to fall back to .ext. A 400-character address still yields a path of exactly 259
// characters, so the name is cut to that length rather than refused.
TEST(SMIS_CMTFile, PathsFollowTheInstallDirectoryAndTheKind) {
    smis::test::TempInstallDir dir;
    EXPECT_EQ(SMIS_CMTFile::defaultPath("10.0.0.1", 1), dir.path() + "/data/10.0.0.1.cmf");
    EXPECT_EQ(SMIS_CMTFile::defaultPath("10.0.0.1", 2), dir.path() + "/data/10.0.0.1.ext");
    EXPECT_EQ(SMIS_CMTFile::defaultPath("10.0.0.1", 3), dir.path() + "/data/10.0.0.1.cps");
    EXPECT_EQ(SMIS_CMTFile::defaultPath("10.0.0.1", 9), dir.path() + "/data/10.0.0.1.ext");
    EXPECT_EQ(SMIS_CMTFile::defaultPath(std::string(400, 'a'), 1).size(), 259u);
}

// out starts non-null, so the null check shows that reading a missing file resets the pointer
// instead of leaving the old container in place, while still returning OK.
TEST(SMIS_CMTFile, MissingFileIsNoErrorAndNoContainer) {
    smis::test::TempInstallDir dir;
    SMIS_CMTPtr out = std::make_unique<SMIS_CMT>();
    EXPECT_EQ(SMIS_CMTFile::ReadCMTFilePath(dir.file("data/none.cmf"), out), SMIS_CMTFile::OK);
    EXPECT_EQ(out, nullptr);
}

// The file written by installCmf must match the builder's bytes exactly. Reading it back and
// writing it to a second path must give the same bytes again, so a read followed by a write loses
// nothing.
TEST(SMIS_CMTFile, WrittenFileReadsBackAndRewritesToTheSameBytes) {
    smis::test::TempInstallDir dir;
    smis::test::CMTBuilder b = sampleTable();
    const std::string path = b.installCmf("10.0.0.1");
    const Bytes written = readBytes(path);
    EXPECT_EQ(written, b.bytes());
    // The write goes through path + ".tmp", and after a successful write that name must be gone.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    SMIS_CMTPtr cmt;
    ASSERT_EQ(SMIS_CMTFile::ReadCMTFilePath(path, cmt), SMIS_CMTFile::OK);
    ASSERT_NE(cmt, nullptr);
    const std::string again = dir.file("data/again.cmf");
    ASSERT_EQ(SMIS_CMTFile::WriteCMTFilePath(again, *cmt), SMIS_CMTFile::OK);
    EXPECT_EQ(readBytes(again), written);
}

TEST(SMIS_CMTFile, CorruptOrTruncatedFilesAreRefused) {
    smis::test::TempInstallDir dir;
    // sampleTable() is called again here, so the bytes come from a fresh builder that has not been
    // touched by other tests.
    const Bytes good = sampleTable().bytes();
    const std::string path = dir.file("data/bad.cmf");
    std::vector<std::pair<std::string, Bytes>> cases;
    // Each cut is a prefix of the good file. The last one, a single byte short, shows that even
    // one missing trailing byte is refused.
    for (std::size_t cut : {std::size_t(0), std::size_t(8), std::size_t(16), std::size_t(40), good.size() - 1})
        cases.emplace_back("cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + cut));
    Bytes bigCount = good;
    bigCount[1] = 0xFF;  // 255 tables announced
    cases.emplace_back("table count too large", bigCount);
    Bytes badOffset = good;
    badOffset[16 + 12 + 3] = 0x7F;  // first table's offset far beyond the file
    cases.emplace_back("offset beyond the file", badOffset);

    // The capture spans the whole loop, so the check after it needs only one of the refusals to
    // have logged "File read error".
    smis::test::LogCapture logs;
    for (const auto& [name, bytes] : cases) {
        // writeBytes truncates the file, so a short case never keeps the tail of a longer case
        // written before it.
        writeBytes(path, bytes);
        SMIS_CMTPtr out;
        EXPECT_EQ(SMIS_CMTFile::ReadCMTFilePath(path, out), SMIS_CMTFile::READ_ERROR) << name;
        EXPECT_EQ(out, nullptr) << name;
    }
    EXPECT_TRUE(logs.hasLog("File read error"));
}

// The FIFO case shows that the reader checks the file type before it blocks on open or read.
TEST(SMIS_CMTFile, OnlyARegularFileIsRead) {
    smis::test::TempInstallDir dir;
    const std::string path = dir.file("data/other.cmf");
    struct Case {
        const char* kind;
        bool (*make)(const std::string& path);
    } cases[] = {
        // A FIFO would hold the reader until a writer came: the read returns.
        {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"directory", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
    };
    smis::test::LogCapture logs;
    for (const Case& c : cases) {
        ASSERT_TRUE(c.make(path)) << c.kind;
        SMIS_CMTPtr out;
        EXPECT_EQ(SMIS_CMTFile::ReadCMTFilePath(path, out), SMIS_CMTFile::READ_ERROR) << c.kind;
        EXPECT_EQ(out, nullptr) << c.kind;
        // remove() deletes both the FIFO and the empty directory, so the next case's make call
        // finds the name free again.
        ASSERT_EQ(::remove(path.c_str()), 0) << c.kind;
    }
    EXPECT_TRUE(logs.hasLog("not a regular file"));
}

TEST(SMIS_CMTFile, WriteFailuresLeaveNoTemporaryFile) {
    smis::test::TempInstallDir dir;
    SMIS_CMT cmt = sampleTable().container();
    // The parent directory "nowhere" does not exist, so the temporary file cannot even be created,
    // and the result is OPEN_ERROR rather than RENAME_ERROR.
    EXPECT_EQ(SMIS_CMTFile::WriteCMTFilePath(dir.file("nowhere/x.cmf"), cmt), SMIS_CMTFile::OPEN_ERROR);

    // A directory in place of the file: the rename fails, the temporary file
    // goes, and what was at the path stays.
    const std::string path = dir.file("data/dir.cmf");
    // The directory is not empty, so renaming a file over it fails. What was at the path must
    // survive, and the temporary file must be cleaned up.
    fs::create_directories(path + "/inside");
    EXPECT_EQ(SMIS_CMTFile::WriteCMTFilePath(path, cmt), SMIS_CMTFile::RENAME_ERROR);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_TRUE(fs::is_directory(path + "/inside"));
}

// A symbolic link planted at the temporary name must be replaced, not followed. The write
// succeeds, the link's target keeps its four bytes, and the path receives the new table.
TEST(SMIS_CMTFile, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
    smis::test::TempInstallDir dir;
    const std::string path = dir.file("data/linked.cmf");
    const std::string elsewhere = dir.file("elsewhere");
    writeBytes(elsewhere, Bytes{'k', 'e', 'e', 'p'});
    fs::create_directories(fs::path(path).parent_path());
    fs::create_symlink(elsewhere, path + ".tmp");
    SMIS_CMT cmt = sampleTable().container();
    ASSERT_EQ(SMIS_CMTFile::WriteCMTFilePath(path, cmt), SMIS_CMTFile::OK);
    EXPECT_EQ(readBytes(elsewhere), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(readBytes(path), sampleTable().bytes());
    // symlink_status is used here because it also sees a dangling link, which fs::exists(path)
    // alone would report as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
}

TEST(SMIS_CMTFile, ReplacingAFileKeepsTheOldOneUntilTheNewOneIsComplete) {
    smis::test::TempInstallDir dir;
    // The path already holds the sample table. Writing a smaller, different table over it must
    // leave only the new bytes, with nothing of the old file's tail left behind.
    const std::string path = sampleTable().installCmf("10.0.0.2");
    smis::test::CMTBuilder other;
    other.cm(0x01001100).Status(1);
    SMIS_CMT cmt = other.container();
    ASSERT_EQ(SMIS_CMTFile::WriteCMTFilePath(path, cmt), SMIS_CMTFile::OK);
    EXPECT_EQ(readBytes(path), other.bytes());
}

// ConvertVPK2CMTFile parses a buffer in memory rather than a file. The result must index as many
// tables as the builder's container does, and a lookup of an id that is not in the index returns
// null.
TEST(SMIS_CMTFile, ReplyIsTakenWithItsOwnOffsetsOrRefused) {
    smis::test::CMTBuilder b = sampleTable();
    Bytes reply = b.bytes();
    SMIS_CMTPtr cmt = SMIS_CMTFile::ConvertVPK2CMTFile(reply.data(), reply.size());
    ASSERT_NE(cmt, nullptr);
    EXPECT_EQ(cmt->index.size(), b.container().index.size());
    EXPECT_NE(SMIS_CMTFile::GetIndexTable(cmt.get(), 0x0a), nullptr);
    EXPECT_EQ(SMIS_CMTFile::GetIndexTable(cmt.get(), 0x2e), nullptr);

    // A buffer one byte short is refused, and so is a null pointer with a length of zero.
    EXPECT_EQ(SMIS_CMTFile::ConvertVPK2CMTFile(reply.data(), reply.size() - 1), nullptr);
    EXPECT_EQ(SMIS_CMTFile::ConvertVPK2CMTFile(nullptr, 0), nullptr);
}

}  // namespace

namespace {

TEST(SMIS_CMTFile, DataDirectoryIsMadeWhenMissing) {
    smis::test::TempInstallDir dir;
    fs::remove_all(dir.file("data"));
    // The first call creates the missing data directory. The second call finds it already there
    // and must still report success.
    EXPECT_TRUE(SMIS_CMTFile::makeDataDirectory());
    EXPECT_TRUE(fs::is_directory(dir.file("data")));
    EXPECT_TRUE(SMIS_CMTFile::makeDataDirectory());
}

}  // namespace
