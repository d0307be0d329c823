// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform: a first start, every input type, a drop, the filters, a restart
// that finds everything as it was left, closing refused while a page works, the String <-> Hex and About pages,
// and a screenshot of each page.
#include "app/CApplicationDialog.h"
#include "app/CInputSource.h"
#include "framework/CIniSettingsStore.h"
#include "framework/ui/CTabPageHost.h"
#include "framework/ui/CWorkingPage.h"
#include "framework/ui/SettingsSaveReport.h"
#include "platform/sys/Event.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/SystemPaths.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"
#include "platform/ui/StatusBarWidget.h"
#include "platform/ui/TextView.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/Base64PageIds.h"
#include "resources/pages/CipherPageIds.h"
#include "resources/pages/EllipticPageIds.h"
#include "resources/pages/HashPageIds.h"
#include "resources/pages/RsaPageIds.h"
#include "tests/app/WindowWithPage.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tessarin::ui;

// Two offscreen screens: a large one, primary (the platform orders screens by name), where the window opens by
// default, and on its right a 1366x768 laptop's less a 32-pixel panel (the offscreen platform has no panels: its
// screen is the work area).
const QRect kLargeScreen(0, 0, 2560, 1440);
const QRect kLaptopArea(2560, 0, 1366, 736);

std::string ScreensFile()
{
    return (std::filesystem::temp_directory_path() / ("tessarin-screens-" + std::to_string(getpid()) + ".json"))
        .string();
}

// Set before main() makes the application; a platform the caller chose stays.
const bool kScreensConfigured = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return false;
    const auto screen = [](const char* name, const QRect& r) {
        return QString(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5, "logicalDpi": 96,)"
                       R"( "logicalBaseDpi": 96, "dpr": 1})")
            .arg(name)
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    };
    QFile file(QString::fromStdString(ScreensFile()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(
        QString(R"({"screens": [%1, %2]})").arg(screen("desk", kLargeScreen), screen("laptop", kLaptopArea)).toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray::fromStdString(ScreensFile()));
    std::atexit([] { std::filesystem::remove(ScreensFile()); });
    return true;
}();
using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;

// A working page that holds its worker until the test lets it go.
class HoldingPage : public CWorkingPage
{
public:
    explicit HoldingPage(ITabHost* host) : CWorkingPage(host) {}
    void OnInputTypeChanged(InputType type) override { lastType = type; }
    bool StartHolding()
    {
        return StartWorker([release = release](CWorker&) { release->Wait(); });
    }
    InputType lastType = InputType_None;
    int commandsEnabled = -1;
    std::shared_ptr<tessarin::sys::Event> release = std::make_shared<tessarin::sys::Event>(true, false);

protected:
    void SetCommandsEnabled(bool enabled) override { commandsEnabled = enabled ? 1 : 0; }
};

using WindowWithWorkingPage = tessarin::test::WindowWithPage<HoldingPage>;

// A first start on the laptop's screen: the window manager puts the window there, before it is sized to fit.
class WindowOnLaptop : public CApplicationDialog
{
protected:
    bool OnInitDialog() override
    {
        const bool result = CApplicationDialog::OnInitDialog();
        GetWindow()->move(kLaptopArea.topLeft());
        return result;
    }
};

class MainWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Dispatcher::Install();
        RegisterProgramResources();
    }

    MainWindow()
    {
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        MessageBoxSeam::Reset();
        ResetSettingsSaveReportForTests();
        std::filesystem::create_directories(m_data.File("folder/sub"));
        m_fileA = m_data.Write("one.bin", "12345");
        m_fileB = m_data.Write("folder/two.bin", "ab");
        m_folder = m_data.File("folder");
    }
    ~MainWindow() override { unsetenv("XDG_CONFIG_HOME"); }

    template <class Dialog = CApplicationDialog>
    std::unique_ptr<Dialog> Start()
    {
        auto dialog = std::make_unique<Dialog>();
        dialog->AboutTab().SetAddresses({});
        QWidget* window = dialog->CreateModeless(nullptr, IDD_MAIN, IDI_PROGRAM);
        EXPECT_NE(window, nullptr);
        window->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    static QComboBox* Combo(CDialogBase& dialog, int id) { return dialog.GetDlgItemAs<QComboBox>(id); }

    /** The files a run would take from the input as it stands. */
    static std::vector<std::string> FileListOf(CMainDialog& dialog)
    {
        auto source = dialog.CreateInputSource();
        EXPECT_EQ(source->GetErrorText(), "");
        int stopped = 0;
        source->BuildFileList(nullptr, stopped);
        return source->GetFileList();
    }

    static void ChooseType(CMainDialog& dialog, int index)
    {
        QComboBox* combo = Combo(dialog, IDC_INPUT_TYPE);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    /** Types the start of a name in m_data into a path field, until its completion list opens; the list. */
    QWidget* OpenCompletionList(QLineEdit* edit)
    {
        QWidget* list = edit->completer()->popup();
        // The file-system model reads the folder on its own thread: the list opens once the names arrive.
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(m_data.File("fol")));
        for (int i = 0; i < 300 && !list->isVisible(); ++i) {
            QTest::qWait(10);
            if (i % 20 == 19) { // names that arrived after the last key open the list on the next one
                QTest::keyClick(edit, Qt::Key_Backspace);
                QTest::keyClick(edit, Qt::Key_L);
            }
        }
        return list;
    }

    static void TypeInput(CMainDialog& dialog, const std::string& text)
    {
        QLineEdit* edit = Combo(dialog, IDC_INPUT_TEXT)->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        const QString typed = QString::fromStdString(text);
        bool ascii = true;
        for (QChar c : typed)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(edit, typed);
        } else {
            // QTest types ASCII only; the rest arrives as an input method would put it.
            edit->insert(typed);
            emit edit->textEdited(edit->text());
        }
    }

    static void DropOnInput(CMainDialog& dialog, const std::vector<std::string>& paths)
    {
        QWidget* window = dialog.GetWindow();
        QComboBox* combo = Combo(dialog, IDC_INPUT_TEXT);
        QMimeData mime;
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
        mime.setUrls(urls);
        // The drop reaches the widget under the point, as a real one does.
        QWidget* target = window->childAt(combo->mapTo(window, combo->rect().center()));
        ASSERT_NE(target, nullptr);
        QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    std::string Ini() const { return tessarin::sys::GetIniFilePath(); }

    std::string IniValue(const char* section, const char* key) const
    {
        CIniSettingsStore store(Ini());
        std::string value;
        store.ReadSectionString(section, key, "<missing>", value);
        return value;
    }

    static bool Visible(CDialogBase& dialog, int id) { return !dialog.GetDlgItem(id)->isHidden(); }

    static void SavePicture(QWidget* window, const std::string& name)
    {
        QDir().mkpath("screenshots");
        EXPECT_TRUE(window->grab().save(QString::fromStdString("screenshots/" + name + ".png")));
    }

    TempDir m_config;
    TempDir m_data;
    std::string m_fileA, m_fileB, m_folder;
};

TEST_F(MainWindow, InputsFiltersAndHistoriesSurviveARestart)
{
    auto dialog = Start();
    ASSERT_TRUE(std::filesystem::exists(Ini())) << "the settings file is created at the first start";

    // A first start: "File(s)", no history, browse button but no folder buttons.
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TYPE)->currentText(), "File(s)");
    EXPECT_EQ(dialog->GetInputType(), InputType_File);
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TEXT)->count(), 0);
    EXPECT_TRUE(Visible(*dialog, IDC_INPUT_BROWSE));
    EXPECT_FALSE(Visible(*dialog, IDC_INCLUDE_SUBDIRECTORIES));
    EXPECT_FALSE(Visible(*dialog, IDC_FOLDER_FILTERS));
    EXPECT_EQ(dialog->GetStatusText(), "Ready");
    auto* bar = dialog->GetWindow()->findChild<StatusBarWidget*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(dialog->GetDlgItem(IDC_TABS)->geometry().bottom(), bar->geometry().top())
        << "the pages end above the status bar";

    // Folder.
    ChooseType(*dialog, 1);
    EXPECT_EQ(dialog->GetInputType(), InputType_Folder);
    EXPECT_TRUE(Visible(*dialog, IDC_INCLUDE_SUBDIRECTORIES));
    EXPECT_TRUE(Visible(*dialog, IDC_FOLDER_FILTERS));
    TypeInput(*dialog, m_folder);
    QTest::mouseClick(dialog->GetDlgItemAs<QAbstractButton>(IDC_INCLUDE_SUBDIRECTORIES), Qt::LeftButton);
    EXPECT_EQ(dialog->IsIncludeSubdirectoriesChecked(), 1);
    auto folder = dialog->CreateInputSource();
    EXPECT_EQ(folder->GetErrorText(), "");
    EXPECT_EQ(folder->GetInputType(), InputType_Folder);
    EXPECT_TRUE(folder->GetFolderFilters().includeSubDirectories);
    // The source keeps the filters as the command saw them: a later change of the options does not reach it.
    dialog->GetOptions()->FolderDirectoriesIncludeFiltersEnabled = 1;
    int stopped = 0;
    EXPECT_EQ(folder->BuildFileList(nullptr, stopped), 1);
    EXPECT_EQ(folder->GetItemCount(), 1u);
    dialog->GetOptions()->FolderDirectoriesIncludeFiltersEnabled = 0;

    // Hex Buffer: no browse button.
    ChooseType(*dialog, 2);
    EXPECT_FALSE(Visible(*dialog, IDC_INPUT_BROWSE));
    EXPECT_FALSE(Visible(*dialog, IDC_FOLDER_FILTERS));
    TypeInput(*dialog, "0a 1B:ff");
    EXPECT_EQ(dialog->CreateInputSource()->GetLength(), 3u);

    // Ascii and Unicode strings share one history; the text's UTF-8 bytes count.
    ChooseType(*dialog, 3);
    TypeInput(*dialog, "h\xC3\xA9llo");
    EXPECT_EQ(dialog->CreateInputSource()->GetLength(), 6u);
    ChooseType(*dialog, 4);
    TypeInput(*dialog, "h\xC3\xA9");
    auto unicode = dialog->CreateInputSource();
    EXPECT_EQ(unicode->GetData(), std::string("h\0\xE9\0", 4));

    // File(s), with the line break that a paste may bring.
    ChooseType(*dialog, 0);
    TypeInput(*dialog, m_fileA);
    Combo(*dialog, IDC_INPUT_TEXT)->setEditText(QString::fromStdString(m_fileA + "\r\n"));
    auto file = dialog->CreateInputSource();
    EXPECT_EQ(file->GetErrorText(), "");
    EXPECT_EQ(file->GetLength(), 5u);

    // Typing ';' makes a list; removing it makes one file again.
    QLineEdit* edit = Combo(*dialog, IDC_INPUT_TEXT)->lineEdit();
    TypeInput(*dialog, m_fileA);
    QTest::keyClick(edit, Qt::Key_Semicolon);
    EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(dialog->GetInputType(), InputType_File);

    // Two files dropped on the input while "Folder" is chosen: a list of files, shown as "File(s)".
    ChooseType(*dialog, 1);
    DropOnInput(*dialog, {m_fileA, m_fileB});
    EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TYPE)->currentText(), "File(s)");
    const std::string list = m_fileA + ";" + m_fileB;
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TEXT)->currentText().toStdString(), list);
    EXPECT_FALSE(Visible(*dialog, IDC_FOLDER_FILTERS)) << "neither dropped path is a folder";

    // The filters, through their dialog.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Folders Filters");
        box->findChild<QAbstractButton*>("id_1305")->click();
        box->findChild<QLineEdit*>("id_1307")->setText("*.bin;*.txt");
        box->findChild<QLineEdit*>("id_1308")->setText("a*");
        SavePicture(box, "folders-filters");
        box->findChild<QAbstractButton*>("id_1")->click();
    });
    ChooseType(*dialog, 1); // the filters button shows with a folder
    QTest::mouseClick(dialog->GetDlgItemAs<QAbstractButton>(IDC_FOLDER_FILTERS), Qt::LeftButton);
    EXPECT_EQ(dialog->GetOptions()->FolderDirectoriesIncludeFiltersEnabled, 1);
    EXPECT_EQ(dialog->GetOptions()->FolderDirectoriesIncludeFilters, "*.bin;*.txt");
    EXPECT_EQ(dialog->GetOptions()->FolderDirectoriesExcludeFilters, "a*");
    DropOnInput(*dialog, {m_fileA, m_fileB});

    // A size as the user left it, no smaller than the window allows, in the screen's corner inside the 2-pixel
    // frame.
    const QRect placed(QPoint(2, 2), dialog->GetWindow()->minimumSize() + QSize(19, 13));
    dialog->GetWindow()->setGeometry(placed);
    QCoreApplication::processEvents();

    ASSERT_TRUE(dialog->CloseDefault());
    dialog.reset();
    const std::string first = ReadFileBytes(Ini());

    EXPECT_EQ(IniValue("Options", "InputType"), "6");
    EXPECT_EQ(IniValue("Options", "FolderIncludeSubDirectories"), "1");
    EXPECT_EQ(IniValue("Options", "FolderDirectoriesIncludeFiltersEnabled"), "1");
    EXPECT_EQ(IniValue("Options", "FolderDirectoriesIncludeFilters"), "*.bin;*.txt");
    EXPECT_EQ(IniValue("Options", "FolderDirectoriesExcludeFilters"), "a*");
    EXPECT_EQ(IniValue("Options", "DialogPlacement").substr(0, 8), "2C000000");
    EXPECT_EQ(IniValue("InputFileHistory", "Item_0"), list);
    EXPECT_EQ(IniValue("InputFileHistory", "Item_1"), m_fileA);
    EXPECT_EQ(IniValue("InputFolderHistory", "Item_0"), m_folder);
    EXPECT_EQ(IniValue("InputHexBufferHistory", "Item_0"), "0a 1B:ff");
    EXPECT_EQ(IniValue("InputStringHistory", "Item_0"), "h\xC3\xA9");
    EXPECT_EQ(IniValue("InputStringHistory", "Item_1"), "h\xC3\xA9llo");

    // Again: everything as it was, and closing untouched writes the same bytes.
    auto again = Start();
    EXPECT_EQ(again->GetInputType(), InputType_FileList);
    EXPECT_EQ(Combo(*again, IDC_INPUT_TYPE)->currentText(), "File(s)");
    EXPECT_EQ(Combo(*again, IDC_INPUT_TEXT)->currentText().toStdString(), list);
    EXPECT_EQ(Combo(*again, IDC_INPUT_TEXT)->count(), 2);
    EXPECT_EQ(again->IsIncludeSubdirectoriesChecked(), 1);
    EXPECT_EQ(again->GetOptions()->FolderDirectoriesIncludeFilters, "*.bin;*.txt");
    EXPECT_EQ(again->GetWindow()->geometry(), placed);
    ASSERT_TRUE(again->CloseDefault());
    again.reset();
    // Compared as a flag: a failure would print two large files.
    EXPECT_TRUE(ReadFileBytes(Ini()) == first) << "the second close rewrote the settings differently";
}

TEST_F(MainWindow, BrowseButtonAndFolderDrop)
{
    auto dialog = Start();
    auto* browse = dialog->GetDlgItemAs<QAbstractButton>(IDC_INPUT_BROWSE);

    // Several files chosen at once become a ';' list.
    FileDialogSeam::Reset();
    FileDialogSeam::SetNextAnswer({m_fileA, m_fileB});
    QTest::mouseClick(browse, Qt::LeftButton);
    ASSERT_EQ(FileDialogSeam::Record().size(), 1u);
    EXPECT_EQ(FileDialogSeam::Record()[0].title, "Select File");
    EXPECT_TRUE(FileDialogSeam::Record()[0].multiSelect);
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TEXT)->currentText().toStdString(), m_fileA + ";" + m_fileB);
    EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
    EXPECT_FALSE(dialog->IsBusy()) << "busy only while the dialog is open";

    // A cancelled picker changes nothing.
    FileDialogSeam::SetNextAnswer({});
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TEXT)->currentText().toStdString(), m_fileA + ";" + m_fileB);

    ChooseType(*dialog, 1);
    FileDialogSeam::SetNextAnswer({m_folder});
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TEXT)->currentText().toStdString(), m_folder);
    FileDialogSeam::Reset();

    // One dropped folder is a Folder input; a ';' list that names a folder shows the folder buttons.
    ChooseType(*dialog, 2);
    DropOnInput(*dialog, {m_folder});
    EXPECT_EQ(dialog->GetInputType(), InputType_Folder);
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TYPE)->currentText(), "Folder");
    SavePicture(dialog->GetWindow(), "main-window-folder-input");
    DropOnInput(*dialog, {m_fileA, m_folder});
    EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
    EXPECT_TRUE(dialog->InputNamesFolder());
    EXPECT_TRUE(Visible(*dialog, IDC_FOLDER_FILTERS));
    EXPECT_TRUE(dialog->CloseDefault());
}

// Tab and Shift+Tab pass through a page's list to the controls around it (reaching the buttons beside it); the
// arrow keys, Home, End and Space act inside the list.
TEST_F(MainWindow, TabPassesThroughThePagesLists)
{
    auto dialog = Start();
    QApplication::setActiveWindow(dialog->GetWindow());
    auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    struct ListCase
    {
        int tab;
        CDialogBase* page;
        int before;
        int list;
        int after;
    };
    const ListCase cases[] = {
        {0, &dialog->HashTab(), IDC_HASH_VERIFY_BROWSE, IDC_HASH_LIST, IDC_HASH_VERIFY},
        {1, &dialog->CipherTab(), IDC_CIPHER_DATE_TIME, IDC_CIPHER_LIST, IDC_CIPHER_CHECK_ALL},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(tabs->tabText(c.tab).toStdString());
        tabs->setCurrentIndex(c.tab);
        QCoreApplication::processEvents();
        QWidget* before = c.page->GetDlgItem(c.before);
        auto* list = c.page->GetDlgItemAs<QAbstractItemView>(c.list);
        QWidget* after = c.page->GetDlgItem(c.after);
        ASSERT_TRUE(before && list && after);
        ASSERT_TRUE(before->isEnabled() && after->isEnabled());
        const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        };
        before->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), before);
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list);
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), after) << "Tab leaves the list";
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), list);

        // Inside the list: End, Home and the arrows move the current row; Space checks and unchecks it.
        const QAbstractItemModel* model = list->model();
        ASSERT_GE(model->rowCount(), 3);
        press(Qt::Key_End);
        EXPECT_EQ(list->currentIndex().row(), model->rowCount() - 1);
        press(Qt::Key_Home);
        EXPECT_EQ(list->currentIndex().row(), 0);
        press(Qt::Key_Down);
        EXPECT_EQ(list->currentIndex().row(), 1);
        const QModelIndex row = model->index(1, 0);
        const QVariant checked = model->data(row, Qt::CheckStateRole);
        press(Qt::Key_Space);
        EXPECT_NE(model->data(row, Qt::CheckStateRole), checked) << "Space toggles the check box";
        // From another column too: the check box belongs to the whole row.
        press(Qt::Key_Right);
        EXPECT_EQ(list->currentIndex(), model->index(1, 1));
        press(Qt::Key_Space);
        EXPECT_EQ(model->data(row, Qt::CheckStateRole), checked);
        EXPECT_EQ(QApplication::focusWidget(), list);

        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), before) << "Shift+Tab leaves the list";
    }
    EXPECT_TRUE(dialog->CloseDefault());
}

// ';' is legal in a file name: a chosen, dropped or typed text that names one existing file is that file, not a
// list of two names that do not exist; files chosen together with it stay a list of whole names.
TEST_F(MainWindow, AFileNameWithASemicolonIsOneFile)
{
    const std::string semi = m_data.Write("semi;colon.bin", "semi;");
    auto dialog = Start();
    auto* browse = dialog->GetDlgItemAs<QAbstractButton>(IDC_INPUT_BROWSE);

    FileDialogSeam::Reset();
    FileDialogSeam::SetNextAnswer({semi});
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TEXT)->currentText().toStdString(), semi);
    EXPECT_EQ(dialog->GetInputType(), InputType_File);
    auto chosen = dialog->CreateInputSource();
    EXPECT_EQ(chosen->GetErrorText(), "");
    EXPECT_EQ(chosen->GetLength(), 5u);

    FileDialogSeam::SetNextAnswer({m_fileA, semi});
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
    EXPECT_EQ(FileListOf(*dialog), (std::vector<std::string>{m_fileA, semi}));
    FileDialogSeam::Reset();

    DropOnInput(*dialog, {semi});
    EXPECT_EQ(dialog->GetInputType(), InputType_File);
    DropOnInput(*dialog, {semi, m_fileB});
    EXPECT_EQ(FileListOf(*dialog), (std::vector<std::string>{semi, m_fileB}));

    // Typed, the ';' makes a list at once; the file system is asked once typing pauses.
    TypeInput(*dialog, semi);
    EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
    for (int i = 0; i < 200 && dialog->GetInputType() != InputType_File; ++i)
        QTest::qWait(10);
    EXPECT_EQ(dialog->GetInputType(), InputType_File);
    EXPECT_EQ(dialog->CreateInputSource()->GetErrorText(), "");

    // A name that does not exist stays a list of its pieces, each reported as before.
    TypeInput(*dialog, m_data.File("no;such.bin"));
    QTest::qWait(400);
    EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
    EXPECT_EQ(FileListOf(*dialog), (std::vector<std::string>{m_data.File("no"), "such.bin"}));
    EXPECT_TRUE(dialog->CloseDefault());
}

// The paths that the file dialog or a drop gave are used as they are while the box shows them: with `a`, `a;b`
// and `c` in one folder, picking `a;b` and `c` processes exactly those, not `a` and a missing `b`. An edit makes
// the text typed again.
TEST_F(MainWindow, PickedAndDroppedPathsAreUsedAsGiven)
{
    const std::string a = m_data.Write("a", "1");
    const std::string ab = m_data.Write("a;b", "22");
    const std::string c = m_data.Write("c", "333");
    auto dialog = Start();
    auto* browse = dialog->GetDlgItemAs<QAbstractButton>(IDC_INPUT_BROWSE);
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "picked");
        FileDialogSeam::Reset();
        FileDialogSeam::SetNextAnswer({ab, c});
        if (dropped)
            DropOnInput(*dialog, {ab, c});
        else
            QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
        EXPECT_EQ(FileListOf(*dialog), (std::vector<std::string>{ab, c}));
    }
    FileDialogSeam::Reset();

    // Typed, the same text goes through the joining rule.
    QLineEdit* edit = Combo(*dialog, IDC_INPUT_TEXT)->lineEdit();
    FileDialogSeam::SetNextAnswer({ab, c});
    QTest::mouseClick(browse, Qt::LeftButton);
    FileDialogSeam::Reset();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_X);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(FileListOf(*dialog), (std::vector<std::string>{a, "b", c}));
    EXPECT_TRUE(dialog->CloseDefault());
}

// A long list of picked files, or a pasted one, is taken whole: none is cut off past a text field's usual limit.
TEST_F(MainWindow, ALongListIsTakenWhole)
{
    std::vector<std::string> files;
    std::string text;
    for (int i = 0; i < 1500; ++i) {
        files.push_back(m_data.Write("a-rather-long-file-name-for-the-list-" + std::to_string(i) + ".txt", "x"));
        text += (text.empty() ? "" : ";") + files.back();
    }
    ASSERT_GT(text.size(), 65536u);
    auto dialog = Start();
    FileDialogSeam::SetNextAnswer(files);
    QTest::mouseClick(dialog->GetDlgItemAs<QAbstractButton>(IDC_INPUT_BROWSE), Qt::LeftButton);
    FileDialogSeam::Reset();
    std::vector<std::string> got = FileListOf(*dialog);
    EXPECT_TRUE(got == files) << got.size() << " of " << files.size() << " files picked";

    QLineEdit* edit = Combo(*dialog, IDC_INPUT_TEXT)->lineEdit();
    edit->clear();
    edit->insert(QString::fromStdString(text)); // as a paste puts it
    EXPECT_EQ(edit->text().size(), static_cast<qsizetype>(text.size()));
    got = FileListOf(*dialog);
    EXPECT_TRUE(got == files) << got.size() << " of " << files.size() << " files pasted";
    EXPECT_TRUE(dialog->CloseDefault());
}

/** count paths in folder whose ';' list is exactly length characters long (ASCII names of up to 255 bytes). */
std::vector<std::string> PathsMakingAList(const std::string& folder, std::size_t count, std::size_t length)
{
    std::vector<std::string> paths;
    std::size_t left = length + 1; // each path with its ';'
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t each = left / (count - i) - 1;
        std::string path = folder + "/" + std::to_string(i) + "-";
        path.resize(each, 'n');
        paths.push_back(path);
        left -= each + 1;
    }
    return paths;
}

// A text the File(s) field cannot hold is refused before the field takes it (the field would cut it without a
// word, after a minute of cutting): a box gives its length and the limit, and the field and the run keep what they
// had. A paste of 6,000 long paths, by each way of pasting, by a text drop, and a key typed into a full field.
TEST_F(MainWindow, ATextTooLongForTheFieldIsRefusedAloud)
{
    const std::string list = JoinFileList(PathsMakingAList(m_data.File("many"), 6000, 1194045));
    ASSERT_EQ(list.size(), 1194045u);
    const std::string kept = std::string(600000, 'k');
    const std::string full = std::string(1 << 20, 'f');
    const std::string pasted = " characters long; the field holds at most 1,048,576 characters. The field is left "
                               "as it was.";
    auto dialog = Start();
    QApplication::setActiveWindow(dialog->GetWindow());
    QLineEdit* edit = Combo(*dialog, IDC_INPUT_TEXT)->lineEdit();
    // Keys as the display sends them: to the window, which gives them to the box that has the focus, not the field.
    QWindow* window = dialog->GetWindow()->windowHandle();
    enum class Way
    {
        CtrlV,
        CtrlVInList,
        ShiftInsert,
        MenuPaste,
        TextDrop,
        Typed
    };
    const std::string none;
    struct Case
    {
        const char* name;
        Way way;
        const std::string& before; // the field's text, all selected when over
        bool over;
        const std::string& given; // the clipboard's, the drop's
        std::string box;
    };
    const Case cases[] = {
        {"Ctrl+V", Way::CtrlV, m_fileA, true, list, "The pasted text is 1,194,045" + pasted},
        {"Ctrl+V with the completion list open", Way::CtrlVInList, m_fileA, true, list,
         "The pasted text is 1,194,045" + pasted},
        {"Shift+Insert", Way::ShiftInsert, none, false, list, "The pasted text is 1,194,045" + pasted},
        {"the context menu's Paste", Way::MenuPaste, m_fileA, true, list, "The pasted text is 1,194,045" + pasted},
        {"a text drop", Way::TextDrop, none, false, list, "The dropped text is 1,194,045" + pasted},
        {"a paste that fits only alone", Way::CtrlV, kept, false, kept,
         "With the pasted text (600,000 characters), the field's text would be 1,200,000" + pasted},
        {"a key typed into a full field", Way::Typed, full, false, full,
         "With the typed text (1 character), the field's text would be 1,048,577" + pasted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxSeam::Reset();
        MessageBoxSeam::SetNextAnswer(IDOK);
        Combo(*dialog, IDC_INPUT_TEXT)->setEditText(QString::fromStdString(c.before));
        edit->setFocus();
        if (c.over)
            edit->selectAll();
        else
            edit->end(false);
        QApplication::clipboard()->setText(QString::fromStdString(c.given));
        switch (c.way) {
        case Way::CtrlV:
            QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::CtrlVInList: {
            // The open list takes the keys and hands them to the field.
            QWidget* completions = edit->completer()->popup();
            completions->show();
            QTest::keyClick(completions, Qt::Key_V, Qt::ControlModifier);
            completions->hide();
            break;
        }
        case Way::ShiftInsert:
            QTest::keyClick(window, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Way::MenuPaste: {
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, edit->rect().center(),
                                        edit->mapToGlobal(edit->rect().center()));
            QApplication::sendEvent(edit, &menuEvent);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* paste = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().startsWith("&Paste"))
                    paste = action;
            ASSERT_NE(paste, nullptr);
            paste->trigger();
            menu->close();
            break;
        }
        case Way::TextDrop: {
            QMimeData mime;
            mime.setText(QString::fromStdString(c.given));
            const QPoint at = edit->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
            break;
        }
        case Way::Typed:
            QTest::keyClick(window, Qt::Key_Y);
            break;
        }
        EXPECT_TRUE(edit->text().toStdString() == c.before) << edit->text().size() << " characters in the field";
        const auto boxes = MessageBoxSeam::Record();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].caption, "Error");
    }
    // The field and the run keep the file they had.
    TypeInput(*dialog, m_fileA);
    QApplication::clipboard()->setText(QString::fromStdString(list));
    MessageBoxSeam::Reset();
    MessageBoxSeam::SetNextAnswer(IDOK);
    edit->selectAll();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(MessageBoxSeam::Record().size(), 1u);
    EXPECT_EQ(edit->text().toStdString(), m_fileA);
    EXPECT_EQ(dialog->GetInputType(), InputType_File);
    EXPECT_EQ(dialog->CreateInputSource()->GetLength(), 5u);

    // A paste that fills the field to its limit is taken.
    Combo(*dialog, IDC_INPUT_TEXT)->setEditText(QString::fromStdString(full.substr(1)));
    edit->end(false);
    QApplication::clipboard()->setText("z");
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(MessageBoxSeam::Record().size(), 1u);
    EXPECT_TRUE(edit->text().toStdString() == full.substr(1) + "z");
    QApplication::clipboard()->clear();
    EXPECT_TRUE(dialog->CloseDefault());
}

// Picked or dropped paths are used whole whatever the field can show: the field shows those that fit and how many
// more there are. Shown in part, the text goes to no history, from which it would come back as a list of fewer.
TEST_F(MainWindow, APickedOrDroppedListLongerThanTheFieldIsUsedWhole)
{
    std::filesystem::create_directory(m_data.File("many"));
    const std::vector<std::string> files = PathsMakingAList(m_data.File("many"), 6000, 1194045);
    for (const std::string& file : files)
        std::ofstream(file).put('x');
    auto dialog = Start();
    QLineEdit* edit = Combo(*dialog, IDC_INPUT_TEXT)->lineEdit();
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "picked");
        FileDialogSeam::Reset();
        FileDialogSeam::SetNextAnswer(files);
        if (dropped)
            DropOnInput(*dialog, files);
        else
            QTest::mouseClick(dialog->GetDlgItemAs<QAbstractButton>(IDC_INPUT_BROWSE), Qt::LeftButton);
        FileDialogSeam::Reset();
        EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
        const std::vector<std::string> got = FileListOf(*dialog);
        EXPECT_TRUE(got == files) << got.size() << " of " << files.size() << " files used";
        const std::string shown = edit->text().toStdString();
        EXPECT_LE(shown.size(), std::size_t{1} << 20);
        EXPECT_EQ(shown.substr(0, 1000), JoinFileList(files).substr(0, 1000));
        const std::size_t last = shown.rfind(';');
        ASSERT_NE(last, std::string::npos);
        const std::size_t whole = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), ';'));
        EXPECT_EQ(shown.substr(last + 1), "\u2026 and " + std::to_string(files.size() - whole) + " more files");
        EXPECT_EQ(shown.substr(0, last), JoinFileList({files.begin(), files.begin() + std::ptrdiff_t(whole)}));
        EXPECT_EQ(MessageBoxSeam::Record().size(), 0u);
    }
    EXPECT_TRUE(dialog->CloseDefault());
    EXPECT_EQ(IniValue("InputFileHistory", "NbItems"), "0");
}

// A list in the File(s) history comes back whole: after another input type, and after a restart.
TEST_F(MainWindow, AListInTheHistoryComesBackWhole)
{
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i)
        files.push_back(m_data.Write("a-file-of-a-list-kept-in-the-history-" + std::to_string(i) + ".txt", "x"));
    const std::string list = JoinFileList(files);
    ASSERT_GT(list.size(), 1024u);
    auto dialog = Start();
    DropOnInput(*dialog, files);
    ChooseType(*dialog, 1);
    ChooseType(*dialog, 0);
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TEXT)->currentText().toStdString(), list);
    EXPECT_TRUE(FileListOf(*dialog) == files);
    ASSERT_TRUE(dialog->CloseDefault());
    dialog.reset();
    dialog = Start();
    EXPECT_EQ(Combo(*dialog, IDC_INPUT_TEXT)->currentText().toStdString(), list);
    EXPECT_TRUE(FileListOf(*dialog) == files);
    EXPECT_TRUE(dialog->CloseDefault());
}

// One change of a File(s) text asks the file system once, when typing pauses: the focus leaving the box then (a
// click on another tab) reuses what was found instead of joining a long list's pieces again.
TEST_F(MainWindow, AListIsSettledOncePerChange)
{
    auto dialog = Start();
    QApplication::setActiveWindow(dialog->GetWindow());
    QLineEdit* edit = Combo(*dialog, IDC_INPUT_TEXT)->lineEdit();
    std::string text = m_fileA;
    for (int i = 0; i < 50; ++i)
        text += ";" + m_data.File("gone" + std::to_string(i)) + ";" + m_fileB;
    const std::uint64_t start = FileListLookupCount();
    const std::vector<std::string> paths = FileListPaths(text);
    const std::uint64_t once = FileListLookupCount() - start;
    ASSERT_EQ(paths.size(), 101u);

    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    const std::uint64_t before = FileListLookupCount();
    edit->insert(QString::fromStdString(text)); // as a paste puts it
    emit edit->textEdited(edit->text());
    for (int i = 0; i < 200 && FileListLookupCount() == before; ++i)
        QTest::qWait(10);
    EXPECT_EQ(dialog->GetInputType(), InputType_FileList);
    dialog->GetDlgItem(IDC_TABS)->setFocus();
    ASSERT_FALSE(edit->hasFocus());
    QCoreApplication::processEvents();
    EXPECT_EQ(FileListLookupCount() - before, once);
    EXPECT_TRUE(dialog->CloseDefault());
}

// A click that closes a path field's completion list also reaches what it was aimed at: the radio button is
// checked, or the tab shown, at once, not after a second click.
TEST_F(MainWindow, ClickClosingACompletionListReachesItsTarget)
{
    auto dialog = Start();
    QApplication::setActiveWindow(dialog->GetWindow());
    auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    const auto tabIndex = [tabs](const char* title) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).startsWith(title))
                return i;
        return -1;
    };
    struct FieldCase
    {
        const char* tab;
        CDialogBase* page;
        int before; // a radio that enables the field
        CDialogBase* fieldOwner;
        int field;
        int radio;              // clicked while the list is open, or
        const char* otherTab{}; // the tab clicked instead
    };
    const FieldCase cases[] = {
        {"Hash", &dialog->HashTab(), IDC_HASH_OUTPUT_SINGLE_FILE, &dialog->HashTab(), IDC_HASH_OUTPUT_FILE,
         IDC_HASH_OUTPUT_LIST},
        {"Cipher", &dialog->CipherTab(), IDC_CIPHER_OUTPUT_FOLDER_MODE, &dialog->CipherTab(), IDC_CIPHER_OUTPUT_FOLDER,
         IDC_CIPHER_OUTPUT_LIST_MODE},
        {"Base64", &dialog->Base64Tab(), IDC_BASE64_OUTPUT_FILE, &dialog->Base64Tab(), IDC_BASE64_OUTPUT,
         IDC_BASE64_OUTPUT_BUFFER},
        // The File(s) input above the pages, with a radio of the page below it.
        {"Hash", &dialog->HashTab(), IDC_HASH_OUTPUT_FILES, dialog.get(), IDC_INPUT_TEXT, IDC_HASH_OUTPUT_LIST},
        // Its list opens over the row of tabs.
        {"Hash", &dialog->HashTab(), IDC_HASH_OUTPUT_FILES, dialog.get(), IDC_INPUT_TEXT, 0, "Cipher"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + ", field " + std::to_string(c.field));
        tabs->setCurrentIndex(tabIndex(c.tab));
        QCoreApplication::processEvents();
        auto* before = c.page->GetDlgItemAs<QAbstractButton>(c.before);
        auto* radio = c.otherTab ? nullptr : c.page->GetDlgItemAs<QAbstractButton>(c.radio);
        QWidget* field = c.fieldOwner->GetDlgItem(c.field);
        ASSERT_TRUE(before && (radio || c.otherTab) && field);
        QTest::mouseClick(before, Qt::LeftButton);
        ASSERT_TRUE(before->isChecked());
        ASSERT_TRUE(field->isEnabled());
        auto* combo = qobject_cast<QComboBox*>(field);
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->completer(), nullptr);
        QWidget* list = OpenCompletionList(edit);
        ASSERT_TRUE(list->isVisible()) << "the completion list did not open";
        // Through the window, as a real click comes: while the list is open, it takes the click first. On the
        // radio's mark: a wide radio takes no click on the blank beyond its text.
        QWidget* window = dialog->GetWindow();
        if (radio) {
            const QPoint mark = radio->mapTo(window, QPoint(radio->height() / 2, radio->height() / 2));
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, mark);
            EXPECT_FALSE(list->isVisible());
            EXPECT_TRUE(radio->isChecked()) << "the click only closed the list";
            EXPECT_FALSE(before->isChecked());
        } else {
            const int other = tabIndex(c.otherTab);
            QTabBar* bar = tabs->tabBar();
            const QPoint center = bar->mapTo(window, bar->tabRect(other).center());
            ASSERT_FALSE(list->geometry().contains(window->mapToGlobal(center))) << "the tab lies under the list";
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, center);
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(tabs->currentIndex(), other) << "the click only closed the list";
        }
    }
    EXPECT_TRUE(dialog->CloseDefault());
}

// A click on the spot of a click a moment before is, to the toolkit, the second of a double click: while the list is
// open, that one too closes it and reaches the tab beside it.
TEST_F(MainWindow, AQuickSecondClickClosingACompletionListReachesItsTarget)
{
    auto dialog = Start();
    QApplication::setActiveWindow(dialog->GetWindow());
    auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    QTabBar* bar = tabs->tabBar();
    QWindow* window = dialog->GetWindow()->windowHandle();
    const int hash = 0;
    const int cipher = 1;
    ASSERT_TRUE(tabs->tabText(hash).startsWith("Hash") && tabs->tabText(cipher).startsWith("Cipher"));
    const QPoint center = bar->mapTo(dialog->GetWindow(), bar->tabRect(cipher).center());
    const QPoint global = window->mapToGlobal(center);
    // Through the window as the display sends them, with times close enough for a double click.
    int time = QTest::lastMouseTimestamp + 10000;
    const auto click = [&] {
        qt_handleMouseEvent(window, center, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                            ++time);
        qt_handleMouseEvent(window, center, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                            ++time);
        QCoreApplication::processEvents();
    };
    click();
    ASSERT_EQ(tabs->currentIndex(), cipher);
    tabs->setCurrentIndex(hash);

    QWidget* list = OpenCompletionList(Combo(*dialog, IDC_INPUT_TEXT)->lineEdit());
    ASSERT_TRUE(list->isVisible()) << "the completion list did not open";
    ASSERT_FALSE(list->geometry().contains(global)) << "the tab lies under the list";
    click();
    QTest::lastMouseTimestamp = time + 10000;
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(tabs->currentIndex(), cipher) << "the click did not reach the tab";
    EXPECT_TRUE(dialog->CloseDefault());
}

// Typed File(s) input is tested for a folder when typing pauses or the box loses the focus, not on every
// keystroke, so typing never waits on the file system.
TEST_F(MainWindow, TypedInputIsTestedForAFolderWhenTypingPauses)
{
    auto dialog = Start();
    ASSERT_EQ(dialog->GetInputType(), InputType_File);
    const auto pumpUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i)
            QTest::qWait(10);
        return done();
    };

    TypeInput(*dialog, m_folder);
    EXPECT_FALSE(Visible(*dialog, IDC_INCLUDE_SUBDIRECTORIES)) << "no test while the keys arrive";
    EXPECT_TRUE(pumpUntil([&] { return Visible(*dialog, IDC_INCLUDE_SUBDIRECTORIES); }));
    EXPECT_TRUE(Visible(*dialog, IDC_FOLDER_FILTERS));

    TypeInput(*dialog, m_fileA);
    EXPECT_TRUE(Visible(*dialog, IDC_INCLUDE_SUBDIRECTORIES));
    EXPECT_TRUE(pumpUntil([&] { return !Visible(*dialog, IDC_INCLUDE_SUBDIRECTORIES); }));

    // Leaving the box tests at once.
    QLineEdit* edit = Combo(*dialog, IDC_INPUT_TEXT)->lineEdit();
    QApplication::setActiveWindow(dialog->GetWindow());
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    TypeInput(*dialog, m_folder + ";" + m_fileA);
    EXPECT_FALSE(dialog->InputNamesFolder());
    Combo(*dialog, IDC_INPUT_TYPE)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->InputNamesFolder());
    EXPECT_TRUE(Visible(*dialog, IDC_FOLDER_FILTERS));
    EXPECT_TRUE(dialog->CloseDefault());
}

TEST_F(MainWindow, ClosingIsRefusedWhileAPageWorks)
{
    auto dialog = Start<WindowWithWorkingPage>();
    HoldingPage& page = dialog->page;
    EXPECT_EQ(page.lastType, InputType_File) << "pages hear the input type at start";
    ASSERT_TRUE(page.StartHolding());
    EXPECT_EQ(page.commandsEnabled, 0);
    EXPECT_TRUE(page.IsBusy());
    EXPECT_FALSE(page.StartHolding()) << "one worker per page";

    EXPECT_FALSE(dialog->CloseDefault());
    EXPECT_NE(dialog->GetWindow(), nullptr);
    EXPECT_NE(IniValue("Options", "DialogPlacement"), "<missing>") << "the placement is saved before the refusal";

    page.RequestCancel();
    EXPECT_EQ(dialog->GetStatusText(), "Canceling operation please wait...");
    page.release->Set();
    QTRY_VERIFY(!page.IsWorkerRunning());
    EXPECT_FALSE(page.IsBusy());
    EXPECT_EQ(page.commandsEnabled, 1);
    EXPECT_TRUE(dialog->CloseDefault());
}

// Escape leaves the main window open, from the input box and from a page's list alike; a dialog it opens
// still closes on Escape, and the title bar's close button still ends the main window.
TEST_F(MainWindow, EscapeClosesDialogsButNotTheMainWindow)
{
    auto dialog = Start();
    QWidget* window = dialog->GetWindow();
    QWidget* list = dialog->HashTab().GetDlgItem(IDC_HASH_LIST);
    ASSERT_NE(list, nullptr);
    for (QWidget* target : {static_cast<QWidget*>(Combo(*dialog, IDC_INPUT_TEXT)->lineEdit()), list}) {
        QTest::keyClick(target, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->GetWindow(), window) << target->objectName().toStdString();
        EXPECT_TRUE(window->isVisible());
    }

    bool filtersClosed = false;
    QTimer::singleShot(0, [&filtersClosed] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QPointer<QWidget> guard(box);
        QTest::keyClick(box->findChild<QLineEdit*>("id_1307"), Qt::Key_Escape);
        filtersClosed = !guard || !guard->isVisible();
        if (!filtersClosed)
            guard->findChild<QAbstractButton*>("id_2")->click();
    });
    ChooseType(*dialog, 1);
    QTest::mouseClick(dialog->GetDlgItemAs<QAbstractButton>(IDC_FOLDER_FILTERS), Qt::LeftButton);
    EXPECT_TRUE(filtersClosed) << "the Folders Filters dialog closes on Escape";
    EXPECT_TRUE(window->isVisible());

    window->close();
    EXPECT_EQ(dialog->GetWindow(), nullptr) << "the close button ends the main window";
}

// The window cannot be made smaller than its largest page: at its minimum size every control of every page lies
// inside the page's visible area.
TEST_F(MainWindow, MinimumSizeKeepsEveryPageWhole)
{
    auto dialog = Start();
    QWidget* window = dialog->GetWindow();
    const QSize minimum = window->minimumSize();
    EXPECT_GE(window->width(), minimum.width()) << "the first size is no smaller than the minimum";
    EXPECT_GE(window->height(), minimum.height());
    window->resize(100, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), minimum);
    auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    EXPECT_TRUE(window->rect().contains(tabs->geometry())) << "the tabs end inside the window";
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget* page = dialog->GetTabHost()->GetShownPage();
        ASSERT_NE(page, nullptr);
        QWidget* area = page->parentWidget();
        const QRect visible = area->rect() & QRect(area->mapFrom(window, QPoint(0, 0)), window->size());
        // Every control the page shows, the buttons at its bottom and right edges among them.
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisibleTo(page))
                continue;
            const QRect place(control->mapTo(area, QPoint(0, 0)), control->size());
            EXPECT_TRUE(visible.contains(place))
                << tabs->tabText(i).toStdString() << ": " << control->objectName().toStdString();
        }
    }
    EXPECT_TRUE(dialog->CloseDefault());
}

// On a screen too small for the largest page the window fits the screen's work area, by default and down to its
// minimum, and each page scrolls so that its lowest and rightmost controls can be reached.
TEST_F(MainWindow, OnASmallScreenTheWindowFitsAndThePagesScroll)
{
    ASSERT_TRUE(kScreensConfigured) << "the offscreen screens could not be set up";
    auto dialog = Start<WindowOnLaptop>();
    QWidget* window = dialog->GetWindow();
    ASSERT_EQ(window->screen()->name(), "laptop");
    EXPECT_TRUE(kLaptopArea.contains(window->frameGeometry())) << "the default size fits the work area";
    auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    ASSERT_GT(tabs->count(), 5);
    const QSize fitted = window->size();
    for (const QSize& size : {fitted, QSize(100, 100)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        EXPECT_TRUE(kLaptopArea.contains(window->frameGeometry()));
        EXPECT_TRUE(window->rect().contains(tabs->geometry())) << "the tabs end inside the window";
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const std::string name = tabs->tabText(i).toStdString();
            QWidget* page = dialog->GetTabHost()->GetShownPage();
            ASSERT_NE(page, nullptr);
            auto* scroll = qobject_cast<QScrollArea*>(tabs->currentWidget());
            ASSERT_NE(scroll, nullptr) << name;
            // The scroll range covers every control; scrolled to the end, the lowest one shows whole.
            const QRect reach(QPoint(0, 0), scroll->viewport()->size() + QSize(scroll->horizontalScrollBar()->maximum(),
                                                                               scroll->verticalScrollBar()->maximum()));
            QWidget* lowest = nullptr;
            for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!control->isVisibleTo(page))
                    continue;
                const QRect place(control->mapTo(scroll->widget(), QPoint(0, 0)), control->size());
                EXPECT_TRUE(reach.contains(place)) << name << ": " << control->objectName().toStdString() << " at "
                                                   << size.width() << "x" << size.height();
                if (!lowest || control->geometry().bottom() > lowest->geometry().bottom())
                    lowest = control;
            }
            ASSERT_NE(lowest, nullptr) << name;
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            const QRect shown(lowest->mapTo(scroll->viewport(), QPoint(0, 0)), lowest->size());
            EXPECT_GE(shown.top(), 0) << name;
            EXPECT_LE(shown.bottom(), scroll->viewport()->rect().bottom()) << name;
            scroll->verticalScrollBar()->setValue(0);
            scroll->horizontalScrollBar()->setValue(0);
        }
    }
    EXPECT_TRUE(dialog->CloseDefault());
}

// A size saved on a large screen is cut to the screen the window returns to; on the large one it stays.
TEST_F(MainWindow, SavedPlacementLargerThanTheScreenIsCut)
{
    ASSERT_TRUE(kScreensConfigured) << "the offscreen screens could not be set up";
    auto dialog = Start();
    const QRect large(kLaptopArea.topLeft() + QPoint(100, 40), QSize(1200, 1100));
    dialog->GetWindow()->setGeometry(large);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog->CloseDefault());
    dialog.reset();

    dialog = Start();
    QWidget* window = dialog->GetWindow();
    EXPECT_EQ(window->screen()->name(), "laptop");
    EXPECT_TRUE(kLaptopArea.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
        << "x" << window->frameGeometry().height();
    EXPECT_EQ(window->width(), large.width()) << "the width fitted already";
    EXPECT_LT(window->height(), large.height());
    ASSERT_TRUE(dialog->CloseDefault());
    dialog.reset();
}

// Every icon id the windows show loads, the report lists' menu icons among them, and each id has one source:
// a page cannot give a shared id another look.
TEST_F(MainWindow, EveryIconIdLoadsAndHasOneSource)
{
    const int used[] = {IDI_PROGRAM,
                        IDI_HASH,
                        IDI_OK,
                        IDI_CIPHER,
                        IDI_RSA,
                        IDI_BASE64,
                        IDI_CANCEL,
                        IDI_DONATE,
                        IDI_ABOUT,
                        IDI_STRING_HEX,
                        IDI_HEX_TO_STRING,
                        IDI_STRING_TO_HEX,
                        IDI_ELLIPTIC,
                        IDI_SUBDIRECTORIES,
                        IDI_FOLDER_FILTERS,
                        110,
                        111,
                        112,
                        113, // the report lists' Copy Selected, Copy All, Save Selected and Save All
                        IDI_HASH_GENERATE,
                        IDI_HASH_CHECK_ALL,
                        IDI_HASH_UNCHECK_ALL,
                        IDI_HASH_CHECK_SELECTED,
                        IDI_HASH_UNCHECK_SELECTED,
                        IDI_HASH_VERIFY,
                        IDI_HASH_CANCEL,
                        IDI_HASH_COPY_SELECTED,
                        IDI_HASH_COPY_ALL,
                        IDI_CIPHER_CHECK_ALL,
                        IDI_CIPHER_UNCHECK_ALL,
                        IDI_CIPHER_CHECK_SELECTED,
                        IDI_CIPHER_UNCHECK_SELECTED,
                        IDI_CIPHER_ENCODE,
                        IDI_CIPHER_DECODE,
                        IDI_CIPHER_CANCEL,
                        IDI_CIPHER_COPY_SELECTED,
                        IDI_CIPHER_COPY_ALL,
                        IDI_BASE64_ENCODE,
                        IDI_BASE64_DECODE,
                        IDI_ENCODE,
                        IDI_DECODE,
                        IDI_VERIFY,
                        IDI_SIGN,
                        IDI_GENERATE,
                        IDI_CONVERT_TO_PEM,
                        IDI_CONVERT_TO_DER,
                        IDI_KEYS_INFO};
    for (int id : used)
        EXPECT_FALSE(LoadIconById(id).isNull()) << "icon " << id;
    EXPECT_TRUE(RegisterProgramResources()) << "registering again meets the same source for every id";
    EXPECT_FALSE(RegisterIcon(IDI_UNCHECK_ALL, "theme:edit-clear")) << "a second source for an id is refused";
    EXPECT_TRUE(RegisterIcon(IDI_UNCHECK_ALL, ":/icons/uncheckall.svg"));
}

// The settings file keeps typed inputs: it is the owner's alone, also when an earlier file was readable by all.
// When the disk refuses every save at close, the user hears of it once, not once per saved section.
TEST_F(MainWindow, SettingsFileIsPrivateAndAFailedSaveIsShownOnce)
{
    const auto mode = [this] {
        struct stat st
        {};
        EXPECT_EQ(stat(Ini().c_str(), &st), 0);
        return st.st_mode & 0777;
    };
    auto dialog = Start();
    EXPECT_EQ(mode(), 0600u);
    ASSERT_TRUE(dialog->CloseDefault());
    dialog.reset();

    ASSERT_EQ(chmod(Ini().c_str(), 0644), 0);
    dialog = Start();
    EXPECT_EQ(mode(), 0600u) << "narrowed at start";
    TypeInput(*dialog, m_fileA); // something new for the history and the options to save

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    const rlimit tiny{16, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    MessageBoxSeam::SetNextAnswer(IDOK);
    MessageBoxSeam::SetNextAnswer(IDOK);
    MessageBoxSeam::SetNextAnswer(IDOK);
    const bool closed = dialog->CloseDefault();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_TRUE(closed);
    const auto boxes = MessageBoxSeam::Record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text.rfind("Error saving settings to " + Ini(), 0), 0u) << boxes[0].text;
}

// Another program keeps the settings folder locked when the window closes: the close still ends, within the one wait
// that all its writes share, and says once why the settings were not saved.
TEST_F(MainWindow, ASettingsLockHeldElsewhereFailsTheCloseWithOneMessage)
{
    auto dialog = Start();
    TypeInput(*dialog, m_fileA); // something new for the history and the options to save
    tessarin::test::LockHolder held(m_config.File("tessarin"));
    ASSERT_TRUE(held.Held());
    tessarin::sys::IniLockDeadline::SetWaitForTests(50);
    MessageBoxSeam::SetNextAnswer(IDOK);
    MessageBoxSeam::SetNextAnswer(IDOK);
    MessageBoxSeam::SetNextAnswer(IDOK);
    const bool closed = dialog->CloseDefault();
    tessarin::sys::IniLockDeadline::SetWaitForTests(3000);
    EXPECT_TRUE(closed);
    const auto boxes = MessageBoxSeam::Record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Error saving settings to " + Ini() + "\r\nanother program holds the settings folder's lock");
}

TEST_F(MainWindow, StatusAndProgressFromAWorkerThread)
{
    auto dialog = Start();
    std::thread worker([&] {
        dialog->SetStatusText("Generating files list...");
        dialog->SetProgress(37);
        dialog->SetProgress(37);
    });
    worker.join();
    QTRY_COMPARE(dialog->GetStatusText(), std::string("Generating files list..."));
    auto* progress = dialog->GetWindow()->findChild<QProgressBar*>("progress");
    ASSERT_NE(progress, nullptr);
    QTRY_COMPARE(progress->value(), 37);
    EXPECT_TRUE(dialog->CloseDefault());
}

TEST_F(MainWindow, StringHexPageConverts)
{
    auto dialog = Start();
    CStringHexTab& page = dialog->StringHexTab();
    QComboBox* text = Combo(page, IDC_STRHEX_STRING);
    QComboBox* hex = Combo(page, IDC_STRHEX_HEX);
    QComboBox* codePages = Combo(page, IDC_STRHEX_CODE_PAGE);
    ASSERT_GT(codePages->count(), 3);
    EXPECT_TRUE(codePages->itemText(0).startsWith("Computer ANSI - "));
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_STRHEX_ASCII));

    text->setEditText("AB");
    QTest::mouseClick(page.GetDlgItemAs<QAbstractButton>(IDC_STRHEX_TO_HEX), Qt::LeftButton);
    EXPECT_EQ(hex->currentText(), "41 42 00 ");

    hex->setEditText("41 42 43");
    QTest::mouseClick(page.GetDlgItemAs<QAbstractButton>(IDC_STRHEX_TO_STRING), Qt::LeftButton);
    EXPECT_EQ(text->currentText(), "ABC");
    EXPECT_TRUE(Visible(page, IDC_STRHEX_WARNING));

    QTest::mouseClick(page.GetDlgItemAs<QAbstractButton>(IDC_STRHEX_UNICODE), Qt::LeftButton);
    hex->setEditText("41 00 42");
    MessageBoxSeam::SetNextAnswer(IDOK);
    QTest::mouseClick(page.GetDlgItemAs<QAbstractButton>(IDC_STRHEX_TO_STRING), Qt::LeftButton);
    ASSERT_EQ(MessageBoxSeam::Record().size(), 1u);
    EXPECT_EQ(MessageBoxSeam::Record()[0].text, "Bad unicode byte buffer length (must be multiple of 2 bytes)");
    EXPECT_EQ(MessageBoxSeam::Record()[0].caption, "Error");
    EXPECT_EQ(text->currentText(), "ABC") << "nothing changes after an error";

    ASSERT_TRUE(dialog->CloseDefault());
    dialog.reset();
    EXPECT_EQ(IniValue("StrHexConvertHexHistory", "Item_0"), "41 42 43");
    EXPECT_EQ(IniValue("StrHexConvertStringHistory", "Item_0"), "ABC");
}

TEST_F(MainWindow, AboutPage)
{
    auto dialog = Start();
    CAboutTab& page = dialog->AboutTab();
    EXPECT_EQ(page.GetDlgItemAs<QLabel>(IDC_ABOUT_TITLE)->text(), "Tessarin v1.4.2");
    EXPECT_FALSE(Visible(page, IDC_ABOUT_DONATE)) << "no donation address in this build";
    EXPECT_TRUE(dialog->CloseDefault());

    const AboutAddresses addresses{"https://example.org/tessarin", "dev@example.org", "https://example.org/give?c=%s"};
    EXPECT_NE(CAboutTab::LinksMarkup(addresses).find(">project homepage</a>"), std::string::npos);
    EXPECT_NE(CAboutTab::LinksMarkup(addresses).find(">dev@example.org</a>"), std::string::npos);
    EXPECT_EQ(CAboutTab::LinksMarkup({}).find("<a"), std::string::npos);
    EXPECT_EQ(BuildDonationUrl(addresses.donateUrl, true), "https://example.org/give?c=EUR");
    EXPECT_EQ(BuildDonationUrl(addresses.donateUrl, false), "https://example.org/give?c=USD");
    EXPECT_TRUE(IsEuroCurrencySymbol("\xE2\x82\xAC"));
    EXPECT_FALSE(IsEuroCurrencySymbol("$"));
    EXPECT_FALSE(IsEuroCurrencySymbol("EUR"));
    EXPECT_FALSE(IsEuroCurrencySymbol("\xE2\x82\xAC "));

    // With the addresses of a build that sets them: the links and the donation button.
    auto withLinks = std::make_unique<CApplicationDialog>();
    withLinks->AboutTab().SetAddresses(addresses);
    ASSERT_NE(withLinks->CreateModeless(nullptr, IDD_MAIN, IDI_PROGRAM), nullptr);
    withLinks->GetWindow()->show();
    auto* withLinksTabs = withLinks->GetDlgItemAs<QTabWidget>(IDC_TABS);
    for (int i = 0; i < withLinksTabs->count(); ++i)
        if (withLinksTabs->tabText(i) == "About")
            withLinksTabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Visible(withLinks->AboutTab(), IDC_ABOUT_DONATE));
    SavePicture(withLinks->GetWindow(), "about-with-addresses");

    std::vector<std::string> opened;
    ShellSeam::SetHook([&](const std::string&, const std::vector<std::string>& paths) {
        opened.insert(opened.end(), paths.begin(), paths.end());
        return true;
    });
    EXPECT_TRUE(OpenDonationPage(nullptr, addresses));
    LinkNotify click;
    click.from = withLinks->AboutTab().GetDlgItem(IDC_ABOUT_LINKS);
    click.idFrom = IDC_ABOUT_LINKS;
    click.code = kLinkClick;
    click.url = "IdMailto";
    withLinks->AboutTab().GetWindow()->Notify(click);
    ShellSeam::SetHook(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], BuildDonationUrl(addresses.donateUrl, IsEuroCurrency()));
    EXPECT_EQ(opened[1], "mailto:dev@example.org");
    EXPECT_TRUE(withLinks->CloseDefault());
}

// What a screen reader says a control is: its accessible name (for a combo box on Linux its current text, and
// the name when that is empty).
QString AccessibleName(QWidget* control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The labels a screen reader reads with a control (the "labelled by" relation).
QStringList AccessibleLabels(QWidget* control)
{
    QStringList labels;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible)
        return labels;
    for (const auto& relation : accessible->relations(QAccessible::Label))
        labels.append(relation.first->text(QAccessible::Name));
    return labels;
}

TEST_F(MainWindow, EveryInputOfEveryPageIsNamedAfterItsLabel)
{
    auto dialog = Start();
    auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    int inputs = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget* page = dialog->GetTabHost()->GetShownPage();
        ASSERT_NE(page, nullptr);
        // Edit fields (also those of combo boxes), combo boxes, spin boxes and text boxes.
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w) &&
                !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<TextView*>(w))
                continue;
            ++inputs;
            const std::string where =
                tabs->tabText(i).toStdString() + ": " + w->metaObject()->className() + " " +
                (w->objectName().isEmpty() ? w->parentWidget()->objectName() : w->objectName()).toStdString();
            EXPECT_FALSE(AccessibleName(w).isEmpty()) << where;
            // A drop-down list's name on Linux is its current item: what it is for comes from its label link.
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
                EXPECT_FALSE(AccessibleLabels(w).isEmpty()) << where;
            }
        }
    }
    EXPECT_GE(inputs, 56);

    struct NameCase
    {
        CDialogBase* page;
        int id;
        const char* name;  // of the control, or of its edit field for an editable combo box
        const char* label; // the "labelled by" relation, or null for none
    };
    const NameCase cases[] = {
        {&dialog->CipherTab(), IDC_CIPHER_KEY_FORMAT, nullptr, "Key"},
        {&dialog->CipherTab(), IDC_CIPHER_KEY, "Key", nullptr}, // "Key" names the whole row
        {&dialog->CipherTab(), IDC_CIPHER_MAC_SIZE, "MAC Size (0=default)", "MAC Size (0=default)"},
        {&dialog->CipherTab(), IDC_CIPHER_AUTH_DATA, "Auth Data", nullptr},
        {&dialog->HashTab(), IDC_HASH_VERIFY_VALUE, "HASH to Verify", "HASH to Verify"},
        // The label above the value is not the list file's: the group box names it.
        {&dialog->HashTab(), IDC_HASH_VERIFY_FILE, "Verify HASH", nullptr},
        {&dialog->HashTab(), IDC_HASH_HMAC_KEY, "HMAC", nullptr},
        {&dialog->HashTab(), IDC_HASH_CRC_LENGTH, "Length", "Length"},
        {&dialog->RsaTab(), IDC_RSA_SIGNATURE, "Sig To Verify", nullptr},
        {&dialog->RsaTab(), IDC_RSA_RESULT, "Output", nullptr},
        {&dialog->EllipticTab(), IDC_EC_SEED_KIND, nullptr, "Seed"},
        {&dialog->EllipticTab(), IDC_EC_OUTPUT_PATH, "Output", nullptr}, // the innermost group box
        {&dialog->Base64Tab(), IDC_BASE64_OUTPUT, "Output", nullptr},
        {&dialog->StringHexTab(), IDC_STRHEX_HEX, "Hex", "Hex"},
        // Drop-down lists that only a group box names: the box's title is their label.
        {dialog.get(), IDC_INPUT_TYPE, nullptr, "Input"},
        {&dialog->HashTab(), IDC_HASH_HMAC_FORMAT, nullptr, "HMAC"},
        {&dialog->HashTab(), IDC_HASH_CASE, nullptr, "Format"},
        {&dialog->RsaTab(), IDC_RSA_OUTPUT_FORMAT, nullptr, "Output"},
        {&dialog->EllipticTab(), IDC_EC_ALGORITHM, nullptr, "Elliptic Curve Algorithm"},
        {&dialog->EllipticTab(), IDC_EC_FIELD, nullptr, "Elliptic Curve Algorithm"},
        {&dialog->EllipticTab(), IDC_EC_CURVE, nullptr, "Elliptic Curve Algorithm"},
        {&dialog->EllipticTab(), IDC_EC_OUTPUT_FORMAT, nullptr, "Output"},
        {&dialog->StringHexTab(), IDC_STRHEX_CODE_PAGE, nullptr, "Encoding convention"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget* control = c.page->GetDlgItem(c.id);
        ASSERT_NE(control, nullptr);
        auto* combo = qobject_cast<QComboBox*>(control);
        QWidget* named = combo && combo->lineEdit() ? combo->lineEdit() : control;
        if (c.name) {
            EXPECT_EQ(AccessibleName(named).toStdString(), c.name);
        }
        EXPECT_EQ(AccessibleLabels(control), c.label ? QStringList{c.label} : QStringList{});
    }
    EXPECT_TRUE(dialog->CloseDefault());
}

TEST_F(MainWindow, ScreenshotOfEveryPage)
{
    auto dialog = Start();
    QWidget* window = dialog->GetWindow();
    window->resize(900, 640);
    QCoreApplication::processEvents();
    // Something to look at: a file as input and one conversion on the String <-> Hex page.
    Combo(*dialog, IDC_INPUT_TEXT)->setEditText("/home/me/Documents/report.pdf");
    CStringHexTab& strings = dialog->StringHexTab();
    QTest::mouseClick(strings.GetDlgItemAs<QAbstractButton>(IDC_STRHEX_UTF8), Qt::LeftButton);
    Combo(strings, IDC_STRHEX_STRING)->setEditText(QString::fromUtf8("Tessarin \xE2\x82\xAC 1.0"));
    ASSERT_TRUE(strings.ConvertStringToHex());
    auto* tabs = dialog->GetDlgItemAs<QTabWidget>(IDC_TABS);
    ASSERT_GE(tabs->count(), 2);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->GetTabHost()->GetShownPage()->isVisible(), true);
        std::string name = tabs->tabText(i).toStdString();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '-';
        SavePicture(window, "main-window-" + std::to_string(i) + "-" + name);
    }
    EXPECT_TRUE(dialog->CloseDefault());
}

} // namespace
