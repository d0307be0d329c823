// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/SettingsSaveReport.h"

#include "framework/ui/CDialogBase.h"

#include <atomic>

namespace {
std::atomic<bool> g_shown{false};
}

bool ReportSettingsSave(bool saved, const std::string& iniPath, const std::string& errorText, QWidget* owner)
{
    if (saved || g_shown.exchange(true))
        return saved;
    std::string text = "Error saving settings to " + iniPath;
    if (!errorText.empty())
        text += "\r\n" + errorText;
    ShowErrorMessage(owner, text);
    return false;
}
