// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessarin::ui {

namespace {

constexpr std::size_t kMaxIndexed = std::numeric_limits<std::uint32_t>::max();

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/** UTF-16 units of UTF-8 bytes [begin, end), counting at most limit. */
int Utf16Units(const char* begin, const char* end, int limit)
{
    int units = 0;
    for (const char* p = begin; p < end && units < limit; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return std::min(units, limit);
}

/** The byte length of the UTF-8 text whose first units UTF-16 units are given. */
std::size_t Utf8BytesOf(const char* begin, const char* end, int units)
{
    const char* p = begin;
    while (p < end && units > 0) {
        const auto c = static_cast<unsigned char>(*p);
        units -= c >= 0xF0 ? 2 : 1;
        ++p;
        while (p < end && IsContinuation(*p))
            ++p;
    }
    return std::size_t(p - begin);
}

} // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setBackgroundRole(QPalette::Base);
    m_lines.push_back(0);
}

TextView::~TextView() = default;

void TextView::SetText(std::string text)
{
    m_text = std::move(text);
    m_lines.clear();
    m_lines.push_back(0);
    const std::size_t indexed = std::min(m_text.size(), kMaxIndexed);
    for (const char* p = m_text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', indexed - std::size_t(p - m_text.data())))) != nullptr;) {
        ++p;
        if (std::size_t(p - m_text.data()) >= indexed)
            break;
        m_lines.push_back(std::uint32_t(p - m_text.data()));
    }
    m_lines.shrink_to_fit();
    m_anchor = m_cursor = 0;
    m_dragging = false;
    m_usedKnown = false;
    m_longest = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (LineEnd(i) - LineStart(i) > LineEnd(m_longest) - LineStart(m_longest))
            m_longest = i;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    Measure();
    emit textChanged();
}

void TextView::Measure()
{
    // The longest line in bytes gives the scroll width until wider rows are drawn.
    m_widest = QFontMetrics(font()).horizontalAdvance(LineString(m_longest));
    ComputeWrapRows();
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
    return m_text.capacity() + m_lines.capacity() * sizeof(m_lines[0]) + m_rowStart.capacity() * sizeof(m_rowStart[0]);
}

void TextView::SetWrap(bool wrap)
{
    if (m_wrap == wrap)
        return;
    m_wrap = wrap;
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ComputeWrapRows();
    UpdateScrollBars();
    viewport()->update();
}

std::size_t TextView::LineEnd(std::size_t line) const
{
    std::size_t end = line + 1 < m_lines.size() ? m_lines[line + 1] : m_text.size();
    if (end > LineStart(line) && m_text[end - 1] == '\n')
        --end;
    if (end > LineStart(line) && m_text[end - 1] == '\r')
        --end;
    return end;
}

QString TextView::LineString(std::size_t line) const
{
    const std::size_t start = LineStart(line);
    const std::size_t bytes = std::min(LineEnd(line) - start, std::size_t(kShownLineUnits) * 3);
    QString s = QString::fromUtf8(m_text.data() + start, qsizetype(bytes));
    if (s.size() > kShownLineUnits)
        s.truncate(kShownLineUnits);
    return s;
}

int TextView::UnitsPerRow() const
{
    return m_wrap ? std::max(1, m_unitsPerRow) : kShownLineUnits;
}

int TextView::FittingUnits() const
{
    // At the widest character the text uses no row runs past the edge; beyond ASCII, at the widest ASCII one.
    if (!m_usedKnown) {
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
    return std::max(1, (viewport()->width() - 2 * Margin()) / widest);
}

void TextView::ComputeWrapRows()
{
    m_rowStart.clear();
    if (!m_wrap) {
        m_rowStart.shrink_to_fit();
        return;
    }
    m_unitsPerRow = FittingUnits();
    m_rowStart.reserve(m_lines.size());
    std::uint64_t row = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        m_rowStart.push_back(std::uint32_t(std::min<std::uint64_t>(row, kMaxIndexed)));
        const int units = Utf16Units(m_text.data() + LineStart(i), m_text.data() + LineEnd(i), kShownLineUnits);
        row += std::max(1, (units + m_unitsPerRow - 1) / m_unitsPerRow);
    }
    m_rowStart.push_back(std::uint32_t(std::min<std::uint64_t>(row, kMaxIndexed)));
}

std::size_t TextView::RowCount() const
{
    return m_wrap ? m_rowStart.back() : m_lines.size();
}

TextView::Row TextView::RowAt(std::size_t row) const
{
    if (!m_wrap)
        return {std::min(row, m_lines.size() - 1), 0};
    auto it = std::upper_bound(m_rowStart.begin(), m_rowStart.end() - 1, std::uint32_t(row));
    const std::size_t line = std::size_t(it - m_rowStart.begin()) - 1;
    return {line, int(row - m_rowStart[line]) * UnitsPerRow()};
}

QString TextView::RowString(const Row& row, const QString& line) const
{
    return line.mid(row.start, UnitsPerRow());
}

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
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

void TextView::UpdateScrollBars()
{
    const int rowHeight = RowHeight();
    const int visible = std::max(1, (viewport()->height() - 2 * Margin()) / rowHeight);
    const std::size_t rows = RowCount();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, int(std::min<std::size_t>(rows > std::size_t(visible) ? rows - visible : 0,
                                             std::numeric_limits<int>::max())));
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
    if (m_wrap) {
        if (FittingUnits() != m_unitsPerRow)
            ComputeWrapRows();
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
    const std::size_t selStart = std::min(m_anchor, m_cursor);
    const std::size_t selEnd = std::max(m_anchor, m_cursor);
    painter.setPen(pal.color(QPalette::Text));

    std::size_t cachedLine = std::numeric_limits<std::size_t>::max();
    QString line;
    int widest = m_widest;
    for (std::size_t r = first, y = Margin(); r < rows && int(y) < viewport()->height(); ++r, y += rowHeight) {
        const Row row = RowAt(r);
        if (row.line != cachedLine) {
            line = LineString(row.line);
            cachedLine = row.line;
        }
        QTextLayout layout(RowString(row, line));
        LayOut(layout);
        QList<QTextLayout::FormatRange> ranges;
        if (selStart != selEnd) {
            // The selection within this row, in units of the row.
            const std::size_t lineStart = LineStart(row.line);
            const char* text = m_text.data() + lineStart;
            const std::size_t rowBegin = lineStart + Utf8BytesOf(text, m_text.data() + LineEnd(row.line), row.start);
            const std::size_t rowEnd =
                lineStart + Utf8BytesOf(text, m_text.data() + LineEnd(row.line), row.start + int(layout.text().size()));
            const std::size_t from = std::max(selStart, rowBegin);
            const bool lineEndSelected = selEnd > LineEnd(row.line) && selStart <= LineEnd(row.line) &&
                                         row.start + layout.text().size() >= line.size();
            if (from < std::min(selEnd, rowEnd) || lineEndSelected) {
                const int a = Utf16Units(m_text.data() + rowBegin, m_text.data() + from, kShownLineUnits);
                const int b =
                    Utf16Units(m_text.data() + rowBegin, m_text.data() + std::min(selEnd, rowEnd), kShownLineUnits);
                if (b > a)
                    ranges.push_back({a, b - a, selected});
                if (lineEndSelected) {
                    // A selected line end shows as a space's width of highlight.
                    const qreal end = layout.lineAt(0).naturalTextWidth();
                    painter.fillRect(QRectF(x + end, qreal(y), QFontMetrics(font()).horizontalAdvance(' '), rowHeight),
                                     selected.background());
                }
            }
        }
        layout.draw(&painter, QPointF(x, qreal(y)), ranges);
        widest =
            std::max(widest, int(layout.lineAt(0).naturalTextWidth()) + QFontMetrics(font()).horizontalAdvance(' '));
    }
    if (widest != m_widest && !m_wrap) {
        m_widest = widest;
        UpdateScrollBars();
    }
}

std::size_t TextView::OffsetAt(const QPoint& point) const
{
    const int rowHeight = RowHeight();
    const std::int64_t fromTop =
        std::int64_t(verticalScrollBar()->value()) + (point.y() < Margin() ? -1 : (point.y() - Margin()) / rowHeight);
    if (fromTop < 0)
        return 0;
    if (std::size_t(fromTop) >= RowCount())
        return m_text.size();
    const Row row = RowAt(std::size_t(fromTop));
    const QString line = LineString(row.line);
    QTextLayout layout(RowString(row, line));
    LayOut(layout);
    const int x = point.x() - Margin() + horizontalScrollBar()->value();
    const int unit = layout.lineAt(0).xToCursor(x);
    const char* text = m_text.data() + LineStart(row.line);
    return LineStart(row.line) + Utf8BytesOf(text, m_text.data() + LineEnd(row.line), row.start + unit);
}

void TextView::MoveCursorTo(std::size_t offset, bool keepAnchor)
{
    m_cursor = offset;
    if (!keepAnchor)
        m_anchor = offset;
    viewport()->update();
}

std::string TextView::SelectedText() const
{
    const std::size_t from = std::min(m_anchor, m_cursor);
    return m_text.substr(from, std::max(m_anchor, m_cursor) - from);
}

void TextView::SelectAll()
{
    m_anchor = 0;
    m_cursor = m_text.size();
    viewport()->update();
}

void TextView::ClearSelection()
{
    m_anchor = m_cursor;
    viewport()->update();
}

void TextView::Copy() const
{
    if (HasSelection())
        QApplication::clipboard()->setText(QString::fromStdString(SelectedText()));
}

bool TextView::event(QEvent* event)
{
    // A window's own shortcuts must not take the keys this box answers.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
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
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_PageUp:
        v->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case Qt::Key_PageDown:
        v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Home:
        (ctrl ? v : h)->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    case Qt::Key_End:
        (ctrl ? v : h)->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    MoveCursorTo(OffsetAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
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
    MoveCursorTo(OffsetAt(p), true);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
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
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace tessarin::ui
