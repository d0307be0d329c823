// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer: what each disposition does to a missing and an existing file, and I/O at the edges.
#include "platform/sys/File.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using namespace tessarin::sys;
using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;

namespace {

// Runs the file layer on real files in a temporary folder made anew for each test. A table pairs
// the dispositions with a missing and an existing file and gives the expected outcome of the open
// and the content left behind. The other tests cover read-only opens, removal, refused paths,
// offsets near the 64-bit limit and questions about an open descriptor. A failed open shows as a
// negative descriptor, with the reason in errno where a test checks it.
struct DispositionCase
{
    const char* name;
    FileDisposition disposition;
    bool exists;
    bool opens;
    const char* contentAfter; // nullptr: the file does not exist afterwards
};

void PrintTo(const DispositionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Nothing is written after the open, so the content tells what the open did: "old" means the file
// was left alone, an empty string that it was created or emptied. CreateNew on an existing file
// fails and must leave "old" in place.
const DispositionCase kDispositions[] = {
    {"CreateNewMissing", FileDisposition::CreateNew, false, true, ""},
    {"CreateNewExisting", FileDisposition::CreateNew, true, false, "old"},
    {"CreateAlwaysMissing", FileDisposition::CreateAlways, false, true, ""},
    {"CreateAlwaysExisting", FileDisposition::CreateAlways, true, true, ""},
    {"OpenExistingMissing", FileDisposition::OpenExisting, false, false, nullptr},
    {"OpenExistingExisting", FileDisposition::OpenExisting, true, true, "old"},
    {"OpenAlwaysMissing", FileDisposition::OpenAlways, false, true, ""},
    {"OpenAlwaysExisting", FileDisposition::OpenAlways, true, true, "old"},
    {"TruncateExistingMissing", FileDisposition::TruncateExisting, false, false, nullptr},
    {"TruncateExistingExisting", FileDisposition::TruncateExisting, true, true, ""},
};

class Disposition : public ::testing::TestWithParam<DispositionCase>
{};

TEST_P(Disposition, OpensCreatesOrEmptiesAsNamed)
{
    const auto& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("f");
    if (c.exists) {
        dir.Write("f", "old");
    }
    FileOpenOptions options;
    // Without write access the disposition is ignored, and the creating and emptying rows would
    // not be tested.
    options.writable = true;
    options.disposition = c.disposition;
    const int fd = OpenFile(path, options);
    EXPECT_EQ(fd >= 0, c.opens);
    // This also runs for the rows whose open is refused, with a negative descriptor.
    CloseFile(fd);
    EXPECT_EQ(std::filesystem::exists(path), c.contentAfter != nullptr);
    if (c.contentAfter) {
        EXPECT_EQ(ReadFileBytes(path), c.contentAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Disposition, ::testing::ValuesIn(kDispositions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(File, ReadOnlyOpensNeverCreateOrEmpty)
{
    TempDir dir;
    FileOpenOptions options;
    options.disposition = FileDisposition::CreateAlways; // ignored without write access
    EXPECT_LT(OpenFile(dir.File("missing"), options), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    const std::string path = dir.Write("f", "keep");
    // The same options would empty this file if writable were set.
    const int fd = OpenFile(path, options);
    ASSERT_GE(fd, 0);
    CloseFile(fd);
    EXPECT_EQ(ReadFileBytes(path), "keep");
}

TEST(File, RemovingLeavesNoFileAndAMissingOneIsGoneAlready)
{
    TempDir dir;
    const std::string path = dir.Write("out", "partial");
    EXPECT_TRUE(RemoveFile(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Success means that no file is at the path afterwards, so a second removal succeeds too. A
    // folder is refused.
    EXPECT_TRUE(RemoveFile(path));
    std::filesystem::create_directory(dir.File("folder"));
    EXPECT_FALSE(RemoveFile(dir.File("folder")));
}

TEST(File, RefusesFoldersLongPathsAndEmbeddedNul)
{
    TempDir dir;
    FileOpenOptions options;
    // Cleared so that an EISDIR left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_LT(OpenFile(dir.Path(), options), 0);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_LT(OpenFile(std::string(kMaxPathLength + 1, 'a'), options), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    const std::string path = dir.Write("f", "x");
    // A C call would stop reading at the zero byte and open the existing "f". The refusal with
    // EINVAL shows that the whole string is examined first.
    EXPECT_LT(OpenFile(path + std::string(1, '\0') + "tail", options), 0);
    EXPECT_EQ(errno, EINVAL);
    // Starts at 7 so that the final 1 must have been stored by the successful call.
    std::uint64_t size = 7;
    EXPECT_FALSE(GetPathFileSize(dir.Path(), &size));
    EXPECT_FALSE(GetPathFileSize(dir.File("missing"), &size));
    EXPECT_TRUE(GetPathFileSize(path, &size));
    EXPECT_EQ(size, 1u);
}

TEST(File, ReadsAndWritesAtTheEdgesOfWhatAFileCanHold)
{
    TempDir dir;
    FileOpenOptions options;
    options.writable = true;
    options.disposition = FileDisposition::CreateAlways;
    const int fd = OpenFile(dir.File("f"), options);
    ASSERT_GE(fd, 0);
    std::uint64_t done = 99;
    char buffer[8];
    // UINT64_MAX - 2 plus 8 wraps around to 5, so an unchecked sum would look like a small, valid
    // end. The read reports end of file, while the same range fails for a write.
    EXPECT_TRUE(ReadFileAt(fd, UINT64_MAX - 2, buffer, 8, &done)) << "nothing is stored there: end of file";
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(WriteFileAt(fd, UINT64_MAX - 2, "abcdefgh", 8, &done));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(SetEndOfFile(fd, UINT64_MAX));
    // 2^33 is 8 GiB, past what 32 bits can hold, so an offset cut to 32 bits would give a size of
    // 4 here.
    EXPECT_TRUE(WriteFileAt(fd, std::uint64_t(1) << 33, "abcd", 4, &done));
    std::uint64_t size = 0;
    ASSERT_TRUE(GetFileSize(fd, &size));
    EXPECT_EQ(size, (std::uint64_t(1) << 33) + 4);
    // Eight bytes are requested two bytes before the end: a short read succeeds and reports 2.
    EXPECT_TRUE(ReadFileAt(fd, (std::uint64_t(1) << 33) + 2, buffer, 8, &done));
    EXPECT_EQ(std::string(buffer, done), "cd");
    EXPECT_TRUE(SetEndOfFile(fd, 3));
    CloseFile(fd);
    // A bad descriptor is an error, unlike a read past the end, which succeeds with 0 bytes.
    EXPECT_FALSE(ReadFileAt(-1, 0, buffer, 1, &done));
}

TEST(File, KnowsTheDescriptorsPathAndAccess)
{
    TempDir dir;
    const std::string path = dir.Write("f", "x");
    FileOpenOptions options;
    const int fd = OpenFile(path, options);
    ASSERT_GE(fd, 0);
    // canonical resolves symbolic links, so the check holds even if the temporary folder is
    // reached through one.
    EXPECT_EQ(GetPathOfDescriptor(fd), std::filesystem::canonical(path).string());
    EXPECT_FALSE(IsDescriptorWritable(fd));
    // The path is spelled differently but names the same file, so comparing the strings would not
    // be enough. A path with no file, such as "g" below, does not match.
    EXPECT_TRUE(IsSameFileAsDescriptor(fd, dir.Path() + "/./f"));
    EXPECT_FALSE(IsSameFileAsDescriptor(fd, dir.File("g")));
    CloseFile(fd);
    EXPECT_EQ(GetPathOfDescriptor(-1), "");
}

} // namespace
