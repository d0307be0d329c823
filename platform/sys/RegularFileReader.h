// SPDX-License-Identifier: GPL-3.0-or-later
// Sequential reading of a regular file. Anything else (FIFO, device, socket, folder) is refused without
// blocking: it is opened non-blocking and checked with fstat before the first read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessarin::sys {

class RegularFileReader
{
public:
    enum class OpenError
    {
        None,
        NotFound,   // missing, or no permission
        NotRegular, // a FIFO, device, socket or folder
        Other,
    };

    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    /** Opens path (links followed). On failure ErrorText holds the system's reason. */
    OpenError Open(const std::string& path);
    /** The size at open time. */
    std::uint64_t Size() const { return m_size; }
    /** Reads up to size bytes; the count read (0 at the end), or -1 on a read error (see ErrorText). */
    std::ptrdiff_t Read(char* buffer, std::size_t size);
    void Close();
    const std::string& ErrorText() const { return m_error; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::string m_error;
};

} // namespace tessarin::sys
