// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ReportListLogic.h"

#include <gtest/gtest.h>

namespace {

// Checks how report rows are ordered and searched, without a window. A table of text pairs is run
// through the comparison of two cell texts, and a further test covers whole rows with sort
// direction and absent data. The search tests share a small four-row table whose callbacks read
// the fixture's strings, and walk it forward and backward with plain text or a regular expression.
// The matcher is also used alone, where a pattern has to be compiled before it is matched.
struct CompareCase
{
    const char* name;
    int kind;
    const char* a;
    const char* b;
    int expected; // sign
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.name;
}

// Numbers that cannot be parsed count as 0: "x" equals "0", and "10" without its 0x prefix sorts
// below 0x1. The largest unsigned value would be -1 if read as signed, and 2.5 would follow 10 if
// compared as text.
const CompareCase kCompares[] = {
    {"TextIgnoresAsciiCase", kSortText, "abc", "ABC", 0},
    {"TextLowerFold", kSortText, "_", "A", -1}, // 'A' compares as 'a' (0x61) > '_' (0x5F)
    {"TextAccentsNotFolded", kSortText, "\xC3\xA9", "\xC3\x89", 1},
    {"TextPrefixFirst", kSortText, "ab", "abc", -1},
    {"Int64Signed", kSortInt64, "-5", "3", -1},
    {"Int64Unparsable", kSortInt64, "x", "0", 0},
    {"Hex64", kSortHex64, "0x10", "0xF", 1},
    {"Hex64NeedsPrefix", kSortHex64, "10", "0x1", -1},
    {"UInt64Big", kSortUInt64, "18446744073709551615", "1", 1},
    {"Double", kSortDouble, "2.5", "10", -1},
    {"OutOfRangeKindIsText", 42, "b", "A", 1},
};

class Compare : public ::testing::TestWithParam<CompareCase>
{};

TEST_P(Compare, OrdersAsTheKindSays)
{
    const CompareCase& c = GetParam();
    const int r = CompareReportTexts(c.kind, c.a, c.b);
    // Reduces the result to -1, 0 or 1, since the sign is what a sort relies on, not the size.
    EXPECT_EQ((r > 0) - (r < 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ReportListLogic, Compare, ::testing::ValuesIn(kCompares),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportListLogic, RowComparisonDirectionAndMissingData)
{
    const ReportRowData r1{5, 9, 0}, r2{7, 1, 1};
    const std::string a = "a", b = "B";
    EXPECT_LT(CompareReportRows(kSortText, true, &r1, &a, &r2, &b), 0);
    EXPECT_GT(CompareReportRows(kSortText, false, &r1, &a, &r2, &b), 0);
    EXPECT_LT(CompareReportRows(kSortValue1, true, &r1, &a, &r2, &b), 0);
    EXPECT_GT(CompareReportRows(kSortValue2Alt, true, &r1, &a, &r2, &b), 0);
    EXPECT_EQ(CompareReportRows(kSortValue2, true, &r1, &a, &r1, &a), 0);
    EXPECT_LT(CompareReportRows(kSortText, true, nullptr, &a, &r2, &b), 0);
    EXPECT_GT(CompareReportRows(kSortText, false, nullptr, &a, &r2, &b), 0);
    // An absent text sorts before a present one in ascending order.
    EXPECT_GT(CompareReportRows(kSortText, true, &r1, &a, &r2, nullptr), 0);
    // A sort by value compares 5 with 7 and does not need the text, so a null text changes
    // nothing.
    EXPECT_LT(CompareReportRows(kSortValue1, true, &r1, nullptr, &r2, &b), 0);
}

class Find : public ::testing::Test
{
protected:
    std::vector<std::vector<std::string>> m_rows = {
        {"MD5", "d41d8cd9"}, {"SHA-1 hash", "da39a3ee"}, {"sha-1 hash", "DA39A3EE"}, {"CRC32", "00000000"}};
    // The lambdas capture this and read m_rows on each call, so the table must not outlive the
    // fixture.
    ReportFindTable m_table{[this] { return static_cast<int>(m_rows.size()); }, [] { return 2; },
                            [this](int row, int column) { return m_rows[row][column]; }};
};

TEST_F(Find, PlainTextIgnoresCaseRegexDoesNot)
{
    // The arguments after the text are the start row, the column (-1 searches both) and the
    // regular expression switch.
    EXPECT_EQ(FindReportRowFrom(m_table, "HASH", 0, -1, false), 1);
    EXPECT_EQ(FindReportRowFrom(m_table, "HASH", 0, -1, true), -1);
    EXPECT_EQ(FindReportRowFrom(m_table, "^sha-\\d", 0, 0, true), 2);
    // The start row is included. Row 1 matches too but lies above it.
    EXPECT_EQ(FindReportRowFrom(m_table, "da39", 2, 1, false), 2);
    EXPECT_EQ(FindReportRowFrom(m_table, "da39", 0, 0, false), -1); // only column 0 searched
    // A negative start begins at row 0, while a start past the last row finds nothing.
    EXPECT_EQ(FindReportRowFrom(m_table, "crc", -5, -1, false), 3);
    EXPECT_EQ(FindReportRowFrom(m_table, "crc", 4, -1, false), -1);
}

TEST_F(Find, UnbalancedParenthesisFindsNothing)
{
    CReportFindMatcher matcher;
    EXPECT_FALSE(matcher.Compile("(sha", true));
    // After a failed Compile the matcher rejects even the literal text of the pattern.
    EXPECT_FALSE(matcher.Matches("(sha"));
    EXPECT_EQ(FindReportRowFrom(m_table, "(sha", 0, -1, true), -1);
}

TEST_F(Find, BackwardFromTheFirstSelectedRow)
{
    // The search begins one row above the given one, so 3 finds row 2 and 2 finds row 1. A number
    // past the end still reaches row 0.
    EXPECT_EQ(FindReportRowBackward(m_table, "hash", 3, -1, false), 2);
    EXPECT_EQ(FindReportRowBackward(m_table, "hash", 2, -1, false), 1);
    EXPECT_EQ(FindReportRowBackward(m_table, "md5", 0, -1, false), -1); // row 0 selected
    EXPECT_EQ(FindReportRowBackward(m_table, "md5", 99, -1, false), 0);
}

TEST(ReportListLogic, RegexSeesWholeCharacters)
{
    CReportFindMatcher matcher;
    ASSERT_TRUE(matcher.Compile("^.$", true));
    EXPECT_TRUE(matcher.Matches("\xC3\xA9")); // one character, two bytes
    EXPECT_TRUE(matcher.Matches("\xF0\x9F\x98\x80"));
}

} // namespace
