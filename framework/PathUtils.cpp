// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/PathUtils.h"

#include "platform/sys/Directory.h"
#include "platform/sys/SystemPaths.h"

#include <vector>

// Splits, joins and normalizes paths as plain text, and asks the system layer only for folders,
// file types and folder creation. The splitting functions look for '/' alone, so text that may
// hold '\' has to pass NormalizeSlashes first; the functions for relative, parent and absolute
// paths and for creating folders do this themselves. GetAbsolutePath joins relative names directly
// to the folder returned here, which must therefore end with '/'.
std::string GetApplicationDirectory()
{
    return tessarin::sys::GetStartDirectory();
}

std::string GetModuleDirectory()
{
    std::string path = tessarin::sys::GetExecutablePath();
    std::string folder;
    GetDirectoryPart(path, folder);
    return folder;
}

bool FileExists(const std::string& path)
{
    return !path.empty() && tessarin::sys::IsRegularFile(path);
}

std::string_view GetFileNamePart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool GetDirectoryPart(std::string_view path, std::string& out)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        out.clear();
        return false;
    }
    out = std::string(path.substr(0, slash + 1));
    return true;
}

std::string_view GetFileExtension(std::string_view path)
{
    const std::string_view name = GetFileNamePart(path);
    // Searching only the last component keeps a dot in a folder name from counting: "/a.b/c" has
    // no extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

void ReplaceFileExtension(std::string_view extension, std::string& path)
{
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    const std::string_view current = GetFileExtension(path);
    if (!current.empty()) {
        // current is a view into path, so only its length is used, and it is read before path
        // changes. The dot stays: "a.bin" shrinks to "a." and then takes the new extension.
        path.resize(path.size() - current.size());
        path.append(extension);
    } else {
        path.push_back('.');
        path.append(extension);
    }
}

void NormalizeSlashes(std::string& path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsRelativePath(std::string path)
{
    if (path.empty())
        return false;
    NormalizeSlashes(path);
    return path.front() != '/';
}

bool GetParentDirectory(std::string& path)
{
    if (path.empty())
        return false;
    NormalizeSlashes(path);
    // The size test keeps "/" itself from becoming empty.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    // A slash at position 0 means the parent would be the root, which counts as no parent: "/usr"
    // gives false, "/usr/bin" gives "/usr". On false the path may already have lost its trailing
    // '/'.
    if (slash == std::string::npos || slash == 0 || path[slash - 1] == '/')
        return false;
    path.resize(slash);
    return true;
}

bool AppendBackslash(std::string& path)
{
    if (path.empty())
        return false;
    if (path.back() != '/')
        path.push_back('/');
    return true;
}

std::string GetAbsolutePath(std::string name)
{
    NormalizeSlashes(name);
    const std::string base = GetApplicationDirectory();
    if (name.empty() || name == "./")
        return base;
    // Noted before splitting, because empty pieces are dropped there and the closing '/' would be
    // lost.
    const bool trailingSlash = name.back() == '/';
    const std::string full = name.front() == '/' ? name : base + name;
    // Resolve "." and ".." as text, like a full-path conversion does: no link is followed.
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= full.size()) {
        std::size_t end = full.find('/', pos);
        if (end == std::string::npos)
            end = full.size();
        const std::string part = full.substr(pos, end - pos);
        if (part == "..") {
            // A ".." at the root has nothing to remove and is ignored. With the base "/home/u/",
            // "../x/./y/" ends as "/home/x/y/".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    if (out.empty() || trailingSlash)
        out.push_back('/');
    return out;
}

bool CreateDirectoryTree(const std::string& path)
{
    if (path.empty())
        return false;
    std::string normalized = path;
    NormalizeSlashes(normalized);
    return tessarin::sys::MakeDirectories(normalized);
}

bool CreateFileDirectories(const std::string& filePath)
{
    if (filePath.empty())
        return false;
    std::string normalized = filePath;
    NormalizeSlashes(normalized);
    std::string folder;
    if (!GetDirectoryPart(normalized, folder))
        return true; // a bare name: the current folder holds it
    // An existing folder is accepted without trying to create it.
    return tessarin::sys::IsDirectory(folder) || tessarin::sys::MakeDirectories(folder);
}
