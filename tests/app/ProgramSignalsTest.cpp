// SPDX-License-Identifier: GPL-3.0-or-later
// Signals from outside: SIGTERM, SIGHUP and SIGINT close the program as its window's close button does (a running
// command cancelled first, then the settings and histories saved), and the programs it starts begin with the
// file-size signal's default action, although the program catches that signal for itself.
#include "app/CApplicationDialog.h"
#include "framework/ui/CWorkingPage.h"
#include "platform/sys/FileSizeSignal.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/Thread.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/QuitRequests.h"
#include "platform/ui/Shell.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/Base64PageIds.h"
#include "tests/app/WindowWithPage.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;

/** The child's status, or a failure note when it has not ended within 20 s (it is then killed). */
int WaitForChild(pid_t child, bool& hung)
{
    int status = 0;
    for (int i = 0; i < 2000; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) {
            hung = false;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    hung = true;
    return status;
}

std::string Describe(int status, bool hung)
{
    if (hung)
        return "did not end; killed";
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with exit code " + std::to_string(WEXITSTATUS(status));
}

/** Every entry of the settings folder whose name starts with "crash-report". */
std::vector<std::string> CrashReportFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("crash-report", 0) == 0)
                names.push_back(entry.path().filename().string());
    return names;
}

/** In a child: the quit signals at their default action, however the test itself was started. */
void DefaultQuitSignals()
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
}

/**
 * Runs window, which ends its process, in a child with its own settings folder, offscreen and with the quit signals
 * at their default action; the child's status.
 */
int RunWindowChild(const TempDir& config, const std::function<void()>& window, bool& hung)
{
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const pid_t child = fork();
    if (child == 0) {
        DefaultQuitSignals();
        window();
        _exit(127);
    }
    int status = 0;
    if (child > 0)
        status = WaitForChild(child, hung);
    else
        ADD_FAILURE() << "fork: " << std::strerror(errno);
    unsetenv("XDG_CONFIG_HOME");
    return status;
}

// The program itself: nothing but the signal ends it.

struct SignalCase
{
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramOnASignal : public ::testing::TestWithParam<SignalCase>
{};

/** Whether signal is in the process's mask named field ("SigCgt:", "SigIgn:") of /proc/<pid>/status. */
bool InMask(pid_t pid, const std::string& field, int signal)
{
    std::istringstream lines(ReadFileBytes("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(field, 0) == 0)
            return (std::stoull(line.substr(field.size()), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

bool Catches(pid_t pid, int signal)
{
    return InMask(pid, "SigCgt:", signal);
}

/** Starts the program in a settings folder of config's, with SIGHUP ignored first where hangupIgnored. */
pid_t StartProgram(const TempDir& config, bool hangupIgnored)
{
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        setenv("HOME", config.Path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        DefaultQuitSignals();
        if (hangupIgnored)
            std::signal(SIGHUP, SIG_IGN);
        char program[] = TESSARIN_PROGRAM;
        char* argv[] = {program, nullptr};
        execv(program, argv);
        _exit(127);
    }
    return child;
}

TEST_P(ProgramOnASignal, SavesTheSettingsAndEndsAsAtAClose)
{
    TempDir config;
    const std::string folder = config.File("tessarin");
    const pid_t child = StartProgram(config, false);
    ASSERT_GE(child, 0);
    // The signal is sent once the program listens for it (or, if it never does, after a while all the same).
    for (int i = 0; i < 1000 && !Catches(child, GetParam().signal); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(child, GetParam().signal);
    bool hung = false;
    const int status = WaitForChild(child, hung);

    ASSERT_TRUE(!hung && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status, hung);
    // Saved only at a close: the window's placement and the options.
    EXPECT_TRUE(tessarin::sys::IniReadString(folder + "/tessarin.ini", "Options", "DialogPlacement").has_value());
    EXPECT_TRUE(tessarin::sys::IniReadString(folder + "/tessarin.ini", "Options", "InputType").has_value());
    EXPECT_TRUE(CrashReportFiles(folder).empty()) << "the crash hook's file goes as at a normal end";
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramOnASignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Hangup", SIGHUP},
                                           SignalCase{"Interrupt", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started with nohup, the program keeps a hangup ignored and outlives its terminal; SIGTERM still closes it.
TEST(ProgramStartedWithNohup, KeepsAHangupIgnored)
{
    TempDir config;
    const pid_t child = StartProgram(config, true);
    ASSERT_GE(child, 0);
    for (int i = 0; i < 1000 && !Catches(child, SIGTERM); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(InMask(child, "SigIgn:", SIGHUP));
    EXPECT_FALSE(Catches(child, SIGHUP));
    kill(child, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "ended by the hangup";
    kill(child, SIGTERM);
    bool hung = false;
    status = WaitForChild(child, hung);
    EXPECT_TRUE(!hung && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status, hung);
}

// The main window in a child process, with a command running when the signal comes.

class WaitingPage : public CWorkingPage
{
public:
    explicit WaitingPage(ITabHost* host) : CWorkingPage(host) {}
    void OnInputTypeChanged(InputType) override {}
    /** stopsOnCancel false: a long step that does not look at the cancel until release. */
    bool Start(bool stopsOnCancel)
    {
        return StartWorker([stopsOnCancel, release = release](CWorker& worker) {
            while (stopsOnCancel ? !worker.IsCancelRequested() : !release->IsSet())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    std::shared_ptr<tessarin::sys::Event> release = std::make_shared<tessarin::sys::Event>(true, false);

protected:
    void SetCommandsEnabled(bool) override {}
};

using WindowWithWaitingPage = tessarin::test::WindowWithPage<WaitingPage>;

enum class Running
{
    Worker,         // it stops on the cancel
    LongStepWorker, // inside a long step until the window has gone
    FileDialog,     // the input's file dialog is open, the main window busy with it
};

struct RunCase
{
    const char* name;
    int signal;
    int count; // signals sent
    Running running;
    int endWaitMs; // the wait for the cancelled worker
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

// The child's exit codes besides 0 (everything as expected).
enum ChildFault
{
    kWorkerNotStarted = 10,
    kFileDialogNotOpen,
    kCancelNotWaitedFor,
    kClosedOnlyAfterTheWorker,
};

const char* const kTyped = "typed before the signal";

/** The input's type (its index in the type box) and the history its text is kept in. */
std::pair<int, const char*> InputOf(Running running)
{
    return running == Running::FileDialog ? std::pair(0, "InputFileHistory") : std::pair(3, "InputStringHistory");
}

/** The application, dispatcher and resources as the program's main sets them up, with the end's wait given. */
class ProgramApplication
{
public:
    explicit ProgramApplication(int endWaitMs) : m_application(m_argc, m_argv)
    {
        tessarin::ui::Dispatcher::Install();
        RegisterProgramResources();
        CMainDialog::SetEndWaitForTests(endWaitMs);
    }

private:
    int m_argc = 1;
    char m_name[9] = "tessarin";
    char* m_argv[2] = {m_name, nullptr};
    QApplication m_application;
};

int RunWindowUntilSignalled(const RunCase& c)
{
    const ProgramApplication application(c.endWaitMs);
    WindowWithWaitingPage dialog;
    dialog.AboutTab().SetAddresses({});
    const tessarin::ui::QuitRequests quit([&dialog] { dialog.EndProgram(); });
    int fault = 0;
    const auto signal = [&c] {
        for (int i = 0; i < c.count; ++i)
            kill(getpid(), c.signal);
    };
    QTimer::singleShot(0, [&] {
        // The session's change: a text in the input, which the close keeps in its history.
        const int typeIndex = InputOf(c.running).first;
        QComboBox* type = dialog.GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
        type->setCurrentIndex(typeIndex);
        emit type->activated(typeIndex);
        dialog.GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit()->setText(kTyped);
        if (c.running == Running::FileDialog) {
            QTimer::singleShot(0, [&] { // inside the dialog's loop
                if (!QApplication::activeModalWidget() || !dialog.IsBusy())
                    fault = kFileDialogNotOpen;
                signal();
            });
            dialog.GetDlgItemAs<QAbstractButton>(IDC_INPUT_BROWSE)->click();
            return;
        }
        if (!dialog.page.Start(c.running == Running::Worker)) {
            fault = kWorkerNotStarted;
            return;
        }
        signal();
    });
    dialog.ShowModal(nullptr, IDD_MAIN, IDI_PROGRAM);
    if (!fault && c.running == Running::Worker && dialog.page.GetLastOutcome() != WorkerOutcome::Cancelled)
        fault = kCancelNotWaitedFor;
    if (!fault && c.running == Running::LongStepWorker && !dialog.page.IsWorkerRunning())
        fault = kClosedOnlyAfterTheWorker;
    dialog.page.release->Set();
    (void)tessarin::sys::WaitForThreads(1000);
    return fault;
}

class WindowOnASignal : public ::testing::TestWithParam<RunCase>
{};

TEST_P(WindowOnASignal, CancelsTheRunAndSavesTheSession)
{
    TempDir config;
    bool hung = false;
    const int status = RunWindowChild(
        config, [] { _exit(RunWindowUntilSignalled(GetParam())); }, hung);

    ASSERT_TRUE(!hung && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status, hung);
    EXPECT_EQ(tessarin::sys::IniReadString(config.File("tessarin/tessarin.ini"), InputOf(GetParam().running).second,
                                           "Item_0"),
              kTyped);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WindowOnASignal,
    ::testing::Values(RunCase{"TermWhileAWorkerRuns", SIGTERM, 1, Running::Worker, 3000},
                      RunCase{"InterruptWhileAWorkerIsInALongStep", SIGINT, 1, Running::LongStepWorker, 100},
                      // The second signal ends the wait for a worker that would keep it to its end.
                      RunCase{"SecondHangupStopsTheWait", SIGHUP, 2, Running::LongStepWorker, 600000},
                      RunCase{"TermWhileTheFileDialogIsOpen", SIGTERM, 1, Running::FileDialog, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

// A quit signal while a run copies its output over an older file (hard-linked, so written in place, and longer):
// Cancel stops the rest, the window closes, and the program ends only once the copy is on the disk, saying so on
// stderr; a second signal meanwhile does not cut it either. The end is main's: the window's loop, then the wait for
// the workers, then _Exit. The copy holds after its first block until the end has said that it waits.

/** The whole Base64 of lines zero bytes, in the page's lines of 72 characters (54 bytes each). */
std::string Base64OfZeros(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::string(72, 'A') + '\n';
    return text;
}

constexpr int kLines = 40000; // nearly three of the copy's blocks

void RunWindowUntilTheCopyIsCut(const std::string& input, const std::string& output, const std::string& errors)
{
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
    std::atomic<bool> paced{false};
    tessarin::sys::SetCopyPaceForTests([&](std::uint64_t) {
        if (paced.exchange(true))
            return;
        raise(SIGTERM);
        const std::string said = "finishing the copy over " + output;
        for (int i = 0; i < 2000 && ReadFileBytes(errors).find(said) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        raise(SIGTERM);
    });
    {
        const ProgramApplication application(100);
        CApplicationDialog dialog;
        dialog.AboutTab().SetAddresses({});
        const tessarin::ui::QuitRequests quit([&dialog] { dialog.EndProgram(); });
        QTimer::singleShot(0, [&] {
            auto* tabs = dialog.GetDlgItemAs<QTabWidget>(IDC_TABS);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == "Base64")
                    tabs->setCurrentIndex(i);
            QComboBox* type = dialog.GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
            type->setCurrentIndex(0);
            emit type->activated(0);
            QLineEdit* edit = dialog.GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit();
            edit->setText(QString::fromStdString(input));
            emit edit->textEdited(edit->text());
            CBase64Tab& page = dialog.Base64Tab();
            page.GetDlgItemAs<QAbstractButton>(IDC_BASE64_OUTPUT_FILE)->click();
            page.GetDlgItemAs<QComboBox>(IDC_BASE64_OUTPUT)->setEditText(QString::fromStdString(output));
            page.GetDlgItemAs<QAbstractButton>(IDC_BASE64_ENCODE)->click();
        });
        dialog.ShowModal(nullptr, IDD_MAIN, IDI_PROGRAM);
    }
    (void)tessarin::sys::WaitForThreads(1000);
    std::fflush(nullptr);
    std::_Exit(paced ? 0 : kWorkerNotStarted);
}

TEST(WindowOnASignalDuringACopy, EndsOnlyOnceTheCopyOverTheOlderFileIsOnTheDisk)
{
    TempDir config, data;
    const std::string input = data.Write("zeros", std::string(54 * kLines, '\0'));
    const std::string output = data.Write("out.b64", std::string(4000000, 'o'));
    ASSERT_EQ(link(output.c_str(), data.File("second").c_str()), 0);
    const std::string errors = config.File("stderr");
    bool hung = false;
    const int status = RunWindowChild(
        config, [&] { RunWindowUntilTheCopyIsCut(input, output, errors); }, hung);

    ASSERT_TRUE(!hung && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status, hung);
    const std::string expected = Base64OfZeros(kLines);
    EXPECT_TRUE(ReadFileBytes(output) == expected) << "the older file is half new, half old";
    EXPECT_TRUE(ReadFileBytes(data.File("second")) == expected);
    EXPECT_EQ(data.EntryCount(), 3) << "something is left beside the output";
    EXPECT_NE(ReadFileBytes(errors).find("tessarin: finishing the copy over " + output + " before ending\n"),
              std::string::npos)
        << ReadFileBytes(errors);
}

// A program the program starts.

/** The "SigIgn:" mask of a /proc/<pid>/status text; 0 when it has none. */
unsigned long long IgnoredSignals(const std::string& status)
{
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

struct StartCase
{
    const char* name;
    std::function<void(const std::string& file)> open;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartedProgram : public ::testing::TestWithParam<StartCase>
{};

TEST_P(StartedProgram, BeginsWithTheFileSizeSignalsDefaultAction)
{
    // The desktop's opener is a script that keeps the status of the program it starts, as it would start a viewer.
    TempDir dir;
    const std::string status = dir.File("status");
    std::filesystem::create_directory(dir.File("bin"));
    const std::string opener = dir.Write("bin/xdg-open", "#!/bin/sh\ncat /proc/self/status > '" + status +
                                                             ".tmp'\nmv '" + status + ".tmp' '" + status + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const std::string file = dir.Write("generated.txt", "hashes\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char* path = std::getenv("PATH");
        setenv("PATH", (dir.File("bin") + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        // A platform whose opener is the desktop's, as on X11 (the offscreen one opens nothing); port 0: any free one.
        setenv("QT_QPA_PLATFORM", "vnc:port=0", 1);
        tessarin::sys::CatchFileSizeSignal(); // as the program does at its start
        int argc = 1;
        char name[] = "tessarin";
        char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        tessarin::ui::Dispatcher::Install();
        GetParam().open(file);
        for (int i = 0; i < 1000 && !std::filesystem::exists(status); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        _exit(0);
    }
    bool hung = false;
    const int end = WaitForChild(child, hung);
    ASSERT_TRUE(!hung && WIFEXITED(end) && WEXITSTATUS(end) == 0) << Describe(end, hung);
    const std::string text = ReadFileBytes(status);
    ASSERT_NE(text.find("SigIgn:"), std::string::npos) << "the opener did not run";
    EXPECT_EQ(IgnoredSignals(text) & (1ull << (SIGXFSZ - 1)), 0u) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Openers, StartedProgram,
    ::testing::Values(StartCase{"OpenWithDefaultProgram",
                                [](const std::string& file) { tessarin::ui::OpenWithDefaultProgram(file); }},
                      StartCase{"OpenFolder",
                                [](const std::string& file) {
                                    tessarin::ui::OpenFolder(std::filesystem::path(file).parent_path().string());
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
