// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/IniFile.h"

#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tessarin::sys;
using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;
using tessarin::test::Wide;

namespace {

// Tests the INI functions mostly by the exact bytes they leave on disk, then by reading values
// back. New files begin with this UTF-16 little-endian mark, while files that already exist keep
// their encoding. The tests go from single edits and name rules to permissions, replacement of the
// file by a rename, concurrent and killed writers, and at the end a folder lock held by someone
// else. A write reads the file, changes it and replaces it whole, which is why locking and
// leftover temporary files matter here.
const std::string kMark("\xFF\xFE", 2);

struct EditCase
{
    const char* name;
    // Empty means that there is no file before the write.
    std::string before; // file bytes
    const char* section;
    const char* key;
    const char* value;
    std::string after; // file bytes
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

// Names match without regard to case, and the first match wins: writing "inputtype" to "OPTIONS"
// changes the line in [Options], and InputType=9 in the later [options] stays. The replaced line
// takes the caller's spelling of the key, and lines that are not edited keep their bytes, blanks
// included. A new key goes directly after the last line of its section, before the blank line that
// separates the next one.
const EditCase kEdits[] = {
    {"NewFileIsUtf16WithMark", "", "S", "A", "1", kMark + Wide("[S]\r\nA=1\r\n")},
    {"ReplacesFirstOccurrenceKeepsOtherLines",
     kMark + Wide("; note\r\n[Options]\r\nInputType=1\r\n Name = old \r\n[options]\r\nInputType=9\r\n"), "OPTIONS",
     "inputtype", "2",
     kMark + Wide("; note\r\n[Options]\r\ninputtype=2\r\n Name = old \r\n[options]\r\nInputType=9\r\n")},
    {"DuplicateKeyOnlyFirstChanges", kMark + Wide("[S]\r\nA=1\r\nA=2\r\n"), "S", "A", "3",
     kMark + Wide("[S]\r\nA=3\r\nA=2\r\n")},
    {"NewKeyAfterLastLineOfItsSection", kMark + Wide("[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n"), "S", "C", "x",
     kMark + Wide("[S]\r\nA=1\r\nC=x\r\n\r\n[T]\r\nB=2\r\n")},
    {"NewSectionAtEndAfterMissingLineEnd", kMark + Wide("[S]\r\nA=1"), "T", "B", "2",
     kMark + Wide("[S]\r\nA=1\r\n[T]\r\nB=2\r\n")},
    {"Utf8WithoutMarkStaysUtf8", "[S]\nA=1\n", "S", "A", "\xC3\xA9t\xC3\xA9", "[S]\nA=\xC3\xA9t\xC3\xA9\n"},
    {"Utf8MarkKept", "\xEF\xBB\xBF[S]\r\n", "S", "K", "v", "\xEF\xBB\xBF[S]\r\nK=v\r\n"},
    // python3: 'K=\u00e9\u20ac\U0001F600'.encode('utf-16-le')
    {"NonAsciiInUtf16", kMark + Wide("[S]\r\n"), "S", "K", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     kMark + Wide("[S]\r\n") + std::string("K\0=\0\xe9\x00\xac\x20\x3d\xd8\x00\xde", 12) + Wide("\r\n")},
    {"LineBreaksInValueBecomeSpaces", kMark + Wide("[S]\r\n"), "S", "K", "x\r\n[Evil]\r\nk2=y\nz\r",
     kMark + Wide("[S]\r\nK=x [Evil] k2=y z \r\n")},
};

class IniEdit : public ::testing::TestWithParam<EditCase>
{};

TEST_P(IniEdit, WritesExactBytes)
{
    const EditCase& c = GetParam();
    TempDir dir;
    // The path for a new file lies in folders that do not exist yet, so the write has to create
    // them.
    const std::string path = c.before.empty() ? dir.File("sub/dir/t.ini") : dir.Write("t.ini", c.before);
    std::string error;
    ASSERT_TRUE(IniWriteString(path, c.section, c.key, c.value, &error)) << error;
    EXPECT_EQ(ReadFileBytes(path), c.after);
    // And reads back what was written, names matched without regard to case.
    const auto value = IniReadString(path, c.section, c.key);
    ASSERT_TRUE(value.has_value());
    // A value with line breaks is stored with spaces in their place and cannot read back
    // unchanged. For such a row the byte comparison above is what counts.
    EXPECT_EQ(*value, std::string_view(c.value).find('\n') == std::string_view::npos ? c.value : *value);
}

INSTANTIATE_TEST_SUITE_P(IniFile, IniEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, ReadsFirstSectionAndKeyIgnoringCaseAndBlanks)
{
    TempDir dir;
    const std::string path =
        dir.Write("t.ini", kMark + Wide("[Opt]\r\n  Name =  a value \t\r\nName=second\r\n[OPT]\r\nOther=1\r\n"));
    // Blanks and tabs around the key and the value are dropped, and "second" is not reached
    // because the first Name wins.
    EXPECT_EQ(IniReadString(path, "opt", "NAME"), "a value");
    EXPECT_EQ(IniReadString(path, "opt", "Other"), std::nullopt); // only the first [Opt] is searched
    EXPECT_EQ(IniReadString(path, "missing", "Name"), std::nullopt);
    EXPECT_EQ(IniReadString(dir.File("none.ini"), "Opt", "Name"), std::nullopt);
    // Names are returned as spelled in the file, and a repeated section is listed again.
    EXPECT_EQ(IniSectionNames(path), (std::vector<std::string>{"Opt", "OPT"}));
}

TEST(IniFile, InjectedLinesDoNotBecomeSectionsOrKeys)
{
    TempDir dir;
    const std::string path = dir.File("t.ini");
    // The breaks become spaces, so the file holds the single line "K=x [Evil] k2=y". Written as
    // they are, they would start a new section with a key of its own.
    ASSERT_TRUE(IniWriteString(path, "S", "K", "x\r\n[Evil]\r\nk2=y"));
    EXPECT_EQ(IniSectionNames(path), std::vector<std::string>{"S"});
    EXPECT_EQ(IniReadString(path, "Evil", "k2"), std::nullopt);
    EXPECT_EQ(IniReadString(path, "S", "k2"), std::nullopt);
}

TEST(IniFile, RefusesNamesThatWouldBreakTheLayout)
{
    TempDir dir;
    const std::string path = dir.File("t.ini");
    std::string error;
    // Written out, this would be "a=b=1", which reads back as key "a" with value "b=1". The names
    // below would likewise break a line, look like a section header, end the header early or be
    // empty.
    EXPECT_FALSE(IniWriteString(path, "S", "a=b", "1", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(IniWriteString(path, "S", "a\nb", "1"));
    EXPECT_FALSE(IniWriteString(path, "S", "[x", "1"));
    EXPECT_FALSE(IniWriteString(path, "a]b", "k", "1"));
    EXPECT_FALSE(IniWriteString(path, "", "k", "1"));
    EXPECT_FALSE(IniWriteString(path, "S", "", "1"));
}

TEST(IniFile, BlanksAroundNamesAreDroppedOnWriteAndOnRead)
{
    TempDir dir;
    const std::string path = dir.File("t.ini");
    ASSERT_TRUE(IniWriteString(path, " Options ", " Key\t", "1"));
    // The blanks are dropped before the search, so this finds the Key line just written and
    // replaces it. Otherwise the file would gain a second key.
    ASSERT_TRUE(IniWriteString(path, " Options ", " Key\t", "2"));
    ASSERT_TRUE(IniWriteStrings(path, "\tOptions", {{" Other ", "3"}}));
    EXPECT_EQ(ReadFileBytes(path), kMark + Wide("[Options]\r\nKey=2\r\nOther=3\r\n"));
    EXPECT_EQ(IniReadString(path, " Options ", " Key "), "2");
    EXPECT_EQ(IniReadString(path, "Options", "Other"), "3");
}

// The file keeps typed inputs (passwords, keys): new files are for their owner only, and an existing file that
// others could read is narrowed.
TEST(IniFile, FilesAreForTheirOwnerOnly)
{
    TempDir dir;
    const auto mode = [](const std::string& path) {
        struct stat st
        {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        // Keeps the permission bits and drops the file type that st_mode also holds.
        return st.st_mode & 0777;
    };
    const std::string created = dir.File("created.ini");
    ASSERT_TRUE(IniCreateFile(created));
    EXPECT_EQ(mode(created), 0600u);
    const std::string written = dir.File("written.ini");
    ASSERT_TRUE(IniWriteString(written, "S", "K", "secret"));
    EXPECT_EQ(mode(written), 0600u);

    const std::string old = dir.Write("old.ini", "[S]\nK=secret\n");
    // Set with chmod because the umask does not affect it: the group may read and write, and
    // others may read.
    ASSERT_EQ(chmod(old.c_str(), 0664), 0);
    ASSERT_TRUE(IniRestrictToOwner(old));
    EXPECT_EQ(mode(old), 0600u);
    // A rewrite puts a new file in place of the old one, so the mode does not carry over by
    // itself.
    ASSERT_TRUE(IniWriteString(old, "S", "K", "other"));
    EXPECT_EQ(mode(old), 0600u) << "a rewrite keeps the narrowed mode";
    // A missing file has nothing to narrow, which counts as success.
    EXPECT_TRUE(IniRestrictToOwner(dir.File("missing.ini")));
}

TEST(IniFile, LongValueRoundTrips)
{
    TempDir dir;
    const std::string path = dir.File("t.ini");
    std::string value(200000, 'x');
    // The three-byte euro sign sits at the very end, so a value cut short or split inside a
    // character would show.
    value += "\xE2\x82\xAC";
    ASSERT_TRUE(IniWriteString(path, "S", "Long", value));
    // This write has to read the long line and write it out again, so it could damage the first
    // value too.
    ASSERT_TRUE(IniWriteString(path, "S", "After", "1"));
    EXPECT_EQ(IniReadString(path, "S", "Long"), value);
    EXPECT_EQ(IniReadString(path, "S", "After"), "1");
}

TEST(IniFile, CreateFileWritesOnlyTheMarkAndKeepsAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.File("a/b/c.ini");
    ASSERT_TRUE(IniCreateFile(path));
    // The mark alone settles the encoding for later writes. The existing file below has no mark
    // and must not be given one.
    EXPECT_EQ(ReadFileBytes(path), kMark);
    const std::string existing = dir.Write("d.ini", "[S]\nA=1\n");
    ASSERT_TRUE(IniCreateFile(existing));
    EXPECT_EQ(ReadFileBytes(existing), "[S]\nA=1\n");
}

TEST(IniFile, WriteReplacesTheFileInsteadOfOverwritingIt)
{
    TempDir dir;
    const std::string path = dir.File("t.ini");
    ASSERT_TRUE(IniWriteString(path, "S", "A", "old"));
    const std::string before = ReadFileBytes(path);
    // An open descriptor stays with the file it was opened on, even after another file is renamed
    // over its path. Had the write changed the file in place, the descriptor would show the new
    // bytes.
    const int oldFd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(oldFd, 0);
    ASSERT_TRUE(IniWriteString(path, "S", "A", "new"));
    // The old file's contents are untouched (the new one was renamed over it) ...
    std::string old(before.size() + 16, '\0');
    const ssize_t n = pread(oldFd, old.data(), old.size(), 0);
    close(oldFd);
    ASSERT_GE(n, 0);
    old.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(old, before);
    EXPECT_EQ(IniReadString(path, "S", "A"), "new");
    // ... and no temporary file is left behind.
    EXPECT_EQ(dir.EntryCount(), 1);
}

TEST(IniFile, TwoThreadsWritingDifferentKeysLoseNothing)
{
    TempDir dir;
    const std::string path = dir.File("t.ini");
    ASSERT_TRUE(IniCreateFile(path));
    constexpr int kKeys = 60;
    // Without a lock around the whole read, change and replace, two writers could start from the
    // same content and the later one would drop the other's key. A and B share a section and C
    // uses another, so both kinds of overlap occur.
    const auto writer = [&](const char* section, const char* prefix) {
        for (int i = 0; i < kKeys; ++i)
            EXPECT_TRUE(IniWriteString(path, section, prefix + std::to_string(i), std::to_string(i * 7)));
    };
    std::thread a(writer, "Options", "A");
    std::thread b(writer, "Options", "B");
    std::thread c(writer, "Other", "C");
    a.join();
    b.join();
    c.join();
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(IniReadString(path, "Options", "A" + std::to_string(i)), std::to_string(i * 7));
        EXPECT_EQ(IniReadString(path, "Options", "B" + std::to_string(i)), std::to_string(i * 7));
        EXPECT_EQ(IniReadString(path, "Other", "C" + std::to_string(i)), std::to_string(i * 7));
    }
}

TEST(IniFile, KilledWriterLeavesAWholeFile)
{
    TempDir dir;
    const std::string path = dir.File("t.ini");
    ASSERT_TRUE(IniWriteString(path, "S", "V", std::string(100000, 'a')));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each version repeats one letter, 'b' for i = 1 and back to 'a' for i = 26, so a mixture
        // of two versions is visible. The loop has no end: the child runs until it is killed.
        for (int i = 1;; ++i)
            (void)IniWriteString(path, "S", "V", std::string(100000, static_cast<char>('a' + i % 26)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure that the child is gone before the file is examined.
    waitpid(child, &status, 0);
    const auto value = IniReadString(path, "S", "V");
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->size(), 100000u);
    EXPECT_EQ(value->find_first_not_of(value->front()), std::string::npos);
    // The mark takes 2 bytes, the nine characters of layout 18 and the value 200000, which makes
    // 200020. A file that was cut off or had a tail left over would differ.
    EXPECT_EQ(ReadFileBytes(path).size(), 2 + Wide("[S]\r\nV=\r\n").size() + 2 * 100000);
    // The next write clears what the killed writer may have left.
    ASSERT_TRUE(IniWriteString(path, "S", "W", "1"));
    EXPECT_EQ(dir.EntryCount(), 1);
}

} // namespace

namespace {

struct LockWaitCase
{
    const char* name;
    int deadlines; // IniLockDeadline objects alive, made while the wait is short
    int writes;
};

void PrintTo(const LockWaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniLockWait : public ::testing::TestWithParam<LockWaitCase>
{};

// Another program keeps the settings folder locked: a write gives up at its deadline with the reason, and the writes
// under one deadline share it, whatever the wait is set to after it was made.
TEST_P(IniLockWait, AHeldLockFailsTheWritesAtTheDeadline)
{
    TempDir dir;
    const std::string path = dir.File("t.ini");
    ASSERT_TRUE(IniWriteString(path, "Options", "A", "before"));
    const std::string before = ReadFileBytes(path);
    {
        tessarin::test::LockHolder held(dir.Path());
        ASSERT_TRUE(held.Held());
        IniLockDeadline::SetWaitForTests(50);
        // Optionals let the row decide how many deadlines exist while keeping them alive through
        // the loop. They are destroyed before the lock holder, inner first.
        std::optional<IniLockDeadline> outer, inner;
        if (GetParam().deadlines > 0) {
            outer.emplace();
            // A wait that would outlast the test's time: only the deadline already set may end the writes.
            IniLockDeadline::SetWaitForTests(600000);
        }
        // Made while the long wait is set. If it brought its own deadline, the writes would hang
        // for that long, so it has to keep the outer one.
        if (GetParam().deadlines > 1)
            inner.emplace();
        // With no deadline object, the write gets its limit from the short wait set above. With
        // one, the later writes find the shared limit already used up instead of waiting afresh.
        for (int i = 0; i < GetParam().writes; ++i) {
            std::string error;
            EXPECT_FALSE(IniWriteString(path, "Options", "K" + std::to_string(i), "after", &error));
            EXPECT_EQ(error, "another program holds the settings folder's lock");
        }
        // Puts a usual wait back so that the write after this block and later tests do not run
        // with the short or the huge one.
        IniLockDeadline::SetWaitForTests(3000);
    }
    // Writes that gave up must not have changed a byte of the file.
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_TRUE(IniWriteString(path, "Options", "A", "after")) << "the lock is free again";
}

INSTANTIATE_TEST_SUITE_P(Cases, IniLockWait,
                         ::testing::Values(LockWaitCase{"OneWrite", 0, 1}, LockWaitCase{"ACloseOfSeveralWrites", 1, 4},
                                           LockWaitCase{"ADeadlineInsideAnotherKeepsTheFirst", 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
