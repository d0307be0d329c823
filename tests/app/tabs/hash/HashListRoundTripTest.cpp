// SPDX-License-Identifier: GPL-3.0-or-later
// A list written by Generate and read back by Verify: a folder tree with relative paths and HMAC verifies in
// full, a changed file gives its failures, and the moved tree verifies again once the prompt is answered.
#include "app/CInputSource.h"
#include "app/tabs/hash/HashGenerateJob.h"
#include "app/tabs/hash/HashListVerify.h"
#include "app/tabs/hash/HashValues.h"
#include "platform/sys/Event.h"
#include "tests/app/tabs/hash/HashCoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class SilentJobReport : public IHashJobReport
{
public:
    void SetStatus(const std::string&) override {}
    void SetProgress(int) override {}
    void ClearRowResults() override {}
    void SetRowResult(const HashAlgorithmEntry*, const std::string&, uint32_t) override {}
};

class PromptReport : public IHashListVerifyReport
{
public:
    std::optional<std::string> answer;
    int prompts = 0;
    void SetStatus(const std::string&) override {}
    void SetProgress(int) override {}
    std::optional<std::string> AskRootFolder(const std::string&, const std::string&) override
    {
        ++prompts;
        return answer;
    }
};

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

    /** Generates the list of root/ into list.txt with the rows of ids; true when it was written. */
    bool Generate(const std::vector<uint32_t>& ids, bool hmac)
    {
        HashJobSettings s;
        s.outputMode = HashOutput_HashList;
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
        SilentJobReport report;
        return RunHashGenerate(s, *source, m_cancel, report, m_catalog).listWritten;
    }

    HashListVerifyOutcome Verify(bool withTabKey)
    {
        HashListVerifySettings settings;
        settings.path = m_dir.File("list.txt");
        if (withTabKey)
            settings.tabKey = std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C};
        return RunHashListVerify(settings, m_cancel, m_prompt, m_catalog);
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
    tessarin::sys::Event m_cancel;
    CCrcCatalogCache m_catalog;
    PromptReport m_prompt;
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
    ASSERT_TRUE(Generate(ids, false));
    auto outcome = Verify(false);
    EXPECT_EQ(outcome.message, "");
    using Tallies = std::map<std::string, std::pair<int, int>>;
    EXPECT_EQ(Tally(outcome), (Tallies{{"a.txt", {rows, 0}}, {"sub/b.bin", {rows, 0}}, {"sub/deep/c.txt", {rows, 0}}}));

    m_dir.Write("root/sub/b.bin", std::string(70000, 'y'));
    outcome = Verify(false);
    EXPECT_EQ(Tally(outcome), (Tallies{{"a.txt", {rows, 0}}, {"sub/b.bin", {0, rows}}, {"sub/deep/c.txt", {rows, 0}}}));

    fs::rename(m_dir.File("root"), m_dir.File("moved"));
    m_dir.Write("moved/sub/b.bin", std::string(70000, 'x'));
    m_prompt.answer = m_dir.File("moved");
    outcome = Verify(false);
    EXPECT_EQ(m_prompt.prompts, 1);
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(Tally(outcome), (Tallies{{"a.txt", {rows, 0}}, {"sub/b.bin", {rows, 0}}, {"sub/deep/c.txt", {rows, 0}}}));
}

TEST_F(HashListRoundTrip, KeyedListNeedsTheTabsKey)
{
    // SHA256 and MD5 are keyed; Adler32 has no HMAC and is computed plain either way.
    ASSERT_TRUE(Generate({HashId_SHA256, HashId_MD5, HashId_Adler32}, true));
    using Tallies = std::map<std::string, std::pair<int, int>>;
    EXPECT_EQ(Tally(Verify(true)), (Tallies{{"a.txt", {3, 0}}, {"sub/b.bin", {3, 0}}, {"sub/deep/c.txt", {3, 0}}}));
    EXPECT_EQ(Tally(Verify(false)), (Tallies{{"a.txt", {1, 2}}, {"sub/b.bin", {1, 2}}, {"sub/deep/c.txt", {1, 2}}}));
}

} // namespace
} // namespace tessarin::test
