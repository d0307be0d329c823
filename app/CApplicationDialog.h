// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window: the main dialog with the "String <-> Hex" and "About" pages and its placement.
#pragma once

#include "app/CMainDialog.h"
#include "app/tabs/CAboutTab.h"
#include "app/tabs/CStringHexTab.h"

class CApplicationDialog : public CMainDialog
{
public:
    CApplicationDialog();
    ~CApplicationDialog() override;

    CStringHexTab& StringHexTab() { return m_stringHexTab; }
    CAboutTab& AboutTab() { return m_aboutTab; }

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    void AddExtraTabs() override;

private:
    CAboutTab m_aboutTab;
    CStringHexTab m_stringHexTab;
};

/** Saves the window's placement under "DialogPlacement" in the ini file. */
bool SaveWindowPlacement(QWidget* window, const std::string& iniPath);
/**
 * Applies the saved placement, kept on the screens that exist now; without one the window keeps its size and
 * is centred on the primary screen (false).
 */
bool RestoreWindowPlacement(const std::string& iniPath, QWidget* window, int minVisibleWidth, int minVisibleHeight);
