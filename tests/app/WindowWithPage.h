// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window with one more working page of a test's own, on a tab of its own.
#pragma once

#include "app/CApplicationDialog.h"
#include "resources/ResourceIds.h"

namespace tessarin::test {

template <class Page>
class WindowWithPage : public CApplicationDialog
{
public:
    WindowWithPage() : page(this) { m_workingPages.push_back(&page); }
    ~WindowWithPage() override { ReleaseWindows(); }
    Page page;

protected:
    void AddExtraTabs() override
    {
        CApplicationDialog::AddExtraTabs();
        AddPage(&page, "Working", IDD_ABOUT, IDI_HASH);
    }
};

} // namespace tessarin::test
