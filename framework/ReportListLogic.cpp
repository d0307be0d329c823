// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ReportListLogic.h"

#include "framework/TextUtils.h"

#include <cinttypes>
#include <cstdio>
// GCC 12 reports a false -Wmaybe-uninitialized inside <regex> when built with the sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

namespace {

// Compares report rows for a column sort and searches report cells for a plain text or a regular
// expression. A row comparison settles missing records and texts first, then compares either the
// numbers stored in the records or the two texts by the sort kind's rule, and applies the
// direction. A find compiles its pattern once into a matcher, then asks the caller's table for
// cell texts row by row, forwards or backwards, until one matches. Compile must succeed before
// Matches can return true.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// Compares instead of subtracting, so unsigned and 64-bit values cannot wrap or lose bits on the
// way to int: 1 against 2 gives -1 for unsigned values too.
template <typename T>
int CompareValues(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

/** The letters A-Z compare as a-z; every other byte by its value (UTF-8 byte order is code point order). */
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // The texts agree up to the shorter length, so the shorter one sorts first: "ab" before "abc".
    return CompareValues(a.size(), b.size());
}

// The numeric kinds read a text the way scanf reads it; a text that does not parse counts as 0.
std::int64_t ReadInt64(const std::string& text)
{
    std::int64_t v = 0;
    // sscanf stops at the first character that does not fit, so "12 KB" counts as 12.
    return std::sscanf(text.c_str(), "%" SCNd64, &v) == 1 ? v : 0;
}

std::uint64_t ReadHex64(const std::string& text)
{
    std::uint64_t v = 0;
    // The prefix must stand in the text with a lower-case x: "0x1F" gives 31, while "1F" does not
    // parse and counts as 0.
    return std::sscanf(text.c_str(), "0x%" SCNx64, &v) == 1 ? v : 0;
}

std::uint64_t ReadUInt64(const std::string& text)
{
    std::uint64_t v = 0;
    return std::sscanf(text.c_str(), "%" SCNu64, &v) == 1 ? v : 0;
}

double ReadDouble(const std::string& text)
{
    double v = 0.0;
    return std::sscanf(text.c_str(), "%lg", &v) == 1 ? v : 0.0;
}

// Gives the regex one element per code point where wchar_t has 32 bits, so "." matches a whole
// character and not one byte of its UTF-8 sequence.
std::wstring ToWide(std::string_view utf8)
{
    const std::u32string codePoints = Utf8ToCodePoints(utf8);
    return std::wstring(codePoints.begin(), codePoints.end());
}

} // namespace

int CompareReportTexts(int sortKind, std::string_view text1, std::string_view text2)
{
    // The copies supply the terminating zero that sscanf needs and a string_view does not promise.
    const std::string a(text1), b(text2);
    switch (sortKind) {
    case kSortInt64:
        return CompareValues(ReadInt64(a), ReadInt64(b));
    case kSortHex64:
        return CompareValues(ReadHex64(a), ReadHex64(b));
    case kSortUInt64:
        return CompareValues(ReadUInt64(a), ReadUInt64(b));
    case kSortDouble:
        return CompareValues(ReadDouble(a), ReadDouble(b));
    default:
        return CompareIgnoringAsciiCase(a, b);
    }
}

int CompareReportRows(int sortKind, bool ascending, const ReportRowData* row1, const std::string* text1,
                      const ReportRowData* row2, const std::string* text2)
{
    const int s = ascending ? 1 : -1;
    if (!row1)
        return -s;
    if (!row2)
        return s;
    // The texts are tested before the sort kind, so a missing text decides the order even in a
    // sort by value1 or value2.
    if (!text1)
        return -s;
    if (!text2)
        return s;
    switch (sortKind) {
    case kSortValue1:
    case kSortValue1Alt:
        // Only the low 32 bits of value1 take part: 0x100000001 and 1 compare as equal.
        return s * CompareValues(static_cast<std::uint32_t>(row1->value1), static_cast<std::uint32_t>(row2->value1));
    case kSortValue2:
    case kSortValue2Alt:
        return s * CompareValues(row1->value2, row2->value2);
    default:
        break;
    }
    return s * Sign(CompareReportTexts(sortKind, *text1, *text2));
}

struct CReportFindMatcher::Regex
{
    std::wregex expression;
};

CReportFindMatcher::CReportFindMatcher() = default;
// Defined after Regex is complete, because unique_ptr needs the full type to delete it.
CReportFindMatcher::~CReportFindMatcher() = default;

bool CReportFindMatcher::Compile(std::string_view text, bool useRegex)
{
    m_useRegex = useRegex;
    m_valid = false;
    // Dropping the old pattern first lets a matcher be compiled again without a failed attempt
    // leaving the previous pattern active.
    m_regex.reset();
    m_lowerText.clear();
    if (!useRegex) {
        m_lowerText = AsciiLower(text);
        m_valid = true;
        return true;
    }
    // A malformed pattern such as "(" makes the constructor throw. m_valid then stays false, which
    // keeps Matches away from the null m_regex.
    try {
        auto regex = std::make_unique<Regex>();
        regex->expression = std::wregex(ToWide(text), std::regex_constants::ECMAScript);
        m_regex = std::move(regex);
        m_valid = true;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CReportFindMatcher::Matches(std::string_view cellText) const
{
    if (!m_valid)
        return false;
    if (!m_useRegex)
        return AsciiLower(cellText).find(m_lowerText) != std::string::npos;
    try {
        const std::wstring wide = ToWide(cellText);
        return std::regex_search(wide, m_regex->expression, std::regex_constants::match_any);
    } catch (const std::exception&) {
        return false; // e.g. a search too complex for the matcher
    }
}

namespace {

bool RowMatches(const ReportFindTable& table, const CReportFindMatcher& matcher, int row, int column)
{
    if (column >= 0)
        return matcher.Matches(table.cellText(row, column));
    // Without a columnCount function only column 0 is searched.
    const int columns = table.columnCount ? table.columnCount() : 1;
    for (int c = 0; c < columns; ++c) {
        if (matcher.Matches(table.cellText(row, c)))
            return true;
    }
    return false;
}

} // namespace

int FindReportRowFrom(const ReportFindTable& table, std::string_view text, int startRow, int column, bool useRegex)
{
    if (!table.rowCount || !table.cellText)
        return -1;
    CReportFindMatcher matcher;
    if (!matcher.Compile(text, useRegex))
        return -1;
    // The row count is read in the loop condition, so a list that shrinks during the search ends
    // it earlier, and a startRow past the end gives -1.
    for (int row = startRow < 0 ? 0 : startRow; row < table.rowCount(); ++row) {
        if (RowMatches(table, matcher, row, column))
            return row;
    }
    return -1;
}

int FindReportRowBackward(const ReportFindTable& table, std::string_view text, int firstSelectedRow, int column,
                          bool useRegex)
{
    if (!table.rowCount || !table.cellText || firstSelectedRow <= 0)
        return -1;
    const int count = table.rowCount();
    if (count <= 0)
        return -1;
    CReportFindMatcher matcher;
    if (!matcher.Compile(text, useRegex))
        return -1;
    // Starts just above the selection but inside the list: with firstSelectedRow 10 and 5 rows the
    // walk begins at row 4.
    for (int row = std::min(firstSelectedRow - 1, count - 1); row >= 0; --row) {
        if (RowMatches(table, matcher, row, column))
            return row;
    }
    return -1;
}

#pragma GCC diagnostic pop
