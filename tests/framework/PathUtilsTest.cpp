// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/PathUtils.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using tessarin::test::TempDir;

namespace {

// Feeds fixed path strings to the path helpers and compares the exact results, then repeats the
// idea against real folders. The string tests accept both slash kinds on input and expect forward
// slashes wherever separators are rewritten. Several helpers edit their string argument in place,
// so p is assigned again between cases. The disk tests work below a TempDir, and the order of
// their calls matters because later checks rely on folders made earlier.
TEST(PathUtils, Parts)
{
    EXPECT_EQ(GetFileNamePart("/p/tool.ini"), "tool.ini");
    EXPECT_EQ(GetFileNamePart("tool"), "tool");
    std::string dir;
    EXPECT_TRUE(GetDirectoryPart("/p/q/tool", dir));
    EXPECT_EQ(dir, "/p/q/");
    // Without a separator the call fails and also clears dir, which still held "/p/q/" from the
    // call before.
    EXPECT_FALSE(GetDirectoryPart("tool", dir));
    EXPECT_EQ(dir, "");
    EXPECT_EQ(GetFileExtension("/p.d/tool"), "");
    EXPECT_EQ(GetFileExtension("/p/a.tar.gz"), "gz");
}

TEST(PathUtils, ReplaceFileExtension)
{
    std::string p = "/p/tool.exe";
    ReplaceFileExtension("ini", p);
    EXPECT_EQ(p, "/p/tool.ini");
    p = "/p/tool.exe";
    ReplaceFileExtension(".ini", p);
    EXPECT_EQ(p, "/p/tool.ini");
    // The dot belongs to the folder name, so the extension is appended instead of replacing
    // "d/tool".
    p = "/p.d/tool";
    ReplaceFileExtension("ini", p);
    EXPECT_EQ(p, "/p.d/tool.ini");
}

TEST(PathUtils, RelativeParentAndSeparators)
{
    EXPECT_FALSE(IsRelativePath("/server/share"));
    EXPECT_FALSE(IsRelativePath("\\server\\share"));
    EXPECT_TRUE(IsRelativePath("sub/file"));
    EXPECT_FALSE(IsRelativePath(""));
    std::string p = "/a/b/c/";
    EXPECT_TRUE(GetParentDirectory(p));
    EXPECT_EQ(p, "/a/b");
    p = "/a";
    EXPECT_FALSE(GetParentDirectory(p));
    p = "a\\b";
    EXPECT_TRUE(GetParentDirectory(p));
    EXPECT_EQ(p, "a");
    p = "x";
    EXPECT_TRUE(AppendBackslash(p));
    EXPECT_EQ(p, "x/");
    EXPECT_TRUE(AppendBackslash(p));
    EXPECT_EQ(p, "x/");
    p = "C:\\x\\y.txt";
    NormalizeSlashes(p);
    EXPECT_EQ(p, "C:/x/y.txt");
}

TEST(PathUtils, AbsolutePathAgainstTheStartDirectory)
{
    const std::string start = GetApplicationDirectory();
    ASSERT_EQ(start.back(), '/');
    EXPECT_EQ(GetAbsolutePath(""), start);
    EXPECT_EQ(GetAbsolutePath(".\\"), start);
    EXPECT_EQ(GetAbsolutePath("keys\\a.pem"), start + "keys/a.pem");
    // The empty part and "." are dropped, and ".." cancels "z", which leaves /x/y/t.txt.
    EXPECT_EQ(GetAbsolutePath("/x//y/./z/../t.txt"), "/x/y/t.txt");
    EXPECT_EQ(GetAbsolutePath("/x/y/"), "/x/y/");
    EXPECT_EQ(GetAbsolutePath("/.."), "/");
}

TEST(PathUtils, CreateDirectoryTreeAndFileExists)
{
    TempDir dir;
    EXPECT_TRUE(CreateDirectoryTree(dir.Path() + "\\new/a\\b"));
    // The tree exists by now, so an existing folder counts as success.
    EXPECT_TRUE(CreateDirectoryTree(dir.Path() + "/new/a/b/"));
    EXPECT_FALSE(FileExists(dir.Path() + "/new/a/b"));
    EXPECT_TRUE(CreateFileDirectories(dir.Path() + "/other/c/file.txt"));
    const std::string file = dir.Write("other/c/file.txt", "x");
    EXPECT_TRUE(FileExists(file));
    // A regular file stands where a folder would be needed, so the tree cannot be made.
    EXPECT_FALSE(CreateDirectoryTree(file + "/below"));
    EXPECT_FALSE(CreateDirectoryTree(""));
}

TEST(PathUtils, ModuleDirectoryHoldsTheExecutable)
{
    const std::string folder = GetModuleDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(access((folder + "test_framework_PathUtilsTest").c_str(), X_OK), 0);
}

} // namespace
