// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CReportListView.h"

#include "framework/ui/CDialogBase.h"
#include "framework/ui/ShellDialogs.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/Shell.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>

#include <type_traits>

using tessarin::ui::Dispatcher;
using tessarin::ui::ListNotify;
using tessarin::ui::ReportTableView;

namespace {

/** Runs f on the GUI thread while the list lives (a worker waits for it); a default result otherwise. */
template <class F>
auto OnGui(const tessarin::ui::LifeToken& life, F&& f)
{
    using R = std::invoke_result_t<F>;
    // A void call has no result to fall back on, so it takes its own branch. For the others the
    // fallback is R{}: an int method gives 0 once the list has ended, even one that answers -1
    // when there is no control.
    if constexpr (std::is_void_v<R>)
        Dispatcher::InvokeOnGui(life, std::forward<F>(f));
    else
        return Dispatcher::Invoke(life, std::forward<F>(f), R{});
}

QColor ToQColor(ColorRef c)
{
    // Red sits in the lowest byte: 0x00F0E0D0 becomes red 208, green 224, blue 240.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The order is shared by the texts, the icons and m_menuIds; ShowPopupMenu picks the action by the
// same index, so a change here must be made there as well.
constexpr const char* kMenuTexts[4] = {"Copy Selected", "Copy All", "Save Selected", "Save All"};
constexpr int kMenuIcons[4] = {110, 111, 112, 113};

} // namespace

/** The list as the export engine reads it (GUI thread). */
class CReportListView::ExportTable : public IReportExportTable
{
public:
    explicit ExportTable(const CReportListView& list) : m_list(list) {}
    int GetRowCount() const override { return m_list.GetItemCount(); }
    int GetColumnCount() const override { return m_list.GetColumnCount(); }
    int GetColumnWidth(int column) const override { return m_list.GetColumnWidth(column); }
    std::string GetColumnTitle(int column) const override { return m_list.GetColumnTitle(column); }
    std::string GetItemText(int row, int column) const override { return m_list.GetItemText(row, column); }
    bool IsItemSelected(int row) const override { return m_list.IsItemSelected(row); }
    std::uint32_t GetItemBackColor(int row, int column) const override { return m_list.GetItemBackColor(row, column); }
    std::uint32_t GetItemTextColor(int row, int column) const override { return m_list.GetItemTextColor(row, column); }

private:
    // Held by reference, so the table must not outlive the list; the exports below create it as a
    // temporary for one call.
    const CReportListView& m_list;
};

CReportListView::CReportListView(ReportTableView* list, IReportListListener* listener_)
    : listener(listener_), m_list(list)
{
    // The menu is filled before the control is checked, so m_menuIds is valid even for a list
    // without a control.
    for (int i = 0; i < 4; ++i)
        m_menuIds[i] = m_menu.InsertItem(m_menu.NextCommandId(), kMenuTexts[i], QIcon(), -1);
    if (!m_list)
        return;
    auto* model = m_list->Model();
    // These callbacks capture this and are read whenever the model asks, so changing
    // customDrawEnabled, toolTipsEnabled or the listener later needs no new registration. The
    // destructor has to take them out again. An invalid QColor means that no colour is given for
    // the cell.
    model->SetBackColorFn(
        [this](int row, int column) { return customDrawEnabled ? ToQColor(GetItemBackColor(row, column)) : QColor(); });
    model->SetTextColorFn(
        [this](int row, int column) { return customDrawEnabled ? ToQColor(GetItemTextColor(row, column)) : QColor(); });
    model->SetToolTipFn([this](int row, int) {
        std::string text;
        if (toolTipsEnabled && listener)
            listener->GetItemToolTip(this, row, text);
        return QString::fromStdString(text);
    });
}

CReportListView::~CReportListView()
{
    // Ended first, so that calls still queued for the GUI thread with this token do not run on an
    // object being destroyed.
    m_life.End();
    listener = nullptr;
    comparer = nullptr;
    // The control outlives this object in its dialog: it must not call back into it.
    if (m_list) {
        auto* model = m_list->Model();
        model->SetBackColorFn({});
        model->SetTextColorFn({});
        model->SetToolTipFn({});
        // The row parameters are addresses of records that go away with this object, so none may
        // stay behind in the control.
        for (int row = 0; row < model->rowCount(); ++row)
            model->SetParam(row, 0);
    }
}

int CReportListView::InsertColumn(int column, const std::string& title, int width, Qt::Alignment alignment)
{
    return OnGui(m_life.Token(), [&] {
        return m_list ? m_list->InsertColumn(column, QString::fromStdString(title), width, alignment) : -1;
    });
}

void CReportListView::SetColumnWidth(int column, int width)
{
    OnGui(m_life.Token(), [&] {
        if (m_list)
            m_list->SetColumnWidth(column, width);
    });
}

int CReportListView::GetColumnWidth(int column) const
{
    return OnGui(m_life.Token(), [&] { return m_list ? m_list->ColumnWidth(column) : 0; });
}

void CReportListView::SetCheckBoxes(bool on)
{
    OnGui(m_life.Token(), [&] {
        if (m_list)
            m_list->SetCheckBoxes(on);
    });
}

bool CReportListView::HasCheckBoxes() const
{
    return OnGui(m_life.Token(), [&] { return m_list && m_list->HasCheckBoxes(); });
}

int CReportListView::InsertRow(ReportRowData* record, int columnCount, const std::vector<std::string>& texts,
                               int position, std::uintptr_t value1, std::uint32_t value2)
{
    return OnGui(m_life.Token(), [&]() -> int {
        if (!m_list)
            return -1;
        // A caller may pass a record it got from AllocItemData; with null one is made here. Either
        // way the values and the insertion number are overwritten.
        ReportRowData* r = record ? record : AllocItemData();
        if (!r)
            return -1;
        r->value1 = value1;
        r->value2 = value2;
        // Numbers run from 0 and m_rowCounter stays one above the highest. SortByColumn sizes its
        // key arrays by the counter and indexes them by these numbers.
        r->insertionNumber = m_rowCounter++;
        // The smaller of both counts wins and a negative count means none: columnCount 3 with two
        // texts gives two cells, columnCount -1 gives an empty row.
        const std::size_t n = std::min<std::size_t>(std::max(columnCount, 0), texts.size());
        std::vector<std::string> cells(texts.begin(), texts.begin() + std::ptrdiff_t(n));
        // The record's address becomes the row's parameter. It stays with the row when sorting
        // moves it, which is how data and sort keys are found again.
        return m_list->Model()->InsertRowUtf8(position, std::move(cells), reinterpret_cast<std::uintptr_t>(r));
    });
}

void CReportListView::Clear()
{
    OnGui(m_life.Token(), [&] {
        if (!m_list)
            return;
        // Rows go before the records they point to. Pointers handed out by AllocItemData are
        // invalid after this, and numbering starts again at 0.
        m_list->Model()->DeleteAllRows();
        m_records.clear();
        m_rowCounter = 0;
    });
}

void CReportListView::SetItemText(int row, int column, const std::string& text)
{
    // Copies the text once, so the caller's string is untouched, and hands the copy to the moving
    // overload.
    SetItemText(row, column, std::string(text));
}

void CReportListView::SetItemText(int row, int column, std::string&& text)
{
    // A worker does not wait for its cell updates; they run in order with its other calls. The text is moved
    // all the way into the model: a cell may hold many megabytes.
    Dispatcher::RunOrPost(m_life.Token(), [this, row, column, t = std::move(text)]() mutable {
        // Checked when the update runs, not when it was posted, because the control may be gone by
        // then.
        if (!m_list)
            return;
        int target = row;
        // A row past the end adds one row, however far past it is: with 3 rows, row 10 adds a
        // single row. The text then goes to the index InsertRow returned, not to the one asked
        // for.
        if (row >= m_list->Model()->rowCount())
            target = InsertRow(nullptr, 1, {std::string()}, row, 0, 0);
        m_list->Model()->SetCellTextUtf8(target, column, std::move(t));
    });
}

std::string CReportListView::GetItemText(int row, int column) const
{
    return OnGui(m_life.Token(), [&] { return m_list ? m_list->Model()->CellTextUtf8(row, column) : std::string(); });
}

int CReportListView::GetItemTextSize(int row, int column) const
{
    // Counts UTF-8 bytes plus a terminating zero: "abc" gives 4 and an empty cell 1. The whole
    // cell text is fetched to measure it.
    return static_cast<int>(GetItemText(row, column).size()) + 1;
}

ReportRowData* CReportListView::AllocItemData()
{
    // Rows store this address, so m_records must be a container that does not move its elements
    // when it grows.
    return OnGui(m_life.Token(), [&] { return &m_records.emplace_back(); });
}

void CReportListView::FreeItemData(ReportRowData*)
{
    // Records go all together with Clear and with the list.
}

bool CReportListView::SetItemData(int row, std::uintptr_t value1, std::uint32_t value2)
{
    return OnGui(m_life.Token(), [&] {
        auto* r = m_list ? reinterpret_cast<ReportRowData*>(m_list->Model()->Param(row)) : nullptr;
        if (!r || row < 0 || row >= m_list->Model()->rowCount())
            return false;
        // Changed in place; the insertion number stays as it was, so sorting still finds the row's
        // key.
        r->value1 = value1;
        r->value2 = value2;
        return true;
    });
}

bool CReportListView::GetItemData(int row, std::uintptr_t* value1, std::uint32_t* value2) const
{
    // Either output may be null, but not both. Those given are set to 0 before the lookup, so they
    // hold defined values when the result is false.
    if (!value1 && !value2)
        return false;
    if (value1)
        *value1 = 0;
    if (value2)
        *value2 = 0;
    // Both values come from one copy taken on the GUI thread, so they belong together even if the
    // record changes meanwhile.
    const std::optional<ReportRowData> r = GetRowData(row);
    if (!r)
        return false;
    if (value1)
        *value1 = r->value1;
    if (value2)
        *value2 = r->value2;
    return true;
}

std::optional<ReportRowData> CReportListView::GetRowData(int row) const
{
    // The record belongs to the GUI thread (Clear frees it): the copy is taken there.
    return OnGui(m_life.Token(), [&]() -> std::optional<ReportRowData> {
        if (!m_list || row < 0 || row >= m_list->Model()->rowCount())
            return std::nullopt;
        const auto* r = reinterpret_cast<const ReportRowData*>(m_list->Model()->Param(row));
        if (!r)
            return std::nullopt;
        return *r;
    });
}

int CReportListView::GetItemCount() const
{
    return OnGui(m_life.Token(), [&] { return m_list ? m_list->Model()->rowCount() : 0; });
}

int CReportListView::GetColumnCount() const
{
    return OnGui(m_life.Token(), [&] { return m_list ? m_list->Model()->columnCount() : 0; });
}

std::string CReportListView::GetColumnTitle(int column) const
{
    return OnGui(m_life.Token(),
                 [&] { return m_list ? m_list->Model()->ColumnTitle(column).toStdString() : std::string(); });
}

int CReportListView::GetFirstSelected() const
{
    return OnGui(m_life.Token(), [&] {
        if (!m_list)
            return -1;
        const auto rows = m_list->SelectedRows();
        return rows.empty() ? -1 : rows.front();
    });
}

bool CReportListView::IsItemSelected(int row) const
{
    return OnGui(m_life.Token(), [&] { return m_list && m_list->IsRowSelected(row); });
}

bool CReportListView::IsItemChecked(int row) const
{
    return OnGui(m_life.Token(), [&] {
        if (!m_list)
            return false;
        // Without check boxes the selection stands in for the check marks, so callers can ask the
        // same question in both modes.
        return m_list->HasCheckBoxes() ? m_list->Model()->Checked(row) : m_list->IsRowSelected(row);
    });
}

void CReportListView::SetItemChecked(int row, bool checked)
{
    OnGui(m_life.Token(), [&] {
        // Sets the check mark only. In a list without check boxes IsItemChecked still answers from
        // the selection.
        if (m_list)
            m_list->Model()->SetChecked(row, checked);
    });
}

void CReportListView::SetItemSelected(int row, bool selected)
{
    OnGui(m_life.Token(), [&] {
        if (m_list)
            m_list->SetRowSelected(row, selected);
    });
}

// Does not switch threads itself, unlike its neighbours. It has to be called on the GUI thread, as
// the methods below do from inside OnGui.
void CReportListView::FocusList()
{
    if (m_list)
        m_list->setFocus(Qt::OtherFocusReason);
}

void CReportListView::SetAllItemsState(bool on, bool forceSelection)
{
    OnGui(m_life.Token(), [&] {
        if (!m_list)
            return;
        FocusList();
        auto* model = m_list->Model();
        // With check boxes "all" means the check marks, unless forceSelection asks for the
        // selection; Ctrl+A does that.
        if (m_list->HasCheckBoxes() && !forceSelection) {
            for (int row = 0; row < model->rowCount(); ++row)
                model->SetChecked(row, on);
            return;
        }
        // One range from the first to the last cell selects everything in a single step. Its
        // corner indexes exist only when there is at least one row and one column.
        if (on && model->rowCount() > 0 && model->columnCount() > 0)
            m_list->selectionModel()->select(
                QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1)),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else if (!on)
            m_list->selectionModel()->clearSelection();
    });
}

void CReportListView::CheckSelectedItems()
{
    OnGui(m_life.Token(), [&] {
        // Without check boxes nothing happens, and the focus does not move either.
        if (!m_list || !m_list->HasCheckBoxes())
            return;
        FocusList();
        for (int row : m_list->SelectedRows())
            m_list->Model()->SetChecked(row, true);
    });
}

void CReportListView::UncheckSelectedItems()
{
    OnGui(m_life.Token(), [&] {
        if (!m_list || !m_list->HasCheckBoxes())
            return;
        FocusList();
        for (int row : m_list->SelectedRows())
            m_list->Model()->SetChecked(row, false);
    });
}

std::intptr_t CReportListView::OnNotify(const tessarin::ui::NotifyHeader& header)
{
    // Notifications from other controls are left alone. The cast below relies on this test:
    // whatever this control sends is taken to be a ListNotify.
    if (!m_list || header.from != m_list.data())
        return 0;
    const auto& n = static_cast<const ListNotify&>(header);
    switch (header.code) {
    case tessarin::ui::LVN_KEYDOWN:
        return OnKeyDown(n) ? 1 : 0;
    case tessarin::ui::LVN_ITEMCHANGED:
        OnItemChanged(n);
        return 1;
    case tessarin::ui::NM_RCLICK:
        OnRightClick(n);
        return 1;
    case tessarin::ui::NM_DBLCLK:
        OnDoubleClick(n);
        return 1;
    case tessarin::ui::NM_CLICK:
        OnClick(n);
        return 1;
    case tessarin::ui::HDN_ITEMCLICK:
        // 1 tells the caller that the notification was handled, 0 that it was not; a header click
        // counts as handled only when it sorts.
        if (headerSortEnabled) {
            SortByColumn(n.column);
            return 1;
        }
        // The header flips its arrow on a click by itself; it shows the last sort again.
        m_list->SetSortArrow(m_sortedColumn, m_sortAscending);
        return 0;
    default:
        return 0;
    }
}

ColorRef CReportListView::GetItemBackColor(int row, int) const
{
    // Rows count from 0, so rows 0, 2 and 4 are white and rows 1, 3 and 5 take alternateRowColor.
    // It goes by position, so the stripes stay regular after a sort.
    return (row % 2) ? alternateRowColor : 0x00FFFFFF;
}

ColorRef CReportListView::GetItemTextColor(int, int) const
{
    return 0;
}

// Usable only while SortByColumn has the key arrays filled. The parameters are record addresses,
// and each record's insertion number leads to its key. The comparer decides only when both rows
// have a key; otherwise the built-in comparison does, with null for a missing key.
int CReportListView::CompareRows(std::uintptr_t p1, std::uintptr_t p2) const
{
    const auto* r1 = reinterpret_cast<const ReportRowData*>(p1);
    const auto* r2 = reinterpret_cast<const ReportRowData*>(p2);
    auto textOf = [this](const ReportRowData* r) -> const std::string* {
        // A row without a record, or with a number outside the arrays, has no key. This differs
        // from an empty text, which is a key.
        if (!r || r->insertionNumber >= m_sortTexts.size() || !m_sortHasText[r->insertionNumber])
            return nullptr;
        return &m_sortTexts[r->insertionNumber];
    };
    const std::string* t1 = textOf(r1);
    const std::string* t2 = textOf(r2);
    if (r1 && r2 && t1 && t2 && comparer)
        return comparer->Compare(const_cast<CReportListView*>(this), m_sortedColumn, *t1, *t2, m_sortAscending);
    if ((!r1 && !r2) || (r1 && r2 && !t1 && !t2))
        return 0; // two rows without a key are equal, so the order stays consistent
    return CompareReportRows(sortKind, m_sortAscending, r1, t1, r2, t2);
}

void CReportListView::SortByColumn(int column)
{
    OnGui(m_life.Token(), [&] {
        if (!m_list)
            return;
        const int columns = std::max(1, m_list->Model()->columnCount());
        if (column < 0 || column > columns - 1)
            return;
        // The same column again reverses the order and another column starts ascending: clicking
        // 2, 2, 0 sorts 2 ascending, 2 descending, 0 ascending. Both members are set before the
        // sort because CompareRows reads them.
        m_sortAscending = column == m_sortedColumn ? !m_sortAscending : true;
        m_sortedColumn = column;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto* model = m_list->Model();
        // Each key is read once, indexed by insertion number, so comparisons touch no model data.
        m_sortTexts.assign(m_rowCounter, std::string());
        // Marks which numbers were really read, so that an empty cell can be told from a number no
        // row has.
        m_sortHasText.assign(m_rowCounter, false);
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto* r = reinterpret_cast<const ReportRowData*>(model->Param(row));
            if (r && r->insertionNumber < m_rowCounter) {
                m_sortTexts[r->insertionNumber] = model->CellTextUtf8(row, column);
                m_sortHasText[r->insertionNumber] = true;
            }
        }
        // The model passes row parameters, not row indexes, so the keys stay right while rows
        // change places.
        model->SortRows([this](std::uintptr_t a, std::uintptr_t b) { return CompareRows(a, b); });
        // The keys are copies of a whole column and serve this sort only.
        m_sortTexts.clear();
        m_sortHasText.clear();
        m_list->SetSortArrow(column, m_sortAscending);
        QApplication::restoreOverrideCursor();
    });
}

ReportFindTable CReportListView::FindTable() const
{
    ReportFindTable table;
    // The functions read the live list through this, so the table must not be kept beyond the
    // search.
    table.rowCount = [this] { return GetItemCount(); };
    table.columnCount = [this] { return GetColumnCount(); };
    table.cellText = [this](int row, int column) { return GetItemText(row, column); };
    return table;
}

bool CReportListView::FindFrom(const std::string& text, int startRow, int column, bool useRegex)
{
    return OnGui(m_life.Token(), [&] {
        if (!m_list)
            return false;
        const int row = FindReportRowFrom(FindTable(), text, startRow, column, useRegex);
        if (row < 0)
            return false;
        // Only a match changes the selection. FindNext and FindPrevious start from the selected
        // row, so repeated calls walk from match to match.
        m_list->SelectOnly(row);
        return true;
    });
}

bool CReportListView::FindFirst(const std::string& text, int column, bool useRegex)
{
    return FindFrom(text, 0, column, useRegex);
}

bool CReportListView::FindNext(const std::string& text, int column, bool useRegex)
{
    // With row 4 selected the search starts at 5; with nothing selected, -1 + 1 starts it at row
    // 0.
    return FindFrom(text, GetFirstSelected() + 1, column, useRegex);
}

bool CReportListView::FindPrevious(const std::string& text, int column, bool useRegex)
{
    return OnGui(m_life.Token(), [&] {
        if (!m_list)
            return false;
        // Passed on as it is, so -1 reaches the search when nothing is selected.
        const int first = GetFirstSelected();
        const int row = FindReportRowBackward(FindTable(), text, first, column, useRegex);
        if (row < 0)
            return false;
        m_list->SelectOnly(row);
        return true;
    });
}

void CReportListView::OnRightClick(const ListNotify& n)
{
    // With the menu disabled the listener does not hear of the right click either.
    if (!menuEnabled)
        return;
    if (listener) {
        // The menu opens unless the listener sets this to false, for instance to show its own.
        bool allow = true;
        listener->OnRightClick(this, n.row, n.column, n.onIcon, allow);
        if (!allow)
            return;
    }
    // The notification's point is relative to the viewport, while the menu needs screen
    // coordinates.
    ShowPopupMenu(m_list->viewport()->mapToGlobal(n.point));
}

void CReportListView::OnClick(const ListNotify& n)
{
    if (listener)
        listener->OnItemClick(this, n.row, n.column, n.onIcon);
}

void CReportListView::OnDoubleClick(const ListNotify& n)
{
    if (listener)
        listener->OnItemDoubleClick(this, n.row, n.column, n.onIcon);
}

void CReportListView::OnItemChanged(const ListNotify& n)
{
    if (!itemChangeNotify || n.row < 0 || !listener)
        return;
    // Only a change of the selected bit is reported: off to on as selected, on to off as
    // deselected. A notification with the bit equal in both states, such as a focus change, passes
    // silently.
    const bool was = n.oldState & tessarin::ui::LVIS_SELECTED;
    const bool is = n.newState & tessarin::ui::LVIS_SELECTED;
    if (is && !was)
        listener->OnItemSelected(this, n.row, n.column);
    else if (was && !is)
        listener->OnItemDeselected(this, n.row, n.column);
}

bool CReportListView::OnKeyDown(const ListNotify& n)
{
    const bool ctrl = n.modifiers & Qt::ControlModifier;
    if (ctrl && (n.key == Qt::Key_C || n.key == Qt::Key_Insert)) {
        // The key copies the selected rows as text, the same as the first menu entry.
        CopyToClipboard(kReportTxt, true);
        return true;
    }
    if (ctrl && n.key == Qt::Key_A) {
        // Forces the selection, so in a list with check boxes this key leaves the check marks
        // alone.
        SetAllItemsState(true, true);
        return true;
    }
    if (n.key == Qt::Key_Menu) {
        ShowPopupMenu(QCursor::pos());
        return true;
    }
    return false;
}

void CReportListView::ShowPopupMenu(QPoint globalPos)
{
    if (!Dispatcher::IsGuiThread()) {
        // The worker waits here until the menu has closed and the chosen command has run, so
        // capturing by reference works.
        Dispatcher::InvokeOnGui(m_life.Token(), [&] { ShowPopupMenu(globalPos); });
        return;
    }
    const int id = m_menu.Track(m_list, globalPos);
    if (id == 0)
        return;
    if (id == m_menuIds[0])
        CopyToClipboard(kReportTxt, true);
    else if (id == m_menuIds[1])
        CopyToClipboard(kReportTxt, false);
    else if (id == m_menuIds[2])
        SaveAs(true);
    else if (id == m_menuIds[3])
        SaveAs(false);
    else if (listener)
        listener->OnMenuCommand(this, id);
}

void CReportListView::SetMenuIcons()
{
    // The constructor inserts the items without icons; an icon that does not load leaves its item
    // as it is.
    for (int i = 0; i < 4; ++i)
        m_menu.SetItemIcon(m_menuIds[i], kMenuIcons[i]);
}

std::string CReportListView::ExportToString(ReportFormat format, bool selectedOnly)
{
    return OnGui(m_life.Token(),
                 [&] { return ExportReportToString(ExportTable(*this), format, selectedOnly, rtfTableMode); });
}

bool CReportListView::CopyToClipboard(ReportFormat format, bool selectedOnly)
{
    return OnGui(m_life.Token(), [&]() -> bool {
        const std::string text = ExportToString(format, selectedOnly);
        // Plain text goes out as Unicode, CSV as CF_TEXT, and RTF under a format registered by
        // name, where 0 means that the registration failed.
        unsigned clipboardFormat = CF_UNICODETEXT;
        if (format == kReportCsv)
            clipboardFormat = CF_TEXT;
        else if (format == kReportRtf)
            clipboardFormat = RegisterClipboardFormat("Rich Text Format");
        if (clipboardFormat == 0)
            return false;
        // The leading :: is needed, since the member of the same name hides the free function. The
        // size includes the terminating zero.
        const int result = ::CopyToClipboard(m_list, text.c_str(), clipboardFormat, text.size() + 1);
        return format == kReportCsv || format == kReportRtf ? result != 0 : true;
    });
}

bool CReportListView::SaveAs(bool selectedOnly)
{
    return OnGui(m_life.Token(), [&]() -> bool {
        static const std::vector<std::pair<std::string, std::string>> kFilters = {
            {"xml", "*.xml"}, {"txt", "*.txt"}, {"html", "*.html"}, {"csv", "*.csv"}, {"rtf", "*.rtf"}};
        tessarin::ui::FileDialogRequest request;
        request.owner = m_list ? m_list->parentWidget() : nullptr;
        request.filters = kFilters;
        request.filterIndex = 1;
        request.overwritePrompt = true;
        std::string path;
        int filterIndex = 1;
        // Cancelling counts as success, so false is left for a save that failed.
        if (!ShowSaveFileDialog(request, path, &filterIndex))
            return true;
        // A name typed without an extension takes the one of the chosen filter ("xml" by default).
        if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty()) {
            // The filter index counts from 1: "report" with filter 3 becomes "report.html", and an
            // index out of range falls back to "xml". A name with an extension is kept as typed,
            // whatever the filter.
            const int i = filterIndex >= 1 && filterIndex <= int(kFilters.size()) ? filterIndex - 1 : 0;
            path += "." + kFilters[std::size_t(i)].first;
        }
        return SaveToFile(path, selectedOnly);
    });
}

bool CReportListView::SaveToFile(const std::string& path, bool selectedOnly)
{
    return OnGui(m_life.Token(), [&]() -> bool {
        if (path.empty())
            return false;
        QWidget* parent = m_list ? m_list->parentWidget() : nullptr;
        std::string errorText;
        // On the window's thread: an older file that another program holds is refused at once, not waited for.
        const tessarin::sys::LockWaitScope noWait(nullptr, {}, false);
        const bool saved = ExportReportToFile(ExportTable(*this), path, selectedOnly, &errorText, rtfTableMode);
        if (!saved) {
            ShowErrorMessage(parent, errorText);
            return false;
        }
        // The parent is told it is busy while the questions are open. Each path from here must
        // reach the matching call with false below.
        SendDialogBusy(parent, true);
        const int answer = tessarin::ui::ShowMessageBox(
            m_list, "Save Successfully Completed\r\nDo you want to open saved document now ?", "Information",
            tessarin::ui::MessageIcon::Information, tessarin::ui::MessageButtons::YesNo);
        if (answer == tessarin::ui::IDYES && !tessarin::ui::OpenWithDefaultProgram(path))
            tessarin::ui::ShowMessageBox(m_list, "Error opening associated viewer", "Error",
                                         tessarin::ui::MessageIcon::Error, tessarin::ui::MessageButtons::Ok);
        SendDialogBusy(parent, false);
        // The file is written by now, so a viewer that does not open is reported to the user but
        // does not change the result.
        return true;
    });
}
