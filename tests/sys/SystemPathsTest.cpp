// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/SystemPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace tessarin::sys;

namespace {

/** Sets or clears an environment variable for one test, restoring it afterwards. */
class ScopedEnv
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // string literals.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            // The value is copied before the environment is changed, because setenv and unsetenv
            // may invalidate the pointer getenv returned.
            m_old = old;
            m_had = true;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    // Tells a variable that was unset from one set to an empty string, so the destructor clears
    // the first and restores the second as empty.
    bool m_had = false;
};

TEST(SystemPaths, IniFileFollowsXdgConfigHome)
{
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/custom/config/");
        EXPECT_EQ(GetConfigDirectory(), "/custom/config/tessarin/");
        EXPECT_EQ(GetIniFilePath(), "/custom/config/tessarin/tessarin.ini");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir"); // ignored, as the XDG rules say
        EXPECT_EQ(GetIniFilePath(), "/home/someone/.config/tessarin/tessarin.ini");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(GetIniFilePath(), "/home/someone/.config/tessarin/tessarin.ini");
    }
}

TEST(SystemPaths, StartDirectoryAndExecutable)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // getcwd gives no trailing slash except for the root itself, so /tmp is expected as /tmp/
    // while / must not become //.
    const std::string expected = std::string(cwd) == "/" ? "/" : std::string(cwd) + "/";
    EXPECT_EQ(GetStartDirectory(), expected);
    const std::string exe = GetExecutablePath();
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_sys_SystemPathsTest");
}

} // namespace
