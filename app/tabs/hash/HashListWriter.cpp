// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/hash/HashListWriter.h"

#include "framework/TextFiles.h"

namespace {

// A tree of many small files gives many short lines: hand them to the file in blocks.
constexpr size_t kFlushSize = 64 * 1024;

} // namespace

CHashListWriter::CHashListWriter() = default;
CHashListWriter::~CHashListWriter() = default;

bool CHashListWriter::Create(const std::string& path)
{
    Discard();
    m_path = path;
    m_error.clear();
    m_failed = false;
    m_entries = 0;
    m_file = std::make_unique<CTextFileWriter>();
    if (!CreateUnicodeTextFile(path, *m_file)) {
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
    if (hmac) {
        Append("@");
        Append(kHashListHmac);
        Append("\r\n");
    }
}

void CHashListWriter::WriteEntry(std::string_view path, std::string_view name, std::string_view value)
{
    Append(path);
    Append("|");
    Append(name);
    Append("|");
    Append(value);
    Append("\r\n");
    ++m_entries;
}

void CHashListWriter::Append(std::string_view text)
{
    m_pending += text;
    if (m_pending.size() >= kFlushSize)
        Flush();
}

bool CHashListWriter::Flush()
{
    if (!m_file)
        return false;
    if (!m_pending.empty() && !m_failed && !WriteWideString(m_pending, *m_file)) {
        m_failed = true;
        m_error = m_file->ErrorText();
    }
    m_pending.clear();
    return !m_failed;
}

bool CHashListWriter::Commit()
{
    if (!Flush())
        return false;
    const bool ok = m_file->Close();
    if (!ok)
        m_error = m_file->ErrorText();
    m_file.reset();
    return ok;
}

void CHashListWriter::Discard()
{
    m_file.reset();
    m_pending.clear();
}
