// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window: the main dialog with the "String <-> Hex" and "About" pages and its placement.
#pragma once

#include "app/CMainDialog.h"
#include "app/tabs/about/CAboutTab.h"
#include "app/tabs/stringhex/CStringHexTab.h"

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
