// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/detail/FreshNames.h"

#include "platform/sys/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace tessarin::sys {
namespace {

// Makes names next to a given path that are unlikely to be taken, and opens files there.
// NameBeside joins the path's folder, a prefix, its shortened last part and a random, counted
// suffix. CreateBeside opens such a name exclusively and draws a new one on a clash, while
// OpenScratch prefers a file with no name and falls back to CreateBeside.
std::string TempSuffix()
{
    static std::atomic<unsigned> counter{0};
    unsigned random = 0;
    // With GRND_NONBLOCK the call fails rather than waits when the kernel's pool is not ready; the
    // process id then takes its place, and the counter still tells this process's names apart.
    if (getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = static_cast<unsigned>(getpid()) * 2654435761u;
    char text[32];
    // The suffix is 1 + 8 + 4 + 4 = 17 characters, within the 20 that NameBeside sets aside.
    snprintf(text, sizeof text, ".%08x%04x.tmp", random, counter++ & 0xFFFF);
    return text;
}

} // namespace

std::string NameBeside(const std::string& path, const char* prefix)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Room for the dot and the suffix within NAME_MAX (255 bytes on Linux file systems).
    constexpr std::size_t kMaxNamePart = 255 - 1 - 20;
    if (name.size() > kMaxNamePart)
        name.resize(kMaxNamePart);
    return folder + prefix + name + TempSuffix();
}

std::string TemporaryNameBeside(const std::string& path)
{
    return NameBeside(path, ".");
}

int OpenUnnamedIn(const std::string& folder, unsigned mode)
{
    int fd;
    do
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool NoUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int CreateBeside(const std::string& path, unsigned mode, std::string& name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = TemporaryNameBeside(path);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        // Only a name already taken is worth another try.
        if (errno != EEXIST)
            break;
    }
    // Saved so that the caller sees the errno of the open, whatever clearing the string does.
    const int error = errno;
    name.clear();
    errno = error;
    return -1;
}

int OpenScratch(const std::string& folder)
{
    int fd = OpenUnnamedIn(folder, 0600);
    if (fd >= 0 || !NoUnnamedFiles(errno))
        return fd;
    std::string name;
    fd = CreateBeside(folder + "/scratch", 0600, name);
    // The open descriptor keeps the file's data alive without its name; the space is freed when it
    // is closed.
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

} // namespace tessarin::sys
