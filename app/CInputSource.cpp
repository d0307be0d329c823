// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CInputSource.h"

#include "app/COptions.h"
#include "data/CBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "framework/FileSearch.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "platform/sys/Directory.h"
#include "platform/sys/File.h"
#include "platform/sys/RegularFileReader.h"
#include "platform/sys/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace {

bool IsFolder(const std::string& path)
{
    return tessarin::sys::IsDirectory(path);
}

// A regular file that can be opened for reading, as the File(s) input needs it (a FIFO is refused unopened).
bool IsOpenableFile(const std::string& path)
{
    tessarin::sys::RegularFileReader reader;
    return reader.Open(path) == tessarin::sys::RegularFileReader::OpenError::None;
}

// The folder part of a path, up to and including its last '/'; empty without one.
std::string FolderPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::atomic<std::uint64_t> g_listLookups{0};

bool Exists(const std::string& path)
{
    tessarin::sys::FileId id;
    return tessarin::sys::GetFileId(path, id);
}

// A file-system question of the joining rule, counted.
bool LookUp(const std::string& path)
{
    g_listLookups.fetch_add(1, std::memory_order_relaxed);
    return Exists(path);
}

bool HoldsSemicolon(std::string_view name)
{
    return name.find(';') != std::string_view::npos;
}

// What the joins know of one folder: its names holding ';' (sorted), or, for a folder that can be searched but not
// read, nothing, so that each joined path in it is asked for.
struct KnownNames
{
    bool read = true;
    std::vector<std::string> names;

    bool MayHold(const std::string& name) const
    {
        return !read || std::binary_search(names.begin(), names.end(), name);
    }

    bool MayHoldStartingWith(const std::string& prefix) const
    {
        if (!read)
            return true;
        const auto it = std::lower_bound(names.begin(), names.end(), prefix);
        return it != names.end() && it->compare(0, prefix.size(), prefix) == 0;
    }
};

// The names holding ';' in the folders a ';' list reaches, each folder read once: a piece is joined with the
// pieces after it only along names that exist, so a long list never tries every following run of pieces.
class FolderNames
{
public:
    const KnownNames& Of(const std::string& folder)
    {
        auto [it, added] = m_names.try_emplace(folder);
        if (added) {
            g_listLookups.fetch_add(1, std::memory_order_relaxed);
            // A folder that is not there holds nothing; one that is there but cannot be read is asked path by path.
            if (!tessarin::sys::ListDirectoryNames(folder, HoldsSemicolon, it->second.names)) {
                g_listLookups.fetch_add(1, std::memory_order_relaxed);
                it->second.read = !tessarin::sys::IsDirectory(folder.empty() ? "." : folder);
            }
        }
        return it->second;
    }

private:
    std::unordered_map<std::string, KnownNames> m_names;
};

// The last piece that pieces[first] (a path that names nothing) joins with, the fewest that together name an
// existing path; first when none does. A joined path crosses each ';' inside a name, which must then be one of
// its folder's names that starts with what the pieces hold so far; names without ';' are left to the look-up.
size_t JoinedLast(const std::vector<std::string>& pieces, size_t first, FolderNames& names)
{
    std::string joined = pieces[first];
    std::string folder = FolderPart(joined);
    std::string name = joined.substr(folder.size());
    for (size_t j = first + 1; j < pieces.size(); ++j) {
        // No path is longer than the system allows, which bounds the joins tried.
        if (joined.size() > tessarin::sys::kMaxPathLength || !names.Of(folder).MayHoldStartingWith(name + ';'))
            return first;
        const std::string& piece = pieces[j];
        joined += ';' + piece;
        name += ';';
        for (size_t start = 0;;) {
            const size_t slash = piece.find('/', start);
            name.append(piece, start, slash == std::string::npos ? std::string::npos : slash - start);
            if (slash == std::string::npos)
                break;
            // A '/' ends the name: one holding ';' must be one of its folder's.
            if (HoldsSemicolon(name) && !names.Of(folder).MayHold(name))
                return first;
            folder += name + '/';
            name.clear();
            start = slash + 1;
        }
        if ((!HoldsSemicolon(name) || names.Of(folder).MayHold(name)) && LookUp(joined))
            return j;
    }
    return first;
}

std::vector<std::string> Masks(bool enabled, const std::string& text)
{
    return enabled ? SplitSemicolonList(text) : std::vector<std::string>();
}

} // namespace

bool IsFileListText(const std::string& text)
{
    return text.find(';') != std::string::npos && !Exists(text);
}

std::vector<std::string> FileListPaths(const std::string& text)
{
    if (!IsFileListText(text))
        return {text};
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    FolderNames names;
    std::vector<std::string> paths;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (LookUp(pieces[i])) {
            paths.push_back(std::move(pieces[i]));
            continue;
        }
        const size_t last = JoinedLast(pieces, i, names);
        std::string path = std::move(pieces[i]);
        for (size_t j = i + 1; j <= last; ++j)
            path += ';' + pieces[j];
        paths.push_back(std::move(path));
        i = last;
    }
    return paths;
}

std::string JoinFileList(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : ";") + path;
    return text;
}

std::uint64_t FileListLookupCount()
{
    return g_listLookups.load(std::memory_order_relaxed);
}

FolderFilters FolderFilters::From(const COptions& options)
{
    FolderFilters filters;
    filters.includeSubDirectories = options.FolderIncludeSubDirectories != 0;
    filters.includeEnabled = options.FolderDirectoriesIncludeFiltersEnabled != 0;
    filters.excludeEnabled = options.FolderDirectoriesExcludeFiltersEnabled != 0;
    filters.include = options.FolderDirectoriesIncludeFilters;
    filters.exclude = options.FolderDirectoriesExcludeFilters;
    return filters;
}

CInputSource::~CInputSource()
{
    if (m_provider)
        m_provider->Release();
}

std::unique_ptr<CInputSource> CInputSource::Create(InputType type, const std::string& text,
                                                   const FolderFilters& filters)
{
    std::unique_ptr<CInputSource> source(new CInputSource());
    source->m_type = type;
    source->m_filters = filters;
    bool haveData = true;
    switch (type) {
    case InputType_File:
        if (!IsOpenableFile(text)) {
            source->m_error = FormatText("File %s doesn't exists.", text.c_str());
            return source;
        }
        source->m_text = text;
        break;
    case InputType_Folder:
        if (!IsFolder(text)) {
            source->m_error = FormatText("Directory %s doesn't exists.", text.c_str());
            return source;
        }
        source->m_text = text;
        break;
    case InputType_FileList:
        source->m_text = text;
        haveData = !text.empty();
        break;
    case InputType_HexBuffer: {
        const std::vector<uint8_t> bytes = HexTextToBytes(text);
        source->m_data.assign(bytes.begin(), bytes.end());
    } break;
    case InputType_AsciiString:
        // The desktop's 8-bit text is UTF-8: the bytes are the text as typed, counted in bytes.
        source->m_data = text;
        break;
    case InputType_UnicodeString:
        source->m_data = tessarin::sys::StringToUtf16LeBytes(tessarin::sys::Utf8ToUtf16(text));
        break;
    default:
        source->m_error = "NotImplemented";
        return source;
    }
    if (!haveData) {
        source->m_error = "Error retreiving input";
        return source;
    }

    if (type == InputType_File) {
        auto* file = new CFileDataProvider();
        file->SetFileName(text.c_str());
        if (!file->Open()) {
            file->Release();
            source->m_error = FormatText("Error opening file %s", text.c_str());
            return source;
        }
        source->m_provider = file;
        source->m_length = file->GetSize();
    } else if (type == InputType_HexBuffer || type == InputType_AsciiString || type == InputType_UnicodeString) {
        auto* buffer = new CBufferDataProvider();
        buffer->SetBuffer(source->m_data.data(), source->m_data.size());
        if (!buffer->Open()) {
            // An empty buffer has nothing to open; the source then has no provider and no message.
            buffer->Release();
            return source;
        }
        source->m_provider = buffer;
        source->m_length = buffer->GetSize();
    }
    return source;
}

std::unique_ptr<CInputSource> CInputSource::CreateFileList(const std::vector<std::string>& paths,
                                                           const FolderFilters& filters)
{
    std::unique_ptr<CInputSource> source = Create(InputType_FileList, JoinFileList(paths), filters);
    source->m_givenPaths = paths;
    source->m_pathsGiven = true;
    return source;
}

void CInputSource::AddFolder(const std::string& folder, const FolderFilters& filters,
                             const std::vector<std::string>& include, const std::vector<std::string>& exclude,
                             const tessarin::sys::Event* cancel, int& stopped)
{
    const auto collect = [&](const FoundFile& file) {
        // An enabled include filter without masks retains nothing.
        if (filters.includeEnabled && !MatchesAnyMask(include, file.name))
            return true;
        if (filters.excludeEnabled && MatchesAnyMask(exclude, file.name))
            return true;
        m_files.push_back(file.Path());
        return true;
    };
    bool pieceStopped = false;
    ::BuildFileList(folder, "*", filters.includeSubDirectories, cancel, collect, &pieceStopped);
    if (pieceStopped)
        stopped = 1;
}

int CInputSource::BuildFileList(const FolderFilters& filters, const tessarin::sys::Event* cancel, int& stopped)
{
    stopped = 0;
    m_cursor = 0;
    m_files.clear();
    m_root.clear();
    if (!IsMultiFileType(m_type) || m_text.empty())
        return 0;

    const std::vector<std::string> include = Masks(filters.includeEnabled, filters.include);
    const std::vector<std::string> exclude = Masks(filters.excludeEnabled, filters.exclude);

    if (m_type == InputType_Folder) {
        m_root = m_text;
        AddFolder(m_text, filters, include, exclude, cancel, stopped);
        return m_files.empty() ? 0 : 1;
    }

    bool first = true;
    bool rootSettled = false;
    for (const std::string& piece : m_pathsGiven ? m_givenPaths : FileListPaths(m_text)) {
        if (stopped)
            break;
        if (IsFolder(piece))
            AddFolder(piece, filters, include, exclude, cancel, stopped);
        else
            m_files.push_back(piece);

        // The root follows the pieces: the longest folder they all share.
        const std::string folder = FolderPart(piece);
        if (first) {
            m_root = folder;
            first = false;
            rootSettled = m_root.empty();
            continue;
        }
        while (!rootSettled && folder.compare(0, m_root.size(), m_root) != 0) {
            if (!m_root.empty() && m_root.back() == '/')
                m_root.pop_back();
            const size_t slash = m_root.rfind('/');
            if (slash == std::string::npos) {
                m_root.clear();
                rootSettled = true;
            } else {
                m_root.resize(slash + 1);
            }
        }
    }
    return m_files.empty() ? 0 : 1;
}

size_t CInputSource::GetItemCount() const
{
    return IsMultiFileType(m_type) ? m_files.size() : 1;
}

IDataProvider* CInputSource::OpenNextFile()
{
    if (!IsMultiFileType(m_type) || m_cursor >= m_files.size())
        return nullptr;
    const std::string& path = m_files[m_cursor++];
    auto* file = new CFileDataProvider();
    file->SetFileName(path.c_str());
    if (!file->Open()) {
        // A ';' list is not checked when it is built: say which pieces name no file at all.
        tessarin::sys::FileId id;
        m_error = !tessarin::sys::GetFileId(path, id) ? FormatText("File %s doesn't exists.", path.c_str()) + "\n"
                                                      : "Error opening file " + path + "\n";
        file->Release();
        return nullptr;
    }
    return file;
}

int CInputSource::GetRelativePath(std::string& out, const std::string& path) const
{
    if (path.compare(0, m_root.size(), m_root) == 0) {
        out = path.substr(m_root.size());
        return 1;
    }
    out = path;
    return 0;
}

std::string ProviderFilePath(IDataProvider* provider)
{
    // Class code 11: a file provider.
    if (!provider || provider->GetClassCode() != 11)
        return {};
    std::string buffer(tessarin::sys::kMaxPathLength + 1, '\0');
    static_cast<CFileDataProvider*>(provider)->GetFinalPathName(buffer.data(), buffer.size());
    buffer.resize(buffer.find('\0'));
    return buffer;
}
