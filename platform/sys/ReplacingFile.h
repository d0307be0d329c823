// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule for writing a file that may replace an older one. Everything that can be known before the work is
// checked by Open: a name that is no regular file, a file the user may not write, a folder that takes no new name.
// The data goes to an unnamed temporary file in the target's folder (a named hidden one where the file system has
// none), so a failed, cancelled or killed run leaves nothing behind. Commit renames it over the target where the
// new file can keep the old one's owner, group, mode, links, access list and extended attributes; otherwise the
// finished data is copied over the existing file in place (its blocks shared where the file system can, else with
// the space for it reserved first), one copy at a time per file and, until the copy is on the disk, the finished
// data under a visible name beside it. Once its first byte has gone over the older file the copy is not cut: the
// program's end waits for it however long it takes (UncutStep). A copy waits for another program's lock on the file
// for a bound only, and ends at once on its thread's cancel (LockWaitScope). A link the user owns, outside a shared
// sticky folder, is followed; any other link is replaced, never followed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace tessarin::sys {

/**
 * A new hidden name beside path for a file that will be renamed over it: "." + name + ".<random>.tmp", the
 * name cut so that the whole stays within the file system's name limit.
 */
std::string TemporaryNameBeside(const std::string& path);

/**
 * For tests: the copy in place takes every target's file system for one of this statfs type (0: its own), so the
 * choice made for a copy-on-write one can be seen where none can be mounted.
 */
void SetAssumedFileSystemType(unsigned long type);

/**
 * For tests: called on the copy's thread each time a copy in place has put more of the new data over the older file
 * (a block written, or the whole cloned), with the bytes put so far, so that a test can act in the copy's middle or
 * make it slow. Set while no copy runs; empty: none.
 */
void SetCopyPaceForTests(std::function<void(std::uint64_t written)> pace);

class Event;

/**
 * For tests: how long a copy in place waits for another program's lock on the older file (30 s unless set); a wait
 * under way takes a change too.
 */
void SetLockWaitBound(std::chrono::milliseconds bound);

/**
 * While it lives, the copies in place made on its thread (a page's run) end their wait for another program's lock
 * on the older file at once when cancel is set, writing nothing, and call shown with the output's path when such a
 * wait begins (true) and when it ends (false), so that the run can say why it stands still. Scopes nest.
 */
class LockWaitScope
{
public:
    using Notice = std::function<void(const std::string& path, bool waiting)>;
    /** waits false: another program's lock is not waited for at all (work on the window's thread). */
    LockWaitScope(const Event* cancel, Notice shown, bool waits = true);
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope&) = delete;
    LockWaitScope& operator=(const LockWaitScope&) = delete;

private:
    friend class ReplacingFile;
    const Event* m_cancel;
    Notice m_shown;
    bool m_waits;
    LockWaitScope* m_outer;
};

struct ReplaceOptions
{
    /** Permissions of a new file (less the umask). An existing file keeps its own, without set-id bits. */
    unsigned mode = 0666;
    /** Private data: an existing file is narrowed to its owner too. */
    bool ownerOnly = false;
    /** Never replaces a file: an existing name, or one that appears before Commit, fails. */
    bool exclusive = false;
};

class ReplacingFile
{
public:
    ReplacingFile() = default;
    ~ReplacingFile(); // without Commit the temporary file goes and the target stays as it was
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    /**
     * Checks path and starts the temporary file. False, with the reason in ErrorText, for a missing folder or one
     * that takes no new name ("folder <folder>: <reason>"), a folder, device, FIFO or socket at the name, a file
     * the user may not write, an existing name for an exclusive file.
     */
    [[nodiscard]] bool Open(const std::string& path, const ReplaceOptions& options);
    [[nodiscard]] bool Open(const std::string& path, unsigned mode = 0666)
    {
        return Open(path, ReplaceOptions{mode, false, false});
    }
    bool IsOpen() const { return m_fd >= 0; }
    /** The temporary file's descriptor (read and write) for a caller that writes at offsets itself. */
    int Descriptor() const { return m_fd; }
    /** Appends bytes; false after any failed write (the file then cannot be committed). */
    [[nodiscard]] bool Write(std::string_view bytes);
    /** A write through Descriptor failed (errno value): the file cannot be committed. */
    void Fail(int error);
    /**
     * All data is written: false (and the file discarded) after a failed write or flush. durable: the data
     * reaches the disk before the commit, so a power loss leaves the old or the new file.
     */
    [[nodiscard]] bool Finish(bool durable = true);
    /**
     * Finishes when not done yet and puts the file in place; false, with the reason, when anything failed. A copy
     * in place that fails keeps the finished data under a visible name beside the target and says where, and
     * whether the older file is unchanged (a full disk, another file at the name, another program holding it past
     * the bound) or was partly written over. A cancel before its first byte keeps nothing (see Canceled).
     */
    [[nodiscard]] bool Commit(bool durable = true);
    /** The last Commit ended for the run's cancel: nothing was written over the older file, nothing kept. */
    bool Canceled() const { return m_canceled; }
    /** Drops the temporary file; the target stays as it was. */
    void Discard();

    /** The name given to Open. */
    const std::string& Path() const { return m_path; }
    /** The reason of the last failure. */
    const std::string& ErrorText() const { return m_error; }

private:
    bool Check(const std::string& path, int depth);
    /** Stats the target's folder into st; mayCreate: new names can be made there too. */
    bool CheckFolder(struct stat& st, bool mayCreate);
    bool StartTemporary();
    bool PutInPlace();
    bool CopyInPlace();
    /** The lock on the older file (target), waited for within the bound: 0, ECANCELED, EWOULDBLOCK or why not. */
    int LockTarget(int target);
    /** Links or renames the finished data to a new visible name beside the target, kept. */
    bool NameFinishedData(std::string& kept);
    bool LinkTemporary(const std::string& name);
    bool Refuse(int error);
    bool RefuseFolder(int error);

    ReplaceOptions m_options;
    int m_fd = -1;
    bool m_failed = false;
    bool m_finished = false;
    bool m_canceled = false;
    bool m_unnamed = false;
    bool m_copy = false;     ///< commit by copying over the existing file
    bool m_exists = false;   ///< a regular file stands at m_target
    bool m_overLink = false; ///< a link stands at m_target, to be replaced
    std::string m_path;      ///< as given
    std::string m_target;    ///< what is written: m_path, or where the user's own link leads
    std::string m_folder;
    std::string m_temp; ///< the named temporary file, while there is one
    std::string m_error;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    unsigned m_mode = 0;
};

} // namespace tessarin::sys
