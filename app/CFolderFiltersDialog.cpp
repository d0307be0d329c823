// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CFolderFiltersDialog.h"

#include "app/COptions.h"
#include "resources/ResourceIds.h"

// Copies the folder filter options into the controls when the dialog opens and back into the same
// COptions object when OK is clicked. Other commands go to the base class and change no option
// here.
bool CFolderFiltersDialog::OnInitDialog()
{
    CenterOnWindow(GetParent());
    SetButtonIcon(tessarin::ui::IDOK, IDI_OK, 16, 16);
    SetButtonIcon(tessarin::ui::IDCANCEL, IDI_CANCEL, 16, 16);
    CheckDlgButton(IDC_FILTERS_INCLUDE_ENABLED, m_options.FolderDirectoriesIncludeFiltersEnabled != 0);
    CheckDlgButton(IDC_FILTERS_EXCLUDE_ENABLED, m_options.FolderDirectoriesExcludeFiltersEnabled != 0);
    SetDlgItemText(IDC_FILTERS_INCLUDE, m_options.FolderDirectoriesIncludeFilters);
    SetDlgItemText(IDC_FILTERS_EXCLUDE, m_options.FolderDirectoriesExcludeFilters);
    return true;
}

void CFolderFiltersDialog::OnCommand(int id, int code)
{
    if (id == tessarin::ui::IDOK && code == tessarin::ui::BN_CLICKED) {
        // Check states are kept as 1 or 0. The mask texts are taken over even when their box is
        // unchecked. This changes the options in memory; no file is written here.
        m_options.FolderDirectoriesIncludeFiltersEnabled = IsDlgButtonChecked(IDC_FILTERS_INCLUDE_ENABLED) ? 1 : 0;
        m_options.FolderDirectoriesExcludeFiltersEnabled = IsDlgButtonChecked(IDC_FILTERS_EXCLUDE_ENABLED) ? 1 : 0;
        m_options.FolderDirectoriesIncludeFilters = GetDlgItemText(IDC_FILTERS_INCLUDE);
        m_options.FolderDirectoriesExcludeFilters = GetDlgItemText(IDC_FILTERS_EXCLUDE);
        CloseDefault();
        return;
    }
    CDialogBase::OnCommand(id, code);
}
