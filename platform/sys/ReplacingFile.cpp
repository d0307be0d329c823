// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/ReplacingFile.h"

#include "platform/sys/SystemError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::sys {
namespace {

std::string TempSuffix()
{
    static std::atomic<unsigned> counter{0};
    unsigned random = 0;
    if (getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = static_cast<unsigned>(getpid()) * 2654435761u;
    char text[32];
    snprintf(text, sizeof text, ".%08x%04x.tmp", random, counter++ & 0xFFFF);
    return text;
}

} // namespace

std::string TemporaryNameBeside(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Room for the dot and the suffix within NAME_MAX (255 bytes on Linux file systems).
    constexpr std::size_t kMaxNamePart = 255 - 1 - 20;
    if (name.size() > kMaxNamePart)
        name.resize(kMaxNamePart);
    return folder + "." + name + TempSuffix();
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Open(const std::string& path, unsigned mode)
{
    Discard();
    m_error.clear();
    m_failed = false;
    m_target = path;
    // lstat: a link at the name is replaced like any other file, and its target's permissions are not ours.
    struct stat st
    {};
    m_keepMode = lstat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    m_mode = m_keepMode ? (st.st_mode & 07777) : mode;

    for (int attempt = 0; attempt < 16; ++attempt) {
        m_temp = TemporaryNameBeside(m_target);
        // The kernel applies the umask to mode here; an existing target's mode is copied below.
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_keepMode ? 0600 : mode);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_error = SystemErrorText(errno);
        m_temp.clear();
        return false;
    }
    if (m_keepMode)
        fchmod(m_fd, m_mode);
    return true;
}

bool ReplacingFile::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_failed)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = SystemErrorText(errno);
            m_failed = true;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplacingFile::Commit(bool durable)
{
    if (m_fd < 0)
        return false;
    bool ok = !m_failed;
    if (ok && durable && fsync(m_fd) != 0) {
        m_error = SystemErrorText(errno);
        ok = false;
    }
    if (::close(m_fd) != 0 && ok) {
        m_error = SystemErrorText(errno);
        ok = false;
    }
    m_fd = -1;
    if (ok && rename(m_temp.c_str(), m_target.c_str()) != 0) {
        m_error = SystemErrorText(errno);
        ok = false;
    }
    if (!ok)
        unlink(m_temp.c_str());
    m_temp.clear();
    return ok;
}

void ReplacingFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
}

} // namespace tessarin::sys
