// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/CrashHook.h"

#include "platform/sys/Directory.h"
#include "platform/sys/Hex.h"
#include "platform/sys/RegularFileReader.h"
#include "platform/sys/SystemError.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

#include <vector>

namespace tessarin::sys {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr const char* kReportName = "crash-report.txt";
constexpr const char* kOldName = "crash-report.old.txt";
// Per process, so that two running instances never share, truncate or remove each other's files:
// "crash-report.<pid>.part" while it runs, "crash-report.<pid>.txt" for a report that found another one in place,
// "crash-report.<pid>.taking" while a start reads the report it claimed.
constexpr const char* kPrefix = "crash-report.";
constexpr const char* kInstructionLabel = "Instruction address: 0x";

// Everything the handler touches is prepared in advance: it may only make async-signal-safe calls.
int g_reportFd = -1;
char g_partPath[4096];
char g_reportPath[4096];
char g_ownReportPath[4096];
struct sigaction g_previous[kSignalCount];
std::atomic<bool> g_installed{false};
std::atomic<bool> g_handling{false};
// The handler formats text and walks the stack; the sanitizers' instrumentation needs more than SIGSTKSZ.
constexpr std::size_t kAltStackSize = 64 * 1024;
alignas(16) unsigned char g_altStack[kAltStackSize];

/** Appends to a fixed buffer, always terminated; async-signal-safe. */
struct SafeText
{
    char* out;
    std::size_t size;
    std::size_t length = 0;

    void Add(const char* text)
    {
        while (*text && length + 1 < size)
            out[length++] = *text++;
        out[length] = '\0';
    }
    void AddHex(std::uint64_t value, int digits)
    {
        char text[17];
        for (int i = digits - 1; i >= 0; --i) {
            text[i] = kHexDigits[value & 0xF];
            value >>= 4;
        }
        text[digits] = '\0';
        Add(text);
    }
    void AddDecimal(long value)
    {
        char text[24];
        int i = 23;
        text[i] = '\0';
        const bool negative = value < 0;
        unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            text[--i] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negative)
            text[--i] = '-';
        Add(text + i);
    }
};

const char* ExceptionName(int signal, int code)
{
    switch (signal) {
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case FPE_INTOVF:
            return "EXCEPTION_INT_OVERFLOW";
        case FPE_FLTDIV:
            return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
        case FPE_FLTOVF:
            return "EXCEPTION_FLT_OVERFLOW";
        case FPE_FLTUND:
            return "EXCEPTION_FLT_UNDERFLOW";
        case FPE_FLTRES:
            return "EXCEPTION_FLT_INEXACT_RESULT";
        case FPE_FLTINV:
            return "EXCEPTION_FLT_INVALID_OPERATION";
        case FPE_FLTSUB:
            return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
        default:
            return nullptr;
        }
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? "EXCEPTION_PRIV_INSTRUCTION"
                                                        : "EXCEPTION_ILLEGAL_INSTRUCTION";
    case SIGBUS:
        return code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT" : "EXCEPTION_IN_PAGE_ERROR";
    case SIGTRAP:
        return code == TRAP_TRACE ? "EXCEPTION_SINGLE_STEP" : "EXCEPTION_BREAKPOINT";
    default:
        return nullptr;
    }
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal";
    }
}

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void CrashHandler(int signal, siginfo_t* info, void* context)
{
    if (!g_handling.exchange(true) && g_reportFd >= 0) {
        std::uintptr_t ip = 0;
        int access = -1;
#if defined(__x86_64__)
        const auto* uc = static_cast<const ucontext_t*>(context);
        ip = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
        if (signal == SIGSEGV && info->si_code > 0)
            access = (uc->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0; // page-fault error code: bit 1 = write
#elif defined(__aarch64__)
        ip = static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
        (void)context;
#endif
        const auto fault = reinterpret_cast<std::uintptr_t>(info->si_addr);
        char text[1024];
        std::size_t length = FormatCrashText(text, sizeof text, signal, info->si_code, fault, ip, access);
        SafeText more{text + length, sizeof text - length};
        more.Add("\nSignal: ");
        more.AddDecimal(signal);
        more.Add(" (");
        more.Add(SignalName(signal));
        more.Add("), code ");
        more.AddDecimal(info->si_code);
        more.Add("\nFault address: 0x");
        more.AddHex(fault, 16);
        more.Add("\n");
        more.Add(kInstructionLabel);
        more.AddHex(ip, 16);
        more.Add("\nBacktrace:\n");
        WriteAll(g_reportFd, text, length + more.length);
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, g_reportFd);
        fsync(g_reportFd);
        close(g_reportFd);
        g_reportFd = -1;
        // link never replaces: a report still waiting (another instance's crash) keeps its place, and this one
        // is kept under the process's own name instead.
        if (link(g_partPath, g_reportPath) == 0)
            unlink(g_partPath);
        else
            rename(g_partPath, g_ownReportPath);
    }
    // SA_RESETHAND restored the default action; the signal is blocked until the handler returns, then the
    // process ends as it would have without the hook (a fault also recurs on return).
    raise(signal);
}

bool CopyPath(char* out, const std::string& path)
{
    if (path.size() >= sizeof g_partPath)
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool Fail(std::string* errorText, const std::string& text)
{
    if (errorText)
        *errorText = text;
    return false;
}

std::string OwnName(const char* suffix)
{
    return kPrefix + std::to_string(static_cast<long>(getpid())) + suffix;
}

/** The pid in "crash-report.<pid><suffix>", or 0 when name is not of that form. */
long PidInName(const std::string& name, const char* suffix)
{
    const std::size_t prefix = std::strlen(kPrefix);
    const std::size_t tail = std::strlen(suffix);
    if (name.size() <= prefix + tail || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - tail, tail, suffix) != 0)
        return 0;
    long pid = 0;
    for (std::size_t i = prefix; i < name.size() - tail; ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 100000000)
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

/** Removes the ".part" files of instances that no longer run (killed before they could remove their own). */
void RemoveStaleParts(const std::string& base)
{
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(base, entries))
        return;
    for (const DirectoryEntry& entry : entries) {
        const long pid = PidInName(entry.name, ".part");
        if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlink((base + entry.name).c_str());
    }
}

/** The report waiting in base: the shared name first, then any kept under a process's own name. */
std::string FindReport(const std::string& base)
{
    if (IsRegularFile(base + kReportName))
        return kReportName;
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(base, entries))
        return {};
    for (const DirectoryEntry& entry : entries)
        if (entry.type == EntryType::Regular && PidInName(entry.name, ".txt") > 0)
            return entry.name;
    return {};
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

} // namespace

std::size_t FormatCrashText(char* out, std::size_t size, int signal, int code, std::uintptr_t faultAddress,
                            std::uintptr_t instructionAddress, int access)
{
    if (!out || size == 0)
        return 0;
    SafeText text{out, size};
    text.out[0] = '\0';
    const char* name = signal == SIGSEGV ? "EXCEPTION_ACCESS_VIOLATION" : ExceptionName(signal, code);
    if (!name || code <= 0) {
        // A signal sent by a process (code <= 0) or without a known cause has no exception name.
        text.Add("Unknown exception at address 0x");
        text.AddHex(instructionAddress, 16);
        text.Add(".");
        return text.length;
    }
    text.Add(name);
    if (signal == SIGSEGV && access >= 0) {
        text.Add(access ? " writing location 0x" : " reading location 0x");
        text.AddHex(faultAddress, 16);
    }
    text.Add(" at address 0x");
    text.AddHex(instructionAddress, 16);
    text.Add(".");
    return text.length;
}

std::string CrashReportPath(const std::string& folder)
{
    return WithSlash(folder) + kReportName;
}

ThreadSignalStack::ThreadSignalStack()
{
    void* memory = std::malloc(kAltStackSize);
    if (!memory)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return;
    }
    m_memory = memory;
}

ThreadSignalStack::~ThreadSignalStack()
{
    if (!m_memory)
        return;
    stack_t stack{};
    stack.ss_flags = SS_DISABLE;
    // A stack still in use (never here: no handler returns into this scope) must not be freed.
    if (sigaltstack(&stack, nullptr) == 0)
        std::free(m_memory);
}

bool InstallCrashHook(const std::string& folder, std::string* errorText)
{
    if (g_installed)
        return true;
    const std::string base = WithSlash(folder);
    if (!MakeDirectories(base, errorText))
        return false;
    if (!CopyPath(g_partPath, base + OwnName(".part")) || !CopyPath(g_reportPath, base + kReportName) ||
        !CopyPath(g_ownReportPath, base + OwnName(".txt")))
        return Fail(errorText, SystemErrorText(ENAMETOOLONG));
    RemoveStaleParts(base);
    g_reportFd = ::open(g_partPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (g_reportFd < 0)
        return Fail(errorText, SystemErrorText(errno));
    // backtrace loads its unwinder on first use, which is not safe inside a handler: do it now.
    void* frame[1];
    backtrace(frame, 1);

    const auto undo = [](std::size_t installed) {
        for (std::size_t i = 0; i < installed; ++i)
            sigaction(kSignals[i], &g_previous[i], nullptr);
        ::close(g_reportFd);
        g_reportFd = -1;
        unlink(g_partPath);
    };
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    if (sigaltstack(&stack, nullptr) != 0) {
        const int error = errno;
        undo(0);
        return Fail(errorText, "no alternate signal stack: " + SystemErrorText(error));
    }

    struct sigaction action
    {};
    action.sa_sigaction = CrashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            const int error = errno;
            undo(i);
            return Fail(errorText,
                        "no handler for " + std::string(SignalName(kSignals[i])) + ": " + SystemErrorText(error));
        }
    }
    g_handling = false;
    g_installed = true;
    // A program that ends through exit() (Qt's, when the X11 connection breaks at the end of a session) leaves
    // no ".part" either.
    static const bool endsWithExit = std::atexit(UninstallCrashHook) == 0;
    (void)endsWithExit;
    return true;
}

void UninstallCrashHook()
{
    if (!g_installed.exchange(false))
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    if (g_reportFd >= 0) {
        ::close(g_reportFd);
        g_reportFd = -1;
        unlink(g_partPath);
    }
}

std::optional<CrashReport> TakePendingCrashReport(const std::string& folder)
{
    const std::string base = WithSlash(folder);
    // Claimed by a rename first: of two instances starting together only one offers a report.
    const std::string taking = base + OwnName(".taking");
    std::string name;
    for (int attempt = 0; attempt < 3; ++attempt) {
        name = FindReport(base);
        if (name.empty())
            return std::nullopt;
        if (rename((base + name).c_str(), taking.c_str()) == 0)
            break;
        name.clear();
    }
    if (name.empty())
        return std::nullopt;
    RegularFileReader reader;
    if (reader.Open(taking) != RegularFileReader::OpenError::None)
        return std::nullopt;
    CrashReport report;
    char buffer[4096];
    constexpr std::size_t kMaxReport = 1024 * 1024;
    for (;;) {
        const std::ptrdiff_t n = reader.Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        report.text.append(buffer, static_cast<std::size_t>(n));
        if (report.text.size() > kMaxReport)
            break;
    }
    reader.Close();
    report.exceptionText = report.text.substr(0, report.text.find('\n'));
    if (const std::size_t at = report.text.find(kInstructionLabel); at != std::string::npos)
        report.instructionAddress =
            std::strtoull(report.text.c_str() + at + std::strlen(kInstructionLabel), nullptr, 16);
    // Offered once: kept as the last old report, or gone when even that fails.
    if (rename(taking.c_str(), (base + kOldName).c_str()) != 0)
        unlink(taking.c_str());
    return report;
}

} // namespace tessarin::sys
