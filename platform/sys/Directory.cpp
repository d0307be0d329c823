// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/Directory.h"

#include "platform/sys/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::sys {
namespace {

// Lists folders, tells what a path reaches and creates folder trees with POSIX calls, keeping no
// state between calls. ListDirectory and ListDirectoryNames each hand a callback to ReadNames,
// which owns the directory stream, and sort what was gathered only after a complete read. Failures
// that carry a reason go through SetError, which takes the number as an argument so that a caller
// can save errno before a cleanup call changes it. A null errorText drops the message.
void SetError(std::string* errorText, int error)
{
    if (errorText)
        *errorText = SystemErrorText(error);
}

EntryType TypeOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return EntryType::Regular;
    if (S_ISDIR(st.st_mode))
        return EntryType::Directory;
    return EntryType::Other;
}

/** Calls each with the folder's descriptor and every name in it ("." and ".." included); false on a failed read. */
bool ReadNames(const std::string& path, const std::function<void(int fd, const char* name)>& each,
               std::string* errorText)
{
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (!dir) {
        SetError(errorText, errno);
        return false;
    }
    // The descriptor belongs to dir and ends with closedir, so a callback may use it during the
    // call but must not close or keep it.
    const int fd = dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // The callback's own calls may have set it, hence the reset before each read.
        errno = 0;
        const dirent* item = readdir(dir);
        if (!item)
            break;
        each(fd, item->d_name);
    }
    const int readError = errno;
    closedir(dir);
    if (readError != 0) {
        SetError(errorText, readError);
        return false;
    }
    return true;
}

} // namespace

// After a failed read, entries may still hold what was gathered before the failure, unsorted.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries, std::string* errorText)
{
    entries.clear();
    const bool read = ReadNames(
        path,
        [&entries](int fd, const char* name) {
            if (std::string_view(name) == "." || std::string_view(name) == "..")
                return;
            DirectoryEntry entry;
            entry.name = name;
            struct stat linkStat
            {};
            // Looking the name up relative to fd keeps it in the opened folder even if path is
            // renamed meanwhile.
            if (fstatat(fd, name, &linkStat, AT_SYMLINK_NOFOLLOW) != 0)
                return; // removed while listing
            entry.isSymbolicLink = S_ISLNK(linkStat.st_mode);
            struct stat st
            {};
            // stat (not open) follows the link: a FIFO or device is classified without being opened.
            if (fstatat(fd, name, &st, 0) != 0) {
                // id, size and modifiedSeconds keep their zero defaults here.
                entry.type = EntryType::Other; // a dangling link
                entries.push_back(std::move(entry));
                return;
            }
            entry.type = TypeOf(st);
            entry.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
            if (entry.type == EntryType::Regular)
                entry.size = static_cast<std::uint64_t>(st.st_size);
            entry.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
            entries.push_back(std::move(entry));
        },
        errorText);
    if (!read)
        return false;
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

bool ListDirectoryNames(const std::string& path, const std::function<bool(std::string_view name)>& keep,
                        std::vector<std::string>& names, std::string* errorText)
{
    names.clear();
    if (!ReadNames(
            path,
            [&](int, const char* name) {
                if (keep(name))
                    names.emplace_back(name);
            },
            errorText))
        return false;
    std::sort(names.begin(), names.end());
    return true;
}

bool GetFileId(const std::string& path, FileId& id)
{
    struct stat st
    {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat st
    {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st
    {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeDirectories(const std::string& path, std::string* errorText)
{
    if (path.empty()) {
        SetError(errorText, EINVAL);
        return false;
    }
    std::string current;
    std::size_t pos = 0;
    // "a/b/" gives "a", then "a/b", then "a/b/", which is skipped for its trailing slash. The <=
    // lets the part after the last slash be handled too.
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        current = path.substr(0, slash);
        pos = slash + 1;
        if (current.empty() || current.back() == '/')
            continue; // the root, or a repeated separator
        // EEXIST is accepted for existing parents and for a folder another process creates at the
        // same moment.
        if (mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) {
            SetError(errorText, errno);
            return false;
        }
    }
    // EEXIST also comes from a plain file of that name, so the result is checked once more.
    if (!IsDirectory(path)) {
        SetError(errorText, ENOTDIR);
        return false;
    }
    return true;
}

} // namespace tessarin::sys
