/*
 * Reads and writes the per-address table files under the install directory's data folder, and
 * turns a reply from the array into a table. readFile opens the file, checks it, loads all of it
 * into memory and then hands it to SMIS_CMTCodec::decode to build the table. writeFile encodes the
 * table, writes it to a temporary file, flushes it to disk and renames it over the target.
 * ReadCMTFilePath and WriteCMTFilePath wrap these so that no exception leaves them, and turn each
 * failure into one of the class's status codes. Each step logs its failure through SMIS_TraceLog.
 */
#include "SMIS_CMTFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileIO.h"
#include "InstallDir.h"
#include "SMIS_TraceLog.h"

namespace {

// Gives the log text for a decode result; a value outside the listed cases falls through to
// "unknown".
const char* codecText(SMIS_CMTCodec::Result r) {
    switch (r) {
        case SMIS_CMTCodec::Result::OK: return "ok";
        case SMIS_CMTCodec::Result::TRUNCATED: return "header or index beyond the data";
        case SMIS_CMTCodec::Result::BAD_OFFSET: return "table beyond the data";
        case SMIS_CMTCodec::Result::BAD_SUB_INDEX: return "sub-table beyond the data or bad sub-index size";
        case SMIS_CMTCodec::Result::NO_MEMORY: return "out of memory";
    }
    return "unknown";
}

// Owns one descriptor and closes it when it goes out of scope; copying is deleted, so the
// descriptor is closed exactly once.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Returns the result of ::close so a caller can see a failed close, and marks the descriptor
    // -1 so the destructor does not close it again; on an already closed or negative descriptor it
    // returns 0.
    int close() {
        int rc = 0;
        if (fd_ >= 0) rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

}  // namespace

// Any kind other than KIND_CMF and KIND_CPS gets "ext".
const char* SMIS_CMTFile::extension(int fileKind) {
    if (fileKind == KIND_CMF) return "cmf";
    if (fileKind == KIND_CPS) return "cps";
    return "ext";
}

std::string SMIS_CMTFile::defaultPath(const std::string& address, int fileKind) {
    std::string name = address + "." + extension(fileKind);
    std::string path = smis::platform::InstallDir::file({"data", name});
    if (path.size() > 259) path.resize(259);
    return path;
}

// create_directories with an error code leaves the code clear when the folder already exists, so
// that case returns true too; only a real failure logs and returns false.
bool SMIS_CMTFile::makeDataDirectory() {
    std::error_code ec;
    std::filesystem::create_directories(smis::platform::InstallDir::file({"data"}), ec);
    if (!ec) return true;
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "Directory create error(%d)", ec.value());
    return false;
}

namespace {

// A missing file returns OK with out untouched, so a caller tells "no file" from a loaded table
// only by out being empty.
int readFile(const std::string& path, SMIS_CMTPtr& out) {
    using S = SMIS_CMTFile;
    // O_NONBLOCK: a FIFO in the file's place must not hold the reader until
    // some writer opens it; anything but a regular file is refused below.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "File is not exist");
            return S::OK;
        }
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File open error(%d)", errno);
        return S::OPEN_ERROR;
    }
    // fstat on the open descriptor checks the very file that is read, not whatever the path names
    // by then.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File seek error(%d)", errno);
        return S::SEEK_ERROR;
    }
    if (!S_ISREG(st.st_mode)) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File read error(%d): %s: not a regular file",
                               EINVAL, path.c_str());
        return S::READ_ERROR;
    }
    // The size is checked before the allocation, so a huge or negative size is refused without
    // trying to allocate it.
    if (st.st_size < 0 || std::uint64_t(st.st_size) > S::MAX_FILE_SIZE) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File read error(%d)", EFBIG);
        return S::READ_ERROR;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return S::NO_MEMORY;
    }
    // A file that ends before the size fstat gave (END_OF_FILE) is logged as EIO; any other
    // failure logs readAll's own code.
    int rc = smis::platform::FileIO::readAll(fd.get(), bytes.data(), bytes.size());
    if (rc != 0) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File read error(%d)",
                               rc == smis::platform::FileIO::END_OF_FILE ? EIO : rc);
        return S::READ_ERROR;
    }
    SMIS_CMTPtr cmt;
    SMIS_CMTCodec::Result r = SMIS_CMTCodec::decode(bytes.data(), bytes.size(), true, cmt);
    // Running out of memory inside the decoder is reported as NO_MEMORY, not as a read error.
    if (r == SMIS_CMTCodec::Result::NO_MEMORY) return S::NO_MEMORY;
    if (r != SMIS_CMTCodec::Result::OK) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File read error(%d): %s: %s", EIO,
                               path.c_str(), codecText(r));
        return S::READ_ERROR;
    }
    // out is set only after a full decode, so every failure leaves it as it was.
    out = std::move(cmt);
    return S::OK;
}

// The table is encoded in full before any file is touched, so a failure to encode leaves the
// existing file alone.
int writeFile(const std::string& path, SMIS_CMT& cmt) {
    using S = SMIS_CMTFile;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = SMIS_CMTCodec::encode(cmt);
    } catch (const std::bad_alloc&) {
        return S::NO_MEMORY;
    }
    const std::string tmp = path + ".tmp";
    // The temporary name is the writer's own: a symbolic link found there is
    // removed, never written through (the table would land in whatever file
    // it names).
    constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    // With O_NOFOLLOW the open fails with ELOOP when the temporary name is a symbolic link; only
    // then is that link removed and the open tried once more, and a second failure ends in
    // OPEN_ERROR.
    int opened = ::open(tmp.c_str(), flags, 0644);
    if (opened < 0 && errno == ELOOP && ::unlink(tmp.c_str()) == 0)
        opened = ::open(tmp.c_str(), flags, 0644);
    Fd fd(opened);
    if (fd.get() < 0) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File open error(%d)", errno);
        return S::OPEN_ERROR;
    }
    int rc = smis::platform::FileIO::writeAll(fd.get(), bytes.data(), bytes.size());
    // fsync before the rename makes the new contents reach the disk before they replace the old
    // file; close is checked too, since it can report a failed write.
    if (rc == 0 && ::fsync(fd.get()) != 0) rc = errno;
    if (rc == 0 && fd.close() != 0) rc = errno;
    if (rc != 0) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File write error(%d)", rc);
        // The close is repeated here for a failure that came before it; Fd::close on a descriptor
        // already closed does nothing.
        fd.close();
        ::unlink(tmp.c_str());
        return S::WRITE_ERROR;
    }
    // rename replaces the old file in one step, so the old table stays in
    // place until the new one is complete.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        // On a failed rename the temporary file is removed and the old file stays as it was.
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File rename error(%d)", errno);
        ::unlink(tmp.c_str());
        return S::RENAME_ERROR;
    }
    return S::OK;
}

}  // namespace

// out is cleared first, so every failure and a missing file leave the caller an empty pointer; a
// bad_alloc anywhere becomes NO_MEMORY and any other exception READ_ERROR.
int SMIS_CMTFile::ReadCMTFilePath(const std::string& path, SMIS_CMTPtr& out) {
    out.reset();
    try {
        return readFile(path, out);
    } catch (const std::bad_alloc&) {
        out.reset();
        return NO_MEMORY;
    } catch (...) {
        out.reset();
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File read error(%d)", EIO);
        return READ_ERROR;
    }
}

// No exception leaves: bad_alloc becomes NO_MEMORY and any other exception WRITE_ERROR, logged as
// EIO.
int SMIS_CMTFile::WriteCMTFilePath(const std::string& path, SMIS_CMT& cmt) {
    try {
        return writeFile(path, cmt);
    } catch (const std::bad_alloc&) {
        return NO_MEMORY;
    } catch (...) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "File write error(%d)", EIO);
        return WRITE_ERROR;
    }
}

// The whole body is a function try block, so a failed decode and any exception both give a null
// pointer; on success every index entry is traced at LEVEL4.
SMIS_CMTPtr SMIS_CMTFile::ConvertVPK2CMTFile(const std::uint8_t* reply, std::size_t length) try {
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::INFORMATION, "SMIS_CMTAccess::ConvertVPK2CMTFile");
    SMIS_CMTPtr cmt;
    SMIS_CMTCodec::Result r = SMIS_CMTCodec::decode(reply, length, false, cmt);
    if (r != SMIS_CMTCodec::Result::OK) {
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE,
                               "Exception occurred in a setup of the index table.");
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "reply refused: %s", codecText(r));
        return nullptr;
    }
    SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "TableType=0x%x,TableCount=%d", cmt->TableType(),
                             cmt->TableCount());
    for (const SMIS_INDEX& e : cmt->index)
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4, "Id=0x%.2x,Count=%4d,Size=%5d,Offset=%8d",
                                 e.TableId, e.ElementCount, static_cast<int>(e.ElementSize),
                                 static_cast<int>(e.Offset));
    return cmt;
} catch (...) {
    SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE, "Exception occurred in a setup of the index table.");
    return nullptr;
}

// A null table is handled like a table without the id: both give null and a trace line.
const SMIS_INDEX* SMIS_CMTFile::GetIndexTable(const SMIS_CMT* cmt, unsigned tableId) {
    const SMIS_INDEX* e = cmt ? SMIS_CMTCodec::GetIndexTable(*cmt, tableId) : nullptr;
    if (!e)
        SMIS_TraceLog::peg_trace(__FILE__, __LINE__, Tracer::LEVEL4,
                                 "The table which matches TableID was not found.");
    return e;
}
