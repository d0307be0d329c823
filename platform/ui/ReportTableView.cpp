// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/ReportTableView.h"

#include "platform/ui/DialogWindow.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <set>

namespace tessarin::ui {

ReportTableView::ReportTableView(QWidget* parent) : QTableView(parent), m_model(new ReportListModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control, as in every list of a dialog; the arrow keys move inside the list.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height is worked out once, from the font the view has now: one line of text and 6
    // pixels. With word wrap off, a row needs no more.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(5);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // setModel created this selection model, so the connection can only be made after it. A later
    // setModel would bring in a new one that is not connected.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReportTableView::OnSelectionChanged);
    connect(m_model, &ReportListModel::CheckChanged, this, [this](int row, bool checked) {
        if (!m_notifyChanges)
            return;
        ListNotify n;
        n.code = LVN_ITEMCHANGED;
        n.row = row;
        n.column = 0;
        // Check changes and selection changes share LVN_ITEMCHANGED. A handler tells them apart by
        // the state bits: here only those of LVIS_STATEIMAGEMASK are set, in OnSelectionChanged
        // only LVIS_SELECTED.
        n.oldState = checked ? LVIS_UNCHECKED : LVIS_CHECKED;
        n.newState = checked ? LVIS_CHECKED : LVIS_UNCHECKED;
        Send(n);
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        ListNotify n;
        n.code = HDN_ITEMCLICK;
        n.column = column;
        Send(n);
    });
}

std::intptr_t ReportTableView::Send(ListNotify& notify)
{
    notify.from = this;
    notify.idFrom = m_id;
    // Without a dialog above the view the notification is dropped and the result is 0, which
    // keyPressEvent takes as "not handled".
    DialogWindow* dialog = DialogWindow::Of(parentWidget());
    return dialog ? dialog->Notify(notify) : 0;
}

int ReportTableView::InsertColumn(int position, const QString& title, int width, Qt::Alignment alignment)
{
    // The model may clamp the position, so the width goes to the column it returns.
    const int column = m_model->InsertColumn(position, title, alignment);
    SetColumnWidth(column, width);
    return column;
}

void ReportTableView::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    // A zero-width column is hidden: it cannot be dragged open.
    if (width <= 0) {
        horizontalHeader()->hideSection(column);
    } else {
        horizontalHeader()->showSection(column);
        setColumnWidth(column, width);
    }
}

int ReportTableView::ColumnWidth(int column) const
{
    // A hidden column reports 0, the same value that hides it in SetColumnWidth, so widths read
    // here can be set again later.
    if (column < 0 || column >= m_model->columnCount() || horizontalHeader()->isSectionHidden(column))
        return 0;
    return columnWidth(column);
}

void ReportTableView::SetCheckBoxes(bool on)
{
    m_model->SetCheckable(on);
}

void ReportTableView::SetSingleSelection(bool on)
{
    setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

bool ReportTableView::IsRowSelected(int row) const
{
    return row >= 0 && row < m_model->rowCount() && selectionModel()->isRowSelected(row, {});
}

void ReportTableView::SetRowSelected(int row, bool selected)
{
    // Without columns a row has no index to select by, even though the model can hold rows.
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    // Changes this one row; the other selected rows and the current row stay as they are.
    selectionModel()->select(m_model->index(row, 0),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
}

void ReportTableView::SelectOnly(int row)
{
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const QModelIndex index = m_model->index(row, 0);
    // Also makes the row current, so the arrow keys go on from it. Clearing and selecting in one
    // call gives a single selection change.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

std::vector<int> ReportTableView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    // The selection model promises no order, so the rows are sorted into ascending order for the
    // callers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ReportTableView::SelectedCount() const
{
    return static_cast<int>(selectionModel()->selectedRows().size());
}

void ReportTableView::HitTest(QPoint viewportPoint, int& row, int& column, bool& onCheck) const
{
    const QModelIndex index = indexAt(viewportPoint);
    row = index.isValid() ? index.row() : -1;
    // Below the last row there is no index, but the column still follows from x; it is -1 to the
    // right of the last column.
    column = index.isValid() ? index.column() : columnAt(viewportPoint.x());
    onCheck = false;
    if (index.isValid() && index.column() == 0 && m_model->Checkable()) {
        const QRect cell = visualRect(index);
        const int box =
            style()->pixelMetric(QStyle::PM_IndicatorWidth) + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        // Only x is tested, so the full height of the row counts as the box. With an indicator of
        // 13 pixels and a margin of 3, box is 19 and the hit area ends 23 pixels from the cell's
        // left edge.
        onCheck = viewportPoint.x() < cell.left() + box + 4;
    }
}

void ReportTableView::SetSortArrow(int column, bool ascending)
{
    if (column < 0) {
        horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ReportTableView::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!m_notifyChanges)
        return;
    // The selection model reports cells, not rows: selecting one row of four columns gives four
    // indexes. The sets reduce them to one notification per row, in ascending order, and are
    // complete before the first handler runs.
    std::set<int> gained;
    std::set<int> lost;
    for (const QModelIndex& i : selected.indexes())
        gained.insert(i.row());
    for (const QModelIndex& i : deselected.indexes())
        if (!selectionModel()->isRowSelected(i.row(), {}))
            lost.insert(i.row());
    // Losses are sent before gains: moving the selection from row 3 to row 5 reports 3 as
    // deselected, then 5 as selected. The selection model already holds the new state during both.
    for (int row : lost) {
        ListNotify n;
        n.code = LVN_ITEMCHANGED;
        n.row = row;
        n.column = 0;
        n.oldState = LVIS_SELECTED;
        n.newState = 0;
        Send(n);
    }
    for (int row : gained) {
        ListNotify n;
        n.code = LVN_ITEMCHANGED;
        n.row = row;
        n.column = 0;
        n.oldState = 0;
        n.newState = LVIS_SELECTED;
        Send(n);
    }
}

QModelIndex ReportTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The table's Home and End go to the first and last column, which a list of whole rows does not show: here
    // they go to the first and last row, as in a list.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    // Only the target of the move is changed. Whether the selection is extended follows from the
    // key event itself, so Shift+End still selects down to the last row.
    return QTableView::moveCursor(action, modifiers);
}

void ReportTableView::keyPressEvent(QKeyEvent* event)
{
    // The menu key is left out because contextMenuEvent reports it; sent here as well, it would
    // arrive twice.
    if (event->key() != Qt::Key_Menu) {
        ListNotify n;
        n.code = LVN_KEYDOWN;
        n.key = event->key();
        n.modifiers = event->modifiers();
        // The dialog sees the key before the table does, and a result other than 0 keeps it from
        // moving or selecting anything.
        if (Send(n)) {
            event->accept();
            return;
        }
    }
    // The check box belongs to the row: Space toggles it from any column that the arrow keys reached.
    const QModelIndex current = currentIndex();
    // In column 0 the key goes on to QTableView, whose delegate toggles the box through setData.
    // The other columns lack the checkable flag, so it is done here.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && m_model->Checkable() &&
        current.isValid() && current.column() != 0) {
        m_model->SetChecked(current.row(), !m_model->Checked(current.row()));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ReportTableView::SendClick(int code, QPoint point)
{
    ListNotify n;
    n.code = code;
    n.point = point;
    HitTest(n.point, n.row, n.column, n.onIcon);
    Send(n);
}

void ReportTableView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    // In a double-click on one cell the second press arrives as a double-click event and does not
    // set this again. The second release therefore sends no further NM_CLICK.
    m_hadPress = event->button() == Qt::LeftButton;
}

void ReportTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_hadPress)
        return;
    // Cleared before the handler runs, since a handler that opens a modal box lets further mouse
    // events in.
    m_hadPress = false;
    // The table has handled the release by now, so the handler finds the selection and check state
    // that the click left behind.
    SendClick(NM_CLICK, event->position().toPoint());
}

void ReportTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    SendClick(NM_DBLCLK, event->position().toPoint());
}

void ReportTableView::contextMenuEvent(QContextMenuEvent* event)
{
    ListNotify n;
    // A keyboard request carries no row or point: both keep their defaults, and the handler has to
    // go by the selection or the current row.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key is a key of the list, as on other desktops.
        n.code = LVN_KEYDOWN;
        n.key = Qt::Key_Menu;
        n.modifiers = event->modifiers();
    } else {
        n.code = NM_RCLICK;
        n.point = event->pos(); // the viewport's coordinates, as for every event of the view
        HitTest(n.point, n.row, n.column, n.onIcon);
    }
    Send(n);
    // Accepted whatever the handler returned, so the request does not travel on to the parent
    // widget.
    event->accept();
}

} // namespace tessarin::ui
