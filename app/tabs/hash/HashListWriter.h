// SPDX-License-Identifier: GPL-3.0-or-later
// The hash-list file as Generate writes it: UTF-16LE with its mark, CRLF lines, the headers, then one
// "path|name|value" line per file and row. It replaces an older list only when it is committed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CTextFileWriter;

/** The header keys of a hash-list file, after the '@'. */
inline constexpr char kHashListUseRootPath[] = "UseRootPath=";
inline constexpr char kHashListRootPath[] = "RootPath=";
inline constexpr char kHashListHmac[] = "HMAC=";

class CHashListWriter
{
public:
    CHashListWriter();
    ~CHashListWriter(); // without Commit the target is left as it was
    CHashListWriter(const CHashListWriter&) = delete;
    CHashListWriter& operator=(const CHashListWriter&) = delete;

    /** Starts the list in a temporary file beside path; false with the reason in ErrorText. */
    bool Create(const std::string& path);
    /**
     * "@UseRootPath=1" and "@RootPath=<root>" when useRoot (root ends with '/'), else "@UseRootPath=0"; then
     * "@HMAC=" when the values are keyed. The key itself is never written.
     */
    void WriteHeaders(bool useRoot, std::string_view root, bool hmac);
    /**
     * Why path cannot stand at the start of an entry line, or "" when it can. The format has no escaping: a
     * line break, a carriage return or '|' would end the path early or start a line of its own (a header a
     * later verification would obey), a reader takes '\' for '/' (lists come from Windows too), a first '@'
     * or '#' makes the line a header or a comment, a first blank is skipped by the reader, and bytes that are
     * not UTF-8 cannot be written as UTF-16.
     */
    static std::string EntryPathProblem(std::string_view path);
    /**
     * One entry line: path (with '/'; empty for a typed input, which has none), '|', the row's name, '|', the
     * value or its error text (its line breaks become blanks). False, and nothing written, for a path
     * EntryPathProblem refuses.
     */
    bool WriteEntry(std::string_view path, std::string_view name, std::string_view value);
    /** Entry lines written so far. */
    uint64_t EntryCount() const { return m_entries; }
    /** Renames the finished list over the target; false (target untouched) when a write or the rename failed. */
    bool Commit();
    /** The last Commit ended for the run's cancel, before anything went over an older list. */
    bool Canceled() const { return m_canceled; }
    /** Drops what was written; the target stays as it was. */
    void Discard();
    const std::string& Path() const { return m_path; }
    const std::string& ErrorText() const { return m_error; }

private:
    void Append(std::string_view text);
    bool Flush();

    std::unique_ptr<CTextFileWriter> m_file;
    std::string m_path;
    std::string m_pending; ///< UTF-8 text not yet handed to the file
    std::string m_error;
    uint64_t m_entries = 0;
    bool m_failed = false;
    bool m_canceled = false;
};
