// SPDX-License-Identifier: GPL-3.0-or-later
// Path texts and folders. '/' is the separator; '\' in a path typed or read from a Windows file is taken as
// '/' where a function says so. The names of the functions are the program's own (…Backslash means "the
// path separator").
#pragma once

#include <string>
#include <string_view>

/** The folder of the program's own files for relative paths: the start directory, ending with '/'. */
std::string GetApplicationDirectory();
/** The folder holding the executable, ending with '/'; empty when unknown. */
std::string GetModuleDirectory();

/** True when path names an existing regular file (links followed); a folder gives false. */
bool FileExists(const std::string& path);

/** The text after the last '/' (the whole path without one). */
std::string_view GetFileNamePart(std::string_view path);
/** The path up to and including its last '/'; empty (false) when it has none. */
bool GetDirectoryPart(std::string_view path, std::string& out);
/** The text after the last '.' when that '.' is in the last path component; else empty. */
std::string_view GetFileExtension(std::string_view path);
/** Replaces the extension (a leading '.' of extension is skipped); appends "." + extension without one. */
void ReplaceFileExtension(std::string_view extension, std::string& path);
/** Every '\' becomes '/', in place. */
void NormalizeSlashes(std::string& path);
bool IsAsciiLetter(char c);
/** False for an empty path or one beginning with '/' (after NormalizeSlashes); true otherwise. */
bool IsRelativePath(std::string path);
/** Cuts one trailing '/' and then the last component, in place; false when there is no parent ("/" has none). */
bool GetParentDirectory(std::string& path);
/** Appends '/' when missing; false for an empty path. */
bool AppendBackslash(std::string& path);
/**
 * The absolute form of name: relative names are taken against GetApplicationDirectory(); "." and ".."
 * components and repeated separators are resolved lexically (links are not followed). An empty name or "./"
 * gives the application directory.
 */
std::string GetAbsolutePath(std::string name);
/** Creates the folder and its missing parents; true when it exists afterwards. */
bool CreateDirectoryTree(const std::string& path);
/** Creates the folders that will hold filePath; true when the folder exists afterwards (also for a bare name). */
bool CreateFileDirectories(const std::string& filePath);
