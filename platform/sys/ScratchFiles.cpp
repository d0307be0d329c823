// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/ScratchFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessarin::sys {

// Makes nameless temporary files: CreateScratchFile looks up the folder anew at each call, takes a
// fresh name there and unlinks it once open, so the returned descriptor alone keeps the data
// alive.
std::string GetTempFolder()
{
    std::string folder = "/tmp";
    if (const char* env = std::getenv("TMPDIR"); env && *env) {
        struct stat st
        {};
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode))
            folder = env;
    }
    // The string is never empty here, since an empty TMPDIR was passed over, so back() is valid.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

int CreateScratchFile(std::string* errorText)
{
    const std::string pattern = GetTempFolder() + "tessarin-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkostemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminator.
    name.push_back('\0');
    // mkstemp creates the file 0600 and exclusively, so nobody else holds it open under this name.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (errorText)
            *errorText = std::strerror(errno);
        return -1;
    }
    ::unlink(name.data());
    return fd;
}

} // namespace tessarin::sys
