// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/SystemPaths.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tessarin::sys {
namespace {

// Works out paths from the environment, the password database and the kernel, without creating
// anything. The ini path builds on the settings folder, which falls back to HomeDirectory, and
// WithSlash lets the callers append names directly. The start directory is kept after its first
// reading; the other paths are worked out again at each call.
std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path;
}

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry gives 0 with a null result, so both are tested. pw_dir points into
    // buffer and is copied into the returned string before that goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/tmp";
}

std::string ReadStartDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means only that the path did not fit, so a larger buffer is tried; any other
        // error ends the loop.
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return WithSlash(buffer.data());
}

} // namespace

std::string GetConfigDirectory()
{
    // The XDG base-directory rules ignore a relative XDG_CONFIG_HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return WithSlash(config) + "tessarin/";
    return WithSlash(HomeDirectory()) + ".config/tessarin/";
}

std::string GetIniFilePath()
{
    return GetConfigDirectory() + "tessarin.ini";
}

std::string GetStartDirectory()
{
    // Initialised once, even with several threads calling, so a later chdir does not change it.
    static const std::string start = ReadStartDirectory();
    return start;
}

std::string GetExecutablePath()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path silently and adds no terminator. A result that fills the
        // buffer may be cut, so only a shorter one is accepted.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace tessarin::sys
