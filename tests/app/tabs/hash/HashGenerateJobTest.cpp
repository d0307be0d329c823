// SPDX-License-Identifier: GPL-3.0-or-later
// The Generate run without a window: a folder tree to one hash-list file compared byte for byte with an
// expected file, single-value files, compare mode, cancel, and an older list kept whole by a failed run.
#include "app/tabs/hash/HashGenerateJob.h"

#include "app/CInputSource.h"
#include "app/tabs/hash/HashValues.h"
#include "platform/sys/Event.h"
#include "platform/sys/TextCodec.h"
#include "tests/app/tabs/hash/HashCoreTestSupport.h"
#include "tests/hashing/CrcTestProviders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;
constexpr auto Row = tessarin::test::HashRow;

constexpr uint32_t kCrc32 = HashId_CrcFirst + 99;  // "CRC-32 CRC-32 / ISO_HDLC / ..."
constexpr uint32_t kCrc4Itu = HashId_CrcFirst + 2; // "CRC-4 G-704 / ITU": its name holds '/'

/** The page's side, recorded; a hook may act on a call (set the cancel event). */
class CRecordingReport : public IHashJobReport
{
public:
    void SetStatus(const std::string& text) override
    {
        statuses.push_back(text);
        if (onStatus)
            onStatus(text);
    }
    void SetProgress(int percentage) override { progress.push_back(percentage); }
    void ClearRowResults() override
    {
        ++clears;
        if (onClear)
            onClear();
    }
    void SetRowResult(const HashAlgorithmEntry* row, const std::string& text, uint32_t state) override
    {
        cells[row->id] = {text, state};
        ++rowResults;
        if (onRowResult)
            onRowResult();
    }

    std::vector<std::string> statuses;
    std::vector<int> progress;
    std::map<uint32_t, std::pair<std::string, uint32_t>> cells;
    int clears = 0;
    int rowResults = 0;
    std::function<void(const std::string&)> onStatus;
    std::function<void()> onClear;
    std::function<void()> onRowResult;
};

/** UTF-16LE with its mark, as the list file holds text. */
std::string ListBytes(const std::string& utf8)
{
    return "\xFF\xFE" + tessarin::sys::StringToUtf16LeBytes(tessarin::sys::Utf8ToUtf16(utf8));
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// root/a.txt b.bin hashes.txt skip.log sub/c.txt sub/e.tmp sub/deep/d.txt; the filters keep a.txt, b.bin,
// sub/c.txt and sub/deep/d.txt, and hashes.txt is the list being written.
class HashTree : public ::testing::Test
{
protected:
    HashTree()
    {
        std::filesystem::create_directories(m_dir.File("root/sub/deep"));
        m_dir.Write("root/a.txt", "123456789");
        const std::vector<uint8_t> pattern = tessarin::test::Pattern(5000);
        m_dir.Write("root/b.bin", std::span<const uint8_t>(pattern));
        m_dir.Write("root/sub/c.txt", "The quick brown fox jumps over the lazy dog");
        m_dir.Write("root/sub/deep/d.txt", "");
        m_dir.Write("root/skip.log", "log");
        m_dir.Write("root/sub/e.tmp", "tmp");
        m_filters = {true, true, true, "*.txt;*.bin;*.log", "*.log"};
    }

    std::unique_ptr<CInputSource> Folder() const
    {
        return CInputSource::Create(InputType_Folder, m_dir.File("root/"), m_filters);
    }

    HashJobSettings TreeSettings() const
    {
        HashJobSettings s;
        s.outputMode = HashOutput_HashList;
        s.relativePaths = true;
        s.listPath = m_dir.File("root/hashes.txt");
        s.rows = {Row(HashId_SHA256), Row(HashId_xxHash64), Row(HashId_Adler32), Row(HashId_CrcCustom), Row(kCrc32)};
        s.crcCustom = tessarin::test::DefaultCrcCustom();
        return s;
    }

    HashJobOutcome Run(const HashJobSettings& s, CInputSource& source)
    {
        return RunHashGenerate(s, source, m_cancel, m_report, m_catalog);
    }

    int EntriesIn(const std::string& folder) const
    {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++n;
        return n;
    }

    TempDir m_dir;
    FolderFilters m_filters;
    tessarin::sys::Event m_cancel;
    CRecordingReport m_report;
    CCrcCatalogCache m_catalog;
};

// Values in the expected file: python3 hashlib/zlib and xxhsum -H1 over the same bytes.
TEST_F(HashTree, FolderToOneListWithRelativePaths)
{
    // An older list of that name lies in the folder and passes the filters: it is no input of itself.
    m_dir.Write("root/hashes.txt", "old list");
    auto source = Folder();
    const HashJobOutcome out = Run(TreeSettings(), *source);
    EXPECT_TRUE(out.finished);
    EXPECT_FALSE(out.canceled);
    EXPECT_TRUE(out.listWritten);
    EXPECT_EQ(out.failure, "");
    EXPECT_EQ(out.errors, "");

    const std::string expected = ReadFileBytes(tessarin::test::TestDataDir() + "/hash/generated-hash-list.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadFileBytes(m_dir.File("root/hashes.txt")),
              ListBytes(Replace(expected, "%ROOT%", m_dir.File("root/"))));
    // The temporary file was renamed, nothing is left beside the list.
    EXPECT_EQ(EntriesIn(m_dir.File("root")), 5);
    EXPECT_EQ(m_report.clears, 1);
    EXPECT_EQ(m_report.statuses.back(), "Operation Completed");
    EXPECT_EQ(m_report.progress.back(), 100);
}

TEST_F(HashTree, FolderTypedWithoutFinalSlashWritesTheSameList)
{
    auto source = CInputSource::Create(InputType_Folder, m_dir.File("root"), m_filters);
    ASSERT_TRUE(Run(TreeSettings(), *source).listWritten);
    const std::string expected = ReadFileBytes(tessarin::test::TestDataDir() + "/hash/generated-hash-list.txt");
    EXPECT_EQ(ReadFileBytes(m_dir.File("root/hashes.txt")),
              ListBytes(Replace(expected, "%ROOT%", m_dir.File("root/"))));
}

TEST_F(HashTree, SingleFileWithHmacFullPathsAndLowerCase)
{
    auto source = CInputSource::Create(InputType_File, m_dir.File("root/a.txt"));
    HashJobSettings s;
    s.outputMode = HashOutput_HashList;
    s.listPath = m_dir.File("out.txt");
    s.rows = {Row(HashId_SHA256), Row(HashId_Adler32)};
    s.useHmac = true;
    s.hmacForm = HashKeyForm_Hex;
    s.hmacText = "1234";
    s.lowerCase = true;
    s.sourcePath = m_dir.File("root/a.txt");
    s.sourceShortName = "a.txt";
    ASSERT_TRUE(Run(s, *source).listWritten);
    // HMAC-SHA256 with the key 12 34 (python3 hmac); the key itself is never written.
    const std::string path = m_dir.File("root/a.txt");
    EXPECT_EQ(ReadFileBytes(s.listPath),
              ListBytes("@UseRootPath=0\r\n@HMAC=\r\n" + path +
                        "|SHA256|208e58cc530087b5534510fceca02c2854b3ad7295be3697f7441cc3c8206c2c\r\n" + path +
                        "|Adler32|0x091e01de\r\n"));

    s.relativePaths = true;
    s.useHmac = false;
    s.lowerCase = false;
    s.rows = {Row(HashId_xxHash3_128)};
    auto again = CInputSource::Create(InputType_File, path);
    ASSERT_TRUE(Run(s, *again).listWritten);
    EXPECT_EQ(ReadFileBytes(s.listPath), ListBytes("@UseRootPath=1\r\n@RootPath=" + m_dir.File("root/") +
                                                   "\r\na.txt|xxHash3_128|0x33119477EDE5DCD5E9716427681D5860\r\n"));
}

// A CRC Custom model that the engine refuses (poly wider than the width): its lines carry the error text.
TEST_F(HashTree, FailedComputationWritesItsErrorNeverAValue)
{
    auto source = CInputSource::Create(InputType_File, m_dir.File("root/a.txt"));
    HashJobSettings s;
    s.outputMode = HashOutput_HashList;
    s.listPath = m_dir.File("out.txt");
    s.rows = {Row(HashId_CrcCustom)};
    s.crcCustom = tessarin::test::DefaultCrcCustom();
    s.crcCustom->width = 8;
    s.sourcePath = m_dir.File("root/a.txt");
    ASSERT_TRUE(Run(s, *source).listWritten);
    EXPECT_EQ(ReadFileBytes(s.listPath),
              ListBytes("@UseRootPath=0\r\n" + s.sourcePath + "|CRC Custom (8,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)|" +
                        kNoCrcEngineText + "\r\n"));

    // Compare mode: the cell shows the error, and "0x" matches nothing.
    s.compare = true;
    s.compareValue = "0x";
    auto again = CInputSource::Create(InputType_File, s.sourcePath);
    EXPECT_EQ(Run(s, *again).matches, "");
    EXPECT_EQ(m_report.cells[HashId_CrcCustom],
              std::make_pair(std::string(kNoCrcEngineText), uint32_t{HashRowMismatch}));
}

TEST_F(HashTree, OneFilePerInputAndRow)
{
    const std::string input = m_dir.File("root/a.txt");
    auto source = CInputSource::Create(InputType_File, input);
    HashJobSettings s;
    s.outputMode = HashOutput_Files;
    s.rows = {Row(HashId_SHA256), Row(HashId_CrcCustom), Row(kCrc4Itu), Row(HashId_MS_BinXml_Names_Hash)};
    s.crcCustom = tessarin::test::DefaultCrcCustom();
    s.lowerCase = true;
    s.sourcePath = input;
    s.sourceShortName = "a.txt";
    const HashJobOutcome out = Run(s, *source);
    const std::string custom = input + ".CRC Custom (32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)";
    EXPECT_EQ(out.generated, (std::vector<std::string>{input + ".SHA256", custom, input + ".MS-BinXml Names Hash"}));
    EXPECT_EQ(out.lastOutputFolder, m_dir.File("root/"));
    EXPECT_EQ(out.errors, "Error creating file " + input + ".CRC-4 G-704 / ITU\r\n");
    // The value's bytes alone: no mark, no line end, lower case.
    EXPECT_EQ(ReadFileBytes(input + ".SHA256"), "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225");
    EXPECT_EQ(ReadFileBytes(custom), "0xcbf43926");
    EXPECT_EQ(ReadFileBytes(input + ".MS-BinXml Names Hash"), "0x04b5");
    EXPECT_FALSE(std::filesystem::exists(input + ".CRC-4 G-704 "));

    // A failed computation leaves an empty file.
    s.crcCustom->width = 8;
    s.rows = {Row(HashId_CrcCustom)};
    auto again = CInputSource::Create(InputType_File, input);
    const HashJobOutcome failed = Run(s, *again);
    ASSERT_EQ(failed.generated.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(failed.generated[0]));
    EXPECT_EQ(ReadFileBytes(failed.generated[0]), "");

    // A typed buffer has no folder to write into.
    auto buffer = CInputSource::Create(InputType_AsciiString, "abc");
    s.sourcePath.clear();
    EXPECT_EQ(Run(s, *buffer).failure,
              "Input directory not available. Please select another output mode.\r\nGeneration canceled");
}

TEST_F(HashTree, CompareModeMatchesByKindRules)
{
    auto source = CInputSource::Create(InputType_AsciiString, "123456789");
    HashJobSettings s;
    s.compare = true;
    s.compareValue = "1e01de";
    s.rows = {Row(HashId_SHA256), Row(HashId_Adler32), Row(kCrc32)};
    HashJobOutcome out = Run(s, *source);
    EXPECT_EQ(out.matches, "");
    s.compareValue = "91e01de";
    out = Run(s, *source);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.matches, "Adler32");
    EXPECT_EQ(m_report.cells[HashId_Adler32], std::make_pair(std::string("0x091E01DE"), uint32_t{HashRowMatch}));
    EXPECT_EQ(m_report.cells[HashId_SHA256].second, uint32_t{HashRowMismatch});

    // A list input names the file of each match.
    s.compareValue = "0xcbf43926";
    auto folder = Folder();
    out = Run(s, *folder);
    EXPECT_EQ(out.matches, "CRC-32 CRC-32 / ISO_HDLC / ADCCP / V-42 / XZ / PKZIP of a.txt");
}

TEST_F(HashTree, CancelMidwayKeepsTheLinesWritten)
{
    // The first row's status reaches the page before the row is computed; the cancel is seen at the next row.
    m_report.onStatus = [this](const std::string& text) {
        if (text.rfind("Generating SHA256", 0) == 0)
            m_cancel.Set();
    };
    auto source = Folder();
    const HashJobOutcome out = Run(TreeSettings(), *source);
    EXPECT_TRUE(out.finished);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
    EXPECT_NE(m_report.progress.back(), 100);
    EXPECT_EQ(ReadFileBytes(m_dir.File("root/hashes.txt")),
              ListBytes("@UseRootPath=1\r\n@RootPath=" + m_dir.File("root/") +
                        "\r\na.txt|SHA256|15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225\r\n"));
}

TEST_F(HashTree, CancelOfASingleInputMarksTheRowsLeft)
{
    auto source = CInputSource::Create(InputType_AsciiString, "123456789");
    HashJobSettings s;
    s.rows = {Row(HashId_SHA256), Row(HashId_Adler32), Row(kCrc32), Row(HashId_xxHash32)};
    m_report.onRowResult = [this] {
        if (m_report.rowResults == 2)
            m_cancel.Set();
    };
    const HashJobOutcome out = Run(s, *source);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(m_report.cells[HashId_Adler32].first, "0x091E01DE");
    EXPECT_EQ(m_report.cells[kCrc32].first, "Canceled");
    EXPECT_EQ(m_report.cells[HashId_xxHash32].first, "Canceled");
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
}

TEST_F(HashTree, OlderListKeptWholeWhenNoLineIsWritten)
{
    const std::string old = m_dir.Write("root/hashes.txt", "old list");
    struct FailCase
    {
        const char* name;
        std::function<void(HashJobSettings&, FolderFilters&)> change;
        std::string failure;
    };
    const FailCase cases[] = {
        {"HmacKeyWithBlank",
         [](HashJobSettings& s, FolderFilters&) {
             s.useHmac = true;
             s.hmacText = "12 34";
         },
         "Invalid hex buffer: it's size is not a multiple of 2 !"},
        {"HmacKeyWithoutDigits",
         [](HashJobSettings& s, FolderFilters&) {
             s.useHmac = true;
             s.hmacText = "zz";
         },
         "Invalid hex buffer content !"},
        {"CrcCustomInvalid", [](HashJobSettings& s, FolderFilters&) { s.crcCustom.reset(); },
         "Invalid CRC Custom Polynom information"},
        {"NoFileLeft", [](HashJobSettings&, FolderFilters& f) { f.include = "*.none"; },
         "No file found. Check folder filters"},
        {"ListInMissingFolder", [this](HashJobSettings& s, FolderFilters&) { s.listPath = m_dir.File("no/x.txt"); },
         "Error creating file " + m_dir.File("no/x.txt")},
        {"CanceledBeforeTheFirstLine",
         [this](HashJobSettings&, FolderFilters&) { m_report.onClear = [this] { m_cancel.Set(); }; }, ""},
    };
    for (const FailCase& c : cases) {
        HashJobSettings s = TreeSettings();
        FolderFilters filters = m_filters;
        c.change(s, filters);
        m_cancel.Reset();
        auto source = CInputSource::Create(InputType_Folder, m_dir.File("root/"), filters);
        const HashJobOutcome out = Run(s, *source);
        EXPECT_EQ(out.failure, c.failure) << c.name;
        EXPECT_FALSE(out.listWritten) << c.name;
        EXPECT_EQ(ReadFileBytes(old), "old list") << c.name;
        EXPECT_EQ(EntriesIn(m_dir.File("root")), 5) << c.name;
    }
}

TEST_F(HashTree, FilesThatCannotBeOpenedAreCollected)
{
    const std::string missing = m_dir.File("root/missing.bin");
    auto source = CInputSource::Create(InputType_FileList, missing + ";" + m_dir.File("root/a.txt"));
    HashJobSettings s = TreeSettings();
    s.rows = {Row(HashId_Adler32)};
    const HashJobOutcome out = Run(s, *source);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.errors, "File " + missing + " doesn't exists.\r\n");
    EXPECT_EQ(ReadFileBytes(s.listPath),
              ListBytes("@UseRootPath=1\r\n@RootPath=" + m_dir.File("root/") + "\r\na.txt|Adler32|0x091E01DE\r\n"));
}

// Many small files: the page hears at most about 20 status and progress updates a second, and the last ones.
TEST(HashGenerateThrottle, ManySmallFiles)
{
    TempDir dir;
    for (int i = 0; i < 3000; ++i)
        dir.Write("f" + std::to_string(i), std::to_string(i));
    auto source = CInputSource::Create(InputType_Folder, dir.Path() + "/");
    HashJobSettings s;
    s.rows = {Row(HashId_SHA256), Row(kCrc32)};
    s.outputMode = HashOutput_HashList;
    s.listPath = dir.Path() + ".list";
    tessarin::sys::Event cancel;
    CRecordingReport report;
    CCrcCatalogCache catalog;
    const auto began = std::chrono::steady_clock::now();
    const HashJobOutcome out = RunHashGenerate(s, *source, cancel, report, catalog);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::filesystem::remove(s.listPath);
    ASSERT_TRUE(out.listWritten);
    const size_t allowed = 4 + static_cast<size_t>(seconds * 20 * 1.5);
    EXPECT_LE(report.statuses.size(), allowed);
    EXPECT_LE(report.progress.size(), allowed);
    EXPECT_EQ(report.statuses.back(), "Operation Completed");
    EXPECT_EQ(report.progress.back(), 100);
}

} // namespace
