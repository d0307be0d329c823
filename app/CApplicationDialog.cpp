// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CApplicationDialog.h"

#include "framework/ui/SettingsSaveReport.h"
#include "framework/ui/WindowPlacementUi.h"
#include "resources/ResourceIds.h"

#include <QWidget>

// Extends the main dialog with two extra pages and a window placement, which is restored once the
// base class has initialised and saved before the base class closes.
CApplicationDialog::CApplicationDialog()
{
    m_stringHexTab.SetTabHost(this);
}

CApplicationDialog::~CApplicationDialog()
{
    // The pages go before the main dialog's members: the tab host must not reach them afterwards.
    ReleaseWindows();
}

bool CApplicationDialog::OnInitDialog()
{
    if (!CMainDialog::OnInitDialog())
        return false;
    QWidget* window = GetWindow();
    RestoreWindowPlacement(GetIniFilePath(), window, window->width(), window->height());
    return true;
}

bool CApplicationDialog::OnClose()
{
    std::string error;
    // The placement is written before the base OnClose, which can still refuse: a refused close
    // leaves the new placement in the settings file already.
    const bool saved = SaveWindowPlacement(GetWindow(), GetIniFilePath(), &error);
    ReportSettingsSave(saved, GetIniFilePath(), error, GetWindow());
    return CMainDialog::OnClose();
}

void CApplicationDialog::AddExtraTabs()
{
    AddPage(&m_stringHexTab, "String <-> Hex", IDD_STRING_HEX, IDI_STRING_HEX);
    AddPage(&m_aboutTab, "About", IDD_ABOUT, IDI_ABOUT);
}
