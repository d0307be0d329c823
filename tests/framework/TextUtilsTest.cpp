// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/TextUtils.h"
#include "framework/CWideStringBuffer.h"

#include <gtest/gtest.h>

namespace {

// Pins down the growing text buffer and the small text helpers through literal inputs and exact
// results. The buffer tests watch its count and capacity while text is added at the end, put in
// front or cut to a maximum. The helper tests cover list splitting, hex conversion and trimming.
// The wildcard table runs each pair of mask and text through the case-sensitive and the
// case-insensitive matcher.
TEST(WideStringBuffer, GrowsByDoubling)
{
    CWideStringBuffer buffer(4096);
    buffer.Append(std::string(4094, 'x')); // with the terminator: one place left
    EXPECT_EQ(buffer.Capacity(), 4096u);
    buffer.AppendChar('y');
    // 4094 characters, the new one and the terminator come to exactly 4096, and the buffer is
    // expected to have doubled by then.
    EXPECT_GE(buffer.Capacity(), 8192u);
    EXPECT_EQ(buffer.Count(), 4095u);
    // Appending NUL adds nothing to the count.
    buffer.AppendChar('\0');
    EXPECT_EQ(buffer.Count(), 4095u);
}

TEST(WideStringBuffer, PrependErrorHeaderWithAndWithoutRoom)
{
    // The large buffer has room for the header in front of the text; the one that starts at 8 has
    // to grow to hold both.
    for (std::size_t capacity : {4096u, 8u}) {
        CWideStringBuffer buffer(capacity);
        buffer.Append("Error opening file x\r\n");
        buffer.PrependErrorHeader();
        EXPECT_EQ(buffer.Text(), "The following errors occured:\r\nError opening file x\r\n");
    }
}

TEST(WideStringBuffer, AppendFormatKeepsAtMostTheMaximum)
{
    CWideStringBuffer buffer;
    EXPECT_EQ(buffer.AppendFormat(5, "%04u", 65535u), 5);
    EXPECT_EQ(buffer.Text(), "65535");
    buffer.Clear();
    // Six digits do not fit into five: the result is -1 and four digits are kept, one fewer than
    // the maximum. A text of exactly five, as above, is kept whole.
    EXPECT_EQ(buffer.AppendFormat(5, "%04u", 123456u), -1);
    EXPECT_EQ(buffer.Text(), "1234");
    buffer.Clear();
    // Never half a character: "é" would straddle the cut.
    EXPECT_EQ(buffer.AppendFormat(5, "abc%s", "\xC3\xA9xyz"), -1);
    EXPECT_EQ(buffer.Text(), "abc");
    EXPECT_FALSE(buffer.EndsWithBackslash());
    buffer.Append("/");
    // A forward slash counts here as well.
    EXPECT_TRUE(buffer.EndsWithBackslash());
}

TEST(TextUtils, SplitSemicolonList)
{
    EXPECT_EQ(SplitSemicolonList(";a;;b;"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(SplitSemicolonList("").empty());
    EXPECT_EQ(SplitSemicolonList("/x/y z"), std::vector<std::string>{"/x/y z"});
}

TEST(TextUtils, HexConversions)
{
    EXPECT_EQ(HexTextToBytes("0A 1b:FF"), (std::vector<std::uint8_t>{0x0A, 0x1B, 0xFF}));
    // A last digit without a partner is dropped.
    EXPECT_EQ(HexTextToBytes("ABC"), (std::vector<std::uint8_t>{0xAB}));
    // The x is skipped like a separator, so the digits 0, 1 and F give the pair 01 and a leftover
    // F.
    EXPECT_EQ(HexTextToBytes("0x1F"), (std::vector<std::uint8_t>{0x01}));
    // Pairs form across the blank: 1 and 2 join, and 3 is left over.
    EXPECT_EQ(HexTextToBytes("1 23"), (std::vector<std::uint8_t>{0x12}));
    EXPECT_EQ(HexPairToByte("F"), 0x0F);
    EXPECT_EQ(HexPairToByte("g1"), 0);
    EXPECT_EQ(HexPairToByte("a7ff"), 0xA7);
    EXPECT_EQ(BytesToHexText(std::vector<std::uint8_t>{0x00, 0xAB}), "00AB");
    EXPECT_EQ(BytesToHexText(nullptr, 0), "");
}

TEST(TextUtils, TrimBlanks)
{
    std::string s = " \t a b \t";
    EXPECT_EQ(TrimBlanks(s), "a b");
    s = " \t\t ";
    EXPECT_EQ(TrimBlanks(s), "");
}

struct WildcardCase
{
    const char* mask;
    const char* text;
    bool exact;
    bool noCase;
};

void PrintTo(const WildcardCase& c, std::ostream* os)
{
    *os << c.mask << " ~ " << c.text;
}

// In "*b*b" against "abcbxb" the second star has to stretch past the b at index 3 to the one at
// index 5, so stopping at the first hit would fail.
const WildcardCase kWildcards[] = {
    {"*.TXT", "notes.txt", false, true},
    {"a?c", "abc", true, true},
    {"a?c", "ac", false, false},
    {"*", "", true, true},
    {"", "", true, true},
    {"", "a", false, false},
    {"a*", "a", true, true},
    {"*b*b", "abcbxb", true, true},
    {"*.t?t", "x.tar.txt", true, true},
    {"?", "\xC3\xA9", true, true},                    // one character, two bytes
    {"\xC3\xA9*", "\xC3\x89t\xC3\xA9", false, false}, // accents keep their case
    {"**a", "ba", true, true},
};

class Wildcard : public ::testing::TestWithParam<WildcardCase>
{};

TEST_P(Wildcard, Matches)
{
    const WildcardCase& c = GetParam();
    EXPECT_EQ(WildcardMatch(c.mask, c.text), c.exact);
    EXPECT_EQ(WildcardMatchNoCase(c.mask, c.text), c.noCase);
}

// Without a name function the tests are numbered, as masks contain characters that test names may
// not have.
INSTANTIATE_TEST_SUITE_P(TextUtils, Wildcard, ::testing::ValuesIn(kWildcards));

} // namespace
