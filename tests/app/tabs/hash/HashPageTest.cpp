// SPDX-License-Identifier: GPL-3.0-or-later
// The "Hash / Sum / CRC" page in the real main window on the offscreen platform: its rows and options across a
// restart, the CRC Custom fields, the reactions to the input type, drops and typing, the copy commands, and a
// picture of the page.
#include "app/CApplicationDialog.h"
#include "app/COptions.h"
#include "app/tabs/hash/CHashTab.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ReportListModel.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UpDownControl.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/HashPageIds.h"
#include "tests/app/tabs/shared/PageWindowTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QTimer>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessarin::test {
namespace {

// Each test gets its own window, settings folder and data folder. Message boxes, file dialogs and
// shell actions go through seams that record them and give queued answers, so a test queues its
// answers first, then clicks, then reads the records.
class HashPage : public ::testing::Test
{
public:
    // Runs once before the first test of the suite: the dispatcher and the program's resources
    // have to be there before any window is opened.
    static void SetUpTestSuite()
    {
        Dispatcher::Install();
        RegisterProgramResources();
    }

    HashPage()
    {
        // Set before Start(), so the window loads and saves its options in the temporary folder. A
        // first start thus finds no saved settings, and the user's own stay untouched.
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        // The seams are shared by the whole process, so answers and records left by an earlier
        // test are dropped here.
        MessageBoxSeam::Reset();
        FileDialogSeam::Reset();
        // Catches what the page wants shown or opened. The hook holds this fixture's address,
        // which is why the destructor has to take it away.
        ShellSeam::SetHook([this](const std::string& action, const std::vector<std::string>& paths) {
            m_shellAction = action;
            m_shellPaths = paths;
            return true;
        });
    }
    // The window is closed first, while the settings folder and the hook are still in place,
    // because closing saves the options and may still reach both.
    ~HashPage() override
    {
        if (m_dialog) {
            m_dialog->Close(0);
            Settle();
        }
        // An empty hook replaces the one that points into this fixture, which is about to go.
        ShellSeam::SetHook({});
        FileDialogSeam::Reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    void Start() { m_dialog = OpenMainWindow("Hash / Sum / CRC", QSize(1000, 800)); }
    // Closes the window and opens a new one on the same settings folder, so only what was saved
    // survives. The old window is destroyed before the new one is built. A failed assertion here
    // leaves this helper only, not the calling test.
    void Restart()
    {
        ASSERT_TRUE(m_dialog->Close(0));
        Settle();
        m_dialog.reset();
        Start();
    }

    // Valid only after Start(). Restart() builds another page, so tests fetch page, list and
    // options anew instead of keeping a reference.
    CHashTab& Page() { return m_dialog->HashTab(); }
    CHashResultsList& List() { return *Page().GetResultsList(); }
    COptions& Options() { return *m_dialog->GetOptions(); }

    // Chooses an entry of the input type combo and fills in the input. The tests use 0 with file
    // paths, 1 with a folder, 2 with "00" and 3 with the text "abc".
    void SetInput(int typeIndex, const std::string& text)
    {
        auto* type = m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
        type->setCurrentIndex(typeIndex);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
        // signal is sent by hand to let the window react.
        emit type->activated(typeIndex);
        m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->setEditText(QString::fromStdString(text));
    }
    // Qt's setText() sends textChanged but not textEdited. Tests that depend on real typing use
    // key clicks or send that signal themselves.
    void SetText(int id, const std::string& text)
    {
        Page().GetDlgItemAs<QLineEdit>(id)->setText(QString::fromStdString(text));
    }
    // Sets the state without the clicked signal. Click() acts as the mouse would, and does nothing
    // on a disabled button.
    void SetCheck(int id, bool on) { Page().GetDlgItemAs<QAbstractButton>(id)->setChecked(on); }
    void Click(int id) { Page().GetDlgItemAs<QAbstractButton>(id)->click(); }
    bool Checked(int id) { return Page().IsDlgButtonChecked(id); }
    bool Enabled(int id) { return Page().GetDlgItem(id)->isEnabled(); }

    int RowOf(const std::string& name) { return RowNamed(List(), name); }
    // Unchecks every row first, since a first start has them all checked. The CRC Custom row has
    // to be named with its current parameters.
    void CheckOnly(std::initializer_list<const char*> names)
    {
        Click(IDC_HASH_UNCHECK_ALL);
        for (const char* name : names)
            List().SetItemChecked(RowOf(name), true);
    }
    // Gives the names in the order in which the list shows its rows, not in the order of checking.
    std::vector<std::string> CheckedNames()
    {
        std::vector<std::string> names;
        for (int r = 0; r < List().GetItemCount(); ++r)
            if (List().IsItemChecked(r))
                names.push_back(List().GetItemText(r, 0));
        return names;
    }
    std::string Result(const std::string& name) { return List().GetItemText(RowOf(name), 3); }
    // The state says how the last comparison went for the row: match, mismatch or neutral.
    std::uint32_t State(const std::string& name)
    {
        // A start value of its own, so that a call that writes nothing does not leave the variable
        // uninitialised. The null argument skips the row's other value.
        std::uint32_t state = 99;
        List().GetItemData(RowOf(name), nullptr, &state);
        return state;
    }

    // The texts shown since the last reset, in order. Tests call MessageBoxSeam::Reset() between
    // runs so that an earlier box is not counted again.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& shown : MessageBoxSeam::Record())
            texts.push_back(shown.text);
        return texts;
    }

    /** Clicks Generate or Verify and serves the GUI until the worker has finished. */
    void RunCommand(int button)
    {
        Click(button);
        // Up to 60 seconds. The events have to be served meanwhile, as the worker's results and
        // boxes reach the window through them.
        ASSERT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }, 60000));
        Settle();
    }
    /** Answers the next count message boxes with answer. */
    static void Answer(int answer, int count = 1)
    {
        // One queued answer serves one box, so a run that shows two boxes needs a count of 2.
        for (int i = 0; i < count; ++i)
            MessageBoxSeam::SetNextAnswer(answer);
    }

    /** Drops files on a control of the page as the main window delivers a drop at that point. */
    void DropOn(int id, const std::vector<std::string>& paths)
    {
        QWidget* control = Page().GetDlgItem(id);
        QWidget* main = m_dialog->GetWindow();
        // The drop is delivered to the main window, so the point has to be in its coordinates: 4
        // pixels in from the control's left edge, at half its height.
        m_dialog->GetWindow()->DeliverDrop(paths, control->mapTo(main, QPoint(4, control->height() / 2)));
    }

    // Both folders are declared before the window and therefore destroyed after it, so a window
    // that is still open never loses its files.
    TempDir m_config;
    TempDir m_data;
    std::unique_ptr<CApplicationDialog> m_dialog;
    // Stays empty until the page asks for a shell action, which lets a test show that nothing was
    // opened.
    std::string m_shellAction;
    std::vector<std::string> m_shellPaths;
};

// "Hash Verifying Results" shows each file's outcome in its fifth column.
constexpr int kVerifyOutcomeColumn = 4;

// Values of "abc" from python3 hashlib and zlib, and xxhsum.
const char* const kAbcSha256 = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
const char* const kAbcAdler32 = "0x024D0127";
// Also the expected value of the CRC Custom row, as its default parameters are those of this CRC.
const char* const kAbcCrc32 = "0x352441C2";
const char* const kAbcXxHash64 = "0x44BC2CF5AD770999";

// The row's name in the list contains its parameters, so this text finds the row only while the
// fields hold their defaults.
const char* const kCrcCustomDefaultName = "CRC Custom (32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)";

TEST_F(HashPage, FirstPageWithEveryRowAndItsColumns)
{
    Start();
    auto* tabs = m_dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    EXPECT_EQ(tabs->tabText(0), "Hash / Sum / CRC");
    EXPECT_EQ(tabs->tabText(1), "Cipher");
    // The number of algorithms in the list. It changes when a row is added or removed, together
    // with the counts of checked names and of line ends in the tests below.
    ASSERT_EQ(List().GetItemCount(), 173);
    ASSERT_EQ(List().GetColumnCount(), 4);
    EXPECT_EQ(List().GetColumnTitle(3), "Results");
    // A first start checks every row, shows the CRC Custom parameters in its name, and idles.
    EXPECT_EQ(CheckedNames().size(), 173u);
    EXPECT_EQ(List().GetItemText(Page().FindCrcCustomRow(), 0), kCrcCustomDefaultName);
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_CRC_LENGTH), "32");
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_CRC_POLY), "0x4C11DB7");
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_CRC_XOROUT), "0xFFFFFFFF");
    EXPECT_TRUE(Enabled(IDC_HASH_GENERATE));
    EXPECT_TRUE(Enabled(IDC_HASH_VERIFY));
    EXPECT_FALSE(Enabled(IDC_HASH_CANCEL));
    EXPECT_FALSE(Enabled(IDC_HASH_HMAC_KEY));
    EXPECT_EQ(Page().GetDlgItemAs<QComboBox>(IDC_HASH_HMAC_FORMAT)->currentText(), "Hex Buffer");
    EXPECT_EQ(Page().GetDlgItemAs<QComboBox>(IDC_HASH_CASE)->currentText(), "Upper Case");
    EXPECT_EQ(List().GetPopupMenu().GetMenu()->actions().at(0)->text(), "Copy Selected HASH");
    EXPECT_EQ(List().GetPopupMenu().GetMenu()->actions().at(1)->text(), "Copy All HASH");

    // The compared cell is coloured by its state; the other cells of the row are not.
    const int row = RowOf("SHA256");
    // SetItemData() writes the entry and the state together, so the entry is read first and handed
    // back unchanged each time the state is altered.
    std::uintptr_t entry = 0;
    List().GetItemData(row, &entry, nullptr);
    List().SetItemData(row, entry, HashRowMatch);
    EXPECT_EQ(List().GetItemBackColor(row, 3), 0xD3F0C4u);
    EXPECT_NE(List().GetItemBackColor(row, 0), 0xD3F0C4u);
    List().SetItemData(row, entry, HashRowMismatch);
    EXPECT_EQ(List().GetItemBackColor(row, 3), 0xB5B5FFu);
    List().SetItemData(row, entry, HashRowNeutral);
    // A neutral row has no colour of its own: its result cell looks like its neighbours.
    EXPECT_EQ(List().GetItemBackColor(row, 3), List().GetItemBackColor(row, 1));
}

TEST_F(HashPage, ChecksModesAndFormatOutliveARestart)
{
    Start();
    Click(IDC_HASH_UNCHECK_ALL);
    EXPECT_TRUE(CheckedNames().empty());
    Click(IDC_HASH_CHECK_ALL);
    EXPECT_EQ(CheckedNames().size(), 173u);
    Click(IDC_HASH_UNCHECK_ALL);
    // Selecting marks rows without checking them. The button below carries the selection over into
    // the checks.
    for (const char* name : {"MD5", "SHA256", "Adler32"})
        List().SetItemSelected(RowOf(name), true);
    Click(IDC_HASH_CHECK_SELECTED);
    EXPECT_EQ(CheckedNames(), (std::vector<std::string>{"MD5", "SHA256", "Adler32"}));
    // Clears the old selection first, or the uncheck below would take all three rows instead of
    // MD5 alone.
    for (int r = 0; r < List().GetItemCount(); ++r)
        List().SetItemSelected(r, false);
    List().SetItemSelected(RowOf("MD5"), true);
    Click(IDC_HASH_UNCHECK_SELECTED);
    EXPECT_EQ(CheckedNames(), (std::vector<std::string>{"SHA256", "Adler32"}));
    EXPECT_TRUE(Page().CheckRowById(HashId_xxHash64));
    // An unknown id is answered with false and leaves the checks as they are.
    EXPECT_FALSE(Page().CheckRowById(999));

    // The values set from here on differ from what a first start shows, so finding them after the
    // restart proves that they were saved and loaded.
    Page().SetOutputMode(2);
    Page().SetVerifyMode(1);
    SetCheck(IDC_HASH_RELATIVE_PATHS, false);
    Page().GetDlgItemAs<QComboBox>(IDC_HASH_CASE)->setCurrentIndex(1);
    Page().GetDlgItemAs<QComboBox>(IDC_HASH_OUTPUT_FILE)->setEditText("/tmp/out.hashes");
    Restart();
    // In row order, as the list shows them.
    EXPECT_EQ(Options().SelectedHashes, (std::vector<std::uint32_t>{HashId_SHA256, HashId_xxHash64, HashId_Adler32}));
    EXPECT_EQ(CheckedNames(), (std::vector<std::string>{"SHA256", "xxHash64", "Adler32"}));
    EXPECT_EQ(Page().GetOutputMode(), 2);
    EXPECT_EQ(Page().GetVerifyMode(), 1);
    EXPECT_FALSE(Checked(IDC_HASH_RELATIVE_PATHS));
    EXPECT_EQ(Page().GetDlgItemAs<QComboBox>(IDC_HASH_CASE)->currentIndex(), 1);
    EXPECT_EQ(Page().GetDlgItemAs<QComboBox>(IDC_HASH_OUTPUT_FILE)->currentText(), "/tmp/out.hashes");

    // An id that no row has checks nothing and says nothing.
    Options().SelectedHashes = {HashId_MD5, 5000};
    ASSERT_TRUE(m_dialog->Close(0));
    Settle();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(HashPage, CrcCustomFieldsAreEachJudgedByThemselves)
{
    // One set of field texts with what reading them must give. A field that cannot be read leaves
    // its option alone, so the expected option values can come from an earlier case.
    struct Case
    {
        const char* length;
        const char* poly;
        const char* init;
        const char* xorout;
        bool valid;
        int width; // the width in the options afterwards
        std::uint64_t polyValue;
        std::vector<std::string> errors;
    };
    // The order matters: length "65" is refused and leaves the 16 read from "16abc" just before,
    // and polynomial "zz" leaves the 0x07 of the case above it. Reading takes decimal or "0x"
    // numbers, skips blanks in front and stops at the first character that does not fit, so
    // "0x1021zz" gives 0x1021.
    const std::vector<Case> cases = {
        {"0x40", "0x42F0E1EBA9EA3693", "0", "0xFFFFFFFFFFFFFFFF", true, 64, 0x42F0E1EBA9EA3693ull, {}},
        {"0X1d", "0x1D", "0", "0", true, 29, 0x1D, {}},
        {" \t32 ", " 79764919\t", " 0xFFFFFFFF", "0", true, 32, 79764919, {}},
        {"16abc", "0x1021zz", "0xFFFF", "0", true, 16, 0x1021, {}},
        {"65", "0x107", "0", "0", false, 16, 0x107, {"Invalid Crc Custom length"}},
        {"0", "0x07", "0", "0", false, 16, 0x07, {"Invalid Crc Custom length"}},
        {"8", "zz", "0", "0", false, 8, 0x07, {"Invalid Crc Custom polynom"}},
        {"",
         "",
         " ",
         "\t",
         false,
         8,
         0x07,
         {"Invalid Crc Custom length", "Invalid Crc Custom polynom", "Invalid Crc Custom initial value",
          "Invalid Crc Custom xor output value"}},
    };
    Start();
    Options().HashCrcCustomLen = 29;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + "/" + c.poly);
        SetText(IDC_HASH_CRC_LENGTH, c.length);
        SetText(IDC_HASH_CRC_POLY, c.poly);
        SetText(IDC_HASH_CRC_INIT, c.init);
        SetText(IDC_HASH_CRC_XOROUT, c.xorout);
        // The two reflection flags are set differently, so mixing them up would show in the
        // options.
        SetCheck(IDC_HASH_CRC_REFIN, false);
        SetCheck(IDC_HASH_CRC_REFOUT, true);
        CrcParameters d{};
        // A new vector for each case, so the comparison covers only the errors of this one
        // reading.
        std::vector<std::string> errors;
        EXPECT_EQ(Page().ReadCrcCustom(d, errors), c.valid);
        EXPECT_EQ(errors, c.errors);
        // The name here is the bare one. The parameters are added only for the list's cell.
        EXPECT_STREQ(d.name, "CRC Custom");
        EXPECT_EQ(Options().HashCrcCustomLen, c.width);
        EXPECT_EQ(Options().HashCrcCustomPoly, c.polyValue);
        EXPECT_EQ(Options().HashCrcCustomRefIn, 0);
        EXPECT_EQ(Options().HashCrcCustomRefOut, 1);
        // The parameters are checked only for a valid reading. After a refused field only the
        // options are compared.
        if (c.valid) {
            EXPECT_EQ(d.width, static_cast<std::uint32_t>(c.width));
        }
    }

    // Closing with a bad length keeps the last good one, without a box; the good poly is still taken.
    SetText(IDC_HASH_CRC_LENGTH, "99");
    // Only this field and the length change before the window closes. The saved row becomes
    // (8,0x8005,0x0,0,1,0x0): width 8 and both zeros come from the last case that could read them,
    // the polynomial is new, and the flags are those set in the loop.
    SetText(IDC_HASH_CRC_POLY, "0x8005");
    // Forgets earlier boxes, so the check after the restart is about closing and reopening only.
    MessageBoxSeam::Reset();
    Restart();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_CRC_LENGTH), "8");
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_CRC_POLY), "0x8005");
    EXPECT_EQ(List().GetItemText(Page().FindCrcCustomRow(), 0), "CRC Custom (8,0x8005,0x0,0,1,0x0)");

    // The arrows step the length within 1 to 64.
    auto* spin = Page().GetDlgItemAs<ui::UpDownControl>(IDC_HASH_CRC_LENGTH_SPIN);
    ASSERT_NE(spin, nullptr);
    SetText(IDC_HASH_CRC_LENGTH, "63");
    // The first step goes from 63 to 64, and the second is held there instead of wrapping round to
    // 1.
    spin->Step(1);
    spin->Step(1);
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_CRC_LENGTH), "64");
    SetText(IDC_HASH_CRC_LENGTH, "1");
    spin->Step(-1);
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_CRC_LENGTH), "1");
}

TEST_F(HashPage, InputTypeTypingAndHmacReactions)
{
    Start();
    Page().SetOutputMode(0);
    // A folder cannot be shown in the results list, so that mode is disabled and the page moves on
    // to mode 1.
    SetInput(1, m_data.Path());
    EXPECT_EQ(Page().GetOutputMode(), 1);
    EXPECT_FALSE(Enabled(IDC_HASH_OUTPUT_LIST));
    EXPECT_TRUE(Enabled(IDC_HASH_OUTPUT_SINGLE_FILE));
    Page().SetOutputMode(2);
    // This type has no file to put results beside, so both file modes are disabled and mode 2
    // falls back to mode 0.
    SetInput(2, "00");
    EXPECT_EQ(Page().GetOutputMode(), 0);
    EXPECT_TRUE(Enabled(IDC_HASH_OUTPUT_LIST));
    EXPECT_FALSE(Enabled(IDC_HASH_OUTPUT_FILES));
    EXPECT_FALSE(Enabled(IDC_HASH_OUTPUT_SINGLE_FILE));
    // With files every output mode is open again, and the current one is left as it is.
    SetInput(0, m_data.Write("a.txt", "a"));
    EXPECT_EQ(Page().GetOutputMode(), 0);
    EXPECT_TRUE(Enabled(IDC_HASH_OUTPUT_FILES));
    EXPECT_TRUE(Enabled(IDC_HASH_OUTPUT_SINGLE_FILE));

    // Typing into a list-file combo picks its mode; typing a value picks the single-value mode.
    QTest::keyClicks(Page().GetDlgItemAs<QComboBox>(IDC_HASH_OUTPUT_FILE)->lineEdit(), "x");
    EXPECT_EQ(Page().GetOutputMode(), 2);
    // Key clicks reach the combo as real typing does. The value field below reacts to a plain
    // setText() as well.
    QTest::keyClicks(Page().GetDlgItemAs<QComboBox>(IDC_HASH_VERIFY_FILE)->lineEdit(), "y");
    EXPECT_EQ(Page().GetVerifyMode(), 1);
    SetText(IDC_HASH_VERIFY_VALUE, "1a2b");
    EXPECT_EQ(Page().GetVerifyMode(), 0);

    Click(IDC_HASH_USE_HMAC);
    EXPECT_TRUE(Enabled(IDC_HASH_HMAC_KEY));
    Click(IDC_HASH_USE_HMAC);
    EXPECT_FALSE(Enabled(IDC_HASH_HMAC_KEY));
}

TEST_F(HashPage, DropsAndBrowseDialogs)
{
    Start();
    SetInput(0, m_data.Write("a.txt", "a"));
    // The name ends in an algorithm's name, which is what lets the drop choose the row to check.
    const std::string single =
        m_data.Write("data.bin.SHA256", "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08");
    // Starts in the other mode, so the return to mode 0 can only come from the drop.
    Page().SetVerifyMode(1);
    // Two paths are dropped but only the first is used: its content becomes the value, and its
    // extension leaves SHA256 as the one checked row.
    DropOn(IDC_HASH_VERIFY_VALUE, {single, m_data.File("other")});
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_VERIFY_VALUE),
              "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08");
    EXPECT_EQ(CheckedNames(), std::vector<std::string>{"SHA256"});
    EXPECT_EQ(Page().GetVerifyMode(), 0);

    // An extension that is no algorithm fills the edit and leaves the checks alone.
    Click(IDC_HASH_CHECK_ALL);
    DropOn(IDC_HASH_VERIFY_VALUE, {m_data.Write("value.txt", "1a2b")});
    EXPECT_EQ(Page().GetDlgItemText(IDC_HASH_VERIFY_VALUE), "1a2b");
    EXPECT_EQ(CheckedNames().size(), 173u);

    // The list need not exist: on this combo a drop gives only the path, and picks the list mode.
    DropOn(IDC_HASH_OUTPUT_FILE, {m_data.File("list.hashes")});
    EXPECT_EQ(Page().GetDlgItemAs<QComboBox>(IDC_HASH_OUTPUT_FILE)->currentText().toStdString(),
              m_data.File("list.hashes"));
    EXPECT_EQ(Page().GetOutputMode(), 2);
    // The same file as before, but on this combo its path is taken and not its content.
    DropOn(IDC_HASH_VERIFY_FILE, {single});
    EXPECT_EQ(Page().GetDlgItemAs<QComboBox>(IDC_HASH_VERIFY_FILE)->currentText().toStdString(), single);
    EXPECT_EQ(Page().GetVerifyMode(), 1);

    // The "..." buttons: the chosen file becomes the combo's text and its newest history entry.
    FileDialogSeam::SetNextAnswer({m_data.File("saved.hashes")});
    Click(IDC_HASH_OUTPUT_BROWSE);
    EXPECT_EQ(Page().OutputHistory()->GetList().GetItem(0), m_data.File("saved.hashes"));
    FileDialogSeam::SetNextAnswer({single});
    Click(IDC_HASH_VERIFY_BROWSE);
    EXPECT_EQ(Page().VerifyHistory()->GetList().GetItem(0), single);
    // The two dialogs differ: choosing an output warns before an existing file is replaced, while
    // choosing a list to verify asks for a file that exists.
    const auto requests = FileDialogSeam::Record();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].overwritePrompt);
    EXPECT_EQ(requests[1].title, "Select File");
    EXPECT_TRUE(requests[1].mustExist);
}

TEST_F(HashPage, CopyCommandsJoinTheResults)
{
    Start();
    // Filled by hand without a run, so the expected text depends on the copy commands alone.
    List().SetItemText(1, 3, "B1");
    List().SetItemText(3, 3, "D3");
    for (int row : {1, 3})
        List().SetItemSelected(row, true);
    Page().OnMenuCommand(&List(), List().GetPopupMenu().GetItemId(0));
    // CR LF stands between the values and not after the last one.
    EXPECT_EQ(GetClipboardText(), "B1\r\nD3");
    Page().OnMenuCommand(&List(), List().GetPopupMenu().GetItemId(1));
    const std::string all = GetClipboardText();
    // Rows 0 and 2 are empty but keep their line: nothing, "B1", nothing, each followed by CR LF,
    // make these 8 characters.
    EXPECT_EQ(all.substr(0, 8), "\r\nB1\r\n\r\n");
    // 173 rows are joined by 172 line ends.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 172);
    for (int row : {1, 3})
        List().SetItemSelected(row, false);
    Page().OnMenuCommand(&List(), List().GetPopupMenu().GetItemId(0));
    // Copying with nothing selected replaces the earlier clipboard text with an empty one.
    EXPECT_EQ(GetClipboardText(), "");
}

TEST_F(HashPage, GenerateIntoTheListWithEachKindOfRow)
{
    Start();
    SetInput(3, "abc");
    CheckOnly({"SHA256", "Adler32", kCrcCustomDefaultName, "xxHash64"});
    // Queued before the click, because the closing message comes while RunCommand() is still
    // waiting.
    Answer(IDOK);
    RunCommand(IDC_HASH_GENERATE);
    EXPECT_EQ(Result("SHA256"), kAbcSha256);
    EXPECT_EQ(Result("Adler32"), kAbcAdler32);
    EXPECT_EQ(Result(kCrcCustomDefaultName), kAbcCrc32);
    EXPECT_EQ(Result("xxHash64"), kAbcXxHash64);
    // A row that is not checked is not computed and its cell stays empty.
    EXPECT_EQ(Result("MD5"), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"HASH generation completed"});
    EXPECT_EQ(m_dialog->GetStatusText(), "Operation Completed");
    EXPECT_TRUE(Enabled(IDC_HASH_GENERATE));
    EXPECT_TRUE(Enabled(IDC_HASH_VERIFY));
    EXPECT_FALSE(Enabled(IDC_HASH_CANCEL));

    // Lower case; an HMAC key refused before any input is read leaves the cells as they were.
    Page().GetDlgItemAs<QComboBox>(IDC_HASH_CASE)->setCurrentIndex(1);
    MessageBoxSeam::Reset();
    Answer(IDOK);
    RunCommand(IDC_HASH_GENERATE);
    EXPECT_EQ(Result("xxHash64"), "0x44bc2cf5ad770999");
    Click(IDC_HASH_USE_HMAC);
    // With its blank the key has five characters, which is odd, so it is refused before anything
    // is hashed.
    SetText(IDC_HASH_HMAC_KEY, "0a 0b");
    MessageBoxSeam::Reset();
    Answer(IDOK);
    RunCommand(IDC_HASH_GENERATE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid hex buffer: it's size is not a multiple of 2 !"});
    EXPECT_EQ(Result("xxHash64"), "0x44bc2cf5ad770999");
    EXPECT_TRUE(Enabled(IDC_HASH_GENERATE));
    EXPECT_FALSE(Enabled(IDC_HASH_CANCEL));

    // A bad CRC Custom field is shown; with its row checked the run then stops.
    Click(IDC_HASH_USE_HMAC);
    SetText(IDC_HASH_CRC_POLY, "poly");
    MessageBoxSeam::Reset();
    // Two boxes are expected: one for the field itself, and one because the checked CRC Custom row
    // cannot be computed without it.
    Answer(IDOK, 2);
    RunCommand(IDC_HASH_GENERATE);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Invalid Crc Custom polynom", "Invalid CRC Custom Polynom information"}));
}

TEST_F(HashPage, GenerateFilesBesideTheInputAndOneHashList)
{
    Start();
    const std::string file = m_data.Write("data.txt", "abc");
    SetInput(0, file);
    CheckOnly({"SHA256", "Adler32"});
    Page().SetOutputMode(1);
    // Yes to the closing question makes the page show the new files in their folder, which the
    // hook records as "show".
    Answer(IDYES);
    RunCommand(IDC_HASH_GENERATE);
    // The file holds the bare value, with no mark, name or line end around it.
    EXPECT_EQ(ReadFileBytes(file + ".SHA256"), kAbcSha256);
    EXPECT_EQ(ReadFileBytes(file + ".Adler32"), kAbcAdler32);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "HASH files have been successfully generated\r\nDo you want to open the output directory ?"});
    EXPECT_EQ(m_shellAction, "show");
    EXPECT_EQ(m_shellPaths, (std::vector<std::string>{file + ".SHA256", file + ".Adler32"}));

    // One hash-list file over a folder, with paths relative to it; Yes opens it with its program.
    TempDir tree;
    tree.Write("a.txt", "abc");
    std::filesystem::create_directory(tree.File("sub"));
    tree.Write("sub/b.txt", "hello\n");
    SetInput(1, tree.Path());
    // Without this option the run would not reach sub/b.txt, and two of the four expected entries
    // would be missing.
    m_dialog->CheckDlgButton(IDC_INCLUDE_SUBDIRECTORIES, true);
    const std::string list = m_data.File("tree.hashes");
    Page().GetDlgItemAs<QComboBox>(IDC_HASH_OUTPUT_FILE)->setEditText(QString::fromStdString(list));
    Page().SetOutputMode(2);
    MessageBoxSeam::Reset();
    Answer(IDYES);
    RunCommand(IDC_HASH_GENERATE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"HASH have been successfully generated into file " + list +
                                                "\r\nDo you want to open generated file now ?"});
    EXPECT_EQ(m_shellAction, "open");
    EXPECT_EQ(m_shellPaths, std::vector<std::string>{list});
    const std::string bytes = ReadFileBytes(list);
    // Asserted, because the mark is cut out of the first two bytes below.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // The list is UTF-16, so the expected texts are turned into the same bytes before they are
    // searched for.
    EXPECT_NE(bytes.find(Wide("@UseRootPath=1\r\n")), std::string::npos);
    EXPECT_NE(bytes.find(Wide("a.txt|SHA256|" + std::string(kAbcSha256) + "\r\n")), std::string::npos);
    EXPECT_NE(bytes.find(Wide("sub/b.txt|Adler32|0x084B021F\r\n")), std::string::npos);
    // The list is also the newest entry of the verify history.
    EXPECT_EQ(Page().VerifyHistory()->GetList().GetItem(0), list);

    // Verify it: every entry succeeds; then one changed file fails, alone.
    Page().SetVerifyMode(1);
    // The new list is already the newest entry of this combo's history, but it is set as text too,
    // so the run does not depend on what the combo shows.
    Page().GetDlgItemAs<QComboBox>(IDC_HASH_VERIFY_FILE)->setEditText(QString::fromStdString(list));
    {
        // Has to exist before the run, as it collects the rows of the results window while
        // RunCommand() serves the events. The block ends it before the next watch begins.
        ResultsWatch watch(kVerifyOutcomeColumn);
        MessageBoxSeam::Reset();
        RunCommand(IDC_HASH_VERIFY);
        EXPECT_EQ(watch.title, "Hash Verifying Results");
        // Two files with two algorithms each give four rows.
        ASSERT_EQ(watch.rows.size(), 4u);
        for (const auto& row : watch.rows)
            EXPECT_EQ(row.second, "Success") << row.first;
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(m_dialog->GetStatusText(), "Operation Completed");
    }
    // Changes one file after the list was made, so both of its rows fail while those of a.txt
    // still succeed.
    tree.Write("sub/b.txt", "hello!\n");
    {
        ResultsWatch watch(kVerifyOutcomeColumn);
        watch.picture = "hash-verify-results";
        RunCommand(IDC_HASH_VERIFY);
        ASSERT_EQ(watch.rows.size(), 4u);
        for (const auto& row : watch.rows)
            EXPECT_EQ(row.second, row.first == "sub/b.txt" ? "Failure" : "Success") << row.first;
    }

    // Moved: the root prompt takes the new place and all succeed again.
    tree.Write("sub/b.txt", "hello\n");
    TempDir moved;
    const std::string target = moved.File("tree");
    std::filesystem::rename(tree.Path(), target);
    // The answer to the root prompt, queued before the run because the list still names the old
    // place.
    FileDialogSeam::SetNextAnswer({target});
    {
        ResultsWatch watch(kVerifyOutcomeColumn);
        RunCommand(IDC_HASH_VERIFY);
        ASSERT_EQ(watch.rows.size(), 4u);
        for (const auto& row : watch.rows)
            EXPECT_EQ(row.second, "Success") << row.first;
    }
    // Moves the tree back, so that its temporary folder is found where it was when it is cleaned
    // up.
    std::filesystem::rename(target, tree.Path());
    const auto requests = FileDialogSeam::Record();
    // Shows that the run really asked for the root and did not find the files in some other way.
    ASSERT_FALSE(requests.empty());
}

TEST_F(HashPage, VerifyASingleValue)
{
    Start();
    SetInput(3, "abc");
    CheckOnly({"MD5", "SHA256", "Adler32", "xxHash64"});
    SetText(IDC_HASH_VERIFY_VALUE, "");
    Answer(IDOK);
    // An empty value is refused with a message before anything is compared.
    RunCommand(IDC_HASH_VERIFY);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please specify the HASH to verify"});

    // "0x" and leading zeros do not count for a checksum.
    SetText(IDC_HASH_VERIFY_VALUE, "  24d0127\t");
    // Blanks at both ends are dropped, so this equals 0x024D0127 although the prefix, the leading
    // zero and the upper case are missing. A list file is stricter and wants the checksum's full
    // form.
    MessageBoxSeam::Reset();
    Answer(IDOK);
    RunCommand(IDC_HASH_VERIFY);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Matching hash found with the algorithm(s): Adler32"});
    EXPECT_EQ(State("Adler32"), HashRowMatch);
    // Each checked row is compared and filled in, so the rows that do not match show their value
    // as well.
    EXPECT_EQ(State("SHA256"), HashRowMismatch);
    EXPECT_EQ(Result("SHA256"), kAbcSha256);
    EXPECT_EQ(List().GetItemBackColor(RowOf("Adler32"), 3), 0xD3F0C4u);
    EXPECT_EQ(List().GetItemBackColor(RowOf("MD5"), 3), 0xB5B5FFu);

    // A digest only by its digits, in any case.
    SetText(IDC_HASH_VERIFY_VALUE, "0x" + std::string(kAbcSha256));
    MessageBoxSeam::Reset();
    Answer(IDOK);
    RunCommand(IDC_HASH_VERIFY);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No matching hash found inside the selected algorithms"});
    std::string lower = kAbcSha256;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    SetText(IDC_HASH_VERIFY_VALUE, lower);
    MessageBoxSeam::Reset();
    Answer(IDOK);
    RunCommand(IDC_HASH_VERIFY);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Matching hash found with the algorithm(s): SHA256"});

    // A long list of matches is cut to 255 characters.
    std::string names;
    // 40 names of 8 characters with 39 separators make 398 characters, far more than fit beside
    // the 43 of the message's own text.
    for (int i = 0; i < 40; ++i)
        names += (names.empty() ? "" : ", ") + std::string("SHA3_512");
    const std::string message = HashMatchMessage(names);
    EXPECT_EQ(message.size(), 255u);
    EXPECT_EQ(message.rfind("Matching hash found with the algorithm(s): SHA3_512, SHA3_512", 0), 0u);
    // Counted in characters, never cut inside one: 43 characters of text, then 212 two-byte ones.
    std::string accented;
    for (int i = 0; i < 300; ++i)
        accented += "\xC3\xA9";
    // 255 less 43 leaves room for 212 characters. At two bytes each the message has 467 bytes, so
    // the limit is not one of bytes.
    EXPECT_EQ(HashMatchMessage(accented).size(), 43u + 212u * 2u);
}

// The errors of the run come first, then its answer.
TEST_F(HashPage, VerifyASingleValueOverAListShowsItsErrorsFirst)
{
    Start();
    const std::string file = m_data.Write("abc.txt", "abc");
    const std::string missing = m_data.File("missing.txt");
    // Two paths joined by ';', the second of which does not exist, so the run has both a result
    // and an error to report.
    SetInput(0, file + ";" + missing);
    // Typed, as a user would: the ';' makes it a list.
    QLineEdit* edit = m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit();
    // setEditText() does not count as typing, so the signal that the window listens to is sent by
    // hand.
    emit edit->textEdited(edit->text());
    QCoreApplication::processEvents();
    CheckOnly({"SHA256", kCrcCustomDefaultName});
    SetText(IDC_HASH_VERIFY_VALUE, kAbcCrc32);
    // One answer for the box with the errors and one for the box with the match.
    Answer(IDOK, 2);
    RunCommand(IDC_HASH_VERIFY);
    // With several inputs the match also names its file, as in "CRC Custom of abc.txt". A single
    // input gets the algorithm alone.
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"The following errors occured:\r\nFile " + missing + " doesn't exists.\r\n",
                                        "Matching hash found with the algorithm(s): CRC Custom of abc.txt"}));
}

/** A file of 96 MiB: long enough to cancel a run over it midway. */
std::string WriteBigFile(const std::string& big)
{
    // One block of 1 MiB, written 96 times, so the file never has to be in memory as a whole.
    std::string block(1 << 20, '\x5A');
    std::FILE* f = std::fopen(big.c_str(), "wb");
    // An EXPECT, since GoogleTest's ASSERT macros work only in functions that return nothing. The
    // loop and the close therefore test the handle themselves.
    EXPECT_NE(f, nullptr);
    for (int i = 0; f && i < 96; ++i)
        std::fwrite(block.data(), 1, block.size(), f);
    if (f)
        std::fclose(f);
    return big;
}

// A cancelled run leaves the older, complete list as it was, says so, and claims no success.
TEST_F(HashPage, CancelledHashListKeepsTheOlderList)
{
    Start();
    const std::string big = WriteBigFile(m_data.File("big.bin"));
    // Stands for a good result of an earlier run, whose exact bytes are compared after the cancel.
    const std::string list = m_data.Write("big.hashes", "older, complete list");
    SetInput(0, big);
    CheckOnly({"MD5", "SHA256", "SHA512", "SHA3_512", "Whirlpool"});
    Page().GetDlgItemAs<QComboBox>(IDC_HASH_OUTPUT_FILE)->setEditText(QString::fromStdString(list));
    Page().SetOutputMode(2);
    // Queued although no box is wanted, so one that appears by mistake is answered and then found
    // by the check on Boxes().
    Answer(IDYES);
    Click(IDC_HASH_GENERATE);
    // Waits until hashing has begun, so the cancel falls into the work and not before it. A run
    // that ends early stops the wait too, and the next check reports it.
    ASSERT_TRUE(PumpUntil(
        [this] { return m_dialog->GetStatusText().rfind("Generating", 0) == 0 || !Page().IsWorkerRunning(); }, 60000));
    ASSERT_TRUE(Page().IsWorkerRunning()) << "the run ended before it could be cancelled";
    Click(IDC_HASH_CANCEL);
    ASSERT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }, 60000));
    Settle();
    EXPECT_EQ(m_dialog->GetStatusText(), "Operation Canceled");
    // The old bytes are still there, so a cancelled run has not written over the list with a
    // partial one.
    EXPECT_EQ(ReadFileBytes(list), "older, complete list");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(m_shellAction, "");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_data.Path()))
        ++entries;
    // Only the big file and the old list: the cancelled run leaves no partial or temporary file
    // behind.
    EXPECT_EQ(entries, 2u);
}

TEST_F(HashPage, CancelMidwayMarksTheRowsNotComputed)
{
    Start();
    const std::string big = m_data.File("big.bin");
    {
        std::string block(1 << 20, '\x5A');
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 96; ++i)
            std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
    }
    SetInput(0, big);
    // The results have to go into the list, as the test watches its cells while the run goes on.
    Page().SetOutputMode(0);
    CheckOnly({"MD5", "SHA256", "SHA512", "SHA3_512", "Whirlpool"});
    Answer(IDOK);
    Click(IDC_HASH_GENERATE);
    // Waits for the first finished value, so the cancel comes with one row done and others still
    // open.
    ASSERT_TRUE(PumpUntil([this] { return !Result("MD5").empty() || !Page().IsWorkerRunning(); }, 60000));
    ASSERT_TRUE(Page().IsWorkerRunning()) << "the run ended before it could be cancelled";
    // While the worker runs only Cancel can be used, so a second run cannot be started beside it.
    EXPECT_FALSE(Enabled(IDC_HASH_GENERATE));
    EXPECT_FALSE(Enabled(IDC_HASH_VERIFY));
    EXPECT_TRUE(Enabled(IDC_HASH_CANCEL));
    Click(IDC_HASH_CANCEL);
    ASSERT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }, 60000));
    Settle();
    // The value that was finished before the cancel is kept: 128 bits in 32 hex digits.
    EXPECT_EQ(Result("MD5").size(), 32u);
    // A row not reached says so in its cell, and cannot be mistaken for one that was never
    // checked.
    EXPECT_EQ(Result("Whirlpool"), "Canceled");
    EXPECT_EQ(m_dialog->GetStatusText(), "Operation Canceled");
    EXPECT_TRUE(Enabled(IDC_HASH_GENERATE));
    EXPECT_FALSE(Enabled(IDC_HASH_CANCEL));
}

TEST_F(HashPage, PictureOfComparedResults)
{
    Start();
    SetInput(3, "abc");
    CheckOnly({"MD5", "SHA1", "SHA256", "Adler32", kCrcCustomDefaultName, "xxHash64", "Whirlpool"});
    // The CRC of "abc" in lower case and without "0x", which a single value may leave out.
    SetText(IDC_HASH_VERIFY_VALUE, "352441c2");
    Answer(IDOK);
    RunCommand(IDC_HASH_VERIFY);
    // The answer names the row as the table does; its parameters are in the list's cell.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Matching hash found with the algorithm(s): CRC Custom"});
    EXPECT_EQ(State(kCrcCustomDefaultName), HashRowMatch);
    // The results first: sorted on their column, the filled cells come to the top.
    List().SortByColumn(3);
    // If the first sort puts the empty cells on top, sorting by the same column again turns the
    // order round.
    if (List().GetItemText(0, 3).empty())
        List().SortByColumn(3);
    EXPECT_FALSE(List().GetItemText(0, 3).empty());
    List().GetListWindow()->scrollToTop();
    // Lets the sorted and scrolled list be laid out and painted before the picture is taken.
    QCoreApplication::processEvents();
    // Saving a picture does not create folders, so this one is made first, under the current
    // working directory.
    QDir().mkpath("screenshots");
    EXPECT_TRUE(m_dialog->GetWindow()->grab().save("screenshots/hash-page.png"));
}

} // namespace
} // namespace tessarin::test
