// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/detail/CopyRoom.h"

#include "platform/sys/DigitGroups.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/SystemError.h"
#include "platform/sys/detail/FreshNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace tessarin::sys {
namespace {

// Copy-on-write file systems: an overwrite takes new blocks, so fallocate over a file's own blocks reserves nothing
// there. The whole new size must be free.
constexpr unsigned long kCopyOnWriteTypes[] = {
    0x9123683E, // btrfs
    0xCA451A4E, // bcachefs
    0x2FC12FC1, // ZFS
};
// XFS writes in place, but into new blocks where a file shares them, which it can only where made with reflink.
constexpr unsigned long kXfsType = 0x58465342;

std::atomic<unsigned long> g_assumedType{0};

/** "2,084 KiB": free space rounded down, needs rounded up. */
std::string KiB(std::uint64_t bytes, bool up)
{
    return GroupDigits(bytes / 1024 + (up && bytes % 1024 != 0)) + " KiB";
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

/** Free bytes on fd's file system, as it reports them; 0 where it does not. */
std::uint64_t FreeBytes(int fd)
{
    struct statvfs fs
    {};
    return fstatvfs(fd, &fs) == 0 ? static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize : 0;
}

/** Why the copy is not begun: needed bytes against the free ones. */
std::string NoRoomText(std::uint64_t needed, std::uint64_t free)
{
    return "not enough free space to be sure of the copy: " + KiB(needed, true) + " needed, " + KiB(free, false) +
           " free";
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
    return needed <= free ? std::string() : NoRoomText(needed, free);
}

/** Blocks of block bytes that size bytes take beyond the held ones. */
std::uint64_t GrowthInBlocks(std::uint64_t size, std::uint64_t held, std::uint64_t block)
{
    const std::uint64_t wanted = (size + block - 1) / block;
    return wanted > held / block ? wanted - held / block : 0;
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
    const std::uint64_t free = FreeBytes(target); // before the scratch file takes any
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
    if (error == ENOSPC)
        return NoRoomText(RoomFor(blocks, block), free);
    if (error != 0)
        return SystemErrorText(error);
    if (syncfs(target) != 0)
        return SystemErrorText(errno);
    return std::string();
}

constexpr off_t kNoData = std::numeric_limits<off_t>::max();

struct Range
{
    off_t start, end;
    off_t dataAt; ///< where the file's next data begins (end stops at the size asked for); kNoData: none
};

/**
 * The ranges below size where the open file, oldSize bytes long, has no blocks: its holes and what lies past its
 * end. Where the file system cannot tell, the whole range, all of it below oldSize taken for data.
 */
std::vector<Range> HolesBelow(int fd, off_t oldSize, off_t size)
{
    std::vector<Range> whole{{0, size, 0}};
    if (oldSize < size)
        whole = {{0, oldSize, 0}, {oldSize, size, kNoData}};
    std::vector<Range> holes;
    for (off_t at = 0; at < size;) {
        const off_t start = at < oldSize ? lseek(fd, at, SEEK_HOLE) : at;
        if (start < 0)
            return whole;
        if (start >= size)
            break;
        off_t data = kNoData;
        if (start < oldSize) {
            data = lseek(fd, start, SEEK_DATA);
            if (data < 0 && errno != ENXIO) // ENXIO: no data past start
                return whole;
            if (data < 0)
                data = kNoData;
            else if (data <= start)
                return whole;
        }
        const off_t end = std::min(data, size);
        holes.push_back({start, end, data});
        at = end;
    }
    return holes;
}

/**
 * Gives back the blocks a reservation took in the ranges: only whole blocks that were holes, never one that held
 * data (a range's ends may lie inside a block of data, or one past the size asked for).
 */
void GiveBack(int fd, const std::vector<Range>& ranges, off_t block)
{
    for (const Range& range : ranges) {
        const off_t from = (range.start + block - 1) / block * block;
        const off_t to = std::min((range.end + block - 1) / block * block, range.dataAt / block * block);
        if (to <= from)
            continue;
        int rc;
        do
            rc = fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from, to - from);
        while (rc != 0 && errno == EINTR);
    }
}

} // namespace

void SetAssumedFileSystemType(unsigned long type)
{
    g_assumedType = type;
}

unsigned long AssumedFileSystemType()
{
    return g_assumedType.load();
}

bool IsCopyOnWrite(unsigned long type, int cloneError)
{
    if (type == kXfsType)
        return cloneError != EOPNOTSUPP;
    return std::find(std::begin(kCopyOnWriteTypes), std::end(kCopyOnWriteTypes), type) != std::end(kCopyOnWriteTypes);
}

std::string ReserveSpace(int fd, const std::string& folder, const struct stat& old, off_t size, bool copyOnWrite)
{
    if (size <= 0)
        return std::string();
    struct statvfs fs
    {};
    const bool reported = fstatvfs(fd, &fs) == 0 && fs.f_frsize > 0 && fs.f_blocks > 0;
    const std::uint64_t block = reported ? fs.f_frsize : 4096;
    const std::uint64_t wanted = static_cast<std::uint64_t>(size);
    if (copyOnWrite)
        return ProveRoom(fd, folder, GrowthInBlocks(wanted, 0, block), block);
    // Only where the file has no blocks yet: XFS sets aside the whole range of a reservation before it looks which
    // blocks are there, so one over the file's own blocks would need them free a second time.
    const std::vector<Range> holes = HolesBelow(fd, old.st_size, size);
    std::uint64_t holeBlocks = 0;
    bool holesKnown = true;
    for (const Range& hole : holes) {
        holeBlocks += GrowthInBlocks(static_cast<std::uint64_t>(hole.end),
                                     static_cast<std::uint64_t>(hole.start) / block * block, block);
        holesKnown = holesKnown && hole.dataAt > hole.start;
    }
    // The figure a refusal gives: the free space the program found, not what its own reservation left.
    const std::uint64_t free = reported ? static_cast<std::uint64_t>(fs.f_bavail) * block : 0;
    // No block is taken where the free space surely cannot hold them: a reservation that runs out part way may
    // leave blocks behind even once given back (those of ext4's extent tree).
    if (reported && holesKnown && holeBlocks > free / block)
        return NoRoomText(RoomFor(holeBlocks, block), free);
    int error = 0;
    std::size_t tried = 0;
    while (error == 0 && tried < holes.size()) {
        const Range& hole = holes[tried++];
        int rc;
        do
            rc = fallocate(fd, FALLOC_FL_KEEP_SIZE, hole.start, hole.end - hole.start);
        while (rc != 0 && errno == EINTR);
        if (rc != 0)
            error = errno;
    }
    if (error == 0)
        return std::string();
    // A refusal leaves the disk as it was: ext4 fills the holes one by one and keeps what it took before it ran out.
    GiveBack(fd, {holes.begin(), holes.begin() + static_cast<std::ptrdiff_t>(tried)}, static_cast<off_t>(block));
    if (error == EOPNOTSUPP || error == ENOSYS) {
        // The file's own block maps are no room for data.
        const std::uint64_t held =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(old.st_blocks) * 512,
                                    (static_cast<std::uint64_t>(old.st_size) + block - 1) / block * block);
        return CheckFreeSpace(fd, GrowthInBlocks(wanted, held, block));
    }
    (void)!ftruncate(fd, old.st_size);
    return error == ENOSPC ? NoRoomText(RoomFor(holeBlocks, block), free) : SystemErrorText(error);
}

bool CannotClone(int error)
{
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL || error == ENOSYS ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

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

} // namespace tessarin::sys
