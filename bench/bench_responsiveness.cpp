// SPDX-License-Identifier: GPL-3.0-or-later
// How the window answers while large results arrive, and how fast a Cancel ends a row inside one large file.
//
// Through the real main window (offscreen): the longest gap of a 1 ms heartbeat timer on the GUI thread while
// a 16 MiB file is ciphered into the Cipher page's list (its hex text in one cell) and while it is encoded into
// the Base64 page's result box (with accessibility on and the box read through its accessible interface, as with
// a screen reader), with the process's peak memory growth over the run. Known answers: the cell is the hex of `openssl
// enc -aes-128-cbc`, the box the text of `base64 -w 72`.
//
// A pasted File(s) list of 10,000 pieces, among them names holding ';' and pieces that name nothing: the longest gap
// while the window settles the list and a click moves to another tab, with the file-system look-ups it took. Known
// answer: the input's file list has the expected paths.
//
// A paste of 2,000,000 characters into the File(s) field (Ctrl+V reaching the field as a key press does) with a click
// on another tab right after: the longest gap, and the time until the click has taken effect. Known answer, checked
// before the timing: the paste is refused with the box that gives its length and the limit, the field unchanged.
//
// At the engine level: a row over a 1 GiB (sparse) file whose input carries the run's cancel event, set after
// 300 ms; the time from setting the event to the engine's return.
#include "app/CApplicationDialog.h"
#include "app/CInputSource.h"
#include "app/tabs/base64/CBase64Tab.h"
#include "app/tabs/cipher/CCipherTab.h"
#include "bench/bench_file.h"
#include "cipher/CipherFunctions.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "hashing/Base64Operations.h"
#include "hashing/DigestOperations.h"
#include "platform/sys/Event.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextView.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/Base64PageIds.h"
#include "resources/pages/CipherPageIds.h"
#include "tests/support/AccessibilitySwitch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr std::uint64_t kOutputBytes = 16u << 20;
constexpr std::uint64_t kLargeBytes = std::uint64_t{1} << 30;
const char* const kKey = "000102030405060708090A0B0C0D0E0F";
const char* const kIv = "0F0E0D0C0B0A09080706050403020100";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/** A field of /proc/self/status in KiB ("VmRSS", "VmHWM"). */
long StatusKiB(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

/** Starts a new peak: the high-water mark becomes the current resident size. */
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

/** Serves the GUI with a 1 ms heartbeat until done(); the longest gap between beats, in ms. */
double LongestGap(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start(1);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (int i = 0; i < 20; ++i) // what was posted at the end (the list's cell, the box's text)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

/** The window and the 16 MiB input, made once. */
struct Window
{
    std::string root = tessarin::bench::BenchFolder() + "/tessarin-responsiveness";
    std::string input;
    std::unique_ptr<CApplicationDialog> dialog;

    Window()
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        const auto bytes = tessarin::bench::PseudoRandomBytes(kOutputBytes);
        input = root + "/input.bin";
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        tessarin::bench::ReadIntoPageCache(input);
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        tessarin::ui::MessageBoxSeam::Reset();
        dialog = std::make_unique<CApplicationDialog>();
        dialog->AboutTab().SetAddresses({});
        dialog->CreateModeless(nullptr, IDD_MAIN, IDI_PROGRAM)->show();
        dialog->GetOptions()->ShowMessageBoxOnSuccess = 0;
        auto* type = dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
        type->setCurrentIndex(0);
        emit type->activated(0);
        QLineEdit* edit = dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit();
        edit->setText(QString::fromStdString(input));
        emit edit->textEdited(edit->text());
        QCoreApplication::processEvents();
    }
    ~Window() { std::filesystem::remove_all(root); }

    void Close()
    {
        if (dialog) {
            dialog->GetWindow()->close();
            dialog.reset();
        }
    }

    void ShowTab(const char* title)
    {
        auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
};

Window& TheWindow()
{
    static Window window;
    return window;
}

template <class Page>
void Combo(Page& page, int id, int index)
{
    auto* combo = page.template GetDlgItemAs<QComboBox>(id);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

/** Runs a page's command and sets the stall and memory counters; false when it could not be measured. */
template <class Page>
bool Measure(benchmark::State& state, Page& page, int command, const std::function<bool()>& shown)
{
    QCoreApplication::processEvents();
    const long before = StatusKiB("VmRSS");
    ResetPeak();
    page.template GetDlgItemAs<QAbstractButton>(command)->click();
    const double gap = LongestGap([&] { return !page.IsWorkerRunning() && shown(); });
    const long peak = StatusKiB("VmHWM");
    state.counters["longest_gui_stall_ms"] = gap;
    state.counters["peak_rss_growth_MiB"] = double(peak - before) / 1024;
    state.counters["peak_rss_growth_x_output"] = double(peak - before) * 1024 / double(kOutputBytes);
    return before > 0 && peak > 0;
}

void BM_CipherListOutput16MiB(benchmark::State& state)
{
    Window& w = TheWindow();
    w.ShowTab("Cipher");
    CCipherTab& page = w.dialog->CipherTab();
    CCipherResultsList& list = *page.GetResultsList();
    Combo(page, IDC_CIPHER_KEY_FORMAT, 0);
    Combo(page, IDC_CIPHER_IV_FORMAT, 0);
    page.GetDlgItemAs<QLineEdit>(IDC_CIPHER_KEY)->setText(kKey);
    page.GetDlgItemAs<QLineEdit>(IDC_CIPHER_IV)->setText(kIv);
    Combo(page, IDC_CIPHER_MODE, 1);    // CBC
    Combo(page, IDC_CIPHER_PADDING, 5); // the default: PKCS #7 for CBC
    page.SetOutputModeRadios(0);        // the list
    page.GetDlgItemAs<QAbstractButton>(IDC_CIPHER_UNCHECK_ALL)->click();
    int row = -1;
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.GetItemText(r, 0) == "AES")
            row = r;
    list.SetItemChecked(row, true);
    list.SetItemText(row, 2, std::string());

    // A first run pays once per process for code, fonts and thread arenas; the figures are of a later one.
    Measure(state, page, IDC_CIPHER_ENCODE, [&] { return list.GetItemTextSize(row, 2) > 1; });
    list.SetItemText(row, 2, std::string());
    for (auto _ : state) {
        if (!Measure(state, page, IDC_CIPHER_ENCODE, [&] { return list.GetItemTextSize(row, 2) > 1; }))
            state.SkipWithError("no memory figures");
    }
    const std::string reference = w.root + "/reference.bin";
    const std::string tool =
        std::string("openssl enc -aes-128-cbc -K ") + kKey + " -iv " + kIv + " -in " + w.input + " -out " + reference;
    if (std::system(tool.c_str()) != 0 || list.GetItemText(row, 2) != Hex(ReadAll(reference)))
        state.SkipWithError("the cell is not the hex of openssl's ciphertext");
}

void BM_Base64ResultBox16MiB(benchmark::State& state)
{
    Window& w = TheWindow();
    w.ShowTab("Base64");
    CBase64Tab& page = w.dialog->Base64Tab();
    page.GetDlgItemAs<QAbstractButton>(IDC_BASE64_OUTPUT_BUFFER)->click();
    auto* box = page.GetDlgItemAs<tessarin::ui::TextView>(IDC_BASE64_RESULT);
    // As with a screen reader: the result's arrival is announced, and the box's text is read through its accessible
    // interface, its end as soon as it is shown.
    tessarin::test::SetAccessibilityActive(true);
    if (!QAccessible::isActive())
        state.SkipWithError("accessibility stays off");
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(box)->textInterface();
    text->characterCount();
    const auto read = [&] {
        const int count = box->Text().empty() ? 0 : text->characterCount();
        return count > 0 && !text->text(count - 72, count).isEmpty();
    };
    // A first run pays once per process for code, fonts and thread arenas; the figures are of a later one.
    Measure(state, page, IDC_BASE64_ENCODE, read);
    for (auto _ : state) {
        page.SetDlgItemText(IDC_BASE64_RESULT, std::string());
        if (!Measure(state, page, IDC_BASE64_ENCODE, read))
            state.SkipWithError("no memory figures");
    }
    const std::string reference = w.root + "/reference.b64";
    if (std::system(("base64 -w 72 " + w.input + " > " + reference).c_str()) != 0)
        state.SkipWithError("base64 failed");
    std::string expected = ReadAll(reference);
    std::string shown = page.GetDlgItemText(IDC_BASE64_RESULT);
    while (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    // The box opens with a title line.
    const std::string title = "Base64 encoded result (text):\n";
    if (shown.rfind(title, 0) == 0)
        shown.erase(0, title.size());
    if (shown != expected)
        state.SkipWithError("the box is not base64's text");
    else if (text->characterCount() != int(box->Text().size()) ||
             text->text(0, text->characterCount()).toStdString() != box->Text())
        state.SkipWithError("the box's accessible text is not its text");
    tessarin::test::SetAccessibilityActive(false);
}

void BM_PastedSemicolonList10000Pieces(benchmark::State& state)
{
    Window& w = TheWindow();
    w.ShowTab("Cipher");
    // The box holds at most 32,767 characters: short names, relative to the working folder, make 10,000 pieces.
    const std::string folder = w.root + "/list";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/a;b").put('1');
    std::ofstream(folder + "/f").put('2');
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // Each group: a name holding ';', a piece that names nothing, a plain file.
    std::string text;
    std::vector<std::string> expected;
    constexpr int kPieces = 10000;
    for (int piece = 0; piece < kPieces; piece += 4) {
        text += (text.empty() ? "" : ";") + std::string("a;b;x;f");
        expected.insert(expected.end(), {"a;b", "x", "f"});
    }
    QLineEdit* edit = w.dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit();
    const auto paste = [&](const std::string& value) {
        edit->setFocus();
        edit->setText(QString::fromStdString(value));
        emit edit->textEdited(edit->text());
    };
    for (auto _ : state) {
        paste(w.input);
        QCoreApplication::processEvents();
        const std::uint64_t before = FileListLookupCount();
        paste(text);
        double gap = LongestGap([&] { return FileListLookupCount() - before >= std::uint64_t(kPieces) / 2; });
        // A click on another tab takes the focus from the box.
        w.dialog->GetDlgItem(IDC_TABS)->setFocus();
        w.ShowTab("Base64");
        bool shown = false;
        gap = std::max(gap, LongestGap([&] { return std::exchange(shown, true); }));
        state.counters["longest_gui_stall_ms"] = gap;
        state.counters["file_system_lookups"] = double(FileListLookupCount() - before);
    }
    auto source = w.dialog->CreateInputSource();
    int stopped = 0;
    source->BuildFileList(nullptr, stopped);
    if (edit->text().toStdString() != text || source->GetFileList() != expected)
        state.SkipWithError("the list's paths are not the expected ones");
    paste(w.input);
    QCoreApplication::processEvents();
    std::filesystem::current_path(workingFolder);
    std::filesystem::remove_all(folder);
}

void BM_PasteOfTwoMillionCharacters(benchmark::State& state)
{
    Window& w = TheWindow();
    w.ShowTab("Cipher");
    QLineEdit* edit = w.dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit();
    const QString before = edit->text();
    std::string text;
    for (int i = 0; text.size() < 2000000; ++i)
        text += w.root + "/a-file-in-a-long-pasted-list-" + std::to_string(i) + ".bin;";
    text.resize(2000000);
    QApplication::clipboard()->setText(QString::fromStdString(text));
    bool pasted = false;
    const auto paste = [&] {
        edit->setFocus();
        edit->selectAll();
        // To the box that takes the field's focus, as the window hands it the keys.
        QWidget* keys = edit->focusProxy() ? edit->focusProxy() : edit;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(keys, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(keys, &release);
        pasted = true;
    };
    tessarin::ui::MessageBoxSeam::Reset();
    tessarin::ui::MessageBoxSeam::SetNextAnswer(tessarin::ui::IDOK);
    paste();
    const auto boxes = tessarin::ui::MessageBoxSeam::Record();
    if (boxes.size() != 1 ||
        boxes[0].text != "The pasted text is 2,000,000 characters long; the field holds at most 1,048,576 characters. "
                         "The field is left as it was." ||
        edit->text() != before) {
        state.SkipWithError("the paste was not refused with its box, the field unchanged");
        return;
    }
    auto* tabs = w.dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    for (auto _ : state) {
        w.ShowTab("Cipher");
        tessarin::ui::MessageBoxSeam::SetNextAnswer(tessarin::ui::IDOK);
        pasted = false;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, edit, paste);
        // The click on another tab, queued right behind the paste.
        QTimer::singleShot(0, tabs, [&] {
            w.dialog->GetDlgItem(IDC_TABS)->setFocus();
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == "Base64")
                    tabs->setCurrentIndex(i);
        });
        qint64 answered = -1;
        const double gap = LongestGap([&] {
            if (answered < 0 && pasted && tabs->tabText(tabs->currentIndex()) == "Base64")
                answered = clock.nsecsElapsed();
            return answered >= 0;
        });
        state.counters["longest_gui_stall_ms"] = gap;
        state.counters["paste_to_tab_click_ms"] = double(answered) / 1e6;
    }
    QApplication::clipboard()->clear();
}

/** A 1 GiB file with no blocks on the disk: reads give zeros at page-cache speed. */
std::string SparseFile()
{
    static const std::string path = [] {
        std::string p = tessarin::bench::BenchFolder() + "/tessarin-cancel-1GiB.bin";
        std::filesystem::remove(p);
        std::ofstream(p, std::ios::binary).close();
        std::filesystem::resize_file(p, kLargeBytes);
        return p;
    }();
    return path;
}

/**
 * Runs row(input) on a thread over the 1 GiB file with the event attached, sets the event after 300 ms and
 * reports the time from the set to the row's return; the row must fail.
 */
void MeasureCancel(benchmark::State& state, const std::function<bool(IDataProvider*)>& row)
{
    for (auto _ : state) {
        CFileDataProvider input;
        input.SetFileName(SparseFile().c_str());
        if (!input.Open()) {
            state.SkipWithError("cannot open the 1 GiB file");
            return;
        }
        tessarin::sys::Event cancel;
        input.SetCancelEvent(&cancel);
        std::chrono::steady_clock::time_point ended;
        bool ok = true;
        std::thread worker([&] {
            ok = row(&input);
            ended = std::chrono::steady_clock::now();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto set = std::chrono::steady_clock::now();
        cancel.Set();
        worker.join();
        state.counters["cancel_to_return_ms"] = std::chrono::duration<double, std::milli>(ended - set).count();
        if (ok || ended < set)
            state.SkipWithError("the row ended before the cancel or did not fail");
    }
}

void BM_CancelCipherRow1GiB(benchmark::State& state)
{
    const std::string outPath = tessarin::bench::BenchFolder() + "/tessarin-cancel-out.bin";
    MeasureCancel(state, [&](IDataProvider* input) {
        CFileDataProvider output;
        output.SetFileName(outPath.c_str());
        output.SetWritable(1);
        output.Open();
        const std::uint8_t key[16] = {};
        char error[1024];
        const int ok =
            ProcessCipher_AES(input, 0, kLargeBytes, &output, key, 16, key, 16, nullptr, 0, 0, CipherModeId::CBC,
                              CipherPadding::Pkcs5, CipherDirection::Encrypt, nullptr, error, sizeof error);
        output.Close();
        return ok != 0;
    });
    std::filesystem::remove(outPath);
}

void BM_CancelMd2Row1GiB(benchmark::State& state)
{
    MeasureCancel(state, [](IDataProvider* input) {
        char error[1024];
        return !ComputeHash_MD2(input, 0, kLargeBytes, error, sizeof error).empty();
    });
}

void BM_CancelSha256Row1GiB(benchmark::State& state)
{
    MeasureCancel(state, [](IDataProvider* input) {
        char error[1024];
        return !ComputeHash_SHA256(input, 0, kLargeBytes, error, sizeof error).empty();
    });
}

void BM_CancelBase64Row1GiB(benchmark::State& state)
{
    const std::string outPath = tessarin::bench::BenchFolder() + "/tessarin-cancel-out.b64";
    MeasureCancel(state, [&](IDataProvider* input) {
        CFileDataProvider output;
        output.SetFileName(outPath.c_str());
        output.SetWritable(1);
        output.Open();
        char error[1024];
        const int ok = EncodeBase64(input, 0, kLargeBytes, &output, 0, error, sizeof error);
        output.Close();
        return ok != 0;
    });
    std::filesystem::remove(outPath);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    tessarin::ui::Dispatcher::Install();
    RegisterProgramResources();
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> benches[] = {
        {"BM_CipherListOutput16MiB", BM_CipherListOutput16MiB},
        {"BM_Base64ResultBox16MiB", BM_Base64ResultBox16MiB},
        {"BM_PastedSemicolonList10000Pieces", BM_PastedSemicolonList10000Pieces},
        {"BM_PasteOfTwoMillionCharacters", BM_PasteOfTwoMillionCharacters},
        {"BM_CancelCipherRow1GiB", BM_CancelCipherRow1GiB},
        {"BM_CancelMd2Row1GiB", BM_CancelMd2Row1GiB},
        {"BM_CancelSha256Row1GiB", BM_CancelSha256Row1GiB},
        {"BM_CancelBase64Row1GiB", BM_CancelBase64Row1GiB},
    };
    for (const auto& [name, fn] : benches)
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheWindow().Close();
    std::filesystem::remove(SparseFile());
    return 0;
}
