// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/TextFiles.h"

#include "platform/sys/Event.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;

namespace {

// Writes files with known bytes and checks what the text reader, the line walker and the writer
// make of them. The cases in kReads pass through both the whole-file loader and the incremental
// decoder, which must agree on text and encoding. In memory the text is UTF-8, while files may be
// UTF-16 with a mark or 8-bit text. The walker hands one line at a time to a callback and can be
// stopped by that callback or by an event. The writer needs Create, then writes, then Close before
// the target changes.
struct ReadCase
{
    const char* name;
    std::string bytes;
    std::string text; // UTF-8
    bool isUtf16;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Expected texts: python3 bytes.decode('utf-16-le' / 'utf-8', 'replace'), after the mark.
const ReadCase kReads[] = {
    {"Empty", "", "", false},
    {"Utf16MarkAlone", std::string("\xFF\xFE", 2), "", true},
    {"Utf8MarkAlone", "\xEF\xBB\xBF", "", false},
    {"Utf16Text",
     std::string("\xFF\xFE"
                 "a\0\xE9\0\xAC\x20",
                 8),
     "a\xC3\xA9\xE2\x82\xAC", true},
    {"Utf16SurrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", true},
    {"Utf16OddTrailingByte",
     std::string("\xFF\xFE"
                 "a\0b",
                 5),
     "a", true},
    {"Utf16LoneHighSurrogate", std::string("\xFF\xFE\x00\xD8", 4), "\xEF\xBF\xBD", true},
    {"Utf8WithMark", "\xEF\xBB\xBF\xC3\xA9", "\xC3\xA9", false},
    {"AnsiIsUtf8", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false},
    {"AnsiMalformed",
     "a\xFF"
     "b\xE2\x82",
     "a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD",
     false},
    {"OneByte", "x", "x", false},
    {"LoneFF", "\xFF", "\xEF\xBF\xBD", false},
    {"FeFfIsNotAMark", "\xFE\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD", false},
};

class TextRead : public ::testing::TestWithParam<ReadCase>
{};

TEST_P(TextRead, LoadsWholeFile)
{
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write("f.txt", c.bytes);
    // The outputs start with wrong values, the flag as the opposite of the expected one, so a
    // loader that leaves them untouched cannot pass.
    std::string text = "junk", error;
    bool isUtf16 = !c.isUtf16;
    ASSERT_TRUE(LoadTextFileAsWide(path, text, &isUtf16, &error)) << error;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(isUtf16, c.isUtf16);
}

TEST_P(TextRead, DecodesTheSameFedByteByByte)
{
    const ReadCase& c = GetParam();
    CTextDecoder decoder;
    std::string text;
    // One byte at a time cuts marks, characters and surrogate pairs at each possible place, so the
    // decoder has to carry the unfinished part over to the next Feed.
    for (char b : c.bytes)
        decoder.Feed(std::string_view(&b, 1), text);
    // Settles what is still pending at the end: the cut-off E2 82 becomes one U+FFFD, and an odd
    // last byte in UTF-16 is dropped. Without this call the decoder could not tell a broken
    // sequence from one that continues.
    decoder.Finish(text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(decoder.Encoding() == TextFileEncoding::Utf16Le, c.isUtf16);
}

INSTANTIATE_TEST_SUITE_P(TextFiles, TextRead, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFiles, SequencesAcrossReadBlocksStayWhole)
{
    TempDir dir;
    // The reader works in 1 MiB blocks: put a three-byte character and a surrogate pair across the boundary.
    std::string utf8(1024 * 1024 - 1, 'a');
    // The first block has room for one more byte, so E2 ends it and 82 AC open the next. The "z"
    // shows that decoding goes on correctly after the join.
    utf8 += "\xE2\x82\xAC"
            "z";
    std::string text;
    ASSERT_TRUE(LoadTextFileAsWide(dir.Write("u8.txt", utf8), text));
    EXPECT_EQ(text, utf8);

    std::string utf16("\xFF\xFE", 2);
    // Mark and NULs fill 2 + 1048572 bytes, which leaves two bytes in the block: the high
    // surrogate 3D D8 fits there and the low one starts the next block.
    utf16 += std::string(1024 * 1024 - 4, '\0'); // NUL characters, two bytes each
    utf16 += std::string("\x3D\xD8\x00\xDE", 4);
    ASSERT_TRUE(LoadTextFileAsWide(dir.Write("u16.txt", utf16), text));
    // The NULs are kept as characters, 524286 of them, and the mark is not part of the text.
    EXPECT_EQ(text, std::string((1024 * 1024 - 4) / 2, '\0') + "\xF0\x9F\x98\x80");
}

TEST(TextFiles, RefusesWhatIsNotARegularFile)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    // A blocking open of a pipe for reading waits for a writer. None exists here, so a reader that
    // opened it that way would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string text, error;
    EXPECT_FALSE(LoadTextFileAsWide(fifo, text, nullptr, &error)); // returns at once, no writer needed
    EXPECT_EQ(error, "File " + fifo + " is not a regular file");
    EXPECT_FALSE(ForEachTextFileLine(
        fifo, nullptr, [](auto&&...) { return true; }, nullptr, &error));
    EXPECT_FALSE(LoadTextFileAsWide(dir.Path(), text, nullptr, &error));
    // A folder is refused with the same message as the pipe.
    EXPECT_EQ(error, "File " + dir.Path() + " is not a regular file");
}

TEST(TextFiles, ErrorsNameTheFile)
{
    TempDir dir;
    std::string text, error;
    EXPECT_FALSE(LoadTextFileAsWide("", text, nullptr, &error));
    EXPECT_EQ(error, "Empty file name");
    EXPECT_FALSE(LoadTextFileAsWide(dir.File("missing.txt"), text, nullptr, &error));
    EXPECT_EQ(error, "File " + dir.File("missing.txt") + " not found");
    const std::string big = dir.Write("big.txt", std::string(11, 'x'));
    // The last argument is the size limit in bytes and is inclusive: 11 bytes fail against 10 and
    // pass against 11.
    EXPECT_FALSE(LoadTextFileAsWide(big, text, nullptr, &error, 10));
    EXPECT_EQ(error, "File " + big + " is too large (11 bytes; at most 10 bytes can be read)");
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(LoadTextFileAsWide(big, text, nullptr, &error, 11));
}

struct Line
{
    std::string text;
    std::uint64_t number;
    bool isLast;
    // Lets EXPECT_EQ compare whole vectors of lines, with text, number and last-line mark
    // together.
    friend bool operator==(const Line&, const Line&) = default;
    // Gives readable failure output, such as "2:b" or "3: (last)".
    friend std::ostream& operator<<(std::ostream& os, const Line& l)
    {
        return os << l.number << ":" << l.text << (l.isLast ? " (last)" : "");
    }
};

// Copies each view into a string, so the result does not depend on how long the walker keeps the
// line's memory. The callback never asks to stop and there is no cancel event, so the walk runs to
// the end of the file.
std::vector<Line> CollectLines(const std::string& path, bool* stopped = nullptr)
{
    std::vector<Line> lines;
    EXPECT_TRUE(ForEachTextFileLine(
        path, nullptr,
        [&](const std::string&, std::string_view line, std::uint64_t n, bool last) {
            lines.push_back({std::string(line), n, last});
            return true;
        },
        stopped));
    return lines;
}

TEST(TextFiles, LinesEndWithLfOrCrLfAndTheLastMayBeEmpty)
{
    TempDir dir;
    // A line break at the end of the file opens one more line, so the last one is number 3 and
    // empty.
    EXPECT_EQ(CollectLines(dir.Write("a.txt", "a\r\nb\r\n")),
              (std::vector<Line>{{"a", 1, false}, {"b", 2, false}, {"", 3, true}}));
    // A CR that is not followed by LF is ordinary text and stays in the line.
    EXPECT_EQ(CollectLines(dir.Write("b.txt", "x\ny\r\rz")), (std::vector<Line>{{"x", 1, false}, {"y\r\rz", 2, true}}));
    EXPECT_EQ(CollectLines(dir.Write("c.txt", std::string("\xFF\xFE"
                                                          "1\0\r\0\n\0"
                                                          "2\0",
                                                          10))),
              (std::vector<Line>{{"1", 1, false}, {"2", 2, true}}));
    // An empty file still yields one line, which is first and last at once.
    EXPECT_EQ(CollectLines(dir.Write("d.txt", "")), (std::vector<Line>{{"", 1, true}}));
}

TEST(TextFiles, CancelAndCallbackStopTheWalk)
{
    TempDir dir;
    const std::string path = dir.Write("l.txt", "1\n2\n3\n4\n");
    tessarin::sys::Event cancel(true, false);
    std::vector<std::string> seen;
    bool stopped = false;
    ASSERT_TRUE(ForEachTextFileLine(
        path, &cancel,
        [&](const std::string&, std::string_view line, std::uint64_t, bool) {
            seen.emplace_back(line);
            if (line == "2")
                cancel.Set();
            return true;
        },
        &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));

    seen.clear();
    ASSERT_TRUE(ForEachTextFileLine(
        path, nullptr,
        [&](const std::string&, std::string_view line, std::uint64_t, bool) {
            seen.emplace_back(line);
            // The line for which the callback returns false has already been delivered, so "3" is
            // in the list and "4" is not.
            return line != "3";
        },
        &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(TextFiles, OverlongLineIsReported)
{
    TempDir dir;
    const std::string path = dir.Write("l.txt", "short\n" + std::string(100, 'x'));
    std::string error;
    // The first line is within the limit of 50 bytes and the second has 100, so the walk fails,
    // unlike a stopped one.
    EXPECT_FALSE(ForEachTextFileLine(
        path, nullptr, [](auto&&...) { return true; }, nullptr, &error, 50));
    EXPECT_EQ(error, "File " + path + " has a line longer than 50 bytes");
}

TEST(TextFiles, WriterReplacesTheTargetOnlyWhenClosed)
{
    TempDir dir;
    const std::string path = dir.Write("out.txt", "old");
    {
        CTextFileWriter file;
        ASSERT_TRUE(CreateUnicodeTextFile(path, file));
        ASSERT_TRUE(WriteWideString("a\xC3\xA9", file));
        // Written text does not show in the target before Close, so readers see the old content
        // until then.
        EXPECT_EQ(ReadFileBytes(path), "old");
        // Destroyed without Close: the old file stays.
    }
    EXPECT_EQ(ReadFileBytes(path), "old");

    CTextFileWriter file;
    ASSERT_TRUE(CreateUnicodeTextFile(path, file));
    ASSERT_TRUE(WriteWideString("a\xC3\xA9", file));
    // This call takes UTF-16, whereas WriteWideString takes UTF-8. The character is the pair D83D
    // DE00, stored low byte first as 3D D8 00 DE; with the mark and two single units that makes 10
    // bytes.
    ASSERT_TRUE(WriteWideChars(u"\U0001F600", file));
    ASSERT_TRUE(file.Close());
    // python3: '\ufeffaé😀'.encode('utf-16-le')
    EXPECT_EQ(ReadFileBytes(path), std::string("\xFF\xFE"
                                               "a\0\xE9\0\x3D\xD8\x00\xDE",
                                               10));

    CTextFileWriter ansi;
    // This encoding writes UTF-8 without a mark, so U+00E9 is stored as C3 A9.
    ASSERT_TRUE(ansi.Create(dir.File("a.csv"), TextFileEncoding::Ansi));
    ASSERT_TRUE(ansi.WriteChars(u"\u00E9"));
    ASSERT_TRUE(ansi.Close());
    EXPECT_EQ(ReadFileBytes(dir.File("a.csv")), "\xC3\xA9");

    CTextFileWriter missing;
    // The writer does not create absent folders; Create fails and leaves the reason in ErrorText.
    EXPECT_FALSE(missing.Create(dir.File("no/such/folder/x.txt"), TextFileEncoding::Utf16Le));
    EXPECT_FALSE(missing.ErrorText().empty());
}

} // namespace
