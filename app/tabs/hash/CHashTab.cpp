// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/hash/CHashTab.h"

#include "app/COptions.h"
#include "app/tabs/hash/CHashVerifyResultsDialog.h"
#include "app/tabs/shared/AlgorithmLists.h"
#include "app/tabs/shared/TabHelpers.h"
#include "app/tabs/shared/WorkerRunReport.h"
#include "framework/PathUtils.h"
#include "framework/TextFiles.h"
#include "framework/TextUtils.h"
#include "framework/ui/ShellDialogs.h"
#include "hashing/CrcEngine.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UpDownControl.h"
#include "resources/ResourceIds.h"
#include "resources/pages/HashPageIds.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

// Column 3 is the fourth column. OnInitDialog appends "Results" after whatever columns
// FillHashAlgorithmList made, so that function must leave exactly three, or colours, copying and
// results go to the wrong cells.
constexpr int kResultsColumn = 3;
constexpr int kListBottomMargin = 3;
constexpr ColorRef kMatchColor = kResultSuccessColor;
constexpr ColorRef kMismatchColor = kResultFailureColor;
// The index of each entry is the key form handed to the hash run and to HashKeyTextToBytes, so the
// order here must match what they expect.
const char* const kKeyForms[] = {"Hex Buffer", "Ascii String", "Unicode String"};
// Index 1 is lower case. GetSelection() == 1 is tested in OnClose and PrepareGenerate, so
// reordering these flips the saved option.
const char* const kCaseItems[] = {"Upper Case", "Lower Case"};

// The number as "0x" and upper-case hex digits without padding: 255 gives "0xFF" and 0 gives
// "0x0". The longest result is 18 characters, well inside the buffer.
std::string HexText(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

} // namespace

// Only the "Results" cell is coloured, from the state kept in the row's item data. A row in any
// other state, such as HashRowNeutral, and every other column take the base class's colour.
ColorRef CHashResultsList::GetItemBackColor(int row, int column) const
{
    if (column == kResultsColumn) {
        std::uint32_t state = 0;
        if (GetItemData(row, nullptr, &state)) {
            if (state == HashRowMatch)
                return kMatchColor;
            if (state == HashRowMismatch)
                return kMismatchColor;
        }
    }
    return CReportListView::GetItemBackColor(row, column);
}

// The CRC catalog cache is held by shared_ptr because each run takes its own reference, which
// keeps the cache alive if the page goes away while the worker still uses it.
CHashTab::CHashTab(ITabHost* host) : CWorkingPage(host), m_catalog(std::make_shared<CCrcCatalogCache>()) {}

CHashTab::~CHashTab() = default;

// ---- window ----

bool CHashTab::OnInitDialog()
{
    // Builds the page in an order that matters: the list and its rows come first, since restoring
    // the checked algorithms and naming the CRC Custom row both look rows up, and the geometry
    // snapshot and first Layout come last.
    m_list = std::make_unique<CHashResultsList>(GetDlgItemAs<tessarin::ui::ReportTableView>(IDC_HASH_LIST), this);
    FillHashAlgorithmList(m_list.get());
    m_list->SetMenuIcons();
    CIconPopupMenu& menu = m_list->GetPopupMenu();
    // Positions 0 and 1, with the separator at 2, put the two copy commands above the items the
    // menu already has. The ids are kept because OnMenuCommand recognises the commands by them.
    m_copySelectedId = menu.InsertItem(menu.NextCommandId(), "Copy Selected HASH", QIcon(), 0);
    m_copyAllId = menu.InsertItem(menu.NextCommandId(), "Copy All HASH", QIcon(), 1);
    menu.SetItemIcon(m_copySelectedId, IDI_HASH_COPY_SELECTED);
    menu.SetItemIcon(m_copyAllId, IDI_HASH_COPY_ALL);
    menu.InsertSeparator(2);
    // Inserting at the current column count appends the column, which is what makes its index
    // kResultsColumn.
    m_list->InsertColumn(m_list->GetColumnCount(), "Results", 180, Qt::AlignLeft);

    COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr;
    if (options) {
        // A stored value other than 1 or 2 falls back to mode 0, so a damaged setting still leaves
        // one radio button chosen.
        SetOutputMode(options->HashOutputType == 2 ? 2 : options->HashOutputType == 1 ? 1 : 0);
        SetVerifyMode(options->HashVerifyType == 1 ? 1 : 0);
        // An id that no longer has a row is skipped, as CheckRowById then just returns false.
        for (std::uint32_t id : options->SelectedHashes)
            CheckRowById(id);
    } else {
        SetOutputMode(0);
        SetVerifyMode(0);
    }

    SetButtonIcon(IDC_HASH_GENERATE, IDI_HASH_GENERATE, 16, 16);
    SetButtonIcon(IDC_HASH_CHECK_ALL, IDI_HASH_CHECK_ALL, 16, 16);
    SetButtonIcon(IDC_HASH_UNCHECK_ALL, IDI_HASH_UNCHECK_ALL, 16, 16);
    SetButtonIcon(IDC_HASH_CHECK_SELECTED, IDI_HASH_CHECK_SELECTED, 16, 16);
    SetButtonIcon(IDC_HASH_UNCHECK_SELECTED, IDI_HASH_UNCHECK_SELECTED, 16, 16);
    SetButtonIcon(IDC_HASH_VERIFY, IDI_HASH_VERIFY, 16, 16);
    SetButtonIcon(IDC_HASH_CANCEL, IDI_HASH_CANCEL, 16, 16);
    // Cancel has nothing to stop until a run starts; SetCommandsEnabled switches it on then.
    EnableDlgItem(IDC_HASH_CANCEL, false);

    m_keyForm = std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_HASH_HMAC_FORMAT), nullptr);
    for (const char* item : kKeyForms)
        m_keyForm->AddString(item);
    m_keyForm->SetSelection(0);
    // The key field follows the HMAC check box, here for its initial state and in OnCommand for
    // each click.
    EnableDlgItem(IDC_HASH_HMAC_KEY, IsDlgButtonChecked(IDC_HASH_USE_HMAC));

    const std::string iniPath = GetHost() ? GetHost()->GetIniFilePath() : std::string();
    auto* outputCombo = GetDlgItemAs<QComboBox>(IDC_HASH_OUTPUT_FILE);
    m_outputCombo = std::make_unique<CComboBoxControl>(outputCombo, this);
    m_outputHistory = std::make_unique<CHistoryComboBox>(outputCombo, iniPath, "HashMultipleHashFileHistory");
    m_outputHistory->LoadAndRefill();
    CheckDlgButton(IDC_HASH_RELATIVE_PATHS, options && options->HashSingleOutputFileUseRelativePath != 0);
    auto* verifyCombo = GetDlgItemAs<QComboBox>(IDC_HASH_VERIFY_FILE);
    m_verifyCombo = std::make_unique<CComboBoxControl>(verifyCombo, this);
    m_verifyHistory = std::make_unique<CHistoryComboBox>(verifyCombo, iniPath, "HashVerifyMultipleHashFileHistory");
    m_verifyHistory->LoadAndRefill();
    // With Qt's default policy, pressing Enter in an editable combo adds the text to its list. The
    // entries belong to the history objects, so Qt must not add its own.
    for (QComboBox* combo : {outputCombo, verifyCombo})
        if (combo)
            combo->setInsertPolicy(QComboBox::NoInsert);
    InstallPathCompletion(*this, {IDC_HASH_OUTPUT_FILE, IDC_HASH_VERIFY_FILE});

    m_caseCombo = std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_HASH_CASE), nullptr);
    for (const char* item : kCaseItems)
        m_caseCombo->AddString(item);
    m_caseCombo->SetSelection(options && options->HashCaseFormat == 1 ? 1 : 0);

    // The range binds the spin control; text typed into the length field is still checked against
    // 1 to 64 in ReadCrcCustom.
    if (auto* spin = GetDlgItemAs<tessarin::ui::UpDownControl>(IDC_HASH_CRC_LENGTH_SPIN))
        spin->SetRange(1, 64);

    CrcParameters d{};
    std::snprintf(d.name, sizeof d.name, "%s", kCrcCustomName);
    if (options) {
        d.width = static_cast<std::uint32_t>(options->HashCrcCustomLen);
        d.poly = options->HashCrcCustomPoly;
        d.init = options->HashCrcCustomInit;
        d.refin = options->HashCrcCustomRefIn != 0;
        d.refout = options->HashCrcCustomRefOut != 0;
        d.xorout = options->HashCrcCustomXorOut;
    }
    ShowCrcCustom(d);
    // The row's name carries the parameters, so it has to be refreshed once they are loaded from
    // the options.
    UpdateCrcCustomRowName(&d, FindCrcCustomRow());

    // Layout computes every position from this snapshot of the initial geometry and not from the
    // last layout, so repeated resizing cannot add up rounding or clamping errors.
    if (tessarin::ui::DialogWindow* window = GetWindow()) {
        m_initialSize = window->size();
        for (QWidget* control : window->ControlsInOrder())
            m_initialGeometry.emplace_back(control, control->geometry());
    }
    m_scrollBarWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    Layout();
    return true;
}

// Saves the page's state, then frees the control wrappers. All reading of controls must come
// before the resets; afterwards the null pointers make OnCommand, OnNotify and the list helpers do
// nothing.
bool CHashTab::OnClose()
{
    if (COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr) {
        options->SelectedHashes.clear();
        // Saves the checked rows in list order, at most HashAlgorithmCount of them. Rows without
        // an entry are passed over.
        for (int row = 0; row < m_list->GetItemCount() && options->SelectedHashes.size() < HashAlgorithmCount; ++row)
            if (const HashAlgorithmEntry* entry = RowEntry(row); entry && m_list->IsItemChecked(row))
                options->SelectedHashes.push_back(entry->id);
        options->HashOutputType = GetOutputMode();
        options->HashSingleOutputFileUseRelativePath = IsDlgButtonChecked(IDC_HASH_RELATIVE_PATHS) ? 1 : 0;
        options->HashVerifyType = GetVerifyMode();
    }
    for (CHistoryComboBox* history : {m_outputHistory.get(), m_verifyHistory.get()}) {
        // The text now in the box joins the history before the save, so a path that was typed but
        // not used in a run is kept too.
        history->AddCurrentText();
        history->Save();
    }
    if (COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr)
        options->HashCaseFormat = m_caseCombo->GetSelection() == 1 ? 1 : 0;
    CrcParameters d{};
    std::vector<std::string> ignored;
    // Called for its side effect: it writes each valid CRC field to the options. The messages are
    // dropped, and an invalid field leaves its earlier option value in place.
    ReadCrcCustom(d, ignored);

    m_outputHistory.reset();
    m_verifyHistory.reset();
    m_outputCombo.reset();
    m_verifyCombo.reset();
    m_keyForm.reset();
    m_caseCombo.reset();
    m_list.reset();
    return true;
}

void CHashTab::OnCommand(int id, int code)
{
    // The two file combos take their own commands first (they call OnSelectionChanged / OnEditTextChanged).
    if (m_outputCombo && m_outputCombo->OnCommand(id, code))
        return;
    if (m_verifyCombo && m_verifyCombo->OnCommand(id, code))
        return;
    // Typing a value to compare with selects the single-value verify mode, as editing a file combo
    // selects the mode of that file.
    if (id == IDC_HASH_VERIFY_VALUE) {
        if (code == tessarin::ui::EN_CHANGE && !IsDlgButtonChecked(IDC_HASH_VERIFY_SINGLE))
            SetVerifyMode(0);
        return;
    }
    // Everything below is a button click, and several cases use the list, which exists only
    // between OnInitDialog and OnClose.
    if (code != tessarin::ui::BN_CLICKED || !m_list)
        return;
    switch (id) {
    case IDC_HASH_GENERATE:
    case IDC_HASH_VERIFY:
        StartCommand(id);
        break;
    case IDC_HASH_CANCEL:
        RequestCancel();
        break;
    case IDC_HASH_USE_HMAC:
        EnableDlgItem(IDC_HASH_HMAC_KEY, IsDlgButtonChecked(IDC_HASH_USE_HMAC));
        break;
    case IDC_HASH_CHECK_ALL:
        m_list->SetAllItemsState(true, false);
        break;
    case IDC_HASH_UNCHECK_ALL:
        m_list->SetAllItemsState(false, false);
        break;
    case IDC_HASH_CHECK_SELECTED:
        m_list->CheckSelectedItems();
        break;
    case IDC_HASH_UNCHECK_SELECTED:
        m_list->UncheckSelectedItems();
        break;
    case IDC_HASH_OUTPUT_BROWSE:
        BrowseOutputFile();
        break;
    case IDC_HASH_VERIFY_BROWSE:
        BrowseVerifyFile();
        break;
    default:
        break;
    }
}

std::intptr_t CHashTab::OnNotify(int, const tessarin::ui::NotifyHeader& header)
{
    // Notifications can reach the page while there is no list; they then count as not handled.
    return m_list ? m_list->OnNotify(header) : 0;
}

void CHashTab::OnSize(int, QSize)
{
    Layout();
}

// Cancel is the inverse of the two run commands, so a run is either startable or cancellable. The
// list and the other fields are not locked here, which is why a run works on the copy made in
// StartCommand.
void CHashTab::SetCommandsEnabled(bool enabled)
{
    EnableDlgItem(IDC_HASH_GENERATE, enabled);
    EnableDlgItem(IDC_HASH_VERIFY, enabled);
    EnableDlgItem(IDC_HASH_CANCEL, !enabled);
}

// ---- modes and reactions ----

int CHashTab::GetOutputMode() const
{
    if (IsDlgButtonChecked(IDC_HASH_OUTPUT_SINGLE_FILE))
        return 2;
    return IsDlgButtonChecked(IDC_HASH_OUTPUT_FILES) ? 1 : 0;
}

void CHashTab::SetOutputMode(int mode)
{
    // An unknown mode is ignored, because going on would clear all three radio buttons.
    if (mode < 0 || mode > 2)
        return;
    CheckDlgButton(IDC_HASH_OUTPUT_LIST, mode == 0);
    CheckDlgButton(IDC_HASH_OUTPUT_FILES, mode == 1);
    CheckDlgButton(IDC_HASH_OUTPUT_SINGLE_FILE, mode == 2);
}

int CHashTab::GetVerifyMode() const
{
    // Only the single-value button is looked at, so the answer is 1, the list file, also when
    // neither button is checked.
    return IsDlgButtonChecked(IDC_HASH_VERIFY_SINGLE) ? 0 : 1;
}

void CHashTab::SetVerifyMode(int mode)
{
    CheckDlgButton(IDC_HASH_VERIFY_SINGLE, mode == 0);
    CheckDlgButton(IDC_HASH_VERIFY_LIST, mode != 0);
}

// Keeps the output choice possible for the input type. Multi-file input cannot use the list, as a
// row has one "Results" cell, so that choice moves to files beside the inputs; input that is not a
// file has no place beside it and goes back to the list. A single file allows all three.
void CHashTab::OnInputTypeChanged(InputType type)
{
    if (ITabHost::IsMultiFileType(type)) {
        // The mode is changed before its button is disabled, so the page is not left with a
        // disabled button as the selected one. A choice of mode 2 is kept.
        if (IsDlgButtonChecked(IDC_HASH_OUTPUT_LIST))
            SetOutputMode(1);
        EnableDlgItem(IDC_HASH_OUTPUT_LIST, false);
    } else {
        EnableDlgItem(IDC_HASH_OUTPUT_LIST, true);
    }
    if (ITabHost::IsFileType(type)) {
        EnableDlgItem(IDC_HASH_OUTPUT_FILES, true);
        EnableDlgItem(IDC_HASH_OUTPUT_SINGLE_FILE, true);
    } else {
        SetOutputMode(0);
        EnableDlgItem(IDC_HASH_OUTPUT_FILES, false);
        EnableDlgItem(IDC_HASH_OUTPUT_SINGLE_FILE, false);
    }
}

void CHashTab::OnSelectionChanged(QComboBox* combo, int, std::intptr_t)
{
    OnFileComboChanged(combo);
}

void CHashTab::OnEditTextChanged(QComboBox* combo, const std::string&)
{
    OnFileComboChanged(combo);
}

// Choosing or typing a file name selects the mode that uses it. The sender is compared with the
// widget of each wrapper, and the radio buttons are touched only when the mode really changes.
void CHashTab::OnFileComboChanged(QComboBox* combo)
{
    if (m_outputCombo && combo == m_outputCombo->GetWindow()) {
        if (!IsDlgButtonChecked(IDC_HASH_OUTPUT_SINGLE_FILE))
            SetOutputMode(2);
    } else if (m_verifyCombo && combo == m_verifyCombo->GetWindow()) {
        if (!IsDlgButtonChecked(IDC_HASH_VERIFY_LIST))
            SetVerifyMode(1);
    }
}

void CHashTab::OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos)
{
    // OnDropFiles takes the first path without checking, so an empty drop has to end here.
    if (paths.empty() || !GetWindow() || !m_list)
        return;
    // childAt takes a position relative to the window and returns the innermost widget there, or
    // null over bare background.
    OnDropFiles(GetWindow()->childAt(pos), paths);
}

void CHashTab::OnDropFiles(QWidget* target, const std::vector<std::string>& paths)
{
    // A combo's visible text area is a child widget of its own, so the drop often hits that and
    // not the combo. Checking the ancestors as well covers both cases.
    const auto on = [&](int id) {
        QWidget* control = GetDlgItem(id);
        return control && target && (control == target || control->isAncestorOf(target));
    };
    // Each target holds one file, so further dropped paths are ignored.
    const std::string& path = paths.front();
    if (on(IDC_HASH_OUTPUT_FILE)) {
        m_outputCombo->SetText(path);
        // A disabled button means that OnInputTypeChanged has ruled out file output for this
        // input, so this step does not select it.
        if (QWidget* radio = GetDlgItem(IDC_HASH_OUTPUT_SINGLE_FILE); radio && radio->isEnabled())
            SetOutputMode(2);
    } else if (on(IDC_HASH_VERIFY_FILE)) {
        m_verifyCombo->SetText(path);
        SetVerifyMode(1);
    } else if (on(IDC_HASH_VERIFY_VALUE)) {
        std::string text;
        std::string error;
        // On failure the error is shown and the old value, the mode and the checked rows stay as
        // they were.
        if (!LoadTextFileAsWide(path, text, nullptr, &error)) {
            ShowError(error);
            return;
        }
        SetDlgItemText(IDC_HASH_VERIFY_VALUE, text);
        SetVerifyMode(0);
        // A single-value file (input name, '.', algorithm name) selects its own algorithm.
        const std::string extension(GetFileExtension(path));
        if (const HashAlgorithmEntry* entry = FindHashAlgorithmByName(extension)) {
            // All rows are cleared first, so the value is compared with this one algorithm. An
            // extension that names no algorithm leaves the checks alone.
            m_list->SetAllItemsState(false, false);
            CheckRowById(entry->id);
        }
    }
}

// ---- the list ----

const HashAlgorithmEntry* CHashTab::RowEntry(int row) const
{
    std::uintptr_t value = 0;
    if (!m_list || !m_list->GetItemData(row, &value, nullptr))
        return nullptr;
    return reinterpret_cast<const HashAlgorithmEntry*>(value);
}

// Searches the rows in order and returns -1 when the id has no row or the list is gone. Posted
// results rely on that answer when they arrive after OnClose.
int CHashTab::FindRowById(std::uint32_t id) const
{
    if (!m_list)
        return -1;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (const HashAlgorithmEntry* entry = RowEntry(row); entry && entry->id == id)
            return row;
    return -1;
}

int CHashTab::FindCrcCustomRow() const
{
    return FindRowById(HashId_CrcCustom);
}

bool CHashTab::CheckRowById(std::uint32_t id)
{
    const int row = FindRowById(id);
    if (row < 0)
        return false;
    m_list->SetItemChecked(row, true);
    return true;
}

void CHashTab::OnMenuCommand(CReportListView* list, int commandId)
{
    // The last argument of CopyListColumn tells the two commands apart: true copies the selected
    // rows, false all rows.
    if (!m_list || list != m_list.get())
        return;
    if (commandId == m_copySelectedId)
        CopyListColumn(*this, *m_list, kResultsColumn, true);
    else if (commandId == m_copyAllId)
        CopyListColumn(*this, *m_list, kResultsColumn, false);
}

// ---- CRC Custom ----

void CHashTab::ShowCrcCustom(const CrcParameters& d)
{
    SetDlgItemText(IDC_HASH_CRC_LENGTH, std::to_string(d.width));
    SetDlgItemText(IDC_HASH_CRC_POLY, HexText(d.poly));
    SetDlgItemText(IDC_HASH_CRC_INIT, HexText(d.init));
    CheckDlgButton(IDC_HASH_CRC_REFIN, d.refin);
    CheckDlgButton(IDC_HASH_CRC_REFOUT, d.refout);
    SetDlgItemText(IDC_HASH_CRC_XOROUT, HexText(d.xorout));
}

// Reads the CRC fields into out and, as it goes, stores each valid one in the options. Returns
// true only if all are valid; otherwise errors has a message for each bad field and out keeps its
// initial value there, so out must not be used as a whole.
bool CHashTab::ReadCrcCustom(CrcParameters& out, std::vector<std::string>& errors)
{
    out = CrcParameters{};
    std::snprintf(out.name, sizeof out.name, "%s", kCrcCustomName);
    COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr;
    bool valid = true;
    // Each field is judged by itself: a bad one does not keep the others from the options.
    const auto field = [&](int id, const char* error) {
        const std::optional<std::uint64_t> value = ParseCrcCustomNumber(GetDlgItemText(id));
        if (!value) {
            errors.emplace_back(error);
            valid = false;
        }
        return value;
    };
    if (auto width = field(IDC_HASH_CRC_LENGTH, "Invalid Crc Custom length"); width) {
        // A number can parse and still be no usable width: 65 gets here and is refused with the
        // same message as unreadable text. The two messages cannot both appear, as this test runs
        // only after a successful parse.
        if (*width >= 1 && *width <= 64) {
            out.width = static_cast<std::uint32_t>(*width);
            if (options)
                options->HashCrcCustomLen = static_cast<int>(*width);
        } else {
            errors.emplace_back("Invalid Crc Custom length");
            valid = false;
        }
    }
    if (auto poly = field(IDC_HASH_CRC_POLY, "Invalid Crc Custom polynom"); poly) {
        out.poly = *poly;
        if (options)
            options->HashCrcCustomPoly = *poly;
    }
    if (auto init = field(IDC_HASH_CRC_INIT, "Invalid Crc Custom initial value"); init) {
        out.init = *init;
        if (options)
            options->HashCrcCustomInit = *init;
    }
    out.refin = IsDlgButtonChecked(IDC_HASH_CRC_REFIN);
    out.refout = IsDlgButtonChecked(IDC_HASH_CRC_REFOUT);
    // The check boxes have no invalid state, so they are stored even when another field is bad.
    if (options) {
        options->HashCrcCustomRefIn = out.refin ? 1 : 0;
        options->HashCrcCustomRefOut = out.refout ? 1 : 0;
    }
    if (auto xorout = field(IDC_HASH_CRC_XOROUT, "Invalid Crc Custom xor output value"); xorout) {
        out.xorout = *xorout;
        if (options)
            options->HashCrcCustomXorOut = *xorout;
    }
    return valid;
}

void CHashTab::UpdateCrcCustomRowName(const CrcParameters* d, int row)
{
    if (!m_list || row < 0)
        return;
    std::string name = kCrcCustomName;
    // Without parameters the row shows just the plain name. The name is rebuilt from the constant
    // each time, so suffixes do not pile up.
    if (d)
        AppendCrcCustomSuffix(*d, name);
    m_list->SetItemText(row, 0, name);
}

// ---- the commands ----

/** One command: what it read on the GUI thread, and the input. */
struct CHashTab::Run
{
    int commandId = IDC_HASH_GENERATE;
    /** Verify with a hash-list file (else Generate, or Verify of a single value in compare mode). */
    bool verifyList = false;
    HashJobSettings settings;
    HashListVerifySettings verify;
    // Set by PrepareGenerate only. It stays null for a hash-list verify and for a refused compare,
    // and RunWorker branches off before using it in both cases.
    std::unique_ptr<CInputSource> source;
    /** Boxes shown before anything runs (the CRC Custom fields); the run still goes on after them. */
    std::vector<std::string> warnings;
    /** A refusal before anything runs. */
    std::string error;
    bool showMessageOnSuccess = true;
    // The run's own reference to the page's cache, so the worker need not go through the page to
    // reach it.
    std::shared_ptr<CCrcCatalogCache> catalog;
};

/** The runs' reports, carried to the GUI thread (and dropped once the page has ended). */
class CHashTab::Report : public CWorkerRunReportOf<IHashReport>
{
public:
    Report(CHashTab& page, const CWorker& worker) : CWorkerRunReportOf(worker), m_page(page) {}
    void ClearRowResults() override
    {
        CHashTab* page = &m_page;
        // Only the pointer is captured here; the page's controls are touched when the posted call
        // runs on the GUI thread.
        Worker().Post([page] { page->ResetResults(); });
    }
    void SetRowResult(const HashAlgorithmEntry* row, const std::string& text, std::uint32_t state) override
    {
        CHashTab* page = &m_page;
        // The call runs later, so text is copied and the row is carried by id; its index is looked
        // up again on the GUI thread. If the page has dropped its list by then, the lookup gives
        // -1 and the result is discarded.
        Worker().Post([page, id = row->id, text, state] {
            const int index = page->FindRowById(id);
            if (index < 0)
                return;
            page->m_list->SetItemText(index, kResultsColumn, text);
            // SetItemData writes value and state together, so the row's entry pointer is read and
            // passed back. Passing 0 would cut the row off from its algorithm.
            page->m_list->SetItemData(index, reinterpret_cast<std::uintptr_t>(page->RowEntry(index)), state);
        });
    }
    bool OpenFile(const std::string& path) override { return tessarin::ui::OpenWithDefaultProgram(path); }
    std::optional<std::string> AskRootFolder(const std::string& root, const std::string& title) override
    {
        CHashTab* page = &m_page;
        // Unlike the posted reports this one needs an answer, so it goes through OnGui. An empty
        // optional means that no folder was chosen, and it is also the fallback value given to
        // OnGui.
        return Worker().OnGui(
            [page, root, title]() -> std::optional<std::string> {
                CFolderBrowser browser;
                page->ChangeBusyCount(true);
                const bool chosen = browser.Browse(page->GetWindow(), root.c_str(), title);
                // The count is lowered before the result is looked at, so a cancelled dialog
                // balances it too.
                page->ChangeBusyCount(false);
                if (!chosen)
                    return std::nullopt;
                return browser.GetPath();
            },
            std::optional<std::string>());
    }

private:
    CHashTab& m_page;
};

void CHashTab::StartCommand(int commandId)
{
    // One run at a time; a command that comes while the worker is busy is dropped.
    if (IsWorkerRunning() || !GetHost() || !m_list)
        return;
    // Filled completely on the GUI thread and then shared with the worker's lambda, so the
    // settings and the input outlive this function and later edits of the page do not reach the
    // running job.
    auto run = std::make_shared<Run>();
    run->commandId = commandId;
    run->catalog = m_catalog;
    if (const COptions* options = GetHost()->GetOptions())
        run->showMessageOnSuccess = options->ShowMessageBoxOnSuccess != 0;
    // The verify mode matters only for Verify. Generate and a single-value Verify share
    // PrepareGenerate, the second with compare set.
    if (commandId == IDC_HASH_VERIFY && GetVerifyMode() == 1)
        PrepareVerifyList(*run);
    else
        PrepareGenerate(*run, commandId == IDC_HASH_VERIFY);
    // StartWorker disables Generate and Verify before anything else can run, so a second click finds them off.
    StartWorker([this, run](CWorker& worker) { RunWorker(worker, *run); });
}

void CHashTab::PrepareGenerate(Run& run, bool compare)
{
    HashJobSettings& s = run.settings;
    s.compare = compare;
    if (compare) {
        std::string value = GetDlgItemText(IDC_HASH_VERIFY_VALUE);
        if (value.empty()) {
            // Leaves before the input source is created. That is sound only because RunWorker
            // stops at a non-empty error before it touches the source.
            run.error = "Please specify the HASH to verify";
            return;
        }
        s.compareValue = TrimBlanks(value);
    }
    s.outputMode = GetOutputMode() == 2   ? OutputMode_HashList
                   : GetOutputMode() == 1 ? OutputMode_NextToInput
                                          : OutputMode_Buffer;
    s.showMessageOnSuccess = run.showMessageOnSuccess;
    s.lowerCase = m_caseCombo->GetSelection() == 1;
    s.relativePaths = IsDlgButtonChecked(IDC_HASH_RELATIVE_PATHS);
    // A compare run does not write a list, so the path and its history are left alone then, even
    // with the single-file mode selected.
    if (!compare && s.outputMode == OutputMode_HashList) {
        // The list just written is the one most likely verified next.
        m_outputHistory->AddCurrentText();
        const std::string path =
            m_outputCombo->GetWindow() ? m_outputCombo->GetWindow()->currentText().toStdString() : std::string();
        // The verify history gets the path as typed, while the run gets the absolute form. The
        // combo is refilled only when Add reports a change.
        if (!path.empty() && m_verifyHistory->GetList().Add(path))
            m_verifyHistory->Refill();
        // An empty path is passed on as empty and not resolved, so it is not mistaken for a real
        // location.
        s.listPath = path.empty() ? path : GetAbsolutePath(path);
    }

    CrcParameters d{};
    // With any CRC field invalid, crcCustom and the row's name keep their earlier values and the
    // messages go to warnings, which do not stop the other algorithms.
    if (ReadCrcCustom(d, run.warnings)) {
        s.crcCustom = d;
        UpdateCrcCustomRowName(&d, FindCrcCustomRow());
    }
    // Rows are collected in list order. Entries are passed as pointers, the same ones the list
    // keeps in its item data.
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (const HashAlgorithmEntry* entry = RowEntry(row); entry && m_list->IsItemChecked(row))
            s.rows.push_back(entry);
    s.useHmac = IsDlgButtonChecked(IDC_HASH_USE_HMAC);
    // A selection outside the list, such as -1 for none, is brought to the nearest valid form; -1
    // becomes 0, "Hex Buffer".
    s.hmacForm = std::clamp(m_keyForm->GetSelection(), 0, 2);
    s.hmacText = GetDlgItemText(IDC_HASH_HMAC_KEY);

    run.source = GetHost()->CreateInputSource();
    // Without a provider the source path and short name stay empty.
    if (IDataProvider* provider = run.source->GetProvider()) {
        GetHost()->GetSourcePath(provider, s.sourcePath);
        GetHost()->GetSourceShortName(provider, s.sourceShortName);
    }
}

void CHashTab::PrepareVerifyList(Run& run)
{
    run.verifyList = true;
    m_verifyHistory->AddCurrentText();
    run.verify.path = m_verifyCombo->GetWindow() ? m_verifyCombo->GetWindow()->currentText().toStdString() : "";
    // A key is handed over only while the HMAC box is checked. Key text that cannot be converted
    // fills run.error, and RunWorker then fails before the list file is opened.
    if (IsDlgButtonChecked(IDC_HASH_USE_HMAC)) {
        std::vector<std::uint8_t> key;
        run.error =
            HashKeyTextToBytes(std::clamp(m_keyForm->GetSelection(), 0, 2), GetDlgItemText(IDC_HASH_HMAC_KEY), key);
        run.verify.tabKey = std::move(key);
    }
}

void CHashTab::RunWorker(CWorker& worker, Run& run)
{
    // The page may end while this runs: it is reached only through worker.OnGui and worker.Post.
    for (const std::string& warning : run.warnings)
        worker.ShowMessage(warning, MessageKindError);
    // Comes before the progress and the wait cursor, so a refused command leaves nothing to undo.
    if (!run.error.empty()) {
        worker.Fail(run.error);
        return;
    }
    worker.SetProgress(0);
    worker.Post([this] { SetWaitCursor(true); });
    // Restores the cursor from its destructor, so every way out of the function, an exception
    // included, matches the SetWaitCursor(true) posted above.
    struct CursorOff
    {
        CHashTab* page;
        const CWorker& worker;
        ~CursorOff()
        {
            worker.Post([page = page] { page->SetWaitCursor(false); });
        }
    } cursorOff{this, worker};
    Report report(*this, worker);
    // verifyList has to be tested first: such a run has no source, and the other two branches
    // dereference it.
    if (run.verifyList)
        VerifyHashListFile(worker, run, report);
    else if (run.settings.compare)
        VerifySingleHash(run, report);
    else
        GenerateHashes(run, report);
}

void CHashTab::GenerateHashes(Run& run, Report& report)
{
    RunHashGenerate(run.settings, *run.source, report, *run.catalog);
}

void CHashTab::VerifySingleHash(Run& run, Report& report)
{
    // The same run, comparing: its errors, then whether a row matched.
    RunHashGenerate(run.settings, *run.source, report, *run.catalog);
}

void CHashTab::VerifyHashListFile(CWorker& worker, Run& run, Report& report)
{
    // The outcome is turned into what the user sees in a fixed order: the message, then the status
    // text, then the results dialog. Each early return below leaves out the later ones.
    HashListVerifyOutcome outcome = RunHashListVerify(run.verify, report, *run.catalog);
    if (!outcome.message.empty())
        worker.ShowMessage(outcome.message, MessageKindError);
    // Nothing was verified, so neither a completion status nor a results dialog follows the
    // message.
    if (outcome.fileMissing || outcome.readFailed)
        return;
    // The worker's own flag is checked too, so a cancel requested just as the run ended still
    // counts. The results are then not shown.
    if (outcome.canceled || worker.IsCancelRequested()) {
        worker.SetStatusText("Operation Canceled");
        return;
    }
    // Dismissing the folder prompt is not reported as completed, but results gathered anyway are
    // still shown below.
    if (!outcome.rootPromptCanceled) {
        worker.SetProgress(100);
        worker.SetStatusText("Operation Completed");
    }
    // The lambda is mutable because the results are moved a second time, out of the capture and
    // into the dialog; a const capture would be copied.
    if (!outcome.results.empty())
        worker.OnGui([this, results = std::move(outcome.results)]() mutable {
            CHashVerifyResultsDialog::Show(GetWindow(), std::move(results), IDI_HASH);
        });
}

// Empties the result cells and sets the states to neutral, which also removes the match and
// mismatch colours. Each row's entry pointer is written back, since SetItemData replaces value and
// state together.
void CHashTab::ResetResults()
{
    if (!m_list)
        return;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        m_list->SetItemText(row, kResultsColumn, std::string());
        m_list->SetItemData(row, reinterpret_cast<std::uintptr_t>(RowEntry(row)), HashRowNeutral);
    }
}

// ---- dialogs ----

void CHashTab::BrowseOutputFile()
{
    tessarin::ui::FileDialogRequest request;
    request.owner = GetWindow();
    request.filters = {{"All", "*.*"}};
    request.overwritePrompt = true;
    request.initialPath = m_outputCombo->GetWindow() ? m_outputCombo->GetWindow()->currentText().toStdString() : "";
    std::string path;
    ChangeBusyCount(true);
    const bool chosen = ShowSaveFileDialog(request, path);
    ChangeBusyCount(false);
    if (!chosen)
        return;
    m_outputCombo->SetText(path);
    // Must follow SetText, as the history takes whatever text the combo holds at that moment.
    m_outputHistory->AddCurrentText();
}

void CHashTab::BrowseVerifyFile()
{
    tessarin::ui::FileDialogRequest request;
    request.owner = GetWindow();
    request.title = "Select File";
    request.mustExist = true;
    request.initialPath = m_verifyCombo->GetWindow() ? m_verifyCombo->GetWindow()->currentText().toStdString() : "";
    std::vector<std::string> files;
    ChangeBusyCount(true);
    const bool chosen = ShowOpenFileDialog(request, files);
    ChangeBusyCount(false);
    // The dialog returns a list of files but the combo takes one, so an empty list counts as a
    // cancel and only the first file is used.
    if (!chosen || files.empty())
        return;
    m_verifyCombo->SetText(files.front());
    m_verifyHistory->AddCurrentText();
}

// ---- layout ----

void CHashTab::Layout()
{
    QWidget* window = GetWindow();
    QWidget* listWindow = GetDlgItem(IDC_HASH_LIST);
    // A resize can arrive before OnInitDialog has taken the snapshot; there is nothing to compute
    // from then, and OnInitDialog calls Layout itself afterwards.
    if (!window || !listWindow || m_initialGeometry.empty())
        return;
    // How much wider the window is than at the start, negative when narrower. From 600 to 700
    // pixels dx is 100: a field 200 wide becomes 300, and a button at x 500 moves to 600.
    const int dx = window->width() - m_initialSize.width();
    int listRight = 0;
    // Done in a pass of its own because a control beside the list may come before it in the order,
    // and the next loop needs this edge for every control. QRect::right() is x + width - 1, so a
    // list at 10 with width 200 ends at 209 and a control at 210 counts as beside it.
    for (const auto& [control, rect] : m_initialGeometry)
        if (control == listWindow)
            listRight = rect.right();
    const std::vector<int> stretched = {IDC_HASH_HMAC_GROUP,  IDC_HASH_GENERATE_GROUP, IDC_HASH_VERIFY_GROUP,
                                        IDC_HASH_HMAC_KEY,    IDC_HASH_OUTPUT_FILE,    IDC_HASH_VERIFY_FILE,
                                        IDC_HASH_VERIFY_VALUE};
    const std::vector<int> movedRight = {IDC_HASH_OUTPUT_BROWSE, IDC_HASH_VERIFY_BROWSE, IDC_HASH_GENERATE};
    const auto isOneOf = [this](QWidget* control, const std::vector<int>& ids) {
        return std::any_of(ids.begin(), ids.end(), [&](int id) { return GetDlgItem(id) == control; });
    };
    for (const auto& [control, rect] : m_initialGeometry) {
        if (!control)
            continue;
        if (control == listWindow) {
            // The list is the one control that grows in both directions. At y 10 in a window 500
            // high it gets 500 - 3 - 10 = 487. The minimum of 40 keeps the size positive in a very
            // small window.
            control->setGeometry(rect.x(), rect.y(), std::max(40, rect.width() + dx),
                                 std::max(40, window->height() - kListBottomMargin - rect.y()));
        } else if (isOneOf(control, stretched)) {
            // Only the width changes. The floor matters when shrinking: width 120 with dx -110
            // would leave 10 and is set to 20.
            control->resize(std::max(20, rect.width() + dx), control->height());
        } else if (isOneOf(control, movedRight) || rect.left() > listRight) {
            // The buttons at the right of their rows and the column beside the list keep to the right edge.
            control->move(rect.x() + dx, rect.y());
        }
    }
    // Fitted last, as it needs the list's new width, and only once the "Results" column exists.
    // The scroll bar's width is passed along so the column can leave room for it.
    if (m_list && m_list->GetColumnCount() > kResultsColumn)
        FitLastColumn(*m_list, listWindow->width(), m_scrollBarWidth);
}
