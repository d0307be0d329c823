// SPDX-License-Identifier: GPL-3.0-or-later
// The threads the program starts: each with its own alternate signal stack, counted so that the program's end
// can let them finish.
#pragma once

#include <functional>
#include <thread>

namespace tessarin::sys {

/**
 * Runs fn on a new detached thread that has its own alternate signal stack (a crash on it, a stack overflow
 * included, still leaves a report). False when no thread could be made (fn does not run).
 */
[[nodiscard]] bool StartThread(std::function<void()> fn);

/**
 * A joinable thread running fn with its own alternate signal stack, for work that its owner joins (an engine's
 * reader or writer). Throws std::system_error as std::thread does when no thread can be made.
 */
std::thread StartJoinableThread(std::function<void()> fn);

/** Waits at most timeoutMs for every thread of StartThread to end; true when none runs any more. */
[[nodiscard]] bool WaitForThreads(int timeoutMs);

} // namespace tessarin::sys
