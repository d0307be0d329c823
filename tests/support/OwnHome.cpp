// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program: before main, the process gets a home, settings, cache, data and runtime folder
// of its own in the temporary folder, removed when it ends, so that nothing a test does (Qt's file-dialog state
// included) lands in the user's home.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}

class OwnHome
{
public:
    OwnHome()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string home = std::string(temp && *temp ? temp : "/tmp") + "/tessarin-test-home.XXXXXX";
        const std::string runtime = "/runtime";
        if (!mkdtemp(home.data()) || mkdir((home + runtime).c_str(), 0700) != 0) {
            std::perror("tessarin tests: no home folder of their own in the temporary folder");
            std::_Exit(1);
        }
        m_home = home;
        m_owner = getpid();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + runtime).c_str(), 1);
    }
    ~OwnHome()
    {
        // A forked child that ends through exit() leaves the folder to its parent.
        if (getpid() == m_owner)
            nftw(m_home.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

private:
    std::string m_home;
    pid_t m_owner = 0;
};

const OwnHome g_ownHome;

} // namespace
