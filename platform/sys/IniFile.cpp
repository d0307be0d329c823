// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/IniFile.h"

#include "platform/sys/Directory.h"
#include "platform/sys/File.h"
#include "platform/sys/RegularFileReader.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/SystemError.h"
#include "platform/sys/TextCodec.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::sys {
namespace {

constexpr mode_t kIniFileMode = 0600;

// An ini file is small; a larger file is not one we wrote, and is neither read nor rewritten.
constexpr std::uint64_t kMaxIniFileSize = 64ull * 1024 * 1024;

enum class IniEncoding
{
    Utf16Le,
    Utf8Bom,
    Utf8,
};

struct IniLine
{
    std::string text;    // UTF-8, without its line end
    std::string lineEnd; // "\r\n", "\n", "\r" or "" (last line)
};

struct IniDocument
{
    IniEncoding encoding = IniEncoding::Utf16Le;
    std::vector<IniLine> lines;
};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

enum class ReadResult
{
    Ok,
    Missing,
    Failed,
};

ReadResult ReadDocument(const std::string& path, IniDocument& doc, std::string* errorText)
{
    doc = {};
    RegularFileReader reader;
    switch (reader.Open(path)) {
    case RegularFileReader::OpenError::None:
        break;
    case RegularFileReader::OpenError::NotFound:
        if (access(path.c_str(), F_OK) != 0 && errno == ENOENT)
            return ReadResult::Missing;
        [[fallthrough]];
    default:
        if (errorText)
            *errorText = reader.ErrorText();
        return ReadResult::Failed;
    }
    if (reader.Size() > kMaxIniFileSize) {
        if (errorText)
            *errorText = "the ini file is too large";
        return ReadResult::Failed;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(reader.Size()));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() + 4096); // the file grew since fstat
        const std::ptrdiff_t n = reader.Read(bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errorText)
                *errorText = reader.ErrorText();
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);

    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        doc.encoding = IniEncoding::Utf16Le;
        text = Utf16ToUtf8(Utf16LeBytesToString(std::string_view(bytes).substr(2)));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        doc.encoding = IniEncoding::Utf8Bom;
        text = bytes.substr(3);
    } else {
        // No mark: an 8-bit file, which on this system means UTF-8.
        doc.encoding = bytes.empty() ? IniEncoding::Utf16Le : IniEncoding::Utf8;
        text = std::move(bytes);
    }

    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        IniLine line;
        if (end == std::string::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            line.text = text.substr(pos, end - pos);
            const std::size_t endLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            line.lineEnd = text.substr(end, endLength);
            pos = end + endLength;
        }
        doc.lines.push_back(std::move(line));
    }
    return ReadResult::Ok;
}

std::string EncodeDocument(const IniDocument& doc)
{
    std::string text;
    for (const IniLine& line : doc.lines) {
        text += line.text;
        text += line.lineEnd;
    }
    switch (doc.encoding) {
    case IniEncoding::Utf16Le:
        return std::string("\xFF\xFE", 2) + StringToUtf16LeBytes(Utf8ToUtf16(text));
    case IniEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text;
    case IniEncoding::Utf8:
        break;
    }
    return text;
}

/** The section name of a "[name]" line, or false for any other line. */
bool ParseSectionLine(std::string_view line, std::string_view& name)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = Trim(line.substr(1, close - 1));
    return true;
}

bool ParseKeyLine(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return !key.empty();
}

/** Index of the first line of section's body and one past its last line; false when the section is missing. */
bool FindSection(const IniDocument& doc, std::string_view section, std::size_t& begin, std::size_t& end)
{
    std::string_view name;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        if (ParseSectionLine(doc.lines[i].text, name) && IniNamesEqual(name, section)) {
            begin = i + 1;
            end = begin;
            while (end < doc.lines.size() && !ParseSectionLine(doc.lines[end].text, name))
                ++end;
            return true;
        }
    }
    return false;
}

std::string SanitizeValue(std::string_view value)
{
    // A line break in a value would start a new ini line (a forged key or section): write it as a space.
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue;
        out.push_back(c == '\r' || c == '\n' || c == '\0' ? ' ' : c);
    }
    return out;
}

bool CheckNames(std::string_view section, std::string_view key, std::string* errorText)
{
    const auto bad = [&](const char* why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    if (Trim(section).empty() || section.find_first_of(std::string_view("]\r\n\0", 4)) != std::string_view::npos)
        return bad("unusable ini section name");
    const std::string_view k = Trim(key);
    if (k.empty() || k.front() == '[' || key.find_first_of(std::string_view("=\r\n\0", 4)) != std::string_view::npos)
        return bad("unusable ini key name");
    return true;
}

/** Sets one key in the document; true when the document changed. */
bool SetKey(IniDocument& doc, std::string_view section, std::string_view key, const std::string& value)
{
    key = Trim(key);
    const std::string line = std::string(key) + "=" + value;
    std::size_t begin = 0, end = 0;
    if (!FindSection(doc, section, begin, end)) {
        if (!doc.lines.empty() && doc.lines.back().lineEnd.empty())
            doc.lines.back().lineEnd = "\r\n";
        doc.lines.push_back({"[" + std::string(section) + "]", "\r\n"});
        doc.lines.push_back({line, "\r\n"});
        return true;
    }
    std::string_view k, v;
    std::size_t lastContent = begin; // insert after the section's last non-blank line
    for (std::size_t i = begin; i < end; ++i) {
        if (ParseKeyLine(doc.lines[i].text, k, v) && IniNamesEqual(k, key)) {
            if (v == value)
                return false;
            doc.lines[i].text = line;
            return true;
        }
        if (!Trim(doc.lines[i].text).empty())
            lastContent = i + 1;
    }
    if (lastContent > 0 && doc.lines[lastContent - 1].lineEnd.empty())
        doc.lines[lastContent - 1].lineEnd = "\r\n";
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(lastContent), {line, "\r\n"});
    return true;
}

std::atomic<unsigned> g_lockWaitMs{3000};
// The deadline of the IniLockDeadline alive on this thread, 0 without one.
thread_local long long t_deadlineNs = 0;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long long LockDeadlineNs()
{
    return t_deadlineNs ? t_deadlineNs : MonotonicNs() + static_cast<long long>(g_lockWaitMs.load()) * 1000000;
}

/**
 * flock on the folder that holds the file: one writer at a time, across threads and processes. A folder that cannot
 * be opened is written without the lock; a lock that stays taken until the deadline fails the write.
 */
class FolderLock
{
public:
    explicit FolderLock(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        const long long end = LockDeadlineNs();
        const int error = LockExclusivePolled(m_fd, [end] { return MonotonicNs() < end; });
        if (error != 0) {
            m_timedOut = error == EWOULDBLOCK;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Locked() const { return m_fd >= 0; }
    /** Another program kept the lock until the deadline. */
    bool TimedOut() const { return m_timedOut; }

private:
    int m_fd = -1;
    bool m_timedOut = false;
};

/**
 * Removes temporary files of this ini file left by a writer that died before its rename. Called under the
 * folder lock, so no living writer of this file has one open.
 */
void RemoveStaleTemporaries(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(folder, entries))
        return;
    for (const DirectoryEntry& entry : entries) {
        if (entry.type == EntryType::Regular && entry.name.size() == prefix.size() + 16 &&
            entry.name.starts_with(prefix) && entry.name.ends_with(".tmp"))
            unlink((folder + entry.name).c_str());
    }
}

bool EnsureFolder(const std::string& path, std::string* errorText)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    return MakeDirectories(path.substr(0, slash), errorText);
}

} // namespace

IniLockDeadline::IniLockDeadline() : m_outerEndNs(t_deadlineNs)
{
    t_deadlineNs = LockDeadlineNs();
}

IniLockDeadline::~IniLockDeadline()
{
    t_deadlineNs = m_outerEndNs;
}

void IniLockDeadline::SetWaitForTests(unsigned milliseconds)
{
    g_lockWaitMs = milliseconds;
}

bool IniNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool IniCreateFile(const std::string& path, std::string* errorText)
{
    if (!EnsureFolder(path, errorText))
        return false;
    // O_EXCL: an existing file, also one created by another thread a moment ago, is left alone. The file keeps
    // typed inputs, which may be passwords or keys: for its owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kIniFileMode);
    if (fd < 0) {
        if (errno == EEXIST)
            return true;
        if (errorText)
            *errorText = SystemErrorText(errno);
        return false;
    }
    const bool ok = ::write(fd, "\xFF\xFE", 2) == 2;
    if (!ok && errorText)
        *errorText = SystemErrorText(errno);
    ::close(fd);
    return ok;
}

std::optional<std::string> IniReadString(const std::string& path, std::string_view section, std::string_view key)
{
    // Names are written trimmed, so they are looked up trimmed.
    section = Trim(section);
    key = Trim(key);
    IniDocument doc;
    if (ReadDocument(path, doc, nullptr) != ReadResult::Ok)
        return std::nullopt;
    std::size_t begin = 0, end = 0;
    if (!FindSection(doc, section, begin, end))
        return std::nullopt;
    std::string_view k, v;
    for (std::size_t i = begin; i < end; ++i) {
        if (ParseKeyLine(doc.lines[i].text, k, v) && IniNamesEqual(k, key))
            return std::string(v);
    }
    return std::nullopt;
}

bool IniWriteStrings(const std::string& path, std::string_view section,
                     const std::vector<std::pair<std::string, std::string>>& values, std::string* errorText)
{
    section = Trim(section);
    for (const auto& [key, value] : values) {
        if (!CheckNames(section, key, errorText))
            return false;
    }
    if (!EnsureFolder(path, errorText))
        return false;
    FolderLock lock(path);
    if (lock.TimedOut()) {
        if (errorText)
            *errorText = "another program holds the settings folder's lock";
        return false;
    }
    if (lock.Locked())
        RemoveStaleTemporaries(path);
    IniDocument doc;
    if (ReadDocument(path, doc, errorText) == ReadResult::Failed)
        return false;
    bool changed = false;
    for (const auto& [key, value] : values)
        changed = SetKey(doc, section, key, SanitizeValue(value)) || changed;
    if (!changed && access(path.c_str(), F_OK) == 0)
        return true;
    // The folder's lock already orders the program's own writers; on the window's thread another program's lock
    // on the file itself is not waited for.
    const LockWaitScope noWait(nullptr, {}, false);
    ReplacingFile file;
    if (!file.Open(path, kIniFileMode) || !file.Write(EncodeDocument(doc)) || !file.Commit()) {
        if (errorText)
            *errorText = file.ErrorText();
        return false;
    }
    return true;
}

bool IniWriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value,
                    std::string* errorText)
{
    return IniWriteStrings(path, section, {{std::string(key), std::string(value)}}, errorText);
}

bool IniRestrictToOwner(const std::string& path, std::string* errorText)
{
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        if (errorText)
            *errorText = SystemErrorText(errno);
        return false;
    }
    if ((st.st_mode & 077) == 0)
        return true;
    if (::chmod(path.c_str(), st.st_mode & 0700) != 0) {
        if (errorText)
            *errorText = SystemErrorText(errno);
        return false;
    }
    return true;
}

std::vector<std::string> IniSectionNames(const std::string& path)
{
    std::vector<std::string> names;
    IniDocument doc;
    if (ReadDocument(path, doc, nullptr) != ReadResult::Ok)
        return names;
    std::string_view name;
    for (const IniLine& line : doc.lines) {
        if (ParseSectionLine(line.text, name))
            names.emplace_back(name);
    }
    return names;
}

} // namespace tessarin::sys
