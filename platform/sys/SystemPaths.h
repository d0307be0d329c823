// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's own files live: the settings folder, the ini file, the start folder, the executable.
#pragma once

#include <string>

namespace tessarin::sys {

/**
 * The settings folder, ending with '/': $XDG_CONFIG_HOME/tessarin/ when XDG_CONFIG_HOME is an absolute path,
 * else $HOME/.config/tessarin/ (the password database's home when HOME is unset). Not created here.
 */
std::string GetConfigDirectory();

/** The ini file of the program: GetConfigDirectory() + "tessarin.ini". The settings store creates it. */
std::string GetIniFilePath();

/**
 * The working directory the program started in, ending with '/'; relative output, key and list-file paths
 * resolve against it. Taken once, on the first call (call it early in main); "/" when it cannot be read.
 */
std::string GetStartDirectory();

/** The running executable's full path (/proc/self/exe), empty when it cannot be read. */
std::string GetExecutablePath();

} // namespace tessarin::sys
