// SPDX-License-Identifier: GPL-3.0-or-later
// A report list over a template's list control: rows with item data, check boxes, colours, sorting, find,
// tooltips, the popup menu "Copy Selected", "Copy All", "Save Selected", "Save All", and export.
#pragma once

#include "framework/ReportExport.h"
#include "framework/ReportListLogic.h"
#include "framework/ui/CIconPopupMenu.h"
#include "framework/ui/IReportListListener.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/Messages.h"

#include <QColor>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::ui {
class ReportTableView;
}

/** A colour as 0x00BBGGRR (red in the low byte). */
using ColorRef = std::uint32_t;
/** The backgrounds of a result that passed (matched, authenticated) and of one that failed, in every list. */
inline constexpr ColorRef kResultSuccessColor = 0x00D3F0C4;
inline constexpr ColorRef kResultFailureColor = 0x00B5B5FF;

/**
 * Every operation runs on the GUI thread; called from a worker it is carried there by the dispatcher (writes
 * are queued, reads wait for their answer), so the model is only ever changed by the GUI thread and sorting
 * and export never race an insertion. Reads hand back copies: no pointer into the model leaves the GUI thread.
 * Copy, save and the popup menu run wholly on the GUI thread too. Calls still queued when the list goes are
 * dropped, and a worker's waiting read then returns its default.
 */
class CReportListView
{
public:
    CReportListView(tessarin::ui::ReportTableView* list, IReportListListener* listener);
    virtual ~CReportListView();
    CReportListView(const CReportListView&) = delete;
    CReportListView& operator=(const CReportListView&) = delete;

    tessarin::ui::ReportTableView* GetListWindow() const { return m_list; }
    CIconPopupMenu& GetPopupMenu() { return m_menu; }

    // Columns (GUI setup).
    int InsertColumn(int column, const std::string& title, int width, Qt::Alignment alignment = Qt::AlignLeft);
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    void SetCheckBoxes(bool on);
    bool HasCheckBoxes() const;

    // Rows.
    /** Appends or inserts a row at position with texts of columnCount columns; the row index or -1. */
    int InsertRow(ReportRowData* record, int columnCount, const std::vector<std::string>& texts, int position,
                  std::uintptr_t value1, std::uint32_t value2);
    void Clear();
    /** Sets a cell; a missing row is inserted first (empty, at that position). Queued from a worker. */
    void SetItemText(int row, int column, const std::string& text);
    /** As above; the text is moved into the list without a copy. */
    void SetItemText(int row, int column, std::string&& text);
    virtual std::string GetItemText(int row, int column) const;
    /** Text length + 1. */
    int GetItemTextSize(int row, int column) const;
    /** A new record for InsertRow, owned by the list (made on the GUI thread; fill it there). */
    virtual ReportRowData* AllocItemData();
    virtual void FreeItemData(ReportRowData* record);
    bool SetItemData(int row, std::uintptr_t value1, std::uint32_t value2);
    /** Either output may be null, not both. The values are copied on the GUI thread. */
    bool GetItemData(int row, std::uintptr_t* value1, std::uint32_t* value2) const;
    /** A copy of a row's record, taken on the GUI thread; nullopt for a missing row or one without a record. */
    std::optional<ReportRowData> GetRowData(int row) const;

    // State and counts.
    int GetItemCount() const;
    int GetColumnCount() const;
    std::string GetColumnTitle(int column) const;
    int GetFirstSelected() const;
    bool IsItemSelected(int row) const;
    /** The check state with check boxes, else the selection state. */
    bool IsItemChecked(int row) const;
    void SetItemChecked(int row, bool checked);
    void SetItemSelected(int row, bool selected);
    void SetAllItemsState(bool on, bool forceSelection);
    void CheckSelectedItems();
    void UncheckSelectedItems();

    /** The owning dialog calls this from OnNotify for every notification; 1 when it was the list's. */
    std::intptr_t OnNotify(const tessarin::ui::NotifyHeader& header);

    // Colours.
    virtual ColorRef GetItemBackColor(int row, int column) const;
    virtual ColorRef GetItemTextColor(int row, int column) const;

    // Sorting.
    void SortByColumn(int column);
    int GetSortedColumn() const { return m_sortedColumn; }
    bool IsSortAscending() const { return m_sortAscending; }

    // Find (plain text without regard to A-Z case, or an ECMAScript regular expression).
    virtual bool FindFirst(const std::string& text, int column, bool useRegex);
    virtual bool FindNext(const std::string& text, int column, bool useRegex);
    virtual bool FindPrevious(const std::string& text, int column, bool useRegex);
    bool FindFrom(const std::string& text, int startRow, int column, bool useRegex);

    // Menu and export.
    void ShowPopupMenu(QPoint globalPos);
    void SetMenuIcons();
    bool CopyToClipboard(ReportFormat format, bool selectedOnly);
    bool SaveAs(bool selectedOnly);
    bool SaveToFile(const std::string& path, bool selectedOnly);
    /** The whole document of an export as text (UTF-8). */
    std::string ExportToString(ReportFormat format, bool selectedOnly);

    // Settings the owners change directly.
    bool menuEnabled = true;
    bool headerSortEnabled = true;
    bool customDrawEnabled = true;
    ColorRef alternateRowColor = 0x00F7F7F7;
    IReportListComparer* comparer = nullptr;
    IReportListListener* listener = nullptr;
    bool itemChangeNotify = true;
    bool toolTipsEnabled = true;
    bool rtfTableMode = true;
    int sortKind = 0;
    /** Focusing the list goes through the dialog's focus chain (true) or straight to the list. */
    bool dialogFocus = true;

    int GetMenuCommandId(int index) const { return m_menuIds[index]; }

protected:
    virtual void OnRightClick(const tessarin::ui::ListNotify& notify);
    virtual void OnClick(const tessarin::ui::ListNotify& notify);
    virtual void OnDoubleClick(const tessarin::ui::ListNotify& notify);
    virtual void OnItemChanged(const tessarin::ui::ListNotify& notify);
    virtual bool OnKeyDown(const tessarin::ui::ListNotify& notify);

private:
    class ExportTable;
    int CompareRows(std::uintptr_t p1, std::uintptr_t p2) const;
    ReportFindTable FindTable() const;
    void FocusList();

    QPointer<tessarin::ui::ReportTableView> m_list;
    CIconPopupMenu m_menu;
    int m_menuIds[4] = {0, 0, 0, 0};
    std::deque<ReportRowData> m_records;
    std::uint32_t m_rowCounter = 0;
    bool m_sortAscending = true;
    int m_sortedColumn = -1;
    std::vector<std::string> m_sortTexts;
    std::vector<bool> m_sortHasText;
    tessarin::ui::Lifetime m_life;
};
