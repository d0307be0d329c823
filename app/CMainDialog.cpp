// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"

#include "app/CFolderFiltersDialog.h"
#include "framework/ui/CStatusBarParts.h"
#include "framework/ui/CTabPageHost.h"
#include "framework/ui/CWorkingPage.h"
#include "framework/ui/PathCompleter.h"
#include "framework/ui/SettingsSaveReport.h"
#include "framework/ui/ShellDialogs.h"
#include "platform/sys/DigitGroups.h"
#include "platform/sys/Directory.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/SystemPaths.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/StatusBarWidget.h"
#include "resources/ResourceIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

using namespace tessarin::ui;

namespace {

// Runs the main window: an input selector above tab pages and a status bar. Changes of the type or
// text box lead to SetInputType, which swaps the history behind the text box, updates the buttons
// and tells the working pages. CreateInputSource turns the current text, type and filters into the
// input of a command. Picked or dropped paths are kept beside the text and count only while the
// box still shows the text made from them. OnInitDialog builds the parts in an order that later
// steps rely on, and OnClose stores histories and options before ReleaseWindows frees the
// controls' helpers.
constexpr int kMargin = 5;
constexpr int kFolderCheckDelayMs = 300;
// 1,048,576, compared with lengths in UTF-16 units as QString counts them, not in bytes.
constexpr int kMaxInputTextLength = 1 << 20;
// OnInitDialog pairs entry i with m_histories[i], so the order must match the History constants
// that index that array.
const char* const kHistorySections[] = {"InputFileHistory", "InputFolderHistory", "InputHexBufferHistory",
                                        "InputStringHistory"};
// The position is the combo index, and ComboIndexToInputType returns any index but 0 as the input
// type itself, so the order must follow the InputType values. Item 0 stands for both a single file
// and a ';' list.
const char* const kInputTypeItems[] = {"File(s)", "Folder", "Hex Buffer", "Ascii String", "Unicode String"};
constexpr int kEndPollMs = 20;
int g_endWaitMs = 3000;

} // namespace

CMainDialog::CMainDialog() : m_iniPath(tessarin::sys::GetIniFilePath()) {}

CMainDialog::~CMainDialog()
{
    ReleaseWindows();
}

void CMainDialog::ReleaseWindows()
{
    // The timer goes first: it is the context of the timeout and editingFinished connections, so
    // deleting it ends them before the histories and combo helpers they use are gone. OnClose and
    // the destructor both come here; the second run finds the pointers empty.
    delete m_folderCheck.data();
    m_tabHost.reset();
    m_statusBar.reset();
    m_typeCombo.reset();
    m_textCombo.reset();
    for (auto& history : m_histories)
        history.reset();
}

QComboBox* CMainDialog::TypeCombo() const
{
    return GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
}

QComboBox* CMainDialog::TextCombo() const
{
    return GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT);
}

std::string CMainDialog::InputComboText() const
{
    QComboBox* combo = TextCombo();
    return combo ? combo->currentText().toStdString() : std::string();
}

// ---- ITabHost ----

int CMainDialog::GetInputTextLength()
{
    // Counts UTF-8 bytes, before any trailing line break is trimmed: "é" gives 2.
    return static_cast<int>(InputComboText().size());
}

std::string CMainDialog::GetInputText()
{
    // The history keeps the text as the command takes it, without a pasted line break.
    const std::string text = TrimInputLineBreak(InputComboText());
    if (m_inputType >= InputType_File && m_inputType <= InputType_UnicodeString)
        AddTextToHistory(HistoryOfType(m_inputType), text);
    return text;
}

int CMainDialog::GetCustomInput(CInputSource&)
{
    // Input type 5 belongs to an embedding host; the source already says "NotImplemented".
    return 0;
}

int CMainDialog::IsIncludeSubdirectoriesChecked()
{
    return IsDlgButtonChecked(IDC_INCLUDE_SUBDIRECTORIES) ? 1 : 0;
}

void CMainDialog::SetStatusText(const std::string& text)
{
    // The text is captured by copy because the lambda may run after the caller's string has gone.
    // The status bar is tested inside the lambda, since ReleaseWindows may have run in between.
    Dispatcher::RunOrPost(GetLifeToken(), [this, text] {
        if (m_statusBar)
            m_statusBar->SetText(0, text);
    });
}

std::string CMainDialog::GetStatusText() const
{
    return m_statusBar ? m_statusBar->GetText(0) : std::string();
}

void CMainDialog::SetProgress(int percentage)
{
    // Keeps the low byte only, so 256 would become 0.
    const int value = percentage & 0xFF;
    // exchange stores the new value and returns the old one in a single atomic step. A worker that
    // reports 42 a thousand times in a row causes one update of the bar instead of a thousand.
    if (m_lastProgress.exchange(value) == value)
        return;
    Dispatcher::RunOrPost(GetLifeToken(), [this, value] {
        if (m_progress)
            m_progress->setValue(value);
    });
}

std::unique_ptr<CInputSource> CMainDialog::CreateInputSource()
{
    const std::string text = GetInputText();
    const InputType type = GetInputType();
    // The check box is copied into the options before the filters are taken from them, so the
    // source gets the state now on screen.
    if (type == InputType_Folder)
        m_options.FolderIncludeSubDirectories = IsIncludeSubdirectoriesChecked();
    // The filters are a copy: changing them in the dialog later does not reach a command that has
    // already started.
    const FolderFilters filters = FolderFilters::From(m_options);
    // Picked or dropped paths are used as they are while the box still shows them.
    std::unique_ptr<CInputSource> source = type == InputType_FileList && HoldsGivenPaths(text)
                                               ? CInputSource::CreateFileList(m_givenPaths, filters)
                                               : CInputSource::Create(type, text, filters);
    if (type == InputType_Custom)
        GetCustomInput(*source);
    return source;
}

// ---- input selector ----

int CMainDialog::InputTypeToComboIndex(int type)
{
    return type == InputType_FileList ? 0 : type;
}

// More than a lookup: index 0, or -1 for no selection, also makes the file history current and
// refills the text box from it, because the new text decides between File and FileList. Other
// indexes are returned unchanged and touch nothing.
int CMainDialog::ComboIndexToInputType(int index)
{
    if (index < 0)
        index = 0;
    if (index != 0)
        return index;
    // The text of another type goes into its own history first, or refilling would lose it.
    if (m_currentHistory != HistoryNone && m_currentHistory != HistoryFile) {
        AddInputTextToHistory(m_currentHistory);
        m_histories[m_currentHistory]->Save();
    }
    // The switch comes before the text is read. Without the refill, FactsOf would judge the text
    // left from the previous type, such as hex digits, as a path.
    m_currentHistory = HistoryFile;
    if (m_histories[HistoryFile])
        m_histories[HistoryFile]->LoadAndRefill();
    return FactsOf(InputComboText()).isList ? InputType_FileList : InputType_File;
}

int CMainDialog::GetCurrentInputType()
{
    QComboBox* combo = TypeCombo();
    // Brings the side effects of ComboIndexToInputType with it: while item 0 is selected, a call
    // reloads the file history and refills the box.
    return ComboIndexToInputType(combo ? combo->currentIndex() : 0);
}

bool CMainDialog::InputHasBrowseButton()
{
    return m_inputType == InputType_File || m_inputType == InputType_Folder || m_inputType == InputType_FileList;
}

// File and FileList share one history, as do the Ascii and Unicode strings, so a text entered for
// one is offered for the other. Types without a history yield HistoryNone, which callers must test
// before indexing m_histories.
int CMainDialog::HistoryOfType(int type)
{
    switch (type) {
    case InputType_File:
    case InputType_FileList:
        return HistoryFile;
    case InputType_Folder:
        return HistoryFolder;
    case InputType_HexBuffer:
        return HistoryHexBuffer;
    case InputType_AsciiString:
    case InputType_UnicodeString:
        return HistoryString;
    default:
        return HistoryNone;
    }
}

void CMainDialog::AddInputTextToHistory(int history)
{
    AddTextToHistory(history, InputComboText());
}

// Does nothing for HistoryNone or a history not created yet. The box is refilled only when the
// history is the one on show; refilling from another would replace the text the user sees.
void CMainDialog::AddTextToHistory(int history, const std::string& text)
{
    // Paths shown in part cannot be given back whole from the history's text.
    if (m_givenTextShortened && HoldsGivenPaths(text))
        return;
    // Refilling shows the newest entry, which is the text just added.
    if (history != HistoryNone && m_histories[history] && m_histories[history]->GetList().Add(text) &&
        history == m_currentHistory)
        m_histories[history]->Refill();
}

// A Folder input is a folder whatever its text says, and typed buffers never are, so only the two
// file kinds ask the file system. The answer depends on m_inputType, which SetInputType therefore
// sets before calling this.
bool CMainDialog::TextNamesFolder(const std::string& text)
{
    if (m_inputType == InputType_Folder)
        return true;
    if (m_inputType != InputType_File && m_inputType != InputType_FileList)
        return false;
    return FactsOf(text).namesFolder;
}

// The reference leads to a member that the next call with a different text overwrites, so callers
// read the one field they need at once.
const CMainDialog::FileTextFacts& CMainDialog::FactsOf(const std::string& text)
{
    // Several events follow one change (the pause in typing, the focus leaving, the type's refresh): the file
    // system is asked once per text.
    const std::string trimmed = TrimInputLineBreak(text);
    if (m_factsValid && trimmed == m_factsText)
        return m_facts;
    const std::vector<std::string> paths = HoldsGivenPaths(trimmed) ? m_givenPaths : FileListPaths(trimmed);
    // Paths are counted, not semicolons: "/a;b" that names one existing file gives 1 and is no
    // list, while two existing files "/x" and "/y" written as "/x;/y" give 2. A single dropped
    // path holding a ';' also counts as 1.
    m_facts.isList = paths.size() > 1;
    m_facts.namesFolder = false;
    for (const std::string& path : paths)
        if (tessarin::sys::IsDirectory(path)) {
            m_facts.namesFolder = true;
            break;
        }
    m_factsText = trimmed;
    m_factsValid = true;
    return m_facts;
}

bool CMainDialog::HoldsGivenPaths(const std::string& text) const
{
    // The text is the key to the stored paths: they stand for it only while it equals what
    // SetGivenPaths wrote, character for character.
    return !m_givenPaths.empty() && text == m_givenText;
}

void CMainDialog::DropGivenPaths()
{
    // m_givenText may keep its old value, since HoldsGivenPaths tests the list first. The cached
    // facts must go, because the same text can split differently once it is read as typed.
    m_givenPaths.clear();
    m_factsValid = false;
}

std::string CMainDialog::SetGivenPaths(const std::vector<std::string>& paths)
{
    m_givenPaths = paths;
    m_givenText = JoinFileList(paths);
    m_givenTextShortened = QString::fromStdString(m_givenText).size() > kMaxInputTextLength;
    if (m_givenTextShortened) {
        // The paths are used whole; the field shows those that fit and how many more there are.
        const auto more = [](std::size_t count) {
            return "\u2026 and " + tessarin::sys::GroupDigits(count) + " more files";
        };
        // Room is kept for one ';' and for the suffix with the full path count. The real count is
        // never larger, so its digits cannot make the suffix longer than reserved.
        const qsizetype room = kMaxInputTextLength - 1 - QString::fromStdString(more(paths.size())).size();
        std::size_t shown = 0;
        // Starts at -1 because the first path has no ';' before it: paths of 10 and 20 characters
        // give 10, then 31. If even the first path does not fit, shown stays 0 and the field holds
        // the suffix alone.
        for (qsizetype length = -1; shown < paths.size(); ++shown) {
            length += 1 + QString::fromStdString(paths[shown]).size();
            if (length > room)
                break;
        }
        m_givenText = JoinFileList({paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(shown)});
        m_givenText += (shown ? ";" : "") + more(paths.size() - shown);
    }
    m_factsValid = false;
    // Comes after the paths and their text are stored: should the field report this change,
    // OnInputTextChanged compares with m_givenText and would drop the paths if it were still the
    // old one.
    m_textCombo->SetText(m_givenText);
    return m_givenText;
}

void CMainDialog::SetInputType(int type)
{
    if (type == m_inputType)
        return;
    const int old = m_inputType;
    m_inputType = static_cast<InputType>(type);
    // Typing a ';' switches between these two kinds in the middle of an edit. They share a
    // history, so the text, the given paths and the history must stay as they are.
    const bool betweenFileKinds =
        (old == InputType_File || old == InputType_FileList) && (type == InputType_File || type == InputType_FileList);
    if (!betweenFileKinds) {
        // The old text is added and saved while m_currentHistory still names its history; the
        // refill further down replaces what the box shows.
        if (m_currentHistory != HistoryNone) {
            AddInputTextToHistory(m_currentHistory);
            m_histories[m_currentHistory]->Save();
        }
        // Only after the old text was offered to its history: AddTextToHistory needs the given
        // paths to recognise a shortened text and keep it out.
        DropGivenPaths();
        m_inputNamesFolder = false;
        m_currentHistory = HistoryOfType(type);
        if (m_currentHistory != HistoryNone)
            m_histories[m_currentHistory]->LoadAndRefill();
        else if (QComboBox* combo = TextCombo())
            combo->clear();
        // The refilled box shows the newest history entry, so that entry decides whether the
        // folder buttons appear.
        if (m_currentHistory == HistoryFile)
            m_inputNamesFolder = TextNamesFolder(m_histories[HistoryFile]->GetList().GetItem(0));
        else if (type == InputType_Folder)
            m_inputNamesFolder = true;
    }
    UpdateInputButtons(type);
    for (CWorkingPage* page : m_workingPages)
        page->OnInputTypeChanged(m_inputType);
}

void CMainDialog::UpdateInputButtons(int type)
{
    if (type == InputType_Folder)
        m_inputNamesFolder = true;
    ShowDlgItem(IDC_INCLUDE_SUBDIRECTORIES, m_inputNamesFolder);
    ShowDlgItem(IDC_FOLDER_FILTERS, m_inputNamesFolder);
    ShowDlgItem(IDC_INPUT_BROWSE, InputHasBrowseButton());
    // Hidden buttons give their room to the text box, so the row is laid out again after each
    // change of visibility.
    Layout();
}

// An entry picked from the text box's list is complete, so it is passed on as not typed and
// checked at once, unlike the keystrokes that come through OnEditTextChanged.
void CMainDialog::OnSelectionChanged(QComboBox* combo, int index, std::intptr_t)
{
    if (combo == TypeCombo())
        SetInputType(ComboIndexToInputType(index));
    else if (combo == TextCombo() && index >= 0)
        OnInputTextChanged(combo->itemText(index).toStdString());
}

void CMainDialog::OnEditTextChanged(QComboBox* combo, const std::string& text)
{
    if (combo == TextCombo()) {
        // An edit ends the cached answer even if the text returns to what it was, so retyping a
        // path after creating the file asks the file system again.
        m_factsValid = false;
        OnInputTextChanged(text, true);
    }
}

void CMainDialog::OnInputTextChanged(const std::string& text, bool typed)
{
    // Any edit makes the text typed: it goes through the joining rule from now on.
    if (!m_givenPaths.empty() && !HoldsGivenPaths(TrimInputLineBreak(text)))
        DropGivenPaths();
    // Item 0 is "File(s)", the only entry whose text can change the input type or the folder
    // buttons.
    QComboBox* typeCombo = TypeCombo();
    if (!typeCombo || typeCombo->currentIndex() != 0)
        return;
    // Asking the file system on every keystroke would make typing wait on a slow disk or network folder: a ';'
    // makes a list at once, and whether the whole text names one path waits, as the folder test does.
    if (typed && m_folderCheck) {
        SetFileInputIsList(text.find(';') != std::string::npos);
        // Starting a running timer restarts it: keys at 0, 100 and 200 ms lead to one check at
        // about 500 ms.
        m_folderCheck->start();
        return;
    }
    CheckFileInput(text);
}

// Moves only between the two file kinds. For any other type it does nothing, so a late check
// cannot turn a Hex Buffer input into a file.
void CMainDialog::SetFileInputIsList(bool isList)
{
    if (isList && m_inputType == InputType_File)
        SetInputType(InputType_FileList);
    else if (!isList && m_inputType == InputType_FileList)
        SetInputType(InputType_File);
}

void CMainDialog::CheckFileInput(const std::string& text)
{
    // The check happens now, so one still waiting from earlier typing would only repeat it.
    if (m_folderCheck)
        m_folderCheck->stop();
    SetFileInputIsList(FactsOf(text).isList);
    // Answered from the same cached facts as the list question above, without a second look at the
    // disk. The buttons are updated only when the answer changes.
    const bool namesFolder = TextNamesFolder(text);
    if (namesFolder != m_inputNamesFolder) {
        m_inputNamesFolder = namesFolder;
        UpdateInputButtons(m_inputType);
    }
}

// ---- window ----

bool CMainDialog::OnInitDialog()
{
    ShowDlgItem(IDC_INCLUDE_SUBDIRECTORIES, false);
    ShowDlgItem(IDC_FOLDER_FILTERS, false);
    ShowDlgItem(IDC_INPUT_BROWSE, false);
    SetButtonIcon(IDC_INCLUDE_SUBDIRECTORIES, IDI_SUBDIRECTORIES, 16, 16);
    SetButtonIcon(IDC_FOLDER_FILTERS, IDI_FOLDER_FILTERS, 16, 16);
    m_toolTips[0].Create(GetDlgItem(IDC_INCLUDE_SUBDIRECTORIES), "Include Subdirectories");
    m_toolTips[1].Create(GetDlgItem(IDC_FOLDER_FILTERS), "Directory Files Filters");
    EnableDropFiles(true);

    m_statusBar = std::make_unique<CStatusBarParts>(GetWindow(), true);
    m_statusBar->AddPart(250);
    m_statusBar->SetText(0, "Ready");
    m_statusBar->AddPart(100);
    auto* progress = new QProgressBar(m_statusBar->GetWindow());
    progress->setObjectName("progress");
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    m_progress = progress;
    m_statusBar->AttachWindowToPart(QMargins(2, 2, 2, 2), progress);
    m_statusBar->stretchPart = 0;
    m_statusBar->Layout();

    // SetInputType and ComboIndexToInputType use these objects, in places without a null test, so
    // they must exist before the stored type is applied at the end.
    for (int i = 0; i < HistoryCount; ++i)
        m_histories[i] = std::make_unique<CHistoryComboBox>(TextCombo(), m_iniPath, kHistorySections[i]);
    // Typed input is tested for a folder or a name with ';' once typing pauses, or when the box loses the focus.
    m_folderCheck = new QTimer(GetWindow());
    m_folderCheck->setSingleShot(true);
    m_folderCheck->setInterval(kFolderCheckDelayMs);
    const auto checkTyped = [this] {
        QComboBox* type = TypeCombo();
        if (type && type->currentIndex() == 0)
            CheckFileInput(InputComboText());
    };
    // Both end with the timer: a closed window lives on for a moment after this object.
    QObject::connect(m_folderCheck, &QTimer::timeout, m_folderCheck, checkTyped);
    if (QComboBox* combo = TextCombo(); combo && combo->lineEdit())
        QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, m_folderCheck, checkTyped);
    m_textCombo = std::make_unique<CComboBoxControl>(TextCombo(), this);

    if (QComboBox* combo = TextCombo()) {
        // Paths complete from the file system, as the shell's auto-completion did.
        auto* model = new QFileSystemModel(combo);
        model->setRootPath("/");
        SetPathCompleter(combo, model);
        // Pressing Enter must not add an item to the box: its entries come from the history.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(static_cast<int>(CHistoryList::kMaxItems));
    }
    // A list of many pasted files must not be cut at a text field's usual 32,767 characters; a longer text is refused
    // aloud, and picked or dropped paths are kept whole beside the field.
    m_textCombo->SetTextLimit(kMaxInputTextLength);

    // The file keeps typed inputs (passwords, keys): one made readable by others is narrowed to its owner.
    std::string narrowError;
    if (!tessarin::sys::IniRestrictToOwner(m_iniPath, &narrowError))
        ShowError("Error protecting settings file " + m_iniPath + "\r\n" + narrowError);
    m_options.Load(m_iniPath);
    CheckDlgButton(IDC_INCLUDE_SUBDIRECTORIES, m_options.FolderIncludeSubDirectories != 0);

    if (QComboBox* combo = TypeCombo()) {
        for (const char* item : kInputTypeItems)
            combo->addItem(item);
        combo->setCurrentIndex(InputTypeToComboIndex(m_options.InputType));
    }
    // Created once the box has its items and selection, so filling it cannot reach
    // OnSelectionChanged through this control. The stored type is applied by SetInputType below.
    m_typeCombo = std::make_unique<CComboBoxControl>(TypeCombo(), this);

    auto* tabs = GetDlgItemAs<QTabWidget>(IDC_TABS);
    QWidget* group = GetDlgItem(IDC_INPUT_GROUP);
    // QRect's bottom is the last row inside, hence the 1: a group at y 10 with height 50 ends at
    // row 59, and the tabs start at 60.
    m_tabsTop = group ? group->geometry().bottom() + 1 : 0;
    m_tabHost = std::make_unique<CTabPageHost>(GetWindow(), tabs, m_tabsTop);
    AddWorkingPages();
    AddExtraTabs();
    m_tabHost->LayoutPages();
    if (!m_tabHost->GetShownPage())
        m_tabHost->ShowSelectedPage();

    // Runs after the pages were added, so that the working pages hear of the stored type.
    SetInputType(m_options.InputType);
    Layout();
    // Posted rather than called, so that closing starts only after this method has returned to its
    // caller.
    if (m_ending) // asked to end before the window was there
        QTimer::singleShot(0, GetWindow(), [this] { CloseToEnd(); });
    return true;
}

// Each page is entered twice: in the tab host, which shows it, and in m_workingPages, through
// which it gets type changes, dropped files and the cancel request at the program's end. A page
// added with AddPage alone gets none of these.
void CMainDialog::AddWorkingPages()
{
    AddPage(&m_hashTab, "Hash / Sum / CRC", IDD_HASH, IDI_HASH);
    m_workingPages.push_back(&m_hashTab);
    AddPage(&m_cipherTab, "Cipher", IDD_CIPHER, IDI_CIPHER);
    m_workingPages.push_back(&m_cipherTab);
    AddPage(&m_rsaTab, "Rsa (OAEP SHA1)", IDD_RSA, IDI_RSA);
    m_workingPages.push_back(&m_rsaTab);
    AddPage(&m_ellipticTab, "Elliptic", IDD_ELLIPTIC, IDI_ELLIPTIC);
    m_workingPages.push_back(&m_ellipticTab);
    AddPage(&m_base64Tab, "Base64", IDD_BASE64, IDI_BASE64);
    m_workingPages.push_back(&m_base64Tab);
}

// An override adds its pages with AddPage, which inserts at the current page count, so they follow
// the working pages in the order of the calls.
void CMainDialog::AddExtraTabs() {}

int CMainDialog::AddPage(CDialogBase* page, const char* title, int templateId, int iconId)
{
    TabPageEntry entry;
    entry.kind = 1;
    entry.page = page;
    entry.iconId = iconId;
    return m_tabHost->AddPage(entry, title, m_tabHost->GetPageCount(), templateId);
}

void CMainDialog::Layout()
{
    QWidget* window = GetWindow();
    if (!window)
        return;
    const QRect client = window->rect();
    int bottom = client.bottom() + 1;
    if (m_statusBar && m_statusBar->GetWindow()) {
        // The bar keeps itself at the bottom of the window (also before the window is first shown).
        QWidget* bar = m_statusBar->GetWindow();
        if (!bar->isHidden())
            bottom = bar->geometry().top();
        if (m_progress)
            m_progress->update();
    }

    QWidget* group = GetDlgItem(IDC_INPUT_GROUP);
    if (!group)
        return;
    const int left = group->x();
    group->resize(client.width() - 2 * left, group->height());

    int right = group->geometry().right() + 1 - kMargin;
    int nextLeft = right;
    // The buttons are packed from the right edge leftwards in this order, and a hidden one leaves
    // no gap. With the edge at 500 and two visible buttons 24 wide, the first goes to 476 and the
    // second to 447, with 5 pixels between them.
    for (int id : {IDC_FOLDER_FILTERS, IDC_INCLUDE_SUBDIRECTORIES, IDC_INPUT_BROWSE}) {
        QWidget* control = GetDlgItem(id);
        // isHidden rather than isVisible: before the window is first shown no child counts as
        // visible, and this layout already runs then.
        if (!control || control->isHidden())
            continue;
        control->move(nextLeft - control->width(), control->y());
        nextLeft = control->x() - kMargin;
    }
    if (QComboBox* combo = TextCombo()) {
        // The text box takes what the buttons leave, but at least 20 pixels.
        combo->resize(std::max(20, nextLeft - combo->x()), combo->height());
        if (combo->lineEdit())
            combo->lineEdit()->deselect();
    }

    if (m_tabHost) {
        QWidget* tabs = GetDlgItem(IDC_TABS);
        const int top = tabs ? tabs->y() : m_tabsTop;
        // The tabs reach down to 5 pixels above the status bar; in a very low window the height
        // stops at 0 instead of turning negative.
        m_tabHost->Resize(client.width() - 2 * left, std::max(0, bottom - kMargin - top));
    }
}

void CMainDialog::OnSize(int, QSize)
{
    if (m_statusBar) {
        // The status bar goes first, because Layout reads its top edge to find how far down the
        // tabs may reach.
        m_statusBar->Layout();
        m_statusBar->RepositionPartWindows();
    }
    Layout();
}

void CMainDialog::OnSizing(QSize& proposed)
{
    QWidget* window = GetWindow();
    QWidget* tabs = GetDlgItem(IDC_TABS);
    if (!window || !tabs || !m_tabHost)
        return;
    // Room for the largest page whole, the input group and the status bar.
    const QSize page = m_tabHost->GetMinimumSize();
    const int statusHeight = m_statusBar && m_statusBar->GetWindow() ? m_statusBar->GetWindow()->height() : 0;
    // A page of 600 by 400 with the tabs at (5, 80) and a status bar 22 high needs 610 by 507.
    QSize minimum(page.width() + 2 * tabs->x(), tabs->y() + page.height() + kMargin + statusHeight);
    // On a screen too small for that, the pages scroll instead, with room for the one scroll bar if it suffices.
    const QSize available = AvailableClientArea(window).size();
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A page that is too tall gets a vertical bar, which costs width, and one too wide a
    // horizontal bar, which costs height. With 610 by 507 needed, 1000 by 480 available and a bar
    // of 15, the minimum becomes 625 by 480 after the cut below.
    if (minimum.height() > available.height())
        minimum.rwidth() += bar;
    else if (minimum.width() > available.width())
        minimum.rheight() += bar;
    // The proposed size only grows here, separately in width and height.
    proposed = proposed.expandedTo(minimum.boundedTo(available));
}

void CMainDialog::EndProgram()
{
    ReportSettingsSaveOnStderr();
    CloseOtherDialogs();
    // A repeated request does not wait for the workers again but tries to close at once.
    if (m_ending) {
        CloseToEnd();
        return;
    }
    // Set before the window test, because OnInitDialog reads it to end a program that was asked to
    // stop too early.
    m_ending = true;
    if (!GetWindow())
        return; // OnInitDialog ends it
    for (CWorkingPage* page : m_workingPages)
        if (page->IsWorkerRunning())
            page->RequestCancel();
    auto* wait = new QTimer(GetWindow());
    // Shared ownership, since the lambda goes on using the clock after this method has returned.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // Until the window has gone: a file dialog keeps it busy until its own loop has returned, and a close refused
    // then is tried again.
    QObject::connect(wait, &QTimer::timeout, GetWindow(), [this, clock] {
        CloseOtherDialogs(); // a box a cancelled command raised
        const bool busy = IsBusy() || std::any_of(m_workingPages.begin(), m_workingPages.end(),
                                                  [](const CWorkingPage* page) { return page->IsBusy(); });
        // Busy pages get up to 3000 ms by default, checked every 20 ms; after that the close is
        // tried although they are still busy.
        if (!busy || clock->elapsed() >= g_endWaitMs)
            CloseToEnd();
    });
    wait->start(kEndPollMs);
}

void CMainDialog::SetEndWaitForTests(int milliseconds)
{
    g_endWaitMs = milliseconds;
}

void CMainDialog::CloseToEnd()
{
    // Set before the close request, since OnClose reads it to go on even when a page refuses to be
    // destroyed.
    m_closingToEnd = true;
    if (GetWindow())
        HandleCloseRequest();
}

bool CMainDialog::QueryClose()
{
    // Not used by name: it is here for its lifetime, which must span the whole base call.
    tessarin::sys::IniLockDeadline deadline;
    return CDialogBase::QueryClose();
}

// The pages are asked first, so a refusal in normal use returns before any history or option is
// saved.
bool CMainDialog::OnClose()
{
    // A page still inside a long step when the program ends stays as it is: its worker ends by itself.
    if (m_tabHost && !m_tabHost->DestroyPages() && !m_closingToEnd)
        return false;
    if (m_currentHistory != HistoryNone) {
        AddInputTextToHistory(m_currentHistory);
        m_histories[m_currentHistory]->Save();
    }
    // The controls are read here, while they can still be reached and before ReleaseWindows. A
    // failed save is reported but does not keep the window open.
    m_options.FolderIncludeSubDirectories = IsIncludeSubdirectoriesChecked();
    m_options.InputType = GetInputType();
    std::string error;
    const bool saved = m_options.Save(m_iniPath, &error) != 0;
    ReportSettingsSave(saved, m_iniPath, error, GetWindow());
    ReleaseWindows();
    return true;
}

void CMainDialog::OnCommand(int id, int code)
{
    // The two combo helpers see each command first, and one they handle goes no further.
    if ((m_typeCombo && m_typeCombo->OnCommand(id, code)) || (m_textCombo && m_textCombo->OnCommand(id, code)))
        return;
    switch (id) {
    case IDC_INPUT_BROWSE:
        if (code == BN_CLICKED)
            BrowseForInput();
        return;
    case IDC_FOLDER_FILTERS:
        if (code == BN_CLICKED)
            ShowFolderFilters();
        return;
    case IDCANCEL:
        // Escape: a main window stays open on Linux; the title bar's close button ends the program.
        return;
    default:
        CDialogBase::OnCommand(id, code);
    }
}

std::intptr_t CMainDialog::OnNotify(int, const NotifyHeader& header)
{
    if (header.code == TCN_SELCHANGE && m_tabHost) {
        m_tabHost->ShowSelectedPage();
        return 1;
    }
    return 0;
}

void CMainDialog::BrowseForInput()
{
    const int index = TypeCombo() ? TypeCombo()->currentIndex() : -1;
    if (index == 0) {
        FileDialogRequest request;
        request.owner = GetWindow();
        request.title = "Select File";
        request.filters = {{"All", "*"}};
        request.multiSelect = true;
        request.mustExist = true;
        std::vector<std::string> files;
        if (!ShowOpenFileDialog(request, files) || files.empty())
            return;
        // Passed on as not typed, so the kind of input settles without the typing delay: one
        // chosen file gives File, two or more give FileList.
        OnInputTextChanged(SetGivenPaths(files));
    } else if (index == 1) {
        // Both calls run whether or not a folder is chosen; the count must return to its old value
        // on each path out of this branch.
        ChangeBusyCount(true);
        CFolderBrowser browser;
        const bool chosen = browser.Browse(GetWindow(), m_lastFolder.c_str(), "Select Directory");
        ChangeBusyCount(false);
        if (chosen) {
            m_lastFolder = browser.GetPath();
            m_textCombo->SetText(m_lastFolder);
        }
    }
}

void CMainDialog::ShowFolderFilters()
{
    // No result is needed: on OK the dialog writes into m_options itself, and OnClose saves them
    // with the other settings.
    CFolderFiltersDialog dialog(m_options);
    dialog.ShowModal(GetWindow(), IDD_FOLDER_FILTERS, IDI_FOLDER_FILTERS);
}

void CMainDialog::OnDropFiles(const std::vector<std::string>& paths, QPoint pos)
{
    QWidget* window = GetWindow();
    QComboBox* combo = TextCombo();
    if (!window || !combo || paths.empty())
        return;
    QWidget* target = window->childAt(pos);
    // childAt returns the innermost widget, usually the line edit inside the combo box, so
    // descendants of the combo count as the input too.
    const bool onInput = target && (target == combo || combo->isAncestorOf(target));
    if (!onInput) {
        // The page that is shown gets the drop, when it takes drops.
        QWidget* shown = m_tabHost ? m_tabHost->GetShownPage() : nullptr;
        for (CWorkingPage* page : m_workingPages)
            if (page->GetWindow() && page->GetWindow() == shown)
                page->OnPageDropFiles(paths, shown->mapFrom(window, pos));
        return;
    }

    // Several paths make a list even when folders are among them; only a single path is told apart
    // as a folder or a file.
    int type = InputType_FileList;
    if (paths.size() == 1)
        type = tessarin::sys::IsDirectory(paths[0]) ? InputType_Folder : InputType_File;
    // The type changes before the paths are stored: SetInputType can drop given paths and refill
    // the box, which would lose them the other way round.
    if (type != m_inputType) {
        TypeCombo()->setCurrentIndex(InputTypeToComboIndex(type));
        SetInputType(type);
    }
    const std::string text = SetGivenPaths(paths);
    if (m_currentHistory != HistoryNone) {
        AddTextToHistory(m_currentHistory, text);
        m_histories[m_currentHistory]->Save();
    }
    // Settles the folder buttons at once, for example when a folder is among several dropped
    // paths.
    OnInputTextChanged(text);
}
