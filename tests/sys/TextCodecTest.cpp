// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/TextCodec.h"

#include <gtest/gtest.h>

using namespace tessarin::sys;

namespace {

struct RoundTripCase
{
    const char* name;
    // A std::string, not a char pointer, so that the EmbeddedNul case keeps its length of 3
    // instead of ending at the zero byte.
    std::string utf8;
    std::u16string utf16;
};

// Expected code units from Python's str.encode('utf-16-le').
const RoundTripCase kRoundTrips[] = {
    {"Empty", "", u""},
    {"Ascii", "abc", u"abc"},
    {"TwoByte", "\xC3\xA9t\xC3\xA9", {0x00E9, 0x0074, 0x00E9}},
    {"ThreeByteEuro", "\xE2\x82\xAC", {0x20AC}},
    {"FourByteSurrogatePair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    {"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase>
{};

TEST_P(RoundTrip, ConvertsBothWays)
{
    const auto& c = GetParam();
    // Starts false, so the check after the first conversion shows that the function itself set it.
    bool ok = false;
    EXPECT_EQ(Utf8ToUtf16(c.utf8, &ok), c.utf16);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Utf16ToUtf8(c.utf16, &ok), c.utf8);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(IsValidUtf8(c.utf8));
    EXPECT_EQ(Utf16LeBytesToString(StringToUtf16LeBytes(c.utf16)), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(TextCodec, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase
{
    const char* name;
    std::string utf8;
    std::u16string expected; // as Python's bytes.decode('utf-8', 'replace')
};

// One replacement stands for each ill-formed subpart, not for each byte or each sequence. E2 82 is
// a proper beginning of a three-byte character, so both bytes become one U+FFFD; after ED a byte
// of A0 is not allowed, so ED, A0 and 80 become one each.
const MalformedCase kMalformed[] = {
    {"LoneContinuation", "a\x80z", {u'a', 0xFFFD, u'z'}},
    {"OverlongSlash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
    {"EncodedSurrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"TruncatedAtEnd", "ab\xE2\x82", {u'a', u'b', 0xFFFD}},
    {"TruncatedBeforeAscii", "\xE2\x82z", {0xFFFD, u'z'}},
    {"AboveMaximum", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"InvalidLead", "\xFF", {0xFFFD}},
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class Malformed : public ::testing::TestWithParam<MalformedCase>
{};

TEST_P(Malformed, BecomesReplacementCharacters)
{
    const auto& c = GetParam();
    bool ok = true;
    EXPECT_EQ(Utf8ToUtf16(c.utf8, &ok), c.expected);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(IsValidUtf8(c.utf8));
    // The code-point decoder is the same one: the same replacements, one per ill-formed subpart.
    EXPECT_EQ(Utf8ToCodePoints(c.utf8), std::u32string(c.expected.begin(), c.expected.end()));
    // Set once, before the loop, so one bad sequence must leave its mark through the later calls:
    // in "a\x80z" the last character decoded is a good z, and valid must still be false. The loop
    // also relies on each call moving pos forward.
    bool valid = true;
    for (std::size_t pos = 0; pos < c.utf8.size();)
        DecodeUtf8At(c.utf8, pos, &valid);
    EXPECT_FALSE(valid);
}

INSTANTIATE_TEST_SUITE_P(TextCodec, Malformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextCodec, UnpairedSurrogatesBecomeReplacement)
{
    bool ok = true;
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}, &ok), "\xEF\xBF\xBDx");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00}, &ok), "\xEF\xBF\xBD");
    EXPECT_FALSE(ok);
}

TEST(TextCodec, CodePointsJoinWhatUtf16Splits)
{
    EXPECT_EQ(Utf8ToCodePoints("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    const std::string text = "\xF0\x9F\x98\x80z";
    std::size_t pos = 0;
    bool valid = true;
    EXPECT_EQ(DecodeUtf8At(text, pos, &valid), U'\U0001F600');
    EXPECT_EQ(pos, 4u);
    EXPECT_TRUE(valid);
}

// Cutting "a" "é" (2 bytes) "€" (3 bytes) "😀" (4 bytes) at every length: never inside a character.
TEST(TextCodec, CutsOnlyBetweenCharacters)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Indexed by the byte limit. The characters end at 1, 3, 6 and 10, so a limit of 5 falls
    // inside the euro sign and gives 3; the last limit, 11, is beyond the text and gives its whole
    // length.
    const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (std::size_t max = 0; max < std::size(expected); ++max) {
        EXPECT_EQ(Utf8CutLength(text, max), expected[max]) << max;
        EXPECT_EQ(Utf8Prefix(text, max), text.substr(0, expected[max])) << max;
    }
    // A sequence left incomplete at the end of a block waits for the rest.
    EXPECT_EQ(Utf8CutLength("ab\xE2\x82", 10), 2u);
    // The limit equals the length here, so the cut at 2 comes from the lead byte F0 lacking its
    // three followers, not from the limit.
    EXPECT_EQ(Utf8CutLength("ab\xF0", 3), 2u);
    EXPECT_EQ(Utf8CutLength("", 5), 0u);
}

TEST(TextCodec, Utf16LeBytesIgnoreOddTrailingByte)
{
    // The length is given because the literal holds zero bytes. Five bytes make the units 'a' and
    // 'b', and the lone fifth is dropped.
    EXPECT_EQ(Utf16LeBytesToString(std::string("a\0b\0c", 5)), u"ab");
    EXPECT_EQ(StringToUtf16LeBytes(u"\u20AC"), std::string("\xAC\x20", 2));
}

} // namespace
