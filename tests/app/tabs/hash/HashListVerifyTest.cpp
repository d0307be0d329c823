// SPDX-License-Identifier: GPL-3.0-or-later
// Verifying hash-list files without a window: the reader as a table of list files (each encoding, headers,
// every faulty line with its text and line number, paths under a root), then whole runs: a missing or
// unreadable list, a moved root answered or refused at the prompt, and cancel.
#include "app/tabs/hash/HashListVerify.h"
#include "app/tabs/hash/HashValues.h"
#include "platform/sys/Event.h"
#include "tests/app/tabs/hash/HashCoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <QString>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <ostream>

// Read by GoogleTest through the result type's namespace.
void PrintTo(const HashVerifyResult& r, std::ostream* os)
{
    *os << "{" << r.path << " | " << r.name << " | " << r.reference << " | " << r.computed << " | " << r.state << "}";
}

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Values over the three bytes "abc", from python3 hashlib, hmac and zlib, and xxhsum -H1.
constexpr char kSha256[] = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
// The lower-case spelling of kSha256. A list value written this way still matches, and the result
// keeps it as the reference while the computed value stays in upper case.
constexpr char kSha256Lower[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kMd5[] = "900150983CD24FB0D6963F7D28E17F72";
constexpr char kCrc32[] = "0x352441C2";
// A checksum's text carries "0x" and is padded with zeros to its full width. In a list,
// "0x24D0127" and "024D0127" name the same number but are expected as mismatches, because only the
// letter case may differ there.
constexpr char kAdler32[] = "0x024D0127";
constexpr char kXxHash64[] = "0x44BC2CF5AD770999";
constexpr char kSha3_256[] = "3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532";
// hmac.new(b"key", b"abc", sha256) and hmac.new(bytes([1, 2, 0xAB]), b"abc", sha256).
constexpr char kHmacSha256Key[] = "9C196E32DC0175F86F4B1CB89289D6619DE6BEE699E4C378E68309ED97A1A6AB";
// Reached through two spellings of the same key bytes in the "@HMAC=" header, "01 02 ab" and
// "0102AB", so blanks between the digits and their case must not matter.
constexpr char kHmacSha256Hex[] = "10D22D1D9498831DE7CB4993D4232217FF343A8850A9914E75A7367AD6BC4970";
// The name holds blanks and slashes but no '|', so it can stand as the middle field of a list
// line.
constexpr char kCrc32Name[] = "CRC-32 CRC-32 / ISO_HDLC / ADCCP / V-42 / XZ / PKZIP";
// The parameters are width, polynomial, initial value, refin, refout and final xor. These are the
// ones of the CRC-32 above, so the custom row must compute kCrc32 over "abc".
constexpr char kCrcCustomCrc32[] = "CRC Custom (32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)";

enum class Encoding
{
    Utf16Le, // FF FE
    Utf8Bom, // EF BB BF
    NoMark,  // taken as UTF-8
};

/** The bytes of a list file: lines joined by CR LF (or LF), in the encoding. */
std::string EncodeList(const std::vector<std::string>& lines, Encoding encoding, bool crlf)
{
    // The line end goes between lines only, so {"a", "b"} with crlf gives "a\r\nb" and the last
    // line always reaches the reader without an end.
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? (crlf ? "\r\n" : "\n") : "");
    switch (encoding) {
    case Encoding::Utf16Le: {
        std::string bytes = "\xFF\xFE";
        // Going through UTF-16 units rather than bytes keeps characters outside ASCII right: the
        // two UTF-8 bytes C3 A9 become the single unit 0x00E9.
        for (char16_t unit : QString::fromStdString(text).toStdU16String()) {
            // Low byte first, as the FF FE mark announces: 0x00E9 is written as E9 00.
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text;
    // Leaves the switch for the plain return below, so the reader gets the UTF-8 bytes with
    // nothing to announce them.
    case Encoding::NoMark:
        break;
    }
    return text;
}

/** Every "{root}" of text replaced by root (without its trailing '/'). */
std::string WithRoot(std::string text, const std::string& root)
{
    // Each search starts again from the front, so several placeholders in one text are all
    // replaced. The loop ends only because a root never holds "{root}" itself. The 6 below is the
    // length of the placeholder.
    for (std::size_t at; (at = text.find("{root}")) != std::string::npos;)
        text.replace(at, 6, root);
    return text;
}

using RecordingReport = CRecordingHashReport;

/** A folder holding "abc.txt", "sub/abc.txt" and "café.txt", each the three bytes "abc". */
class HashListFixture : public ::testing::Test
{
protected:
    // The three files have the same content so that one set of expected values serves them all.
    // One lies in a subfolder and one has a name outside ASCII, to exercise the path handling.
    HashListFixture()
    {
        fs::create_directories(m_dir.File("tree/sub"));
        for (const char* name : {"tree/abc.txt", "tree/sub/abc.txt", "tree/caf\xC3\xA9.txt"})
            m_dir.Write(name, "abc");
        // Kept without a trailing slash. The lists add "/", "\" or nothing after "{root}"
        // themselves, as the case needs.
        m_root = m_dir.File("tree");
    }

    // Writes the lines as list.txt beside the tree, replacing the list of an earlier call, and
    // verifies it. Report and catalog belong to the fixture, so a cancel event set for one run has
    // to be reset before the next run in the same test.
    HashListVerifyOutcome Run(const std::vector<std::string>& lines, Encoding encoding = Encoding::Utf16Le,
                              bool crlf = true, std::optional<std::vector<std::uint8_t>> tabKey = std::nullopt)
    {
        // The placeholders are filled in here because the folder's path is known only once the
        // fixture exists, while the case table is built before any test runs.
        std::vector<std::string> rooted;
        for (const std::string& line : lines)
            rooted.push_back(WithRoot(line, m_root));
        HashListVerifySettings settings;
        settings.path = m_dir.Write("list.txt", EncodeList(rooted, encoding, crlf));
        settings.tabKey = std::move(tabKey);
        return RunHashListVerify(settings, m_report, m_catalog);
    }

    TempDir m_dir;
    std::string m_root;
    RecordingReport m_report;
    CCrcCatalogCache m_catalog;
};

// One list file and what reading it must give. The entries in errors each end in CR LF, and an
// empty text means that the run has no message at all.
struct ReaderCase
{
    const char* label;
    Encoding encoding;
    bool crlf;
    std::vector<std::string> lines;
    // The key the tab offers. It counts only after an "@HMAC=" header without digits: a header
    // with digits wins over it, and entries before any such header are hashed plain even when it
    // is set.
    std::optional<std::vector<std::uint8_t>> tabKey;
    std::vector<HashVerifyResult> results; // "{root}" in paths stands for the tree
    std::string errors;
};

// Lets GoogleTest print a failing case by its label instead of dumping the bytes of the struct.
void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.label;
}

constexpr auto Match = HashVerifyMatch;
constexpr auto Mismatch = HashVerifyMismatch;
// The same three bytes as the hex header "6B6579", so kHmacSha256Key is expected both from the
// tab's key and from that header.
const std::vector<std::uint8_t> kTabKey = {'k', 'e', 'y'};

const ReaderCase kReaderCases[] = {
    {"Utf16LeUnderARootAnyCaseOfTheValue",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}", "abc.txt|SHA256|" + std::string(kSha256),
      "abc.txt|sha256|" + std::string(kSha256Lower), "caf\xC3\xA9.txt|MD5|" + std::string(kMd5),
      "abc.txt|XXHASH64|0x44bc2cf5ad770999"},
     std::nullopt,
     {{"abc.txt", "SHA256", kSha256, kSha256, Match},
      {"abc.txt", "sha256", kSha256Lower, kSha256, Match},
      {"caf\xC3\xA9.txt", "MD5", kMd5, kMd5, Match},
      {"abc.txt", "XXHASH64", "0x44bc2cf5ad770999", kXxHash64, Match}},
     ""},
    {"Utf8MarkFullPathsNoToleranceOfZerosOr0x",
     Encoding::Utf8Bom,
     true,
     {"@UseRootPath=0", "{root}/caf\xC3\xA9.txt|" + std::string(kCrc32Name) + "|" + kCrc32,
      "{root}/abc.txt|Adler32|0x24D0127", "{root}/abc.txt|Adler32|024D0127", "{root}/abc.txt|MD5|00"},
     std::nullopt,
     {{"{root}/caf\xC3\xA9.txt", kCrc32Name, kCrc32, kCrc32, Match},
      {"{root}/abc.txt", "Adler32", "0x24D0127", kAdler32, Mismatch},
      {"{root}/abc.txt", "Adler32", "024D0127", kAdler32, Mismatch},
      {"{root}/abc.txt", "MD5", "00", kMd5, Mismatch}},
     ""},
    {"NoMarkLfOnlyLastLineWithoutLineEnd",
     Encoding::NoMark,
     false,
     {"@USEROOTPATH= 1", "@rootpath={root}/", "caf\xC3\xA9.txt|MD5|" + std::string(kMd5),
      "sub/abc.txt|MD5|" + std::string(kMd5)},
     std::nullopt,
     {{"caf\xC3\xA9.txt", "MD5", kMd5, kMd5, Match}, {"sub/abc.txt", "MD5", kMd5, kMd5, Match}},
     ""},
    {"CommentsAndEmptyLinesCountInLineNumbers",
     Encoding::Utf16Le,
     true,
     {"# made by hand", "", "{root}/abc.txt|SHA256", "#", "   ", "{root}/abc.txt|NoSuchHash|00", "",
      "  {root}/abc.txt|MD5|" + std::string(kMd5)},
     std::nullopt,
     {{"{root}/abc.txt", "MD5", kMd5, kMd5, Match}},
     "Invalid data content at line 3\r\nUnknown hash type NoSuchHash at line 6\r\n"},
    {"UnknownHeaderAndAMissingFile",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}", "@Algorithm=SHA256", "@", "nofile.txt|MD5|" + std::string(kMd5),
      "abc.txt|MD5|" + std::string(kMd5)},
     std::nullopt,
     {{"abc.txt", "MD5", kMd5, kMd5, Match}},
     "Unknown parameter Algorithm=SHA256 at line 3\r\nUnknown parameter  at line 4\r\n"
     "Error opening file {root}/nofile.txt (line 5)\r\n"},
    {"HmacHeaderWithHexDigits",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}", "@HMAC=01 02 ab", "abc.txt|SHA256|" + std::string(kHmacSha256Hex),
      "abc.txt|SHA3_256|" + std::string(kSha3_256), "abc.txt|Adler32|" + std::string(kAdler32)},
     kTabKey,
     {{"abc.txt", "SHA256", kHmacSha256Hex, kHmacSha256Hex, Match},
      {"abc.txt", "SHA3_256", kSha3_256, kSha3_256, Match},
      {"abc.txt", "Adler32", kAdler32, kAdler32, Match}},
     ""},
    {"HmacHeaderEmptyTakesTheTabsKey",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}", "abc.txt|SHA256|" + std::string(kSha256),
      "@HMAC=", "abc.txt|SHA256|" + std::string(kHmacSha256Key)},
     kTabKey,
     {{"abc.txt", "SHA256", kSha256, kSha256, Match}, {"abc.txt", "SHA256", kHmacSha256Key, kHmacSha256Key, Match}},
     ""},
    {"HmacHeaderEmptyWithoutATabKeyComputesPlainHashes",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}", "@HMAC=", "abc.txt|SHA256|" + std::string(kHmacSha256Key)},
     std::nullopt,
     {{"abc.txt", "SHA256", kHmacSha256Key, kSha256, Mismatch}},
     ""},
    {"CrcCustomWithAndWithoutItsParameters",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}", "abc.txt|" + std::string(kCrcCustomCrc32) + "|0x352441c2",
      "abc.txt|crc custom(32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)|" + std::string(kCrc32), "abc.txt|CRC Custom|0x1",
      "abc.txt|CRC Custom (32,0x4C11DB7,0xFFFFFFFF)|0x1"},
     std::nullopt,
     {{"abc.txt", kCrcCustomCrc32, "0x352441c2", kCrc32, Match},
      {"abc.txt", "crc custom(32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)", kCrc32, kCrc32, Match}},
     "Error retreiving CRC Custom information at line 5\r\nError retreiving CRC Custom information at line 6\r\n"},
    {"AFailedComputationNeverMatches",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}", "abc.txt|CRC Custom (65,0x1,0x0,0,0,0x0)|",
      "abc.txt|CRC Custom (32,0x1FFFFFFFF,0x0,0,0,0x0)|"},
     std::nullopt,
     {{"abc.txt", "CRC Custom (65,0x1,0x0,0,0,0x0)", "", "", Mismatch},
      {"abc.txt", "CRC Custom (32,0x1FFFFFFFF,0x0,0,0,0x0)", "", "", Mismatch}},
     ""},
    {"ValueRunsToTheEndOfTheLine",
     Encoding::Utf16Le,
     true,
     {"{root}/abc.txt|MD5|" + std::string(kMd5) + "|", "{root}/abc.txt||" + std::string(kMd5)},
     std::nullopt,
     {{"{root}/abc.txt", "MD5", std::string(kMd5) + "|", kMd5, Mismatch}},
     "Unknown hash type  at line 2\r\n"},
    {"BackslashesAreSlashes",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}", "sub\\abc.txt|MD5|" + std::string(kMd5),
      "sub\\..\\caf\xC3\xA9.txt|MD5|" + std::string(kMd5)},
     std::nullopt,
     {{"sub/abc.txt", "MD5", kMd5, kMd5, Match}, {"sub/../caf\xC3\xA9.txt", "MD5", kMd5, kMd5, Match}},
     ""},
    // The full path is the root followed by the path as written, "../" and all; a path the kernel cannot
    // follow ("x" does not exist) or that names no file is an open error, not an invalid line.
    {"PathsAreTheRootFollowedByThePath",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}/sub", "../abc.txt|MD5|" + std::string(kMd5),
      "..\\abc.txt|SHA256|" + std::string(kMd5), "x/../../abc.txt|MD5|" + std::string(kMd5),
      "./abc.txt|MD5|" + std::string(kMd5), "|MD5|00", "{root}/abc.txt|MD5|" + std::string(kMd5),
      // Without the root flag the same full path is read.
      "@UseRootPath=0", "{root}/abc.txt|MD5|" + std::string(kMd5)},
     std::nullopt,
     {{"../abc.txt", "MD5", kMd5, kMd5, Match},
      {"../abc.txt", "SHA256", kMd5, kSha256, Mismatch},
      {"./abc.txt", "MD5", kMd5, kMd5, Match},
      {"{root}/abc.txt", "MD5", kMd5, kMd5, Match}},
     "Error opening file {root}/sub/x/../../abc.txt (line 5)\r\nError opening file {root}/sub/ (line 7)\r\n"
     "Error opening file {root}/sub/{root}/abc.txt (line 8)\r\n"},
    {"ALaterHeaderReplacesTheEarlierOne",
     Encoding::Utf16Le,
     true,
     {"@UseRootPath=1", "@RootPath={root}/sub", "@HMAC=6B6579", "abc.txt|SHA256|" + std::string(kHmacSha256Key),
      "@RootPath={root}", "@HMAC=0102AB", "caf\xC3\xA9.txt|SHA256|" + std::string(kHmacSha256Hex)},
     std::nullopt,
     {{"abc.txt", "SHA256", kHmacSha256Key, kHmacSha256Key, Match},
      {"caf\xC3\xA9.txt", "SHA256", kHmacSha256Hex, kHmacSha256Hex, Match}},
     ""},
};

// Joins the fixture with the table, so each case runs in a fresh temporary tree with an empty
// report.
class HashListReader : public HashListFixture, public ::testing::WithParamInterface<ReaderCase>
{};

TEST_P(HashListReader, ResultsAndErrorEntries)
{
    const ReaderCase& c = GetParam();
    const HashListVerifyOutcome outcome = Run(c.lines, c.encoding, c.crlf, c.tabKey);
    // A copy, since the parameter is const and the paths still need the real root put in.
    std::vector<HashVerifyResult> expected = c.results;
    for (HashVerifyResult& r : expected)
        r.path = WithRoot(r.path, m_root);
    // Compares count and order too: the results have to come in the order of the list's lines, and
    // a faulty line must not leave an extra one.
    EXPECT_EQ(outcome.results, expected);
    const std::string errors = WithRoot(c.errors, m_root);
    EXPECT_EQ(outcome.errors, errors);
    // The message is the error entries under one heading. Without errors it is empty, heading
    // included.
    EXPECT_EQ(outcome.message, errors.empty() ? "" : "The following errors occured:\r\n" + errors);
    // Faulty lines are not a failed run. These flags are kept for a list that cannot be read and
    // for a run that was stopped.
    EXPECT_FALSE(outcome.fileMissing || outcome.readFailed || outcome.canceled || outcome.rootPromptCanceled);
    // The roots named in the table all exist, so the user must not be asked for another one.
    EXPECT_TRUE(m_report.prompts.empty());
}

// The label becomes part of the test's name, so a new case needs a unique one made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Lists, HashListReader, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(HashListFixture, StatusPerEntryAndProgressByLines)
{
    const auto outcome = Run({"@UseRootPath=1", "@RootPath={root}", "sub/abc.txt|MD5|" + std::string(kMd5)});
    ASSERT_EQ(outcome.results.size(), 1u);
    // Exactly one status for the one entry. It shows the file's last name, "abc.txt", although the
    // list says "sub/abc.txt".
    EXPECT_EQ(m_report.statuses, std::vector<std::string>{"Generating MD5 for abc.txt..."});
    // Asserted, because front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(m_report.progress.empty());
    EXPECT_EQ(m_report.progress.front(), 0);
    // Equal neighbours are allowed: progress may stand still, but it must not go back.
    EXPECT_TRUE(std::is_sorted(m_report.progress.begin(), m_report.progress.end()));
    EXPECT_LE(m_report.progress.back(), 100);
}

// A hand-made list whose entry climbs out of its root to a file beside it: the file is read and hashed (a wrong
// value is a mismatch), and nothing in either folder is written.
TEST_F(HashListFixture, AnEntryBesideTheRootIsVerified)
{
    // python3 hashlib over b"hello".
    constexpr char kSha256Hello[] = "2CF24DBA5FB0A30E26E83B2AC5B9E29E1B161E5C1FA7425E73043362938B9824";
    // Lies in the folder that holds the tree, so from the root "../x.txt" leads to it.
    const std::string beside = m_dir.Write("x.txt", "hello");
    // Taken before the run, to be compared afterwards: verifying may read the file but must not
    // touch it.
    const auto before = fs::last_write_time(beside);
    const auto outcome = Run({"@UseRootPath=1", "@RootPath={root}", "../x.txt|SHA256|" + std::string(kSha256Hello),
                              "../x.txt|SHA256|" + std::string(kSha256)});
    EXPECT_EQ(outcome.errors, "");
    // The path is reported as written, "../" included, and not resolved to the full path.
    EXPECT_EQ(outcome.results,
              (std::vector<HashVerifyResult>{{"../x.txt", "SHA256", kSha256Hello, kSha256Hello, Match},
                                             {"../x.txt", "SHA256", kSha256, kSha256Hello, Mismatch}}));
    EXPECT_EQ(m_report.statuses, std::vector<std::string>(2, "Generating SHA256 for x.txt..."));
    EXPECT_EQ(ReadFileBytes(beside), "hello");
    EXPECT_EQ(fs::last_write_time(beside), before);
    EXPECT_EQ(m_dir.EntryCount(), 3); // the tree, x.txt and the list
}

TEST_F(HashListFixture, AMissingOrUnreadableListIsReportedAlone)
{
    // These runs call the function directly, because Run() would create the very list that has to
    // be missing.
    HashListVerifySettings settings;
    settings.path = m_dir.File("none.txt");
    auto outcome = RunHashListVerify(settings, m_report, m_catalog);
    EXPECT_TRUE(outcome.fileMissing);
    // The message stands alone here, without the heading that goes before the errors of single
    // lines.
    EXPECT_EQ(outcome.message, "Error file " + settings.path + " doesn't exists");
    EXPECT_TRUE(outcome.results.empty());

    settings.path = m_root; // a folder exists but is no text file
    outcome = RunHashListVerify(settings, m_report, m_catalog);
    // Missing and unreadable are told apart: a path that exists but gives no text sets readFailed
    // only.
    EXPECT_FALSE(outcome.fileMissing);
    EXPECT_TRUE(outcome.readFailed);
    EXPECT_EQ(outcome.message, "Error reading content of " + m_root);
}

TEST_F(HashListFixture, AMovedRootVerifiesFullyOnceTheUserPicksIt)
{
    // The root ends in one backslash, which has to come out as '/' in the prompt below.
    const std::vector<std::string> lines = {"@UseRootPath=1", "@RootPath={root}\\", "abc.txt|MD5|" + std::string(kMd5),
                                            "sub\\abc.txt|" + std::string(kCrc32Name) + "|" + kCrc32,
                                            "caf\xC3\xA9.txt|Adler32|" + std::string(kAdler32)};
    // The tree moves before the list is written, while m_root keeps the old path. The list
    // therefore names a root that is gone.
    const std::string moved = m_dir.File("moved");
    fs::rename(m_root, moved);
    // The first answer is no folder either: the prompt comes back for it.
    m_report.answers = {m_dir.File("nowhere"), moved};
    const auto outcome = Run(lines, Encoding::Utf16Le, true);
    // Asserted, as both prompts are indexed below. Two prompts for three entries also show that an
    // accepted answer holds for the rest of the list.
    ASSERT_EQ(m_report.prompts.size(), 2u);
    EXPECT_EQ(m_report.prompts[0].first, m_root + "/");
    EXPECT_EQ(m_report.prompts[0].second,
              "Root directory " + m_root + "/ doesn't exists.\r\nPlease select root directory");
    // The second prompt starts from the refused answer, not from the root in the list.
    EXPECT_EQ(m_report.prompts[1].first, m_dir.File("nowhere"));
    EXPECT_EQ(outcome.errors, "");
    ASSERT_EQ(outcome.results.size(), 3u);
    for (const HashVerifyResult& r : outcome.results)
        EXPECT_EQ(r.state, std::uint32_t{HashVerifyMatch}) << r.path;
    EXPECT_EQ(outcome.results[1].path, "sub/abc.txt");
    EXPECT_FALSE(outcome.canceled || outcome.rootPromptCanceled);
}

TEST_F(HashListFixture, ACancelledRootPromptKeepsTheEarlierResults)
{
    // The first three lines are read without a root, so they are settled before the list comes to
    // the root that is gone. No answer is queued in the report, which the run takes as a refusal.
    const auto outcome =
        Run({"{root}/abc.txt|MD5|" + std::string(kMd5), "bad line", "{root}/abc.txt|MD5|" + std::string(kSha256),
             "@UseRootPath=1", "@RootPath=" + m_dir.File("gone"), "abc.txt|MD5|" + std::string(kMd5)});
    EXPECT_EQ(m_report.prompts.size(), 1u);
    // A refused prompt has its own flag and leaves canceled unset, although the last status text
    // is the same as for a cancelled run.
    EXPECT_TRUE(outcome.rootPromptCanceled);
    EXPECT_FALSE(outcome.canceled);
    ASSERT_EQ(outcome.results.size(), 2u);
    EXPECT_EQ(outcome.results[0].state, std::uint32_t{HashVerifyMatch});
    EXPECT_EQ(outcome.results[1].state, std::uint32_t{HashVerifyMismatch});
    EXPECT_EQ(outcome.errors, "Invalid data content at line 2\r\n");
    EXPECT_EQ(m_report.statuses.back(), "Operation Canceled");
}

TEST_F(HashListFixture, CancelIsTestedBeforeEveryLineTheLastIncluded)
{
    const std::string entry = "{root}/abc.txt|MD5|" + std::string(kMd5);
    // Set before the run: nothing is verified.
    m_report.cancel.Set();
    auto outcome = Run({entry, entry});
    EXPECT_TRUE(outcome.canceled);
    EXPECT_TRUE(outcome.results.empty());

    // Set as the first entry starts: its reads fail at once, and a value cut short is no result.
    m_report.cancel.Reset();
    // The status is sent before the file is read, so the event is already set when the first read
    // begins.
    m_report.onStatus = [this](const std::string&) { m_report.cancel.Set(); };
    outcome = Run({entry, entry});
    EXPECT_TRUE(outcome.canceled);
    EXPECT_TRUE(outcome.results.empty());

    // Set as the second entry starts: the first keeps its result, the second gives none.
    m_report.cancel.Reset();
    // Captured by reference in the callback below, so the callback may only run while this test's
    // body does.
    int generating = 0;
    m_report.onStatus = [&](const std::string& text) {
        // Only "Generating" texts are counted, so another status cannot shift the count. The
        // counter is raised only when the first test holds, and reaches 2 as the second entry
        // begins.
        if (text.rfind("Generating", 0) == 0 && ++generating == 2)
            m_report.cancel.Set();
    };
    outcome = Run({entry, entry});
    // The second entry is the last line of the list, yet the run still counts as cancelled and not
    // as finished.
    EXPECT_TRUE(outcome.canceled);
    ASSERT_EQ(outcome.results.size(), 1u);
    EXPECT_EQ(outcome.results[0].state, HashVerifyMatch);
}

} // namespace
} // namespace tessarin::test
