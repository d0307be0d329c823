// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a page writes an output file. The data goes to a hidden temporary file in the output's folder and
// is put in place by rename only when the item succeeded and its last write and close did too: a failed,
// cancelled or killed item leaves nothing under the output's name, and an older file of that name stays whole.
// The rename replaces the name itself; a link standing at the name is replaced, never followed, so that what
// it points to is left alone.
#pragma once

#include <cstddef>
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

class CRunOutput
{
public:
    CRunOutput();
    ~CRunOutput(); // without Commit the temporary file goes and the name is left as it was
    CRunOutput(const CRunOutput&) = delete;
    CRunOutput& operator=(const CRunOutput&) = delete;

    /**
     * Starts the output for path (absolute). False, with "Error creating file <path>" (and the system's reason)
     * in ErrorText, when the folder does not take a new file, or path names a folder.
     */
    bool Create(const std::string& path, OutputAccess access = OutputAccess::Normal);
    /** The open, writable data of the output, for the engine; owned by this object. */
    IDataProvider* Data();
    /**
     * Closes the data and keeps it for Commit, which then only renames: an item of several outputs closes each
     * first, so that none is put in place unless all are whole. False, with ErrorText as Commit's, when a write
     * or the close failed; the output is then discarded.
     */
    bool Close();
    /**
     * The item succeeded: closes the data (a failed write or close fails here) and renames it over the name.
     * False, with "Error writing file <path>: <reason>" in ErrorText, when anything failed; then nothing is
     * left under the name that was not there before.
     */
    bool Commit();
    /** The item failed: the temporary file goes; the name keeps what it held. */
    void Discard();

    const std::string& Path() const { return m_path; }
    const std::string& ErrorText() const { return m_error; }

private:
    /** The temporary file goes and ErrorText says why (errno error, or a general I/O error for 0). */
    void Fail(int error);

    CFileDataProvider* m_data = nullptr;
    std::string m_path;
    std::string m_temp;
    std::string m_error;
    bool m_closed = false;
};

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
