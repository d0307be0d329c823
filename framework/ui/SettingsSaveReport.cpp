// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/SettingsSaveReport.h"

#include "framework/ui/CDialogBase.h"

#include <atomic>
#include <cstdio>

namespace {
// Reports a failed settings save once, in a box or on stderr, and returns the save's result
// unchanged. Both channels share the one "shown" flag.
std::atomic<bool> g_shown{false};
std::atomic<bool> g_onStderr{false};
} // namespace

bool ReportSettingsSave(bool saved, const std::string& iniPath, const std::string& errorText, QWidget* owner)
{
    // The order matters: a successful save returns before the exchange and so does not use up the
    // single report.
    if (saved || g_shown.exchange(true))
        return saved;
    std::string text = "Error saving settings to " + iniPath;
    if (g_onStderr) {
        std::fprintf(stderr, "tessarin: %s%s%s\n", text.c_str(), errorText.empty() ? "" : ": ", errorText.c_str());
        return false;
    }
    if (!errorText.empty())
        text += "\r\n" + errorText;
    ShowErrorMessage(owner, text);
    return false;
}

void ReportSettingsSaveOnStderr()
{
    g_onStderr = true;
}

void ResetSettingsSaveReportForTests()
{
    g_shown = false;
    g_onStderr = false;
}
