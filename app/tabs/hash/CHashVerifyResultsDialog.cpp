// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/hash/CHashVerifyResultsDialog.h"

#include "platform/ui/ReportTableView.h"
#include "resources/pages/HashVerifyResultsIds.h"

// Shows a modal window listing hash comparison outcomes: Show moves the results into a dialog on
// the stack, OnInitDialog turns each into a row, and the row's stored state later picks its
// background colour. The list wrapper lives from OnInitDialog to OnClose.
ColorRef CHashVerifyResultsList::GetItemBackColor(int row, int column) const
{
    const std::optional<ReportRowData> data = GetRowData(row);
    if (data && data->value2 == HashVerifyMatch)
        return kMatchColor;
    if (data && data->value2 == HashVerifyMismatch)
        return kMismatchColor;
    return CReportListView::GetItemBackColor(row, column);
}

int CHashVerifyResultsDialog::Show(QWidget* owner, std::vector<HashVerifyResult> results, int iconId)
{
    CHashVerifyResultsDialog dialog(std::move(results));
    return dialog.ShowModal(owner, IDD_VERIFY_RESULTS, iconId);
}

bool CHashVerifyResultsDialog::OnInitDialog()
{
    CenterOnWindow(GetParent());
    auto* view = GetDlgItemAs<tessarin::ui::ReportTableView>(IDC_VERIFY_RESULTS_LIST);
    if (!view)
        return true;
    m_list = std::make_unique<CHashVerifyResultsList>(view, &m_listener);
    m_list->SetMenuIcons();
    m_list->InsertColumn(0, "File", 180);
    m_list->InsertColumn(1, "Hash", 80);
    m_list->InsertColumn(2, "Reference", 180);
    m_list->InsertColumn(3, "Computed", 180);
    m_list->InsertColumn(4, "Success", 60);
    // Fits the list to the window's current size without waiting for a resize event.
    OnSize(0, GetWindow()->size());
    for (const HashVerifyResult& result : m_results) {
        // Every state but HashVerifyMatch reads "Failure", yet only HashVerifyMismatch turns the
        // row red; another state keeps the base colour.
        const bool match = result.state == HashVerifyMatch;
        // Inserting at the current item count appends, which keeps the order of m_results.
        m_list->InsertRow(nullptr, 5,
                          {result.path, result.name, result.reference, result.computed, match ? "Success" : "Failure"},
                          m_list->GetItemCount(), 0, result.state);
    }
    return true;
}

bool CHashVerifyResultsDialog::OnClose()
{
    m_list.reset();
    return true;
}

std::intptr_t CHashVerifyResultsDialog::OnNotify(int, const tessarin::ui::NotifyHeader& header)
{
    // m_list is null before OnInitDialog creates it and after OnClose, so notifications then
    // return 0.
    return m_list ? m_list->OnNotify(header) : 0;
}

void CHashVerifyResultsDialog::OnSize(int, QSize size)
{
    if (QWidget* list = GetDlgItem(IDC_VERIFY_RESULTS_LIST))
        list->setGeometry(0, 0, size.width(), size.height());
}
