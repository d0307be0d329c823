// SPDX-License-Identifier: GPL-3.0-or-later
// The "String <-> Hex" conversions; the code-page bytes were taken from the iconv command of this machine.
#include "app/tabs/stringhex/StringHexConversion.h"

#include "platform/sys/TextCodec.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using tessarin::sys::Utf16ToUtf8;
using tessarin::sys::Utf8ToUtf16;

// Checks both directions of the conversion from one table: a row pairs a UTF-8 text with its hex
// spelling, and the parameterised suite turns the text into hex in one test and the hex back into
// text in the other. The plain tests after the table cover what a row has no field for: a replaced
// character, a zero that is missing or comes early, and input that is refused. No state passes
// between the tests, so their order does not matter.
struct ConversionCase
{
    const char* name;
    StrHexEncoding encoding;
    // The Unicode16 and Utf8 rows pass 0; the Ascii rows name a Windows code page, 65001 being
    // UTF-8.
    uint32_t codePage;
    const char* utf8;
    const char* hex; // with the terminating zero and a blank after every byte
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing row would show as the raw bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class StringHexTable : public ::testing::TestWithParam<ConversionCase>
{};

TEST_P(StringHexTable, StringToHex)
{
    const ConversionCase& c = GetParam();
    const StringToHexResult result = StringToHex(Utf8ToUtf16(c.utf8), c.encoding, c.codePage);
    // Stops here on failure, so that the converter's own error is shown and not a mismatch against
    // an empty result.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.hex, c.hex);
}

TEST_P(StringHexTable, HexToStringWithTerminator)
{
    const ConversionCase& c = GetParam();
    const HexToStringResult result = HexToString(c.hex, c.encoding, c.codePage);
    ASSERT_TRUE(result.ok) << result.error;
    // The hex of each row ends in a complete zero character, which for Unicode16 means two zero
    // bytes, so nothing has to be added.
    EXPECT_FALSE(result.addedTerminator);
    EXPECT_EQ(Utf16ToUtf8(result.text), c.utf8);
}

// The lambda makes the row's name part of the test name, so names must be unique and hold only
// letters, digits or underscores. Unicode16 bytes are little-endian: U+1F600 splits into D83D and
// DE00, which gives 3D D8 00 DE before the two zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, StringHexTable,
    ::testing::Values(
        // A short text in each encoding, with the terminator the page adds.
        ConversionCase{"AsciiAnsiAB", StrHexEncoding::Ascii, 65001, "AB", "41 42 00 "},
        ConversionCase{"Unicode16AB", StrHexEncoding::Unicode16, 0, "AB", "41 00 42 00 00 00 "},
        ConversionCase{"Utf8EAcute", StrHexEncoding::Utf8, 0, "\xC3\xA9", "C3 A9 00 "},
        ConversionCase{"Unicode16SurrogatePair", StrHexEncoding::Unicode16, 0, "\xF0\x9F\x98\x80",
                       "3D D8 00 DE 00 00 "},
        ConversionCase{"Utf8Euro", StrHexEncoding::Utf8, 0, "\xE2\x82\xAC", "E2 82 AC 00 "},
        // One row per code page family, against iconv.
        ConversionCase{"Oem437", StrHexEncoding::Ascii, 437, "A\xC3\xA9", "41 82 00 "},
        ConversionCase{"Windows1252", StrHexEncoding::Ascii, 1252, "\xC3\xA9\xE2\x82\xAC", "E9 80 00 "},
        ConversionCase{"MacRoman", StrHexEncoding::Ascii, 10000, "\xC3\xA9", "8E 00 "},
        ConversionCase{"Koi8R", StrHexEncoding::Ascii, 20866, "\xD0\x96", "F6 00 "},
        ConversionCase{"Iso8859Greek", StrHexEncoding::Ascii, 28597, "\xCE\xA9\xCE\xBB", "D9 EB 00 "},
        ConversionCase{"Dos866", StrHexEncoding::Ascii, 866, "\xD0\x96", "86 00 "},
        ConversionCase{"Ebcdic037", StrHexEncoding::Ascii, 37, "A\xC3\xA9", "C1 51 00 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringHex, AsciiCharacterOutsideTheCodePageBecomesItsDefault)
{
    // The letter is U+0416, which code page 1252 lacks. It becomes a question mark, 3F, and the
    // conversion still counts as a success.
    const StringToHexResult result = StringToHex(Utf8ToUtf16("\xD0\x96"), StrHexEncoding::Ascii, 1252);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.hex, "3F 00 ");
}

TEST(StringHex, MissingTerminatorIsAddedWithTheWarning)
{
    HexToStringResult ascii = HexToString("41 42 43", StrHexEncoding::Ascii, 65001);
    ASSERT_TRUE(ascii.ok);
    EXPECT_TRUE(ascii.addedTerminator);
    EXPECT_EQ(ascii.text, u"ABC");

    // The last 00 is the high byte of 'B' (0042), not a terminator; Unicode16 needs a whole zero
    // unit.
    HexToStringResult unicode = HexToString("41 00 42 00", StrHexEncoding::Unicode16, 0);
    ASSERT_TRUE(unicode.ok);
    EXPECT_TRUE(unicode.addedTerminator);
    EXPECT_EQ(unicode.text, u"AB");

    HexToStringResult utf8 = HexToString("C3A9", StrHexEncoding::Utf8, 0);
    ASSERT_TRUE(utf8.ok);
    EXPECT_TRUE(utf8.addedTerminator);
    EXPECT_EQ(utf8.text, u"\u00E9");
}

TEST(StringHex, TextEndsAtTheFirstZero)
{
    // These are the bytes of the Unicode16 case above, now read one by one: 41 gives 'A' and the
    // 00 after it ends the text. That zero counts as the terminator although more bytes follow.
    HexToStringResult result = HexToString("41 00 42 00", StrHexEncoding::Ascii, 1252);
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.addedTerminator);
    EXPECT_EQ(result.text, u"A");
}

TEST(StringHex, Refusals)
{
    // Neither 'z' nor '-' nor a blank is a hex digit, so nothing remains and the result is the
    // same as for empty input.
    EXPECT_EQ(HexToString("zz -- ", StrHexEncoding::Ascii, 1252).error, "No bytes to convert");
    EXPECT_EQ(HexToString("", StrHexEncoding::Utf8, 0).error, "No bytes to convert");
    const HexToStringResult odd = HexToString("41 00 42", StrHexEncoding::Unicode16, 0);
    EXPECT_FALSE(odd.ok);
    EXPECT_EQ(odd.error, "Bad unicode byte buffer length (must be multiple of 2 bytes)");
    // Separators do not delimit bytes: the digits 4, 1 and 0 pair as 41 and drop the 0.
    const HexToStringResult separated = HexToString("4 1 0", StrHexEncoding::Ascii, 1252);
    ASSERT_TRUE(separated.ok);
    EXPECT_EQ(separated.text, u"A");
}

TEST(StringHex, Utf8ConversionErrors)
{
    // C3 opens a two-byte sequence, but 28 is not a continuation byte.
    const HexToStringResult bad = HexToString("C3 28 00", StrHexEncoding::Utf8, 0);
    EXPECT_FALSE(bad.ok);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the detail after the line break open.
    EXPECT_EQ(bad.error.rfind("utf8 conversion error\n", 0), 0u);

    const std::u16string lonely{u'a', static_cast<char16_t>(0xD800)};
    const StringToHexResult unpaired = StringToHex(lonely, StrHexEncoding::Utf8, 0);
    EXPECT_FALSE(unpaired.ok);
    EXPECT_EQ(unpaired.error.rfind("utf8 conversion error\n", 0), 0u);
}

} // namespace
