// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CrashReportUi.h"

#include "framework/CrashReport.h"
#include "framework/ui/CDialogBase.h"
#include "framework/ui/ShellDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {
// Takes the user from a question to a saved report file and then to a prepared mail. Any answer
// but Yes clears the flag, which ends this call and silences later ones until it is reset; after a
// Yes the flag stays set, so another call asks again. Saving and mailing are independent steps:
// the mail follows whether or not a file was written.
std::atomic<bool> g_ask{true};
}

void ResetCrashReportQuestion()
{
    g_ask = true;
}

void ReportCrash(const tessarin::sys::CrashReport& report, const CrashReportOffer& offer)
{
    using namespace tessarin::ui;
    if (!g_ask)
        return;
    const int answer = ShowMessageBox(nullptr, kCrashReportQuestion, kCrashReportCaption, MessageIcon::Question,
                                      MessageButtons::YesNo);
    if (answer != IDYES) {
        g_ask = false;
        return;
    }

    FileDialogRequest request;
    request.filters = {{"Crash report (.txt)", "*.txt"}, {"All(*.*)", "*.*"}};
    request.filterIndex = 1;
    request.defaultExtension = "txt";
    request.initialPath = ProposedCrashReportName(offer.executablePath);
    request.overwritePrompt = true;
    std::string path;
    // Cancelling here skips the file alone; control still goes on to the mail.
    if (ShowSaveFileDialog(request, path)) {
        // A report that cannot be written leaves the mail without it; nothing is shown.
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(report.text.data(), qint64(report.text.size()));
    }

    // Drops the folder, so "/opt/app/tool" appears in the mail as "tool".
    const std::string name = QFileInfo(QString::fromStdString(offer.executablePath)).fileName().toStdString();
    const std::string link =
        BuildBugReportMailLink(offer.mailAddress, name, offer.shortVersion, report.instructionAddress, offer.signature);
    // With no link there is nothing to open, so the call ends without an error box.
    if (link.empty())
        return;
    if (!OpenWithDefaultProgram(link))
        ShowMessageBox(nullptr, kCrashMailErrorText, "Error", MessageIcon::Error, MessageButtons::Ok);
}
