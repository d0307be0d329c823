// SPDX-License-Identifier: GPL-3.0-or-later
// The Generate run without a window: a folder tree to one hash-list file compared byte for byte with an
// expected file, typed inputs into a list, single-value files, compare mode, cancel, and an older list kept
// whole by a failed run.
#include "app/tabs/hash/HashGenerateJob.h"

#include "app/CInputSource.h"
#include "app/tabs/hash/HashValues.h"
#include "platform/sys/Event.h"
#include "platform/sys/TextCodec.h"
#include "tests/app/tabs/hash/HashCoreTestSupport.h"
#include "tests/hashing/CrcTestProviders.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;
constexpr auto Row = tessarin::test::HashRow;

constexpr uint32_t kCrc32 = HashId_CrcFirst + 99;  // "CRC-32 CRC-32 / ISO_HDLC / ..."
constexpr uint32_t kCrc4Itu = HashId_CrcFirst + 2; // "CRC-4 G-704 / ITU": its name holds '/'

using CRecordingReport = tessarin::test::CRecordingHashReport;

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
        s.outputMode = OutputMode_HashList;
        s.relativePaths = true;
        s.listPath = m_dir.File("root/hashes.txt");
        s.rows = {Row(HashId_SHA256), Row(HashId_xxHash64), Row(HashId_Adler32), Row(HashId_CrcCustom), Row(kCrc32)};
        s.crcCustom = tessarin::test::DefaultCrcCustom();
        return s;
    }

    HashJobOutcome Run(const HashJobSettings& s, CInputSource& source)
    {
        return RunHashGenerate(s, source, m_report, m_catalog);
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
    EXPECT_EQ(out.errors, "");
    EXPECT_EQ(m_report.Boxes(),
              std::vector<std::string>{"HASH have been successfully generated into file " +
                                       m_dir.File("root/hashes.txt") + "\r\nDo you want to open generated file now ?"});
    EXPECT_EQ(m_report.messages[0].kind, RunMessage::InformationQuestion);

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
    s.outputMode = OutputMode_HashList;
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
    s.outputMode = OutputMode_HashList;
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
    s.outputMode = OutputMode_NextToInput;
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

    // A failed row leaves no file, an older one of its name whole, and an error line naming it.
    s.crcCustom->width = 8;
    s.rows = {Row(HashId_CrcCustom), Row(HashId_SHA256)};
    const std::string older = m_dir.Write("root/a.txt.CRC Custom (8,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)", "0x12");
    auto again = CInputSource::Create(InputType_File, input);
    const HashJobOutcome failed = Run(s, *again);
    EXPECT_EQ(failed.generated, std::vector<std::string>{input + ".SHA256"});
    EXPECT_EQ(failed.errors, older + ":" + kNoCrcEngineText + "\r\n");
    EXPECT_EQ(ReadFileBytes(older), "0x12");
    EXPECT_EQ(EntriesIn(m_dir.File("root")), 8);

    // A typed buffer has no folder to write into.
    auto buffer = CInputSource::Create(InputType_AsciiString, "abc");
    s.sourcePath.clear();
    m_report.messages.clear();
    Run(s, *buffer);
    EXPECT_EQ(m_report.Boxes(),
              std::vector<std::string>{
                  "Input directory not available. Please select another output mode.\r\nGeneration canceled"});
}

// A typed input has no path: its lines begin with '|' (with relative paths too, as it has no folder), and they
// replace an older list. Values: python3 hashlib/zlib over the bytes typed.
TEST_F(HashTree, TypedInputsWriteLinesWithoutAPath)
{
    struct Case
    {
        InputType type;
        std::string text;
        std::string sha256, adler32;
    } cases[] = {
        {InputType_AsciiString, "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
         "0x024D0127"},
        {InputType_HexBuffer, "00FF10", "2DA45F2CD1F9C8E69A67ABF7A6B26C282533D0A7686787A9533265418680D4D2",
         "0x02110110"},
        {InputType_UnicodeString, "abc", "13E228567E8249FCE53337F25D7970DE3BD68AB2653424C7B8F9FD05E33CAEDF",
         "0x049A0127"},
    };
    for (const Case& c : cases) {
        for (bool relative : {false, true}) {
            SCOPED_TRACE(c.text + (relative ? " relative" : " full"));
            const std::string list = m_dir.Write("typed.txt", "older list");
            HashJobSettings s;
            s.outputMode = OutputMode_HashList;
            s.relativePaths = relative;
            s.listPath = list;
            s.rows = {Row(HashId_SHA256), Row(HashId_Adler32)};
            auto source = CInputSource::Create(c.type, c.text);
            m_report.messages.clear();
            const HashJobOutcome out = Run(s, *source);
            EXPECT_TRUE(out.listWritten);
            EXPECT_EQ(out.errors, "");
            EXPECT_EQ(ReadFileBytes(list),
                      ListBytes("@UseRootPath=0\r\n|SHA256|" + c.sha256 + "\r\n|Adler32|" + c.adler32 + "\r\n"));
            EXPECT_EQ(m_report.Boxes(),
                      std::vector<std::string>{"HASH have been successfully generated into file " + list +
                                               "\r\nDo you want to open generated file now ?"});
        }
    }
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

// The errors collected come first, then the answer of the comparison; the CRC Custom row is named as the table
// names it in status and answer, its parameters belong to file names and list lines.
TEST_F(HashTree, CompareShowsItsErrorsThenItsAnswerUnderTheRowsOwnName)
{
    const std::string missing = m_dir.File("root/missing.txt");
    auto source = CInputSource::Create(InputType_FileList, m_dir.File("root/a.txt") + ";" + missing);
    HashJobSettings s;
    s.compare = true;
    s.compareValue = "CBF43926"; // CRC-32 of "123456789"
    // One row, so that its status is the first and no pacing holds it back.
    s.rows = {Row(HashId_CrcCustom)};
    s.crcCustom = tessarin::test::DefaultCrcCustom();
    const HashJobOutcome out = Run(s, *source);
    EXPECT_EQ(out.matches, "CRC Custom of a.txt");
    EXPECT_EQ(m_report.Boxes(),
              (std::vector<std::string>{"The following errors occured:\r\nFile " + missing + " doesn't exists.\r\n",
                                        "Matching hash found with the algorithm(s): CRC Custom of a.txt"}));
    EXPECT_NE(std::find(m_report.statuses.begin(), m_report.statuses.end(), "Generating CRC Custom for a.txt..."),
              m_report.statuses.end());

    // A typed buffer: no item name.
    m_report.statuses.clear();
    auto buffer = CInputSource::Create(InputType_AsciiString, "123456789");
    s.compareValue = "0x00000000";
    EXPECT_EQ(Run(s, *buffer).matches, "");
    EXPECT_EQ(m_report.statuses.front(), "Generating CRC Custom...");
}

TEST_F(HashTree, CancelMidwayLeavesTheOlderListWhole)
{
    // A file long enough for a row's status to pass the pacing; the cancel is seen at the next row.
    m_dir.Write("root/big.bin", std::string(64 << 20, 'x'));
    m_report.onStatus = [this](const std::string& text) {
        if (text.rfind("Generating ", 0) == 0 && text != "Generating files list...")
            m_report.cancel.Set();
    };
    const std::string older = m_dir.Write("root/hashes.txt", "older, complete list");
    auto source = Folder();
    m_report.answerYes = true;
    const HashJobOutcome out = Run(TreeSettings(), *source);
    EXPECT_TRUE(out.canceled);
    EXPECT_FALSE(out.listWritten);
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
    EXPECT_NE(m_report.progress.back(), 100);
    EXPECT_EQ(ReadFileBytes(older), "older, complete list");
    EXPECT_EQ(EntriesIn(m_dir.File("root")), 6);
    EXPECT_EQ(m_report.Boxes(), std::vector<std::string>{});
    EXPECT_EQ(m_report.opened, std::vector<std::string>{});

    // Nor does a cancelled run leave a list where there was none.
    std::filesystem::remove(older);
    m_report.cancel.Reset();
    auto again = Folder();
    EXPECT_FALSE(Run(TreeSettings(), *again).listWritten);
    EXPECT_FALSE(std::filesystem::exists(older));
    EXPECT_EQ(m_report.Boxes(), std::vector<std::string>{});
}

// Another program holds the older list, hard-linked so that it is written over in place: the status says why the
// run stands still, and a Cancel then ends it at once with nothing written over the list, through either link, nothing
// kept beside it and no error line.
TEST_F(HashTree, ACancelWhileAnotherProgramHoldsTheOlderListWritesNothing)
{
    const std::string older = m_dir.Write("out.txt", "older, complete list");
    const std::string link = m_dir.File("link.txt");
    ASSERT_EQ(::link(older.c_str(), link.c_str()), 0);
    const tessarin::test::LockHolder holder(older);
    ASSERT_TRUE(holder.Held());
    const std::string waiting = "Waiting for another program to finish writing " + older + "...";
    m_report.onStatus = [&](const std::string& text) {
        if (text == waiting)
            m_report.cancel.Set();
    };
    const std::string input = m_dir.File("root/a.txt");
    auto source = CInputSource::Create(InputType_File, input);
    HashJobSettings s;
    s.outputMode = OutputMode_HashList;
    s.listPath = older;
    s.rows = {Row(HashId_SHA256)};
    s.sourcePath = input;
    s.sourceShortName = "a.txt";
    const HashJobOutcome out = Run(s, *source);
    EXPECT_TRUE(out.canceled);
    EXPECT_FALSE(out.listWritten);
    EXPECT_NE(std::find(m_report.statuses.begin(), m_report.statuses.end(), waiting), m_report.statuses.end());
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
    EXPECT_EQ(ReadFileBytes(older), "older, complete list");
    EXPECT_EQ(ReadFileBytes(link), "older, complete list");
    EXPECT_EQ(EntriesIn(m_dir.Path()), 3); // root, the list and its second link
    EXPECT_EQ(m_report.Boxes(), std::vector<std::string>{});
}

TEST_F(HashTree, CancelMidwayLeavesTheOlderValueFilesWhole)
{
    const std::string input = m_dir.File("root/b.bin");
    const std::string sha = m_dir.Write("root/b.bin.SHA256", "older");
    const std::string adler = m_dir.Write("root/b.bin.Adler32", "older");
    m_report.onStatus = [this](const std::string& text) {
        if (text.rfind("Generating SHA256", 0) == 0)
            m_report.cancel.Set();
    };
    HashJobSettings s;
    s.outputMode = OutputMode_NextToInput;
    s.rows = {Row(HashId_SHA256), Row(HashId_Adler32)};
    s.sourcePath = input;
    s.sourceShortName = "b.bin";
    auto source = CInputSource::Create(InputType_File, input);
    const HashJobOutcome out = Run(s, *source);
    EXPECT_TRUE(out.canceled);
    // The read the cancel cut short (once reads end early) and the rows after it leave the older files.
    EXPECT_EQ(ReadFileBytes(adler), "older");
    if (out.generated.empty()) {
        EXPECT_EQ(ReadFileBytes(sha), "older");
    }
    EXPECT_EQ(EntriesIn(m_dir.File("root")), 6);
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
}

// The value files written before a Cancel are still offered.
TEST_F(HashTree, ValueFilesWrittenBeforeACancelAreOffered)
{
    const std::string input = m_dir.File("root/a.txt");
    m_report.onStatus = [this](const std::string& text) {
        if (text.rfind("Generating Adler32", 0) == 0)
            m_report.cancel.Set();
    };
    HashJobSettings s;
    s.outputMode = OutputMode_NextToInput;
    s.rows = {Row(HashId_SHA256), Row(HashId_Adler32)};
    s.sourcePath = input;
    s.sourceShortName = "a.txt";
    auto source = CInputSource::Create(InputType_File, input);
    const HashJobOutcome out = Run(s, *source);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(out.generated, std::vector<std::string>{input + ".SHA256"});
    EXPECT_FALSE(std::filesystem::exists(input + ".Adler32"));
    EXPECT_EQ(m_report.Boxes(),
              std::vector<std::string>{"Operation canceled\r\nDo you want to open the output directory ?"});
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
}

TEST_F(HashTree, CancelOfASingleInputMarksTheRowsLeft)
{
    auto source = CInputSource::Create(InputType_AsciiString, "123456789");
    HashJobSettings s;
    s.rows = {Row(HashId_SHA256), Row(HashId_Adler32), Row(kCrc32), Row(HashId_xxHash32)};
    m_report.onRowResult = [this] {
        if (m_report.rowResults == 2)
            m_report.cancel.Set();
    };
    const HashJobOutcome out = Run(s, *source);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(m_report.cells[HashId_Adler32].first, "0x091E01DE");
    EXPECT_EQ(m_report.cells[kCrc32].first, "Canceled");
    EXPECT_EQ(m_report.cells[HashId_xxHash32].first, "Canceled");
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
}

// A single-value Verify that is cancelled gives no verdict, not even for a row that matched before the cancel.
TEST_F(HashTree, ACancelledCompareGivesNoVerdict)
{
    auto source = CInputSource::Create(InputType_AsciiString, "123456789");
    HashJobSettings s;
    s.compare = true;
    s.compareValue = "0x091E01DE"; // Adler32 of "123456789"
    s.rows = {Row(HashId_Adler32), Row(HashId_SHA256), Row(kCrc32)};
    m_report.onRowResult = [this] { m_report.cancel.Set(); };
    const HashJobOutcome out = Run(s, *source);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(m_report.cells[HashId_SHA256].first, "Canceled");
    EXPECT_EQ(m_report.Boxes(), std::vector<std::string>{});
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
}

// A Cancel during a ';' list ends the computing, not the list: the files after it are still opened, so one that
// is missing is still reported, in every mode; no row of them is computed. The value files written before the
// Cancel are offered when nothing failed (the error box takes the place of the offer otherwise).
TEST_F(HashTree, ACancelInAListStillReportsTheFilesAfterItThatCannotBeOpened)
{
    // SHA256 over b"a file" (python3 hashlib).
    const std::string aSha256 = "7365D029861E32C521F8089B00A6FB32DAF0615025B69B599D1CE53501B845C2";
    std::filesystem::create_directories(m_dir.File("list"));
    std::vector<std::string> inputs;
    for (const char* name : {"a", "b", "c", "d"})
        inputs.push_back(m_dir.Write(std::string("list/") + name + ".txt", std::string(name) + " file"));
    const std::string gone = m_dir.File("list/gone.txt");
    struct Case
    {
        const char* label;
        int mode;
        bool compare;
        bool missing; // gone.txt between c.txt and d.txt
    } cases[] = {
        {"IntoTheList", OutputMode_Buffer, false, true},
        {"ValueFiles", OutputMode_NextToInput, false, true},
        {"ValueFilesNothingMissing", OutputMode_NextToInput, false, false},
        {"HashListFile", OutputMode_HashList, false, true},
        {"Compare", OutputMode_Buffer, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.File("list")))
            if (entry.path().extension() != ".txt")
                std::filesystem::remove(entry.path());
        CRecordingReport report;
        report.answerYes = true;
        // Cancel as the second file's first row begins.
        report.onStatus = [&report](const std::string& text) {
            if (text == "Generating SHA256 for b.txt...")
                report.cancel.Set();
        };
        HashJobSettings s;
        s.outputMode = c.mode;
        s.compare = c.compare;
        s.compareValue = aSha256;
        s.listPath = m_dir.File("list/hashes.lst");
        s.rows = {Row(HashId_SHA256), Row(HashId_Adler32)};
        const std::string list =
            inputs[0] + ";" + inputs[1] + ";" + inputs[2] + ";" + (c.missing ? gone + ";" : "") + inputs[3];
        auto source = CInputSource::Create(InputType_FileList, list);
        const HashJobOutcome out = RunHashGenerate(s, *source, report, m_catalog);

        EXPECT_TRUE(out.finished);
        EXPECT_TRUE(out.canceled);
        const std::string errors = c.missing ? "File " + gone + " doesn't exists.\r\n" : "";
        EXPECT_EQ(out.errors, errors);
        // Nothing is computed once the cancel is seen: the last row begun is the one the cancel came in.
        std::vector<std::string> generating;
        for (const std::string& status : report.statuses)
            if (status.rfind("Generating ", 0) == 0 && status.find(" for ") != std::string::npos)
                generating.push_back(status);
        EXPECT_EQ(generating,
                  (std::vector<std::string>{"Generating SHA256 for a.txt...", "Generating Adler32 for a.txt...",
                                            "Generating SHA256 for b.txt..."}));
        EXPECT_EQ(report.statuses.back(), "Operation Canceled");
        EXPECT_NE(report.progress.back(), 100);
        // Python3 zlib.adler32(b"a file").
        if (c.mode == OutputMode_Buffer && !c.compare) {
            EXPECT_EQ(report.cells[HashId_SHA256].first, aSha256);
            EXPECT_EQ(report.cells[HashId_Adler32].first, "0x06FC0222");
        }
        const std::vector<std::string> written =
            c.mode == OutputMode_NextToInput ? std::vector<std::string>{inputs[0] + ".SHA256", inputs[0] + ".Adler32"}
                                             : std::vector<std::string>{};
        EXPECT_EQ(out.generated, written);
        EXPECT_EQ(EntriesIn(m_dir.File("list")), 4 + static_cast<int>(written.size()));
        if (!written.empty()) {
            EXPECT_EQ(ReadFileBytes(written[0]), aSha256);
            EXPECT_EQ(ReadFileBytes(written[1]), "0x06FC0222");
        }
        // The error list, or else the mode's offer; a cancelled comparison gives no verdict.
        std::vector<std::string> boxes;
        if (!errors.empty())
            boxes.push_back("The following errors occured:\r\n" + errors);
        else if (!written.empty())
            boxes.push_back("Operation canceled\r\nDo you want to open the output directory ?");
        EXPECT_EQ(report.Boxes(), boxes);
        EXPECT_EQ(report.shownFiles, errors.empty() ? written : std::vector<std::string>{});
    }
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
         "Error creating file " + m_dir.File("no/x.txt") + ": folder " + m_dir.File("no") +
             ": No such file or directory"},
        {"CanceledBeforeTheFirstLine",
         [this](HashJobSettings&, FolderFilters&) { m_report.onClear = [this] { m_report.cancel.Set(); }; }, ""},
    };
    for (const FailCase& c : cases) {
        HashJobSettings s = TreeSettings();
        FolderFilters filters = m_filters;
        c.change(s, filters);
        m_report.cancel.Reset();
        m_report.messages.clear();
        auto source = CInputSource::Create(InputType_Folder, m_dir.File("root/"), filters);
        const HashJobOutcome out = Run(s, *source);
        EXPECT_EQ(m_report.Boxes(),
                  c.failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.failure})
            << c.name;
        EXPECT_FALSE(out.listWritten) << c.name;
        EXPECT_EQ(ReadFileBytes(old), "old list") << c.name;
        EXPECT_EQ(EntriesIn(m_dir.File("root")), 5) << c.name;
    }
}

// A root holding '\\' is not written as one (a reader would take it for '/'): the file's full path then holds it
// too, and is left out with an error line.
TEST_F(HashTree, ARootHoldingABackslashIsNoRoot)
{
    const std::string input = m_dir.File("back\\slash/a.txt");
    std::filesystem::create_directories(m_dir.File("back\\slash"));
    m_dir.Write("back\\slash/a.txt", "123456789");
    auto source = CInputSource::Create(InputType_File, input);
    HashJobSettings s;
    s.outputMode = OutputMode_HashList;
    s.relativePaths = true;
    s.listPath = m_dir.File("list.txt");
    s.rows = {Row(HashId_Adler32)};
    s.sourcePath = input;
    s.sourceShortName = "a.txt";
    const HashJobOutcome out = Run(s, *source);
    EXPECT_EQ(out.errors,
              input + ":left out of the hash list: its path holds '\\', which a hash-list reader takes for '/'\r\n");
    EXPECT_EQ(ReadFileBytes(s.listPath), ListBytes("@UseRootPath=0\r\n"));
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

// Many small files: the run ends on its final status and progress (the page's worker passes on only the latest
// of the many texts in between; see WorkingPage.ManyStatusTextsReachTheHostAsTheLatestOnly).
TEST(HashGenerateManyFiles, EndOnTheFinalStatusAndProgress)
{
    TempDir dir;
    for (int i = 0; i < 3000; ++i)
        dir.Write("f" + std::to_string(i), std::to_string(i));
    auto source = CInputSource::Create(InputType_Folder, dir.Path() + "/");
    HashJobSettings s;
    s.rows = {Row(HashId_SHA256), Row(kCrc32)};
    s.outputMode = OutputMode_HashList;
    s.listPath = dir.Path() + ".list";
    CRecordingReport report;
    CCrcCatalogCache catalog;
    const HashJobOutcome out = RunHashGenerate(s, *source, report, catalog);
    std::filesystem::remove(s.listPath);
    ASSERT_TRUE(out.listWritten);
    EXPECT_EQ(report.statuses.back(), "Operation Completed");
    EXPECT_EQ(report.progress.back(), 100);
}

} // namespace
