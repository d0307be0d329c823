// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/CrashHook.h"

#include "platform/sys/Thread.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessarin::sys;
using tessarin::test::TempDir;

namespace {

// Checks crash reporting from the text of one signal up to the report that the next start picks
// up. The formatter is compared with a table of expected strings. The other tests install the hook
// on a temporary folder, often in a forked child that then crashes for real, and the parent
// inspects the folder afterwards. The order matters: the hook is installed before the crash, and
// the child is waited for before its report is taken. Children use the exit codes 3, 4 and 5 for
// failed setup or a crash that did not happen, so death by a signal cannot be confused with them.
struct TextCase
{
    const char* name;
    int signal;
    int code;
    std::uintptr_t fault;
    std::uintptr_t ip;
    // 1 is a write, 0 a read and -1 unknown. With -1 the text leaves out the "location" part, so a
    // fault address of 0x10 does not appear in it.
    int access;
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// The signal alone does not decide the name: SIGFPE becomes a divide or an overflow by its code,
// and SIGSEGV with SI_USER was sent by a process, so it is no access violation. Addresses are
// padded to 16 upper-case digits, so 0xAB becomes 0x00000000000000AB.
const TextCase kTexts[] = {
    {"WriteToAddress10", SIGSEGV, SEGV_MAPERR, 0x10, 0x401000, 1,
     "EXCEPTION_ACCESS_VIOLATION writing location 0x0000000000000010 at address 0x0000000000401000."},
    {"ReadFromAddress", SIGSEGV, SEGV_ACCERR, 0xDEADBEEF, 0x7FFF12345678, 0,
     "EXCEPTION_ACCESS_VIOLATION reading location 0x00000000DEADBEEF at address 0x00007FFF12345678."},
    {"AccessUnknown", SIGSEGV, SEGV_MAPERR, 0x10, 0x1, -1, "EXCEPTION_ACCESS_VIOLATION at address 0x0000000000000001."},
    {"IntegerDivideByZero", SIGFPE, FPE_INTDIV, 0x401234, 0x401234, -1,
     "EXCEPTION_INT_DIVIDE_BY_ZERO at address 0x0000000000401234."},
    {"FloatOverflow", SIGFPE, FPE_FLTOVF, 0, 0xAB, -1, "EXCEPTION_FLT_OVERFLOW at address 0x00000000000000AB."},
    {"IllegalInstruction", SIGILL, ILL_ILLOPC, 0, 0x10, -1,
     "EXCEPTION_ILLEGAL_INSTRUCTION at address 0x0000000000000010."},
    {"PrivilegedInstruction", SIGILL, ILL_PRVOPC, 0, 0x10, -1,
     "EXCEPTION_PRIV_INSTRUCTION at address 0x0000000000000010."},
    {"Misaligned", SIGBUS, BUS_ADRALN, 0, 0x20, -1, "EXCEPTION_DATATYPE_MISALIGNMENT at address 0x0000000000000020."},
    {"Breakpoint", SIGTRAP, TRAP_BRKPT, 0, 0x30, -1, "EXCEPTION_BREAKPOINT at address 0x0000000000000030."},
    {"SentByAProcess", SIGSEGV, SI_USER, 0, 0x40, -1, "Unknown exception at address 0x0000000000000040."},
};

class CrashText : public ::testing::TestWithParam<TextCase>
{};

TEST_P(CrashText, NamesTheSignal)
{
    const TextCase& c = GetParam();
    char out[256];
    const std::size_t n = FormatCrashText(out, sizeof out, c.signal, c.code, c.fault, c.ip, c.access);
    // Building the string from the returned length checks the length and the characters together.
    EXPECT_EQ(std::string(out, n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CrashHook, CrashText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashHook, FormatCrashTextStopsAtTheBufferEnd)
{
    // Twelve bytes hold 11 characters and the terminating zero. The text is cut after
    // "EXCEPTION_I", and the returned count leaves out the zero.
    char out[12];
    const std::size_t n = FormatCrashText(out, sizeof out, SIGFPE, FPE_INTDIV, 0, 0, -1);
    EXPECT_EQ(n, 11u);
    EXPECT_STREQ(out, "EXCEPTION_I");
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

/** Runs body in a child process (that writes no core file); its wait status. */
int RunChild(const std::function<void()>& body)
{
    // The child works on a copy of this process's memory, so body may use captured references, but
    // its changes to variables stay in the child. Results come back through the wait status and
    // files.
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        body();
        // _exit skips the exit handlers and static destructors inherited from the test program. A
        // body that returns normally gives status 0.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(CrashHook, NoReportWithoutACrash)
{
    TempDir dir;
    // The ".part" file of an instance that was killed (its process is gone) is removed by the next one.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    // Until it is waited for, an ended child still occupies its process id as a zombie. Reaping it
    // makes the id in the stale file's name belong to no process.
    waitpid(gone, nullptr, 0);
    const std::string stale = dir.Path() + "/crash-report." + std::to_string(gone) + ".part";
    std::ofstream(stale).put('x');
    const std::string own = dir.Path() + "/crash-report." + std::to_string(getpid()) + ".part";

    ASSERT_TRUE(InstallCrashHook(dir.Path()));
    // The file exists from installation on, before there is a crash.
    EXPECT_TRUE(Exists(own));
    EXPECT_FALSE(Exists(stale));
    UninstallCrashHook();
    EXPECT_FALSE(TakePendingCrashReport(dir.Path()).has_value());
    EXPECT_FALSE(Exists(own)) << "removed at a normal end";
    // So is a child's, that ends through exit() as Qt ends the program when the X11 connection breaks.
    const int status = RunChild([&] {
        // std::exit runs the registered exit handlers, which _exit would skip. The hook has to
        // remove its file that way, as UninstallCrashHook is not called here.
        if (!InstallCrashHook(dir.Path()))
            _exit(3);
        std::exit(0);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dir.EntryCount(), 0);
}

void WriteTo(std::uintptr_t address)
{
    volatile std::uintptr_t at = address; // volatile: the compiler cannot see (or warn about) the bad write
    *reinterpret_cast<volatile int*>(at) = 1;
}

void CrashWithWriteTo(const std::string& folder, std::uintptr_t address)
{
    // Neither 3 nor 4 counts as a death by signal, so a failed installation or a write that does
    // not fault fails the calling test.
    if (!InstallCrashHook(folder))
        _exit(3);
    WriteTo(address);
    _exit(4);
}

void CrashWithWriteTo10(const std::string& folder)
{
    CrashWithWriteTo(folder, 0x10);
}

TEST(CrashHookDeathTest, FatalSignalLeavesAReportForTheNextStart)
{
    // "fast" forks: the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    // The process must still die from SIGSEGV after the report is written, so its parent sees a
    // real crash. The empty pattern accepts whatever is on stderr.
    EXPECT_EXIT(CrashWithWriteTo10(dir.Path()), ::testing::KilledBySignal(SIGSEGV), "");

    // The next start finds the report once.
    const auto report = TakePendingCrashReport(dir.Path());
    ASSERT_TRUE(report.has_value());
#if defined(__x86_64__)
    // rfind with position 0 tests for a prefix. The prefix ends at "0x" because the address of the
    // faulting instruction differs between builds.
    EXPECT_EQ(
        report->exceptionText.rfind("EXCEPTION_ACCESS_VIOLATION writing location 0x0000000000000010 at address 0x", 0),
        0u)
        << report->exceptionText;
#else
    EXPECT_EQ(report->exceptionText.rfind("EXCEPTION_ACCESS_VIOLATION", 0), 0u) << report->exceptionText;
#endif
    EXPECT_NE(report->instructionAddress, 0u);
    EXPECT_NE(report->text.find("Signal: 11 (SIGSEGV)"), std::string::npos);
    EXPECT_NE(report->text.find("Backtrace:"), std::string::npos);
    EXPECT_FALSE(TakePendingCrashReport(dir.Path()).has_value());
    // Taking the report does not discard it: its text stays in the folder under this name.
    std::ifstream old(dir.Path() + "/crash-report.old.txt");
    EXPECT_TRUE(old.good());
}

volatile int g_recursionLimit = INT_MAX;

/** Fills the stack until it overflows (the limit is never reached; it only keeps the compiler from seeing that). */
[[gnu::noinline]] int Recurse(volatile char* previous)
{
    // Each call uses at least 4096 bytes, so INT_MAX calls would need about 8 TiB of stack. The
    // overflow comes long before the limit.
    volatile char frame[4096];
    frame[0] = static_cast<char>(previous ? previous[0] + 1 : 0);
    const int left = g_recursionLimit;
    g_recursionLimit = left - 1;
    if (left <= 0)
        return frame[0];
    // The addition after the call prevents a tail call, which could reuse one frame and never
    // overflow.
    return Recurse(frame) + frame[1];
}

struct ThreadKind
{
    const char* name;
    std::function<void(std::function<void()>)> start;
};

void PrintTo(const ThreadKind& kind, std::ostream* os)
{
    *os << kind.name;
}

class StackOverflowOnAThread : public ::testing::TestWithParam<ThreadKind>
{};

// The handler needs a stack of its own on the thread that overflowed: without one no report is written.
TEST_P(StackOverflowOnAThread, LeavesAReport)
{
    TempDir dir;
    const int status = RunChild([&] {
        if (!InstallCrashHook(dir.Path()))
            _exit(3);
        GetParam().start([] { Recurse(nullptr); });
        // StartThread does not wait for the thread, so the main thread waits here. Without it the
        // child could reach _exit(4) before the overflow.
        pause();
        _exit(4);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const auto report = TakePendingCrashReport(dir.Path());
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->exceptionText.rfind("EXCEPTION_ACCESS_VIOLATION", 0), 0u) << report->exceptionText;
}

INSTANTIATE_TEST_SUITE_P(CrashHook, StackOverflowOnAThread,
                         ::testing::Values(ThreadKind{"Worker",
                                                      [](std::function<void()> fn) {
                                                          if (!StartThread(std::move(fn)))
                                                              _exit(5);
                                                      }},
                                           ThreadKind{"Joinable",
                                                      [](std::function<void()> fn) {
                                                          StartJoinableThread(std::move(fn)).join();
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

// One instance ends normally while another runs, then the other crashes: its report is there. A second crash
// before the first report was offered keeps both, offered at two starts.
TEST(CrashHook, InstancesSideBySideKeepTheirReports)
{
    TempDir dir;
    // The two pipes fix the order: the child reports that its hook is installed, the parent starts
    // and ends its own instance, then the child is told to crash.
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t running = fork();
    if (running == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (!InstallCrashHook(dir.Path()))
            _exit(3);
        char c = 'r';
        if (write(fromChild[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1)
            _exit(5);
        WriteTo(0x10);
        _exit(4);
    }
    char c = 0;
    ASSERT_EQ(read(fromChild[0], &c, 1), 1);
    // This process is the other instance: it starts and ends while the first one runs.
    ASSERT_TRUE(InstallCrashHook(dir.Path()));
    // This must remove the file of this process and leave the one of the running child, which
    // shares the folder.
    UninstallCrashHook();
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    int status = 0;
    waitpid(running, &status, 0);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        close(fd);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The first report has not been taken yet, so this crash must not overwrite it. Its address
    // 0x20 tells it from the first one at 0x10.
    EXPECT_TRUE(WIFSIGNALED(RunChild([&] { CrashWithWriteTo(dir.Path(), 0x20); })));
#if defined(__x86_64__)
    const char* first = "EXCEPTION_ACCESS_VIOLATION writing location 0x0000000000000010";
    const char* second = "EXCEPTION_ACCESS_VIOLATION writing location 0x0000000000000020";
#else
    const char* first = "EXCEPTION_ACCESS_VIOLATION";
    const char* second = first;
#endif
    // Reports come out oldest first: 0x10, then 0x20, then nothing. Where the text is compared
    // without an address, the two cannot be told apart and the order is not checked.
    const auto one = TakePendingCrashReport(dir.Path());
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->exceptionText.rfind(first, 0), 0u) << one->exceptionText;
    const auto two = TakePendingCrashReport(dir.Path());
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->exceptionText.rfind(second, 0), 0u) << two->exceptionText;
    EXPECT_FALSE(TakePendingCrashReport(dir.Path()).has_value());
}

} // namespace
