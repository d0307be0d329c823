// SPDX-License-Identifier: GPL-3.0-or-later
// RSA-2048 Sign and Verify of a folder of 1,000 small files through the real RSA page (offscreen main window,
// its worker, signature files next to the inputs), against openssl pkeyutl run once per file in a shell loop.
// Before timing, the page's signature of a file must be openssl's (PKCS #1 v1.5 is deterministic).
#include "app/CApplicationDialog.h"
#include "app/tabs/CRsaTab.h"
#include "bench/bench_file.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ReportTableView.h"
#include "publickey/KeyConversions.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/RsaPageIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tessarin::ui;

constexpr int kFiles = 1000;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Setup
{
    std::string root, in, privateKey, publicKey;
    std::unique_ptr<CApplicationDialog> dialog;
    bool ok = false;

    Setup()
    {
        root = tessarin::bench::BenchFolder() + "/tessarin-rsa-page";
        in = root + "/in";
        fs::remove_all(root);
        fs::create_directories(in);
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/%04d.dat", i);
            std::ofstream(in + name, std::ios::binary) << "small file number " << i << " of the benchmark\n";
        }
        privateKey = root + "/private.pem";
        publicKey = root + "/public.pem";
        const std::string keys = "openssl genrsa -traditional -out " + privateKey +
                                 " 2048 2>/dev/null && openssl rsa -in " + privateKey + " -pubout -out " + publicKey +
                                 " 2>/dev/null";
        if (std::system(keys.c_str()) != 0)
            return;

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
        CRsaTab& page = dialog->RsaTab();
        page.SetDlgItemText(IDC_RSA_PUBLIC_KEY, publicKey);
        page.SetDlgItemText(IDC_RSA_PRIVATE_KEY, privateKey);
        auto* format = page.GetDlgItemAs<QComboBox>(IDC_RSA_KEY_FORMAT);
        format->setCurrentIndex(KeyEncoding_Pem);
        emit format->activated(KeyEncoding_Pem);
        QCoreApplication::processEvents();

        // Known answer: the page's signature of the first file is openssl's.
        Run(IDC_RSA_SIGN);
        const std::string first = in + "/0000.dat";
        const std::string command = "openssl pkeyutl -sign -rawin -digest sha1 -inkey " + privateKey + " -in " + first +
                                    " -out " + root + "/check.sig";
        ok = std::system(command.c_str()) == 0 && ReadAll(first + ".sig") == ReadAll(root + "/check.sig") &&
             ReadAll(first + ".sig").size() == 256;
    }

    /** Clicks a command of the page and pumps events until its worker has ended. */
    void Run(int id)
    {
        CRsaTab& page = dialog->RsaTab();
        MessageBoxSeam::Reset();
        // A results window of Verify is read and closed as soon as it shows.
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
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void PageCommand(benchmark::State& state, int id)
{
    Setup& setup = Shared();
    if (!setup.ok) {
        state.SkipWithError("known answer failed (or openssl missing)");
        return;
    }
    for (auto _ : state)
        setup.Run(id);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void OpensslLoop(benchmark::State& state, bool sign)
{
    Setup& setup = Shared();
    if (!setup.ok) {
        state.SkipWithError("known answer failed (or openssl missing)");
        return;
    }
    const std::string body =
        sign ? "openssl pkeyutl -sign -rawin -digest sha1 -inkey " + setup.privateKey + " -in \"$f\" -out \"$f.osig\""
             : "openssl pkeyutl -verify -rawin -digest sha1 -pubin -inkey " + setup.publicKey +
                   " -in \"$f\" -sigfile \"$f.sig\" >/dev/null";
    const std::string loop = "for f in " + setup.in + "/*.dat; do " + body + " || exit 1; done";
    for (auto _ : state)
        if (std::system(loop.c_str()) != 0)
            state.SkipWithError("openssl failed");
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_PageSign(benchmark::State& state)
{
    PageCommand(state, IDC_RSA_SIGN);
}
void BM_PageVerify(benchmark::State& state)
{
    PageCommand(state, IDC_RSA_VERIFY);
}
void BM_OpensslSignLoop(benchmark::State& state)
{
    OpensslLoop(state, true);
}
void BM_OpensslVerifyLoop(benchmark::State& state)
{
    OpensslLoop(state, false);
}

BENCHMARK(BM_PageSign)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpensslSignLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PageVerify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpensslVerifyLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Dispatcher::Install();
    RegisterProgramResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Shared().dialog) {
        Shared().dialog->GetWindow()->close();
        Shared().dialog.reset();
        fs::remove_all(Shared().root);
    }
    return 0;
}
