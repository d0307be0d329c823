// SPDX-License-Identifier: GPL-3.0-or-later
// Files at 64-bit offsets over POSIX descriptors.
#include "platform/sys/File.h"

#include "platform/sys/SystemError.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::sys {

namespace {

// The kernel moves at most this much per call; larger requests are looped.
constexpr std::uint64_t kMaxIo = 0x7FFFF000;

// Opens, reads, writes, resizes, locks and compares files through plain descriptors, reporting
// failure by return value and mostly leaving the reason in errno. Paths that come as string views
// pass PathFits first and are then copied into a std::string, because the system calls need a
// terminating NUL. The descriptor from OpenFile goes to the other calls, and CloseFile ends its
// use. Reads and writes carry their own offset, so they neither use nor move the descriptor's file
// position.
bool PathFits(std::string_view path)
{
    if (path.size() > kMaxPathLength) {
        errno = ENAMETOOLONG;
        return false;
    }
    // The system calls stop at the first NUL, so "a\0b" would silently name the file "a".
    if (path.find('\0') != std::string_view::npos) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// Without write access the disposition is ignored: a read-only open with CreateAlways neither
// creates nor empties anything.
int OpenFlags(const FileOpenOptions& options)
{
    int flags = O_CLOEXEC;
    if (!options.writable) {
        return flags | O_RDONLY;
    }
    flags |= O_RDWR;
    switch (options.disposition) {
    case FileDisposition::CreateNew:
        return flags | O_CREAT | O_EXCL;
    case FileDisposition::CreateAlways:
        return flags | O_CREAT | O_TRUNC;
    case FileDisposition::OpenExisting:
        return flags;
    case FileDisposition::OpenAlways:
        return flags | O_CREAT;
    case FileDisposition::TruncateExisting:
        return flags | O_TRUNC;
    }
    return flags;
}

} // namespace

int OpenFile(std::string_view path, const FileOpenOptions& options)
{
    if (!PathFits(path)) {
        return -1;
    }
    const std::string name(path);
    // Emptying waits until the file has passed the checks below: a file that is refused keeps its contents.
    const int flags = OpenFlags(options);
    int fd;
    do {
        // O_NONBLOCK: a FIFO without a writer would hang the open; O_NOCTTY: a terminal must not become ours.
        fd = ::open(name.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY, static_cast<mode_t>(options.createMode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    struct stat st
    {};
    // Checks the descriptor rather than the path, so the answer holds for the very file that was
    // opened, even if the name is replaced meanwhile.
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // A folder, FIFO, device or socket has no size to read at offsets: /dev/zero would hash as empty.
        const int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFileError;
        ::close(fd);
        // close may change errno, so the reason is saved before it and put back afterwards.
        errno = error;
        return -1;
    }
    // O_NONBLOCK was wanted for the open alone; the other status flags are kept.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) {
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    // Example: an existing 0644 file opened with mode 0600 has 0644 & 0077 = 0044, so it is cut to
    // 0644 & 0700 = 0600. This comes before the emptying below, so a refused file keeps its data.
    if (options.writable && (options.createMode & 0077) == 0 && (st.st_mode & 0077) != 0) {
        // A private file must not stay readable by others because an older file of that name was; one that
        // cannot be narrowed (another owner, a file system without modes) is refused, not written.
        if (st.st_uid != ::geteuid() || ::fchmod(fd, st.st_mode & 0700) != 0) {
            // fchmod runs only when the owner matches, so errno belongs to it only in that case.
            const int error = st.st_uid != ::geteuid() ? EPERM : errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    // Does the O_TRUNC held back from the open; a new or already empty file needs no call.
    if ((flags & O_TRUNC) && st.st_size != 0 && !SetEndOfFile(fd, 0)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // The advice only tunes read-ahead, so its result is ignored and a failure does not fail the
    // open.
    if (options.hint != FileAccessHint::Normal) {
        ::posix_fadvise(fd, 0, 0,
                        options.hint == FileAccessHint::Sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
    }
    return fd;
}

std::string FileOpenErrorText(int error)
{
    // The system's own text for ENODEV would speak of a missing device, which misleads for a FIFO
    // or socket.
    return error == kNotRegularFileError ? std::string("not a regular file") : SystemErrorText(error);
}

bool CloseFile(int fd)
{
    if (fd < 0) {
        return true;
    }
    // Linux releases the descriptor even when close reports EINTR; only a real error means lost data.
    return ::close(fd) == 0 || errno == EINTR;
}

bool SyncFile(int fd)
{
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool RemoveFile(std::string_view path)
{
    if (!PathFits(path)) {
        return false;
    }
    const std::string name(path);
    return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

// A true result does not mean the buffer is full: end of file also returns true with fewer bytes,
// so callers compare done with count. done may be null.
bool ReadFileAt(int fd, std::uint64_t offset, void* buffer, std::uint64_t count, std::uint64_t* done)
{
    std::uint64_t total = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (total < count) {
        const std::uint64_t at = offset + total;
        // The sum is unsigned and wraps past 2^64, which shows as at < offset; off_t is signed, so
        // nothing above INT64_MAX can be passed either.
        if (at < offset || at > static_cast<std::uint64_t>(INT64_MAX)) {
            break; // nothing is stored that far: end of file
        }
        std::uint64_t want = count - total;
        want = want > kMaxIo ? kMaxIo : want;
        // Shortens the request so that its end stays within INT64_MAX; with no room left the loop
        // ends as at end of file.
        const std::uint64_t room = static_cast<std::uint64_t>(INT64_MAX) - at;
        want = want > room ? room : want;
        if (want == 0) {
            break;
        }
        const ssize_t n = ::pread(fd, out + total, static_cast<size_t>(want), static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (done) {
                *done = total;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::uint64_t>(n);
    }
    if (done) {
        *done = total;
    }
    return true;
}

bool WriteFileAt(int fd, std::uint64_t offset, const void* data, std::uint64_t count, std::uint64_t* done)
{
    std::uint64_t total = 0;
    const auto* in = static_cast<const unsigned char*>(data);
    bool ok = true;
    while (total < count) {
        const std::uint64_t at = offset + total;
        std::uint64_t want = count - total;
        // Example: 5 GiB (5368709120 bytes) takes two calls of 2147479552 bytes and one of
        // 1073750016, if none comes up short.
        want = want > kMaxIo ? kMaxIo : want;
        // Unlike a read, a piece that would cross INT64_MAX is refused whole with EFBIG; pieces
        // written before it stay in the file and are counted in done.
        if (at < offset || at > static_cast<std::uint64_t>(INT64_MAX) ||
            want > static_cast<std::uint64_t>(INT64_MAX) - at) {
            errno = EFBIG;
            ok = false;
            break;
        }
        const ssize_t n = ::pwrite(fd, in + total, static_cast<size_t>(want), static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        // No progress and no error: without this exit the loop would repeat the same call forever.
        if (n == 0) {
            errno = EIO;
            ok = false;
            break;
        }
        total += static_cast<std::uint64_t>(n);
    }
    if (done) {
        *done = total;
    }
    return ok;
}

bool GetFileSize(int fd, std::uint64_t* size)
{
    struct stat st
    {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return false;
    }
    *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool GetPathFileSize(std::string_view path, std::uint64_t* size)
{
    if (!PathFits(path)) {
        return false;
    }
    struct stat st
    {};
    const std::string name(path);
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool SetEndOfFile(int fd, std::uint64_t size)
{
    // ftruncate takes a signed size, so a larger value would turn negative in the cast.
    if (size > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = EFBIG;
        return false;
    }
    int rc;
    do {
        rc = ::ftruncate(fd, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool NameTaken(const std::string& path)
{
    struct stat st
    {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsSameFile(std::string_view a, std::string_view b)
{
    if (!PathFits(a) || !PathFits(b) || a.empty() || b.empty()) {
        return false;
    }
    const std::string pa(a);
    const std::string pb(b);
    struct stat sa
    {};
    struct stat sb
    {};
    const bool hasA = ::stat(pa.c_str(), &sa) == 0;
    const bool hasB = ::stat(pb.c_str(), &sb) == 0;
    if (hasA && hasB) {
        // Inode numbers are unique only within one device, so both fields must match.
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    if (hasA != hasB) {
        return false;
    }
    // Neither exists yet: compare what they would name once created.
    std::error_code ea;
    std::error_code eb;
    // Example: with no file "a" yet, "./a" and "a" both become the current folder plus "/a" and
    // compare equal.
    const auto na = std::filesystem::weakly_canonical(std::filesystem::absolute(pa, ea), ea);
    const auto nb = std::filesystem::weakly_canonical(std::filesystem::absolute(pb, eb), eb);
    if (ea || eb) {
        return false;
    }
    return na.lexically_normal() == nb.lexically_normal();
}

bool IsSameFileAsDescriptor(int fd, std::string_view path)
{
    if (fd < 0 || path.empty() || !PathFits(path)) {
        return false;
    }
    struct stat mine
    {};
    struct stat other
    {};
    const std::string name(path);
    return ::fstat(fd, &mine) == 0 && ::stat(name.c_str(), &other) == 0 && mine.st_dev == other.st_dev &&
           mine.st_ino == other.st_ino;
}

bool IsDescriptorWritable(int fd)
{
    const int mode = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    // O_RDONLY is zero on Linux and cannot be tested as a bit, so the whole access field is masked
    // out and compared.
    return mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
}

std::string GetPathOfDescriptor(int fd)
{
    if (fd < 0) {
        return {};
    }
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string target(kMaxPathLength + 1, '\0');
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    // readlink cuts a long target without an error and adds no NUL, so a completely filled buffer
    // may hold a cut path and counts as unknown.
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
        return {};
    }
    target.resize(static_cast<size_t>(n));
    return target;
}

// The first try comes before keepWaiting is asked, so a free lock is taken even when the caller
// would not wait. The error is the return value, not errno.
int LockExclusivePolled(int fd, const std::function<bool()>& keepWaiting)
{
    // 20 ms between tries, so a released lock is noticed within about that time.
    const timespec pause{0, 20 * 1000 * 1000};
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        // Copied at once, since later calls may overwrite errno.
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK)
            return error;
        if (!keepWaiting())
            return EWOULDBLOCK;
        nanosleep(&pause, nullptr);
    }
}

} // namespace tessarin::sys
