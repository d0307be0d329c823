// SPDX-License-Identifier: GPL-3.0-or-later
// "Folders Filters": the include and exclude masks of a Folder input.
#pragma once

#include "framework/ui/CDialogBase.h"

class COptions;

class CFolderFiltersDialog : public CDialogBase
{
public:
    explicit CFolderFiltersDialog(COptions& options) : m_options(options) {}

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;

private:
    COptions& m_options;
};
