// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/CEllipticTab.h"

#include "app/ITabHost.h"
#include "data/IDataProvider.h"
#include "framework/PathUtils.h"
#include "platform/ui/DialogWindow.h"
#include "publickey/EllipticCurveOidTable.h"
#include "publickey/KeyConversions.h"
#include "resources/ResourceIds.h"
#include "resources/pages/EllipticPageIds.h"

#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>

namespace {

// Drives the controls of the elliptic-curve page: fills the lists, enables and shows controls to
// suit the algorithm, the input type and a running worker, and lays the page out by hand on each
// resize. OnCommand offers every notification to the list wrappers first; selection changes arrive
// at OnSelectionChanged, which passes them to the handler of that list. What is enabled comes from
// the algorithm's capability row, looked up from the current selection. The path getters turn the
// page's edits into checked absolute paths and show their own error boxes. The list wrappers live
// from OnInitDialog to OnClose.
constexpr int kMargin = 5;
constexpr int kColumnGap = 20;

// Icons of the key pages' buttons.
constexpr int kIconEncode = 116;
constexpr int kIconDecode = 117;
constexpr int kIconVerify = 118;
constexpr int kIconSign = 123;
constexpr int kIconGenerate = 124;
constexpr int kIconToPem = 133;
constexpr int kIconToDer = 134;
constexpr int kIconKeysInfo = 146;

// The order is fixed by MapComboIndexToEcAlgorithmId, which turns the list index into an
// algorithm; a reordered item would select the wrong one.
const char* const kAlgorithmItems[] = {"ECIES-SHA1 (Encode/Decode)", "ECDSA-SHA1 (Sign/Verify)",
                                       "ECGDSA-SHA1 (Sign/Verify)", "ECNR-SHA1 (Sign/Verify)", "ed25519 (Sign/Verify)"};
// The index itself is used as the field value (OnFieldChanged, GetSelection), so the order has to
// follow the EcField constants.
const char* const kFieldItems[] = {"GF(p)", "GF(2n)"};
const char* const kTypedItems[] = {"Hex Buffer", "Ascii String", "Unicode String"};
const char* const kDataFormatItems[] = {"Binary", "Hex", "Base64", "Base64 URL"};
const char* const kSignatureSourceItems[] = {"Binary File", "Hex File", "Base64 File", "Base64 URL File", "Hex Buffer"};
// Index of "Hex Buffer" in kSignatureSourceItems, counted from 0; it has to change when that item
// moves.
constexpr int kSignatureSourceHexBuffer = 4;

const char* const kSignaturePlaceholder = "FileName.ext.algo.sig in the FileName.ext directory";

// Takes the array by reference so that the compiler supplies its length: an item added to a table
// needs no count changed. The first item ends up selected.
template <size_t N>
void Fill(CComboBoxControl& list, const char* const (&items)[N])
{
    for (const char* item : items)
        list.AddString(item);
    list.SetSelection(0);
}

/** Path rules of the page's edits: '\' taken as '/', relative paths against the program's folder. */
std::string AbsolutePathOf(std::string path)
{
    NormalizeSlashes(path);
    return GetAbsolutePath(path);
}

} // namespace

CEllipticTab::CEllipticTab(ITabHost* host) : CWorkingPage(host) {}

CEllipticTab::~CEllipticTab() = default;

// ---- lists and controls ----

bool CEllipticTab::OnInitDialog()
{
    // Only the lists given a listener report their changes to the page; the others, such as the
    // curve list, are just read when their value is needed.
    const auto make = [this](int id, IComboListener* listener) {
        return std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(id), listener);
    };
    m_algorithmList = make(IDC_EC_ALGORITHM, this);
    m_fieldList = make(IDC_EC_FIELD, this);
    m_curveList = make(IDC_EC_CURVE, nullptr);
    m_seedKindList = make(IDC_EC_SEED_KIND, nullptr);
    m_encodingSeedKindList = make(IDC_EC_ENCODING_SEED_KIND, nullptr);
    m_inputFormatList = make(IDC_EC_INPUT_FORMAT, nullptr);
    m_keyFormatList = make(IDC_EC_KEY_FORMAT, this);
    m_outputFormatList = make(IDC_EC_OUTPUT_FORMAT, nullptr);
    m_signatureSourceList = make(IDC_EC_SIGNATURE_SOURCE, nullptr);
    Fill(*m_algorithmList, kAlgorithmItems);
    Fill(*m_fieldList, kFieldItems);
    Fill(*m_seedKindList, kTypedItems);
    Fill(*m_encodingSeedKindList, kTypedItems);
    Fill(*m_inputFormatList, kDataFormatItems);
    // The index is compared with KeyEncoding_Pem in OnKeyFormatChanged, so the order counts. "PEM"
    // stands last so that OnAlgorithmChanged can leave it out without shifting the other two.
    m_keyFormatList->AddString("DER Binary");
    m_keyFormatList->AddString("DER Hex");
    m_keyFormatList->AddString("PEM");
    m_keyFormatList->SetSelection(0);
    Fill(*m_outputFormatList, kDataFormatItems);
    Fill(*m_signatureSourceList, kSignatureSourceItems);

    // One button of each layout's output choice is checked here, "File" for a single input and
    // "beside input" for a list, so either layout starts with a valid mode.
    for (int id :
         {IDC_EC_FORM_DER_BIN, IDC_EC_FORM_DER_HEX, IDC_EC_FORM_PEM, IDC_EC_OUTPUT_FILE, IDC_EC_OUTPUT_BESIDE_INPUT})
        CheckDlgButton(id, true);
    SetDlgItemText(IDC_EC_KEY_FOLDER, GetApplicationDirectory());

    // Paths complete from the file system as they are typed.
    auto* model = new QFileSystemModel(GetWindow());
    model->setRootPath("/");
    // One model serves all these edits. It belongs to the window and each completer to its edit,
    // so Qt deletes them along with their parents.
    for (int id : {IDC_EC_KEY_FOLDER, IDC_EC_PUBLIC_KEY, IDC_EC_PRIVATE_KEY, IDC_EC_SIGNATURE, IDC_EC_OUTPUT_PATH})
        if (auto* edit = GetDlgItemAs<QLineEdit>(id))
            edit->setCompleter(new QCompleter(model, edit));

    SetButtonIcon(IDC_EC_GENERATE, kIconGenerate, 16, 16);
    SetButtonIcon(IDC_EC_ENCODE, kIconEncode, 16, 16);
    SetButtonIcon(IDC_EC_DECODE, kIconDecode, 16, 16);
    SetButtonIcon(IDC_EC_SIGN, kIconSign, 16, 16);
    SetButtonIcon(IDC_EC_VERIFY, kIconVerify, 16, 16);
    SetButtonIcon(IDC_EC_CANCEL, IDI_CANCEL, 16, 16);
    SetButtonIcon(IDC_EC_KEYS_INFO, kIconKeysInfo, 16, 16);
    SetButtonIcon(IDC_EC_CONVERT, kIconToPem, 16, 16);
    EnableDlgItem(IDC_EC_CANCEL, false);

    // The file-list layout's controls take the places of the single-input ones.
    QWidget* file = GetDlgItem(IDC_EC_OUTPUT_FILE);
    QWidget* buffer = GetDlgItem(IDC_EC_OUTPUT_BUFFER);
    if (file && buffer) {
        if (QWidget* label = GetDlgItem(IDC_EC_FILE_FORMAT_LABEL))
            label->move(file->pos());
        if (QWidget* beside = GetDlgItem(IDC_EC_OUTPUT_BESIDE_INPUT))
            beside->move(buffer->pos());
        // QRect's bottom() is the last row inside the widget, hence the + 1; 10 more pixels are
        // the gap. A buffer button at y 40 with height 20 has bottom 59, so this one goes to y 70.
        if (QWidget* single = GetDlgItem(IDC_EC_OUTPUT_SINGLE_FOLDER))
            single->move(buffer->x(), buffer->geometry().bottom() + 1 + 10);
    }

    // Comes before Layout, because a switch to the file-list layout moves the left edge of the
    // output path, and Layout stretches that edit from wherever its left edge is.
    if (GetHost())
        OnInputTypeChanged(GetHost()->GetInputType());
    // Called directly to bring the dependent controls in line with the selected items.
    // OnFieldChanged also gives the curve list its names, which nothing above has filled in.
    OnAlgorithmChanged(m_algorithmList->GetSelection());
    OnFieldChanged(m_fieldList->GetSelection());
    Layout();
    return true;
}

// A worker may still finish after this. SetCommandsEnabled then works from the default selection
// that GetSelection returns once the lists are gone.
bool CEllipticTab::OnClose()
{
    m_algorithmList.reset();
    m_fieldList.reset();
    m_curveList.reset();
    m_seedKindList.reset();
    m_encodingSeedKindList.reset();
    m_inputFormatList.reset();
    m_keyFormatList.reset();
    m_outputFormatList.reset();
    m_signatureSourceList.reset();
    return true;
}

void CEllipticTab::OnSelectionChanged(QComboBox* combo, int index, std::intptr_t)
{
    OnComboSelChange(combo, index);
}

// Finds the list by its widget. A wrapper that doesn't exist is passed over, so a change reported
// before OnInitDialog or after OnClose does nothing.
void CEllipticTab::OnComboSelChange(QComboBox* combo, int index)
{
    if (m_keyFormatList && combo == m_keyFormatList->GetWindow())
        OnKeyFormatChanged(index);
    else if (m_algorithmList && combo == m_algorithmList->GetWindow())
        OnAlgorithmChanged(index);
    else if (m_fieldList && combo == m_fieldList->GetWindow())
        OnFieldChanged(index);
}

void CEllipticTab::OnKeyFormatChanged(int index)
{
    // The button converts away from the selected format: with "PEM" chosen it offers DER, with
    // either DER form it offers PEM.
    const bool toDer = index == KeyEncoding_Pem;
    SetDlgItemText(IDC_EC_CONVERT_LABEL, toDer ? "Convert Key from PEM to DER" : "Convert Key from DER to PEM");
    SetButtonIcon(IDC_EC_CONVERT, toDer ? kIconToDer : kIconToPem, 16, 16);
}

void CEllipticTab::OnAlgorithmChanged(int index)
{
    // An index without a capability row leaves the controls as they were.
    const EcAlgorithmCapsRow* row = GetEcAlgorithmCaps(MapComboIndexToEcAlgorithmId(index));
    if (!row)
        return;
    EnableDlgItem(IDC_EC_FORM_PEM, row->pemSupported != 0);
    EnableDlgItem(IDC_EC_CONVERT, row->pemSupported != 0);

    // "PEM" is offered only where the algorithm has it; another selection survives the refill.
    const int before = std::max(0, m_keyFormatList->GetSelection());
    if (QComboBox* list = m_keyFormatList->GetWindow()) {
        list->clear();
        list->addItem("DER Binary");
        list->addItem("DER Hex");
        if (row->pemSupported == 1)
            list->addItem("PEM");
        // With "PEM" (index 2) selected and a new list of two items, the selection falls back to
        // 0; "DER Hex" (index 1) stays.
        const int selection = before < list->count() ? before : 0;
        list->setCurrentIndex(selection);
        // The fallback changes the format, so the convert button's label and icon have to follow
        // it.
        if (selection != before)
            OnKeyFormatChanged(selection);
    }

    UpdateOperationControls(row);
    EnableDlgItem(IDC_EC_FIELD, row->fieldSelectable != 0);
    EnableDlgItem(IDC_EC_CURVE, row->curveSelectable != 0);
}

void CEllipticTab::OnFieldChanged(int index)
{
    QComboBox* list = m_curveList ? m_curveList->GetWindow() : nullptr;
    if (!list)
        return;
    // Anything but EcField_GF2n is taken as EcField_GFp, so the curve table is asked only about
    // these two fields.
    const int field = index == EcField_GF2n ? EcField_GF2n : EcField_GFp;
    list->clear();
    // Curves are added in table order because GetSelection hands out the list index as the curve's
    // index; sorting the list would break that link.
    for (int i = 0; i < GetCurveCount(field); ++i)
        list->addItem(GetCurveName(i, field));
    // An index kept from the other field would name an unrelated curve, so the choice restarts at
    // the first one.
    list->setCurrentIndex(0);
}

void CEllipticTab::UpdateOperationControls(const EcAlgorithmCapsRow* row)
{
    if (!row)
        return;
    for (int id : {IDC_EC_ENCODE, IDC_EC_DECODE, IDC_EC_ENCODING_SEED_KIND, IDC_EC_ENCODING_SEED})
        EnableDlgItem(id, row->encryptSupported != 0);
    EnableDlgItem(IDC_EC_SIGN, row->signSupported != 0);
    EnableDlgItem(IDC_EC_VERIFY, row->signSupported != 0);
    EnableDlgItem(IDC_EC_KEYS_INFO, row->keyInfoSupported != 0);
    // The input type says whether the input is a list; building a source to find out would touch the
    // history and the disk.
    const bool list = GetHost() && ITabHost::IsMultiFileType(GetHost()->GetInputType());
    EnableDlgItem(IDC_EC_SIGNATURE_SOURCE, row->signSupported != 0);
    // With a list of files the edit holds only the placeholder text, so it stays disabled even for
    // an algorithm that signs.
    EnableDlgItem(IDC_EC_SIGNATURE, row->signSupported != 0 && !list);
    EnableDlgItem(IDC_EC_SIGNATURE_BROWSE, row->signSupported != 0 && !list);
}

void CEllipticTab::SetCommandsEnabled(bool enabled)
{
    // Looked up anew on each call, as the controls that come back after a worker depend on the
    // algorithm and not on what was enabled before it started.
    const EcAlgorithmCapsRow* row = GetSelection().Caps();
    if (enabled) {
        EnableDlgItem(IDC_EC_CANCEL, false);
        EnableDlgItem(IDC_EC_GENERATE, true);
        UpdateOperationControls(row);
    } else {
        for (int id : {IDC_EC_GENERATE, IDC_EC_ENCODE, IDC_EC_DECODE, IDC_EC_SIGN, IDC_EC_VERIFY})
            EnableDlgItem(id, false);
        EnableDlgItem(IDC_EC_CANCEL, m_cancelAllowed);
    }
    // The algorithm, field and curve lists are locked during a command, which also keeps
    // OnAlgorithmChanged from enabling buttons in the middle of it. Without a capability row,
    // field and curve stay disabled.
    EnableDlgItem(IDC_EC_ALGORITHM, enabled);
    EnableDlgItem(IDC_EC_FIELD, enabled && row && row->fieldSelectable);
    EnableDlgItem(IDC_EC_CURVE, enabled && row && row->curveSelectable);
}

void CEllipticTab::OnInputTypeChanged(InputType type)
{
    // The host may report a type before the dialog is built. No control is touched then, and
    // OnInitDialog asks the host for the current type itself.
    if (m_inputFormatList) {
        const bool files = ITabHost::IsFileType(type);
        ShowDlgItem(IDC_EC_INPUT_FORMAT_LABEL, files);
        ShowDlgItem(IDC_EC_INPUT_FORMAT, files);
    }
    SetFileListLayout(ITabHost::IsMultiFileType(type));
    // Follows SetFileListLayout, which enables the signature controls for a single input whatever
    // the algorithm; this call corrects them. It is skipped during a worker, since it would enable
    // the command buttons; SetCommandsEnabled(true) makes up for it at the end.
    if (m_algorithmList && !IsWorkerRunning())
        UpdateOperationControls(GetSelection().Caps());
}

void CEllipticTab::SetFileListLayout(bool on)
{
    // Without a window the flag keeps its old value, so the call from OnInitDialog still sees a
    // difference and makes the full switch.
    if (on == m_fileListLayout || !GetWindow())
        return;
    m_fileListLayout = on;
    for (int id : {IDC_EC_OUTPUT_FILE, IDC_EC_OUTPUT_BUFFER, IDC_EC_RESULT})
        ShowDlgItem(id, !on);
    for (int id : {IDC_EC_FILE_FORMAT_LABEL, IDC_EC_OUTPUT_BESIDE_INPUT, IDC_EC_OUTPUT_SINGLE_FOLDER})
        ShowDlgItem(id, on);
    if (on) {
        // The same path edit serves both layouts: here it names the single output folder,
        // otherwise the output file, and it moves beside the control it belongs to.
        PlaceOutputPath(GetDlgItem(IDC_EC_OUTPUT_SINGLE_FOLDER));
        EnableDlgItem(IDC_EC_SIGNATURE, false);
        EnableDlgItem(IDC_EC_SIGNATURE_BROWSE, false);
        SetDlgItemText(IDC_EC_SIGNATURE, kSignaturePlaceholder);
    } else {
        PlaceOutputPath(GetDlgItem(IDC_EC_OUTPUT_FORMAT));
        // Only the exact placeholder is cleared, so a path the user typed is kept.
        if (GetDlgItemText(IDC_EC_SIGNATURE) == kSignaturePlaceholder)
            SetDlgItemText(IDC_EC_SIGNATURE, "");
        EnableDlgItem(IDC_EC_SIGNATURE, true);
        EnableDlgItem(IDC_EC_SIGNATURE_BROWSE, true);
    }
}

void CEllipticTab::PlaceOutputPath(QWidget* anchor)
{
    QWidget* edit = GetDlgItem(IDC_EC_OUTPUT_PATH);
    QWidget* browse = GetDlgItem(IDC_EC_OUTPUT_PATH_BROWSE);
    if (!anchor || !edit || !browse)
        return;
    // The edit starts beside the anchor, at its top and height, and keeps its right edge.
    const int right = edit->geometry().right();
    // right() is the last column inside a widget, hence the + 1. An anchor at x 100, 60 wide, has
    // right 159, so the edit starts at 165. If its own right is 400, it becomes 401 - 165 = 236
    // wide and still ends at 400.
    const int left = anchor->geometry().right() + 1 + kMargin;
    edit->setGeometry(left, anchor->y(), std::max(20, right + 1 - left), anchor->height());
    // Normally this leaves the button where Layout put it; it moves right only when the minimum
    // width of 20 pushes the edit's end outwards.
    browse->move(edit->geometry().right() + 1 + kMargin, anchor->y());
}

void CEllipticTab::OnSize(int, QSize)
{
    Layout();
}

// Works from the controls' present left edges and tops and sets only what depends on the page's
// size, so repeated calls at one size give the same result. The order matters: the groups are
// sized first, then the buttons are placed on their right edges, then the edits end before the
// buttons.
void CEllipticTab::Layout()
{
    QWidget* page = GetWindow();
    QWidget* operations = GetDlgItem(IDC_EC_OPERATIONS_GROUP);
    // A resize can arrive before the page's controls exist.
    if (!page || !operations)
        return;
    const int width = page->width();
    // Each group keeps the same margin on the right as on the left: with a page 600 wide and a
    // group at x 5, the width is 600 - 10 = 590.
    for (int id : {IDC_EC_ALGORITHM_GROUP, IDC_EC_KEYGEN_GROUP, IDC_EC_OPERATIONS_GROUP})
        if (QWidget* group = GetDlgItem(id))
            group->resize(std::max(50, width - 2 * group->x()), group->height());
    // This group also takes the remaining height: on a page 500 high, starting at y 200, it gets
    // 500 - 5 - 200 = 295 pixels.
    operations->resize(operations->width(), std::max(50, page->height() - kMargin - operations->y()));

    const auto rightOf = [](QWidget* w) { return w->geometry().right() + 1; };
    // Both helpers take the first column after the widget as their right limit, the value rightOf
    // gives. This one keeps the left edge and changes the width, to no less than 20; moveRightTo
    // keeps the width. A missing control is skipped.
    const auto endBefore = [](QWidget* w, int right) {
        if (w)
            w->resize(std::max(20, right - w->x()), w->height());
    };
    const auto moveRightTo = [](QWidget* w, int right) {
        if (w)
            w->move(right - w->width(), w->y());
    };

    // Key generation: " Generate" on the group's right edge, the seed and the folder before it.
    QWidget* keyGroup = GetDlgItem(IDC_EC_KEYGEN_GROUP);
    QWidget* generate = GetDlgItem(IDC_EC_GENERATE);
    if (keyGroup && generate) {
        moveRightTo(generate, rightOf(keyGroup) - kMargin);
        // With "Generate" at x 500, the seed edit and the folder's browse button both end at 480.
        // A browse button 25 wide then starts at 455, and the folder edit ends at 450.
        endBefore(GetDlgItem(IDC_EC_SEED), generate->x() - kColumnGap);
        QWidget* folderBrowse = GetDlgItem(IDC_EC_KEY_FOLDER_BROWSE);
        moveRightTo(folderBrowse, generate->x() - kColumnGap);
        if (folderBrowse)
            endBefore(GetDlgItem(IDC_EC_KEY_FOLDER), folderBrowse->x() - kMargin);
    }

    // Operations: the command column on the right edge, the "..." buttons and edits before it.
    QWidget* encode = GetDlgItem(IDC_EC_ENCODE);
    if (!encode)
        return;
    moveRightTo(encode, rightOf(operations) - kMargin);
    // "Encode" fixes the column and the other command buttons take its left edge, so they line up
    // on the left even if their widths differ.
    const int column = encode->x();
    for (int id : {IDC_EC_DECODE, IDC_EC_SIGN, IDC_EC_VERIFY, IDC_EC_CANCEL})
        if (QWidget* button = GetDlgItem(id))
            button->move(column, button->y());
    const std::pair<int, int> browsed[] = {{IDC_EC_PUBLIC_KEY_BROWSE, IDC_EC_PUBLIC_KEY},
                                           {IDC_EC_PRIVATE_KEY_BROWSE, IDC_EC_PRIVATE_KEY},
                                           {IDC_EC_SIGNATURE_BROWSE, IDC_EC_SIGNATURE}};
    // Each browse button is placed first, because its edit is stretched up to it.
    for (const auto& [browseId, editId] : browsed) {
        QWidget* browse = GetDlgItem(browseId);
        moveRightTo(browse, column - kColumnGap);
        if (browse)
            endBefore(GetDlgItem(editId), browse->x() - kMargin);
    }
    endBefore(GetDlgItem(IDC_EC_ENCODING_SEED), column - kColumnGap);

    // Output: inside the operations, down to 5 pixels above their bottom.
    QWidget* output = GetDlgItem(IDC_EC_OUTPUT_GROUP);
    if (output) {
        // The left distance to the operations group is repeated on the right: output at x 15 and
        // operations at x 5 give an inset of 10, so operations 590 wide make the output 570 wide.
        const int inset = output->x() - operations->x();
        output->setGeometry(output->x(), output->y(), std::max(50, operations->width() - 2 * inset),
                            std::max(30, operations->geometry().bottom() + 1 - kMargin - output->y()));
        QWidget* browse = GetDlgItem(IDC_EC_OUTPUT_PATH_BROWSE);
        // Needs the output group's new width from the step above. The path edit keeps the left
        // edge that PlaceOutputPath chose for the current layout.
        moveRightTo(browse, rightOf(output) - kMargin);
        if (browse)
            endBefore(GetDlgItem(IDC_EC_OUTPUT_PATH), browse->x() - kMargin);
        if (QWidget* result = GetDlgItem(IDC_EC_RESULT))
            result->resize(std::max(20, rightOf(output) - kMargin - result->x()),
                           std::max(20, output->geometry().bottom() + 1 - kMargin - result->y()));
    }
    page->update();
}

// ---- selections and paths ----

EcSelection CEllipticTab::GetSelection() const
{
    EcSelection selection;
    if (!m_algorithmList)
        return selection;
    selection.algorithm = MapComboIndexToEcAlgorithmId(m_algorithmList->GetSelection());
    selection.field = m_fieldList->GetSelection();
    selection.curve = m_curveList->GetSelection();
    selection.curveName = m_curveList->GetItemText(selection.curve);
    return selection;
}

OutputMode CEllipticTab::GetOutputMode() const
{
    // A hidden radio button keeps its check mark, and OnInitDialog checks one in each layout, so
    // the check alone would not tell the mode. isHidden() looks at the button's own state;
    // isVisible() would also be false while the whole page is not showing.
    const auto on = [this](int id) {
        QWidget* w = GetDlgItem(id);
        return w && !w->isHidden() && IsDlgButtonChecked(id);
    };
    if (on(IDC_EC_OUTPUT_SINGLE_FOLDER))
        return OutputMode_SingleFolder;
    if (on(IDC_EC_OUTPUT_BESIDE_INPUT))
        return OutputMode_BesideInput;
    if (on(IDC_EC_OUTPUT_FILE))
        return OutputMode_File;
    // The buffer is also the answer when no visible button is checked.
    return OutputMode_Buffer;
}

bool CEllipticTab::GetOutputDirectory(std::string& out)
{
    std::string text = GetDlgItemText(IDC_EC_OUTPUT_PATH);
    // An empty edit means the program's folder, unlike in GetOutputFilePath, where an empty name
    // is an error.
    out = text.empty() ? GetApplicationDirectory() : AbsolutePathOf(text);
    if (!CreateDirectoryTree(out)) {
        ShowError("Can't create output directory");
        return false;
    }
    // Callers can add a file name straight to the result.
    AppendBackslash(out);
    return true;
}

bool CEllipticTab::GetOutputFilePath(std::string& out, IDataProvider* input)
{
    const std::string text = GetDlgItemText(IDC_EC_OUTPUT_PATH);
    if (text.empty()) {
        ShowError("Error empty output file name");
        return false;
    }
    const std::string path = AbsolutePathOf(text);
    if (!CreateFileDirectories(path)) {
        ShowError("Error creating directory for output file");
        return false;
    }
    // Writing to the input's own file would overwrite data that is still to be read. A null input
    // skips the comparison.
    if (input && input->IsSameFileName(path.c_str())) {
        ShowError("Output file can't be the same as input file");
        return false;
    }
    // The path is appended, so out has to come in empty to hold the path alone.
    out += path;
    return true;
}

// An empty edit without reportEmpty returns false silently and leaves out untouched. A path that
// is filled in but names no existing file gets the error box whatever reportEmpty says.
bool CEllipticTab::GetKeyPath(int editId, const char* missingText, bool reportEmpty, std::string& out)
{
    const std::string text = GetDlgItemText(editId);
    if (text.empty() && !reportEmpty)
        return false;
    out = text.empty() ? std::string() : AbsolutePathOf(text);
    if (out.empty() || !FileExists(out)) {
        ShowError(missingText);
        return false;
    }
    return true;
}

bool CEllipticTab::GetPublicKeyPath(std::string& out, bool reportEmpty)
{
    return GetKeyPath(IDC_EC_PUBLIC_KEY, "Public key file doesn't exists !", reportEmpty, out);
}

bool CEllipticTab::GetPrivateKeyPath(std::string& out, bool reportEmpty)
{
    return GetKeyPath(IDC_EC_PRIVATE_KEY, "Private key file doesn't exists !", reportEmpty, out);
}

// ---- commands ----

void CEllipticTab::OnCommand(int id, int code)
{
    // The lists come before the click test because their notifications carry other codes; the
    // first one that accepts the notification ends the dispatch.
    for (CComboBoxControl* list : {m_algorithmList.get(), m_fieldList.get(), m_keyFormatList.get()})
        if (list && list->OnCommand(id, code))
            return;
    if (code != tessarin::ui::BN_CLICKED) {
        CDialogBase::OnCommand(id, code);
        return;
    }
    switch (id) {
    case IDC_EC_KEY_FOLDER_BROWSE:
        BrowseKeyFolder(IDC_EC_KEY_FOLDER);
        break;
    case IDC_EC_OUTPUT_PATH_BROWSE:
        if (m_fileListLayout)
            BrowseKeyFolder(IDC_EC_OUTPUT_PATH);
        break;
    case IDC_EC_GENERATE:
        GenerateKeys();
        break;
    case IDC_EC_CONVERT:
        ConvertKeys();
        break;
    case IDC_EC_KEYS_INFO:
        ShowKeysInfo();
        break;
    case IDC_EC_ENCODE:
    case IDC_EC_DECODE:
    case IDC_EC_SIGN:
    case IDC_EC_VERIFY:
        StartDataCommand(id);
        break;
    case IDC_EC_CANCEL:
        RequestCancel();
        break;
    default:
        CDialogBase::OnCommand(id, code);
    }
}

void CEllipticTab::BrowseKeyFolder(int editId)
{
    // The edit keeps its text when Browse returns false.
    if (m_folderBrowser.Browse(GetWindow(), GetApplicationDirectory().c_str(), "Select output directory"))
        SetDlgItemText(editId, m_folderBrowser.GetPath());
}

void CEllipticTab::OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos)
{
    tessarin::ui::DialogWindow* window = GetWindow();
    if (!window || paths.empty())
        return;
    // childAt gives the innermost widget, which may be a part of a control without an id of its
    // own. The loop climbs through the parents until one has an id other than kStaticId. If it
    // reaches the window first, the id stays kStaticId and the drop is ignored.
    int id = tessarin::ui::kStaticId;
    for (QWidget* w = window->childAt(pos); w && w != window && id == tessarin::ui::kStaticId; w = w->parentWidget())
        id = window->ControlId(w);
    // Each edit holds one path, so only the first dropped file is used.
    std::string path = paths.front();
    switch (id) {
    case IDC_EC_PUBLIC_KEY:
    case IDC_EC_PRIVATE_KEY:
    case IDC_EC_OUTPUT_PATH:
        SetDlgItemText(id, path);
        break;
    case IDC_EC_KEY_FOLDER:
        // A file dropped on the folder edit stands for the folder it lies in.
        if (!std::filesystem::is_directory(path))
            GetDirectoryPart(paths.front(), path);
        SetDlgItemText(id, path);
        break;
    case IDC_EC_SIGNATURE:
        SetDlgItemText(id, path);
        // A dropped signature is a file, which "Hex Buffer" doesn't fit, so the source becomes
        // "Binary File". A file format already chosen, such as "Base64 File", is kept.
        if (m_signatureSourceList->GetSelection() == kSignatureSourceHexBuffer)
            m_signatureSourceList->SetSelection(0);
        break;
    default:
        break;
    }
}

void CEllipticTab::GenerateKeys() {}

void CEllipticTab::ConvertKeys() {}

void CEllipticTab::ShowKeysInfo() {}

void CEllipticTab::StartDataCommand(int) {}
