// SPDX-License-Identifier: GPL-3.0-or-later
// CDialogBase: closing refused while busy, modal runs (also asked for by a worker), typed message boxes,
// the waits, error texts and the clipboard function.
#include "tests/ui/UiTestSupport.h"

#include "framework/ui/CrashReportUi.h"
#include "framework/ui/ShellDialogs.h"
#include "framework/ui/WindowPlacementUi.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Shell.h"
#include "tests/support/TempDir.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace tessarin::test {
namespace {

inline constexpr ControlTemplate kSmallControls[] = {
    {ControlKind::DefPushButton, IDOK, "OK", 10, 10, 50, 14, style::TabStop},
    {ControlKind::PushButton, IDCANCEL, "Cancel", 64, 10, 50, 14, style::TabStop},
};
inline constexpr DialogTemplate kSmallTemplate{"Small", 130, 34, dialogstyle::SystemMenu, kSmallControls};

enum class ClosePath
{
    Close,
    CloseEx,
    PostClose,
    TitleBar,
};

void PrintTo(ClosePath p, std::ostream* os)
{
    // Indexed by the enumerator's value, so the names must stay in the order of ClosePath; a new
    // enumerator needs its name here too.
    const char* names[] = {"Close", "CloseEx", "PostClose", "TitleBar"};
    *os << names[int(p)];
}

/** Asks the dialog to close one way; true when the call itself reported success. */
bool RequestClose(RecordingDialog& dialog, ClosePath path)
{
    switch (path) {
    case ClosePath::Close:
        return dialog.Close(IDOK);
    case ClosePath::CloseEx:
        return dialog.CloseEx(IDOK, false);
    case ClosePath::PostClose: {
        // The result is that of the post itself, kept before Settle() lets the queued close take
        // effect, so the caller can check the dialog's state as soon as this returns.
        const bool posted = dialog.PostClose(false, false, 0);
        Settle();
        return posted;
    }
    case ClosePath::TitleBar:
        dialog.GetWindow()->close();
        return !dialog.IsRunning();
    }
    return false;
}

class CloseWhileBusyTest : public ::testing::TestWithParam<ClosePath>
{};

TEST_P(CloseWhileBusyTest, RefusedWhileBusyAllowedAfter)
{
    RecordingDialog dialog;
    ASSERT_NE(dialog.CreateModelessIndirect(nullptr, kSmallTemplate, 0), nullptr);
    // A zero wParam raises the busy count, where the non-zero one further down lowers it.
    dialog.SendMessage(WM_DIALOG_BUSY, 0, 0);
    ASSERT_EQ(dialog.GetBusyCount(), 1);
    const int flashes = dialog.GetFlashCount();
    EXPECT_FALSE(RequestClose(dialog, GetParam()));
    EXPECT_TRUE(dialog.IsRunning());
    EXPECT_NE(dialog.GetWindow(), nullptr);
    EXPECT_GT(dialog.GetFlashCount(), flashes) << "a refused close flashes the window";
    EXPECT_EQ(dialog.closeCalls, 0) << "OnClose is not asked while busy";

    dialog.SendMessage(WM_DIALOG_BUSY, 5, 0); // any non-zero wParam lowers
    ASSERT_EQ(dialog.GetBusyCount(), 0);
    RequestClose(dialog, GetParam());
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_TRUE(dialog.Close(0)) << "closing a closed dialog has nothing to do";
    Settle();
}

INSTANTIATE_TEST_SUITE_P(AllPaths, CloseWhileBusyTest,
                         ::testing::Values(ClosePath::Close, ClosePath::CloseEx, ClosePath::PostClose,
                                           ClosePath::TitleBar));

// Two refusals are tried in turn. A non-zero closeMessageResult stops the close before OnClose is
// asked, and closeAllowed set to false makes OnClose itself refuse. The count of 1 after two
// refused attempts shows that the first never reached OnClose.
TEST(DialogBase, CloseMessageHandlerAndOnCloseCanKeepTheDialog)
{
    RecordingDialog dialog;
    ASSERT_NE(dialog.CreateModelessIndirect(nullptr, kSmallTemplate, 0), nullptr);
    dialog.closeMessageResult = 1;
    dialog.GetWindow()->close();
    EXPECT_TRUE(dialog.IsRunning());
    dialog.closeMessageResult = 0;
    dialog.closeAllowed = false;
    dialog.GetWindow()->close();
    EXPECT_TRUE(dialog.IsRunning());
    EXPECT_EQ(dialog.closeCalls, 1);
    dialog.closeAllowed = true;
    dialog.GetWindow()->close();
    EXPECT_FALSE(dialog.IsRunning());
    Settle();
}

TEST(DialogBase, ModalEndsWithCancelOnEscape)
{
    RecordingDialog dialog;
    // ShowModalIndirect blocks until the dialog ends, so the key press is queued beforehand and
    // runs inside the modal loop. It then waits for the window to be visible, since the timer can
    // fire before the dialog is shown.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([&] { return dialog.GetWindow() && dialog.GetWindow()->isVisible(); }));
        QTest::keyClick(dialog.GetWindow(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.ShowModalIndirect(nullptr, kSmallTemplate, 0), IDCANCEL);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.GetWindow(), nullptr);
}

TEST(DialogBase, InitThatClosesEndsTheModalRunAtOnce)
{
    RecordingDialog dialog;
    // Close(7) during initialisation makes 7 the result of the run. Nothing else here would end
    // the dialog, so a modal loop that started anyway would hang the test.
    dialog.onInit = [&] { return dialog.Close(7); };
    EXPECT_EQ(dialog.ShowModalIndirect(nullptr, kSmallTemplate, 0), 7);
}

// A worker asks for a modal dialog: it runs on the GUI thread, and the worker gets its result.
TEST(DialogBase, WorkerModalRunsOnTheGuiThread)
{
    RecordingDialog dialog;
    // -100 means no result yet and must differ from what the dialog returns, as the wait below
    // ends on the change. Atomic because the worker writes it while the GUI thread reads it.
    std::atomic<int> result{-100};
    std::atomic<bool> initOnGui{false};
    dialog.onInit = [&] {
        initOnGui = Dispatcher::IsGuiThread();
        return true;
    };
    // The modal loop runs inside the GUI thread's event handling; a timer in it clicks Cancel.
    QTimer clicker;
    // Polls, because the window does not exist until the worker's request has been handled. The
    // timer is stopped before the click, so Cancel is pressed once and no later tick touches the
    // dialog being closed.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (dialog.GetWindow() && dialog.GetWindow()->isVisible()) {
            clicker.stop();
            QTest::mouseClick(dialog.GetDlgItemAs<QPushButton>(IDCANCEL), Qt::LeftButton);
        }
    });
    clicker.start(5);
    std::thread worker([&] { result = dialog.ShowModalIndirect(nullptr, kSmallTemplate, 0); });
    // The GUI thread has to keep handling events here: the worker's dialog runs on it, so joining
    // at once would leave each thread waiting for the other.
    ASSERT_TRUE(PumpUntil([&] { return result != -100; }));
    worker.join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(initOnGui);
}

// The caption and buttons of each kind, through the test seam.
struct KindCase
{
    // An int rather than a MessageBoxKind, so the table can also hold numbers such as 9 and -1,
    // which are expected to give the same error box as kind 0.
    int kind;
    const char* caption;
    MessageIcon icon;
    MessageButtons buttons;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << "kind" << c.kind;
}

class MessageKindTest : public ::testing::TestWithParam<KindCase>
{};

TEST_P(MessageKindTest, CaptionIconAndButtons)
{
    // The seam's records and answers outlive a single test, so leftovers are cleared first. The
    // queued answer stands in for the user, and ShowMessage returns it.
    MessageBoxSeam::Reset();
    MessageBoxSeam::SetNextAnswer(IDOK);
    RecordingDialog dialog;
    EXPECT_EQ(dialog.ShowMessage("text", static_cast<MessageBoxKind>(GetParam().kind)), IDOK);
    const auto record = MessageBoxSeam::Record();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].caption, GetParam().caption);
    EXPECT_EQ(record[0].icon, GetParam().icon);
    EXPECT_EQ(record[0].buttons, GetParam().buttons);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, MessageKindTest,
                         ::testing::Values(KindCase{0, "Error", MessageIcon::Error, MessageButtons::Ok},
                                           KindCase{1, "Error", MessageIcon::Error, MessageButtons::YesNo},
                                           KindCase{2, "Warning", MessageIcon::Warning, MessageButtons::Ok},
                                           KindCase{3, "Warning", MessageIcon::Warning, MessageButtons::YesNo},
                                           KindCase{4, "Information", MessageIcon::Information, MessageButtons::Ok},
                                           KindCase{5, "Information", MessageIcon::Information, MessageButtons::YesNo},
                                           KindCase{6, "Question", MessageIcon::Question, MessageButtons::YesNo},
                                           KindCase{7, "Question", MessageIcon::Question, MessageButtons::YesNoCancel},
                                           KindCase{9, "Error", MessageIcon::Error, MessageButtons::Ok},
                                           KindCase{-1, "Error", MessageIcon::Error, MessageButtons::Ok}));

TEST(DialogBase, CallerCaptionKeepsTheKindsStyle)
{
    MessageBoxSeam::Reset();
    MessageBoxSeam::SetNextAnswer(IDNO);
    RecordingDialog dialog;
    EXPECT_EQ(dialog.ShowMessageBox("text", "Mine", MessageKindWarningYesNo), IDNO);
    const auto record = MessageBoxSeam::Record();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].caption, "Mine");
    EXPECT_EQ(record[0].icon, MessageIcon::Warning);
    EXPECT_EQ(record[0].buttons, MessageButtons::YesNo);
}

// A real box: a page counts itself busy while it shows, the modal main window does not.
TEST(DialogBase, PageIsBusyWhileItsBoxIsOpen)
{
    // No answer is queued after this reset, so ShowMessage opens a real QMessageBox and blocks in
    // its loop, where the timer's lambda runs.
    MessageBoxSeam::Reset();
    RecordingDialog page;
    ASSERT_NE(page.CreateModelessIndirect(nullptr, kSmallTemplate, 0), nullptr);
    // This and the next variable start with values the checks would reject, so a lambda that never
    // ran cannot pass.
    int busyDuring = -1;
    bool closedDuring = true;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
        busyDuring = page.GetBusyCount();
        closedDuring = page.Close(0);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(page.ShowMessage("Proceed?", MessageKindQuestion), IDYES);
    EXPECT_EQ(busyDuring, 1);
    EXPECT_FALSE(closedDuring);
    EXPECT_EQ(page.GetBusyCount(), 0);
    EXPECT_TRUE(page.Close(0));
    Settle();
}

TEST(DialogBase, WaitWhileRunningTimesOutAndWaitsForTheEnd)
{
    RecordingDialog dialog;
    ASSERT_NE(dialog.CreateModelessIndirect(nullptr, kSmallTemplate, 0), nullptr);
    std::atomic<bool> timedOut{false};
    std::atomic<long long> elapsedMs{0};
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        // Stored before elapsedMs, because the GUI thread pumps until elapsedMs changes.
        // WaitWhileRunning returns false on a timeout, hence the negation.
        timedOut = !dialog.WaitWhileRunning(250);
        elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    });
    ASSERT_TRUE(PumpUntil([&] { return elapsedMs != 0; }));
    worker.join();
    EXPECT_TRUE(timedOut);
    // The lower bound lies above the 250 ms asked for, so a wait that ended exactly at its timeout
    // would fail here.
    EXPECT_GE(elapsedMs, 280);
    EXPECT_LT(elapsedMs, 2000);
    EXPECT_FALSE(dialog.WaitForDialogThread(100)) << "the GUI thread never waits for itself";

    // From a worker, PostClose with wait returns once the GUI thread closed the dialog.
    std::atomic<int> closed{-1};
    // PostClose waits here for the GUI thread to close the dialog, so that thread pumps until
    // closed leaves -1 before it joins; joining first would block both.
    std::thread closer([&] { closed = dialog.PostClose(false, true, kInfinite) ? 1 : 0; });
    ASSERT_TRUE(PumpUntil([&] { return closed != -1; }));
    closer.join();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(dialog.IsRunning());
    Settle();
}

struct ErrorCase
{
    const char* name;
    int code;
    const char* expected;
    // 1 when the system has a text for the code, 0 when the code is given as hexadecimal instead.
    int result;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatErrorTest : public ::testing::TestWithParam<ErrorCase>
{};

// System texts as python3's os.strerror gives them on this machine.
TEST_P(FormatErrorTest, TextAndSystemReason)
{
    char buffer[kErrorTextSize];
    EXPECT_EQ(FormatWin32Error(buffer, sizeof buffer, "Open", GetParam().code), GetParam().result);
    EXPECT_STREQ(buffer, GetParam().expected);
}

// A known code puts the system text on a second line after CR LF. An unknown one is written as
// eight hexadecimal digits: 123456 is 1E240 and is padded to 0x0001E240, and -1 shows as its
// 32-bit pattern 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(Codes, FormatErrorTest,
                         ::testing::Values(ErrorCase{"ENOENT", 2, "Open\r\nNo such file or directory", 1},
                                           ErrorCase{"EACCES", 13, "Open\r\nPermission denied", 1},
                                           ErrorCase{"Unknown", 123456, "Open Error 0x0001E240", 0},
                                           ErrorCase{"Negative", -1, "Open Error 0xFFFFFFFF", 0}));

TEST(FormatWin32Error, NeverWritesPastItsBuffer)
{
    const std::string longText(2000, 'x');
    // Sixteen bytes longer than the size passed in and filled with '#', so a write past the stated
    // end changes a guard byte. The text of 2000 characters is cut to kErrorTextSize - 1, which
    // leaves the last byte for the terminator.
    char buffer[kErrorTextSize + 16];
    std::memset(buffer, '#', sizeof buffer);
    FormatWin32Error(buffer, kErrorTextSize, longText.c_str(), 2);
    EXPECT_EQ(std::strlen(buffer), kErrorTextSize - 1);
    for (std::size_t i = kErrorTextSize; i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], '#') << "byte " << i << " written";

    char tiny[1] = {'#'};
    FormatWin32Error(tiny, sizeof tiny, "text", 2);
    EXPECT_EQ(tiny[0], '\0');

    // A cut never leaves half a character: "é" is two bytes, and only one would fit after "ab".
    char small[4];
    FormatWin32Error(small, sizeof small, "ab\xC3\xA9", 999999);
    EXPECT_STREQ(small, "ab");
    EXPECT_EQ(FormatWin32Error(nullptr, 10, "x", 2), 0);
}

TEST(Clipboard, CopiesTextAndRegisteredFormats)
{
    MessageBoxSeam::Reset();
    EXPECT_EQ(CopyToClipboard(nullptr, nullptr, CF_TEXT, 10), 0);
    EXPECT_TRUE(MessageBoxSeam::Record().empty()) << "unreadable data fails silently";
    const char text[] = "caf\xC3\xA9";
    // sizeof counts the terminating zero, so 6 bytes are passed for a text of 5; the text read
    // back must not contain it.
    EXPECT_EQ(CopyToClipboard(nullptr, text, CF_UNICODETEXT, sizeof text), 1);
    EXPECT_EQ(GetClipboardText(), "caf\xC3\xA9");
    const unsigned rtf = RegisterClipboardFormat("Rich Text Format");
    EXPECT_NE(rtf, 0u);
    EXPECT_EQ(RegisterClipboardFormat("Rich Text Format"), rtf);
    const char doc[] = "{\\rtf1 x}";
    // Copied under the registered number but read back under the MIME type, so the registered name
    // has to be mapped to that type.
    EXPECT_EQ(CopyToClipboard(nullptr, doc, rtf, sizeof doc), 1);
    EXPECT_EQ(GetClipboardData(kMimeRichText), "{\\rtf1 x}");
}

// While a page's open dialog shows, the main window (root and root owner alike) counts itself busy twice.
TEST(ShellDialogs, FileDialogMarksTheRootWindowsBusy)
{
    FileDialogSeam::Reset();
    RecordingDialog main;
    RecordingDialog page;
    ASSERT_NE(main.CreateModelessIndirect(nullptr, kSmallTemplate, 0), nullptr);
    ASSERT_NE(page.CreateModelessIndirect(main.GetWindow(), kPageTemplate, 0), nullptr);
    int busyDuring = -1;
    bool mainClosedDuring = true;
    // Runs in the open dialog's own loop, while ShowOpenFileDialog is blocked: it reads the count,
    // tries to close main, then dismisses the dialog, which makes the call return false.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        busyDuring = main.GetBusyCount();
        mainClosedDuring = main.Close(0);
        QApplication::activeModalWidget()->close();
    });
    FileDialogRequest request;
    // The owner is the page, yet the count is checked on main, the top of its window chain.
    request.owner = page.GetWindow();
    std::vector<std::string> files;
    EXPECT_FALSE(ShowOpenFileDialog(request, files));
    EXPECT_EQ(busyDuring, 2);
    EXPECT_FALSE(mainClosedDuring);
    EXPECT_EQ(main.GetBusyCount(), 0);
    page.Close(0);
    main.Close(0);
    Settle();
}

TEST(ShellDialogs, BrowseFolderForEditKeepsTheTextOnCancel)
{
    FileDialogSeam::Reset();
    QLineEdit edit("/tmp");
    // An empty answer stands for a cancelled dialog. The call is still recorded, so two records
    // are expected below.
    FileDialogSeam::SetNextAnswer({});
    BrowseFolderForEdit(nullptr, &edit);
    EXPECT_EQ(edit.text(), "/tmp");
    FileDialogSeam::SetNextAnswer({"/var"});
    BrowseFolderForEdit(nullptr, &edit);
    EXPECT_EQ(edit.text(), "/var");
    const auto record = FileDialogSeam::Record();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].initialPath, "/tmp");
    EXPECT_EQ(record[0].title, "Select Folder");
}

TEST(CrashReport, NoAnswerEndsTheOfferForTheProcess)
{
    MessageBoxSeam::Reset();
    FileDialogSeam::Reset();
    // Whether the question was already answered is remembered between calls, so it is reset here
    // and before each later part; otherwise the earlier No would suppress them.
    ResetCrashReportQuestion();
    std::vector<std::string> opened;
    // Collects what would be handed to the shell instead of opening it; returning true reports
    // success. It refers to the local vector, so it must be removed before the test returns, as
    // the last line does.
    ShellSeam::SetHook([&](const std::string&, const std::vector<std::string>& p) {
        opened.insert(opened.end(), p.begin(), p.end());
        return true;
    });
    tessarin::sys::CrashReport report{"report text", "EXCEPTION_INT_DIVIDE_BY_ZERO at address 0x1.", 0x1234};
    const CrashReportOffer offer{"/opt/tessarin/tessarin", "1.0.0", "bugs@example.org", "Thanks"};

    MessageBoxSeam::SetNextAnswer(IDNO);
    ReportCrash(report, offer);
    // The second call needs no new answer: the No given to the first ends the offer, so the record
    // stays at one question.
    ReportCrash(report, offer);
    EXPECT_EQ(MessageBoxSeam::Record().size(), 1u) << "asked once";
    EXPECT_TRUE(opened.empty());

    // Yes, then the save dialog cancelled: no report written, the mail still prepared.
    ResetCrashReportQuestion();
    MessageBoxSeam::Reset();
    MessageBoxSeam::SetNextAnswer(IDYES);
    FileDialogSeam::SetNextAnswer({});
    ReportCrash(report, offer);
    ASSERT_EQ(opened.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the mail link is left open.
    EXPECT_EQ(opened[0].rfind("mailto:bugs@example.org", 0), 0u) << opened[0];
    const auto requests = FileDialogSeam::Record();
    ASSERT_EQ(requests.size(), 1u);
    // A text report, offered as one: no memory dump is spoken of.
    EXPECT_EQ(requests[0].initialPath, "/opt/tessarin/tessarin-crash-report.txt");
    EXPECT_EQ(requests[0].defaultExtension, "txt");
    ASSERT_FALSE(requests[0].filters.empty());
    EXPECT_EQ(requests[0].filters[0].second, "*.txt");
    EXPECT_EQ(MessageBoxSeam::Record()[0].caption, "Exception");
    EXPECT_EQ(MessageBoxSeam::Record()[0].text,
              "An exception has occurred.\r\nDo you want to save a crash report file to report error to author ?");

    // Yes and a file: the report is written there.
    TempDir dir;
    ResetCrashReportQuestion();
    MessageBoxSeam::SetNextAnswer(IDYES);
    FileDialogSeam::SetNextAnswer({dir.File("crash.txt")});
    ReportCrash(report, offer);
    EXPECT_EQ(ReadFileBytes(dir.File("crash.txt")), "report text");
    ShellSeam::SetHook(nullptr);
}

TEST(WindowPlacement, CentredWithoutAStoredPlacementRestoredAfterSaving)
{
    TempDir dir;
    const std::string ini = dir.File("tessarin.ini");
    QWidget window;
    window.resize(300, 200);
    // Nothing is stored yet, so the result is false, but the window is still centred at the given
    // size.
    EXPECT_FALSE(RestoreWindowPlacement(ini, &window, 300, 200));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Half of the spare room on each side, counted from the work area's corner, which need not be
    // 0,0. For a 1920 by 1080 area at 0,0 this gives (810, 440).
    EXPECT_EQ(window.pos(), QPoint(work.left() + (work.width() - 300) / 2, work.top() + (work.height() - 200) / 2));

    window.setGeometry(work.left() + 10, work.top() + 20, 320, 240);
    ASSERT_TRUE(SaveWindowPlacement(&window, ini));
    QWidget other;
    // Starts at another size, so a restore that did nothing would show in the geometry check.
    other.resize(50, 50);
    EXPECT_TRUE(RestoreWindowPlacement(ini, &other, 320, 240));
    EXPECT_EQ(other.geometry(), QRect(work.left() + 10, work.top() + 20, 320, 240));
}

} // namespace
} // namespace tessarin::test
