// SPDX-License-Identifier: GPL-3.0-or-later
// Fresh names beside a path and files made under them or none: the writer's temporary file, the kept copy, the
// scratch file that proves a copy's room.
#pragma once

#include <string>

namespace tessarin::sys {

/** path's folder part and a fresh name: prefix + name + ".<random>.tmp", cut to the file system's name limit. */
std::string NameBeside(const std::string& path, const char* prefix);

/** An unnamed new file in folder, or -1 with errno. */
int OpenUnnamedIn(const std::string& folder, unsigned mode);

/** The file system (or kernel) has no unnamed files: a named one is made instead. */
bool NoUnnamedFiles(int error);

/** A new file under a fresh hidden name beside path (kept in name), or -1 with errno. */
int CreateBeside(const std::string& path, unsigned mode, std::string& name);

/** An unnamed file in folder for a moment's use, or -1 with errno. */
int OpenScratch(const std::string& folder);

} // namespace tessarin::sys
