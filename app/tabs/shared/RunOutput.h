// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a page writes an output file, over the platform's one rule for an existing name
// (tessarin::sys::ReplacingFile): what cannot be written is refused before the work, the data goes to a temporary
// file that a failed, cancelled or killed item leaves nowhere, and only a whole output is put in place, by rename
// where the new file keeps what the old one was, else by a copy over it in place, for which the space is reserved
// first and the finished data keeps a visible name until the copy is on the disk.
#pragma once

#include "platform/sys/ReplacingFile.h"

#include <cstddef>
#include <initializer_list>
#include <set>
#include <string>

class CFileDataProvider;
class IDataProvider;

/** Who may read an output. */
enum class OutputAccess
{
    Normal,  ///< 0666 less the umask; a file it replaces keeps its own permissions
    Private, ///< owner only (private keys, decrypted data), also where it replaces a wider file
};

/** Whether an output may take the place of a file of its name. */
enum class OutputCommit
{
    Replace,
    NeverReplace, ///< key files: a file at the name, also one that appears during the work, is never replaced
};

class CRunOutput
{
public:
    CRunOutput();
    ~CRunOutput(); // without Commit the temporary file goes and the name is left as it was
    CRunOutput(const CRunOutput&) = delete;
    CRunOutput& operator=(const CRunOutput&) = delete;

    /**
     * Starts the output for path (absolute). False, with "Error creating file <path>: <reason>" in ErrorText
     * (Reason alone), when the name cannot take the output: a missing folder or one that takes no new file (the
     * reason names the folder), a folder, device, FIFO or socket, a file the user may not write.
     */
    bool Create(const std::string& path, OutputAccess access = OutputAccess::Normal,
                OutputCommit commit = OutputCommit::Replace);
    /** The open, writable data of the output, for the engine; owned by this object. */
    IDataProvider* Data();
    /**
     * Closes the data and keeps it for Commit, which then only puts it in place: an item of several outputs closes each
     * first, so that none is put in place unless all are whole. False, with ErrorText as Commit's, when a write
     * or the close failed; the output is then discarded.
     */
    bool Close();
    /**
     * The item succeeded: closes the data (a failed write or close fails here) and puts it in place. False,
     * with "Error writing file <path>: <reason>" in ErrorText, when anything failed; the name then holds what
     * it held, unless the copy over it in place failed part way. A failed copy in place says where the finished
     * data is, and "the older file is unchanged" where it failed before writing over it (a full disk, another
     * program writing it past the wait's bound).
     */
    bool Commit();
    /**
     * The last Commit ended for the run's cancel while it waited to write over an older file: nothing was written
     * or kept, and, as for any cancelled item, no error line is due.
     */
    bool Canceled() const { return m_file.Canceled(); }
    /** The item failed: the temporary file goes; the name keeps what it held. */
    void Discard();
    /**
     * The engine writing into Data failed: discards the output, and says whether a write into it was the cause.
     * Then ErrorText is as Commit's ("Error writing file <path>: File too large"), the line to show in place of
     * the engine's own text, which names its internal writer.
     */
    bool DropAfterEngineFailure();

    const std::string& Path() const { return m_path; }
    const std::string& ErrorText() const { return m_error; }
    /** The system's reason alone, for pages that word the line themselves. */
    const std::string& Reason() const { return m_reason; }

private:
    /** Closes and releases the engine's data: 0, or the reason of a write into it that failed. */
    int CloseData();
    /** ErrorText from the file's reason, after what. */
    void Fail(const char* what);

    tessarin::sys::ReplacingFile m_file;
    CFileDataProvider* m_data = nullptr;
    std::string m_path;
    std::string m_error;
    std::string m_reason;
    bool m_durable = false;
    bool m_closed = false;
};

/**
 * Puts the closed outputs of one item in place in order (null ones skipped). At the first that cannot be, it and
 * the outputs after it are discarded: none of them goes over its older file. Returns that output (its ErrorText
 * says why), or null when all are in place.
 */
CRunOutput* CommitInOrder(std::initializer_list<CRunOutput*> outputs);

/**
 * The output names of one run. Two inputs of one name put into one folder would write one output; the second
 * and later get "_2", "_3", ... before the output's own ending, so no output of the run overwrites another.
 */
class CRunOutputNames
{
public:
    /** folder + stem + ending, or with "_N" after stem when a file of the run already has that name. */
    std::string Claim(const std::string& folder, const std::string& stem, const std::string& ending);
    /** path as it is, unless the run has it already: then as Claim with the part after its last '.' as ending. */
    std::string Claim(const std::string& path);

private:
    std::set<std::string> m_claimed;
};
