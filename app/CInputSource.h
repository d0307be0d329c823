// SPDX-License-Identifier: GPL-3.0-or-later
// The input of one command: one data window (a file or a typed buffer) or a list of files.
#pragma once

#include "framework/InputType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COptions;
class IDataProvider;
namespace tessarin::sys {
class Event;
}

/** The path of a file provider (an input's file); empty for other providers. */
std::string ProviderFilePath(IDataProvider* provider);

/**
 * True when a File(s) text is a ';' list: it holds a ';' and does not as a whole name an existing file or
 * folder (';' is a legal character of a file name).
 */
bool IsFileListText(const std::string& text);

/**
 * The paths that a File(s) text names: the text itself when it is no ';' list (IsFileListText), else its
 * pieces between ';'. A piece that names nothing is joined with the fewest pieces after it that together name
 * an existing path, so that a chosen file whose name holds a ';' stays one path.
 */
std::vector<std::string> FileListPaths(const std::string& text);

/** The File(s) text of paths given as they are (picked or dropped): joined with ';'. */
std::string JoinFileList(const std::vector<std::string>& paths);

/** For tests: the file-system look-ups (a path's existence, a folder's names) that FileListPaths has made. */
std::uint64_t FileListLookupCount();

/** The folder-filter options as a command saw them when it started. */
struct FolderFilters
{
    bool includeSubDirectories = false;
    bool includeEnabled = false;
    bool excludeEnabled = false;
    std::string include; ///< masks separated by ';'
    std::string exclude; ///< masks separated by ';'

    static FolderFilters From(const COptions& options);
};

/**
 * What a worker gets from ITabHost::CreateInputSource. Built on the GUI thread from the input text
 * as the command started; the worker owns it and may use it on its own thread.
 */
class CInputSource
{
public:
    ~CInputSource();
    CInputSource(const CInputSource&) = delete;
    CInputSource& operator=(const CInputSource&) = delete;

    /**
     * Builds the source of an input type from the input text (already without its trailing line break).
     * Failures leave their message in the error text: "File %s doesn't exists.",
     * "Directory %s doesn't exists.", "Error retreiving input", "Error opening file %s", "NotImplemented".
     */
    static std::unique_ptr<CInputSource> Create(InputType type, const std::string& text,
                                                const FolderFilters& filters = {});

    /**
     * A ';' list of exactly these paths, as a file dialog or a drop gave them: none is split or joined. Its text
     * is the paths joined with ';'.
     */
    static std::unique_ptr<CInputSource> CreateFileList(const std::vector<std::string>& paths,
                                                        const FolderFilters& filters = {});

    InputType GetInputType() const { return m_type; }
    /** Empty when the source is usable. */
    const std::string& GetErrorText() const { return m_error; }
    /** The data window's provider (owned by the source); none for Folder and ';' lists. */
    IDataProvider* GetProvider() const { return m_provider; }
    uint64_t GetOffset() const { return m_offset; }
    uint64_t GetLength() const { return m_length; }
    /** The path (File, Folder), the ';' list text or nothing for typed buffers. */
    const std::string& GetText() const { return m_text; }
    /** The bytes of a typed buffer. */
    const std::string& GetData() const { return m_data; }

    /**
     * Fills the file list of a Folder or ';' list input with the filters given; the search stops
     * between entries when cancel is set (stopped then becomes 1). 1 when the list holds a file.
     */
    int BuildFileList(const FolderFilters& filters, const tessarin::sys::Event* cancel, int& stopped);
    /** BuildFileList with the filters as they were when the source was created. */
    int BuildFileList(const tessarin::sys::Event* cancel, int& stopped)
    {
        return BuildFileList(m_filters, cancel, stopped);
    }
    const FolderFilters& GetFolderFilters() const { return m_filters; }
    /** Files in the list for Folder and ';' lists, else 1. */
    size_t GetItemCount() const;
    const std::vector<std::string>& GetFileList() const { return m_files; }
    /** Common folder of the list, ending with '/', or empty. */
    const std::string& GetRootPath() const { return m_root; }
    /**
     * The next file of the list opened read-only (the caller releases it), or none at the end, for other
     * types, or when it cannot be opened: the error text is then "File %s doesn't exists.\n" for a path that
     * names nothing, else "Error opening file " + path + "\n".
     */
    IDataProvider* OpenNextFile();
    /** The path without the root folder: 1 when it began with the root (or the root is empty), else 0. */
    int GetRelativePath(std::string& out, const std::string& path) const;

private:
    CInputSource() = default;
    void AddFolder(const std::string& folder, const FolderFilters& filters, const std::vector<std::string>& include,
                   const std::vector<std::string>& exclude, const tessarin::sys::Event* cancel, int& stopped);

    InputType m_type = InputType_File;
    IDataProvider* m_provider = nullptr;
    uint64_t m_offset = 0;
    uint64_t m_length = 0;
    std::string m_text;
    std::string m_data;
    std::string m_error;
    std::string m_root;
    FolderFilters m_filters;
    std::vector<std::string> m_files;
    std::vector<std::string> m_givenPaths; ///< a list's paths as given, when it was not typed
    bool m_pathsGiven = false;
    size_t m_cursor = 0;
};
