// SPDX-License-Identifier: GPL-3.0-or-later
// Another program writing a file, or the settings folder: a forked process that holds flock(LOCK_EX) on it until
// told to let go.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarin::test {

class LockHolder
{
public:
    /** Returns once the lock is held (Held) or could not be taken. */
    explicit LockHolder(const std::string& path)
    {
        int ready[2], release[2];
        if (pipe(ready) != 0)
            return;
        // A socket, not a pipe: telling a holder that has already gone raises no SIGPIPE.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, release) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const char held = fd >= 0 && flock(fd, LOCK_EX) == 0 ? '1' : '0';
            (void)!write(ready[1], &held, 1);
            // Let go when told, or at the latest after a while: a writer that ignores the lock must not hang the
            // test, it fails it by writing.
            pollfd told{release[0], POLLIN, 0};
            poll(&told, 1, 20000);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char held = '0';
        m_held = m_pid > 0 && read(ready[0], &held, 1) == 1 && held == '1';
        close(ready[0]);
    }
    ~LockHolder()
    {
        Release();
        if (m_release >= 0)
            close(m_release);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return m_held; }
    /** Lets go of the lock; also from a process forked after this one was made. */
    void Release() const
    {
        if (m_release >= 0)
            (void)!send(m_release, "r", 1, MSG_NOSIGNAL);
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};

} // namespace tessarin::test
