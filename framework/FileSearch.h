// SPDX-License-Identifier: GPL-3.0-or-later
// Recursive file search: every regular file below a folder whose name matches an include mask and no exclude
// mask, depth-first, names in byte order (a folder's files first, then its sub-folders one by one). Links are
// followed; each folder is visited once by device and inode, so link loops end and a folder reached twice is
// listed once (names that differ only in case are different folders). FIFOs, devices and sockets are
// never yielded nor opened. Runs on the caller's thread and polls cancel after every entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin::sys {
class Event;
}

/** One regular file found. */
struct FoundFile
{
    std::string directory; // the folder as walked (through links), ending with '/'
    std::string name;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::string Path() const { return directory + name; }
};

/** Returns false to stop the whole search. */
using FoundFileCallback = std::function<bool(const FoundFile& file)>;

struct FileSearchOptions
{
    std::vector<std::string> includeMasks{"*"}; // file names, '*' and '?', letter case ignored
    std::vector<std::string> excludeMasks;      // file names, as includeMasks
    bool includeSubfolders = true;
    std::vector<std::string> excludeFolders;   // folder names (masks, case ignored) not entered
    bool excludeFoldersFirstLevelOnly = false; // excludeFolders apply to the start folder's children only
    const tessarin::sys::Event* cancel = nullptr;
};

/**
 * Walks root (a folder; '\' taken as '/'). stopped: true when cancel was seen or the callback returned false.
 * False when root cannot be listed (nothing found) or the callback is empty; true otherwise, also when stopped.
 */
bool EnumerateFolderFiles(const std::string& root, const FileSearchOptions& options, const FoundFileCallback& callback,
                          bool* stopped = nullptr);

/** EnumerateFolderFiles with the single pattern and no exclusions. */
bool BuildFileList(const std::string& root, const std::string& pattern, bool includeSubfolders,
                   const tessarin::sys::Event* cancel, const FoundFileCallback& callback, bool* stopped = nullptr);
