// SPDX-License-Identifier: GPL-3.0-or-later
// Files at 64-bit offsets over POSIX descriptors: the only place where the data layer touches the file system.
#pragma once

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessarin::sys {

/** Longest path we accept, in bytes without the terminating NUL; longer paths are refused, never cut. */
constexpr std::size_t kMaxPathLength = PATH_MAX - 1;

/** What opening does when the file exists or not (the values are the classic dispositions). */
enum class FileDisposition : std::uint32_t
{
    CreateNew = 1,        ///< create; fail if it exists
    CreateAlways = 2,     ///< create, or empty an existing file
    OpenExisting = 3,     ///< open; fail if it is missing
    OpenAlways = 4,       ///< open, or create when missing; contents kept
    TruncateExisting = 5, ///< open and empty; fail if it is missing
};

/** Permission bits for a file that opening creates (the umask still applies to the normal mode). */
constexpr unsigned kFileModeNormal = 0666;
/** For files that hold keys or decrypted data: owner only, and enforced on an existing file too. */
constexpr unsigned kFileModePrivate = 0600;

/** Access pattern hint handed to the kernel's read-ahead. */
enum class FileAccessHint
{
    Normal,
    Sequential,
    Random,
};

struct FileOpenOptions
{
    bool writable = false;
    FileDisposition disposition = FileDisposition::OpenExisting; ///< used when writable; read-only opens existing
    unsigned createMode = kFileModeNormal;
    FileAccessHint hint = FileAccessHint::Normal;
};

/** errno of an open refused because the path names no regular file (a FIFO, device or socket). */
constexpr int kNotRegularFileError = ENODEV;

/**
 * Opens a regular file. Returns a descriptor (close-on-exec) or -1 with errno set. A path longer than
 * kMaxPathLength or holding a NUL byte is refused (ENAMETOOLONG / EINVAL). Only regular files open, and
 * the open never blocks: folders are refused with EISDIR, FIFOs, devices and sockets with
 * kNotRegularFileError. With createMode kFileModePrivate and write access, an existing file is narrowed to
 * 0600; one owned by someone else (EPERM) or that cannot be narrowed is refused.
 */
int OpenFile(std::string_view path, const FileOpenOptions& options);

/** The reason for errno error after a failed OpenFile: "not a regular file", or the system's text. */
std::string FileOpenErrorText(int error);

/**
 * Closes a descriptor opened by OpenFile; -1 is ignored (true). False when the system reports an error:
 * written data may not have reached the file (a delayed write error, disk full on a network file system).
 */
bool CloseFile(int fd);

/** Flushes the file's data and size to the disk (fsync). */
bool SyncFile(int fd);

/** Removes the file at path (not a folder); true when it is gone afterwards (also when it did not exist). */
bool RemoveFile(std::string_view path);

/**
 * Reads up to count bytes at offset, looping over short reads until count or end of file.
 * Returns false on an I/O error (done then holds what was read before the error).
 * An offset beyond what the system can address reads as end of file.
 */
bool ReadFileAt(int fd, std::uint64_t offset, void* buffer, std::uint64_t count, std::uint64_t* done);

/** Writes count bytes at offset, looping over short writes. Returns false on error; done holds what was written. */
bool WriteFileAt(int fd, std::uint64_t offset, const void* data, std::uint64_t count, std::uint64_t* done);

/**
 * flock(LOCK_EX) polled, never blocked on, so that the wait for another program can end: while the lock is taken,
 * keepWaiting is asked before each pause and the wait ends when it says no. 0 once locked, EWOULDBLOCK when the
 * wait ended, else the errno of flock.
 */
int LockExclusivePolled(int fd, const std::function<bool()>& keepWaiting);

/** Size of an open file. */
bool GetFileSize(int fd, std::uint64_t* size);

/** Size of a regular file by path, without opening or creating it. False when it is missing or not a regular file. */
bool GetPathFileSize(std::string_view path, std::uint64_t* size);

/** Sets the end of an open file (cuts or extends with zeros). */
bool SetEndOfFile(int fd, std::uint64_t size);

/**
 * True when both paths name one file: by device and inode when both exist (so "./a" and "a", hard and
 * symbolic links, and case-insensitive file systems are judged right); otherwise by their normalised
 * absolute forms (symbolic links of the existing leading folders resolved).
 */
bool IsSameFile(std::string_view a, std::string_view b);

/** True when any entry stands at path: a file, folder, device or link, a dangling link too (never followed). */
bool NameTaken(const std::string& path);

/** True when the open descriptor fd and path name one file (device and inode). */
bool IsSameFileAsDescriptor(int fd, std::string_view path);

/** True when the descriptor was opened with write access. */
bool IsDescriptorWritable(int fd);

/** The path the kernel knows for an open descriptor (/proc/self/fd), or empty when unknown. */
std::string GetPathOfDescriptor(int fd);

} // namespace tessarin::sys
