// SPDX-License-Identifier: GPL-3.0-or-later
// What a forked child wrote into a pipe, read to its end once the child is done with it.
#pragma once

#include <cerrno>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarin::test {

/** Reads fd to its end and closes it, then waits for child; its wait status goes to *status. */
inline std::string ReadUntilChildEnds(int fd, pid_t child, int* status)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    *status = 0;
    waitpid(child, status, 0);
    return text;
}

} // namespace tessarin::test
