// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/RegularFileReader.h"

#include "platform/sys/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::sys {

RegularFileReader::~RegularFileReader()
{
    Close();
}

RegularFileReader::OpenError RegularFileReader::Open(const std::string& path)
{
    Close();
    m_error.clear();
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for ever.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        const int error = errno;
        m_error = SystemErrorText(error);
        return error == ENOENT || error == EACCES || error == ENOTDIR ? OpenError::NotFound : OpenError::Other;
    }
    struct stat st
    {};
    if (fstat(m_fd, &st) != 0) {
        m_error = SystemErrorText(errno);
        Close();
        return OpenError::Other;
    }
    if (!S_ISREG(st.st_mode)) {
        m_error = "not a regular file";
        Close();
        return OpenError::NotRegular;
    }
    const int flags = fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    m_size = static_cast<std::uint64_t>(st.st_size);
    return OpenError::None;
}

std::ptrdiff_t RegularFileReader::Read(char* buffer, std::size_t size)
{
    if (m_fd < 0) {
        m_error = SystemErrorText(EBADF);
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            m_error = SystemErrorText(errno);
            return -1;
        }
    }
}

void RegularFileReader::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

} // namespace tessarin::sys
