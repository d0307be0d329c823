// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/ReportListModel.h"

#include <algorithm>
#include <numeric>

namespace tessarin::ui {

namespace {

/** The length of the longest start of text of at most maxBytes that does not split a UTF-8 sequence. */
std::size_t Utf8PrefixLength(const std::string& text, std::size_t maxBytes)
{
    // A text that fits is returned whole, which also ensures that text[maxBytes] exists for the
    // loop below.
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t length = maxBytes;
    // text[length] is the first byte left out. While it is a continuation byte the cut lies inside
    // a character, so it moves back to that character's lead byte. With maxBytes 1024 and a
    // three-byte character at bytes 1023 to 1025, text[1024] continues it and text[1023] starts
    // it, so 1023 bytes are kept.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

} // namespace

ReportListModel::Cell ReportListModel::Cell::FromQString(const QString& text)
{
    // Three UTF-8 bytes at most per UTF-16 unit: a text this short cannot be long.
    if (std::size_t(text.size()) * 3 <= kMaxShownBytes)
        return Cell{text, {}, false};
    // From 342 units on (342 * 3 = 1026) the real UTF-8 length decides: 1000 ASCII letters come
    // back as a short cell, 1000 three-byte characters as a long one.
    return FromUtf8(text.toStdString());
}

ReportListModel::Cell ReportListModel::Cell::FromUtf8(std::string text)
{
    if (text.size() <= kMaxShownBytes)
        return Cell{QString::fromStdString(text), {}, false};
    Cell cell;
    // The limit applies to the prefix alone; the ellipsis adds three more bytes of UTF-8, so shown
    // can reach 1027.
    const std::size_t shown = Utf8PrefixLength(text, kMaxShownBytes);
    cell.shown = QString::fromUtf8(text.data(), qsizetype(shown)) + QChar(0x2026);
    // Moved only now, because the prefix above is read from text's own buffer.
    cell.whole = std::move(text);
    cell.isLong = true;
    return cell;
}

bool ReportListModel::Cell::Equals(const Cell& other) const
{
    // Two long texts with the same first 1024 bytes look alike in the list but still differ, so
    // long cells are compared by whole. For short cells whole is empty and shown is the full text.
    return isLong == other.isLong && (isLong ? whole == other.whole : shown == other.shown);
}

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return std::size_t(index.column()) < row.cells.size() ? row.cells[std::size_t(index.column())].shown
                                                              : QString();
    case Qt::CheckStateRole:
        if (m_checkable && index.column() == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // The callback turns a cell down by returning an invalid colour; the empty QVariant then
        // leaves the view its own. The text colour works the same way, and so does an empty
        // tooltip.
        if (m_back) {
            const QColor c = m_back(index.row(), index.column());
            if (c.isValid())
                return c;
        }
        return {};
    case Qt::ForegroundRole:
        if (m_text) {
            const QColor c = m_text(index.row(), index.column());
            if (c.isValid())
                return c;
        }
        return {};
    case Qt::ToolTipRole:
        if (m_toolTip) {
            const QString tip = m_toolTip(index.row(), index.column());
            if (!tip.isEmpty())
                return tip;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[std::size_t(index.column())].alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool ReportListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Check boxes exist in column 0 only, and nothing else can be edited through the view. An
    // invalid index has column -1 and so fails here too.
    if (role != Qt::CheckStateRole || !m_checkable || index.column() != 0 || index.row() >= rowCount())
        return false;
    // The view's toggles take the same path as the program's, so both emit CheckChanged. A
    // partially checked value counts as unchecked.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[std::size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[std::size_t(section)].alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // This flag lets the view's delegate toggle the box by calling setData; the check state from
    // data alone would only draw it.
    if (m_checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

int ReportListModel::InsertColumn(int position, const QString& title, Qt::Alignment alignment)
{
    // A negative position means the front and one past the count means the end, so callers must go
    // on with the returned index, not the one they passed.
    position = std::clamp(position, 0, columnCount());
    beginInsertColumns({}, position, position);
    m_columns.insert(m_columns.begin() + position, Column{title, alignment});
    // Existing rows get an empty cell at the same place, which keeps their texts under the right
    // titles.
    for (Row& row : m_rows)
        if (std::size_t(position) <= row.cells.size())
            row.cells.insert(row.cells.begin() + position, Cell());
    endInsertColumns();
    return position;
}

QString ReportListModel::ColumnTitle(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[std::size_t(column)].title : QString();
}

void ReportListModel::SetColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= columnCount())
        return;
    m_columns[std::size_t(column)].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int ReportListModel::InsertRow(int position, const std::vector<QString>& texts, std::uintptr_t param)
{
    std::vector<Cell> cells;
    cells.reserve(texts.size());
    for (const QString& text : texts)
        cells.push_back(Cell::FromQString(text));
    return InsertCells(position, std::move(cells), param);
}

int ReportListModel::InsertRowUtf8(int position, std::vector<std::string> texts, std::uintptr_t param)
{
    std::vector<Cell> cells;
    cells.reserve(texts.size());
    for (std::string& text : texts)
        cells.push_back(Cell::FromUtf8(std::move(text)));
    return InsertCells(position, std::move(cells), param);
}

int ReportListModel::InsertCells(int position, std::vector<Cell> cells, std::uintptr_t param)
{
    position = std::clamp(position, 0, rowCount());
    beginInsertRows({}, position, position);
    Row row;
    row.cells = std::move(cells);
    // Each row holds at least one cell per column. Surplus texts are kept too: the view does not
    // show them, but FindCell reaches them.
    row.cells.resize(std::max<std::size_t>(row.cells.size(), m_columns.size()));
    row.param = param;
    m_rows.insert(m_rows.begin() + position, std::move(row));
    endInsertRows();
    return position;
}

void ReportListModel::DeleteAllRows()
{
    // A reset makes selection models drop their selection without signalling it, so the deleted
    // rows are not reported as deselected. The columns stay.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool ReportListModel::SetCellText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    return SetCell(row, column, Cell::FromQString(text));
}

bool ReportListModel::SetCellTextUtf8(int row, int column, std::string text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    return SetCell(row, column, Cell::FromUtf8(std::move(text)));
}

bool ReportListModel::SetCell(int row, int column, Cell cell)
{
    // Both callers have checked row and column against the model's counts.
    auto& cells = m_rows[std::size_t(row)].cells;
    if (std::size_t(column) >= cells.size())
        cells.resize(std::size_t(column) + 1);
    // An unchanged text is a success, but it emits nothing, so rewriting a list with the same
    // values causes no repaint.
    if (cells[std::size_t(column)].Equals(cell))
        return true;
    cells[std::size_t(column)] = std::move(cell);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
    return true;
}

const ReportListModel::Cell* ReportListModel::FindCell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return nullptr;
    const auto& cells = m_rows[std::size_t(row)].cells;
    // The column is tested against the row's own cells, not the column count. The pointer holds
    // only until the rows or their cells change.
    return std::size_t(column) < cells.size() ? &cells[std::size_t(column)] : nullptr;
}

QString ReportListModel::CellText(int row, int column) const
{
    const Cell* cell = FindCell(row, column);
    if (!cell)
        return {};
    return cell->isLong ? QString::fromStdString(cell->whole) : cell->shown;
}

std::string ReportListModel::CellTextUtf8(int row, int column) const
{
    const Cell* cell = FindCell(row, column);
    if (!cell)
        return {};
    return cell->isLong ? cell->whole : cell->shown.toStdString();
}

std::uintptr_t ReportListModel::Param(int row) const
{
    // A row out of range gives 0, which looks the same as a stored parameter of 0.
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].param : 0;
}

bool ReportListModel::SetParam(int row, std::uintptr_t param)
{
    if (row < 0 || row >= rowCount())
        return false;
    m_rows[std::size_t(row)].param = param;
    return true;
}

void ReportListModel::SetCheckable(bool checkable)
{
    if (m_checkable == checkable)
        return;
    // The rows keep their check states while the boxes are off, so turning them on again shows the
    // earlier ticks.
    m_checkable = checkable;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

bool ReportListModel::Checked(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[std::size_t(row)].checked;
}

void ReportListModel::SetChecked(int row, bool checked)
{
    // An unchanged state emits nothing, so a CheckChanged handler that sets the same state again
    // does not start a loop.
    if (row < 0 || row >= rowCount() || m_rows[std::size_t(row)].checked == checked)
        return;
    m_rows[std::size_t(row)].checked = checked;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
    emit CheckChanged(row, checked);
}

void ReportListModel::SortRows(const std::function<int(std::uintptr_t, std::uintptr_t)>& cmp)
{
    // Must come before any row moves: on this signal selection models save their selection as
    // persistent indexes, which are remapped at the end.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // A bottom-up merge sort: stable, and it stays within bounds even when a comparison is inconsistent.
    std::vector<int> order(m_rows.size());
    // order[i] is the old number of the row that belongs at position i. Only these numbers are
    // sorted, since the comparison reads m_rows, which has to stay in place until the sort is
    // done.
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> scratch(order.size());
    const auto less = [&](int a, int b) { return cmp(m_rows[std::size_t(a)].param, m_rows[std::size_t(b)].param) < 0; };
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        // Each pass merges neighbouring sorted runs of width rows. Five rows take the widths 1, 2
        // and 4; at width 2 the run from lo 4 gets mid 5 and hi 5, so it has no partner and is
        // copied as it is.
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, order.size());
            const std::size_t hi = std::min(lo + 2 * width, order.size());
            // The right run's row goes first only if it is strictly less. On a tie the left one is
            // taken, which keeps equal rows in their earlier order.
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                scratch[k++] = less(order[j], order[i]) ? order[j++] : order[i++];
            while (i < mid)
                scratch[k++] = order[i++];
            while (j < hi)
                scratch[k++] = order[j++];
        }
        // scratch now holds the longer runs and becomes the next pass's input.
        order.swap(scratch);
    }
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    // The inverse of order, from old row to new. Parameters 30, 10, 20 give order {1, 2, 0} and
    // newRowOf {2, 0, 1}: the first row ends up last.
    std::vector<int> newRowOf(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[std::size_t(order[i])]));
        newRowOf[std::size_t(order[i])] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);
    // Selections and the current row follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << index(newRowOf[std::size_t(i.row())], i.column());
    // Both lists must match entry by entry, and the change has to be made before layoutChanged,
    // when selection models and views read their indexes again.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace tessarin::ui
