// SPDX-License-Identifier: GPL-3.0-or-later
// The program started where no window can be shown says why and ends with exit code 1, not with Qt's abort.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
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

Outcome RunProgram(const std::vector<std::string>& environment)
{
    tessarin::test::TempDir config;
    std::vector<std::string> env = environment;
    env.push_back("XDG_CONFIG_HOME=" + config.Path());
    env.push_back("HOME=" + config.Path());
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

TEST_P(NoDesktopSession, SaysWhatIsMissingAndEndsWithExitCodeOne)
{
    const Outcome outcome = RunProgram(GetParam().environment);
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "ended by a signal: " << outcome.errors;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 1);
    EXPECT_NE(outcome.errors.find(GetParam().expectedText), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("Reinstalling"), std::string::npos) << outcome.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDesktopSession,
    ::testing::Values(SessionCase{"NoDisplaySet", {}, "neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set"},
                      SessionCase{"DisplayWithoutAServer",
                                  {"DISPLAY=:64999", "QT_QPA_PLATFORM=xcb"},
                                  "cannot open a window on this desktop session (DISPLAY=:64999"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
