// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers see of a TextView: its accessible text interface, the UTF-16 offsets it counts in, and the
// events that tell them of a new text, a moved caret and a changed selection.
#include "platform/ui/TextViewAccessible.h"

#include "platform/ui/TextView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGroupBox>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessarin::ui {

namespace {

// A change event carries at most this much of the text: a larger change goes in several, so that no message to a
// screen reader grows with the text.
constexpr std::size_t kEventUnits = 64 * 1024;

} // namespace

/**
 * What a screen reader sees of a TextView: an editable text's role with the read-only state, as a read-only
 * text edit shows itself, and its text through offsets the view maps line by line.
 */
class TextViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TextViewAccessible(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    // Qt asks the installed factories once for each class name from the object's own class up to
    // QObject, so a class derived from TextView is still matched when the walk reaches TextView's
    // name. A null answer lets Qt go on to the next factory or base class. Qt's accessibility
    // cache owns the returned object.
    static QAccessibleInterface* Create(const QString& key, QObject* object)
    {
        if (key == QLatin1String(TextView::staticMetaObject.className()))
            if (auto* view = qobject_cast<TextView*>(object))
                return new TextViewAccessible(view);
        return nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // With two bases, the text interface lies at another address than this object. The cast
        // must come before the conversion to void*, or Qt would call through the wrong vtable.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t); // the accessible name, else the label whose buddy it is
        if (t == QAccessible::Name && s.isEmpty() && View()->parentWidget()) {
            // The dialog layer's group boxes are siblings: one around the box names it, as a parent box would.
            const QRect area = View()->geometry();
            // The children's geometry and area are both in the parent's coordinates, so contains()
            // compares like with like. The loop has no break: where boxes nest, the last one in
            // child order gives the name. A title "&Output" is read as "Output", without its
            // mnemonic mark.
            for (QObject* o : View()->parentWidget()->children())
                if (auto* box = qobject_cast<QGroupBox*>(o); box && box->geometry().contains(area))
                    s = box->title().remove(QLatin1Char('&'));
        }
        return s;
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The view has one anchor and one cursor, hence index 0 alone is valid; another index
        // leaves both offsets 0.
        if (selectionIndex != 0 || !View()->HasSelection())
            return;
        *startOffset = Offset(std::min(View()->m_anchor, View()->m_cursor));
        *endOffset = Offset(std::max(View()->m_anchor, View()->m_cursor));
    }
    int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            View()->ClearSelection();
    }
    // addSelection also ends here, because there is no second selection to add. The offsets keep
    // their order: the start becomes Select's first argument even when it is the greater one.
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            View()->Select(Byte(startOffset), Byte(endOffset));
    }
    int cursorPosition() const override { return Offset(View()->m_cursor); }
    void setCursorPosition(int position) override
    {
        View()->m_caretX = -1;
        View()->MoveCursorTo(Byte(position), false);
        View()->ShowCaret();
    }
    QString text(int startOffset, int endOffset) const override
    {
        // A negative end means the end of the text. The end is settled first because clamp needs
        // its bounds in order: with 10 characters, (4, -1) reads 4 to 10, and (12, 8) becomes 8 to
        // 8, an empty string.
        if (endOffset < 0 || endOffset > characterCount())
            endOffset = characterCount();
        startOffset = std::clamp(startOffset, 0, endOffset);
        return View()->Decoded(Byte(startOffset), Byte(endOffset));
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        // Finds the piece that holds offset, then the piece that holds the unit just before its
        // start. In "ab\ncd" by paragraph, offset 4 lies in 3 to 5, so unit 2 is looked up and
        // gives 0 to 3.
        const int start = Segment(offset, type).first;
        if (start <= 0 || type == QAccessible::NoBoundary) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return Answer(Segment(start - 1, type), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        // A piece's end is exclusive and so is the first offset of the next piece. In "ab\ncd" by
        // paragraph, offset 1 lies in 0 to 3, and looking up 3 gives 3 to 5.
        const int end = Segment(offset, type).second;
        if (end >= characterCount() || type == QAccessible::NoBoundary) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return Answer(Segment(end, type), startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        return Answer(Segment(offset, type), startOffset, endOffset);
    }
    int characterCount() const override
    {
        return int(std::min<std::size_t>(View()->CharacterCount(), std::numeric_limits<int>::max()));
    }
    // Lays out the character's row again and takes the x positions of the character's two edges,
    // then applies margin and scrolling and converts to screen coordinates.
    QRect characterRect(int offset) const override
    {
        const TextView* view = View();
        const std::size_t byte = Byte(offset);
        const std::size_t r = view->RowOf(byte);
        const TextView::RowText row = view->TextOfRow(view->RowAt(r));
        QTextLayout layout(row.text);
        view->LayOut(layout);
        // The byte is capped at the row's end, so an offset inside a line break gets the place
        // just after the row's text, where a space's width stands for the missing character.
        const int unit = int(view->UnitsBetween(row.begin, std::min(byte, row.end)));
        const QTextLine line = layout.lineAt(0);
        const qreal left = line.cursorToX(unit);
        const qreal right = unit < row.text.size()
                                ? line.cursorToX(unit + 1)
                                : left + QFontMetrics(view->font()).horizontalAdvance(QLatin1Char(' '));
        // The vertical scroll bar counts rows. For a row above the view the unsigned difference
        // wraps and the cast to int brings it back negative: row 3 with the bar at 5 gives -2
        // rows.
        const int top = view->Margin() + int(r - std::size_t(view->verticalScrollBar()->value())) * view->RowHeight();
        const int x = view->Margin() - view->horizontalScrollBar()->value();
        // In right-to-left text x falls as the unit grows, hence the minimum and the absolute
        // difference. A character without width still gets a rectangle one pixel wide.
        const QRect local(QPoint(x + int(std::min(left, right)), top),
                          QSize(std::max(1, int(std::abs(right - left))), view->RowHeight()));
        return QRect(view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = View()->viewport()->mapFromGlobal(point);
        if (!View()->viewport()->rect().contains(local))
            return -1;
        return Offset(View()->OffsetAt(local, true));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        TextView* view = View();
        const std::size_t first = view->RowOf(Byte(startIndex));
        // An end before the start, such as -1, counts as the start, so the range has at least its
        // first row.
        const std::size_t last = view->RowOf(Byte(std::max(startIndex, endIndex)));
        QScrollBar* v = view->verticalScrollBar();
        const std::size_t top = std::size_t(v->value());
        // Scrolls only when part of the range is out of view, and then puts its first row on top.
        // With top 10 and a page of 20, rows 10 to 29 are shown, so a range that reaches row 30
        // scrolls.
        if (first < top || last >= top + std::size_t(v->pageStep()))
            v->setValue(int(std::min<std::size_t>(first, std::size_t(v->maximum()))));
        // Measured after the vertical scroll, since characterRect reads the scroll bars' current
        // values.
        const QRect rect = characterRect(startIndex);
        const QRect shown(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        QScrollBar* h = view->horizontalScrollBar();
        // Brings the character's left edge to the middle of the viewport. With a width of 400, the
        // bar at 0 and the character 500 from the left, the bar goes to 300 and the character to
        // 200. setValue keeps the result within the bar's range.
        if (rect.left() < shown.left() || rect.right() > shown.right())
            h->setValue(h->value() + rect.left() - shown.left() - shown.width() / 2);
    }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        // One font and colour throughout.
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    // The cast holds because Create builds this object only for a TextView.
    TextView* View() const { return static_cast<TextView*>(widget()); }
    int Offset(std::size_t byte) const
    {
        return int(std::min<std::size_t>(View()->OffsetOfByte(byte), std::numeric_limits<int>::max()));
    }
    // The inverse of Offset. Negative offsets become 0 here, and ByteOfOffset caps those past the
    // end.
    std::size_t Byte(int offset) const { return View()->ByteOfOffset(std::size_t(std::max(0, offset))); }

    QString Answer(std::pair<int, int> segment, int* startOffset, int* endOffset) const
    {
        *startOffset = segment.first;
        *endOffset = segment.second;
        return text(segment.first, segment.second);
    }

    /** The piece of text of that kind that holds the character at offset. */
    std::pair<int, int> Segment(int offset, QAccessible::TextBoundaryType type) const
    {
        // Pieces are half-open ranges of UTF-16 offsets. An offset equal to the count stays legal,
        // as the caret may stand after the last character.
        const TextView* view = View();
        const int count = characterCount();
        offset = std::clamp(offset, 0, count);
        const std::size_t byte = Byte(offset);
        switch (type) {
        case QAccessible::CharBoundary: {
            if (offset >= count)
                return {count, count};
            return {Offset(byte), Offset(view->CharacterEnd(byte))};
        }
        case QAccessible::WordBoundary:
        case QAccessible::SentenceBoundary: {
            const std::size_t line = view->LineOf(byte);
            // A line break is a piece of its own, so SegmentAt gets only bytes before the line's
            // end. In "ab\ncd" offset 2 gives 2 to 3.
            if (byte >= view->LineEnd(line)) // the line's end on its own
                return {Offset(view->LineEnd(line)), Offset(view->LineNext(line))};
            const auto [from, to] =
                view->SegmentAt(byte, type == QAccessible::WordBoundary ? int(QTextBoundaryFinder::Word)
                                                                        : int(QTextBoundaryFinder::Sentence));
            return {Offset(from), Offset(to)};
        }
        case QAccessible::LineBoundary: {
            // A drawn row, with its line's end on the last one.
            const TextView::RowText row = view->TextOfRow(view->RowAt(view->RowOf(byte)));
            const std::size_t line = view->LineOf(row.begin);
            // Adding the break to the line's last row leaves no gap before the next line. A row
            // that stops earlier because of wrapping ends at its own end.
            const std::size_t end = row.end == view->LineEnd(line) ? view->LineNext(line) : row.end;
            return {Offset(row.begin), Offset(end)};
        }
        case QAccessible::ParagraphBoundary: {
            const std::size_t line = view->LineOf(byte);
            return {Offset(view->LineStart(line)), Offset(view->LineNext(line))};
        }
        case QAccessible::NoBoundary:
        default:
            return {0, count};
        }
    }
};

void InstallTextViewAccessible()
{
    // The static's initialiser runs once, even with several threads. The comma gives it a value,
    // as installFactory returns none.
    static const bool installed = (QAccessible::installFactory(&TextViewAccessible::Create), true);
    (void)installed;
}

// Builds, on first use, the table behind all the offset mapping: the UTF-16 offset at which each
// line starts, then the total. A filled table is taken as current, so a change of the text or its
// lines has to empty it. With "ab\r\ncd" it holds 0, 4 and 6, as a break counts one unit per byte.
void TextView::EnsureOffsets() const
{
    if (!m_lineOffsets.empty())
        return;
    m_lineOffsets.reserve(m_lines.size() + 1);
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        // The sum runs in 64 bits and each entry is capped, so a huge text gives repeated entries
        // instead of wrapped ones. The table stays sorted, which the binary search in ByteOfOffset
        // needs.
        m_lineOffsets.push_back(std::uint32_t(std::min<std::uint64_t>(offset, kMaxIndexed)));
        offset += LineUnits(i) + (LineNext(i) - LineEnd(i));
    }
    m_lineOffsets.push_back(std::uint32_t(std::min<std::uint64_t>(offset, kMaxIndexed)));
}

std::size_t TextView::CharacterCount() const
{
    EnsureOffsets();
    return m_lineOffsets.back();
}

std::size_t TextView::ByteOfOffset(std::size_t offset) const
{
    EnsureOffsets();
    offset = std::min<std::size_t>(offset, m_lineOffsets.back());
    const std::size_t line =
        std::size_t(std::upper_bound(m_lineOffsets.begin(), m_lineOffsets.end() - 1, offset) - m_lineOffsets.begin()) -
        1;
    const std::size_t unit = offset - m_lineOffsets[line];
    // Locate can stop short of unit inside a line break. In "ab\r\ncd" offset 3 is found as byte
    // 2, unit 2, and the missing unit adds one byte.
    const Pos pos = Locate(line, unit);
    // Past the last character: the line's end, one unit per byte.
    return std::min(pos.byte + (unit > pos.unit ? unit - pos.unit : 0), LineNext(line));
}

std::size_t TextView::OffsetOfByte(std::size_t byte) const
{
    EnsureOffsets();
    byte = std::min(byte, m_text.size());
    const std::size_t line = LineOf(byte);
    const std::size_t end = LineEnd(line);
    // UnitOf sees no byte past the line's text; bytes within the break are added one by one. In
    // "ab\r\n" byte 3 gives 2 + 1 = 3.
    const std::size_t units = UnitOf(line, std::min(byte, end)) + (byte > end ? byte - end : 0);
    return m_lineOffsets[line] + units;
}

// To be called after the anchor and cursor have changed, with their former values, since the new
// ones are read from the members.
void TextView::AnnounceSelection(std::size_t oldAnchor, std::size_t oldCursor) const
{
    // Leaving before any mapping spares the building of the line table when no screen reader
    // listens.
    if (!QAccessible::isActive())
        return;
    const auto offset = [this](std::size_t byte) { return int(std::min(OffsetOfByte(byte), kIntMax)); };
    auto* self = const_cast<TextView*>(this);
    const int cursor = offset(m_cursor);
    const std::size_t from = std::min(m_anchor, m_cursor);
    const std::size_t to = std::max(m_anchor, m_cursor);
    const bool had = oldAnchor != oldCursor;
    // A bare caret's move is no selection change, nor is a swap of anchor and cursor over the same
    // range; both send only the caret event below. A selection that is dropped is told as an empty
    // one at the caret.
    if ((had || HasSelection()) && (std::min(oldAnchor, oldCursor) != from || std::max(oldAnchor, oldCursor) != to)) {
        QAccessibleTextSelectionEvent selection(self, HasSelection() ? offset(from) : cursor,
                                                HasSelection() ? offset(to) : cursor);
        selection.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&selection);
    }
    if (oldCursor != m_cursor) {
        QAccessibleTextCursorEvent moved(self, cursor);
        QAccessible::updateAccessibility(&moved);
    }
}

// The new text must already be in place, while removed is the old text's length in UTF-16 units,
// which the caller has to take before replacing it.
void TextView::AnnounceText(std::size_t removed)
{
    // Each event tells the true lengths and the new text itself (the removed one as spaces, as the toolkit's own
    // boxes do), so that a client that keeps a copy of the text stays exact; a change of more than kEventUnits goes
    // in several events, removals first, so that none grows with the text.
    const std::size_t count = std::min(CharacterCount(), kIntMax);
    removed = std::min(removed, kIntMax);
    const QString spaces(qsizetype(std::min(removed, kEventUnits)), QLatin1Char(' '));
    // A replacement that fits goes as one update. An empty old or new text takes the loops below,
    // where the empty side sends nothing.
    if (removed > 0 && count > 0 && removed <= kEventUnits && count <= kEventUnits) {
        QAccessibleTextUpdateEvent event(this, 0, spaces, Decoded(0, m_text.size()));
        event.setCursorPosition(0);
        QAccessible::updateAccessibility(&event);
        return;
    }
    // Each removal starts at offset 0 because the rest has moved down after the one before.
    // 150,000 units go as 65,536, 65,536 and 18,928.
    for (std::size_t left = removed; left > 0;) {
        const std::size_t units = std::min(left, kEventUnits);
        QAccessibleTextRemoveEvent event(this, 0, units == kEventUnits ? spaces : spaces.left(qsizetype(units)));
        event.setCursorPosition(0);
        QAccessible::updateAccessibility(&event);
        left -= units;
    }
    for (std::size_t offset = 0, byte = 0; offset < count;) {
        // Pieces end at a character's start: one may be a unit longer, never splitting a surrogate pair.
        const std::size_t next = ByteOfOffset(offset + kEventUnits);
        QAccessibleTextInsertEvent event(this, int(offset), Decoded(byte, next));
        event.setCursorPosition(0);
        QAccessible::updateAccessibility(&event);
        // Advances by the length really sent, not by kEventUnits, so the next event's offset
        // matches what the client already holds.
        offset += std::size_t(event.textInserted().size());
        byte = next;
    }
}

} // namespace tessarin::ui
