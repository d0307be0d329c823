// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/CrashHook.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <unistd.h>

using namespace tessarin::sys;
using tessarin::test::TempDir;

namespace {

struct TextCase
{
    const char* name;
    int signal;
    int code;
    std::uintptr_t fault;
    std::uintptr_t ip;
    int access;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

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
    EXPECT_EQ(std::string(out, n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CrashHook, CrashText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashHook, FormatCrashTextStopsAtTheBufferEnd)
{
    char out[12];
    const std::size_t n = FormatCrashText(out, sizeof out, SIGFPE, FPE_INTDIV, 0, 0, -1);
    EXPECT_EQ(n, 11u);
    EXPECT_STREQ(out, "EXCEPTION_I");
}

TEST(CrashHook, NoReportWithoutACrash)
{
    TempDir dir;
    ASSERT_TRUE(InstallCrashHook(dir.Path()));
    UninstallCrashHook();
    EXPECT_FALSE(TakePendingCrashReport(dir.Path()).has_value());
    EXPECT_EQ(access((dir.Path() + "/crash-report.txt.part").c_str(), F_OK), -1); // removed at a normal end
}

void CrashWithWriteTo10(const std::string& folder)
{
    if (!InstallCrashHook(folder))
        _exit(3);
    volatile std::uintptr_t address = 0x10; // volatile: the compiler cannot see (or warn about) the bad write
    *reinterpret_cast<volatile int*>(address) = 1;
    _exit(4);
}

TEST(CrashHookDeathTest, FatalSignalLeavesAReportForTheNextStart)
{
    // "fast" forks: the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    EXPECT_EXIT(CrashWithWriteTo10(dir.Path()), ::testing::KilledBySignal(SIGSEGV), "");

    // The next start finds the report once.
    const auto report = TakePendingCrashReport(dir.Path());
    ASSERT_TRUE(report.has_value());
#if defined(__x86_64__)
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
    std::ifstream old(dir.Path() + "/crash-report.old.txt");
    EXPECT_TRUE(old.good());
}

} // namespace
