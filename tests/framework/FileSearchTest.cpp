// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FileSearch.h"

#include "platform/sys/Event.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using tessarin::test::TempDir;

namespace {

// Exercises a recursive file search on a small tree that is built anew for each test. Besides
// plain files the tree holds links to folders already reachable, a dangling link and a FIFO, so
// that loops, repeats and special files are covered. Find runs the search and returns paths
// relative to the root in the order reported, which lets the tests check order as well as content.
// A walk can be ended by the callback or by the cancel event, and the stopped flag reports either.
class FileSearch : public ::testing::Test
{
protected:
    // The tree needs a case-sensitive file system, since "sub" and "SUB" must be two folders.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        m_root = m_dir.Path() + "/root";
        fs::create_directories(m_root + "/sub/deeper");
        fs::create_directories(m_root + "/SUB"); // differs from "sub" only in case: another folder
        for (const char* name : {"a.txt", "b.TXT", "c.log", "sub/d.txt", "sub/e.bin", "sub/deeper/f.txt", "SUB/g.txt"})
            m_dir.Write(std::string("root/") + name, name);
        // A link target is resolved from the folder that holds the link, so ".." inside sub is the
        // root.
        fs::create_directory_symlink("..", m_root + "/sub/up");   // a loop back to the root
        fs::create_directory_symlink("sub", m_root + "/sublink"); // a second path to sub
        // This name and pipe.txt match "*.txt", so only their file type can keep them out of the
        // results.
        fs::create_symlink("nowhere", m_root + "/dead.txt");
        ASSERT_EQ(mkfifo((m_root + "/pipe.txt").c_str(), 0600), 0);
    }

    // The extra callback runs after the path is recorded, so a file on which it returns false is
    // still in the result.
    std::vector<std::string> Find(const FileSearchOptions& options, bool* stopped = nullptr, bool* result = nullptr,
                                  const std::function<bool(const FoundFile&)>& extra = {})
    {
        std::vector<std::string> found;
        const bool ok = EnumerateFolderFiles(
            m_root, options,
            [&](const FoundFile& f) {
                EXPECT_EQ(f.directory.back(), '/');
                // The added 1 skips the slash after the root, which leaves for example
                // "sub/d.txt".
                found.push_back(f.Path().substr(m_root.size() + 1));
                return extra ? extra(f) : true;
            },
            stopped);
        if (result)
            *result = ok;
        return found;
    }

    TempDir m_dir;
    std::string m_root;
};

TEST_F(FileSearch, EveryRegularFileOnceDepthFirstInNameOrder)
{
    // Both flags start opposite to the expected values, so the search has to set them.
    bool stopped = true, ok = false;
    // A folder's own files come before its subfolders, so sub/e.bin precedes sub/deeper/f.txt.
    const auto found = Find({}, &stopped, &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(stopped);
    // No FIFO, no dangling link, nothing twice through "up" or "sublink".
    EXPECT_EQ(found, (std::vector<std::string>{"a.txt", "b.TXT", "c.log", "SUB/g.txt", "sub/d.txt", "sub/e.bin",
                                               "sub/deeper/f.txt"}));
}

TEST_F(FileSearch, IncludeAndExcludeMasksIgnoreCase)
{
    FileSearchOptions options;
    options.includeMasks = {"*.txt"};
    EXPECT_EQ(Find(options),
              (std::vector<std::string>{"a.txt", "b.TXT", "SUB/g.txt", "sub/d.txt", "sub/deeper/f.txt"}));
    // Exclusion wins over inclusion. Every file in the tree has a one-letter name, so "?.TXT"
    // alone already removes all the .txt files.
    options.excludeMasks = {"B*", "?.TXT"};
    EXPECT_EQ(Find(options), std::vector<std::string>{});
    options.includeMasks = {"*.txt", "*.bin"};
    // Masks are matched against the file name, not the path: "d.*" removes sub/d.txt but keeps
    // sub/deeper/f.txt.
    options.excludeMasks = {"d.*"};
    EXPECT_EQ(Find(options),
              (std::vector<std::string>{"a.txt", "b.TXT", "SUB/g.txt", "sub/e.bin", "sub/deeper/f.txt"}));
}

TEST_F(FileSearch, SubfoldersAndExcludedFolders)
{
    FileSearchOptions options;
    options.includeSubfolders = false;
    EXPECT_EQ(Find(options), (std::vector<std::string>{"a.txt", "b.TXT", "c.log"}));
    options.includeSubfolders = true;
    options.includeMasks = {"*.txt"};
    // Folders are excluded by the name under which the walk meets them. Skipping "sub" does not
    // count as a visit, so the link can still open it, and "DEEP*" then removes deeper below it.
    options.excludeFolders = {"DEEP*", "sub"};
    EXPECT_EQ(Find(options), (std::vector<std::string>{"a.txt", "b.TXT", "sublink/d.txt"}))
        << "\"sub\" matches SUB too; the link \"sublink\" still reaches sub";
    options.excludeFolders = {"deeper"};
    options.excludeFoldersFirstLevelOnly = true; // deeper is not a child of the root
    // The include mask is still set, so these are the five .txt files, with sub/deeper/f.txt among
    // them.
    EXPECT_EQ(Find(options).size(), 5u);
}

TEST_F(FileSearch, CancelMidwayStops)
{
    tessarin::sys::Event cancel(true, false);
    FileSearchOptions options;
    options.cancel = &cancel;
    bool stopped = false, ok = false;
    const auto found = Find(options, &stopped, &ok, [&](const FoundFile& f) {
        // The event is set while g.txt is being reported, so that file is kept and the walk ends
        // before sub/d.txt.
        if (f.name == "SUB/g.txt" || f.name == "g.txt")
            cancel.Set();
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(found, (std::vector<std::string>{"a.txt", "b.TXT", "c.log", "SUB/g.txt"}));

    cancel.Reset();
    // These options hold no cancel event, so it is the false from the callback that stops the
    // walk, after its first file.
    const auto refused = Find({}, &stopped, &ok, [](const FoundFile&) { return false; });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(refused, std::vector<std::string>{"a.txt"});

    // An event that is set before the search starts stops it before any file is reported.
    cancel.Set();
    EXPECT_TRUE(Find(options, &stopped).empty());
    EXPECT_TRUE(stopped);
}

TEST_F(FileSearch, SinglePatternAndUnusableRoot)
{
    std::vector<std::string> found;
    bool stopped = true;
    // A backslash in the root is taken as a folder separator, and the reported paths contain
    // forward slashes.
    ASSERT_TRUE(BuildFileList(
        m_root + "\\sub", "*.TXT", true, nullptr,
        [&](const FoundFile& f) {
            found.push_back(f.Path());
            return true;
        },
        &stopped));
    EXPECT_FALSE(stopped);
    // Through sub/up the walk reaches the root and its other folders, each once.
    EXPECT_EQ(found,
              (std::vector<std::string>{m_root + "/sub/d.txt", m_root + "/sub/deeper/f.txt", m_root + "/sub/up/a.txt",
                                        m_root + "/sub/up/b.TXT", m_root + "/sub/up/SUB/g.txt"}));
    EXPECT_FALSE(BuildFileList(m_dir.File("missing"), "*", true, nullptr, [](const FoundFile&) { return true; }));
    // An empty callback makes the call fail even though the root is usable.
    EXPECT_FALSE(BuildFileList(m_root, "*", true, nullptr, {}));
}

} // namespace
