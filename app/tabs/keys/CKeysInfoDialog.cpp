// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/CKeysInfoDialog.h"

#include "resources/pages/RsaPageIds.h"

// The dialog is a local object holding its own copy of the text, which suffices because ShowModal
// keeps this call waiting until the window is closed.
int CKeysInfoDialog::Show(QWidget* owner, const std::string& text)
{
    CKeysInfoDialog dialog(text);
    return dialog.ShowModal(owner, IDD_KEYS_INFO, IDI_KEYS_INFO);
}

bool CKeysInfoDialog::OnInitDialog()
{
    // Shown from its top with nothing selected.
    SetDlgItemText(IDC_KEYS_INFO_TEXT, m_text);
    CenterOnWindow(GetParent());
    return true;
}

// The edit always fills the window.
void CKeysInfoDialog::OnSize(int, QSize size)
{
    if (QWidget* edit = GetDlgItem(IDC_KEYS_INFO_TEXT))
        edit->setGeometry(0, 0, size.width(), size.height());
}
