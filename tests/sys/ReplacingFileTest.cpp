// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/ReplacingFile.h"

#include "platform/sys/Arena.h"
#include "platform/sys/Event.h"
#include "platform/sys/Thread.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tessarin::sys;
using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;

namespace {

unsigned ModeOf(const std::string& path)
{
    struct stat st
    {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(ReplacingFile, TargetChangesOnlyOnCommit)
{
    TempDir dir;
    const std::string path = dir.Write("f", "old");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("new"));
        EXPECT_EQ(ReadFileBytes(path), "old");
    } // no Commit
    EXPECT_EQ(ReadFileBytes(path), "old");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // no temporary left
}

TEST(ReplacingFile, PermissionsAreKeptAndLinksReplacedNotFollowed)
{
    TempDir dir;
    const std::string path = dir.Write("f", "old");
    chmod(path.c_str(), 0640);
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path, 0600));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ModeOf(path), 0640u);

    ReplacingFile secret;
    ASSERT_TRUE(secret.Open(dir.File("key.bin"), 0600));
    ASSERT_TRUE(secret.Commit());
    EXPECT_EQ(ModeOf(dir.File("key.bin")), 0600u);

    // A link planted at the name (in a shared sticky folder) must not redirect the write: the name is replaced
    // and what the link pointed to stays as it was.
    const std::string shared = dir.File("shared");
    std::filesystem::create_directory(shared);
    chmod(shared.c_str(), 01777);
    const std::string link = shared + "/link";
    std::filesystem::create_symlink(path, link);
    ReplacingFile atLink;
    ASSERT_TRUE(atLink.Open(link));
    ASSERT_TRUE(atLink.Write("new file"));
    ASSERT_TRUE(atLink.Commit());
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(link), "new file");
    EXPECT_EQ(ReadFileBytes(path), "");
    EXPECT_EQ(ModeOf(path), 0640u);
}

TEST(ReplacingFile, TheUsersOwnLinkIsFollowed)
{
    // A settings file kept with the user's dotfiles, linked from where the program looks for it.
    TempDir dir;
    std::filesystem::create_directory(dir.File("dotfiles"));
    const std::string real = dir.Write("dotfiles/settings.ini", "old");
    chmod(real.c_str(), 0640);
    const std::string link = dir.File("settings.ini");
    std::filesystem::create_symlink("dotfiles/settings.ini", link);
    ReplacingFile file;
    ASSERT_TRUE(file.Open(link, 0600)) << file.ErrorText();
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit()) << file.ErrorText();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), "new");
    EXPECT_EQ(ModeOf(real), 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("dotfiles")), {}), 1);
}

TEST(ReplacingFile, MissingFolderIsReported)
{
    TempDir dir;
    ReplacingFile file;
    EXPECT_FALSE(file.Open(dir.File("no/such/f")));
    EXPECT_FALSE(file.ErrorText().empty());
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
}

// The program ends while a copy over an older (hard-linked, longer) file is in its middle: the end waits for it,
// saying so on stderr, and leaves the whole new data through both names and nothing beside them. The copy holds
// after its first block until the end has said that it waits.
struct EndCase
{
    const char* name;
    std::function<void()> end; // in the child, once the copy is under way
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramEndDuringACopy : public ::testing::TestWithParam<EndCase>
{};

TEST_P(ProgramEndDuringACopy, WaitsUntilTheCopyIsOnTheDisk)
{
    TempDir dir;
    const std::string output = dir.Write("out", std::string(3u << 20, 'o'));
    ASSERT_EQ(link(output.c_str(), dir.File("second").c_str()), 0);
    const std::string errors = dir.File("stderr"); // beside the output: an entry the test expects
    const std::string data(5u << 19, 'n');         // two and a half copy blocks
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        Event inCopy;
        SetCopyPaceForTests([&](std::uint64_t) {
            if (inCopy.IsSet())
                return;
            inCopy.Set();
            const std::string said = "finishing the copy over " + output;
            for (int i = 0; i < 2000 && ReadFileBytes(errors).find(said) == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        if (!StartThread([&] {
                ReplacingFile file;
                if (!file.Open(output) || !file.Write(data) || !file.Commit())
                    std::_Exit(3);
            }))
            std::_Exit(2);
        inCopy.Wait();
        GetParam().end();
        std::_Exit(4);
    }
    int status = 0;
    for (int i = 0; i < 3000 && waitpid(child, &status, WNOHANG) != child; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child did not end";
    }

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(ReadFileBytes(output) == data) << "the older file is half new, half old";
    EXPECT_EQ(dir.EntryCount(), 3) << "the kept copy is left beside the output";
    EXPECT_EQ(ReadFileBytes(errors), "tessarin: finishing the copy over " + output + " before ending\n");
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEndDuringACopy,
                         ::testing::Values(EndCase{"WaitForThreadsThenExit",
                                                   [] {
                                                       // As the program's main: the worker may still be on its way
                                                       // out once the copy is done.
                                                       (void)WaitForThreads(50);
                                                       std::_Exit(0);
                                                   }},
                                           EndCase{"ExitMeanwhile", [] { std::exit(0); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Event, ManualAndAutoReset)
{
    Event manual(true, false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.IsSet());
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());

    Event autoReset(false, true);
    EXPECT_TRUE(autoReset.Wait(0));
    EXPECT_FALSE(autoReset.Wait(0)); // one waiter took it
    std::thread setter([&] { autoReset.Set(); });
    EXPECT_TRUE(autoReset.Wait(5000));
    setter.join();
}

TEST(Arena, ZeroFilledAlignedBlocksFreedTogether)
{
    Arena arena(64);
    auto* first = static_cast<unsigned char*>(arena.Allocate(3));
    auto* big = static_cast<unsigned char*>(arena.Allocate(1000)); // larger than a chunk
    ASSERT_NE(first, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big) % alignof(std::max_align_t), 0u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(big[i], 0);
    EXPECT_GE(arena.BytesAllocated(), 1003u);
    arena.Reset();
    EXPECT_EQ(arena.BytesAllocated(), 0u);
}

} // namespace
