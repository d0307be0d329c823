// SPDX-License-Identifier: GPL-3.0-or-later
// Fatal-signal hook: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGTRAP a handler running on an alternate stack
// writes a short report (exception text, signal, addresses, backtrace) to a file of its own process opened in
// advance, gives it the report name and re-raises the signal, so the process still ends as it would have. The
// report is found and offered at the next start with TakePendingCrashReport. Instances running side by side
// each keep their own file, and a report never replaces one that has not been offered yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tessarin::sys {

/** The report file in folder: folder + "crash-report.txt". */
std::string CrashReportPath(const std::string& folder);

/**
 * Opens folder + "crash-report.<pid>.part" (mode 0600, the folder is created; the ".part" files of instances
 * that no longer run are removed), and installs the handler with an alternate stack for the calling thread.
 * False with the reason when the file, the stack or a handler cannot be set (then nothing stays installed).
 * The file goes at a normal end: UninstallCrashHook, which exit() also calls. Call once, from the main thread,
 * after TakePendingCrashReport.
 */
[[nodiscard]] bool InstallCrashHook(const std::string& folder, std::string* errorText = nullptr);

/**
 * The calling thread's own alternate signal stack while this object lives, so that the crash handler can run
 * after a stack overflow on that thread. Threads started through StartThread (Thread.h) have one.
 */
class ThreadSignalStack
{
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;
    /** False when the stack could not be set (the thread then has no report for a stack overflow). */
    bool IsInstalled() const { return m_memory != nullptr; }

private:
    void* m_memory = nullptr;
};

/** Restores the previous handlers and removes this process's unused ".part" file (normal end of the program). */
void UninstallCrashHook();

struct CrashReport
{
    std::string text;                     // the whole report file
    std::string exceptionText;            // e.g. "EXCEPTION_INT_DIVIDE_BY_ZERO at address 0x00005555555551A9."
    std::uint64_t instructionAddress = 0; // where the fault happened
};

/**
 * Reads a report left by an earlier run ("crash-report.txt", else one kept as "crash-report.<pid>.txt"), then
 * renames it to "crash-report.old.txt" so it is offered once. The report is claimed by a rename before it is
 * read, so two instances starting together never both offer it. nullopt when there is none.
 */
std::optional<CrashReport> TakePendingCrashReport(const std::string& folder);

/**
 * The report's first line for a signal: the exception name ("EXCEPTION_ACCESS_VIOLATION writing location
 * 0x%p", "EXCEPTION_INT_DIVIDE_BY_ZERO", ...) then " at address 0x%p." with the instruction address, or
 * "Unknown exception at address 0x%p." for a signal without a name. %p is 16 upper-case hex digits.
 * access: 0 read, 1 write, -1 unknown (the name then has no location). Async-signal-safe: writes at most
 * size - 1 characters and a terminator into out; returns the length.
 */
std::size_t FormatCrashText(char* out, std::size_t size, int signal, int code, std::uintptr_t faultAddress,
                            std::uintptr_t instructionAddress, int access);

} // namespace tessarin::sys
