// SPDX-License-Identifier: GPL-3.0-or-later
// Another program holding a folder's lock (flock, as the settings writers take it) while this object lives. The
// holder lets go by itself after ten seconds, so that a writer that waits without bound fails its test instead of
// hanging the suite.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarin::test {

class HeldFolderLock
{
public:
    explicit HeldFolderLock(const std::string& folder)
    {
        int ready[2] = {-1, -1};
        if (pipe(ready) != 0 || pipe(m_stop) != 0)
            return;
        m_holder = fork();
        if (m_holder == 0) {
            close(m_stop[1]);
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const char held = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!write(ready[1], &held, 1);
            pollfd stop{m_stop[0], POLLIN, 0};
            poll(&stop, 1, 10000);
            _exit(0);
        }
        close(ready[1]);
        close(m_stop[0]);
        char held = 0;
        m_held = m_holder > 0 && read(ready[0], &held, 1) == 1 && held == 1;
        close(ready[0]);
    }
    ~HeldFolderLock()
    {
        close(m_stop[1]);
        if (m_holder > 0)
            waitpid(m_holder, nullptr, 0);
    }
    HeldFolderLock(const HeldFolderLock&) = delete;
    HeldFolderLock& operator=(const HeldFolderLock&) = delete;
    /** The other program has the lock. */
    bool Held() const { return m_held; }

private:
    int m_stop[2] = {-1, -1};
    pid_t m_holder = -1;
    bool m_held = false;
};

} // namespace tessarin::test
