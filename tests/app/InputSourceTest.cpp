// SPDX-License-Identifier: GPL-3.0-or-later
// The input of a command: folders with filters and sub-folders, ';' lists, typed buffers and strings.
#include "app/CInputSource.h"

#include "app/ITabHost.h"
#include "data/IDataProvider.h"
#include "platform/sys/Event.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tessarin::test::TempDir;

// Reads the bytes of the source's window, from GetOffset() for GetLength() bytes, through its
// provider. A source without a provider, such as a folder, gives an empty string, so callers can
// compare the result without a null check.
std::string ReadAll(const CInputSource& source)
{
    if (!source.GetProvider())
        return {};
    std::string bytes(source.GetLength(), '\0');
    uint64_t read = 0;
    source.GetProvider()->Read(source.GetOffset(), bytes.size(), bytes.data(), &read);
    // Cut to the count that Read reported: a short read then gives a shorter string and fails the
    // caller's comparison, where it would otherwise end in NUL bytes.
    bytes.resize(read);
    return bytes;
}

// root/a.txt b.txt c.dat sub/d.txt sub/deep/e.TXT
class FolderTree : public ::testing::Test
{
protected:
    // The files hold 1 to 5 bytes, each a different size, so a size alone tells which file was
    // opened: 2 is b.txt, 3 is c.dat, and 4 + 5 are the two files below sub.
    FolderTree()
    {
        namespace fs = std::filesystem;
        fs::create_directories(m_dir.File("root/sub/deep"));
        m_dir.Write("root/a.txt", "a");
        m_dir.Write("root/b.txt", "bb");
        m_dir.Write("root/c.dat", "ccc");
        m_dir.Write("root/sub/d.txt", "dddd");
        // The upper-case extension is what lets the filter cases show that masks ignore case:
        // "*.txt" has to keep this file.
        m_dir.Write("root/sub/deep/e.TXT", "eeeee");
    }

    // Gives the source's file list as paths relative to its root. The names are sorted because a
    // folder search promises no order; a test that cares about the order has to compare
    // GetFileList() itself.
    std::vector<std::string> RelativeList(const CInputSource& source) const
    {
        std::vector<std::string> names;
        for (const std::string& path : source.GetFileList()) {
            std::string relative;
            // A failed conversion is reported with the full path but does not end the loop, so the
            // caller still compares a list with one entry per file.
            EXPECT_EQ(source.GetRelativePath(relative, path), 1) << path;
            names.push_back(relative);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_dir;
};

struct FilterCase
{
    const char* name;
    // As the cases use them, the values are: search sub-folders, apply the include masks, apply
    // the exclude masks, then the include masks and the exclude masks as ';' lists.
    FolderFilters filters;
    std::vector<std::string> expected; // relative to "root/", sorted
};

// GoogleTest finds this overload through the namespace of FilterCase, so the two have to stay in
// the same one. Without it a failure would print the raw bytes of the case.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class FolderFilterTable : public FolderTree, public ::testing::WithParamInterface<FilterCase>
{};

TEST_P(FolderFilterTable, ListsTheRetainedFiles)
{
    const FilterCase& c = GetParam();
    // The final slash belongs to the root that is cut off each path, which is why the expected
    // names start without one. FolderTypedWithoutFinalSlashGivesLeadingSlash covers the other
    // spelling.
    auto source = CInputSource::Create(InputType_Folder, m_dir.File("root/"));
    ASSERT_EQ(source->GetErrorText(), "");
    EXPECT_EQ(source->GetProvider(), nullptr);
    // Starts at a value that is neither outcome, so the check for 0 below also proves that
    // BuildFileList wrote the flag.
    int stopped = -1;
    // The result tells whether something was found: 1 for a list with files, 0 for an empty one.
    // An empty list is not a cancelled search, so stopped is 0 in both cases.
    EXPECT_EQ(source->BuildFileList(c.filters, nullptr, stopped), c.expected.empty() ? 0 : 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(RelativeList(*source), c.expected);
    EXPECT_EQ(source->GetItemCount(), c.expected.size());
}

// The masks ";*.dat;;e.*;" split into two real masks and three empty pieces; the empty ones match
// nothing, so only c.dat and e.TXT are kept. "?.txt" stands for exactly one character before the
// extension and so excludes a, b, d and e, leaving c.dat. An enabled include filter without masks
// keeps nothing, while a disabled filter is ignored even when its masks would exclude every file.
// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderFilterTable,
    ::testing::Values(
        FilterCase{"TopLevelOnly", {false, false, false, "", ""}, {"a.txt", "b.txt", "c.dat"}},
        FilterCase{
            "WithSubFolders", {true, false, false, "", ""}, {"a.txt", "b.txt", "c.dat", "sub/d.txt", "sub/deep/e.TXT"}},
        FilterCase{
            "IncludeIgnoresCase", {true, true, false, "*.txt", ""}, {"a.txt", "b.txt", "sub/d.txt", "sub/deep/e.TXT"}},
        FilterCase{"IncludeAndExclude", {false, true, true, "*.txt", "a*"}, {"b.txt"}},
        FilterCase{"SeveralMasksAndEmptyPieces", {true, true, false, ";*.dat;;e.*;", ""}, {"c.dat", "sub/deep/e.TXT"}},
        FilterCase{"IncludeEnabledWithoutMasksKeepsNothing", {true, true, false, "", ""}, {}},
        FilterCase{"DisabledFiltersAreIgnored", {false, false, false, "*.none", "*"}, {"a.txt", "b.txt", "c.dat"}},
        FilterCase{"ExcludeQuestionMarkIgnoresCase", {true, false, true, "", "?.txt"}, {"c.dat"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The relative path is what follows the root exactly as it was typed. Cutting ".../root" from
// ".../root/a.txt" leaves "/a.txt", so code that appends relative paths to an output folder has to
// expect both forms.
TEST_F(FolderTree, FolderTypedWithoutFinalSlashGivesLeadingSlash)
{
    auto source = CInputSource::Create(InputType_Folder, m_dir.File("root"));
    int stopped = 0;
    ASSERT_EQ(source->BuildFileList({false, false, false, "", ""}, nullptr, stopped), 1);
    EXPECT_EQ(RelativeList(*source), (std::vector<std::string>{"/a.txt", "/b.txt", "/c.dat"}));
}

TEST_F(FolderTree, CancelStopsTheSearch)
{
    auto source = CInputSource::Create(InputType_Folder, m_dir.File("root/"));
    // The event is already set when the search starts, so the outcome does not depend on timing.
    tessarin::sys::Event cancel(true, true);
    int stopped = 0;
    source->BuildFileList({true, false, false, "", ""}, &cancel, stopped);
    EXPECT_EQ(stopped, 1);
    // How many files are listed before the search notices the event is left open; it only has to
    // end before all five are found.
    EXPECT_LT(source->GetFileList().size(), 5u);
}

TEST_F(FolderTree, OpenNextFileWalksTheList)
{
    auto source = CInputSource::Create(InputType_Folder, m_dir.File("root/sub"));
    int stopped = 0;
    ASSERT_EQ(source->BuildFileList({true, false, false, "", ""}, nullptr, stopped), 1);
    uint64_t total = 0;
    // Each provider returned here carries a reference that the caller has to release. Null ends
    // the loop but can mean the end of the list or a file that failed to open, hence the check of
    // the error text afterwards.
    while (IDataProvider* file = source->OpenNextFile()) {
        total += file->GetSize();
        file->Release();
    }
    EXPECT_EQ(total, 4u + 5u);
    EXPECT_EQ(source->GetErrorText(), "");
}

TEST_F(FolderTree, MissingFolderAndFile)
{
    const std::string folder = m_dir.File("nowhere");
    // Create returns a source even when the input cannot be used; the failure is found in its
    // error text, which callers have to check before using it.
    EXPECT_EQ(CInputSource::Create(InputType_Folder, folder)->GetErrorText(),
              "Directory " + folder + " doesn't exists.");
    EXPECT_EQ(CInputSource::Create(InputType_File, folder)->GetErrorText(), "File " + folder + " doesn't exists.");
    // A folder is not a file.
    const std::string root = m_dir.File("root");
    EXPECT_EQ(CInputSource::Create(InputType_File, root)->GetErrorText(), "File " + root + " doesn't exists.");
}

TEST_F(FolderTree, FifoIsNoFileInput)
{
    // Opening a FIFO for reading would wait for a writer; it is refused like any other non-file.
    const std::string fifo = m_dir.File("pipe");
    // A failed mkfifo has to end the test here: the text expected below is the same as for a path
    // that does not exist, so the test would pass without ever meeting a FIFO.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(CInputSource::Create(InputType_File, fifo)->GetErrorText(), "File " + fifo + " doesn't exists.");
}

// A single file is opened by Create itself and read through GetProvider(). It counts as one item
// but is not part of a list to walk, so OpenNextFile has nothing to return.
TEST_F(FolderTree, SingleFileIsOneWindow)
{
    auto source = CInputSource::Create(InputType_File, m_dir.File("root/c.dat"));
    ASSERT_EQ(source->GetErrorText(), "");
    EXPECT_EQ(source->GetLength(), 3u);
    EXPECT_EQ(source->GetItemCount(), 1u);
    EXPECT_EQ(ReadAll(*source), "ccc");
    EXPECT_EQ(source->OpenNextFile(), nullptr);
}

TEST_F(FolderTree, SemicolonListHasTheCommonRoot)
{
    const std::string list = m_dir.File("root/a.txt") + ";" + m_dir.File("root/sub/d.txt");
    auto source = CInputSource::Create(InputType_FileList, list);
    int stopped = 0;
    ASSERT_EQ(source->BuildFileList({}, nullptr, stopped), 1);
    // The root is the longest folder part that the pieces share, with its final slash: ".../root/"
    // and ".../root/sub/" have ".../root/" in common.
    EXPECT_EQ(source->GetRootPath(), m_dir.File("root/"));
    EXPECT_EQ(RelativeList(*source), (std::vector<std::string>{"a.txt", "sub/d.txt"}));
}

TEST_F(FolderTree, SemicolonListSearchesItsFolders)
{
    const std::string list = m_dir.File("root/sub/deep/e.TXT") + ";" + m_dir.File("root/sub");
    auto source = CInputSource::Create(InputType_FileList, list);
    int stopped = 0;
    // Sub-folders are off, so searching root/sub finds only d.txt; e.TXT is in the list because it
    // was named itself.
    ASSERT_EQ(source->BuildFileList({false, false, false, "", ""}, nullptr, stopped), 1);
    // The folder piece "…/root/sub" has the folder part "…/root/".
    EXPECT_EQ(source->GetRootPath(), m_dir.File("root/"));
    EXPECT_EQ(RelativeList(*source), (std::vector<std::string>{"sub/d.txt", "sub/deep/e.TXT"}));
}

// "plain.bin" has no folder part, so nothing is shared with the absolute path beside it. With an
// empty root nothing is cut off, and the relative path is the whole path.
TEST_F(FolderTree, SemicolonListWithoutSharedFolderHasEmptyRoot)
{
    auto source = CInputSource::Create(InputType_FileList, "plain.bin;" + m_dir.File("root/a.txt"));
    int stopped = 0;
    source->BuildFileList({}, nullptr, stopped);
    EXPECT_EQ(source->GetRootPath(), "");
    std::string relative;
    EXPECT_EQ(source->GetRelativePath(relative, m_dir.File("root/a.txt")), 1);
    EXPECT_EQ(relative, m_dir.File("root/a.txt"));
}

// Walks a list of a.txt, a missing file, b.txt and an empty piece. A piece that cannot be opened
// gives null and its own message, and the walk moves past it: the next call returns b.txt. A
// caller therefore cannot stop at the first null, but has to count the items or look at the error
// text.
TEST_F(FolderTree, SemicolonListReportsMissingFilesOneByOne)
{
    const std::string missing = m_dir.File("root/missing.bin");
    const std::string list = m_dir.File("root/a.txt") + ";" + missing + ";" + m_dir.File("root/b.txt") + ";";
    auto source = CInputSource::Create(InputType_FileList, list);
    int stopped = 0;
    ASSERT_EQ(source->BuildFileList({}, nullptr, stopped), 1);
    // Items are counted as typed, before it is known whether they can be opened.
    ASSERT_EQ(source->GetItemCount(), 4u); // the trailing ';' adds an empty piece

    IDataProvider* first = source->OpenNextFile();
    ASSERT_NE(first, nullptr);
    first->Release();
    EXPECT_EQ(source->OpenNextFile(), nullptr);
    EXPECT_EQ(source->GetErrorText(), "File " + missing + " doesn't exists.\n");
    IDataProvider* third = source->OpenNextFile();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetSize(), 2u);
    third->Release();
    EXPECT_EQ(source->OpenNextFile(), nullptr);
    // Only the message of this piece is left; the one for the missing file before it is gone.
    // Whoever wants to show all of them has to collect the text after each call.
    EXPECT_EQ(source->GetErrorText(), "File  doesn't exists.\n");
    EXPECT_EQ(source->OpenNextFile(), nullptr); // the end
}

// ';' is legal in a file name: a File(s) text that as a whole names an existing file or folder is that one
// path; another text is a ';' list, in which a piece that names nothing joins the pieces after it when together
// they name a file. "@" stands for the test's folder.
struct SemicolonCase
{
    const char* name;
    std::string text;
    bool isList;
    std::vector<std::string> items; // of the list; for one path, its bytes ("" for a folder)
};

// The text with each '@' replaced by the folder's path.
std::string ExpandAt(const std::string& text, const TempDir& dir)
{
    std::string out;
    for (char c : text)
        out += c == '@' ? dir.Path() : std::string(1, c);
    return out;
}

void PrintTo(const SemicolonCase& c, std::ostream* os)
{
    *os << c.name;
}

class SemicolonTable : public ::testing::TestWithParam<SemicolonCase>
{
protected:
    // Neither "semi" nor "dir" exists on its own, so a text split at each ';' would give names
    // that cannot be found.
    SemicolonTable()
    {
        std::filesystem::create_directories(m_dir.File("dir;x"));
        m_dir.Write("semi;colon.bin", "semi");
        m_dir.Write("a.bin", "a");
        m_dir.Write("b.bin", "b");
        m_dir.Write("dir;x/in.bin", "in");
    }

    std::string Expand(const std::string& text) const { return ExpandAt(text, m_dir); }

    TempDir m_dir;
};

// First checks how the text is classified and, for one path, that it opens as a file or folder.
// Then the same text goes through a source of the list type, which has to reach the same files.
TEST_P(SemicolonTable, NamesOnePathOrTheListItems)
{
    const SemicolonCase& c = GetParam();
    const std::string text = Expand(c.text);
    EXPECT_EQ(IsFileListText(text), c.isList);
    if (!c.isList) {
        EXPECT_EQ(FileListPaths(text), std::vector<std::string>{text});
        const bool folder = std::filesystem::is_directory(text);
        auto source = CInputSource::Create(folder ? InputType_Folder : InputType_File, text);
        EXPECT_EQ(source->GetErrorText(), "");
        // A folder has no provider, so ReadAll gives "" for it, which is what the table holds for
        // the folder case.
        EXPECT_EQ(ReadAll(*source), c.items.at(0));
    }
    // A source of the list type, as a run started before the type settled has, finds the same paths.
    auto list = CInputSource::Create(InputType_FileList, text);
    int stopped = 0;
    ASSERT_EQ(list->BuildFileList({}, nullptr, stopped), 1);
    std::vector<std::string> expected;
    for (const std::string& item : c.items)
        expected.push_back(Expand(item));
    // For one path the table holds bytes, not paths, so the expected list is built here: the file
    // itself, or for the folder the one file inside it.
    if (!c.isList)
        expected = {std::filesystem::is_directory(text) ? Expand("@/dir;x/in.bin") : text};
    // Compared without sorting: the files have to come in the order in which they were typed.
    EXPECT_EQ(list->GetFileList(), expected);
}

// "@/dir;x;@/a.bin" splits into "@/dir", "x" and "@/a.bin". The first names nothing, but joined
// with the second it names a folder, which the search then replaces with its file in.bin. In
// "@/a.bin;@/missing;x.bin" neither "@/missing" nor "@/missing;x.bin" exists, so all three pieces
// stay apart.
INSTANTIATE_TEST_SUITE_P(
    Table, SemicolonTable,
    ::testing::Values(
        SemicolonCase{"FileWithSemicolon", "@/semi;colon.bin", false, {"semi"}},
        SemicolonCase{"FolderWithSemicolon", "@/dir;x", false, {""}},
        SemicolonCase{"PlainList", "@/a.bin;@/b.bin", true, {"@/a.bin", "@/b.bin"}},
        SemicolonCase{"ListEndingWithSemicolonName", "@/a.bin;@/semi;colon.bin", true, {"@/a.bin", "@/semi;colon.bin"}},
        SemicolonCase{
            "ListStartingWithSemicolonName", "@/semi;colon.bin;@/b.bin", true, {"@/semi;colon.bin", "@/b.bin"}},
        SemicolonCase{"ListWithSemicolonFolder", "@/dir;x;@/a.bin", true, {"@/dir;x/in.bin", "@/a.bin"}},
        SemicolonCase{"ListWithSemicolonFolderAndSlash", "@/a.bin;@/dir;x/", true, {"@/a.bin", "@/dir;x/in.bin"}},
        // Pieces that name nothing, joined or not, stay as typed and are reported one by one.
        SemicolonCase{"MissingPiecesStaySplit", "@/a.bin;@/missing;x.bin", true, {"@/a.bin", "@/missing", "x.bin"}},
        SemicolonCase{"TrailingSemicolon", "@/a.bin;", true, {"@/a.bin", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// In a folder that can be searched but not read (mode 0111) no name can be listed: the joins there ask for each
// joined path, with the same outcome as where the names are read. As an ordinary user, whom the mode binds.
struct UnreadableFolderCase
{
    const char* name;
    std::string text;
    std::vector<std::string> paths;
};

void PrintTo(const UnreadableFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableFolderTable : public ::testing::TestWithParam<UnreadableFolderCase>
{
protected:
    UnreadableFolderTable()
    {
        std::filesystem::create_directories(m_dir.File("xo/s;t"));
        for (const char* name : {"c", "xo/p;q", "xo/p;q;r", "xo/s;t/in", "xo/s;t/u;v"})
            m_dir.Write(name, "1");
        // The other user has to be able to pass through the temporary folder to reach "xo" at all.
        chmod(m_dir.Path().c_str(), 0755);
        // Comes after the files are written, because this mode takes away the right to create
        // names in the folder.
        chmod(m_dir.File("xo").c_str(), 0111);
    }
    // Makes the folder readable again before m_dir, which is destroyed after this body, goes away;
    // with mode 0111 its contents could not be listed for removal.
    ~UnreadableFolderTable() override { chmod(m_dir.File("xo").c_str(), 0755); }

    std::string Expand(const std::string& text) const { return ExpandAt(text, m_dir); }

    TempDir m_dir;
};

TEST_P(UnreadableFolderTable, JoinsAsWhereTheNamesAreRead)
{
    const UnreadableFolderCase& c = GetParam();
    const std::string text = Expand(c.text);
    // The joining runs under the other user and only its text comes back, one path per line
    // through the descriptor. A short write gives a non-zero result, so a cut list is reported as
    // a failed run and not as a wrong join.
    const tessarin::test::OrdinaryUserRun run = tessarin::test::RunAsOrdinaryUser([&](int fd) {
        std::string lines;
        for (const std::string& path : FileListPaths(text))
            lines += path + '\n';
        return write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size()) ? 0 : 1;
    });
    // Skipped, not passed: root may read a folder whatever its mode, so running the check without
    // the change of user would prove nothing.
    if (!run.asOrdinaryUser)
        GTEST_SKIP() << "needs a child process that can become an ordinary user (uid 65534); it could not";
    ASSERT_TRUE(run.exitedZero) << run.text;
    std::string expected;
    for (const std::string& path : c.paths)
        expected += Expand(path) + '\n';
    EXPECT_EQ(run.text, expected);
}

// In "@/xo/p;q;r;@/c" both "p;q" and "p;q;r" exist; the join stops at the first that does, so "r"
// remains a piece of its own. The last case joins twice for one path: "s;t" in the unreadable
// folder, then "u;v" in the readable folder below it.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableFolderTable,
    ::testing::Values(UnreadableFolderCase{"JoinsANameThere", "@/xo/p;q;@/c", {"@/xo/p;q", "@/c"}},
                      UnreadableFolderCase{"FewestPiecesWin", "@/xo/p;q;r;@/c", {"@/xo/p;q", "r", "@/c"}},
                      UnreadableFolderCase{"NothingToJoin", "@/xo/p;zz;@/c", {"@/xo/p", "zz", "@/c"}},
                      UnreadableFolderCase{"ThroughAFolderThere", "@/c;@/xo/s;t/in", {"@/c", "@/xo/s;t/in"}},
                      UnreadableFolderCase{
                          "InAReadableFolderBelow", "@/c;@/xo/s;t/u;v;@/c", {"@/c", "@/xo/s;t/u;v", "@/c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A long ';' list costs a few file-system look-ups per piece, not one for every run of pieces after each piece
// that names nothing: each folder is read once and pieces are joined only along names that exist there. 10,000
// pieces, with names holding ';' (a file, a file inside such a folder, a pair of which the shorter wins) among
// pieces that name nothing (in a folder that exists and in one that does not).
TEST(InputSource, LongSemicolonListCostsLookUpsInProportionToItsPieces)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("d;x"));
    for (const char* name : {"a;b", "plain", "d;x/in;y", "p;q", "p;q;r"})
        dir.Write(name, "1");
    const std::string at = dir.Path() + "/";
    // These 12 pieces make 8 paths: "a" and "b" join, "d", "x/in" and "y" become one path through
    // the folder "d;x", and "p;q" wins over "p;q;r", leaving "r". The last "a" is followed by the
    // next group's full path, not by "b", so it stays alone although "a;b" exists.
    const std::vector<std::string> groupPieces = {at + "a", "b", at + "plain", at + "gone", at + "none/x", at + "d",
                                                  "x/in",   "y", at + "p",     "q",         "r",           at + "a"};
    const std::vector<std::string> groupPaths = {at + "a;b",      at + "plain", at + "gone", at + "none/x",
                                                 at + "d;x/in;y", at + "p;q",   "r",         at + "a"};
    std::string text;
    std::vector<std::string> expected;
    size_t pieces = 0;
    // Adds whole groups, so the count ends at 834 * 12 = 10,008 pieces and the limit below is
    // 20,016 look-ups.
    while (pieces < 10000) {
        for (const std::string& piece : groupPieces)
            text += (text.empty() ? "" : ";") + piece;
        expected.insert(expected.end(), groupPaths.begin(), groupPaths.end());
        pieces += groupPieces.size();
    }

    // The counter is a running total that earlier tests may have raised, so only the difference
    // counts.
    const std::uint64_t before = FileListLookupCount();
    EXPECT_EQ(FileListPaths(text), expected);
    const std::uint64_t lookups = FileListLookupCount() - before;
    EXPECT_LE(lookups, 2 * pieces) << "for " << pieces << " pieces";
}

struct BufferCase
{
    const char* name;
    InputType type;
    std::string text;
    std::string bytes;
};

void PrintTo(const BufferCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedBufferTable : public ::testing::TestWithParam<BufferCase>
{};

TEST_P(TypedBufferTable, HoldsTheBytes)
{
    const BufferCase& c = GetParam();
    auto source = CInputSource::Create(c.type, c.text);
    ASSERT_EQ(source->GetErrorText(), "");
    EXPECT_EQ(source->GetItemCount(), 1u);
    EXPECT_EQ(source->GetOffset(), 0u);
    // The length is in bytes of the converted buffer, not in typed characters: "0A 1b:FF" is 8
    // characters and 3 bytes.
    EXPECT_EQ(source->GetLength(), c.bytes.size());
    EXPECT_EQ(ReadAll(*source), c.bytes);
}

// Hex digits are paired across whatever stands between them, and a digit left over is dropped: "1
// 23" gives 12 and loses the 3, and "0x1F" has the digits 0, 1 and F, which give 01. The surrogate
// case is U+1F600, in UTF-16 D83D DE00, stored low byte first as 3D D8 00 DE. Expected values with
// NUL bytes need the explicit length, since a plain literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedBufferTable,
    ::testing::Values(BufferCase{"HexWithSeparators", InputType_HexBuffer, "0A 1b:FF", "\x0A\x1B\xFF"},
                      BufferCase{"HexOddDigitDropped", InputType_HexBuffer, "ABC", "\xAB"},
                      BufferCase{"HexSeparatorsDoNotDelimitBytes", InputType_HexBuffer, "1 23", "\x12"},
                      BufferCase{"HexPrefixIsNotSkipped", InputType_HexBuffer, "0x1F", "\x01"},
                      BufferCase{"HexLineBreaks", InputType_HexBuffer, "de\nad\r\nBE-EF", "\xDE\xAD\xBE\xEF"},
                      BufferCase{"HexWithoutDigitsIsEmpty", InputType_HexBuffer, "zz", ""},
                      // The 8-bit string is the text's UTF-8 bytes, counted in bytes.
                      BufferCase{"AsciiPlain", InputType_AsciiString, "abc", "abc"},
                      BufferCase{"AsciiNonAsciiCountsBytes", InputType_AsciiString, "h\xC3\xA9llo \xE2\x82\xAC",
                                 "h\xC3\xA9llo \xE2\x82\xAC"},
                      BufferCase{"UnicodeIsUtf16Le", InputType_UnicodeString, "h\xC3\xA9", std::string("h\0\xE9\0", 4)},
                      BufferCase{"UnicodeSurrogatePair", InputType_UnicodeString, "\xF0\x9F\x98\x80",
                                 std::string("\x3D\xD8\x00\xDE", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputSource, CustomInputIsNotImplemented)
{
    EXPECT_EQ(CInputSource::Create(InputType_Custom, "x")->GetErrorText(), "NotImplemented");
}

// An empty text as a whole is an error at Create, unlike the empty piece after a trailing ';',
// which is an item that fails only when it is opened.
TEST(InputSource, EmptyListIsNoInput)
{
    EXPECT_EQ(CInputSource::Create(InputType_FileList, "")->GetErrorText(), "Error retreiving input");
}

// Removes at most one line break from the end, whether "\r\n", "\n" or "\r". A second one before
// it and those inside the text belong to the input and stay.
TEST(InputSource, TrailingLineBreakIsDropped)
{
    EXPECT_EQ(TrimInputLineBreak("abc\r\n"), "abc");
    EXPECT_EQ(TrimInputLineBreak("\n"), "");
    EXPECT_EQ(TrimInputLineBreak("abc\n\n"), "abc\n");
    EXPECT_EQ(TrimInputLineBreak("abc\r"), "abc");
    EXPECT_EQ(TrimInputLineBreak("a\nb"), "a\nb");
}

} // namespace

namespace {

// Only the host's own file-name services are under test here.
class NoWindowHost : public ITabHost
{
public:
    // The overrides return neutral values and exist so that the class can be instantiated; the
    // methods under test are the ones it inherits from ITabHost.
    COptions* GetOptions() override { return nullptr; }
    std::string GetIniFilePath() override { return {}; }
    InputType GetInputType() override { return InputType_File; }
    int GetInputTextLength() override { return 0; }
    std::string GetInputText() override { return {}; }
    int GetCustomInput(CInputSource&) override { return 0; }
    int IsIncludeSubdirectoriesChecked() override { return 0; }
    void SetStatusText(const std::string&) override {}
    void SetProgress(int) override {}
    std::unique_ptr<CInputSource> CreateInputSource() override { return nullptr; }
};

TEST_F(FolderTree, HostNamesTheSourceFile)
{
    NoWindowHost host;
    auto file = CInputSource::Create(InputType_File, m_dir.File("root/sub/d.txt"));
    std::string path;
    std::string name;
    // The host gets the path from the provider alone, so a page can name the file it is working on
    // without knowing the source it came from.
    EXPECT_EQ(host.GetSourcePath(file->GetProvider(), path), 1);
    EXPECT_EQ(path, m_dir.File("root/sub/d.txt"));
    EXPECT_EQ(host.GetSourceShortName(file->GetProvider(), name), 1);
    EXPECT_EQ(name, "d.txt");

    auto buffer = CInputSource::Create(InputType_AsciiString, "abc");
    // A typed buffer has no path, and that is a success with an empty result, not a failure. The
    // variable still holds the path of d.txt, so the check also shows that the old value is
    // overwritten.
    EXPECT_EQ(host.GetSourcePath(buffer->GetProvider(), path), 1);
    EXPECT_EQ(path, "");
    // A folder and a ';' list are the inputs that can give several files.
    EXPECT_TRUE(ITabHost::IsMultiFileType(InputType_Folder));
    EXPECT_TRUE(ITabHost::IsMultiFileType(InputType_FileList));
    EXPECT_FALSE(ITabHost::IsMultiFileType(InputType_File));
    EXPECT_TRUE(ITabHost::IsFileType(InputType_File));
    EXPECT_FALSE(ITabHost::IsFileType(InputType_HexBuffer));
}

} // namespace
