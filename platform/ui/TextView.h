// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only multi-line text box that holds its text once, as UTF-8, and draws only the lines in view.
#pragma once

#include <QAbstractScrollArea>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QTextLayout;

namespace tessarin::ui {

/**
 * The read-only result boxes show texts of tens of megabytes; a text document costs several times the text
 * and a fraction of a second per hundred thousand lines. This view keeps the text as given plus one offset per
 * line, and converts and lays out only the rows it paints. Lines end with "\n" or "\r\n". Selection is by
 * character within lines, by mouse (press, drag, shift+click) or Select All; Copy puts it on the clipboard.
 * Without wrapping a line scrolls sideways; with wrapping a line is cut into rows of a fixed number of
 * characters, as many as fit the width at the widest character the text uses (at the widest ASCII one when it
 * has others). Only the first kShownLineUnits of a line are drawn.
 */
class TextView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    /** The longest part of one line that is drawn, in UTF-16 units; the rest is still selected and copied. */
    static constexpr int kShownLineUnits = 16 * 1024;

    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    /** Replaces the text in O(size): no object per line. Selection and scrolling start over. */
    void SetText(std::string text);
    const std::string& Text() const { return m_text; }
    /** Bytes the view holds for its text: the text and the line index. */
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
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /** One drawn row: part of a line, as UTF-16 units [start, start + length) of the line's text. */
    struct Row
    {
        std::size_t line = 0;
        int start = 0;
    };

    std::size_t RowCount() const;
    Row RowAt(std::size_t row) const;
    std::size_t LineStart(std::size_t line) const { return m_lines[line]; }
    /** The line's end, before its "\r\n" or "\n". */
    std::size_t LineEnd(std::size_t line) const;
    /** The drawn part of a line. */
    QString LineString(std::size_t line) const;
    /** The row's text and its first unit within its line. */
    QString RowString(const Row& row, const QString& line) const;
    void LayOut(QTextLayout& layout) const;
    int RowHeight() const;
    int Margin() const { return 4; }
    /** The byte offset in the text under a point of the viewport. */
    std::size_t OffsetAt(const QPoint& point) const;
    void MoveCursorTo(std::size_t offset, bool keepAnchor);
    void UpdateScrollBars();
    /** Sizes that follow the text and the font: the scroll width and the wrapped rows. */
    void Measure();
    void ComputeWrapRows();
    int UnitsPerRow() const;
    /** With wrapping: the characters per row, as many as fit the width at the widest character used. */
    int FittingUnits() const;

    std::string m_text;
    std::vector<std::uint32_t> m_lines;    // start offsets of the lines
    std::vector<std::uint32_t> m_rowStart; // with wrapping: the first row of each line
    bool m_wrap = false;
    int m_unitsPerRow = 0;
    int m_widest = 0;          // widest row drawn or measured, in pixels
    std::size_t m_longest = 0; // the line with the most bytes
    // With wrapping: the bytes the text uses, found once per text.
    mutable std::array<bool, 256> m_used{};
    mutable bool m_nonAscii = false;
    mutable bool m_usedKnown = false;
    std::size_t m_anchor = 0;
    std::size_t m_cursor = 0;
    bool m_dragging = false;
};

} // namespace tessarin::ui
