// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/ReplacingFile.h"

#include "platform/sys/Event.h"
#include "platform/sys/File.h"
#include "platform/sys/IoBlock.h"
#include "platform/sys/SystemError.h"
#include "platform/sys/Thread.h"
#include "platform/sys/detail/CopyRoom.h"
#include "platform/sys/detail/FileAttributes.h"
#include "platform/sys/detail/FreshNames.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tessarin::sys {
namespace {

constexpr int kMaxLinkDepth = 40;
constexpr std::size_t kCopyBlock = 1u << 20;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ProcPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// A shared folder: anyone may create names, only owners may remove them.
bool IsStickyShared(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// The kernel refuses to rename over or remove this name in a sticky folder.
bool StickyBlocks(const struct stat& folder, const struct stat& file)
{
    const uid_t me = geteuid();
    return (folder.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && folder.st_uid != me;
}

bool RenameNoReplace(const char* from, const char* to)
{
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1u /* RENAME_NOREPLACE */) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without the flag: link refuses an existing name just the same.
    if (link(from, to) != 0)
        return false;
    unlink(from);
    return true;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

} // namespace

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Refuse(int error)
{
    m_error = FileOpenErrorText(error);
    return false;
}

bool ReplacingFile::RefuseFolder(int error)
{
    m_error = "folder " + m_folder + ": " + SystemErrorText(error);
    return false;
}

bool ReplacingFile::CheckFolder(struct stat& st, bool mayCreate)
{
    if (stat(m_folder.c_str(), &st) != 0)
        return RefuseFolder(errno);
    if (!S_ISDIR(st.st_mode))
        return RefuseFolder(ENOTDIR);
    if (mayCreate && faccessat(AT_FDCWD, m_folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return RefuseFolder(errno);
    return true;
}

bool ReplacingFile::Check(const std::string& path, int depth)
{
    m_target = path;
    m_folder = FolderOf(path);
    struct stat st
    {
    }, folder{};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return errno == EACCES || errno == ENOTDIR ? RefuseFolder(errno) : Refuse(errno);
        return CheckFolder(folder, true);
    }
    if (S_ISLNK(st.st_mode)) {
        if (!CheckFolder(folder, false))
            return false;
        // The user's own link (an output name or settings file pointing into the user's dotfiles) leads to
        // the file to write; any other may have been planted to redirect the write, and is replaced.
        if (st.st_uid == geteuid() && !IsStickyShared(folder)) {
            if (depth >= kMaxLinkDepth)
                return Refuse(ELOOP);
            std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
            const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
            if (n < 0 || static_cast<std::size_t>(n) >= buffer.size())
                return Refuse(n < 0 ? errno : ENAMETOOLONG);
            std::string next(buffer.data(), static_cast<std::size_t>(n));
            if (next.empty())
                return Refuse(ENOENT);
            if (next[0] != '/')
                next = m_folder + "/" + next;
            return Check(next, depth + 1);
        }
        if (m_options.exclusive)
            return Refuse(EEXIST);
        if (StickyBlocks(folder, st))
            return Refuse(EPERM);
        m_overLink = true;
        return CheckFolder(folder, true);
    }
    if (S_ISDIR(st.st_mode))
        return Refuse(EISDIR);
    if (!S_ISREG(st.st_mode))
        return Refuse(kNotRegularFileError);
    if (m_options.exclusive)
        return Refuse(EEXIST);
    // As an in-place write would be refused.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return Refuse(errno);
    // Where no name can be created the temporary file has no place beside the target: refused before the work.
    if (!CheckFolder(folder, true))
        return false;
    m_exists = true;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_uid = st.st_uid;
    m_gid = st.st_gid;
    m_mode = st.st_mode & 07777;
    // A second link would keep the old data; a sticky folder refuses the rename over another's file.
    m_copy = st.st_nlink > 1 || StickyBlocks(folder, st);
    return true;
}

bool ReplacingFile::StartTemporary()
{
    // Unnamed: a process killed during the work leaves nothing. Linking it needs /proc.
    static const bool haveProc = access("/proc/self/fd", X_OK) == 0;
    const unsigned createMode = m_exists || m_options.ownerOnly ? 0600 : m_options.mode & 0777;
    if (haveProc) {
        m_fd = OpenUnnamedIn(m_folder, createMode);
        if (m_fd >= 0) {
            m_unnamed = true;
            return true;
        }
        if (!NoUnnamedFiles(errno))
            return Refuse(errno);
    }
    m_fd = CreateBeside(m_target, createMode, m_temp);
    return m_fd >= 0 || Refuse(errno);
}

bool ReplacingFile::Open(const std::string& path, const ReplaceOptions& options)
{
    Discard();
    m_options = options;
    m_error.clear();
    m_failed = m_finished = m_copy = m_exists = m_overLink = m_canceled = false;
    m_path = path;
    if (!Check(path, 0) || !StartTemporary())
        return false;
    if (!m_exists)
        return true;
    MatchNoCopyOnWrite(m_fd, m_target, m_dev, m_ino);
    const bool narrow = m_options.ownerOnly && (m_mode & 0077) != 0;
    if (!m_copy) {
        // The new file takes the old one's owner, group, access list, attributes and mode (never set-id bits on
        // new data), or the old one is written over in place. A mount that keeps no modes may take the change
        // without an error: the mode is checked.
        const unsigned mode = m_options.ownerOnly ? m_mode & 0700 : m_mode & 0777;
        struct stat st
        {};
        m_copy = fstat(m_fd, &st) != 0 ||
                 ((st.st_uid != m_uid || st.st_gid != m_gid) && fchown(m_fd, m_uid, m_gid) != 0) ||
                 !CarryAttributes(m_fd, m_target) || fchmod(m_fd, mode) != 0 || fstat(m_fd, &st) != 0 ||
                 (st.st_mode & 07777) != mode;
    }
    // Private data over another's readable file: it cannot be narrowed, so it is not written.
    if (m_copy && narrow && m_uid != geteuid()) {
        Discard();
        return Refuse(EPERM);
    }
    return true;
}

bool ReplacingFile::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_failed || m_finished)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void ReplacingFile::Fail(int error)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = SystemErrorText(error ? error : EIO);
}

bool ReplacingFile::Finish(bool durable)
{
    if (m_fd < 0)
        return false;
    if (m_finished)
        return true;
    // The copy in place flushes the target itself.
    if (!m_failed && durable && !m_copy && fsync(m_fd) != 0)
        Fail(errno);
    if (m_failed) {
        const std::string error = m_error;
        Discard();
        m_error = error;
        return false;
    }
    m_finished = true;
    return true;
}

bool ReplacingFile::LinkTemporary(const std::string& name)
{
    return linkat(AT_FDCWD, ProcPath(m_fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool ReplacingFile::PutInPlace()
{
    if (m_options.exclusive) {
        // A file that appeared at the name meanwhile is never replaced.
        const bool ok = m_unnamed ? LinkTemporary(m_target) : RenameNoReplace(m_temp.c_str(), m_target.c_str());
        if (!ok)
            return Refuse(errno);
        m_temp.clear();
        return true;
    }
    if (m_unnamed) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            m_temp = TemporaryNameBeside(m_target);
            if (LinkTemporary(m_temp))
                break;
            const int error = errno;
            m_temp.clear();
            if (error != EEXIST)
                return Refuse(error);
        }
        if (m_temp.empty())
            return Refuse(EEXIST);
    }
    if (rename(m_temp.c_str(), m_target.c_str()) == 0) {
        m_temp.clear();
        return true;
    }
    const int error = errno;
    // A mount that refuses a rename over the file (a bind-mounted file, a sticky folder): written in place.
    struct stat st
    {};
    const bool same = m_exists && lstat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == m_dev &&
                      st.st_ino == m_ino;
    if (!same || (error != EPERM && error != EACCES && error != EXDEV && error != EBUSY))
        return Refuse(error);
    // The hidden name stays until the copy is done: once unlinked, an unnamed file cannot be linked again.
    m_unnamed = false;
    return CopyInPlace();
}

bool ReplacingFile::NameFinishedData(std::string& kept)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        kept = NameBeside(m_target, "");
        // A named temporary file is renamed: some file systems (FAT) have no second links.
        if (m_unnamed ? LinkTemporary(kept) : RenameNoReplace(m_temp.c_str(), kept.c_str())) {
            if (!m_unnamed)
                m_temp.clear();
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    kept.clear();
    return false;
}

namespace {

std::atomic<long long> g_lockWaitBoundMs{30000};
thread_local LockWaitScope* t_lockWait = nullptr;
std::function<void(std::uint64_t)> g_copyPace;

} // namespace

void SetCopyPaceForTests(std::function<void(std::uint64_t written)> pace)
{
    g_copyPace = std::move(pace);
}

void SetLockWaitBound(std::chrono::milliseconds bound)
{
    g_lockWaitBoundMs = bound.count();
}

LockWaitScope::LockWaitScope(const Event* cancel, Notice shown, bool waits)
    : m_cancel(cancel), m_shown(std::move(shown)), m_waits(waits), m_outer(t_lockWait)
{
    t_lockWait = this;
}

LockWaitScope::~LockWaitScope()
{
    t_lockWait = m_outer;
}

int ReplacingFile::LockTarget(int target)
{
    // Polled: another program may hold the lock for ever, and the run must stay cancellable.
    const LockWaitScope* scope = t_lockWait;
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    bool canceled = false;
    int result = LockExclusivePolled(target, [&] {
        if (scope && !scope->m_waits)
            return false;
        if (scope && scope->m_cancel && scope->m_cancel->IsSet()) {
            canceled = true;
            return false;
        }
        // Read each time: a test may end the wait by shortening it.
        if (std::chrono::steady_clock::now() >= start + std::chrono::milliseconds(g_lockWaitBoundMs.load()))
            return false;
        if (!shown && scope && scope->m_shown) {
            shown = true;
            scope->m_shown(m_path, true);
        }
        return true;
    });
    // A file system without locks is written unlocked.
    if (result == ENOLCK || result == EOPNOTSUPP || result == EINVAL)
        result = 0;
    if (shown)
        scope->m_shown(m_path, false);
    return canceled ? ECANCELED : result;
}

bool ReplacingFile::CopyInPlace()
{
    struct stat data
    {};
    if (fstat(m_fd, &data) != 0) {
        m_error = SystemErrorText(errno) + "; the older file is unchanged";
        return false;
    }
    // Before the first byte goes over the older file, the finished data is on the disk under a visible name of
    // its own, removed only once the copy is on the disk too: a kill, crash or power loss leaves it whole. It is
    // named once the lock is had, so a run that waits for it leaves nothing beside the output.
    std::string kept;
    auto keep = [&] {
        if (fsync(m_fd) != 0 || !NameFinishedData(kept))
            return false;
        SyncFolder(m_folder);
        return true;
    };
    // A failure before the data is kept keeps it now: nothing finished is lost.
    auto fail = [&](const std::string& reason, bool touched) {
        if (kept.empty() && !keep()) {
            m_error = reason + "; the older file is unchanged";
            return false;
        }
        m_error = reason + (touched ? "" : "; the older file is unchanged") + "; the finished data is in " + kept;
        return false;
    };
    // The run's cancel, seen before the first byte goes over the older file: nothing is written and nothing kept.
    const Event* cancel = t_lockWait ? t_lockWait->m_cancel : nullptr;
    auto canceled = [&] { return cancel && cancel->IsSet(); };
    auto stop = [&] {
        if (!kept.empty())
            unlink(kept.c_str());
        m_canceled = true;
        m_error = SystemErrorText(ECANCELED) + "; the older file is unchanged";
        return false;
    };

    int target;
    do
        target = ::open(m_target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (target < 0 && errno == EINTR);
    const std::string swapped = "another file took its name during the work";
    if (target < 0)
        return fail(errno == ELOOP ? swapped : SystemErrorText(errno), false); // ELOOP: a link now stands there
    struct Closer
    {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{target};
    // Copies over one file (two runs, or two pages of one run: the lock is per open file) take turns until each
    // is on the disk; the file then ends as one whole output. Another program may hold it past the bound.
    if (const int locked = LockTarget(target); locked != 0) {
        if (locked == ECANCELED)
            return stop();
        return fail(locked == EWOULDBLOCK ? "another program is writing it" : SystemErrorText(locked), false);
    }
    if (canceled())
        return stop();
    struct stat st
    {};
    if (fstat(target, &st) != 0)
        return fail(SystemErrorText(errno), false);
    // The file written is the file checked: one put at the name meanwhile (a link to another's file) is not.
    if (!S_ISREG(st.st_mode) || st.st_dev != m_dev || st.st_ino != m_ino)
        return fail(swapped, false);
    if (!keep())
        return fail(SystemErrorText(errno), false);
    if (canceled())
        return stop();
    if (m_options.ownerOnly && (st.st_mode & 0077) != 0) {
        struct stat narrowed
        {};
        if (fchmod(target, st.st_mode & 0700) != 0)
            return fail(SystemErrorText(errno), false);
        if (fstat(target, &narrowed) != 0 || (narrowed.st_mode & 0077) != 0)
            return fail(SystemErrorText(EPERM), false);
    }
    // A file-size limit would stop the copy part way: it fails here, before the older file is touched. The
    // program's own data meets the limit first, in the temporary file; this is reached only where the limit was
    // lowered once the data was written (the tests stand for a full disk so).
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(data.st_size) > limit.rlim_cur)
        return fail(SystemErrorText(EFBIG), false);
    struct statfs fs
    {};
    const bool known = fstatfs(target, &fs) == 0;
    const unsigned long assumed = AssumedFileSystemType();
    const unsigned long type = assumed ? assumed : known ? static_cast<unsigned long>(fs.f_type) : 0;
    const off_t fsBlock = known && fs.f_bsize > 0 ? static_cast<off_t>(fs.f_bsize) : 4096;

    IoBlock block;
    try {
        block = IoBlock(kCopyBlock);
    } catch (const std::bad_alloc&) {
        return fail(SystemErrorText(ENOMEM), false);
    }
    // The room check can take a while on a copy-on-write file system: a cancel during it still writes nothing.
    if (canceled())
        return stop();
    // From the first byte over the older file until the copy is on the disk and the kept name gone, the program's
    // end waits for the copy, however long it takes: a cut there would leave the file half new, half old.
    const std::string uncutWhat = "the copy over " + m_path;
    std::optional<UncutStep> uncut(std::in_place, uncutWhat);
    off_t at = 0;
    const int cloneError = CloneData(m_fd, target, data.st_size, st.st_size, fsBlock, at);
    if (cloneError != 0 && !CannotClone(cloneError))
        return fail(SystemErrorText(cloneError), true);
    if (cloneError != 0) {
        uncut.reset(); // nothing was changed: the reservation may still be cut
        // A clone of less than a block is not tried: it tells nothing of the file system.
        const bool copyOnWrite = IsCopyOnWrite(type, at > 0 ? cloneError : 0);
        at = 0;
        // A full disk shows here, before the older file is touched.
        if (const std::string refused = ReserveSpace(target, m_folder, st, data.st_size, copyOnWrite); !refused.empty())
            return fail(refused, false);
        uncut.emplace(uncutWhat);
        if (canceled())
            return stop();
    } else if (g_copyPace) {
        g_copyPace(static_cast<std::uint64_t>(at));
    }
    // Over the old data first, then cut to the new length: the file is never empty on the way.
    while (at < data.st_size) {
        const ssize_t n = pread(m_fd, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(SystemErrorText(n == 0 ? EIO : errno), true);
        std::uint64_t written = 0;
        if (!WriteFileAt(target, static_cast<std::uint64_t>(at), block.data(), static_cast<std::uint64_t>(n), &written))
            return fail(SystemErrorText(errno), true);
        at += n;
        if (g_copyPace)
            g_copyPace(static_cast<std::uint64_t>(at));
    }
    if (ftruncate(target, data.st_size) != 0 || fsync(target) != 0)
        return fail(SystemErrorText(errno), true);
    closer.fd = -1;
    if (::close(target) != 0)
        return fail(SystemErrorText(errno), true);
    unlink(kept.c_str());
    return true;
}

bool ReplacingFile::Commit(bool durable)
{
    if (m_fd < 0)
        return false;
    if (!Finish(durable))
        return false;
    const bool ok = m_copy ? CopyInPlace() : PutInPlace();
    const std::string error = m_error;
    Discard();
    m_error = ok ? std::string() : error;
    return ok;
}

void ReplacingFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_unnamed = false;
    m_finished = false;
}

} // namespace tessarin::sys
