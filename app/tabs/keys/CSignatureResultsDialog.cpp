// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/CSignatureResultsDialog.h"

#include "platform/ui/ReportTableView.h"
#include "resources/pages/RsaPageIds.h"

// Shows verification outcomes as a modal two-column list, one row per entry. Show keeps the dialog
// on its own stack until ShowModal returns. OnInitDialog wraps the table widget in a list object
// and fills it, giving each row its outcome as item data, from which GetItemBackColor picks the
// outcome cell's colour. The list object exists from OnInitDialog until OnClose, and OnNotify
// answers 0 outside that span.
ColorRef CSignatureResultsList::GetItemBackColor(int row, int column) const
{
    if (column != 1)
        return CReportListView::GetItemBackColor(row, column);
    // A row without data gets the failure colour, the same as a row whose value2 is 0.
    const std::optional<ReportRowData> data = GetRowData(row);
    return data && data->value2 ? kSuccessColor : kFailureColor;
}

int CSignatureResultsDialog::Show(QWidget* owner, const std::string& title, std::vector<SignatureResultEntry> entries,
                                  int iconId)
{
    CSignatureResultsDialog dialog(title, std::move(entries));
    return dialog.ShowModal(owner, IDD_VERIFY_RESULTS, iconId);
}

bool CSignatureResultsDialog::OnInitDialog()
{
    QWidget* window = GetWindow();
    window->resize(400, 300);
    CenterOnWindow(GetParent());
    window->setWindowTitle(QString::fromStdString(m_title));

    auto* view = GetDlgItemAs<tessarin::ui::ReportTableView>(IDC_VERIFY_RESULTS_LIST);
    if (!view)
        return true;
    m_list = std::make_unique<CSignatureResultsList>(view, &m_listener);
    m_list->SetMenuIcons();
    m_list->InsertColumn(0, "File", 250);
    m_list->InsertColumn(1, "Success", 80);
    m_list->sortKind = 0;
    // Fits the list to the window now instead of waiting for a size event.
    OnSize(0, window->size());
    for (const SignatureResultEntry& entry : m_entries)
        m_list->InsertRow(nullptr, 2, {entry.name, entry.result ? "Success" : "Failure"}, m_list->GetItemCount(), 0,
                          entry.result ? 1u : 0u);
    return true;
}

bool CSignatureResultsDialog::OnClose()
{
    m_list.reset();
    return true;
}

std::intptr_t CSignatureResultsDialog::OnNotify(int, const tessarin::ui::NotifyHeader& header)
{
    return m_list ? m_list->OnNotify(header) : 0;
}

void CSignatureResultsDialog::OnSize(int, QSize size)
{
    if (QWidget* list = GetDlgItem(IDC_VERIFY_RESULTS_LIST))
        list->setGeometry(0, 0, size.width(), size.height());
}
