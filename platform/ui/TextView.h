// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only multi-line text box that holds its text once, as UTF-8, and draws only the rows in view.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QTextLayout;

namespace tessarin::ui {

class TextViewAccessible;

/**
 * The read-only result boxes show texts of tens of megabytes; a text document costs several times the text
 * and a fraction of a second per hundred thousand lines. This view keeps the text as given plus one offset per
 * line, and converts and lays out only the rows it paints. Lines end with "\n" or "\r\n". Bytes that are not
 * UTF-8 show as U+FFFD, one per maximal ill-formed part, the same for drawing, hit testing, copying and the
 * accessible text. A caret, shown while the box has the focus, goes where a click puts it and where the keys move it
 * (arrows, Home and End, Page Up and Page Down, with Ctrl by word and to the text's ends; Shift extends the
 * selection), and the view scrolls to keep it in sight. Selection is by character, by mouse (press, drag,
 * shift+click, double-click for a word, triple-click for a line), by keys or Select All; Copy puts it on the
 * clipboard, a mouse selection also on the PRIMARY selection. Without wrapping a line scrolls sideways and a line
 * longer than kRowUnits goes on in the next rows; with wrapping a line is cut into rows of a fixed number of
 * characters, as many as fit the width at the widest character the text uses (at the widest ASCII one when it has
 * others). Screen readers read it through an accessible text interface that maps offsets line by line, and are told of
 * each change of the text, the caret and the selection.
 */
class TextView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    /**
     * The UTF-16 units of one unwrapped row: a longer line goes on in the next rows. Each row in view is laid
     * out whole, so a screen of rows of a line of megabytes stays quick to draw.
     */
    static constexpr int kRowUnits = 1024;

    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    /** Replaces the text in O(size): no object per line. Selection and scrolling start over. */
    void SetText(std::string text);
    const std::string& Text() const { return m_text; }
    /** Bytes the view holds for its text: the text, the line index and what it keeps to find rows and offsets. */
    std::size_t HeldBytes() const;

    void SetWrap(bool wrap);
    bool Wrap() const { return m_wrap; }
    bool isReadOnly() const { return true; }

    std::size_t LineCount() const { return m_lines.size(); }
    bool HasSelection() const { return m_anchor != m_cursor; }
    /** The selected part of the text as set (its line ends as given). */
    std::string SelectedText() const;
    void SelectAll();
    void ClearSelection();
    /** Puts the selection on the clipboard; nothing when nothing is selected. */
    void Copy() const;

signals:
    void textChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TextViewAccessible;

    /** Lines start at 32-bit offsets: lines past this byte are not indexed. */
    static constexpr std::size_t kMaxIndexed = std::numeric_limits<std::uint32_t>::max();
    /** The toolkit counts rows and offsets in int. */
    static constexpr std::size_t kIntMax = std::size_t(std::numeric_limits<int>::max());

    /** One drawn row: part of a line, the characters that start at UTF-16 units [start, start + UnitsPerRow()). */
    struct Row
    {
        std::size_t line = 0;
        std::size_t start = 0;
    };
    /** A row's text as drawn and the bytes [begin, end) it comes from. */
    struct RowText
    {
        QString text;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    /** A character's start: its UTF-16 unit within its line and its byte in the text. */
    struct Pos
    {
        std::size_t unit = 0;
        std::size_t byte = 0;
    };
    /** A long line's known character starts, relative to the line, every few thousand units. */
    struct Mark
    {
        std::uint32_t unit = 0;
        std::uint32_t byte = 0;
    };

    std::size_t RowCount() const;
    Row RowAt(std::size_t row) const;
    /** The row that shows the character starting at byte. */
    std::size_t RowOf(std::size_t byte) const;
    RowText TextOfRow(const Row& row) const;
    std::size_t LineStart(std::size_t line) const { return m_lines[line]; }
    /** The line's end, before its "\r\n" or "\n". */
    std::size_t LineEnd(std::size_t line) const;
    /** The start of the next line, or the end of the text. */
    std::size_t LineNext(std::size_t line) const;
    std::size_t LineOf(std::size_t byte) const;
    /** The first character of the line that starts at or after unit (the line's end past its last one). */
    Pos Locate(std::size_t line, std::size_t unit) const;
    /** The UTF-16 units of the line's characters that start before byte. */
    std::size_t UnitOf(std::size_t line, std::size_t byte) const;
    std::size_t LineUnits(std::size_t line) const;
    const std::vector<Mark>& Marks(std::size_t line) const;
    /** The end of the character that starts at byte, decoded as drawn. */
    std::size_t CharacterEnd(std::size_t byte) const;
    /** The UTF-16 units of the characters that start in [from, to). */
    std::size_t UnitsBetween(std::size_t from, std::size_t to) const;
    /** The bytes [from, to) as drawn. */
    QString Decoded(std::size_t from, std::size_t to) const;
    /**
     * The word (or sentence) around the character at byte, as bytes [first, second): from the last boundary that
     * starts or ends one (QTextBoundaryFinder's items) to the next, within the line; the gap between two words is a
     * segment too. Found on windows of the line, however long the word.
     */
    std::pair<std::size_t, std::size_t> SegmentAt(std::size_t byte, int boundaryType) const;
    std::size_t SegmentStart(std::size_t line, std::size_t byte, int boundaryType) const;
    std::size_t SegmentEnd(std::size_t line, std::size_t byte, int boundaryType) const;
    void LayOut(QTextLayout& layout) const;
    int RowHeight() const;
    int Margin() const { return 4; }
    /** The byte offset in the text under a point of the viewport; onCharacter: of the character under it. */
    std::size_t OffsetAt(const QPoint& point, bool onCharacter = false) const;
    void Select(std::size_t anchor, std::size_t cursor);
    void MoveCursorTo(std::size_t offset, bool keepAnchor);
    // Where the caret keys go: the character before or after, a line end counting as one; the start of the word
    // before or after; the row rows away at the caret's column.
    std::size_t PreviousPosition(std::size_t byte) const;
    std::size_t NextPosition(std::size_t byte) const;
    std::size_t PreviousWordStart(std::size_t byte) const;
    std::size_t NextWordStart(std::size_t byte) const;
    std::size_t RowsAway(std::ptrdiff_t rows);
    /** The caret's x in its row, from the row's start. */
    int CaretX() const;
    /** Scrolls so that the caret is in view. */
    void ShowCaret();
    /** Offers a mouse selection as the PRIMARY selection. */
    void OfferSelection() const;
    void UpdateScrollBars();
    /** Sizes that follow the text and the font: the scroll width and the rows. */
    void Measure();
    void ComputeRows();
    int UnitsPerRow() const;
    /** With wrapping: the characters per row, as many as fit the width at the widest character used. */
    int FittingUnits() const;

    // For screen readers (TextViewAccessible.cpp): offsets are UTF-16 units of the whole text as drawn, line ends
    // included.
    void EnsureOffsets() const;
    std::size_t CharacterCount() const;
    std::size_t ByteOfOffset(std::size_t offset) const;
    std::size_t OffsetOfByte(std::size_t byte) const;
    /** Tells screen readers that a text of removed units was replaced by the present one. */
    void AnnounceText(std::size_t removed);
    /** Tells screen readers of a moved caret and a changed selection. */
    void AnnounceSelection(std::size_t oldAnchor, std::size_t oldCursor) const;

    std::string m_text;
    std::vector<std::uint32_t> m_lines;    // start offsets of the lines
    std::vector<std::uint32_t> m_rowStart; // with wrapping or a line over kRowUnits: the first row of each line
    bool m_wrap = false;
    int m_unitsPerRow = 0;
    int m_widest = 0;          // widest row drawn or measured, in pixels
    std::size_t m_longest = 0; // the line with the most bytes
    // With wrapping: the bytes the text uses, found once per text.
    mutable std::array<bool, 256> m_used{};
    mutable bool m_nonAscii = false;
    mutable bool m_usedKnown = false;
    mutable std::unordered_map<std::size_t, std::vector<Mark>> m_marks;
    // Made on the first accessible query: the offset of each line's start, then the character count.
    mutable std::vector<std::uint32_t> m_lineOffsets;
    std::size_t m_anchor = 0;
    std::size_t m_cursor = 0;
    int m_caretX = -1; // the column kept while Up, Down, Page Up and Page Down move the caret; -1: none yet
    bool m_dragging = false;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};

} // namespace tessarin::ui
