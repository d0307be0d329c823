// SPDX-License-Identifier: GPL-3.0-or-later
// What the key pages' benchmarks share: a folder of 1,000 small files as the input of the real main window
// (offscreen), a page's command run to its end through its worker, and the reference tool run once per file
// in a shell loop.
#pragma once

#include "app/CApplicationDialog.h"
#include "app/tabs/keys/CPublicKeyPage.h"
#include "bench/bench_file.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace tessarin::bench {

inline constexpr int kPageFiles = 1000;

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/** The main window with a folder of kPageFiles small files "NNNN.dat" as its input. */
struct KeyPageWindow
{
    std::string root, in;
    std::unique_ptr<CApplicationDialog> dialog;

    /** Makes root/in with the files (root is emptied first); the window is opened by Open. */
    explicit KeyPageWindow(const std::string& name)
    {
        root = BenchFolder() + "/" + name;
        in = root + "/in";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(in);
        for (int i = 0; i < kPageFiles; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "/%04d.dat", i);
            std::ofstream(in + file, std::ios::binary) << "small file number " << i << " of the benchmark\n";
        }
    }
    ~KeyPageWindow()
    {
        Close();
        std::filesystem::remove_all(root);
    }

    /** Closes the window (before the application ends). */
    void Close()
    {
        if (dialog) {
            dialog->GetWindow()->close();
            dialog.reset();
        }
    }

    /** The window, its input the folder's .dat files, no box at the end of a command. */
    void Open()
    {
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        dialog = std::make_unique<CApplicationDialog>();
        dialog->AboutTab().SetAddresses({});
        dialog->CreateModeless(nullptr, IDD_MAIN, IDI_PROGRAM)->show();
        auto* type = dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
        type->setCurrentIndex(1);
        emit type->activated(1);
        QLineEdit* edit = dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit();
        edit->setText(QString::fromStdString(in));
        emit edit->textEdited(edit->text());
        dialog->GetOptions()->FolderDirectoriesIncludeFiltersEnabled = 1;
        dialog->GetOptions()->FolderDirectoriesIncludeFilters = "*.dat";
        dialog->GetOptions()->ShowMessageBoxOnSuccess = 0;
        QCoreApplication::processEvents();
    }

    /** Picks an item of a page's list as the user does. */
    static void Select(CPublicKeyPage& page, int comboId, int index)
    {
        auto* combo = page.GetDlgItemAs<QComboBox>(comboId);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    /** Clicks a command of the page and pumps events until its worker has ended. */
    static void Run(CPublicKeyPage& page, int id)
    {
        tessarin::ui::MessageBoxSeam::Reset();
        // A results window of Verify is closed as soon as it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(1);
        page.GetDlgItemAs<QAbstractButton>(id)->click();
        while (page.IsWorkerRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }

    /** Times body over the folder's files ("$f" is each path) in one shell loop per iteration. */
    void ShellLoop(benchmark::State& state, const std::string& body) const
    {
        const std::string loop = "for f in " + in + "/*.dat; do " + body + " || exit 1; done";
        for (auto _ : state)
            if (std::system(loop.c_str()) != 0)
                state.SkipWithError("the reference tool failed");
        state.SetItemsProcessed(state.iterations() * kPageFiles);
    }
};

/** A key page's benchmark: the window, the page and the reference tool's commands over each file "$f". */
struct KeyPageBench : KeyPageWindow
{
    using KeyPageWindow::KeyPageWindow;
    virtual ~KeyPageBench() = default;
    virtual CPublicKeyPage& Page() = 0;
    int signId = 0, verifyId = 0;
    std::string toolSign, toolVerify;
    bool ok = false; ///< the known answers held
};

/**
 * Registers Sign and Verify of the page against the tool's loops (in that order: the tool's Verify reads the
 * signatures of its Sign), runs them in an offscreen application, and closes the window before it ends.
 * setup() makes the shared setup at its first call, with the application running.
 */
inline int RunPageBenchmarks(int argc, char** argv, const std::function<KeyPageBench&()>& setup)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    tessarin::ui::Dispatcher::Install();
    RegisterProgramResources();
    auto page = [setup](bool sign) {
        return [setup, sign](benchmark::State& state) {
            KeyPageBench& bench = setup();
            if (!bench.ok) {
                state.SkipWithError("known answer failed (or openssl missing)");
                return;
            }
            for (auto _ : state)
                KeyPageWindow::Run(bench.Page(), sign ? bench.signId : bench.verifyId);
            state.SetItemsProcessed(state.iterations() * kPageFiles);
        };
    };
    auto tool = [setup](bool sign) {
        return [setup, sign](benchmark::State& state) {
            KeyPageBench& bench = setup();
            if (!bench.ok) {
                state.SkipWithError("known answer failed (or openssl missing)");
                return;
            }
            bench.ShellLoop(state, sign ? bench.toolSign : bench.toolVerify);
        };
    };
    for (bool sign : {true, false}) {
        const std::string verb = sign ? "Sign" : "Verify";
        benchmark::RegisterBenchmark(("BM_Page" + verb).c_str(), page(sign))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("BM_Openssl" + verb + "Loop").c_str(), tool(sign))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup().Close();
    return 0;
}

} // namespace tessarin::bench
