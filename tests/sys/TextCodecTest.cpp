// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/TextCodec.h"

#include <gtest/gtest.h>

using namespace tessarin::sys;

namespace {

struct RoundTripCase
{
    const char* name;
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

TEST(TextCodec, Utf16LeBytesIgnoreOddTrailingByte)
{
    EXPECT_EQ(Utf16LeBytesToString(std::string("a\0b\0c", 5)), u"ab");
    EXPECT_EQ(StringToUtf16LeBytes(u"\u20AC"), std::string("\xAC\x20", 2));
}

} // namespace
