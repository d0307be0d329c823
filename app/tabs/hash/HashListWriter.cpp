// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/hash/HashListWriter.h"

#include "framework/TextFiles.h"
#include "platform/sys/TextCodec.h"

namespace {

// A tree of many small files gives many short lines: hand them to the file in blocks.
constexpr size_t kFlushSize = 64 * 1024;

} // namespace

CHashListWriter::CHashListWriter() = default;
CHashListWriter::~CHashListWriter() = default;

bool CHashListWriter::Create(const std::string& path)
{
    // A writer can be started again: a list not yet committed is dropped first, along with its
    // pending text.
    Discard();
    m_path = path;
    m_error.clear();
    m_failed = m_canceled = false;
    m_entries = 0;
    m_file = std::make_unique<CTextFileWriter>();
    if (!CreateUnicodeTextFile(path, *m_file)) {
        // The text is copied before the writer that holds it is destroyed.
        m_error = m_file->ErrorText();
        m_file.reset();
        return false;
    }
    return true;
}

void CHashListWriter::WriteHeaders(bool useRoot, std::string_view root, bool hmac)
{
    Append("@");
    Append(kHashListUseRootPath);
    Append(useRoot ? "1\r\n" : "0\r\n");
    if (useRoot) {
        Append("@");
        Append(kHashListRootPath);
        Append(root);
        Append("\r\n");
    }
    // The value stays empty, which makes RunHashListVerify take the key of its own settings.
    if (hmac) {
        Append("@");
        Append(kHashListHmac);
        Append("\r\n");
    }
}

std::string CHashListWriter::EntryPathProblem(std::string_view path)
{
    if (path.find_first_of("\r\n") != std::string_view::npos)
        return "its path holds a line break, which a hash list cannot hold";
    if (path.find('|') != std::string_view::npos)
        return "its path holds '|', which a hash list cannot hold";
    if (path.find('\\') != std::string_view::npos)
        return "its path holds '\\', which a hash-list reader takes for '/'";
    if (!tessarin::sys::IsValidUtf8(path))
        return "its path is not valid UTF-8, which a hash list cannot hold";
    if (!path.empty() && (path.front() == '@' || path.front() == '#'))
        return "its path begins with '" + std::string(1, path.front()) + "', which makes a hash-list line a " +
               (path.front() == '@' ? "header" : "comment");
    if (!path.empty() && (path.front() == ' ' || path.front() == '\t'))
        return "its path begins with a blank, which a hash-list reader skips";
    return {};
}

bool CHashListWriter::WriteEntry(std::string_view path, std::string_view name, std::string_view value)
{
    if (!EntryPathProblem(path).empty())
        return false;
    Append(path);
    Append("|");
    Append(name);
    Append("|");
    // An error text may name a path; the value runs to the end of its line and must not start another.
    if (value.find_first_of("\r\n") == std::string_view::npos) {
        Append(value);
    } else {
        // Line breaks at the end are dropped first so they leave no trailing blanks. Inside the
        // text each character becomes one blank: "a\r\nb\r\n" turns into "a  b".
        std::string flat(value);
        while (!flat.empty() && (flat.back() == '\n' || flat.back() == '\r'))
            flat.pop_back();
        for (char& c : flat)
            if (c == '\r' || c == '\n')
                c = ' ';
        Append(flat);
    }
    Append("\r\n");
    // Counts lines accepted into the pending text, which may not have reached the file yet.
    ++m_entries;
    return true;
}

void CHashListWriter::Append(std::string_view text)
{
    m_pending += text;
    // Tested after appending, so a block may be longer than kFlushSize and a line can be split
    // between two blocks.
    if (m_pending.size() >= kFlushSize)
        Flush();
}

bool CHashListWriter::Flush()
{
    if (!m_file)
        return false;
    // The first failure is kept until the next Create: later text is discarded without another
    // write, so the error text stays that of the first failure and m_pending does not grow.
    if (!m_pending.empty() && !m_failed && !WriteWideString(m_pending, *m_file)) {
        m_failed = true;
        m_error = m_file->ErrorText();
    }
    m_pending.clear();
    return !m_failed;
}

bool CHashListWriter::Commit()
{
    // Also ends here when no file is open, as after an earlier Commit or Discard. After a failed
    // write the file is left unclosed for Discard or the destructor.
    if (!Flush())
        return false;
    const bool ok = m_file->Close();
    // Read, like the error text, before the reset destroys the writer.
    m_canceled = m_file->Canceled();
    if (!ok)
        m_error = m_file->ErrorText();
    m_file.reset();
    return ok;
}

void CHashListWriter::Discard()
{
    // The path, the error text and the entry count stay readable until the next Create.
    m_file.reset();
    m_pending.clear();
}
