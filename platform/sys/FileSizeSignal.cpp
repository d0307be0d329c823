// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/FileSizeSignal.h"

#include <csignal>

namespace tessarin::sys {
namespace {

// Gives SIGXFSZ an empty handler for the whole process.
void IgnoreFileSizeSignal(int) {}

} // namespace

void CatchFileSizeSignal()
{
    struct sigaction action
    {};
    action.sa_handler = IgnoreFileSizeSignal;
    sigemptyset(&action.sa_mask);
    // Lets restartable system calls interrupted by the signal resume.
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace tessarin::sys
