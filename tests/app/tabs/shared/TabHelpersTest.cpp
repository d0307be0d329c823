// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' shared helpers: typed text as bytes, the error texts and boxes (also asked for by a worker), the
// file picker's filters and answers, and the file-manager call with files that have gone.
#include "app/tabs/shared/TabHelpers.h"

#include "framework/ui/CComboBoxControl.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TextView.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace tessarin::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- ReadTypedBuffer's conversion ----

struct TypedCase
{
    // Becomes the test's suffix through the generator lambda of the instantiation, so it must be
    // unique within the suite and hold only letters, digits and underscores.
    const char* name;
    // A plain int, so that a case can also pass values that are no kind at all, such as -1 and 3.
    int kind;
    std::string text;
    Bytes expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name instead of
// dumping its raw bytes.
void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedTextTest : public ::testing::TestWithParam<TypedCase>
{};

TEST_P(TypedTextTest, GivesTheBytesOfItsKind)
{
    EXPECT_EQ(TypedTextToBytes(GetParam().kind, GetParam().text), GetParam().expected);
}

// In the hex case the digits left of "0A:1b 2" are 0, A, 1, b and 2: they pair up as 0A and 1B,
// and the 2 has no partner. The last two cases hold valid hex digits, so their empty result comes
// from the kind and not from the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedTextTest,
    ::testing::Values(TypedCase{"EmptyHex", TypedHexBuffer, "", {}}, TypedCase{"EmptyAscii", TypedAsciiString, "", {}},
                      TypedCase{"EmptyUnicode", TypedUnicodeString, "", {}},
                      // Separators are skipped and the lone last digit is dropped.
                      TypedCase{"HexSkipsOthersDropsOddDigit", TypedHexBuffer, "0A:1b 2", {0x0A, 0x1B}},
                      // The text's UTF-8 bytes, counted in bytes: "é" is two of them.
                      TypedCase{"AsciiIsUtf8Bytes", TypedAsciiString, "a\xC3\xA9", {'a', 0xC3, 0xA9}},
                      TypedCase{"UnicodeIsUtf16Le", TypedUnicodeString, "A\xC3\xA9", {'A', 0, 0xE9, 0}},
                      // U+1F600 is a surrogate pair: D83D DE00.
                      TypedCase{
                          "UnicodeSurrogatePair", TypedUnicodeString, "\xF0\x9F\x98\x80", {0x3D, 0xD8, 0x00, 0xDE}},
                      TypedCase{"NoSelection", -1, "41", {}}, TypedCase{"UnknownKind", 3, "41", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The error texts ----

struct EngineErrorCase
{
    const char* name;
    // Not owned, and null is a valid value. The text behind it has to live until the tests have
    // run, which is why the long texts below are constants at namespace scope.
    const char* engineText;
    std::string expected;
};

void PrintTo(const EngineErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class EngineErrorTextTest : public ::testing::TestWithParam<EngineErrorCase>
{};

TEST_P(EngineErrorTextTest, JoinsMessageAndEngineText)
{
    // The message is the same in each case, so only the engine's text decides whether a colon and
    // a second part follow.
    EXPECT_EQ(EngineErrorText("RSA keys Generation Failure", GetParam().engineText), GetParam().expected);
}

const std::string kLong(2000, 'x');
// 1022 ASCII bytes, then a two-byte character across the 1023-byte limit.
const std::string kSplit = std::string(1022, 'y') + "\xC3\xA9";

// The 1023-byte limit counts the engine's text alone, without the message and colon in front.
// kSplit has 1022 + 2 = 1024 bytes, so a plain cut at 1023 would keep the lone byte C3; the whole
// character goes instead and 1022 bytes remain.
INSTANTIATE_TEST_SUITE_P(Cases, EngineErrorTextTest,
                         ::testing::Values(EngineErrorCase{"Null", nullptr, "RSA keys Generation Failure"},
                                           EngineErrorCase{"Empty", "", "RSA keys Generation Failure"},
                                           EngineErrorCase{"Joined", "InvalidArgument: bad size",
                                                           "RSA keys Generation Failure: InvalidArgument: bad size"},
                                           EngineErrorCase{"CutAt1023", kLong.c_str(),
                                                           "RSA keys Generation Failure: " + std::string(1023, 'x')},
                                           EngineErrorCase{"NeverHalfACharacter", kSplit.c_str(),
                                                           "RSA keys Generation Failure: " + std::string(1022, 'y')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileOpenErrorText, ReadingWritingAndALongPathWhole)
{
    EXPECT_EQ(FileOpenErrorText("/tmp/a.bin", false), "Error opening file /tmp/a.bin");
    EXPECT_EQ(FileOpenErrorText("/tmp/a.bin", true), "Error opening file /tmp/a.bin for writing");
    // 1 + 3000 + 8 = 3009 bytes, well past the limit on engine texts, to show that a path is not
    // cut.
    const std::string longPath = "/" + std::string(3000, 'p') + "/key.pem";
    EXPECT_EQ(FileOpenErrorText(longPath, true), "Error opening file " + longPath + " for writing");
}

// ---- Through a real dialog ----

enum : int
{
    kPathEdit = 2001,
    kTypeCombo = 2002,
    kTypedEdit = 2003,
    kResultBox = 2004,
};

inline constexpr ControlTemplate kHelperControls[] = {
    {ControlKind::Edit, kPathEdit, "previous.pem", 4, 4, 200, 14, style::TabStop},
    {ControlKind::ComboBox, kTypeCombo, nullptr, 4, 22, 90, 60, style::TabStop},
    {ControlKind::Edit, kTypedEdit, "", 98, 22, 106, 14, style::TabStop},
    {ControlKind::MultiLineEdit, kResultBox, "first line\nsecond line", 4, 40, 200, 30,
     style::TabStop | style::ReadOnly},
};
inline constexpr DialogTemplate kHelperTemplate{"Helpers", 210, 74, dialogstyle::SystemMenu, kHelperControls};

// Gives each test a live modeless dialog with the controls above. The message box, file dialog and
// shell seams stand in for the real ones and record what the helpers ask for.
class HelpersInDialog : public ::testing::Test
{
protected:
    HelpersInDialog()
    {
        Dispatcher::Install();
        // The seams keep their records and answers outside the fixture. Without a reset, boxes or
        // requests of an earlier test would upset the exact counts checked below.
        MessageBoxSeam::Reset();
        FileDialogSeam::Reset();
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and does
        // not compile in a constructor.
        EXPECT_NE(m_dialog.CreateModelessIndirect(nullptr, kHelperTemplate, 0), nullptr);
        // Wraps a widget that the dialog has to have created already, so this comes after the
        // create call.
        m_combo = std::make_unique<CComboBoxControl>(m_dialog.GetDlgItemAs<QComboBox>(kTypeCombo), nullptr);
        // The tests select an entry by its Typed constant, so the order of these items must match
        // the values of those constants.
        for (const char* item : {"Hex Buffer", "Ascii String", "Unicode String"})
            m_combo->AddString(item);
    }
    ~HelpersInDialog() override
    {
        // The hook set by the folder test refers to locals of that test's body, which are gone by
        // now, so it must not stay installed.
        ShellSeam::SetHook(nullptr);
        // The wrapper refers to a widget of the dialog, so it goes before the dialog is closed.
        m_combo.reset();
        m_dialog.CloseDefault();
        Settle();
    }

    /** Runs fn on a thread of its own while the GUI thread serves the events, as a page's worker would. */
    static void OnWorker(const std::function<void()>& fn)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            fn();
            done = true;
        });
        // The GUI thread has to keep pumping here: a plain join would block it while the worker
        // waits for it to show a box or read a control. The result is checked only after the join,
        // since destroying a joinable std::thread ends the program.
        const bool finished = PumpUntil([&] { return done.load(); });
        worker.join();
        EXPECT_TRUE(finished);
    }

    RecordingDialog m_dialog;
    std::unique_ptr<CComboBoxControl> m_combo;
};

TEST_F(HelpersInDialog, ErrorBoxesFromTheGuiThreadAndFromAWorker)
{
    // One answer for each of the three reports below.
    for (int i = 0; i < 3; ++i)
        MessageBoxSeam::SetNextAnswer(IDOK);
    ReportEngineError(m_dialog, "Encryption Failure", nullptr);
    // OnWorker returns only when the report is done, so the boxes are recorded in the order of
    // these calls.
    OnWorker([&] { ReportEngineError(m_dialog, "Encryption Failure", "bad key"); });
    OnWorker([&] { ReportFileOpenError(m_dialog, "/tmp/out.bin", true); });

    const auto shown = MessageBoxSeam::Record();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Encryption Failure");
    EXPECT_EQ(shown[1].text, "Encryption Failure: bad key");
    EXPECT_EQ(shown[2].text, "Error opening file /tmp/out.bin for writing");
    for (const auto& box : shown) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, MessageIcon::Error);
        // Holds for the two worker reports as well: the helper has to hand the box over to the GUI
        // thread.
        EXPECT_TRUE(box.onGuiThread);
    }
}

TEST_F(HelpersInDialog, ReadTypedBufferFollowsTheComboOnEitherThread)
{
    // The same four characters are read under each kind: two bytes as hex, four as ASCII with
    // their case kept, eight as UTF-16.
    m_dialog.SetDlgItemText(kTypedEdit, "0a1B");
    m_combo->SetSelection(-1);
    EXPECT_TRUE(ReadTypedBuffer(*m_combo, m_dialog, kTypedEdit).empty()) << "no type selected";

    m_combo->SetSelection(TypedHexBuffer);
    EXPECT_EQ(ReadTypedBuffer(*m_combo, m_dialog, kTypedEdit), (Bytes{0x0A, 0x1B}));
    m_combo->SetSelection(TypedAsciiString);
    Bytes fromWorker;
    // The worker writes the local without a lock; the join inside OnWorker comes before the read.
    OnWorker([&] { fromWorker = ReadTypedBuffer(*m_combo, m_dialog, kTypedEdit); });
    EXPECT_EQ(fromWorker, (Bytes{'0', 'a', '1', 'B'}));
    m_combo->SetSelection(TypedUnicodeString);
    EXPECT_EQ(ReadTypedBuffer(*m_combo, m_dialog, kTypedEdit), (Bytes{'0', 0, 'a', 0, '1', 0, 'B', 0}));
}

TEST_F(HelpersInDialog, PickFileFillsTheEditOrLeavesItOnCancel)
{
    FileDialogSeam::SetNextAnswer({"/keys/public.pem"});
    PickFileIntoEdit(m_dialog, PickFileFilter::KeyFile, kPathEdit);
    EXPECT_EQ(m_dialog.GetDlgItemText(kPathEdit), "/keys/public.pem");

    // An empty list of paths stands for a cancelled dialog.
    FileDialogSeam::SetNextAnswer({});
    OnWorker([&] { PickFileIntoEdit(m_dialog, PickFileFilter::SignatureFile, kPathEdit); });
    EXPECT_EQ(m_dialog.GetDlgItemText(kPathEdit), "/keys/public.pem") << "a cancelled dialog changes nothing";

    FileDialogSeam::SetNextAnswer({"/out/new.bin"});
    PickFileIntoEdit(m_dialog, PickFileFilter::OutputFile, kPathEdit);
    EXPECT_EQ(m_dialog.GetDlgItemText(kPathEdit), "/out/new.bin");

    using Filters = std::vector<std::pair<std::string, std::string>>;
    const auto requests = FileDialogSeam::Record();
    // The cancelled dialog counts too, as the request is recorded whatever the answer.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].filters, (Filters{{"Bin,Hex,Txt,Pem", "*.bin;*.hex;*.txt;*.pem"}, {"All", "*.*"}}));
    EXPECT_EQ(requests[1].filters, (Filters{{"Sig", "*.sig"}, {"All", "*.*"}}));
    EXPECT_EQ(requests[2].filters, (Filters{{"All", "*.*"}}));
    EXPECT_TRUE(requests[0].mustExist);
    EXPECT_TRUE(requests[1].mustExist);
    EXPECT_FALSE(requests[2].mustExist) << "an output file may be new";
    for (const auto& request : requests) {
        EXPECT_EQ(request.title, "Select File");
        EXPECT_EQ(request.owner, m_dialog.GetWindow());
    }
}

TEST_F(HelpersInDialog, TheRealPickerShowsFilesWithoutADotUnderAll)
{
    // The real dialog this time: its filters are read once it is up, then it is cancelled.
    QStringList filters;
    // A named std::function, so that the lambda can pass itself to the timer again. It is captured
    // by reference and must outlive each pending shot; once it has rejected the picker it returns
    // without setting another.
    std::function<void()> answer = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* picker = qobject_cast<QFileDialog*>(widget); picker && picker->isVisible()) {
                filters = picker->nameFilters();
                picker->reject();
                return;
            }
        // The picker is not up yet, so look again in 10 ms.
        QTimer::singleShot(10, answer);
    };
    // Queued before the picker is opened, because PickFileIntoEdit does not return until the
    // dialog is closed; the timer fires in the dialog's own event loop.
    QTimer::singleShot(0, answer);
    m_dialog.SetDlgItemText(kPathEdit, "/keys/kept.pem");
    PickFileIntoEdit(m_dialog, PickFileFilter::KeyFile, kPathEdit);
    // "*.*" would hide id_rsa or README: on this system "All" is "*".
    EXPECT_EQ(filters, QStringList({"Bin,Hex,Txt,Pem (*.bin *.hex *.txt *.pem)", "All (*)"}));
    EXPECT_EQ(m_dialog.GetDlgItemText(kPathEdit), "/keys/kept.pem");
}

TEST_F(HelpersInDialog, CtrlASelectsAReadOnlyResultBox)
{
    auto* box = m_dialog.GetDlgItemAs<tessarin::ui::TextView>(kResultBox);
    ASSERT_NE(box, nullptr);
    InstallEditSelectAll(m_dialog, kResultBox);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->SelectedText(), "first line\nsecond line");
}

TEST_F(HelpersInDialog, OpenFolderLeavesOutFilesThatHaveGone)
{
    // Each call of the hook as its action and its paths, in order.
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    ShellSeam::SetHook([&](const std::string& action, const std::vector<std::string>& paths) {
        calls.emplace_back(action, paths);
        return true;
    });
    TempDir dir;
    const std::string first = dir.Write("1.b64", "a");
    const std::string second = dir.Write("2.b64", "b");
    const std::string third = dir.Write("3.b64", "c");
    // Removed only after its path is known, so the helper gets a well-formed path to a file that
    // is gone.
    std::filesystem::remove(second);

    // Of the three paths the first and third are left, in their given order.
    OnWorker([&] { OpenFolderAndSelectFiles(dir.Path(), {first, second, third}); });
    OpenFolderAndSelectFiles(dir.Path(), {second});
    // The file passed here still exists, so it is the missing folder alone that yields the error
    // text and keeps the hook from being called.
    EXPECT_EQ(OpenFolderAndSelectFiles(dir.File("missing"), {first}),
              "Cannot open the folder " + dir.File("missing") + ": it no longer exists");

    ASSERT_EQ(calls.size(), 2u) << "a folder that does not exist shows nothing";
    EXPECT_EQ(calls[0].first, "show");
    EXPECT_EQ(calls[0].second, (std::vector<std::string>{first, third}));
    EXPECT_EQ(calls[1].first, "open") << "with no file left the folder itself is opened";
    EXPECT_EQ(calls[1].second, (std::vector<std::string>{dir.Path()}));
}

} // namespace
} // namespace tessarin::test
