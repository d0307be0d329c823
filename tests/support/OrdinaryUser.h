// SPDX-License-Identifier: GPL-3.0-or-later
// A test body run in a child process, by an ordinary user where root's permission checks must not apply.
#pragma once

#include "tests/support/ChildOutput.h"

#include <functional>
#include <grp.h>
#include <string>
#include <unistd.h>

namespace tessarin::test {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

/**
 * Runs body in a forked child and returns what it wrote to the descriptor it gets; the child's wait status goes to
 * *status, its exit code is body's. asNobody: the child first becomes uid/gid 65534 with no other groups (exit code
 * 99 when it cannot).
 */
inline std::string RunInChild(bool asNobody, const std::function<int(int fd)>& body, int* status)
{
    *status = 0;
    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (asNobody && (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                         setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(99);
        _exit(body(fds[1]));
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return std::string();
    }
    return ReadUntilChildEnds(fds[0], child, status);
}

/** How a body run as an ordinary user ended. */
struct OrdinaryUserRun
{
    bool asOrdinaryUser = false; ///< false: no child, or it could not leave root
    bool exitedZero = false;     ///< body returned 0
    std::string text;            ///< what body wrote to its descriptor
};

/** RunInChild as nobody for a test run by root; another user's child stays that user. */
inline OrdinaryUserRun RunAsOrdinaryUser(const std::function<int(int fd)>& body)
{
    constexpr char kStarted = '+';
    OrdinaryUserRun run;
    int status = 0;
    run.text = RunInChild(
        geteuid() == 0,
        [&](int fd) {
            if (write(fd, &kStarted, 1) != 1)
                return 1;
            return body(fd);
        },
        &status);
    run.asOrdinaryUser = !run.text.empty() && run.text[0] == kStarted;
    if (run.asOrdinaryUser)
        run.text.erase(0, 1);
    run.exitedZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace tessarin::test
