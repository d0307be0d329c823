// SPDX-License-Identifier: GPL-3.0-or-later
// Program start: the crash hook (and the report of an earlier crash), then the main window.
#include "app/CApplicationDialog.h"
#include "framework/CFileVersionInfo.h"
#include "framework/CrashReport.h"
#include "framework/PathUtils.h"
#include "framework/ui/ShellDialogs.h"
#include "platform/sys/CrashHook.h"
#include "platform/sys/SystemPaths.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"

#include <QApplication>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using namespace tessarin::ui;

namespace {

bool WriteReportFile(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

// An earlier run crashed: offer to keep its report and to mail it.
void OfferCrashReport(const tessarin::sys::CrashReport& report)
{
    if (ShowMessageBox(nullptr, kCrashReportQuestion, kCrashReportCaption, MessageIcon::Question,
                       MessageButtons::YesNo) != IDYES)
        return;
    const std::string executable = tessarin::sys::GetExecutablePath();
    FileDialogRequest request;
    request.filters = {{"CrashDump (.dmp)", "*.dmp"}, {"All(*.*)", "*"}};
    request.defaultExtension = "dmp";
    request.initialPath = ProposedCrashDumpName(executable);
    std::string path;
    if (ShowSaveFileDialog(request, path))
        WriteReportFile(path, report.text);

    CFileVersionInfo version;
    version.Read(executable);
    std::string shortVersion;
    ShortenVersionText(64, version.ProductVersion(), shortVersion);
    const std::string link = BuildBugReportMailLink(TESSARIN_CONTACT_MAIL, std::string(GetFileNamePart(executable)),
                                                    shortVersion, report.instructionAddress, "The Tessarin developers");
    if (!link.empty() && !OpenWithDefaultProgram(link))
        ShowMessageBox(nullptr, kCrashMailErrorText, "Error", MessageIcon::Error, MessageButtons::Ok);
}

} // namespace

int main(int argc, char** argv)
{
    tessarin::sys::GetStartDirectory();
    const std::string configFolder = tessarin::sys::GetConfigDirectory();
    const std::optional<tessarin::sys::CrashReport> pending = tessarin::sys::TakePendingCrashReport(configFolder);
    std::string hookError;
    if (!tessarin::sys::InstallCrashHook(configFolder, &hookError))
        std::fprintf(stderr, "tessarin: no crash report this run: %s\n", hookError.c_str());

    QApplication application(argc, argv);
    Dispatcher::Install();
    RegisterProgramResources();
    QApplication::setWindowIcon(LoadIconById(IDI_PROGRAM));
    if (pending)
        OfferCrashReport(*pending);
    {
        CApplicationDialog dialog;
        dialog.ShowModal(nullptr, IDD_MAIN, IDI_PROGRAM);
    }
    tessarin::sys::UninstallCrashHook();
    return 0;
}
