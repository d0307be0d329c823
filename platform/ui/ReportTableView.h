// SPDX-License-Identifier: GPL-3.0-or-later
// The list control in report mode: a QTableView over a ReportListModel that notifies its dialog.
#pragma once

#include "platform/ui/Messages.h"
#include "platform/ui/ReportListModel.h"

#include <QItemSelection>
#include <QTableView>

#include <vector>

namespace tessarin::ui {

/**
 * Sends NM_CLICK, NM_DBLCLK, NM_RCLICK, LVN_ITEMCHANGED (selection and check state), LVN_KEYDOWN and
 * HDN_ITEMCLICK as ListNotify records to its dialog's handler. A key that the handler answers with non-zero
 * is consumed; others get the table's own handling. GUI thread only.
 */
class ReportTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ReportTableView(QWidget* parent = nullptr);

    ReportListModel* Model() const { return m_model; }

    void SetControlId(int id) { m_id = id; }
    int ControlId() const { return m_id; }

    int InsertColumn(int position, const QString& title, int width, Qt::Alignment alignment = Qt::AlignLeft);
    /** Width in pixels; 0 hides the column (and it cannot be widened by dragging). */
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;

    void SetCheckBoxes(bool on);
    bool HasCheckBoxes() const { return m_model->Checkable(); }
    void SetSingleSelection(bool on);

    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    /** Selects only row, focuses it and scrolls it into view. */
    void SelectOnly(int row);
    std::vector<int> SelectedRows() const;
    int SelectedCount() const;

    /** The row and column at a point of the viewport; -1 when none. */
    void HitTest(QPoint viewportPoint, int& row, int& column, bool& onCheck) const;

    /** Shows the sort arrow on column (ascending or not); -1 removes it. */
    void SetSortArrow(int column, bool ascending);

    /** Notifications stop while false (bulk changes by the program). */
    void SetNotifyItemChanges(bool on) { m_notifyChanges = on; }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::intptr_t Send(ListNotify& notify);
    /** Sends a click notification with what lies under point (viewport coordinates). */
    void SendClick(int code, QPoint point);
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    ReportListModel* m_model;
    int m_id = -1;
    bool m_notifyChanges = true;
    bool m_hadPress = false;
};

} // namespace tessarin::ui
