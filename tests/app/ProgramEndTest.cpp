// SPDX-License-Identifier: GPL-3.0-or-later
// The program ends while a page's worker waits inside a control read: the main window's loop ends, the window
// and the application go without waiting for the worker, and the worker ends within a second by itself.
#include "app/CApplicationDialog.h"
#include "framework/ui/CWorkingPage.h"
#include "platform/sys/Thread.h"
#include "platform/ui/Dispatcher.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "tests/app/WindowWithPage.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

class ReadingPage : public CWorkingPage
{
public:
    explicit ReadingPage(ITabHost* host) : CWorkingPage(host) {}
    void OnInputTypeChanged(InputType) override {}
    bool StartReading(std::atomic<int>& reads)
    {
        return StartWorker([this, &reads](CWorker& worker) {
            while (!worker.IsCancelRequested()) {
                GetDlgItemText(IDC_ABOUT_TITLE);
                ++reads;
            }
        });
    }

protected:
    void SetCommandsEnabled(bool) override {}
};

using WindowWithReadingPage = tessarin::test::WindowWithPage<ReadingPage>;

TEST(ProgramEnd, QuitWhileAWorkerReadsAControl)
{
    tessarin::test::TempDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tessarin";
    char* argv[] = {name, nullptr};
    std::atomic<int> reads{0};
    // A hang fails the test instead of stalling the suite.
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!finished) {
            std::fprintf(stderr, "the program's end hung on a worker\n");
            std::_Exit(1);
        }
    });
    {
        QApplication application(argc, argv);
        tessarin::ui::Dispatcher::Install();
        RegisterProgramResources();
        WindowWithReadingPage dialog;
        dialog.AboutTab().SetAddresses({});
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(dialog.page.StartReading(reads));
            // Quit once the worker is at work: it then waits inside a read that the GUI thread will not serve.
            QTimer* poll = new QTimer(&application);
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                if (reads.load() > 3) {
                    poll->stop();
                    QCoreApplication::exit(0);
                }
            });
            poll->start(1);
        });
        dialog.ShowModal(nullptr, IDD_MAIN, IDI_PROGRAM);
        EXPECT_TRUE(dialog.page.IsWorkerRunning());
    }
    EXPECT_TRUE(tessarin::sys::WaitForThreads(1000)) << "the worker ends by itself once the program's window is gone";
    finished = true;
    watchdog.join();
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
