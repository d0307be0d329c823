// SPDX-License-Identifier: GPL-3.0-or-later
// The options in the ini file: defaults on a first start, every key kept across a save and a load.
#include "app/COptions.h"

#include "framework/CIniSettingsStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tessarin::test::TempDir;

// Each TEST_F runs on a fresh fixture object, so it has its own m_dir and no settings carry over
// from one test to the next.
class OptionsFile : public ::testing::Test
{
protected:
    std::string Ini() const { return m_dir.File("config/tessarin.ini"); }
    // Writes one key straight through the store, so a test can plant text that COptions itself
    // would not write. The store is destroyed on return, before the test calls Load. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void WriteOption(const char* key, const std::string& value)
    {
        CIniSettingsStore store(Ini());
        store.SetSection("Options");
        ASSERT_TRUE(store.WriteString(key, value));
    }
    // Reads the raw text behind a key without COptions. The "<missing>" default keeps an absent
    // key apart from one that is present but empty.
    std::string ReadOption(const char* key)
    {
        CIniSettingsStore store(Ini());
        store.SetSection("Options");
        std::string value;
        store.ReadString(key, "<missing>", value);
        return value;
    }

    TempDir m_dir;
};

TEST_F(OptionsFile, FirstStartGivesTheDefaults)
{
    COptions options;
    // Nothing has been written yet, and Load still has to report 1 and fill in the defaults.
    EXPECT_EQ(options.Load(Ini()), 1);
    EXPECT_EQ(options.InputType, 0);
    EXPECT_EQ(options.SelectedHashes.size(), 173u);
    EXPECT_EQ(options.SelectedCiphers.size(), 61u);
    EXPECT_EQ(options.CipherMode, 1);
    EXPECT_EQ(options.CipherPadding, 5);
    EXPECT_EQ(options.CipherOutputMode, 0);
    EXPECT_EQ(options.CipherOutputBin, 1);
    EXPECT_EQ(options.CipherOutputHex, 0);
    EXPECT_EQ(options.HashCrcCustomLen, 32);
    EXPECT_EQ(options.HashCrcCustomPoly, 0x04C11DB7u);
    EXPECT_EQ(options.HashCrcCustomInit, 0xFFFFFFFFu);
    EXPECT_EQ(options.HashCrcCustomXorOut, 0xFFFFFFFFu);
    EXPECT_EQ(options.HashCrcCustomRefIn, 1);
    EXPECT_EQ(options.HashCrcCustomRefOut, 1);
    EXPECT_EQ(options.HashSingleOutputFileUseRelativePath, 1);
    EXPECT_EQ(options.ShowMessageBoxOnSuccess, 1);
    EXPECT_TRUE(options.FolderDirectoriesIncludeFilters.empty());
    EXPECT_EQ(options.FolderIncludeSubDirectories, 0);
}

TEST_F(OptionsFile, EveryKeySurvivesSaveAndLoad)
{
    COptions saved;
    // Where the first-start test pins a default, the value here differs from it, so a key that
    // Save or Load forgets comes back as its default and fails below.
    saved.InputType = 6;
    // Deliberately not ascending: the order of the ids has to survive too.
    saved.SelectedHashes = {4, 151, 6};
    saved.HashCaseFormat = 1;
    saved.HashOutputType = 2;
    saved.HashSingleOutputFileUseRelativePath = 0;
    saved.HashVerifyType = 1;
    saved.HashCrcCustomLen = 64;
    saved.HashCrcCustomPoly = 0x42F0E1EBA9EA3693ull; // above 32 bits
    // The largest 64-bit value; it does not fit a signed 64-bit integer, so both directions have
    // to treat it as unsigned.
    saved.HashCrcCustomInit = 0xFFFFFFFFFFFFFFFFull;
    saved.HashCrcCustomRefIn = 0;
    saved.HashCrcCustomRefOut = 0;
    saved.HashCrcCustomXorOut = 0;
    // Id 0 is a real entry and must not be taken for "none".
    saved.SelectedCiphers = {60, 0};
    saved.CipherMode = 7;
    saved.CipherPadding = 2;
    saved.CipherOutputMode = 2;
    saved.CipherOutputBin = 0;
    saved.CipherOutputHex = 1;
    saved.CipherAppendDateTimeToGeneratedFile = 1;
    saved.Base64UrlMode = 1;
    saved.Base64OutputMode = 1;
    saved.FolderIncludeSubDirectories = 1;
    saved.FolderDirectoriesIncludeFiltersEnabled = 1;
    saved.FolderDirectoriesExcludeFiltersEnabled = 1;
    // Holds a semicolon, which starts a comment in some ini dialects, and a two-byte UTF-8
    // character; both must come back byte for byte.
    saved.FolderDirectoriesIncludeFilters = "*.txt;*.d\xC3\xA9";
    saved.FolderDirectoriesExcludeFilters = "a*";
    saved.ShowMessageBoxOnSuccess = 0;
    ASSERT_EQ(saved.Save(Ini()), 1);

    // The file text is checked as well, since an error made alike in Save and Load would cancel
    // out in the round trip.
    EXPECT_EQ(ReadOption("SelectedHashes"), "4,151,6");
    EXPECT_EQ(ReadOption("HashCrcCustomPoly"), "4823603603198064275");
    EXPECT_EQ(ReadOption("HashCrcCustomInit"), "18446744073709551615");

    COptions loaded;
    ASSERT_EQ(loaded.Load(Ini()), 1);
    EXPECT_EQ(loaded.InputType, 6);
    EXPECT_EQ(loaded.SelectedHashes, (std::vector<uint32_t>{4, 151, 6}));
    EXPECT_EQ(loaded.HashCaseFormat, 1);
    EXPECT_EQ(loaded.HashOutputType, 2);
    EXPECT_EQ(loaded.HashSingleOutputFileUseRelativePath, 0);
    EXPECT_EQ(loaded.HashVerifyType, 1);
    EXPECT_EQ(loaded.HashCrcCustomLen, 64);
    EXPECT_EQ(loaded.HashCrcCustomPoly, 0x42F0E1EBA9EA3693ull);
    EXPECT_EQ(loaded.HashCrcCustomInit, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(loaded.HashCrcCustomRefIn, 0);
    EXPECT_EQ(loaded.HashCrcCustomRefOut, 0);
    EXPECT_EQ(loaded.HashCrcCustomXorOut, 0u);
    EXPECT_EQ(loaded.SelectedCiphers, (std::vector<uint32_t>{60, 0}));
    EXPECT_EQ(loaded.CipherMode, 7);
    EXPECT_EQ(loaded.CipherPadding, 2);
    EXPECT_EQ(loaded.CipherOutputMode, 2);
    EXPECT_EQ(loaded.CipherOutputBin, 0);
    EXPECT_EQ(loaded.CipherOutputHex, 1);
    EXPECT_EQ(loaded.CipherAppendDateTimeToGeneratedFile, 1);
    EXPECT_EQ(loaded.Base64UrlMode, 1);
    EXPECT_EQ(loaded.Base64OutputMode, 1);
    EXPECT_EQ(loaded.FolderIncludeSubDirectories, 1);
    EXPECT_EQ(loaded.FolderDirectoriesIncludeFiltersEnabled, 1);
    EXPECT_EQ(loaded.FolderDirectoriesExcludeFiltersEnabled, 1);
    EXPECT_EQ(loaded.FolderDirectoriesIncludeFilters, "*.txt;*.d\xC3\xA9");
    EXPECT_EQ(loaded.FolderDirectoriesExcludeFilters, "a*");
    EXPECT_EQ(loaded.ShowMessageBoxOnSuccess, 0);
}

TEST_F(OptionsFile, IdListSkipsPiecesThatAreNoNumbers)
{
    // The "x" must be dropped rather than read as 0, which is a valid id, and parsing must go on
    // to the 5.
    WriteOption("SelectedHashes", "3,x,5");
    COptions options;
    options.Load(Ini());
    EXPECT_EQ(options.SelectedHashes, (std::vector<uint32_t>{3, 5}));
}

TEST_F(OptionsFile, EmptySelectionIsSavedEmptyAndLoadsAsEveryRow)
{
    COptions options;
    options.Load(Ini());
    options.SelectedHashes.clear();
    options.SelectedCiphers.clear();
    ASSERT_TRUE(options.Save(Ini()));
    // An empty string, not "<missing>": the key is written even when nothing is selected.
    EXPECT_EQ(ReadOption("SelectedHashes"), "");
    EXPECT_EQ(ReadOption("SelectedCiphers"), "");
    COptions again;
    again.Load(Ini());
    // An empty selection therefore does not round-trip: Load turns it into the full list.
    EXPECT_EQ(again.SelectedHashes.size(), 173u);
    EXPECT_EQ(again.SelectedCiphers.size(), 61u);
}

TEST_F(OptionsFile, IdListKeepsAtMostOneIdPerRow)
{
    std::string many;
    // Gives 100 ids, 0 to 60 and then 0 to 38 again, plus an empty piece after the last comma. The
    // result must stop at 61 entries.
    for (int i = 0; i < 100; ++i)
        many += std::to_string(i % 61) + ",";
    WriteOption("SelectedCiphers", many);
    COptions options;
    options.Load(Ini());
    EXPECT_EQ(options.SelectedCiphers.size(), 61u);
}

// A long filter list used to come back cut after 4095 characters; it is kept whole now.
TEST_F(OptionsFile, LongFilterTextIsKeptWhole)
{
    COptions options;
    std::string masks;
    // Each mask carries the length reached so far (*.ext0; *.ext7; *.ext14; and so on), so a piece
    // lost or repeated in the middle shows up, not just a cut end.
    while (masks.size() < 6000)
        masks += "*.ext" + std::to_string(masks.size()) + ";";
    options.FolderDirectoriesIncludeFilters = masks;
    ASSERT_TRUE(options.Save(Ini()));
    COptions loaded;
    loaded.Load(Ini());
    EXPECT_EQ(loaded.FolderDirectoriesIncludeFilters, masks);
}

// A save that fails part way (here: the file may not grow past its present size) leaves the file as it was, not
// with some keys new, some old and some missing.
TEST_F(OptionsFile, AFailedSaveLeavesTheFileWhole)
{
    COptions first;
    first.Load(Ini());
    ASSERT_TRUE(first.Save(Ini()));
    const std::string before = tessarin::test::ReadFileBytes(Ini());

    COptions changed = first;
    changed.InputType = 2;
    changed.FolderDirectoriesIncludeFilters = std::string(4000, 'x');
    changed.ShowMessageBoxOnSuccess = 0;
    // The size limit and the signal setting apply to a whole process, so they are set in a child
    // and the test runner keeps its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ would kill the child; when it is ignored, the oversized write fails
        // with an error that Save can report.
        signal(SIGXFSZ, SIG_IGN);
        // Leaves 64 bytes of room, far less than the 4000 characters added to the filter, so the
        // new content cannot fit.
        const rlimit limit{before.size() + 64, before.size() + 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const int saved = changed.Save(Ini(), &error);
        // The exit code carries the verdict to the parent. _exit skips destructors and exit
        // handlers, so the child neither tears down the fixture nor goes on to run further tests.
        _exit(saved == 0 && !error.empty() ? 0 : 1);
    }
    int status = 0;
    // Waits until the child is done, so the comparison below sees the file in its final state.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only after a normal exit; a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reports its failure with a reason";
    EXPECT_TRUE(tessarin::test::ReadFileBytes(Ini()) == before) << "the file changed";
}

} // namespace
