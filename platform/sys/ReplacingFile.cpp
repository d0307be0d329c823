// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/ReplacingFile.h"

#include "platform/sys/Event.h"
#include "platform/sys/File.h"
#include "platform/sys/IoBlock.h"
#include "platform/sys/SystemError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <linux/fs.h>
#include <new>
#include <string_view>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tessarin::sys {
namespace {

constexpr int kMaxLinkDepth = 40;
constexpr std::size_t kCopyBlock = 1u << 20;

std::string TempSuffix()
{
    static std::atomic<unsigned> counter{0};
    unsigned random = 0;
    if (getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = static_cast<unsigned>(getpid()) * 2654435761u;
    char text[32];
    snprintf(text, sizeof text, ".%08x%04x.tmp", random, counter++ & 0xFFFF);
    return text;
}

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

// Copy-on-write file systems: an overwrite takes new blocks, so fallocate over a file's own blocks reserves nothing
// there (XFS: once a file shares extents). The whole new size must be free.
constexpr unsigned long kCopyOnWriteTypes[] = {
    0x9123683E, // btrfs
    0xCA451A4E, // bcachefs
    0x2FC12FC1, // ZFS
    0x58465342, // XFS
};

std::atomic<unsigned long> g_assumedType{0};

bool IsCopyOnWrite(unsigned long type)
{
    return std::find(std::begin(kCopyOnWriteTypes), std::end(kCopyOnWriteTypes), type) != std::end(kCopyOnWriteTypes);
}

/** "2,084 KiB": free space rounded down, needs rounded up. */
std::string KiB(std::uint64_t bytes, bool up)
{
    std::string digits = std::to_string(bytes / 1024 + (up && bytes % 1024 != 0));
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits + " KiB";
}

/**
 * The room writing blocks new blocks of the file takes: those, the blocks that map them (a block of 4-byte
 * addresses per block / 4 data blocks, as ext2 keeps them) and a few for the file system's own records.
 */
std::uint64_t RoomFor(std::uint64_t blocks, std::uint64_t block)
{
    const std::uint64_t perIndex = std::max<std::uint64_t>(block / 4, 1);
    return (blocks + (blocks + perIndex - 1) / perIndex + 8) * block;
}

/** Whether the free space surely holds writing blocks new blocks of the file. Empty when it does, else why not. */
std::string CheckFreeSpace(int fd, std::uint64_t blocks)
{
    struct statvfs fs
    {};
    if (blocks == 0 || fstatvfs(fd, &fs) != 0 || fs.f_frsize == 0)
        return std::string();
    const std::uint64_t block = fs.f_frsize;
    const std::uint64_t needed = RoomFor(blocks, block);
    const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * block;
    if (needed <= free)
        return std::string();
    return "not enough free space to be sure of the copy: " + KiB(needed, true) + " needed, " + KiB(free, false) +
           " free";
}

/** Blocks of block bytes that size bytes take beyond the held ones. */
std::uint64_t GrowthInBlocks(std::uint64_t size, std::uint64_t held, std::uint64_t block)
{
    const std::uint64_t wanted = (size + block - 1) / block;
    return wanted > held / block ? wanted - held / block : 0;
}

/** An unnamed new file in folder, or -1 with errno. */
int OpenUnnamedIn(const std::string& folder, unsigned mode)
{
    int fd;
    do
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

/** The file system (or kernel) has no unnamed files: a named one is made instead. */
bool NoUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

/** A new file under a fresh hidden name beside path (kept in name), or -1 with errno. */
int CreateBeside(const std::string& path, unsigned mode, std::string& name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = TemporaryNameBeside(path);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    name.clear();
    errno = error;
    return -1;
}

/** An unnamed file in folder for a moment's use, or -1 with errno. */
int OpenScratch(const std::string& folder)
{
    int fd = OpenUnnamedIn(folder, 0600);
    if (fd >= 0 || !NoUnnamedFiles(errno))
        return fd;
    std::string name;
    fd = CreateBeside(folder + "/scratch", 0600, name);
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

/**
 * On a copy-on-write file system every block written over takes a new one, and its free-space figure is an
 * estimate (btrfs's misses blocks taken or freed since its last commit), so the room is proven by its allocator:
 * the blocks are taken in a scratch file beside the target (its size kept, so no file-size limit stops it), then
 * given back and the file system committed, so the copy finds them free. Where there is no fallocate (ZFS 2.1),
 * the free space must hold them. Empty when sure, else why not.
 */
std::string ProveRoom(int target, const std::string& folder, std::uint64_t blocks, std::uint64_t block)
{
    const int scratch = OpenScratch(folder);
    if (scratch < 0)
        return SystemErrorText(errno);
    int rc;
    do
        rc = fallocate(scratch, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(RoomFor(blocks, block)));
    while (rc != 0 && errno == EINTR);
    const int error = rc == 0 ? 0 : errno;
    ::close(scratch);
    if (error == EOPNOTSUPP || error == ENOSYS)
        return CheckFreeSpace(target, blocks);
    if (error != 0)
        return SystemErrorText(error);
    if (syncfs(target) != 0)
        return SystemErrorText(errno);
    return std::string();
}

/**
 * Room for size bytes in the open file before any of its data is written over; empty when sure, else why not.
 * The reservation keeps the file's size, so a kill before the copy leaves it as it was; blocks it took past the
 * end before it failed are given back. Where the file system has no fallocate the free space must hold the new
 * blocks; where it overwrites into new blocks, their room is proven beside it.
 */
std::string ReserveSpace(int fd, const std::string& folder, const struct stat& old, off_t size, bool copyOnWrite)
{
    if (size <= 0)
        return std::string();
    struct statvfs fs
    {};
    const std::uint64_t block = fstatvfs(fd, &fs) == 0 && fs.f_frsize > 0 ? fs.f_frsize : 4096;
    const std::uint64_t wanted = static_cast<std::uint64_t>(size);
    if (copyOnWrite)
        return ProveRoom(fd, folder, GrowthInBlocks(wanted, 0, block), block);
    int rc;
    do
        rc = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return std::string();
    const int error = errno;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        // The file's own block maps are no room for data.
        const std::uint64_t held =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(old.st_blocks) * 512,
                                    (static_cast<std::uint64_t>(old.st_size) + block - 1) / block * block);
        return CheckFreeSpace(fd, GrowthInBlocks(wanted, held, block));
    }
    (void)!ftruncate(fd, old.st_size);
    return SystemErrorText(error);
}

/** What a failed clone tells: the file system cannot share these blocks, and nothing was changed. */
bool CannotClone(int error)
{
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL || error == ENOSYS ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

/**
 * Shares the finished data's blocks with the target's start (as cp --reflink): no byte copy and almost no space.
 * A range that ends in a partial last block may only be cloned where it reaches the target's end; a shorter new
 * file has its whole blocks cloned and is left for its tail to be copied. 0, or the errno of the clone.
 */
int CloneData(int from, int to, off_t size, off_t oldSize, off_t block, off_t& cloned)
{
    cloned = size >= oldSize ? size : size / block * block;
    if (cloned == 0)
        return EOPNOTSUPP;
    file_clone_range range{};
    range.src_fd = from;
    range.src_length = static_cast<std::uint64_t>(cloned);
    int rc;
    do
        rc = ioctl(to, FICLONERANGE, &range);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

/**
 * btrfs shares blocks only between files that both keep checksums or both keep none, as no-copy-on-write files
 * (chattr +C, or made in such a folder) do: the new file, while still empty, takes the older one's state, so
 * that the copy in place can share its blocks. File systems without the flag refuse the calls; nothing changes.
 */
void MatchNoCopyOnWrite(int fd, const std::string& target, dev_t dev, ino_t ino)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int older = ::open(target.c_str(), O_RDONLY | kFlags);
    if (older < 0 && errno == EACCES)
        older = ::open(target.c_str(), O_WRONLY | kFlags); // a file the user may write but not read
    if (older < 0)
        return;
    struct stat st
    {};
    int theirs = 0, ours = 0;
    if (fstat(older, &st) == 0 && st.st_dev == dev && st.st_ino == ino && ioctl(older, FS_IOC_GETFLAGS, &theirs) == 0 &&
        ioctl(fd, FS_IOC_GETFLAGS, &ours) == 0 && ((theirs ^ ours) & FS_NOCOW_FL) != 0) {
        ours ^= FS_NOCOW_FL;
        (void)ioctl(fd, FS_IOC_SETFLAGS, &ours);
    }
    ::close(older);
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

/** A size-then-bytes answer (a list of attribute names, a value), asked again when it grew in between. */
template <class Call>
bool FetchSized(Call call, std::string& bytes)
{
    bytes.clear();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size <= 0)
            return size == 0;
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t n = call(bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE)
            break;
    }
    bytes.clear();
    return false;
}

std::vector<std::string> SplitNames(const std::string& list)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\0', at), list.size());
        if (end > at)
            names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Kept by the kernel for the file's content, which is new: a write in place drops a capability just the same.
bool CarriedAttribute(std::string_view name)
{
    return name != "security.capability" && name != "security.ima" && name != "security.evm";
}

std::string NameBeside(const std::string& path, const char* prefix)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Room for the dot and the suffix within NAME_MAX (255 bytes on Linux file systems).
    constexpr std::size_t kMaxNamePart = 255 - 1 - 20;
    if (name.size() > kMaxNamePart)
        name.resize(kMaxNamePart);
    return folder + prefix + name + TempSuffix();
}

} // namespace

std::string TemporaryNameBeside(const std::string& path)
{
    return NameBeside(path, ".");
}

void SetAssumedFileSystemType(unsigned long type)
{
    g_assumedType = type;
}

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
                 !CarryAttributes() || fchmod(m_fd, mode) != 0 || fstat(m_fd, &st) != 0 || (st.st_mode & 07777) != mode;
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

bool ReplacingFile::CarryAttributes()
{
    const char* target = m_target.c_str();
    std::string theirs, ours;
    // A file system without extended attributes has none to carry.
    if (!FetchSized([&](char* list, std::size_t size) { return llistxattr(target, list, size); }, theirs) &&
        errno != ENOTSUP)
        return false;
    if (!FetchSized([&](char* list, std::size_t size) { return flistxattr(m_fd, list, size); }, ours) &&
        errno != ENOTSUP)
        return false;
    if (theirs.empty() && ours.empty())
        return true;
    // The new file may have some of its own, such as an access list from the folder's default one.
    const std::vector<std::string> wanted = SplitNames(theirs);
    for (const std::string& name : SplitNames(ours))
        if (CarriedAttribute(name) && std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            fremovexattr(m_fd, name.c_str()) != 0)
            return false;
    std::string value, current;
    for (const std::string& name : wanted) {
        if (!CarriedAttribute(name))
            continue;
        if (!FetchSized([&](char* v, std::size_t size) { return lgetxattr(target, name.c_str(), v, size); }, value))
            return false;
        const bool same =
            FetchSized([&](char* v, std::size_t size) { return fgetxattr(m_fd, name.c_str(), v, size); }, current) &&
            current == value;
        if (!same && fsetxattr(m_fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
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

constexpr std::chrono::milliseconds kLockPoll{50};
std::atomic<long long> g_lockWaitBoundMs{30000};
thread_local LockWaitScope* t_lockWait = nullptr;

} // namespace

void SetLockWaitBound(std::chrono::milliseconds bound)
{
    g_lockWaitBoundMs = bound.count();
}

LockWaitScope::LockWaitScope(const Event* cancel, Notice shown)
    : m_cancel(cancel), m_shown(std::move(shown)), m_outer(t_lockWait)
{
    t_lockWait = this;
}

LockWaitScope::~LockWaitScope()
{
    t_lockWait = m_outer;
}

int ReplacingFile::LockTarget(int target)
{
    // Polled, not blocked on: another program may hold the lock for ever, and the run must stay cancellable.
    const LockWaitScope* scope = t_lockWait;
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    int result = 0;
    for (;;) {
        if (flock(target, LOCK_EX | LOCK_NB) == 0) {
            result = 0;
            break;
        }
        result = errno;
        if (result == EINTR)
            continue;
        // A file system without locks is written unlocked.
        if (result == ENOLCK || result == EOPNOTSUPP || result == EINVAL) {
            result = 0;
            break;
        }
        if (result != EWOULDBLOCK)
            break;
        if (scope && scope->m_cancel && scope->m_cancel->IsSet()) {
            result = ECANCELED;
            break;
        }
        // Read each time: a test may end the wait by shortening it.
        const auto end = start + std::chrono::milliseconds(g_lockWaitBoundMs.load());
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            break;
        if (!shown && scope && scope->m_shown) {
            shown = true;
            scope->m_shown(m_path, true);
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kLockPoll));
    }
    if (shown)
        scope->m_shown(m_path, false);
    return result;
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
    // A file-size limit would stop the copy part way: it fails here, before the older file is touched.
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(data.st_size) > limit.rlim_cur)
        return fail(SystemErrorText(EFBIG), false);
    struct statfs fs
    {};
    const bool known = fstatfs(target, &fs) == 0;
    const unsigned long assumed = g_assumedType.load();
    const unsigned long type = assumed ? assumed : known ? static_cast<unsigned long>(fs.f_type) : 0;
    const off_t fsBlock = known && fs.f_bsize > 0 ? static_cast<off_t>(fs.f_bsize) : 4096;

    IoBlock block;
    try {
        block = IoBlock(kCopyBlock);
    } catch (const std::bad_alloc&) {
        return fail(SystemErrorText(ENOMEM), false);
    }
    off_t at = 0;
    const int cloneError = CloneData(m_fd, target, data.st_size, st.st_size, fsBlock, at);
    if (cloneError != 0 && !CannotClone(cloneError))
        return fail(SystemErrorText(cloneError), true);
    if (cloneError != 0) {
        at = 0;
        // A full disk shows here, before the older file is touched.
        if (const std::string refused = ReserveSpace(target, m_folder, st, data.st_size, IsCopyOnWrite(type));
            !refused.empty())
            return fail(refused, false);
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
