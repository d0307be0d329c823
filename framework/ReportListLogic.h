// SPDX-License-Identifier: GPL-3.0-or-later
// Window-free logic of the report list: its row record, the row comparison of a column sort and the
// find by plain text or regular expression. The list view (framework/ui) calls these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

/** The record every list row carries. insertionNumber indexes per-row side tables; it never changes. */
struct ReportRowData
{
    std::uintptr_t value1 = 0;
    std::uint32_t value2 = 0;
    std::uint32_t insertionNumber = 0;
};

/**
 * Sort kinds: 0 (and any value outside 1..8) the texts ignoring the case of A-Z; 1 signed 64-bit decimal;
 * 2 "0x" + hex; 3 unsigned 64-bit decimal; 4 floating point; 5, 6 value1; 7, 8 value2.
 */
enum ReportSortKind : int
{
    kSortText = 0,
    kSortInt64 = 1,
    kSortHex64 = 2,
    kSortUInt64 = 3,
    kSortDouble = 4,
    kSortValue1 = 5,
    kSortValue1Alt = 6,
    kSortValue2 = 7,
    kSortValue2Alt = 8,
};

/** Compares two texts with the sort kind's rule, ascending: negative, 0 or positive. */
int CompareReportTexts(int sortKind, std::string_view text1, std::string_view text2);

/**
 * The comparison of two rows during a column sort. A missing record or text sorts first (ascending);
 * descending reverses every result.
 */
int CompareReportRows(int sortKind, bool ascending, const ReportRowData* row1, const std::string* text1,
                      const ReportRowData* row2, const std::string* text2);

/**
 * A find pattern: plain text (found anywhere in a cell, ignoring the case of A-Z) or an ECMAScript regular
 * expression (case-sensitive, found anywhere in the cell).
 */
class CReportFindMatcher
{
public:
    CReportFindMatcher();
    ~CReportFindMatcher();
    CReportFindMatcher(const CReportFindMatcher&) = delete;
    CReportFindMatcher& operator=(const CReportFindMatcher&) = delete;

    /** False when the regular expression does not compile (nothing then matches). */
    bool Compile(std::string_view text, bool useRegex);
    bool Matches(std::string_view cellText) const;

private:
    struct Regex;
    std::unique_ptr<Regex> m_regex;
    std::string m_lowerText;
    bool m_useRegex = false;
    bool m_valid = false;
};

/** What the find walks: the rows and columns of the list, read when needed. */
struct ReportFindTable
{
    std::function<int()> rowCount; // read again before every row
    std::function<int()> columnCount;
    std::function<std::string(int row, int column)> cellText;
};

/**
 * The first row at or after startRow (negative counts as 0) with a matching cell in column (-1: any column),
 * or -1. Also -1 when a regular expression does not compile.
 */
int FindReportRowFrom(const ReportFindTable& table, std::string_view text, int startRow, int column, bool useRegex);

/**
 * The last row before firstSelectedRow with a match, searching backwards; -1 when firstSelectedRow is not
 * above 0, the list is empty, or nothing matches.
 */
int FindReportRowBackward(const ReportFindTable& table, std::string_view text, int firstSelectedRow, int column,
                          bool useRegex);
