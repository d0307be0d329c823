// SPDX-License-Identifier: GPL-3.0-or-later
// Folders: listing with links followed, identity by device and inode, creation of folder trees.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::sys {

enum class EntryType
{
    Regular,
    Directory,
    Other, // FIFO, socket, device, or a link that leads nowhere
};

/** Identity of a file or folder: equal for every path that reaches it (links, letter case). */
struct FileId
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
    friend auto operator<=>(const FileId&, const FileId&) = default;
};

struct DirectoryEntry
{
    std::string name;
    EntryType type = EntryType::Other; // of the link's target for a symbolic link
    FileId id;
    std::uint64_t size = 0;           // regular files only
    std::int64_t modifiedSeconds = 0; // seconds since 1970 (UTC)
    bool isSymbolicLink = false;
};

/**
 * Lists a folder, sorted by name (byte order), without "." and "..". Symbolic links are followed with
 * stat (nothing is opened, so FIFOs and devices are only classified). False with errno's text in errorText
 * when the folder cannot be opened; entries that vanish while listing are left out.
 */
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries, std::string* errorText = nullptr);

/**
 * The names in a folder that keep accepts, sorted (byte order), "." and ".." included, without asking anything
 * about each entry. False with errno's text in errorText when the folder cannot be read.
 */
bool ListDirectoryNames(const std::string& path, const std::function<bool(std::string_view name)>& keep,
                        std::vector<std::string>& names, std::string* errorText = nullptr);

/** The identity of what path reaches (links followed); false when it does not exist. */
bool GetFileId(const std::string& path, FileId& id);

bool IsDirectory(const std::string& path);   // links followed
bool IsRegularFile(const std::string& path); // links followed

/**
 * Creates the folder and every missing parent (mode 0777 less the umask). True when it exists afterwards
 * as a folder. '/' separates; an empty path gives false.
 */
bool MakeDirectories(const std::string& path, std::string* errorText = nullptr);

} // namespace tessarin::sys
