// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/RegularFileReader.h"

#include "platform/sys/File.h"
#include "platform/sys/SystemError.h"

#include <cerrno>
#include <unistd.h>

namespace tessarin::sys {

// Reads a file front to back through one descriptor that the reader owns, with m_fd at -1 while
// closed. Open closes any earlier file first, so one reader can serve several files in turn. Close
// leaves m_error alone, so the text outlives the descriptor.
RegularFileReader::~RegularFileReader()
{
    Close();
}

RegularFileReader::OpenError RegularFileReader::Open(const std::string& path)
{
    Close();
    m_error.clear();
    // The file layer's rule: regular files only, and an open that never blocks (a FIFO without a writer).
    m_fd = OpenFile(path, FileOpenOptions{});
    if (m_fd < 0) {
        // Saved first, since building the text may change errno.
        const int error = errno;
        m_error = error == EISDIR ? FileOpenErrorText(kNotRegularFileError) : FileOpenErrorText(error);
        if (error == EISDIR || error == kNotRegularFileError)
            return OpenError::NotRegular;
        return error == ENOENT || error == EACCES || error == ENOTDIR ? OpenError::NotFound : OpenError::Other;
    }
    std::uint64_t size = 0;
    GetFileSize(m_fd, &size);
    m_size = size;
    return OpenError::None;
}

std::ptrdiff_t RegularFileReader::Read(char* buffer, std::size_t size)
{
    if (m_fd < 0) {
        m_error = SystemErrorText(EBADF);
        return -1;
    }
    // A signal before any byte was read gives EINTR and the read is repeated; a short count is
    // returned as it is, so callers go on until 0.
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
