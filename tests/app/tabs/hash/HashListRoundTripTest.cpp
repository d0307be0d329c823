// SPDX-License-Identifier: GPL-3.0-or-later
// A list written by Generate and read back by Verify: a folder tree with relative paths and HMAC verifies in
// full, a changed file gives its failures, and the moved tree verifies again once the prompt is answered.
#include "app/CInputSource.h"
#include "app/tabs/hash/HashGenerateJob.h"
#include "app/tabs/hash/HashListVerify.h"
#include "app/tabs/hash/HashValues.h"
#include "platform/sys/TextCodec.h"
#include "tests/app/tabs/hash/HashCoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class HashListRoundTrip : public ::testing::Test
{
protected:
    HashListRoundTrip()
    {
        fs::create_directories(m_dir.File("root/sub/deep"));
        m_dir.Write("root/a.txt", "123456789");
        m_dir.Write("root/sub/b.bin", std::string(70000, 'x'));
        m_dir.Write("root/sub/deep/c.txt", "");
    }

    /** Generates the list of root/ into list.txt with the rows of ids. */
    HashJobOutcome Generate(const std::vector<uint32_t>& ids, bool hmac)
    {
        HashJobSettings s;
        s.outputMode = OutputMode_HashList;
        s.relativePaths = true;
        s.listPath = m_dir.File("list.txt");
        for (uint32_t id : ids)
            s.rows.push_back(HashRow(id));
        s.crcCustom = DefaultCrcCustom();
        s.useHmac = hmac;
        s.hmacForm = HashKeyForm_Hex;
        s.hmacText = "0A0B0C";
        FolderFilters filters;
        filters.includeSubDirectories = true;
        auto source = CInputSource::Create(InputType_Folder, m_dir.File("root/"), filters);
        CRecordingHashReport report;
        return RunHashGenerate(s, *source, report, m_catalog);
    }

    HashListVerifyOutcome Verify(bool withTabKey)
    {
        HashListVerifySettings settings;
        settings.path = m_dir.File("list.txt");
        if (withTabKey)
            settings.tabKey = std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C};
        return RunHashListVerify(settings, m_prompt, m_catalog);
    }

    /** file -> number of "Success" rows and of "Failure" rows. */
    static std::map<std::string, std::pair<int, int>> Tally(const HashListVerifyOutcome& outcome)
    {
        std::map<std::string, std::pair<int, int>> tally;
        for (const HashVerifyResult& r : outcome.results)
            (r.state == HashVerifyMatch ? tally[r.path].first : tally[r.path].second)++;
        return tally;
    }

    TempDir m_dir;
    CCrcCatalogCache m_catalog;
    CRecordingHashReport m_prompt;
};

TEST_F(HashListRoundTrip, GeneratedListVerifiesThenFailsForAChangeThenFollowsAMovedRoot)
{
    const std::vector<uint32_t> ids = {HashId_SHA256,
                                       HashId_MD5,
                                       HashId_CrcFirst + 99,
                                       HashId_CrcCustom,
                                       HashId_xxHash64,
                                       HashId_Adler32,
                                       HashId_Sum_16_bits_big_0_padding,
                                       HashId_MS_BinXml_Names_Hash,
                                       HashId_xxHash3_128,
                                       HashId_GOST12_256};
    const int rows = static_cast<int>(ids.size());
    ASSERT_TRUE(Generate(ids, false).listWritten);
    auto outcome = Verify(false);
    EXPECT_EQ(outcome.message, "");
    using Tallies = std::map<std::string, std::pair<int, int>>;
    EXPECT_EQ(Tally(outcome), (Tallies{{"a.txt", {rows, 0}}, {"sub/b.bin", {rows, 0}}, {"sub/deep/c.txt", {rows, 0}}}));

    m_dir.Write("root/sub/b.bin", std::string(70000, 'y'));
    outcome = Verify(false);
    EXPECT_EQ(Tally(outcome), (Tallies{{"a.txt", {rows, 0}}, {"sub/b.bin", {0, rows}}, {"sub/deep/c.txt", {rows, 0}}}));

    fs::rename(m_dir.File("root"), m_dir.File("moved"));
    m_dir.Write("moved/sub/b.bin", std::string(70000, 'x'));
    m_prompt.answers.push_back(m_dir.File("moved"));
    outcome = Verify(false);
    EXPECT_EQ(m_prompt.prompts.size(), 1u);
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(Tally(outcome), (Tallies{{"a.txt", {rows, 0}}, {"sub/b.bin", {rows, 0}}, {"sub/deep/c.txt", {rows, 0}}}));
}

TEST_F(HashListRoundTrip, KeyedListNeedsTheTabsKey)
{
    // SHA256 and MD5 are keyed; Adler32 has no HMAC and is computed plain either way.
    ASSERT_TRUE(Generate({HashId_SHA256, HashId_MD5, HashId_Adler32}, true).listWritten);
    using Tallies = std::map<std::string, std::pair<int, int>>;
    EXPECT_EQ(Tally(Verify(true)), (Tallies{{"a.txt", {3, 0}}, {"sub/b.bin", {3, 0}}, {"sub/deep/c.txt", {3, 0}}}));
    EXPECT_EQ(Tally(Verify(false)), (Tallies{{"a.txt", {1, 2}}, {"sub/b.bin", {1, 2}}, {"sub/deep/c.txt", {1, 2}}}));
}

// The format has no escaping: a path it cannot hold is left out with an error line naming it, and never
// written as a line of another kind. The first path would otherwise write "#", "@RootPath=<other>" and "#":
// a header that sends the later lines to a copy of the files elsewhere, where a changed file still "verifies".
TEST_F(HashListRoundTrip, PathsTheListCannotHoldAreLeftOutAndNeverRewriteIt)
{
    const std::string other = m_dir.File("other");
    fs::create_directories(other + "/sub/deep");
    m_dir.Write("other/a.txt", "123456789");
    m_dir.Write("other/sub/b.bin", std::string(70000, 'x'));
    m_dir.Write("other/sub/deep/c.txt", "");
    const std::string injected = "#\n@RootPath=" + other + "/\n#";
    fs::create_directories(m_dir.File("root/" + injected.substr(0, injected.rfind('/'))));
    struct Bad
    {
        std::string path;  // under root/
        std::string shown; // as the error line names it
        std::string why;
    };
    const std::vector<Bad> bad = {
        {injected, "#\\n@RootPath=" + other + "/\\n#", "its path holds a line break, which a hash list cannot hold"},
        {"cr\r.txt", "cr\\r.txt", "its path holds a line break, which a hash list cannot hold"},
        {"a|SHA256|x.txt", "a|SHA256|x.txt", "its path holds '|', which a hash list cannot hold"},
        {"bad\xFF.txt", "bad\\xFF.txt", "its path is not valid UTF-8, which a hash list cannot hold"},
        {"@HMAC=00", "@HMAC=00", "its path begins with '@', which makes a hash-list line a header"},
        {"#a.txt", "#a.txt", "its path begins with '#', which makes a hash-list line a comment"},
        {" a.txt", " a.txt", "its path begins with a blank, which a hash-list reader skips"},
        // Lists come from Windows too: a reader takes '\' for '/' and would look for back/slash.txt.
        {"back\\slash.txt", "back\\slash.txt", "its path holds '\\', which a hash-list reader takes for '/'"},
    };
    for (const Bad& b : bad)
        m_dir.Write("root/" + b.path, "123456789");

    const HashJobOutcome generated = Generate({HashId_SHA256}, false);
    ASSERT_TRUE(generated.listWritten);
    for (const Bad& b : bad)
        EXPECT_NE(
            generated.errors.find(m_dir.File("root/") + b.shown + ":left out of the hash list: " + b.why + "\r\n"),
            std::string::npos)
            << b.shown << "\n"
            << generated.errors;
    std::string bytes = ReadFileBytes(m_dir.File("list.txt"));
    ASSERT_GE(bytes.size(), 2u);
    const std::string text = tessarin::sys::Utf16ToUtf8(tessarin::sys::Utf16LeBytesToString(bytes.substr(2)));
    EXPECT_EQ(text.find("#"), std::string::npos) << text;
    EXPECT_EQ(text.find("@", 1), text.find("@RootPath=" + m_dir.File("root/"))) << text;
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 5u) << text; // the two headers and the three good files

    // A changed file fails: no line took the references from elsewhere.
    m_dir.Write("root/a.txt", "changed");
    const HashListVerifyOutcome outcome = Verify(false);
    EXPECT_EQ(outcome.message, "");
    using Tallies = std::map<std::string, std::pair<int, int>>;
    EXPECT_EQ(Tally(outcome), (Tallies{{"a.txt", {0, 1}}, {"sub/b.bin", {1, 0}}, {"sub/deep/c.txt", {1, 0}}}));
}

} // namespace
} // namespace tessarin::test
