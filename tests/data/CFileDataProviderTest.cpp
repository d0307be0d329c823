// SPDX-License-Identifier: GPL-3.0-or-later
// The file provider: reads and writes at offsets, the writable rules, sizes, names, modes.
#include "data/CFileDataProvider.h"
#include "platform/sys/File.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using tessarin::test::Pattern;
using tessarin::test::ReadFileBytes;
using tessarin::test::ShrinkFile;
using tessarin::test::TempDir;

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder with a 100-byte file and a provider that is not yet named or
// opened, so tests can choose the access and disposition before Open.
class FileOf100 : public ::testing::Test
{
protected:
    void SetUp() override { m_path = m_dir.Write("in.bin", Pattern(100)); }

    // An open read-only provider on the file.
    void OpenInput()
    {
        m_file.SetFileName(m_path.c_str());
        // A failed ASSERT leaves only this helper, not the calling test, which would go on with a
        // closed provider.
        ASSERT_EQ(m_file.Open(), 1);
    }

    // Declared before m_file, so the provider is destroyed while the folder object still exists.
    TempDir m_dir;
    std::string m_path;
    CFileDataProvider m_file;
};

struct ReadCase
{
    const char* name;
    std::uint64_t offset;
    std::uint64_t count;
    std::uint64_t delivered;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// A read at or past the end is a success with fewer bytes: 95 + 10 runs past 100, so 5 arrive. The
// last two offsets do not fit a signed 64-bit file offset, and UINT64_MAX + 1 wraps to 0, yet they
// must answer like any other place past the end.
const ReadCase kReads[] = {
    {"Inside", 10, 20, 20},
    {"RunsPastTheEnd", 95, 10, 5},
    {"AtTheEnd", 100, 10, 0},
    {"Beyond", 200, 10, 0},
    {"Nothing", 50, 0, 0},
    {"BeyondWhatFilesCanHold", (std::uint64_t(1) << 63) + 5, 10, 0},
    {"LastOffsetOfAllTwoToThe64", UINT64_MAX, 1, 0},
};

class FileRead : public FileOf100, public ::testing::WithParamInterface<ReadCase>
{};

TEST_P(FileRead, SucceedsWithWhatTheFileHas)
{
    const auto& c = GetParam();
    OpenInput();
    std::string out(static_cast<size_t>(c.count), '\0');
    // No row delivers 99, so the check fails if Read leaves the count unwritten, also when it
    // delivers nothing.
    std::uint64_t n = 99;
    EXPECT_EQ(m_file.Read(c.offset, c.count, out.data(), &n), 1);
    EXPECT_EQ(n, c.delivered);
    // The guard is needed because substr throws when its start lies past the end, as it would for
    // offset 200 in a pattern of 100 bytes.
    if (c.delivered > 0) {
        EXPECT_EQ(out.substr(0, c.delivered), Pattern(100).substr(static_cast<size_t>(c.offset), c.delivered));
    }
}

// The generator's result becomes part of the test name, so the names in the table must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, FileRead, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileOf100, RefusesReadsAndWritesWhenClosedOrReadOnly)
{
    m_file.SetFileName(m_path.c_str());
    char out[4];
    std::uint64_t n = 99;
    // Naming the file does not open it. The failed read also sets the count to 0, so a caller that
    // looks only at the count sees no data.
    EXPECT_EQ(m_file.Read(0, 4, out, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(m_file.Write(0, 4, "abcd", &n), 0);
    ASSERT_EQ(m_file.Open(), 1);
    EXPECT_EQ(m_file.Write(0, 4, "abcd", &n), 0);
    EXPECT_EQ(m_file.SetSize(0), 0);
    // Read back from the disk, this shows that neither the refused writes nor the refused
    // SetSize(0) touched the file.
    EXPECT_EQ(ReadFileBytes(m_path), Pattern(100));
}

TEST_F(FileOf100, WritableCannotBeTurnedOnOverAReadOnlyOpen)
{
    OpenInput();
    // The descriptor was opened for reading only, so the flag cannot be honoured until the file is
    // closed and opened again. The disposition and the attributes are likewise fixed while it is
    // open.
    EXPECT_EQ(m_file.SetWritable(1), 0);
    EXPECT_EQ(m_file.IsWritable(), 0);
    EXPECT_EQ(m_file.SetCreationDisposition(CFileDataProvider::kOpenAlways), 0);
    EXPECT_EQ(m_file.SetFlagsAndAttributes(0), 0);
    m_file.Close();
    ASSERT_EQ(m_file.SetWritable(1), 1);
    // kOpenAlways keeps the existing bytes, which the final comparison relies on: only the first
    // six of the 100 are replaced.
    ASSERT_EQ(m_file.SetCreationDisposition(CFileDataProvider::kOpenAlways), 1);
    ASSERT_EQ(m_file.Open(), 1);
    EXPECT_EQ(m_file.Write(0, 3, "abc", nullptr), 1);
    // Turned off while open: writes stop; on again: they resume, the descriptor allows them.
    m_file.SetWritable(0);
    EXPECT_EQ(m_file.Write(0, 3, "xyz", nullptr), 0);
    EXPECT_EQ(m_file.SetWritable(1), 1);
    EXPECT_EQ(m_file.Write(3, 3, "def", nullptr), 1);
    m_file.Close();
    // "xyz" is absent because its write came while writing was off; "abc" and "def" went in before
    // and after.
    EXPECT_EQ(ReadFileBytes(m_path), "abcdef" + Pattern(100).substr(6));
}

TEST_F(FileOf100, AnOutputNeverKeepsTheTailOfAnOlderLongerFile)
{
    m_file.SetFileName(m_path.c_str());
    m_file.SetWritable(1);
    // No disposition is set, so this is the default for a writable open: the 100 old bytes are
    // dropped, and the 10 written below are all that remains.
    ASSERT_EQ(m_file.Open(), 1);
    ASSERT_EQ(m_file.Write(0, 10, "0123456789", nullptr), 1);
    m_file.Close();
    EXPECT_EQ(ReadFileBytes(m_path), "0123456789");
}

TEST_F(FileOf100, GetSizeOnAClosedProviderNeverCreatesOrEmptiesAFile)
{
    m_file.SetFileName(m_path.c_str());
    m_file.SetWritable(1);
    // Opening with this disposition would empty the file, so GetSize has to find the 100 bytes
    // without such an open, and must leave the provider closed.
    m_file.SetCreationDisposition(CFileDataProvider::kCreateAlways);
    EXPECT_EQ(m_file.GetSize(), 100u);
    EXPECT_EQ(m_file.IsOpen(), 0);
    EXPECT_EQ(ReadFileBytes(m_path), Pattern(100));

    const std::string missing = m_dir.File("missing.bin");
    CFileDataProvider out;
    out.SetFileName(missing.c_str());
    out.SetWritable(1);
    // A missing file counts as size 0, the same answer as for an empty one; only the following
    // Open on the reading provider reports the failure.
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_FALSE(fs::exists(missing));

    CFileDataProvider in;
    in.SetFileName(missing.c_str());
    EXPECT_EQ(in.GetSize(), 0u);
    EXPECT_EQ(in.IsOpen(), 0);
    EXPECT_EQ(in.Open(), 0);
}

TEST_F(FileOf100, SetSizeCutsTheFileAndPullsThePositionBack)
{
    m_file.SetFileName(m_path.c_str());
    m_file.SetWritable(1);
    // Without this the writable open would start from an empty file, and there would be nothing to
    // cut.
    m_file.SetCreationDisposition(CFileDataProvider::kOpenExisting);
    ASSERT_EQ(m_file.Open(), 1);
    ASSERT_EQ(m_file.SetPosition(50), 1);
    ASSERT_EQ(m_file.SetSize(10), 1);
    EXPECT_EQ(m_file.GetSize(), 10u);
    // The position was 50, past the new end of 10, so it is moved to the end itself.
    EXPECT_EQ(m_file.GetPosition(), 10u);
    ASSERT_EQ(m_file.Clear(), 1);
    EXPECT_EQ(m_file.GetSize(), 0u);
}

TEST_F(FileOf100, APathThatDoesNotFitIsRefusedNotCut)
{
    // A good name is set first, so that the later Open would succeed if the refused call left it
    // in place.
    m_file.SetFileName(m_path.c_str());
    std::string tooLong = m_dir.Path() + "/";
    // Grows by five characters a round and stops at the first length above the limit.
    while (tooLong.size() <= tessarin::sys::kMaxPathLength) {
        tooLong += "x/../";
    }
    tooLong += "in.bin"; // names the existing file, but is longer than the limit
    EXPECT_EQ(m_file.SetFileName(tooLong.c_str()), 0);
    EXPECT_EQ(m_file.Open(), 0) << "neither the shortened name nor the earlier one is opened";
    // Filled beforehand, so the empty string checked below must have been written by the call.
    char name[16] = "unchanged";
    m_file.GetFinalPathName(name, sizeof name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(m_file.SetFileName(nullptr), 0);
}

TEST_F(FileOf100, FinalPathNameIsCutOnlyForDisplayAndAtACharacterBoundary)
{
    const std::string name = m_dir.Write("\xC3\xA9t\xC3\xA9.bin", "x");
    m_file.SetFileName(name.c_str());
    std::string buffer(name.size() - 4, '\0'); // room for "…/\xC3\xA9t\xC3" + NUL: the last é would be split
    ASSERT_EQ(m_file.GetFinalPathName(buffer.data(), buffer.size()), 1);
    // The name ends in a two-byte é and ".bin", six bytes together. For a name of 30 bytes the
    // buffer has 26, which is 25 and the NUL; byte 25 would be the lone \xC3, so the text stops at
    // 24. The call still returns 1.
    EXPECT_EQ(std::string(buffer.c_str()), name.substr(0, name.size() - 6));
    char full[4096];
    ASSERT_EQ(m_file.GetDescription(full, sizeof full), 1);
    EXPECT_EQ(std::string(full), name);
}

TEST_F(FileOf100, AnAttachedDescriptorStaysItsOwners)
{
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    m_file.AttachHandle(fd);
    // No file name was set: Open works on the attached descriptor, and the path checked below is
    // found from it.
    ASSERT_EQ(m_file.Open(), 1);
    char out[5];
    std::uint64_t n = 0;
    EXPECT_EQ(m_file.Read(95, 5, out, &n), 1);
    EXPECT_EQ(std::string(out, 5), Pattern(100).substr(95));
    EXPECT_EQ(m_file.GetSize(), 100u);
    char name[4096];
    EXPECT_EQ(m_file.GetFinalPathName(name, sizeof name), 1);
    EXPECT_EQ(fs::path(name), fs::canonical(m_path));
    EXPECT_EQ(m_file.IsSameFileName(m_path.c_str()), 1);
    m_file.SetWritable(1);
    // SetWritable's own result is left open here; what counts is that the write fails.
    EXPECT_EQ(m_file.Write(0, 1, "x", nullptr), 0) << "a read-only descriptor takes no writes";
    m_file.Close();
    EXPECT_EQ(m_file.GetHandle(), CFileDataProvider::kInvalidHandle);
    // fcntl returns -1 for a closed descriptor. FD_CLOEXEC shows that Close only let go of it and
    // left its flags alone, so the test has to close it.
    EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC) << "still open for its owner";
    ::close(fd);
}

TEST_F(FileOf100, PrivateOutputsAreOwnerOnly)
{
    const std::string fresh = m_dir.File("key.der");
    CFileDataProvider key;
    key.SetFileName(fresh.c_str());
    key.SetWritable(1);
    // The mode has to be chosen before Open, since the same setter is refused once the file is
    // open.
    ASSERT_EQ(key.SetCreateMode(CFileDataProvider::kModePrivate), 1);
    ASSERT_EQ(key.Open(), 1);
    EXPECT_EQ(key.SetCreateMode(CFileDataProvider::kModeNormal), 0) << "refused while open";
    key.Close();
    struct stat st
    {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // The mask removes the file type bits from st_mode, leaving the permission bits to compare.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // An older, world-readable file of that name is narrowed when it is overwritten with private data.
    ASSERT_EQ(::chmod(m_path.c_str(), 0644), 0);
    CFileDataProvider again;
    again.SetFileName(m_path.c_str());
    again.SetWritable(1);
    again.SetCreateMode(CFileDataProvider::kModePrivate);
    // The mode passed to the system's open applies only to files it creates, so an existing 0644
    // file needs its permissions changed separately.
    ASSERT_EQ(again.Open(), 1);
    again.Close();
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The default is a normal file (what the umask allows).
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const std::string normal = m_dir.File("out.bin");
    CFileDataProvider out;
    out.SetFileName(normal.c_str());
    out.SetWritable(1);
    ASSERT_EQ(out.Open(), 1);
    out.Close();
    ASSERT_EQ(::stat(normal.c_str(), &st), 0);
    // The umask can only be read by setting it, so it was replaced for a moment and put back. With
    // 022 the expected mode is 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST_F(FileOf100, ReadsAndWritesBeyond4GiBInASparseFile)
{
    // This is 5368709123. Cut to 32 bits it would be 1073741827, so a narrowed offset would put
    // the data at 1 GiB + 3, and the size check would notice.
    const std::uint64_t at = (std::uint64_t(5) << 30) + 3;
    m_file.SetFileName(m_dir.File("sparse.bin").c_str());
    m_file.SetWritable(1);
    ASSERT_EQ(m_file.Open(), 1);
    ASSERT_EQ(m_file.Write(at, 4, "tail", nullptr), 1);
    EXPECT_EQ(m_file.GetSize(), at + 4);
    char out[8] = {};
    std::uint64_t n = 0;
    // Starts four bytes before the written data, inside the hole, which reads as zeros.
    ASSERT_EQ(m_file.Read(at - 4, 8, out, &n), 1);
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(out, 8), std::string(4, '\0') + "tail");
    EXPECT_EQ(m_file.GetKindCode(), 3u);
    EXPECT_EQ(m_file.GetClassCode(), 11u);
}

TEST_F(FileOf100, HexConversionsOfAFileThatShrankFail)
{
    OpenInput();
    // The file is cut after it was opened, so the 100 bytes asked for below are only half there.
    // Each conversion must fail rather than report a short result as complete.
    ASSERT_TRUE(ShrinkFile(m_path, 50));

    TempDir out;
    CFileDataProvider text;
    text.SetFileName(out.File("hex.txt").c_str());
    text.SetWritable(1);
    ASSERT_EQ(text.Open(), 1);
    EXPECT_EQ(m_file.ToHexAnsi(0, 100, &text, 0, nullptr), 0);
    EXPECT_EQ(m_file.ToHexUnicode(0, 100, &text, 0, nullptr), 0);
    std::uint64_t written = 0;
    // Here the shrunken file is the source that is passed in, so the reading side of the opposite
    // conversions is covered as well.
    EXPECT_EQ(text.FromHexAnsi(0, &m_file, 0, 100, &written), 0);
    EXPECT_EQ(text.FromHexUnicode(0, &m_file, 0, 100, &written), 0);
}

// Same-file judgement: by device and inode where the files exist, by normalised paths otherwise.
struct SameFileCase
{
    const char* name;
    const char* stored; // relative to the test folder
    const char* other;
    int expected;
};

void PrintTo(const SameFileCase& c, std::ostream* os)
{
    *os << c.name;
}

// "a" and "A" both exist as separate files, which needs a case-sensitive file system. subLink
// leads to sub, so sub/b has the same inode either way. For the missing new.bin there is no inode
// to compare, so the link in its folder part has to be resolved before the names are. An existing
// and a missing file never match.
const SameFileCase kSameFile[] = {
    {"Identical", "a", "a", 1},
    {"DotSlash", "a", "./a", 1},
    {"ThroughParent", "a", "sub/../a", 1},
    {"DoubleSlash", "a", "sub//../a", 1},
    {"HardLink", "a", "hard", 1},
    {"SymbolicLink", "a", "soft", 1},
    {"LinkedFolder", "sub/b", "subLink/b", 1},
    {"OtherCaseIsAnotherFile", "a", "A", 0},
    {"OtherCaseOfAMissingName", "b-missing", "B-MISSING", 0},
    {"OtherFile", "a", "sub/b", 0},
    {"MissingSame", "new.bin", "./sub/../new.bin", 1},
    {"MissingInLinkedFolder", "sub/new.bin", "subLink/new.bin", 1},
    {"MissingOther", "new.bin", "new2.bin", 0},
    {"OneMissing", "a", "new.bin", 0},
};

class SameFile : public ::testing::TestWithParam<SameFileCase>
{};

TEST_P(SameFile, JudgesByIdentityNotSpelling)
{
    const auto& c = GetParam();
    TempDir dir;
    const fs::path root = dir.Path();
    dir.Write("a", "lower");
    dir.Write("A", "upper");
    // The folder must exist before b is written into it, and a hard link can only be made to a
    // file that is already there.
    fs::create_directory(root / "sub");
    dir.Write("sub/b", "b");
    fs::create_hard_link(root / "a", root / "hard");
    fs::create_symlink(root / "a", root / "soft");
    fs::create_directory_symlink(root / "sub", root / "subLink");

    CFileDataProvider file;
    // The provider is never opened here: the stored name alone is enough for the judgement.
    file.SetFileName((root / c.stored).c_str());
    EXPECT_EQ(file.IsSameFileName((root / c.other).c_str()), c.expected);

    // And with the other name relative to the working folder.
    const fs::path relativeRoot = fs::relative(root, fs::current_path());
    // Makes sure the second comparison really gets a relative spelling and does not repeat the
    // first one.
    ASSERT_FALSE(relativeRoot.is_absolute());
    EXPECT_EQ(file.IsSameFileName((relativeRoot / c.other).c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SameFile, ::testing::ValuesIn(kSameFile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CFileDataProvider, NoNameNeverMatches)
{
    CFileDataProvider file;
    // The stored name is empty too, but two empty names do not count as the same file.
    EXPECT_EQ(file.IsSameFileName(""), 0);
    EXPECT_EQ(file.IsSameFileName(nullptr), 0);
    EXPECT_EQ(file.Open(), 0);
}

} // namespace

namespace {

// Opens path as an input on another thread; when that open has not returned after a second, a writer is
// opened on the FIFO to free it, and the open counts as hung.
int OpenInputWithoutHanging(const std::string& path, bool* hung)
{
    CFileDataProvider input;
    input.SetFileName(path.c_str());
    // result is a plain int: it is written before this flag is set and read only after the join,
    // so only the flag needs to be atomic.
    std::atomic<bool> done{false};
    int result = -1;
    std::thread opener([&] {
        result = input.Open();
        done = true;
    });
    // 100 rounds of 10 ms make up the second; a quick open ends the wait early.
    for (int i = 0; i < 100 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *hung = !done;
    if (*hung) {
        // A reader blocked in open waits for a writer to appear. O_NONBLOCK makes this open fail
        // instead of blocking if no reader is there. The join comes before the close, so the
        // writer stays until the other thread has returned.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        opener.join();
        ::close(writer);
    } else {
        opener.join();
    }
    return result;
}

TEST(CFileDataProvider, OnlyRegularFilesOpenAndAFifoNeverHangs)
{
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    bool hung = false;
    EXPECT_EQ(OpenInputWithoutHanging(fifo, &hung), 0);
    EXPECT_FALSE(hung);

    // A device opens with size 0: it would hash as the empty message.
    CFileDataProvider zero;
    zero.SetFileName("/dev/zero");
    EXPECT_EQ(zero.Open(), 0);
    // errno carries the reason out of Open, so it must be read before another call can overwrite
    // it.
    EXPECT_EQ(errno, tessarin::sys::kNotRegularFileError);
    EXPECT_EQ(tessarin::sys::FileOpenErrorText(errno), "not a regular file");

    // Outputs too: a FIFO with a reader would take decrypted data into another process.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the reading end open without a writer. With a reader present, opening for
    // writing would succeed, so the refusal below has to come from the kind of file, not from a
    // missing reader.
    ASSERT_GE(reader, 0);
    CFileDataProvider output;
    output.SetFileName(fifo.c_str());
    output.SetWritable(1);
    output.SetCreationDisposition(CFileDataProvider::kOpenAlways);
    EXPECT_EQ(output.Open(), 0);
    ::close(reader);
}

TEST(CFileDataProvider, APrivateFileThatCannotBeMadePrivateIsRefused)
{
    // Without root the chown below would fail, and the case could not be set up.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another owner needs root";
    }
    TempDir dir;
    const std::string path = dir.Write("theirs.der", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    CFileDataProvider key;
    key.SetFileName(path.c_str());
    key.SetWritable(1);
    key.SetCreateMode(CFileDataProvider::kModePrivate);
    // Root can normally open and chmod another user's file, so success there proves little: the
    // owner, 65534, could still read a file of mode 0600.
    EXPECT_EQ(key.Open(), 0) << "a key must not go into a file others can read";
    EXPECT_EQ(errno, EPERM);
    // The old content survives, so the refusal must come before the file is emptied.
    EXPECT_EQ(ReadFileBytes(path), "old");
}

// Writes past this size fail with EFBIG (SIGXFSZ ignored): a disk that fills up, without mounting one.
class FileSizeLimit : public ::testing::Test
{
protected:
    static constexpr rlim_t kLimit = 64 * 1024;

    void SetUp() override
    {
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        // By default this signal ends the process. It is ignored before the limit drops, so that
        // an oversized write returns an error instead.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays, so TearDown can raise the soft one
        // again without privileges.
        limit.rlim_cur = kLimit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void TearDown() override
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        // Restored after the limit, so no write can meet the low limit with the default handler in
        // place.
        std::signal(SIGXFSZ, m_handler);
    }

    TempDir m_dir;

private:
    struct rlimit m_saved
    {};
    void (*m_handler)(int) = nullptr;
};

TEST_F(FileSizeLimit, AnOutputCutShortFailsToCloseAndIsRemoved)
{
    const std::string path = m_dir.File("out.bin");
    CFileDataProvider out;
    out.SetFileName(path.c_str());
    out.SetWritable(1);
    ASSERT_EQ(out.Open(), 1);
    const std::string bytes = Pattern(kLimit + 4096);
    std::uint64_t written = 0;
    EXPECT_EQ(out.Write(0, bytes.size(), bytes.data(), &written), 0);
    // Of the 69632 bytes the first 65536 fit. The count reports them although the call as a whole
    // returned 0, so the result and the count have to be read together.
    EXPECT_EQ(written, kLimit);
    // Close reports the earlier failed write, so a caller that checks only Close still learns that
    // the output is incomplete.
    EXPECT_EQ(out.Close(), 0) << "the data did not reach the file";
    EXPECT_FALSE(fs::exists(path)) << "a truncated output must not stay behind under its name";

    // A file that was edited in place (not created by the open) stays; only the result says it failed.
    const std::string kept = m_dir.Write("kept.bin", "abc");
    CFileDataProvider edit;
    edit.SetFileName(kept.c_str());
    edit.SetWritable(1);
    edit.SetCreationDisposition(CFileDataProvider::kOpenExisting);
    ASSERT_EQ(edit.Open(), 1);
    // Starts at 65535, so one byte fits below the limit and the second does not.
    EXPECT_EQ(edit.Write(kLimit - 1, 2, "xy", nullptr), 0);
    EXPECT_EQ(edit.Close(), 0);
    EXPECT_TRUE(fs::exists(kept));

    // Within the limit all is well, private files included (they are flushed to the disk).
    CFileDataProvider key;
    // The path is free again because the truncated output was removed; the new provider starts
    // without the earlier failure.
    key.SetFileName(path.c_str());
    key.SetWritable(1);
    key.SetCreateMode(CFileDataProvider::kModePrivate);
    ASSERT_EQ(key.Open(), 1);
    EXPECT_EQ(key.Write(0, 100, bytes.data(), nullptr), 1);
    EXPECT_EQ(key.Close(), 1);
    EXPECT_EQ(ReadFileBytes(path), bytes.substr(0, 100));
}

} // namespace
