// SPDX-License-Identifier: GPL-3.0-or-later
// The threads the program starts: each with its own alternate signal stack, counted so that the program's end
// can let them finish.
#pragma once

#include <functional>

namespace tessarin::sys {

/**
 * Runs fn on a new detached thread that has its own alternate signal stack (a crash on it, a stack overflow
 * included, still leaves a report). False when no thread could be made (fn does not run).
 */
[[nodiscard]] bool StartThread(std::function<void()> fn);

/** Waits at most timeoutMs for every thread of StartThread to end; true when none runs any more. */
[[nodiscard]] bool WaitForThreads(int timeoutMs);

} // namespace tessarin::sys
