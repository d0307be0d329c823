// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a report list: cell texts, one item parameter and a check state per row.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin::ui {

/**
 * A table model changed only on the GUI thread (workers go through the dispatcher).
 *
 * A cell longer than kMaxShownBytes of UTF-8 keeps its whole text as UTF-8 and shows only a prefix ending in
 * "…": laying out megabytes of text in every paint would hold the GUI thread for seconds, and a QString copy
 * would double the memory. CellText and CellTextUtf8 still give the whole text.
 */
class ReportListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using ColorFn = std::function<QColor(int row, int column)>;

    explicit ReportListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /** The UTF-8 length above which a cell shows only a prefix (cut at a character) and an ellipsis. */
    static constexpr std::size_t kMaxShownBytes = 1024;

    int InsertColumn(int position, const QString& title, Qt::Alignment alignment = Qt::AlignLeft);
    QString ColumnTitle(int column) const;
    void SetColumnTitle(int column, const QString& title);

    /** Inserts a row (position clamped to the row count) and returns its index. */
    int InsertRow(int position, const std::vector<QString>& texts, std::uintptr_t param);
    /** As InsertRow, with UTF-8 texts. */
    int InsertRowUtf8(int position, std::vector<std::string> texts, std::uintptr_t param);
    void DeleteAllRows();
    bool SetCellText(int row, int column, const QString& text);
    /** As SetCellText, taking UTF-8 without a converted copy of a long text. */
    bool SetCellTextUtf8(int row, int column, std::string text);
    /** The whole text; for a long cell this converts all of it, so prefer CellTextUtf8 there. */
    QString CellText(int row, int column) const;
    /** The whole text as UTF-8. */
    std::string CellTextUtf8(int row, int column) const;
    std::uintptr_t Param(int row) const;
    bool SetParam(int row, std::uintptr_t param);

    void SetCheckable(bool checkable);
    bool Checkable() const { return m_checkable; }
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);

    /** Orders the rows by cmp(param1, param2) < 0 (a stable sort); selections follow their rows. */
    void SortRows(const std::function<int(std::uintptr_t, std::uintptr_t)>& cmp);

    void SetBackColorFn(ColorFn fn) { m_back = std::move(fn); }
    void SetTextColorFn(ColorFn fn) { m_text = std::move(fn); }
    /** The tooltip text of a row, or empty; asked only while tooltips are wanted. */
    void SetToolTipFn(std::function<QString(int row, int column)> fn) { m_toolTip = std::move(fn); }

signals:
    /** A row's check box was toggled (by the user or SetChecked). */
    void CheckChanged(int row, bool checked);

private:
    struct Cell
    {
        QString shown;     ///< the whole text, or a long text's prefix and an ellipsis
        std::string whole; ///< a long text (UTF-8); empty for a short one
        bool isLong = false;

        static Cell FromQString(const QString& text);
        static Cell FromUtf8(std::string text);
        bool Equals(const Cell& other) const;
    };
    struct Row
    {
        std::vector<Cell> cells;
        std::uintptr_t param = 0;
        bool checked = false;
    };
    struct Column
    {
        QString title;
        Qt::Alignment alignment;
    };

    bool SetCell(int row, int column, Cell cell);
    /** The cell, or null outside the rows and their cells. */
    const Cell* FindCell(int row, int column) const;
    int InsertCells(int position, std::vector<Cell> cells, std::uintptr_t param);

    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    bool m_checkable = false;
    ColorFn m_back;
    ColorFn m_text;
    std::function<QString(int, int)> m_toolTip;
};

} // namespace tessarin::ui
