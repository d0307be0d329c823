// SPDX-License-Identifier: GPL-3.0-or-later
// A test body run by an ordinary user, for whom permissions apply as they do for the program's users (not root's).
#pragma once

#include "tests/support/ChildOutput.h"

#include <functional>
#include <grp.h>
#include <string>
#include <unistd.h>

namespace tessarin::test {

/** How a body run as an ordinary user ended. */
struct OrdinaryUserRun
{
    bool asOrdinaryUser = false; ///< false: no child, or it could not leave root
    bool exitedZero = false;     ///< body returned 0
    std::string text;            ///< what body wrote to its descriptor
};

/**
 * Runs body in a forked child and returns what it wrote to the descriptor it gets. A child of root first becomes
 * uid/gid 65534 (nobody) with no other groups; another user's child stays that user.
 */
inline OrdinaryUserRun RunAsOrdinaryUser(const std::function<int(int fd)>& body)
{
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    constexpr char kStarted = '+';
    OrdinaryUserRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                               setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(1);
        if (write(fds[1], &kStarted, 1) != 1)
            _exit(1);
        _exit(body(fds[1]));
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return run;
    }
    int status = 0;
    run.text = ReadUntilChildEnds(fds[0], child, &status);
    run.asOrdinaryUser = !run.text.empty() && run.text[0] == kStarted;
    if (run.asOrdinaryUser)
        run.text.erase(0, 1);
    run.exitedZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace tessarin::test
