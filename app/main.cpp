// SPDX-License-Identifier: GPL-3.0-or-later
// Program start: the desktop session, the crash hook (and the report of an earlier crash), then the main window, which
// a quit signal or the session's end closes as its close button does; the end waits for a copy over an older file.
#include "app/CApplicationDialog.h"
#include "framework/CFileVersionInfo.h"
#include "framework/ui/CrashReportUi.h"
#include "platform/sys/CrashHook.h"
#include "platform/sys/FileSizeSignal.h"
#include "platform/sys/SystemPaths.h"
#include "platform/sys/Thread.h"
#include "platform/ui/DesktopSession.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/Icons.h"
#include "platform/ui/QuitRequests.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace tessarin::ui;

namespace {

void OfferCrashReport(const tessarin::sys::CrashReport& report)
{
    CrashReportOffer offer;
    offer.executablePath = tessarin::sys::GetExecutablePath();
    CFileVersionInfo version;
    version.Read(offer.executablePath);
    ShortenVersionText(64, version.ProductVersion(), offer.shortVersion);
    offer.mailAddress = TESSARIN_CONTACT_MAIL;
    offer.signature = "The Tessarin developers";
    ReportCrash(report, offer);
}

} // namespace

int main(int argc, char** argv)
{
    tessarin::sys::CatchFileSizeSignal();
    if (const std::string missing = MissingDesktopSessionText(); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    tessarin::sys::GetStartDirectory();

    {
        std::optional<DesktopSessionGuard> sessionGuard(std::in_place);
        QApplication application(argc, argv);
        sessionGuard.reset();
        // Only a start that can show its window takes an earlier crash report and opens its own file: one that
        // cannot leaves the settings folder as it found it.
        const std::string configFolder = tessarin::sys::GetConfigDirectory();
        const std::optional<tessarin::sys::CrashReport> pending = tessarin::sys::TakePendingCrashReport(configFolder);
        std::string hookError;
        if (!tessarin::sys::InstallCrashHook(configFolder, &hookError))
            std::fprintf(stderr, "tessarin: no crash report this run: %s\n", hookError.c_str());
        Dispatcher::Install();
        RegisterProgramResources();
        QApplication::setWindowIcon(LoadIconById(IDI_PROGRAM));
        CApplicationDialog dialog;
        const QuitRequests quitRequests([&dialog] { dialog.EndProgram(); });
        if (!quitRequests.ErrorText().empty())
            std::fprintf(stderr, "tessarin: %s\n", quitRequests.ErrorText().c_str());
        if (pending)
            OfferCrashReport(*pending);
        dialog.ShowModal(nullptr, IDD_MAIN, IDI_PROGRAM);
    }
    // A page that ended while its worker ran has cancelled it; with the GUI gone, the worker's calls return at
    // once. One that is still inside a long engine step must not run on while the program's statics go; one inside
    // a copy over an older file is waited for until the copy is on the disk, however long (a quit signal now is
    // dropped), so that the file is never left half new, half old.
    const bool workersEnded = tessarin::sys::WaitForThreads(1000);
    tessarin::sys::UninstallCrashHook();
    if (!workersEnded) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
