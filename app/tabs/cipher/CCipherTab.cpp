// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/cipher/CCipherTab.h"

#include "app/COptions.h"
#include "app/tabs/shared/AlgorithmLists.h"
#include "app/tabs/shared/TabHelpers.h"
#include "app/tabs/shared/WorkerRunReport.h"
#include "framework/PathUtils.h"
#include "framework/ui/PathCompleter.h"
#include "platform/sys/Directory.h"
#include "platform/ui/Icons.h"
#include "platform/ui/ReportTableView.h"
#include "resources/pages/CipherPageIds.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Turns the page's controls into the settings of one cipher job, runs it on a background worker
// and shows each cipher's outcome in the list. A command goes from OnCommand through StartCipher
// and PrepareRun on the GUI thread to CipherWorker, which calls RunCipherJob; Report carries the
// results back to the GUI thread. A list row's item data holds its CipherTableRow pointer, which
// identifies it, and a state that picks the cell's colour. OnInitDialog builds the control
// wrappers from the stored options; OnClose saves the options and then drops the wrappers, so code
// that may run outside that span tests for null.
constexpr int kMargin = 5;
// OnInitDialog appends the "Results" column behind those FillCipherAlgorithmList made, so this
// index holds only while that function makes exactly two.
constexpr int kResultsColumn = 2;
constexpr ColorRef kAuthenticatedColor = kResultSuccessColor;
constexpr ColorRef kFailedColor = kResultFailureColor;
// The position of a text is its CipherTextFormat value: PrepareRun casts the combo's selection
// straight to the enum, so the order here must follow it.
const char* const kTextFormats[] = {"Hex Buffer", "Ascii String", "Unicode String"};

/** The unsigned number of a text of digits (blanks around allowed); false for anything else. */
bool ParseTagSize(std::string text, std::int32_t& value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    const size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first);
    // Only digits may reach strtoull, which would itself accept a sign and wrap "-1" to a huge
    // number. " 16 " has become "16" by now; "", "-1" and "1 6" are refused.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull tells an overflow only through errno and never clears it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    const unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    // 2147483648 fits the 64-bit result but not the 32-bit value, so it is refused here. A refused
    // text leaves value as it was.
    if (errno != 0 || n > INT_MAX)
        return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

} // namespace

ColorRef CCipherResultsList::GetItemBackColor(int row, int column) const
{
    if (column == kResultsColumn) {
        std::uint32_t state = 0;
        // A row in any other state, such as CipherRowDone, falls through to the base class and
        // keeps the normal list colour.
        if (GetItemData(row, nullptr, &state)) {
            if (state == CipherRowAuthenticated)
                return kAuthenticatedColor;
            if (state == CipherRowFailed)
                return kFailedColor;
        }
    }
    return CReportListView::GetItemBackColor(row, column);
}

/** One command: what it read on the GUI thread, and the input. */
struct CCipherTab::Run
{
    CipherJobSettings settings;
    // May be null when error is set, because PrepareRun returns at the first wrong setting;
    // CipherWorker therefore looks at error before it dereferences this.
    std::unique_ptr<CInputSource> source;
    std::string error;
};

/** The run's reports, carried to the GUI thread (and dropped once the page has ended). */
class CCipherTab::Report : public CWorkerRunReportOf<ICipherJobReport>
{
public:
    Report(CCipherTab& page, const CWorker& worker) : CWorkerRunReportOf(worker), m_page(page) {}
    void ResetRows() override
    {
        CCipherTab* page = &m_page;
        Worker().OnGui([page] { page->ResetResults(); });
    }
    void SetRowResult(const CipherTableRow* cipher, std::string* text, std::uint32_t state) override
    {
        // The lambda takes the page pointer and not this: the Report is a local of CipherWorker
        // and may be gone when the posted call runs.
        CCipherTab* page = &m_page;
        // Null and empty differ: null leaves the cell's text alone and changes only the state, an
        // empty string clears the cell. The flag keeps the two apart once the text has become a
        // value.
        const bool hasText = text != nullptr;
        // The text is moved out of the caller's string, so the caller must not count on it
        // afterwards; mutable lets the lambda move it on into the cell.
        Worker().Post([page, cipher, hasText, value = hasText ? std::move(*text) : std::string(), state]() mutable {
            // Looked up when the call runs, not when it is posted. The result is also -1 once
            // OnClose has dropped the list, so m_list is used only after a hit.
            const int row = page->FindRow(cipher);
            if (row < 0)
                return;
            if (hasText)
                page->m_list->SetItemText(row, kResultsColumn, std::move(value)); // may be megabytes of hex
            page->m_list->SetItemData(row, reinterpret_cast<std::uintptr_t>(cipher), state);
        });
    }

private:
    CCipherTab& m_page;
};

CCipherTab::~CCipherTab() = default;

// ---- window ----

bool CCipherTab::OnInitDialog()
{
    m_list = std::make_unique<CCipherResultsList>(GetDlgItemAs<tessarin::ui::ReportTableView>(IDC_CIPHER_LIST), this);
    FillCipherAlgorithmList(m_list.get());
    m_list->SetMenuIcons();
    CIconPopupMenu& menu = m_list->GetPopupMenu();
    m_copySelectedId = menu.InsertItem(menu.NextCommandId(), "Copy Selected Cipher Results", QIcon(), 0);
    m_copyAllId = menu.InsertItem(menu.NextCommandId(), "Copy All Cipher Results", QIcon(), 1);
    menu.SetItemIcon(m_copySelectedId, IDI_CIPHER_COPY_SELECTED);
    menu.SetItemIcon(m_copyAllId, IDI_CIPHER_COPY_ALL);
    menu.InsertSeparator(2);
    m_list->InsertColumn(m_list->GetColumnCount(), "Results", 200, Qt::AlignLeft);

    // Without a host or options the page still opens, with the fallbacks further down: mode 1 and
    // padding 5.
    COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr;
    if (options) {
        // Stored ciphers are matched by id and not by position, so the order of the rows does not
        // matter; an id that no row has is passed over.
        for (std::uint32_t id : options->SelectedCiphers)
            for (int row = 0; row < m_list->GetItemCount(); ++row) {
                std::uintptr_t value = 0;
                m_list->GetItemData(row, &value, nullptr);
                if (value && reinterpret_cast<const CipherTableRow*>(value)->id == static_cast<std::int32_t>(id)) {
                    if (m_list->HasCheckBoxes())
                        m_list->SetItemChecked(row, true);
                    else
                        m_list->SetItemSelected(row, true);
                    break;
                }
            }
    }

    SetButtonIcon(IDC_CIPHER_CHECK_ALL, IDI_CIPHER_CHECK_ALL, 16, 16);
    SetButtonIcon(IDC_CIPHER_CHECK_SELECTED, IDI_CIPHER_CHECK_SELECTED, 16, 16);
    SetButtonIcon(IDC_CIPHER_UNCHECK_ALL, IDI_CIPHER_UNCHECK_ALL, 16, 16);
    SetButtonIcon(IDC_CIPHER_UNCHECK_SELECTED, IDI_CIPHER_UNCHECK_SELECTED, 16, 16);
    SetButtonIcon(IDC_CIPHER_ENCODE, IDI_CIPHER_ENCODE, 16, 16);
    SetButtonIcon(IDC_CIPHER_DECODE, IDI_CIPHER_DECODE, 16, 16);
    SetButtonIcon(IDC_CIPHER_CANCEL, IDI_CIPHER_CANCEL, 16, 16);
    // No run is going yet; SetCommandsEnabled keeps Cancel opposite to Encode and Decode from here
    // on.
    EnableDlgItem(IDC_CIPHER_CANCEL, false);

    if (options) {
        CheckDlgButton(IDC_CIPHER_BINARY, options->CipherOutputBin != 0);
        CheckDlgButton(IDC_CIPHER_HEX, options->CipherOutputHex != 0);
        SetOutputModeRadios(options->CipherOutputMode);
        CheckDlgButton(IDC_CIPHER_DATE_TIME, options->CipherAppendDateTimeToGeneratedFile != 0);
    }

    auto* outputCombo = GetDlgItemAs<QComboBox>(IDC_CIPHER_OUTPUT_FOLDER);
    m_outputCombo = std::make_unique<CComboBoxControl>(outputCombo, nullptr);
    m_outputHistory = std::make_unique<CHistoryComboBox>(
        outputCombo, GetHost() ? GetHost()->GetIniFilePath() : std::string(), "CipherOutputDirectoryHistory");
    m_outputHistory->LoadAndRefill();
    if (outputCombo) {
        // Folder names complete as they are typed.
        auto* model = new QFileSystemModel(outputCombo);
        model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        model->setRootPath("/");
        SetPathCompleter(outputCombo, model);
        // Keeps Qt from adding the typed text to the list on Enter; the entries come from
        // m_outputHistory.
        outputCombo->setInsertPolicy(QComboBox::NoInsert);
    }

    m_keyFormat = std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_CIPHER_KEY_FORMAT), nullptr);
    m_ivFormat = std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_CIPHER_IV_FORMAT), nullptr);
    m_authDataFormat =
        std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_CIPHER_AUTH_DATA_FORMAT), nullptr);
    // The three format combos share one list, so that one index means the same format in each.
    for (CComboBoxControl* combo : {m_keyFormat.get(), m_ivFormat.get(), m_authDataFormat.get()}) {
        for (const char* item : kTextFormats)
            combo->AddString(item);
        combo->SetSelection(0);
    }

    // Of the page's combos only this one names the page as listener, because a change of mode has
    // to switch the authentication fields in OnSelectionChanged.
    m_modeCombo = std::make_unique<CComboBoxExControl>(GetDlgItemAs<QComboBox>(IDC_CIPHER_MODE), this);
    FillCipherModeCombo(m_modeCombo.get());
    const int mode = options ? options->CipherMode : 1;
    SelectComboItemById(m_modeCombo.get(), mode);
    // The same limit as in EnableAuthControls, applied to the stored id for the page's first
    // state: the fallback mode 1 leaves all three fields off, an id of 5 turns them on.
    EnableDlgItem(IDC_CIPHER_MAC_SIZE, mode > 4);
    EnableDlgItem(IDC_CIPHER_AUTH_DATA_FORMAT, mode > 4);
    EnableDlgItem(IDC_CIPHER_AUTH_DATA, mode > 4);
    // ParseTagSize refuses an empty text, so the field starts with a number it accepts.
    SetDlgItemText(IDC_CIPHER_MAC_SIZE, "0");

    m_paddingCombo = std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_CIPHER_PADDING), nullptr);
    FillPaddingCombo(m_paddingCombo.get());
    m_paddingCombo->SetSelection(options ? options->CipherPadding : 5);

    // Read before the first Layout, which passes it to FitLastColumn.
    m_scrollBarWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    Layout();
    return true;
}

bool CCipherTab::OnClose()
{
    // Everything saved here is read from the wrappers, so it has to come before the resets at the
    // end.
    if (COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr) {
        options->SelectedCiphers.clear();
        for (int row = 0; row < m_list->GetItemCount() && options->SelectedCiphers.size() < CipherTableSize; ++row) {
            std::uintptr_t value = 0;
            if (m_list->IsItemChecked(row) && m_list->GetItemData(row, &value, nullptr) && value)
                options->SelectedCiphers.push_back(
                    static_cast<std::uint32_t>(reinterpret_cast<const CipherTableRow*>(value)->id));
        }
        const auto* mode = reinterpret_cast<const CipherModeTableRow*>(m_modeCombo->GetSelectedItemData());
        options->CipherMode = mode ? mode->id : 1;
        // Stored as the combo gives it, -1 for no selection included; PrepareRun clamps whatever
        // the combo holds when a command starts.
        options->CipherPadding = m_paddingCombo->GetSelection();
        options->CipherOutputMode = GetOutputMode();
        options->CipherOutputBin = IsDlgButtonChecked(IDC_CIPHER_BINARY) ? 1 : 0;
        options->CipherOutputHex = IsDlgButtonChecked(IDC_CIPHER_HEX) ? 1 : 0;
        options->CipherAppendDateTimeToGeneratedFile = IsDlgButtonChecked(IDC_CIPHER_DATE_TIME) ? 1 : 0;
    }
    m_outputHistory->AddCurrentText();
    m_outputHistory->Save();
    // From here on OnCommand, OnNotify, ResetResults and FindRow meet a null list and do nothing,
    // which also covers calls a worker posted before the page closed.
    m_list.reset();
    m_modeCombo.reset();
    m_paddingCombo.reset();
    m_keyFormat.reset();
    m_ivFormat.reset();
    m_authDataFormat.reset();
    m_outputCombo.reset();
    m_outputHistory.reset();
    return true;
}

void CCipherTab::OnCommand(int id, int code)
{
    // The list exists only between OnInitDialog and OnClose; clicks outside that span are ignored.
    if (code == tessarin::ui::BN_CLICKED && m_list) {
        switch (id) {
        case IDC_CIPHER_CHECK_ALL:
            m_list->SetAllItemsState(true, false);
            break;
        case IDC_CIPHER_UNCHECK_ALL:
            m_list->SetAllItemsState(false, false);
            break;
        case IDC_CIPHER_CHECK_SELECTED:
            m_list->CheckSelectedItems();
            break;
        case IDC_CIPHER_UNCHECK_SELECTED:
            m_list->UncheckSelectedItems();
            break;
        case IDC_CIPHER_ENCODE:
            StartCipher(CipherDirection::Encrypt);
            break;
        case IDC_CIPHER_DECODE:
            StartCipher(CipherDirection::Decrypt);
            break;
        case IDC_CIPHER_BROWSE_FOLDER:
            BrowseOutputFolder();
            break;
        case IDC_CIPHER_CANCEL:
            RequestCancel();
            break;
        default:
            break;
        }
    }
    // Passed on whatever the code is, outside the click test, since a change of selection is not a
    // button click.
    if (m_modeCombo)
        m_modeCombo->OnCommand(id, code);
}

std::intptr_t CCipherTab::OnNotify(int, const tessarin::ui::NotifyHeader& header)
{
    return m_list ? m_list->OnNotify(header) : 0;
}

void CCipherTab::OnSize(int, QSize)
{
    Layout();
}

void CCipherTab::SetCommandsEnabled(bool enabled)
{
    EnableDlgItem(IDC_CIPHER_ENCODE, enabled);
    EnableDlgItem(IDC_CIPHER_DECODE, enabled);
    EnableDlgItem(IDC_CIPHER_CANCEL, !enabled);
}

void CCipherTab::SetOutputModeRadios(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    CheckDlgButton(IDC_CIPHER_OUTPUT_LIST_MODE, mode == 0);
    CheckDlgButton(IDC_CIPHER_OUTPUT_INPUT_MODE, mode == 1);
    CheckDlgButton(IDC_CIPHER_OUTPUT_FOLDER_MODE, mode == 2);
}

int CCipherTab::GetOutputMode() const
{
    // With neither file mode checked the answer is 0, the list output, so the list's own radio
    // button is never asked.
    if (IsDlgButtonChecked(IDC_CIPHER_OUTPUT_FOLDER_MODE))
        return 2;
    return IsDlgButtonChecked(IDC_CIPHER_OUTPUT_INPUT_MODE) ? 1 : 0;
}

void CCipherTab::OnInputTypeChanged(InputType type)
{
    // Two steps, and the second has the last word. First, several files rule out the list output;
    // then an input that is not a file rules out both file outputs, whatever the first step chose.
    if (ITabHost::IsMultiFileType(type)) {
        // Only a list choice is moved, to the output beside the input; a chosen output folder
        // stays chosen.
        if (IsDlgButtonChecked(IDC_CIPHER_OUTPUT_LIST_MODE)) {
            CheckDlgButton(IDC_CIPHER_OUTPUT_LIST_MODE, false);
            CheckDlgButton(IDC_CIPHER_OUTPUT_FOLDER_MODE, false);
            CheckDlgButton(IDC_CIPHER_OUTPUT_INPUT_MODE, true);
        }
        EnableDlgItem(IDC_CIPHER_OUTPUT_LIST_MODE, false);
    } else {
        EnableDlgItem(IDC_CIPHER_OUTPUT_LIST_MODE, true);
    }
    if (ITabHost::IsFileType(type)) {
        EnableDlgItem(IDC_CIPHER_OUTPUT_INPUT_MODE, true);
        EnableDlgItem(IDC_CIPHER_OUTPUT_FOLDER_MODE, true);
    } else {
        // Falls back to the list output. The earlier choice is not remembered, so a later change
        // to a file only enables the buttons again.
        SetOutputModeRadios(0);
        EnableDlgItem(IDC_CIPHER_OUTPUT_INPUT_MODE, false);
        EnableDlgItem(IDC_CIPHER_OUTPUT_FOLDER_MODE, false);
    }
}

void CCipherTab::OnSelectionChanged(QComboBox* combo, int, std::intptr_t itemData)
{
    // The item data is read as a mode row only when the notice comes from the mode combo itself.
    if (m_modeCombo && combo == m_modeCombo->GetWindow())
        EnableAuthControls(reinterpret_cast<const CipherModeTableRow*>(itemData));
}

void CCipherTab::EnableAuthControls(const CipherModeTableRow* mode)
{
    // A null row, meaning nothing selected, counts as not authenticated and switches the three
    // fields off.
    const bool authenticated = mode && mode->id > 4;
    EnableDlgItem(IDC_CIPHER_MAC_SIZE, authenticated);
    EnableDlgItem(IDC_CIPHER_AUTH_DATA_FORMAT, authenticated);
    EnableDlgItem(IDC_CIPHER_AUTH_DATA, authenticated);
}

void CCipherTab::OnMenuCommand(CReportListView* list, int commandId)
{
    if (list != m_list.get())
        return;
    if (commandId == m_copySelectedId)
        CopyListColumn(*this, *m_list, kResultsColumn, true);
    else if (commandId == m_copyAllId)
        CopyListColumn(*this, *m_list, kResultsColumn, false);
}

void CCipherTab::BrowseOutputFolder()
{
    // Raised while the folder dialog is open and lowered again before the result is looked at, so
    // both outcomes leave the count balanced.
    ChangeBusyCount(true);
    const bool chosen =
        m_folderBrowser.Browse(GetWindow(), GetApplicationDirectory().c_str(), "Select output directory");
    ChangeBusyCount(false);
    if (chosen && m_outputCombo)
        m_outputCombo->SetText(m_folderBrowser.GetPath());
}

// ---- the command ----

void CCipherTab::StartCipher(CipherDirection direction)
{
    if (IsWorkerRunning() || !GetHost())
        return;
    // Shared with the worker's lambda, which keeps the settings and the input alive for as long as
    // the worker needs them, even if the page ends first.
    auto run = std::make_shared<Run>();
    run->settings.direction = direction;
    // An error does not stop the start: the worker begins all the same and reports it through
    // worker.Fail.
    run->error = PrepareRun(*run);
    // StartWorker disables Encode and Decode before anything else can run, so a second click finds them off.
    StartWorker([this, run](CWorker& worker) { CipherWorker(worker, *run); });
}

std::string CCipherTab::PrepareRun(Run& run)
{
    CipherJobSettings& s = run.settings;
    // Remembers the typed folder even when a later check refuses the command.
    m_outputHistory->AddCurrentText();

    const int outputMode = GetOutputMode();
    s.outputMode =
        outputMode == 2 ? OutputMode_SingleFolder : (outputMode == 1 ? OutputMode_NextToInput : OutputMode_Buffer);
    s.binary = IsDlgButtonChecked(IDC_CIPHER_BINARY);
    s.hex = IsDlgButtonChecked(IDC_CIPHER_HEX);
    s.appendDateTime = IsDlgButtonChecked(IDC_CIPHER_DATE_TIME);
    // The list output ignores both flags; a file output with neither would have nothing to write.
    if (s.outputMode != OutputMode_Buffer && !s.binary && !s.hex)
        return "At least one file type has to be selected for an file output (Binary or Hex String)";

    if (s.outputMode == OutputMode_SingleFolder) {
        std::string folder = m_outputCombo->GetWindow() ? m_outputCombo->GetWindow()->currentText().toStdString() : "";
        // An empty field means the application's folder; a relative name is made absolute before
        // it is tested or created. This comes before the key is read, so a new folder stays behind
        // even if the key is then refused.
        folder = folder.empty() ? GetApplicationDirectory() : GetAbsolutePath(folder);
        if (!tessarin::sys::IsDirectory(folder) && !CreateDirectoryTree(folder))
            return "Can't create output directory";
        // CipherRun expects the output folder to end with its separator.
        AppendBackslash(folder);
        s.outputFolder = folder;
    }

    const auto format = [](const CComboBoxControl& combo) {
        // No selection gives -1, which becomes 0, the hex format.
        return static_cast<CipherTextFormat>(std::clamp(combo.GetSelection(), 0, 2));
    };
    // The IV is read only when the key was good, so the user sees the first error alone. As hex,
    // "abcd" gives two bytes and "abc" is refused.
    std::string error = CipherTextToBytes(format(*m_keyFormat), GetDlgItemText(IDC_CIPHER_KEY), "Key", s.key);
    if (error.empty())
        error = CipherTextToBytes(format(*m_ivFormat), GetDlgItemText(IDC_CIPHER_IV), "IV", s.iv);
    if (!error.empty())
        return error;

    s.mode = reinterpret_cast<const CipherModeTableRow*>(m_modeCombo->GetSelectedItemData());
    // The job dereferences the mode without a test, so it must never stay null. The index relies
    // on CipherModeTable being in the order of CipherModeId.
    if (!s.mode)
        s.mode = &CipherModeTable[static_cast<int>(CipherModeId::CBC)];
    // For the other modes the tag size and authentication data keep their defaults, so text left
    // in the disabled fields has no effect and cannot raise an error.
    if (s.mode->id >= static_cast<int>(CipherModeId::CCM)) {
        if (!ParseTagSize(GetDlgItemText(IDC_CIPHER_MAC_SIZE), s.tagSize))
            return "Invalid Auth MAC size";
        error = CipherTextToBytes(format(*m_authDataFormat), GetDlgItemText(IDC_CIPHER_AUTH_DATA), "\"Auth Data\"",
                                  s.authData);
        if (!error.empty())
            return error;
    }
    s.padding = static_cast<CipherPadding>(std::clamp(m_paddingCombo->GetSelection(), 0, 5));

    // Created last of the inputs that can fail, so a wrong key or tag size ends the command before
    // the input is touched.
    run.source = GetHost()->CreateInputSource();
    if (!run.source->GetErrorText().empty())
        return run.source->GetErrorText();

    // The checked rows are copied as table pointers in their present order. The worker thus never
    // reads the list, and sorting or unchecking during the run does not change the job.
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        std::uintptr_t value = 0;
        if (m_list->IsItemChecked(row) && m_list->GetItemData(row, &value, nullptr) && value)
            s.rows.push_back({reinterpret_cast<const CipherTableRow*>(value), CipherRowDone});
    }
    if (const COptions* options = GetHost()->GetOptions())
        s.showMessageOnSuccess = options->ShowMessageBoxOnSuccess != 0;
    return {};
}

void CCipherTab::CipherWorker(CWorker& worker, Run& run)
{
    // The page may end while this runs: it is reached only through worker.OnGui and worker.Post.
    if (!run.error.empty()) {
        // Returns before the wait cursor is switched on, so there is nothing to undo.
        worker.Fail(run.error);
        return;
    }
    worker.SetProgress(0);
    worker.Post([this] { SetWaitCursor(true); });
    // Switches the wait cursor off on every way out of the function, an exception included.
    struct CursorOff
    {
        CCipherTab* page;
        const CWorker& worker;
        ~CursorOff()
        {
            // Copies the page pointer out of the guard: capturing this would leave the posted call
            // with a guard that has already been destroyed.
            worker.Post([page = page] { page->SetWaitCursor(false); });
        }
    } cursorOff{this, worker};

    Report report(*this, worker);
    RunCipherJob(run.settings, *run.source, report);
}

void CCipherTab::ResetResults()
{
    if (!m_list)
        return;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        std::uintptr_t value = 0;
        // SetItemData sets pointer and state together, so the pointer is read first and written
        // back; without it FindRow could not find the row again.
        m_list->GetItemData(row, &value, nullptr);
        m_list->SetItemText(row, kResultsColumn, std::string());
        m_list->SetItemData(row, value, CipherRowDone);
    }
}

int CCipherTab::FindRow(const CipherTableRow* cipher) const
{
    if (!m_list)
        return -1;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        std::uintptr_t value = 0;
        if (m_list->GetItemData(row, &value, nullptr) && value == reinterpret_cast<std::uintptr_t>(cipher))
            return row;
    }
    return -1;
}

// ---- layout ----

void CCipherTab::Layout()
{
    QWidget* window = GetWindow();
    if (!window)
        return;
    const int width = window->width();
    const int height = window->height();
    const auto item = [this](int id) { return GetDlgItem(id); };
    const auto stretchTo = [](QWidget* w, int right) {
        // The left edge stays and only the width changes, never below 20 pixels, however narrow
        // the page gets.
        if (w)
            w->resize(std::max(20, right - w->x()), w->height());
    };

    QWidget* keyGroup = item(IDC_CIPHER_KEY_GROUP);
    if (!keyGroup)
        return;
    const int left = keyGroup->x();
    // The right margin mirrors the left one: a page 600 wide with the group at x 10 gives 590.
    const int groupRight = width - left; // one past the groups' right edge
    for (int id : {IDC_CIPHER_KEY_GROUP, IDC_CIPHER_OUTPUT_GROUP, IDC_CIPHER_AUTH_GROUP})
        stretchTo(item(id), groupRight);
    // The right end of the fields inside the groups: 590 - 2 * 5 + 2 = 582.
    const int inner = groupRight - 2 * kMargin + 2;
    stretchTo(item(IDC_CIPHER_KEY), inner);
    stretchTo(item(IDC_CIPHER_IV), inner);
    stretchTo(item(IDC_CIPHER_AUTH_DATA), inner);
    for (int id : {IDC_CIPHER_KEYS_NOTE, IDC_CIPHER_LENGTH_NOTE, IDC_CIPHER_DATE_TIME})
        stretchTo(item(id), inner);
    if (QWidget* browse = item(IDC_CIPHER_BROWSE_FOLDER)) {
        // Moved before the folder field is stretched, because that field ends kMargin left of the
        // button's new place: a button 80 wide goes to 502 and the field ends at 497.
        browse->move(inner - browse->width(), browse->y());
        stretchTo(item(IDC_CIPHER_OUTPUT_FOLDER), browse->x() - kMargin);
    }

    // Encode, Decode and Cancel keep to the right end of their row.
    int x = groupRight;
    // Placed from right to left, hence Cancel first. From 590, a Cancel 75 wide starts at 515 and
    // Decode then ends at 512.
    for (int id : {IDC_CIPHER_CANCEL, IDC_CIPHER_DECODE, IDC_CIPHER_ENCODE})
        if (QWidget* button = item(id)) {
            button->move(x - button->width(), button->y());
            x = button->x() - 3;
        }

    // The selection buttons stack upwards from the bottom right, as wide as the widest needs with its icon; the
    // list takes the rest.
    const int selectionIds[] = {IDC_CIPHER_UNCHECK_SELECTED, IDC_CIPHER_CHECK_SELECTED, IDC_CIPHER_UNCHECK_ALL,
                                IDC_CIPHER_CHECK_ALL};
    // The common width needs a pass of its own before any button is placed. Since each button's
    // present width counts too, the buttons can grow but never shrink.
    int buttonWidth = 0;
    for (int id : selectionIds)
        if (QWidget* button = item(id))
            buttonWidth = std::max({buttonWidth, button->width(), button->sizeHint().width()});
    int y = height - kMargin;
    int buttonsLeft = groupRight;
    // The ids run from the bottom button to the top one. On a page 400 high the first ends at 395;
    // if it is 25 high it starts at 370, and the next ends at 367.
    for (int id : selectionIds)
        if (QWidget* button = item(id)) {
            button->resize(buttonWidth, button->height());
            button->move(groupRight - button->width(), y - button->height());
            y = button->y() - 3;
            // Stays at groupRight when there are no buttons, and the list then takes the full
            // width.
            buttonsLeft = std::min(buttonsLeft, button->x());
        }
    if (QWidget* list = item(IDC_CIPHER_LIST)) {
        list->resize(std::max(40, buttonsLeft - kMargin - list->x()), std::max(40, height - kMargin - list->y()));
        // A resize may come before OnInitDialog has added the "Results" column; there is no last
        // column to fit until then.
        if (m_list && m_list->GetColumnCount() > kResultsColumn)
            FitLastColumn(*m_list, list->width(), m_scrollBarWidth);
    }
}
