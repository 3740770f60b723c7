/*
 * Keeps a store on disk as a snapshot file at the given path plus an append-only journal beside
 * it. Each file must be owned by the server's user and not writable by others. read loads both
 * files and splits the journal into newline-ended records, and append adds lines to the journal
 * and syncs them. replace writes a new snapshot through a temporary file and a rename, then
 * empties the journal, and keep_aside renames both files out of the way. The calls share the open
 * journal descriptor and the recorded file sizes: read and replace set _journal_size, which append
 * cuts the journal back to when a write fails.
 */
#include "SubscriptionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace cimserver {

namespace {

std::string error_text(int error)
{
    char buf[256];
    return strerror_r(error, buf, sizeof buf);
}

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

const char* kind_of(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

// Empty when the file may be trusted; else why not.
std::string distrust(const struct stat& st)
{
    // The checks run in order, so a file is reported for the first one it fails. For example, a
    // regular file of the right owner with mode 0664 gives "its mode 0664 lets other users write
    // it".
    if (!S_ISREG(st.st_mode))
        return std::string("it is ") + kind_of(st.st_mode) + ", not a regular file";
    if (st.st_uid != ::geteuid())
        return "it is owned by user " + std::to_string(st.st_uid) + ", not by the server's user " +
               std::to_string(::geteuid());
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("its mode ") + mode + " lets other users write it";
    }
    return {};
}

enum class Opened { ok, absent, refused, failed };

// Opens an existing file for reading, checked, without following a link
// and without blocking on a FIFO; message says why when not ok.
Opened open_checked(const std::string& path, int& fd, std::string& message)
{
    struct stat seen {};
    // lstat looks at the path itself, so a symbolic link is reported as one instead of being
    // followed.
    if (::lstat(path.c_str(), &seen) != 0) {
        if (errno == ENOENT)
            return Opened::absent;
        message = path + " cannot be read: " + error_text(errno);
        return Opened::failed;
    }
    if (std::string why = distrust(seen); !why.empty()) {
        message = path + " is refused: " + why;
        return Opened::refused;
    }
    // The path could be swapped between the lstat and the open. O_NOFOLLOW refuses a link, and
    // O_NONBLOCK keeps a FIFO from blocking the open. The device and inode check below refuses any
    // file other than the one checked.
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    // A failing open lands here as refused, not failed, with fd possibly -1.
    if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        message = path + " is refused: it changed while it was opened";
        return Opened::refused;
    }
    return Opened::ok;
}

// The whole file, at most limit bytes; empty when read, else why not (text
// then holds what was read).
std::string read_all(int fd, std::size_t limit, std::string& text)
{
    text.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return error_text(errno);
        if (n == 0)
            return {};
        // On overflow, exactly limit bytes are kept. With a limit of 100, 90 bytes held and 20
        // read, 10 more are appended.
        if (text.size() + static_cast<std::size_t>(n) > limit) {
            text.append(buf, limit - text.size());
            return "it is larger than " + std::to_string(limit) + " bytes";
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
}

bool write_all(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void sync_folder(const std::string& path)
{
    // Syncs the folder holding path, so a file created or renamed in it keeps its name after a
    // crash. A failure to open or sync the folder is not reported.
    Fd folder{::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0)
        ::fsync(folder.fd);
}

} // namespace

SubscriptionFile::SubscriptionFile(std::string path) : _path(std::move(path)) {}

SubscriptionFile::~SubscriptionFile()
{
    if (_journal >= 0)
        ::close(_journal);
}

SubscriptionFile::Read SubscriptionFile::read(Contents& contents, std::string& message)
{
    contents = Contents();
    message.clear();
    std::string journal;
    // A file that cannot be read whole does not keep the other from being
    // read, and what was read of it is kept.
    for (auto [path, text] : {std::pair{_path, &contents.snapshot}, std::pair{journal_path(), &journal}}) {
        int fd = -1;
        std::string why;
        const Opened o = open_checked(path, fd, why);
        // Wrapped before the branches, so a descriptor that was opened and then refused is closed
        // too.
        Fd closing{fd};
        if (o == Opened::absent)
            continue;
        if (o == Opened::refused) {
            message = why;
            return Read::refused;
        }
        if (o != Opened::failed) {
            // When the read is cut, the partial text stays in place and the message notes it,
            // which makes the result damaged.
            if (std::string cut = read_all(fd, MAX_FILE, *text); !cut.empty())
                why = path + " cannot be read whole: " + cut;
        }
        if (!why.empty())
            message += (message.empty() ? "" : "; ") + why;
    }
    // These sizes record what the files held after this read, for append and replace to use.
    _snapshot_size = contents.snapshot.size();
    _journal_size = journal.size();
    std::size_t from = 0;
    // Each newline-ended line becomes a record. For example, the journal a, newline, b, newline, c
    // gives records a and b, leaves from at 4 below the size 5, and sets cut_short.
    for (std::size_t end; (end = journal.find('\n', from)) != std::string::npos; from = end + 1)
        contents.records.emplace_back(journal, from, end - from);
    contents.cut_short = from < journal.size();
    return message.empty() ? Read::ok : Read::damaged;
}

bool SubscriptionFile::keep_aside(std::string& message)
{
    // Closed first, so the next append opens a fresh journal instead of writing into the renamed
    // file.
    if (_journal >= 0) {
        ::close(_journal);
        _journal = -1;
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    message.clear();
    bool moved = true;
    for (const std::string& path : {_path, journal_path()}) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        std::string aside = path + ".damaged-" + stamp;
        // When the stamped name is taken, -2, -3 and so on are added until a name is free.
        for (int n = 2; ::lstat(aside.c_str(), &st) == 0; n++)
            aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
        if (std::rename(path.c_str(), aside.c_str()) != 0) {
            message += (message.empty() ? "" : "; ") + path + " could not be moved aside: " + error_text(errno);
            moved = false;
        } else {
            message += (message.empty() ? "" : "; ") + path + " is kept as " + aside;
        }
    }
    sync_folder(_path);
    // Both sizes drop to 0 even when a rename failed.
    _snapshot_size = _journal_size = 0;
    return moved;
}

bool SubscriptionFile::open_journal(std::string& message)
{
    const std::string path = journal_path();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A folder made here is synced into its parent, as the journal into it.
    if (std::filesystem::create_directories(folder, ec))
        sync_folder(folder.string());
    // O_APPEND puts each write at the end. A new file is created with mode 0600, and an existing
    // one must pass distrust below.
    _journal = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st {};
    std::string why = _journal < 0 ? error_text(errno) : ::fstat(_journal, &st) != 0 ? error_text(errno) : distrust(st);
    if (!why.empty()) {
        message = "cannot write " + path + ": " + why;
        if (_journal >= 0)
            ::close(_journal);
        _journal = -1;
        return false;
    }
    // The journal's name reaches the disk before the first change it
    // holds is answered as kept.
    sync_folder(path);
    return true;
}

bool SubscriptionFile::append(const std::string& lines, std::string& message)
{
    if (_journal < 0 && !open_journal(message))
        return false;
    // fdatasync makes the lines durable before success is reported.
    if (!write_all(_journal, lines) || ::fdatasync(_journal) != 0) {
        message = "cannot write " + journal_path() + ": " + error_text(errno);
        // What may have reached the file is cut off again, so the journal
        // never holds a record of a change that was not made.
        if (::ftruncate(_journal, static_cast<off_t>(_journal_size)) != 0)
            message += " (and it could not be cut back)";
        return false;
    }
    _journal_size += lines.size();
    return true;
}

bool SubscriptionFile::replace(const std::string& text, std::string& message)
{
    const std::filesystem::path target(_path);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    const std::string tmp = _path + ".tmp";
    ::unlink(tmp.c_str()); // what a crash left behind
    {
        // O_EXCL after the unlink above means the file written is one this call created.
        Fd out{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (out.fd < 0 || !write_all(out.fd, text) || ::fsync(out.fd) != 0) {
            message = "cannot write " + tmp + ": " + error_text(errno);
            ::unlink(tmp.c_str());
            return false;
        }
    }
    // The temporary file is synced before the rename, so the path names either the old snapshot or
    // the whole new one.
    if (std::rename(tmp.c_str(), _path.c_str()) != 0) {
        message = "cannot replace " + _path + ": " + error_text(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself lasts once the folder is synced; then the journal
    // the snapshot now holds goes.
    sync_folder(_path);
    _snapshot_size = text.size();
    // Nothing to empty: no journal is open, none was recorded and none exists on disk.
    if (_journal_size == 0 && _journal < 0 && ::access(journal_path().c_str(), F_OK) != 0)
        return true;
    if (_journal < 0 && !open_journal(message))
        return false;
    // By this point the snapshot is already replaced. False reports only that the journal could
    // not be emptied, and _journal_size keeps its old value.
    if (::ftruncate(_journal, 0) != 0 || ::fsync(_journal) != 0) {
        message = "cannot empty " + journal_path() + ": " + error_text(errno);
        return false;
    }
    _journal_size = 0;
    return true;
}

} // namespace cimserver
