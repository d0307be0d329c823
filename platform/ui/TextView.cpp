// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/TextView.h"

#include "platform/sys/TextCodec.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextViewAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace tessarin::ui {

namespace {

// A long line keeps a mark every kMarkUnits units, so a row or an offset deep in it is found without
// decoding the line from its start.
constexpr std::size_t kMarkedBytes = 8 * 1024;
constexpr std::size_t kMarkUnits = 2048;
// Words and sentences are looked for in windows of this many units; a boundary counts only where the window has at
// least kContextUnits on either side of it (the rules look a few characters around a break) or ends with the line.
constexpr std::size_t kSegmentUnits = 1024;
constexpr std::size_t kContextUnits = 64;

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The eight bytes are copied out, so p needs no alignment, but the caller must make sure that
// eight bytes remain. The test is the same in either byte order, as it looks at the top bit of
// each byte.
bool AsciiBlock(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & kHighBits) == 0;
}

/** The character at pos, decoded the one way the view draws it; returns the position after it. */
std::size_t NextChar(std::string_view text, std::size_t pos, char32_t& c)
{
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        c = byte;
        return pos + 1;
    }
    c = sys::DecodeUtf8At(text, pos);
    return pos;
}

// Characters above U+FFFF take a surrogate pair in UTF-16, the counting that QString, QTextLayout
// and QTextBoundaryFinder use.
int UnitsOf(char32_t c)
{
    return c > 0xFFFF ? 2 : 1;
}

/** UTF-16 units of the characters that start in [from, to). */
std::size_t CountUnits(std::string_view text, std::size_t from, std::size_t to)
{
    std::size_t units = 0;
    std::size_t p = from;
    // Eight ASCII bytes are eight units and are counted at once; the rest is decoded. A one-byte,
    // a two-byte and a four-byte character together are 7 bytes but 1 + 1 + 2 = 4 units.
    while (p < to) {
        if (to - p >= 8 && AsciiBlock(text.data() + p)) {
            units += 8;
            p += 8;
            continue;
        }
        char32_t c;
        p = NextChar(text, p, c);
        units += std::size_t(UnitsOf(c));
    }
    return units;
}

/**
 * From a character start, the start of the first character at or after units more units, or end; skipped: the
 * units passed over (units, or one more past a surrogate pair, or fewer at end).
 */
std::size_t SkipUnits(std::string_view text, std::size_t from, std::size_t end, std::size_t units,
                      std::size_t* skipped = nullptr)
{
    std::size_t p = from;
    std::size_t done = 0;
    // A block is taken only while eight units are still wanted, so it cannot overshoot. Only a
    // surrogate pair can: asked for 1 unit in front of a pair, this passes 2 and stops after it.
    while (p < end && done < units) {
        if (end - p >= 8 && units - done >= 8 && AsciiBlock(text.data() + p)) {
            done += 8;
            p += 8;
            continue;
        }
        char32_t c;
        p = NextChar(text, p, c);
        done += std::size_t(UnitsOf(c));
    }
    if (skipped)
        *skipped = done;
    return p;
}

/** ASCII letters and digits: no word or sentence break falls between two of them. */
bool Joined(char c)
{
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so one range test serves both cases.
    // Bytes of 0x80 and above stay above 'z' and are never joined.
    const auto lower = static_cast<unsigned char>(c | 0x20);
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z');
}

bool Blank(char c)
{
    return c == ' ' || c == '\t';
}

/** A boundary that starts or ends a word (or sentence), not one between two marks or spaces. */
bool ItemBoundary(const QTextBoundaryFinder& finder)
{
    return finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

void Append(QString& s, char32_t c)
{
    if (c > 0xFFFF) {
        s += QChar(QChar::highSurrogate(c));
        s += QChar(QChar::lowSurrogate(c));
    } else {
        s += QChar(char16_t(c));
    }
}

} // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    InstallTextViewAccessible();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setBackgroundRole(QPalette::Base);
    // There is at least one line, even for an empty text. LineOf and RowAt subtract one from a
    // position or a count and rely on it.
    m_lines.push_back(0);
}

TextView::~TextView() = default;

void TextView::SetText(std::string text)
{
    // Events reach screen readers only while the platform's accessibility is on; else nothing is prepared.
    const bool announce = QAccessible::isActive();
    // The old length, caret and selection must be read before m_text is replaced; the events at
    // the end describe the change from them.
    const std::size_t removed = announce ? CharacterCount() : 0;
    const bool caretMoves = m_cursor != 0;
    const bool hadSelection = HasSelection();
    m_text = std::move(text);
    m_lines.clear();
    m_lines.push_back(0);
    // Only the first kMaxIndexed bytes are split into lines, as line starts are stored in 32 bits.
    // What follows belongs to the last line.
    const std::size_t indexed = std::min(m_text.size(), kMaxIndexed);
    for (const char* p = m_text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', indexed - std::size_t(p - m_text.data())))) != nullptr;) {
        // The next line starts after the newline. A newline that ends the indexed text starts no
        // further line: "a\nb\n" has the line starts 0 and 2 only.
        ++p;
        if (std::size_t(p - m_text.data()) >= indexed)
            break;
        m_lines.push_back(std::uint32_t(p - m_text.data()));
    }
    m_lines.shrink_to_fit();
    m_anchor = m_cursor = 0;
    m_caretX = -1;
    m_dragging = false;
    // The set of used characters and the marks describe the old text. They are dropped here and
    // built again when first asked for, which must come before Measure below, since that reads
    // both.
    m_usedKnown = false;
    m_marks.clear();
    m_lineOffsets.clear();
    m_lineOffsets.shrink_to_fit();
    // The longest line is chosen by bytes, which needs no decoding; among equals the first stays.
    // Measure and ComputeRows depend on it.
    m_longest = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (LineEnd(i) - LineStart(i) > LineEnd(m_longest) - LineStart(m_longest))
            m_longest = i;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    Measure();
    // The events go out last, when text, rows and caret agree, because a screen reader may ask for
    // them in answer to an event.
    if (announce) {
        AnnounceText(removed);
        if (hadSelection) {
            QAccessibleTextSelectionEvent event(this, 0, 0);
            QAccessible::updateAccessibility(&event);
        }
        if (caretMoves) {
            QAccessibleTextCursorEvent event(this, 0);
            QAccessible::updateAccessibility(&event);
        }
    }
    emit textChanged();
}

void TextView::Measure()
{
    // The longest line in bytes gives the scroll width until wider rows are drawn.
    m_widest = QFontMetrics(font()).horizontalAdvance(TextOfRow({m_longest, 0}).text);
    // The rows come first, since the vertical range is computed from RowCount. After a font change
    // a wrapped text may fit another number of units in a row.
    ComputeRows();
    UpdateScrollBars();
    viewport()->update();
}

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Measure();
}

std::size_t TextView::HeldBytes() const
{
    // Capacities are summed, not sizes, because reserved room is held as well. The map's own
    // bookkeeping is not included.
    std::size_t marks = 0;
    for (const auto& [line, list] : m_marks)
        marks += sizeof(line) + list.capacity() * sizeof(Mark);
    return m_text.capacity() + m_lines.capacity() * sizeof(m_lines[0]) + m_rowStart.capacity() * sizeof(m_rowStart[0]) +
           m_lineOffsets.capacity() * sizeof(m_lineOffsets[0]) + marks;
}

void TextView::SetWrap(bool wrap)
{
    if (m_wrap == wrap)
        return;
    m_wrap = wrap;
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Anchor and cursor are byte offsets, so a new division into rows leaves the selection as it
    // was. The scroll position is a row number and is merely bounded by the new range.
    ComputeRows();
    UpdateScrollBars();
    viewport()->update();
}

// The end without its line break: one '\n' is taken off, then one '\r'. For "ab\r\n" starting at
// 10, LineNext gives 14 and LineEnd 12. The comparisons with the start keep an empty line from
// reaching into the line before.
std::size_t TextView::LineEnd(std::size_t line) const
{
    std::size_t end = LineNext(line);
    if (end > LineStart(line) && m_text[end - 1] == '\n')
        --end;
    if (end > LineStart(line) && m_text[end - 1] == '\r')
        --end;
    return end;
}

// The start of the following line, or the end of the text for the last one, so the line break
// counts as part of the line it ends.
std::size_t TextView::LineNext(std::size_t line) const
{
    return line + 1 < m_lines.size() ? m_lines[line + 1] : m_text.size();
}

std::size_t TextView::LineOf(std::size_t byte) const
{
    return std::size_t(std::upper_bound(m_lines.begin(), m_lines.end(), byte) - m_lines.begin()) - 1;
}

// Built when a line is first asked for and kept until SetText. The list begins with {0, 0}, rises
// in units and bytes alike and closes with the line's totals. An ASCII line of 10000 bytes gets
// marks at 0, 2048, 4096, 6144, 8192 and 10000.
const std::vector<TextView::Mark>& TextView::Marks(std::size_t line) const
{
    auto it = m_marks.find(line);
    if (it != m_marks.end())
        return it->second;
    const std::size_t start = LineStart(line);
    const std::size_t end = LineEnd(line);
    std::vector<Mark> marks{{0, 0}};
    std::size_t units = 0;
    std::size_t next = kMarkUnits;
    for (std::size_t p = start; p < end;) {
        std::size_t skipped = 0;
        p = SkipUnits(m_text, p, end, next - units, &skipped);
        units += skipped;
        if (p < end)
            marks.push_back({std::uint32_t(units), std::uint32_t(p - start)});
        // A surrogate pair across a target puts the mark one unit late, at 2049 for instance. The
        // targets stay multiples of kMarkUnits, so such shifts do not add up.
        while (next <= units)
            next += kMarkUnits;
    }
    marks.push_back({std::uint32_t(units), std::uint32_t(end - start)});
    marks.shrink_to_fit();
    return m_marks.emplace(line, std::move(marks)).first->second;
}

// Gives the first character start at or after unit, with the unit it really has: one more when
// unit falls inside a surrogate pair, or the line's total when unit lies beyond the end. Callers
// must therefore go on with the returned unit, not with the one they asked for.
TextView::Pos TextView::Locate(std::size_t line, std::size_t unit) const
{
    Pos pos{0, LineStart(line)};
    const std::size_t end = LineEnd(line);
    if (end - pos.byte > kMarkedBytes) {
        const std::vector<Mark>& marks = Marks(line);
        // The last mark at or before unit is the one in front of the first mark past it; the mark
        // at 0 makes the step back valid. For unit 5000 of an ASCII line that is the mark at 4096,
        // and 904 units remain to be skipped.
        auto it =
            std::upper_bound(marks.begin(), marks.end(), unit, [](std::size_t u, const Mark& m) { return u < m.unit; });
        --it;
        pos = {it->unit, LineStart(line) + it->byte};
    }
    std::size_t skipped = 0;
    pos.byte = SkipUnits(m_text, pos.byte, end, unit > pos.unit ? unit - pos.unit : 0, &skipped);
    pos.unit += skipped;
    return pos;
}

std::size_t TextView::UnitOf(std::size_t line, std::size_t byte) const
{
    std::size_t from = LineStart(line);
    std::size_t units = 0;
    // An offset inside the line break counts as the line's end, so the caret there has the same
    // unit as at the end of the text of the line.
    byte = std::min(byte, LineEnd(line));
    if (LineEnd(line) - from > kMarkedBytes) {
        const std::vector<Mark>& marks = Marks(line);
        // The same search as in Locate, but by bytes, after which only the stretch from the mark
        // to byte is decoded.
        auto it = std::upper_bound(marks.begin(), marks.end(), byte - from,
                                   [](std::size_t b, const Mark& m) { return b < m.byte; });
        --it;
        units = it->unit;
        from += it->byte;
    }
    return units + CountUnits(m_text, from, byte);
}

std::size_t TextView::LineUnits(std::size_t line) const
{
    // The closing mark of a long line already holds its total.
    if (LineEnd(line) - LineStart(line) > kMarkedBytes)
        return Marks(line).back().unit;
    return CountUnits(m_text, LineStart(line), LineEnd(line));
}

std::size_t TextView::CharacterEnd(std::size_t byte) const
{
    char32_t c;
    return NextChar(m_text, byte, c);
}

std::size_t TextView::UnitsBetween(std::size_t from, std::size_t to) const
{
    return CountUnits(m_text, from, to);
}

QString TextView::Decoded(std::size_t from, std::size_t to) const
{
    // No more units than bytes, and one more for a character that runs past to: the string is sized once.
    QString s(qsizetype(to > from ? to - from + 1 : 0), Qt::Uninitialized);
    char16_t* const first = reinterpret_cast<char16_t*>(s.data());
    char16_t* out = first;
    const char* const data = m_text.data();
    for (std::size_t p = from; p < to;) {
        // A run of ASCII is widened in one loop.
        std::size_t ascii = p;
        while (to - ascii >= 8 && AsciiBlock(data + ascii))
            ascii += 8;
        for (; p < ascii; ++p)
            *out++ = char16_t(static_cast<unsigned char>(data[p]));
        if (p >= to)
            break;
        char32_t c;
        p = NextChar(m_text, p, c);
        // The spare unit is for a range that ends inside a four-byte character: with one byte of
        // it before to, two units are still written.
        if (c > 0xFFFF) {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        } else {
            *out++ = char16_t(c);
        }
    }
    // Characters of several bytes leave part of the string unwritten, and that part is cut off
    // here.
    s.truncate(out - first);
    return s;
}

// The start and end of the word or sentence around byte, both kept within its line. They are
// searched separately, so either may need several windows.
std::pair<std::size_t, std::size_t> TextView::SegmentAt(std::size_t byte, int boundaryType) const
{
    const std::size_t line = LineOf(byte);
    return {SegmentStart(line, byte, boundaryType), SegmentEnd(line, byte, boundaryType)};
}

std::size_t TextView::SegmentStart(std::size_t line, std::size_t byte, int boundaryType) const
{
    const std::size_t first = LineStart(line);
    const std::size_t end = LineEnd(line);
    // A run of ASCII letters and digits (a hex or Base64 result) holds no break: it is passed over on the bytes.
    while (byte > first && byte < end && Joined(m_text[byte - 1]) && Joined(m_text[byte]))
        --byte;
    // No segment starts after byte; the windows go back from it until one does.
    std::size_t unit = UnitOf(line, byte);
    for (;;) {
        // The window runs from about 1024 units before unit to 64 units past byte. Its text begins
        // at from.unit, which is why positions in it are relative to that.
        const Pos from = Locate(line, unit > kSegmentUnits ? unit - kSegmentUnits : 0);
        const std::size_t to = SkipUnits(m_text, byte, end, kContextUnits);
        const QString text = Decoded(from.byte, to);
        QTextBoundaryFinder finder(QTextBoundaryFinder::BoundaryType(boundaryType), text);
        finder.setPosition(qsizetype(unit - from.unit));
        // At the line's start there is nothing more to see on the left and each position counts.
        // Elsewhere the first 64 units lack context, and a break found there could be a product of
        // the cut.
        const qsizetype trusted = from.unit == 0 ? 0 : qsizetype(kContextUnits);
        for (qsizetype at = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary(); at >= trusted;
             at = finder.toPreviousBoundary()) {
            if (at == 0 && from.unit == 0)
                return first;
            if (ItemBoundary(finder))
                return SkipUnits(m_text, from.byte, to, std::size_t(at));
        }
        // The window reached the line's start without a boundary that counts, so the segment
        // begins there.
        if (from.unit == 0)
            return first;
        std::size_t skipped = 0;
        // The search resumes at the earliest position that was trusted, so windows overlap and no
        // break is lost between them. From unit 5000 the window starts at 3976 in ASCII text, and
        // the next search begins at 4040.
        byte = SkipUnits(m_text, from.byte, end, kContextUnits, &skipped);
        unit = from.unit + skipped;
    }
}

std::size_t TextView::SegmentEnd(std::size_t line, std::size_t byte, int boundaryType) const
{
    const std::size_t end = LineEnd(line);
    // This stops on the last character of the run, not behind it, since the search below looks for
    // a boundary after byte.
    while (byte + 1 < end && Joined(m_text[byte]) && Joined(m_text[byte + 1]))
        ++byte;
    // No segment ends before byte or at it; the windows go on from it until one does.
    std::size_t unit = UnitOf(line, byte);
    for (;;) {
        // The mirror of SegmentStart: 64 units of context before and up to 1024 units to search.
        // SkipUnits reports in ahead how many there really were.
        const Pos from = Locate(line, unit > kContextUnits ? unit - kContextUnits : 0);
        std::size_t ahead = 0;
        const std::size_t to = SkipUnits(m_text, byte, end, kSegmentUnits, &ahead);
        const QString text = Decoded(from.byte, to);
        QTextBoundaryFinder finder(QTextBoundaryFinder::BoundaryType(boundaryType), text);
        finder.setPosition(qsizetype(unit - from.unit));
        // Unless the window ends with the line, its last 64 units lack context on the right and
        // their boundaries are left to the next window.
        const qsizetype trusted = to == end ? text.size() : text.size() - qsizetype(kContextUnits);
        for (qsizetype at = finder.toNextBoundary(); at >= 0 && at <= trusted; at = finder.toNextBoundary()) {
            if (at == text.size())
                return end;
            if (ItemBoundary(finder))
                return SkipUnits(m_text, from.byte, to, std::size_t(at));
        }
        if (to == end)
            return end;
        std::size_t skipped = 0;
        // A window that stopped short of the line's end has at least 1024 units ahead, so the
        // subtraction cannot wrap. The next search starts where trust ended: from unit 5000 to
        // 5960 in ASCII text.
        byte = SkipUnits(m_text, byte, to, ahead - kContextUnits, &skipped);
        unit += skipped;
    }
}

// Long lines are divided into rows without wrapping too, at kRowUnits units, so that drawing or
// measuring never lays out more than one such piece at once.
int TextView::UnitsPerRow() const
{
    return m_wrap ? std::max(1, m_unitsPerRow) : kRowUnits;
}

int TextView::FittingUnits() const
{
    // At the widest character the text uses no row runs past the edge; beyond ASCII, at the widest ASCII one.
    if (!m_usedKnown) {
        // The whole text is scanned once per SetText. Later font and width changes reuse the
        // result and measure only the characters.
        m_used.fill(false);
        for (const char c : m_text)
            m_used[static_cast<unsigned char>(c)] = true;
        m_nonAscii = std::find(m_used.begin() + 0x80, m_used.end(), true) != m_used.end();
        m_usedKnown = true;
    }
    const QFontMetrics metrics(font());
    int widest = 1;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (m_nonAscii || m_used[c])
            widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
    // With a viewport 610 pixels wide, margins of 5 and a widest character of 10, a row takes 60
    // units. At least 1 is returned, because the row arithmetic divides by it.
    return std::max(1, (viewport()->width() - 2 * Margin()) / widest);
}

void TextView::ComputeRows()
{
    // An empty m_rowStart means that each line is exactly one row, and RowCount, RowAt and RowOf
    // test for that. Otherwise it holds the first row of each line and, as an extra last entry,
    // the number of rows.
    m_rowStart.clear();
    if (m_wrap)
        m_unitsPerRow = FittingUnits();
    const std::size_t perRow = std::size_t(UnitsPerRow());
    // A line has no more UTF-16 units than bytes: one that has no more bytes than a row is one row.
    if (!m_wrap && LineEnd(m_longest) - LineStart(m_longest) <= perRow) {
        m_rowStart.shrink_to_fit();
        return;
    }
    m_rowStart.reserve(m_lines.size() + 1);
    std::uint64_t row = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        m_rowStart.push_back(std::uint32_t(std::min<std::uint64_t>(row, kMaxIndexed)));
        // A line with no more bytes than a row has units needs no decoding; the 1 merely stands
        // for one row. Others are rounded up. At 80 units per row, ASCII lines of 200, 0 and 80
        // characters take 3, 1 and 1 rows, giving the entries 0, 3, 4 and the total 5.
        const std::size_t units = LineEnd(i) - LineStart(i) <= perRow ? 1 : LineUnits(i);
        row += std::max<std::size_t>(1, (units + perRow - 1) / perRow);
    }
    m_rowStart.push_back(std::uint32_t(std::min<std::uint64_t>(row, kMaxIndexed)));
}

std::size_t TextView::RowCount() const
{
    return m_rowStart.empty() ? m_lines.size() : m_rowStart.back();
}

TextView::Row TextView::RowAt(std::size_t row) const
{
    if (m_rowStart.empty())
        return {std::min(row, m_lines.size() - 1), 0};
    auto it = std::upper_bound(m_rowStart.begin(), m_rowStart.end() - 1, std::uint32_t(row));
    const std::size_t line = std::size_t(it - m_rowStart.begin()) - 1;
    return {line, (row - m_rowStart[line]) * std::size_t(UnitsPerRow())};
}

std::size_t TextView::RowOf(std::size_t byte) const
{
    const std::size_t line = LineOf(byte);
    if (m_rowStart.empty())
        return line;
    // The extra last entry makes line + 1 valid for the last line too.
    const std::size_t rows = m_rowStart[line + 1] - m_rowStart[line];
    const std::size_t unit = UnitOf(line, byte);
    // The end of a full row would count as a row more: in a line of 160 units with 80 per row,
    // unit 160 gives 2 while the line has only rows 0 and 1. The bound keeps the caret on the last
    // row.
    return m_rowStart[line] + std::min(rows - 1, unit / std::size_t(UnitsPerRow()));
}

TextView::RowText TextView::TextOfRow(const Row& row) const
{
    const Pos from = Locate(row.line, row.start);
    const std::size_t end = LineEnd(row.line);
    const std::size_t limit = row.start + std::size_t(UnitsPerRow());
    RowText out;
    out.begin = from.byte;
    std::size_t p = from.byte;
    // A surrogate pair across the row's limit is drawn whole on the earlier row. With 80 units per
    // row and a pair at units 79 and 80, this row ends at unit 81, and Locate starts the next one
    // there as well.
    for (std::size_t unit = from.unit; p < end && unit < limit;) {
        char32_t c;
        p = NextChar(m_text, p, c);
        Append(out.text, c);
        unit += std::size_t(UnitsOf(c));
    }
    out.end = p;
    return out;
}

// The row is already cut to length, so it is laid out as a single line of practically unlimited
// width. Callers can then use lineAt(0) for all of their measuring. Painting, hit testing and
// caret movement share this, so their positions agree.
void TextView::LayOut(QTextLayout& layout) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e7);
    layout.endLayout();
}

int TextView::RowHeight() const
{
    // At least 1, because page size and hit testing divide by it.
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

void TextView::UpdateScrollBars()
{
    const int rowHeight = RowHeight();
    const int visible = std::max(1, (viewport()->height() - 2 * Margin()) / rowHeight);
    const std::size_t rows = RowCount();
    QScrollBar* v = verticalScrollBar();
    // The vertical bar counts rows, not pixels: 100 rows with 30 visible give the range 0 to 70.
    // The horizontal bar counts pixels.
    v->setRange(0, int(std::min<std::size_t>(rows > std::size_t(visible) ? rows - visible : 0,
                                             std::numeric_limits<int>::max())));
    // ShowCaret and the page keys read the number of visible rows back from this page step.
    v->setPageStep(visible);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    if (m_wrap) {
        h->setRange(0, 0);
    } else {
        const int page = std::max(1, viewport()->width() - 2 * Margin());
        h->setRange(0, std::max(0, m_widest - page));
        h->setPageStep(page);
        h->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth() * 2));
    }
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Counting rows may decode every long line, so it is done only when the new width changes how
    // many units fit. Without wrapping the rows do not depend on the width.
    if (m_wrap) {
        if (FittingUnits() != m_unitsPerRow)
            ComputeRows();
    }
    UpdateScrollBars();
}

void TextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const int rowHeight = RowHeight();
    const std::size_t first = std::size_t(verticalScrollBar()->value());
    const std::size_t rows = RowCount();
    const int x = Margin() - horizontalScrollBar()->value();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(pal.brush(group, QPalette::Highlight));
    selected.setForeground(pal.brush(group, QPalette::HighlightedText));
    // The anchor may lie behind the cursor after selecting backwards, so the two are put in order
    // first.
    const std::size_t selStart = std::min(m_anchor, m_cursor);
    const std::size_t selEnd = std::max(m_anchor, m_cursor);
    painter.setPen(pal.color(QPalette::Text));
    // The caret shows while the box has the focus.
    const std::size_t caretRow = hasFocus() ? RowOf(m_cursor) : std::numeric_limits<std::size_t>::max();

    int widest = m_widest;
    // Only rows that touch the viewport are decoded and laid out, which keeps painting independent
    // of the text's length.
    for (std::size_t r = first, y = Margin(); r < rows && int(y) < viewport()->height(); ++r, y += rowHeight) {
        const Row row = RowAt(r);
        const RowText text = TextOfRow(row);
        QTextLayout layout(text.text);
        LayOut(layout);
        QList<QTextLayout::FormatRange> ranges;
        if (selStart != selEnd) {
            // The selection within this row, in units of the row.
            const std::size_t from = std::max(selStart, text.begin);
            const std::size_t to = std::min(selEnd, text.end);
            if (from < to) {
                // Format ranges count UTF-16 units from the row's start, while the selection is in
                // bytes. In a row beginning with a two-byte character, a selection from byte 2
                // starts at unit 1.
                const int a = int(CountUnits(m_text, text.begin, from));
                ranges.push_back({a, int(CountUnits(m_text, from, to)), selected});
            }
            const std::size_t lineEnd = LineEnd(row.line);
            // Only the row that ends its line shows this, and only when the selection goes past
            // the line's text. Selected empty lines become visible through it.
            if (text.end == lineEnd && selEnd > lineEnd && selStart <= lineEnd) {
                // A selected line end shows as a space's width of highlight.
                const qreal end = layout.lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(x + end, qreal(y), QFontMetrics(font()).horizontalAdvance(' '), rowHeight),
                                 selected.background());
            }
        }
        layout.draw(&painter, QPointF(x, qreal(y)), ranges);
        // A cursor inside a line break lies past the row's text and is drawn at its end.
        if (r == caretRow)
            layout.drawCursor(&painter, QPointF(x, qreal(y)),
                              int(CountUnits(m_text, text.begin, std::min(m_cursor, text.end))),
                              std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this)));
        widest =
            std::max(widest, int(layout.lineAt(0).naturalTextWidth()) + QFontMetrics(font()).horizontalAdvance(' '));
    }
    // m_widest only grows while painting, until Measure starts it anew. The horizontal range thus
    // widens as wider rows come into view.
    if (widest != m_widest && !m_wrap) {
        m_widest = widest;
        UpdateScrollBars();
    }
}

std::size_t TextView::OffsetAt(const QPoint& point, bool onCharacter) const
{
    const int rowHeight = RowHeight();
    // Points above the text count as one row higher by an explicit -1, since a division such as -3
    // / 20 would give 0. While a drag goes above the box, the selection so reaches the row before
    // the first visible one.
    const std::int64_t fromTop =
        std::int64_t(verticalScrollBar()->value()) + (point.y() < Margin() ? -1 : (point.y() - Margin()) / rowHeight);
    if (fromTop < 0)
        return 0;
    if (std::size_t(fromTop) >= RowCount())
        return m_text.size();
    const RowText row = TextOfRow(RowAt(std::size_t(fromTop)));
    QTextLayout layout(row.text);
    LayOut(layout);
    const int x = point.x() - Margin() + horizontalScrollBar()->value();
    // On a character, the one under the point is meant, as for picking a word; otherwise the
    // nearest gap, as for placing the caret. The result counts units in the row and is turned into
    // a byte offset below.
    const int unit =
        layout.lineAt(0).xToCursor(x, onCharacter ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    return SkipUnits(m_text, row.begin, row.end, std::size_t(std::max(0, unit)));
}

// Keys, mouse and menu change the selection through here, so that repainting and announcing go
// with each change. Offsets are bounded by the text's size but not moved to character starts;
// callers pass offsets that already lie on them.
void TextView::Select(std::size_t anchor, std::size_t cursor)
{
    anchor = std::min(anchor, m_text.size());
    cursor = std::min(cursor, m_text.size());
    // An unchanged selection is neither painted nor announced again, which matters while dragging
    // within one character.
    if (anchor == m_anchor && cursor == m_cursor)
        return;
    const std::size_t oldAnchor = m_anchor;
    const std::size_t oldCursor = m_cursor;
    m_anchor = anchor;
    m_cursor = cursor;
    viewport()->update();
    AnnounceSelection(oldAnchor, oldCursor);
}

void TextView::MoveCursorTo(std::size_t offset, bool keepAnchor)
{
    Select(keepAnchor ? m_anchor : offset, offset);
}

std::string TextView::SelectedText() const
{
    const std::size_t from = std::min(m_anchor, m_cursor);
    // These are the text's own bytes, whereas Copy and OfferSelection hand out the decoded
    // characters as the view draws them.
    return m_text.substr(from, std::max(m_anchor, m_cursor) - from);
}

void TextView::SelectAll()
{
    Select(0, m_text.size());
}

void TextView::ClearSelection()
{
    Select(m_cursor, m_cursor);
}

void TextView::Copy() const
{
    if (HasSelection())
        QApplication::clipboard()->setText(Decoded(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor)));
}

// Called when a mouse selection is complete, not at each step of a drag.
void TextView::OfferSelection() const
{
    if (HasSelection())
        SetPrimarySelection(Decoded(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor)));
}

bool TextView::event(QEvent* event)
{
    // A window's own shortcuts must not take the keys this box answers.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent.
        if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Without Shift an arrow ends a selection at its side, as in the other text boxes.
    const bool collapse = !shift && !ctrl && HasSelection();
    const int page = std::max(1, verticalScrollBar()->pageStep());
    // The cases only work out the target; selecting, scrolling and accepting happen once at the
    // end. Cases that return early leave the caret where it is.
    std::size_t target = m_cursor;
    bool keepColumn = false;
    switch (event->key()) {
    case Qt::Key_Left:
        target = collapse ? std::min(m_anchor, m_cursor)
                 : ctrl   ? PreviousWordStart(m_cursor)
                          : PreviousPosition(m_cursor);
        break;
    case Qt::Key_Right:
        target = collapse ? std::max(m_anchor, m_cursor) : ctrl ? NextWordStart(m_cursor) : NextPosition(m_cursor);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        target = RowsAway(event->key() == Qt::Key_Up ? -1 : 1);
        keepColumn = true;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (ctrl) { // left to a tab control around the box
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        // The view moves by a page with the caret, which keeps its place on the screen.
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                                          : QAbstractSlider::SliderPageStepAdd);
        target = RowsAway(event->key() == Qt::Key_PageUp ? -page : page);
        keepColumn = true;
        break;
    case Qt::Key_Home:
        target = ctrl ? 0 : LineStart(LineOf(m_cursor));
        break;
    case Qt::Key_End:
        target = ctrl ? m_text.size() : LineEnd(LineOf(m_cursor));
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Moves along the line forget the remembered x, so the next move between rows starts from the
    // caret's new place. Up, Down and the page keys keep it.
    if (!keepColumn)
        m_caretX = -1;
    MoveCursorTo(target, shift);
    ShowCaret();
    event->accept();
}

std::size_t TextView::PreviousPosition(std::size_t byte) const
{
    if (byte == 0)
        return 0;
    const std::size_t line = LineOf(byte);
    // From a line's start the caret goes to the end of the line before, passing "\r\n" in one
    // step. Byte 0 is already dealt with, so a line before this one exists.
    if (byte <= LineStart(line))
        return LineEnd(line - 1);
    const std::size_t end = LineEnd(line);
    if (byte > end)
        return end;
    // The character before starts one or two units back.
    const std::size_t unit = UnitOf(line, byte);
    // Characters can only be decoded forwards, so the search begins two units back and walks on
    // until a character ends at byte. In "ab" from byte 2 it starts at 'a', which ends at 1, then
    // takes 'b' and returns 1.
    std::size_t p = Locate(line, unit >= 2 ? unit - 2 : 0).byte;
    for (;;) {
        char32_t c;
        const std::size_t next = NextChar(m_text, p, c);
        if (next >= byte)
            return p;
        p = next;
    }
}

std::size_t TextView::NextPosition(std::size_t byte) const
{
    const std::size_t line = LineOf(byte);
    // At a line's end or inside its break, the whole break is passed. At the end of the text
    // LineNext returns that same offset, so the caret stays.
    if (byte >= LineEnd(line))
        return LineNext(line);
    char32_t c;
    return NextChar(m_text, byte, c);
}

std::size_t TextView::NextWordStart(std::size_t byte) const
{
    const std::size_t line = LineOf(byte);
    const std::size_t end = LineEnd(line);
    if (byte >= end)
        return LineNext(line);
    // In "foo bar" from 0 the word ends at 3; a blank stands there, so a second search passes it
    // and returns 4.
    byte = SegmentEnd(line, byte, int(QTextBoundaryFinder::Word));
    // The spaces after a word are passed with it.
    if (byte < end && Blank(m_text[byte]))
        byte = SegmentEnd(line, byte, int(QTextBoundaryFinder::Word));
    return byte;
}

std::size_t TextView::PreviousWordStart(std::size_t byte) const
{
    const std::size_t p = PreviousPosition(byte);
    const std::size_t line = LineOf(p);
    if (p >= LineEnd(line)) // from a line's start to the end of the line before
        return p;
    std::size_t start = SegmentStart(line, p, int(QTextBoundaryFinder::Word));
    // In "foo bar" from 4, the character before is the blank at 3, which forms a segment of its
    // own. The search is repeated from the character before it and gives 0, the word's start.
    if (start > LineStart(line) && Blank(m_text[start]))
        start = SegmentStart(line, PreviousPosition(start), int(QTextBoundaryFinder::Word));
    return start;
}

std::size_t TextView::RowsAway(std::ptrdiff_t rows)
{
    // The x is taken at the first vertical move and kept for those that follow, so a caret that
    // passes a short row returns to its old column on a longer one.
    if (m_caretX < 0)
        m_caretX = CaretX();
    const std::size_t row = RowOf(m_cursor);
    const std::size_t last = RowCount() - 1;
    const std::size_t distance = std::size_t(rows < 0 ? -rows : rows);
    const std::size_t target = rows < 0 ? (row > distance ? row - distance : 0) : std::min(last, row + distance);
    // At the first or last row the caret stays where it is instead of jumping to the row's start
    // or end.
    if (target == row)
        return m_cursor;
    const Row at = RowAt(target);
    const RowText text = TextOfRow(at);
    QTextLayout layout(text.text);
    LayOut(layout);
    const int unit = layout.lineAt(0).xToCursor(m_caretX, QTextLine::CursorBetweenCharacters);
    const std::size_t byte = SkipUnits(m_text, text.begin, text.end, std::size_t(std::max(0, unit)));
    // A row that does not end its line ends where the next row begins: the caret stays on this one.
    if (byte >= text.end && text.end < LineEnd(at.line) && text.end > text.begin)
        return PreviousPosition(text.end);
    return byte;
}

// In pixels from the row's left edge, without margin or scroll position, so it can be compared
// with the horizontal bar's values and passed to xToCursor for another row.
int TextView::CaretX() const
{
    const RowText row = TextOfRow(RowAt(RowOf(m_cursor)));
    QTextLayout layout(row.text);
    LayOut(layout);
    return int(layout.lineAt(0).cursorToX(int(CountUnits(m_text, row.begin, std::min(m_cursor, row.end)))));
}

void TextView::ShowCaret()
{
    const std::size_t row = RowOf(m_cursor);
    QScrollBar* v = verticalScrollBar();
    const std::size_t top = std::size_t(v->value());
    const std::size_t visible = std::size_t(std::max(1, v->pageStep()));
    // The view moves just far enough: a row above becomes the first visible one, a row below the
    // last. With 30 visible rows, row 45 gives the top row 16.
    if (row < top)
        v->setValue(int(std::min(row, kIntMax)));
    else if (row >= top + visible)
        v->setValue(int(std::min(row - visible + 1, kIntMax)));
    if (m_wrap)
        return;
    // The rows of a long line each start at the left: the caret's x in its row is where it is drawn.
    const int x = CaretX();
    const int room = x + QFontMetrics(font()).horizontalAdvance(QLatin1Char(' '));
    // The range must be widened before the value is set, because a scroll bar bounds its value by
    // the range.
    if (room > m_widest) {
        m_widest = room;
        UpdateScrollBars();
    }
    QScrollBar* h = horizontalScrollBar();
    // Going left, a quarter of a page beyond the caret is shown as well, so that the next few
    // steps need no scrolling. A negative result is bounded to 0 by the bar.
    if (x < h->value())
        h->setValue(x - h->pageStep() / 4);
    else if (room > h->value() + h->pageStep())
        h->setValue(room - h->pageStep());
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // A third click soon after a double-click on the same spot takes the whole line, its end included.
    if (m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        // The timer is used up by this click, so a fourth one is an ordinary click again.
        m_sinceDoubleClick.invalidate();
        const std::size_t line = LineOf(OffsetAt(at, true));
        Select(LineStart(line), LineNext(line));
        OfferSelection();
        // With no drag under way, small movements of the held button do not replace the selected
        // line.
        m_dragging = false;
        return;
    }
    m_sinceDoubleClick.invalidate();
    m_caretX = -1;
    MoveCursorTo(OffsetAt(at), event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const std::size_t byte = OffsetAt(at, true);
    const std::size_t line = LineOf(byte);
    // Behind a line's text there is no word to take, but the time and place are still noted below,
    // so a third click selects the line there too.
    if (byte < LineEnd(line)) {
        const auto [from, to] = SegmentAt(byte, int(QTextBoundaryFinder::Word));
        Select(from, to);
        OfferSelection();
    }
    // The first press of the double-click may have begun a drag. Ending it keeps the word selected
    // as a whole while the mouse moves on.
    m_dragging = false;
    m_sinceDoubleClick.start();
    m_doubleClickAt = at;
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = event->position().toPoint();
    // Dragging past an edge scrolls that way.
    if (p.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (p.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (p.x() < 0)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (p.x() > viewport()->width())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The offset is computed after scrolling, so the selection extends to the text that has just
    // come into view.
    MoveCursorTo(OffsetAt(p), true);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a press that began a drag is completed here; double and triple clicks have already
    // offered their selection.
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        OfferSelection();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"), this, &TextView::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu.addAction(tr("Select All"), this, &TextView::SelectAll);
    all->setEnabled(!m_text.empty());
    menu.exec(event->globalPos());
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret and the highlight's colours depend on the focus, so both focus events repaint the
    // view.
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace tessarin::ui
