// SPDX-License-Identifier: GPL-3.0-or-later
// The program started where no window can be shown says why and ends with exit code 1, not with Qt's abort, and
// leaves its settings folder as it found it: no crash-report file of its own, an earlier crash's report not taken.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome
{
    int status = -1;
    std::string errors;
};

Outcome RunProgram(const std::vector<std::string>& environment, const std::string& config)
{
    std::vector<std::string> env = environment;
    env.push_back("XDG_CONFIG_HOME=" + config);
    env.push_back("HOME=" + config);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 2);
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char program[] = TESSARIN_PROGRAM;
        char* argv[] = {program, nullptr};
        execve(program, argv, envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    Outcome outcome;
    std::array<char, 4096> chunk{};
    ssize_t n = 0;
    while ((n = read(pipeFds[0], chunk.data(), chunk.size())) > 0)
        outcome.errors.append(chunk.data(), static_cast<std::size_t>(n));
    close(pipeFds[0]);
    waitpid(child, &outcome.status, 0);
    return outcome;
}

struct SessionCase
{
    const char* name;
    std::vector<std::string> environment;
    const char* expectedText;
};

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoDesktopSession : public ::testing::TestWithParam<SessionCase>
{};

/** Every entry under folder, by its path relative to it, with the bytes of the files. */
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        contents[std::filesystem::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? tessarin::test::ReadFileBytes(entry.path().string()) : "<folder>";
    return contents;
}

TEST_P(NoDesktopSession, SaysWhatIsMissingAndEndsWithExitCodeOne)
{
    // The last run crashed: its report waits to be offered by a start that shows a window.
    tessarin::test::TempDir config;
    std::filesystem::create_directories(config.File("tessarin"));
    std::ofstream(config.File("tessarin/crash-report.txt")) << "EXCEPTION_ACCESS_VIOLATION at address 0x1.\n";
    const auto before = Contents(config.Path());

    const Outcome outcome = RunProgram(GetParam().environment, config.Path());
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "ended by a signal: " << outcome.errors;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 1);
    EXPECT_NE(outcome.errors.find(GetParam().expectedText), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("Reinstalling"), std::string::npos) << outcome.errors;
    EXPECT_EQ(Contents(config.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDesktopSession,
    ::testing::Values(SessionCase{"NoDisplaySet", {}, "neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set"},
                      SessionCase{"DisplayWithoutAServer",
                                  {"DISPLAY=:64999", "QT_QPA_PLATFORM=xcb"},
                                  "cannot open a window on this desktop session (DISPLAY=:64999"},
                      // A platform chosen in the environment, as some desktops set for every program.
                      SessionCase{"PlatformWithoutDisplay",
                                  {"QT_QPA_PLATFORM=xcb"},
                                  "cannot open a window on this desktop session (DISPLAY=, WAYLAND_DISPLAY=)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
