// SPDX-License-Identifier: GPL-3.0-or-later
// The threads the program starts: each with its own alternate signal stack, counted so that the program's end
// can let them finish; and the steps on them that the end must not cut, which it waits for however long they take.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

/**
 * While it lives, its thread is inside a step that an end half way would spoil for good (new data copied over an
 * older file): the program's end waits for it without bound, in WaitForThreads and in an exit() made meanwhile (the
 * toolkit's, when the display goes). what names it on stderr: "tessarin: finishing <what> before ending".
 */
class UncutStep
{
public:
    explicit UncutStep(std::string what);
    ~UncutStep();
    UncutStep(const UncutStep&) = delete;
    UncutStep& operator=(const UncutStep&) = delete;

private:
    std::uint64_t m_id;
};

/**
 * Waits at most timeoutMs for every thread of StartThread to end, and past that for as long as an UncutStep is
 * under way, saying once on stderr which one it finishes; true when none runs any more.
 */
[[nodiscard]] bool WaitForThreads(int timeoutMs);

/** Whether a thread of StartThread still runs (the program's end will wait for it). */
bool ThreadsRunning();

} // namespace tessarin::sys
