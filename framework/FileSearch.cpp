// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FileSearch.h"

#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "platform/sys/Directory.h"
#include "platform/sys/Event.h"

#include <set>

using tessarin::sys::DirectoryEntry;
using tessarin::sys::EntryType;
using tessarin::sys::FileId;

namespace {

// Walks a folder tree recursively and hands each matching regular file to a callback.
// EnumerateFolderFiles prepares the root text and starts one walk; BuildFileList only fills in the
// options for it. Walk lists a folder, reports its files, then calls itself for the sub-folders,
// with m_visited and m_stopped shared by all levels. The options and the callback are held by
// reference, so they must outlive the walk.
class FolderWalk
{
public:
    FolderWalk(const FileSearchOptions& options, const FoundFileCallback& callback)
        : m_options(options), m_callback(callback)
    {}

    /** False when the folder could not be listed. */
    bool Walk(const std::string& folder, int depth)
    {
        // A cancelled walk returns true: false is kept for folders that cannot be listed, and
        // Stopped() tells the two outcomes apart.
        if (Cancelled())
            return true;
        FileId id;
        if (!tessarin::sys::GetFileId(folder, id))
            return false;
        // By device and inode: a link back to an ancestor, or a second path to the same folder, ends here.
        if (!m_visited.insert(id).second)
            return true;
        std::vector<DirectoryEntry> entries;
        if (!tessarin::sys::ListDirectory(folder, entries))
            return false;

        for (const DirectoryEntry& entry : entries) {
            if (entry.type == EntryType::Regular && MatchesAnyMask(m_options.includeMasks, entry.name) &&
                !MatchesAnyMask(m_options.excludeMasks, entry.name)) {
                FoundFile file{folder, entry.name, entry.size, entry.modifiedSeconds};
                if (!m_callback(file)) {
                    // Setting the flag makes the calling levels return too, as they test it after
                    // each nested Walk.
                    m_stopped = true;
                    return true;
                }
            }
            if (Cancelled())
                return true;
        }
        if (!m_options.includeSubfolders)
            return true;
        // With the first-level option and the mask "obj", root/obj is skipped but root/src/obj is
        // entered, because depth is 1 there.
        const bool applyExclusions = !m_options.excludeFoldersFirstLevelOnly || depth == 0;
        for (const DirectoryEntry& entry : entries) {
            if (entry.type != EntryType::Directory)
                continue;
            if (!(applyExclusions && MatchesAnyMask(m_options.excludeFolders, entry.name))) {
                Walk(folder + entry.name + "/", depth + 1); // a folder that cannot be listed adds nothing
                if (m_stopped)
                    return true;
            }
            if (Cancelled())
                return true;
        }
        return true;
    }

    bool Stopped() const { return m_stopped; }

private:
    bool Cancelled()
    {
        // Once set, the flag stays set, so a later reset of the event does not resume the walk.
        if (!m_stopped && m_options.cancel && m_options.cancel->IsSet())
            m_stopped = true;
        return m_stopped;
    }

    const FileSearchOptions& m_options;
    const FoundFileCallback& m_callback;
    std::set<FileId> m_visited;
    bool m_stopped = false;
};

} // namespace

bool EnumerateFolderFiles(const std::string& root, const FileSearchOptions& options, const FoundFileCallback& callback,
                          bool* stopped)
{
    if (stopped)
        *stopped = false;
    if (!callback || root.empty())
        return false;
    std::string folder = root;
    NormalizeSlashes(folder);
    // Walk joins names directly onto the folder text, so the closing '/' must be there from the
    // start.
    AppendBackslash(folder);
    FolderWalk walk(options, callback);
    const bool listed = walk.Walk(folder, 0);
    if (stopped)
        *stopped = walk.Stopped();
    return listed;
}

bool BuildFileList(const std::string& root, const std::string& pattern, bool includeSubfolders,
                   const tessarin::sys::Event* cancel, const FoundFileCallback& callback, bool* stopped)
{
    FileSearchOptions options;
    options.includeMasks = {pattern};
    options.includeSubfolders = includeSubfolders;
    options.cancel = cancel;
    return EnumerateFolderFiles(root, options, callback, stopped);
}
