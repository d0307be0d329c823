// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/CPublicKeyPage.h"

#include "app/CInputSource.h"
#include "app/COptions.h"
#include "app/tabs/keys/CKeysInfoDialog.h"
#include "app/tabs/keys/CSignatureResultsDialog.h"
#include "app/tabs/keys/KeyToolsJob.h"
#include "app/tabs/keys/PublicKeyFiles.h"
#include "app/tabs/shared/TabHelpers.h"
#include "app/tabs/shared/WorkerRunReport.h"
#include "framework/PathUtils.h"
#include "framework/ui/ShellDialogs.h"
#include "platform/sys/Event.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/ui/FileDialogs.h"
#include "publickey/KeyConversions.h"
#include "resources/ResourceIds.h"
#include "resources/pages/RsaPageIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

namespace {

// Size of the error buffers given to the engine calls in ShowKeysInfo.
constexpr int kErrorSize = 1024;

/** The items of the page's lists, in their order. */
const char* const kTypedKinds[] = {"Hex Buffer", "Ascii String", "Unicode String"};
// Input and output format lists share these items; the selected index itself is put into the
// request, so the order matters to the job.
const char* const kDataFormats[] = {"Binary", "Hex", "Base64", "Base64 URL"};
// The index is used as the key encoding, so "PEM" has to stand at KeyEncoding_Pem. A derived page
// may refill the list, as the elliptic one does, but has to keep these positions.
const char* const kKeyFormats[] = {"DER Binary", "DER Hex", "PEM"};
// "Hex Buffer" has to stand at SignatureSource_HexBuffer; the entries before it take the signature
// from a file.
const char* const kSignatureSources[] = {"Binary File", "Hex File", "Base64 File", "Base64 URL File", "Hex Buffer"};

// The array's length comes from its type, so a longer table needs no change here. The first item
// ends up selected.
template <std::size_t N>
void Fill(CComboBoxControl& combo, const char* const (&items)[N])
{
    for (const char* item : items)
        combo.AddString(item);
    combo.SetSelection(0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// What the jobs report, shown on the page.

namespace {

/** A key run's report through the page's worker: results reach the page on the GUI thread while it lives. */
class CKeyWorkerReport : public CWorkerRunReportOf<IKeyRunReport>
{
public:
    // The page is only stored here; it is used inside the lambdas that the worker hands to the GUI
    // thread.
    CKeyWorkerReport(const CWorker& worker, CPublicKeyPage* page, int resultId)
        : CWorkerRunReportOf(worker), m_page(page), m_resultId(resultId)
    {}

    // Posted without waiting, so the lambda owns copies of the text, the page pointer and the id:
    // both the caller's string and this report may be gone when it runs.
    void ShowResultText(const std::string& text) override
    {
        Worker().Post([page = m_page, id = m_resultId, text] { page->SetDlgItemText(id, text); });
    }
    // Captures by reference and moves the entries out, so it relies on OnGui not returning before
    // the lambda has run; the same lambda in a Post would use dead locals.
    void ShowSignatureResults(const std::string& title, std::vector<SignatureResultEntry> entries, int iconId) override
    {
        Worker().OnGui([&] { CSignatureResultsDialog::Show(m_page->GetWindow(), title, std::move(entries), iconId); });
    }

private:
    CPublicKeyPage* m_page; // only inside the worker's OnGui / Post
    int m_resultId;
};

/** The report of a tool that runs on the GUI thread: the page's own boxes and the host's status. */
class CPageRunReport : public IRunReport
{
public:
    // Keeps references only: the page, the host and the event have to outlive the report, as they
    // do for the local one in ConvertKeys.
    CPageRunReport(CDialogBase& page, ITabHost& host, const tessarin::sys::Event& cancel)
        : m_page(page), m_host(host), m_cancel(cancel)
    {}

    void SetStatus(const std::string& text) override { m_host.SetStatusText(text); }
    void SetProgress(int percentage) override { m_host.SetProgress(percentage); }
    bool ShowMessage(const std::string& text, RunMessage kind) override
    {
        // The kind is used twice, to choose the box and to turn the pressed button into the yes or
        // no the tool asked for.
        return RunMessageAnswer(kind, m_page.ShowMessage(text, RunMessageBoxKind(kind)));
    }
    void ShowFilesInFolder(const std::string& folder, const std::vector<std::string>& files) override
    {
        // An empty text means that the folder was opened; otherwise the text is the reason and
        // goes to the user as an error.
        const std::string failure = OpenFolderAndSelectFiles(folder, files);
        if (!failure.empty())
            ShowMessage(failure, RunMessage::Error);
    }
    const tessarin::sys::Event& CancelEvent() const override { return m_cancel; }

private:
    CDialogBase& m_page;
    ITabHost& m_host;
    const tessarin::sys::Event& m_cancel;
};

} // namespace

CPublicKeyPage::CPublicKeyPage(ITabHost* host, const PublicKeyPageIds& ids, PublicKeyPageLayout layout,
                               std::string signaturePlaceholder)
    : CWorkingPage(host), m_ids(ids), m_layout(layout), m_placeholder(std::move(signaturePlaceholder))
{}

CPublicKeyPage::~CPublicKeyPage() = default;

// ---------------------------------------------------------------------------------------------------------------
// Controls

bool CPublicKeyPage::OnInitDialog()
{
    // The lists are created before anything that reads them. Only the key format list gets a
    // listener, because its choice changes the Convert button's label and icon; the others are
    // read when a command starts.
    auto combo = [this](int id, IComboListener* listener) {
        return std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(id), listener);
    };
    m_seedKind = combo(m_ids.seedKind, nullptr);
    m_encodingSeedKind = combo(m_ids.encodingSeedKind, nullptr);
    m_inputFormat = combo(m_ids.inputFormat, nullptr);
    m_keyFormat = combo(m_ids.keyFormat, this);
    m_outputFormat = combo(m_ids.outputFormat, nullptr);
    m_signatureSource = combo(m_ids.signatureSource, nullptr);
    Fill(*m_seedKind, kTypedKinds);
    Fill(*m_encodingSeedKind, kTypedKinds);
    Fill(*m_inputFormat, kDataFormats);
    Fill(*m_keyFormat, kKeyFormats);
    Fill(*m_outputFormat, kDataFormats);
    Fill(*m_signatureSource, kSignatureSources);

    // Matches the first key format, a DER one; OnSelectionChanged swaps the icon for PEM.
    SetButtonIcon(m_ids.convert, IDI_CONVERT_TO_PEM, 16, 16);
    // Two output radios are ticked, outputFile for a single input and nextToInput for a file list.
    // Only one of the two is shown at a time and GetOutputMode skips the hidden one.
    for (int id : {m_ids.derBinary, m_ids.derHex, m_ids.pem, m_ids.outputFile, m_ids.nextToInput})
        CheckDlgButton(id, true);
    SetDlgItemText(m_ids.keyFolder, GetApplicationDirectory());
    const std::pair<int, int> icons[] = {{m_ids.generate, IDI_GENERATE}, {m_ids.encode, IDI_ENCODE},
                                         {m_ids.decode, IDI_DECODE},     {m_ids.sign, IDI_SIGN},
                                         {m_ids.verify, IDI_VERIFY},     {m_ids.cancel, IDI_CANCEL},
                                         {m_ids.keysInfo, IDI_KEYS_INFO}};
    for (auto [id, icon] : icons)
        SetButtonIcon(id, icon, 16, 16);
    // Nothing runs yet; SetControlsEnabled opens Cancel for runs that allow it.
    EnableDlgItem(m_ids.cancel, false);
    InstallEditSelectAll(*this, m_ids.result);
    InstallPathCompletion(*this, {m_ids.keyFolder, m_ids.publicKey, m_ids.privateKey, m_ids.output});

    // The file-list controls take the places of the single-input ones.
    QWidget* file = GetDlgItem(m_ids.outputFile);
    // The positions are taken from the single-input radios, so both sets fill the same spot.
    // "Single folder" goes 10 pixels below the buffer radio: with that at y = 40 and 20 high,
    // bottom() is 59 and the new y is 70.
    QWidget* buffer = GetDlgItem(m_ids.outputBuffer);
    if (file && buffer) {
        if (QWidget* label = GetDlgItem(m_ids.fileFormatLabel))
            label->move(file->pos());
        if (QWidget* next = GetDlgItem(m_ids.nextToInput))
            next->move(buffer->pos());
        if (QWidget* single = GetDlgItem(m_ids.singleFolder))
            single->move(buffer->x(), buffer->geometry().bottom() + 1 + 10);
    }
    // Shows the controls for the current input, a single file when there is no host. It needs the
    // input format list, so it has to come after the lists are made.
    OnInputTypeChanged(GetHost() ? GetHost()->GetInputType() : InputType_File);
    Layout();
    return true;
}

// The null pointers left here are what OnInputTypeChanged, OnCommand and OnSelectionChanged test,
// so late notifications are ignored once the page is closed.
bool CPublicKeyPage::OnClose()
{
    m_seedKind.reset();
    m_encodingSeedKind.reset();
    m_inputFormat.reset();
    m_keyFormat.reset();
    m_outputFormat.reset();
    m_signatureSource.reset();
    return true;
}

// Conversion goes from the selected form to the other family: with PEM selected the button makes
// DER, with either DER form it makes PEM. Combos other than the key format list are ignored.
void CPublicKeyPage::OnSelectionChanged(QComboBox* combo, int index, std::intptr_t)
{
    if (!m_keyFormat || combo != m_keyFormat->GetWindow())
        return;
    const bool toDer = index == KeyEncoding_Pem;
    SetDlgItemText(m_ids.convertLabel, toDer ? "Convert Key from PEM to DER" : "Convert Key from DER to PEM");
    SetButtonIcon(m_ids.convert, toDer ? IDI_CONVERT_TO_DER : IDI_CONVERT_TO_PEM, 16, 16);
}

// Can be called before OnInitDialog or after OnClose and then does nothing. The format of the
// input applies to files, so its label and list are hidden for other input types.
void CPublicKeyPage::OnInputTypeChanged(InputType type)
{
    if (!GetWindow() || !m_inputFormat)
        return;
    const bool files = IsFileType(type);
    ShowDlgItem(m_ids.inputFormatLabel, files);
    ShowDlgItem(m_ids.inputFormat, files);
    SetFileListLayout(ITabHost::IsMultiFileType(type));
}

// Switches the output controls between a single input and a file list. Nothing happens when the
// layout is already the wanted one, which also keeps a typed signature from being overwritten
// again.
void CPublicKeyPage::SetFileListLayout(bool on)
{
    if (on == m_fileListLayout)
        return;
    m_fileListLayout = on;
    QWidget* output = GetDlgItem(m_ids.output);
    QWidget* browse = GetDlgItem(m_ids.outputBrowse);
    // The output edit stands to the right of the last control in its row, which differs between
    // the layouts.
    QWidget* anchor = GetDlgItem(on ? m_ids.singleFolder : m_ids.outputFormat);
    for (int id : {m_ids.outputFile, m_ids.outputBuffer, m_ids.result})
        ShowDlgItem(id, !on);
    for (int id : {m_ids.fileFormatLabel, m_ids.nextToInput, m_ids.singleFolder})
        ShowDlgItem(id, on);
    if (output && browse && anchor) {
        // QRect::right() is the last column inside, hence the + 1. With the edit ending at column
        // 299 and the anchor at 99, left is 105 and the width 195, so the edit ends at 299 again,
        // 5 pixels after the anchor.
        const int right = output->geometry().right();
        const int left = anchor->geometry().right() + 1 + 5;
        output->setGeometry(left, anchor->y(), std::max(right - left + 1, 20), anchor->height());
        browse->move(output->geometry().right() + 1 + 5, anchor->y());
    }
    // The placeholder replaces whatever was typed. On the way back it is cleared only if it is
    // still there, so another text is not lost.
    if (on) {
        SetDlgItemText(m_ids.signature, m_placeholder);
    } else if (GetDlgItemText(m_ids.signature) == m_placeholder) {
        SetDlgItemText(m_ids.signature, "");
    }
    // Looks at the layout alone; a page whose algorithm may lack signing has to narrow this
    // afterwards.
    EnableDlgItem(m_ids.signature, !on);
    EnableDlgItem(m_ids.signatureBrowse, !on);
    Layout();
}

void CPublicKeyPage::OnSize(int, QSize)
{
    Layout();
}

// Works from the outside in: the groups are sized first, then the buttons at their right edges,
// then the edits up to those buttons. Each step reads geometry the step before has set, so the
// order matters. Minimum sizes keep a tiny page from giving zero or negative widths.
void CPublicKeyPage::Layout()
{
    QWidget* page = GetWindow();
    if (!page)
        return;
    // An id of 0 stands for a control the page lacks; it gives null and the steps below pass over
    // it.
    auto item = [this](int id) { return id ? GetDlgItem(id) : nullptr; };
    // Right edges as the layout counts them: the first column past the control.
    auto right = [](const QWidget* w) { return w->x() + w->width(); };
    auto bottom = [](const QWidget* w) { return w->y() + w->height(); };
    QWidget* keyGeneration = item(m_ids.keyGenerationGroup);
    QWidget* operations = item(m_ids.operationsGroup);
    QWidget* output = item(m_ids.outputGroup);
    QWidget* encode = item(m_ids.encode);
    QWidget* generate = item(m_ids.generate);
    // These five carry the positions of all others; without one of them the page keeps its present
    // geometry.
    if (!keyGeneration || !operations || !output || !encode || !generate)
        return;

    // Groups keep their left margin on both sides; the lowest one ends 5 pixels above the page's bottom.
    const int width = page->width();
    for (QWidget* group : {keyGeneration, operations})
        group->resize(std::max(width - 2 * group->x(), 50), group->height());
    // On a page 600 high with the operations group at y = 250, that group becomes 345 high and
    // ends at 595. An output group inside it at y = 450 becomes 140 high and ends at 590.
    // Otherwise the output group itself ends at 595.
    if (m_layout.outputInsideOperations) {
        operations->resize(operations->width(), std::max(page->height() - 5 - operations->y(), 60));
        output->resize(std::max(right(operations) - 2 * output->x(), 50),
                       std::max(bottom(operations) - 5 - output->y(), 40));
    } else {
        output->resize(std::max(width - 2 * output->x(), 50), std::max(page->height() - 5 - output->y(), 40));
    }

    // " Generate" and the command column 5 pixels inside their groups; the edits and "..." buttons before them.
    generate->move(right(keyGeneration) - 5 - generate->width(), generate->y());
    // With the operations group ending at 790 and a button 90 wide the column starts at 695. The
    // buttons share this left edge, taken from the width of Encode.
    const int column = right(operations) - 5 - encode->width();
    for (int id : {m_ids.encode, m_ids.decode, m_ids.sign, m_ids.verify, m_ids.cancel})
        if (QWidget* button = item(id))
            button->move(column, button->y());
    // The button's right edge at edge and the edit 5 pixels before it; an edit alone ends at edge.
    auto anchorRight = [&](int buttonId, int editId, int edge) {
        QWidget* button = item(buttonId);
        QWidget* edit = item(editId);
        if (button) {
            button->move(edge - button->width(), button->y());
            edge = button->x() - 5;
        }
        if (edit)
            edit->resize(std::max(edge - edit->x(), 20), edit->height());
    };
    // Edits in the key generation group stop before Generate, those in the operations group before
    // the command column. With the column at 695 and a gap of 20 the edge is 675; a browse button
    // 24 wide goes to 651 and its edit ends at 646.
    const int beforeGenerate = generate->x() - m_layout.columnGap;
    const int beforeColumn = column - m_layout.columnGap;
    anchorRight(m_ids.keyFolderBrowse, m_ids.keyFolder, beforeGenerate);
    anchorRight(0, m_ids.seed, beforeGenerate);
    anchorRight(m_ids.publicKeyBrowse, m_ids.publicKey, beforeColumn);
    anchorRight(m_ids.privateKeyBrowse, m_ids.privateKey, beforeColumn);
    anchorRight(m_ids.signatureBrowse, m_ids.signature, beforeColumn);
    anchorRight(0, m_ids.encodingSeed, beforeColumn);
    // Keys Info ends where the edits' column ends, and Convert stands 2 pixels to its left, so it
    // has to be placed second.
    if (QWidget* keysInfo = item(m_ids.keysInfo)) {
        keysInfo->move(beforeColumn - keysInfo->width(), keysInfo->y());
        if (QWidget* convert = item(m_ids.convert))
            convert->move(keysInfo->x() - 2 - convert->width(), convert->y());
    }
    // The output controls are measured from their own group, already resized above; the result box
    // takes what is left down to 5 pixels above its bottom.
    const int inside = right(output) - 5;
    anchorRight(m_ids.outputBrowse, m_ids.output, inside);
    if (QWidget* result = item(m_ids.result))
        result->resize(std::max(inside - result->x(), 20), std::max(bottom(output) - 5 - result->y(), 20));
}

// Whether Cancel opens comes from m_cancelAllowed, so a command has to set that before it starts
// the worker, as GenerateKeys and StartDataCommand do.
void CPublicKeyPage::SetCommandsEnabled(bool enabled)
{
    SetControlsEnabled(enabled, m_cancelAllowed);
}

// Cancel is the counterpart of the commands: it is enabled only while they are disabled, and only
// for a run that can be cancelled. Derived pages override this to add their own controls.
void CPublicKeyPage::SetControlsEnabled(bool enable, bool cancelAllowed)
{
    for (int id : {m_ids.generate, m_ids.encode, m_ids.decode, m_ids.sign, m_ids.verify})
        EnableDlgItem(id, enable);
    EnableDlgItem(m_ids.cancel, !enable && cancelAllowed);
}

// Uses the first dropped path only and puts it into the edit under the pointer; a drop elsewhere
// on the page is ignored.
void CPublicKeyPage::OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos)
{
    if (paths.empty() || !GetWindow())
        return;
    QWidget* target = GetWindow()->childAt(pos);
    // childAt gives the innermost widget, which can be a child of the control, so ancestors count
    // too. Controls that are missing never match.
    auto on = [&](int id) {
        QWidget* control = GetDlgItem(id);
        return control && target && (control == target || control->isAncestorOf(target));
    };
    const std::string& path = paths.front();
    if (on(m_ids.publicKey) || on(m_ids.privateKey) || on(m_ids.output)) {
        SetDlgItemText(on(m_ids.publicKey)    ? m_ids.publicKey
                       : on(m_ids.privateKey) ? m_ids.privateKey
                                              : m_ids.output,
                       path);
    } else if (on(m_ids.keyFolder)) {
        // The edit takes a folder, so a dropped file stands for the folder it lies in. A dropped
        // folder, or a file whose folder part cannot be had, is taken as it is.
        std::string folder = path;
        if (FileExists(path) && !GetDirectoryPart(path, folder))
            folder = path;
        SetDlgItemText(m_ids.keyFolder, folder);
    } else if (on(m_ids.signature)) {
        SetDlgItemText(m_ids.signature, path);
        // With "Hex Buffer" selected the path would be taken as the signature's hex text, so the
        // source changes to the first item, "Binary File". A file form already chosen is kept.
        if (m_signatureSource && m_signatureSource->GetSelection() == SignatureSource_HexBuffer)
            m_signatureSource->SetSelection(0);
    }
}

// The key format list comes first because its notifications are not clicks and the next test would
// drop them.
void CPublicKeyPage::OnCommand(int id, int code)
{
    if (m_keyFormat && m_keyFormat->OnCommand(id, code))
        return;
    if (code != tessarin::ui::BN_CLICKED)
        return;
    // In the file-list layout the output is a folder, so its browse button is handled here. The
    // later branch for the same id is reached only for a single input, where a file is picked.
    if (id == m_ids.keyFolderBrowse || (id == m_ids.outputBrowse && m_fileListLayout)) {
        CFolderBrowser browser;
        // The edit keeps its text when the user leaves the dialog without a choice.
        if (browser.Browse(GetWindow(), GetApplicationDirectory().c_str(), "Select output directory"))
            SetDlgItemText(id == m_ids.keyFolderBrowse ? m_ids.keyFolder : m_ids.output, browser.GetPath());
    } else if (id == m_ids.publicKeyBrowse || id == m_ids.privateKeyBrowse) {
        PickFileIntoEdit(*this, PickFileFilter::KeyFile,
                         id == m_ids.publicKeyBrowse ? m_ids.publicKey : m_ids.privateKey);
    } else if (id == m_ids.signatureBrowse) {
        PickFileIntoEdit(*this, PickFileFilter::SignatureFile, m_ids.signature);
    } else if (id == m_ids.outputBrowse) {
        PickFileIntoEdit(*this, PickFileFilter::OutputFile, m_ids.output);
    } else if (id == m_ids.generate) {
        GenerateKeys();
    } else if (id == m_ids.convert) {
        ConvertKeys();
    } else if (id == m_ids.keysInfo) {
        ShowKeysInfo();
    } else if (id == m_ids.encode || id == m_ids.decode || id == m_ids.sign || id == m_ids.verify) {
        StartDataCommand(id);
    } else if (id == m_ids.cancel) {
        RequestCancel();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Paths of the page

bool CPublicKeyPage::GetKeyPath(int editId, bool required, const char* missingMessage, std::string& path)
{
    // An empty edit is reported only if the key is required, but a path that names no file is
    // reported in both cases. A caller with an optional key therefore has to test for an empty
    // edit itself to tell "none" from "failed". On success path is the resolved one.
    path = GetDlgItemText(editId);
    if (path.empty()) {
        if (required)
            ShowError(missingMessage);
        return false;
    }
    path = ResolvePath(path);
    if (!FileExists(path)) {
        ShowError(missingMessage);
        return false;
    }
    return true;
}

bool CPublicKeyPage::GetPublicKeyPath(std::string& path, bool required)
{
    return GetKeyPath(m_ids.publicKey, required, "Public key file doesn't exists !", path);
}

bool CPublicKeyPage::GetPrivateKeyPath(std::string& path, bool required)
{
    return GetKeyPath(m_ids.privateKey, required, "Private key file doesn't exists !", path);
}

OutputMode CPublicKeyPage::GetOutputMode() const
{
    // Only the radios of the current layout count (hidden ones keep their old state).
    auto ticked = [this](int id) {
        // isHidden is true only for a control hidden on purpose; isVisible would also be false
        // while the page itself is not shown.
        const QWidget* radio = GetDlgItem(id);
        return radio && !radio->isHidden() && IsDlgButtonChecked(id);
    };
    if (ticked(m_ids.singleFolder))
        return OutputMode_SingleFolder;
    if (ticked(m_ids.nextToInput))
        return OutputMode_NextToInput;
    if (ticked(m_ids.outputFile))
        return OutputMode_File;
    // Also the answer when no shown radio is ticked.
    return OutputMode_Buffer;
}

// An empty edit means the application's directory. The folder is created if needed and ends in a
// separator, so a file name can be appended directly.
bool CPublicKeyPage::GetOutputDirectory(std::string& folder)
{
    folder = GetDlgItemText(m_ids.output);
    folder = folder.empty() ? GetApplicationDirectory() : ResolvePath(folder);
    if (!CreateDirectoryTree(folder)) {
        ShowError("Can't create output directory");
        return false;
    }
    AppendBackslash(folder);
    return true;
}

// Unlike the folder, a file name has no default, so an empty edit is an error. The directories
// above the file are created here, the file itself is not.
bool CPublicKeyPage::GetOutputFilePath(IDataProvider* input, std::string& path)
{
    path = GetDlgItemText(m_ids.output);
    if (path.empty()) {
        ShowError("Error empty output file name");
        return false;
    }
    path = ResolvePath(path);
    if (!CreateFileDirectories(path)) {
        ShowError("Error creating directory for output file");
        return false;
    }
    // Writing to the input would destroy the data while it is being read. Without a provider there
    // is nothing to compare with.
    if (input && input->IsSameFileName(path.c_str())) {
        ShowError("Output file can't be the same as input file");
        return false;
    }
    return true;
}

SecretBytes CPublicKeyPage::ReadSeed(CComboBoxControl* kind, int editId) const
{
    // The lists are gone after OnClose; the seed is then empty.
    if (!kind)
        return SecretBytes();
    // The typed text is as secret as the bytes made of it.
    std::string text = GetDlgItemText(editId);
    SecretBytes seed(TypedTextToBytes(kind->GetSelection(), text));
    // explicit_bzero is used because a plain memset on a string about to be destroyed may be
    // optimised away. It has to follow the conversion, which still reads the text.
    explicit_bzero(text.data(), text.size());
    return seed;
}

// ---------------------------------------------------------------------------------------------------------------
// Key generation: read on the GUI thread, run on the page's worker (a large modulus takes seconds).

bool CPublicKeyPage::GenerateKeys()
{
    // Shared with the worker's lambda, which outlives this call; all the controls are read into it
    // here, on the GUI thread.
    auto run = std::make_shared<KeyGenerationRequest>();
    auto stop = [this] {
        GetHost()->SetStatusText("Ready");
        return false;
    };
    if (!BindProfile(m_ids.generate, run->profile))
        return stop();
    run->derBinary = IsDlgButtonChecked(m_ids.derBinary);
    run->derHex = IsDlgButtonChecked(m_ids.derHex);
    // A ticked "PEM" is passed over for an algorithm without PEM keys. If it was the only tick, no
    // form is left and the test below reports that.
    run->pem = IsDlgButtonChecked(m_ids.pem) && run->profile.pemKeys;
    if (!run->derBinary && !run->derHex && !run->pem) {
        ShowError("At least one file type has to be selected for an file output (DER Binary or DER Hex or PEM)");
        return stop();
    }
    const std::string typed = GetDlgItemText(m_ids.keyFolder);
    run->folder = typed.empty() ? GetApplicationDirectory() : ResolvePath(typed);
    if (!CreateDirectoryTree(run->folder)) {
        ShowError("Can't create output directory");
        return stop();
    }
    AppendBackslash(run->folder);
    // Read last, so a refused run never takes the seed out of the edit.
    run->seed = ReadSeed(m_seedKind.get(), m_ids.seed);
    // Key generation offers no Cancel: the button stays disabled until the run ends.
    m_cancelAllowed = false;
    // The worker gets the finished request and touches the page only through calls posted to the
    // GUI thread.
    return StartWorker([run, page = this](CWorker& worker) {
        MarkRunning(worker, page, true);
        CWorkerRunReport report(worker);
        GenerateKeyFiles(*run, report);
        MarkRunning(worker, page, false);
    });
}

// The wait cursor belongs to the GUI thread, hence the Post. Each call with true needs a later one
// with false, which also puts the status back to "Ready".
void CPublicKeyPage::MarkRunning(const CWorker& worker, CPublicKeyPage* page, bool running)
{
    worker.Post([page, running] { page->SetWaitCursor(running); });
    if (!running)
        worker.SetStatusText("Ready");
}

// ---------------------------------------------------------------------------------------------------------------
// Key conversion and key information: small files, on the GUI thread.

void CPublicKeyPage::ConvertKeys()
{
    PublicKeyProfile profile;
    if (!BindProfile(m_ids.convert, profile))
        return;
    ITabHost* host = GetHost();
    // No list or no selection (-1) counts as the first format, "DER Binary".
    const int format = m_keyFormat ? std::max(m_keyFormat->GetSelection(), 0) : 0;
    host->SetStatusText("Converting " + profile.name + " keys...");
    CPageRunReport report(*this, *host, CancelEvent());
    // On the window's thread: an older key file that another program holds is refused at once, not waited for.
    const tessarin::sys::LockWaitScope noWait(nullptr, {}, false);
    std::vector<std::string> generated;
    bool failed = false;
    bool converted[2] = {false, false};

    // Public key first, then private key; a failure of the first does not keep the second from
    // being converted.
    for (int which = 0; which < 2; ++which) {
        const bool isPublic = which == 0;
        // An empty edit is no failure, only nothing to do. This test is needed because GetKeyPath
        // returns false for it as well.
        if (GetDlgItemText(isPublic ? m_ids.publicKey : m_ids.privateKey).empty())
            continue;
        std::string path;
        // The path is checked first, and ConvertKeyFile runs only with an existing file. The names
        // of the files it writes are collected in generated for the closing message.
        const bool ok = (isPublic ? GetPublicKeyPath(path, false) : GetPrivateKeyPath(path, false)) &&
                        ConvertKeyFile(profile, format, isPublic, path, generated, report);
        converted[which] = ok;
        failed = failed || !ok;
    }

    // One failed key decides the outcome even if the other was converted: the status tells of
    // errors and the success box with the file list is left out.
    if (failed) {
        host->SetStatusText("Errors during " + profile.name + " keys conversion");
    } else if (!converted[0] && !converted[1]) {
        host->SetStatusText("No key to convert");
        ShowError("Empty public and private keys... Nothing to convert");
    } else {
        host->SetStatusText(profile.name + " keys conversion success");
        std::string text;
        // Gives "Public Key ", "Private Key " or "Public Key and Private Key ", each ending in a
        // blank for the text that follows.
        if (converted[0])
            text += "Public Key ";
        if (converted[0] && converted[1])
            text += "and ";
        if (converted[1])
            text += "Private Key ";
        std::string list;
        for (const std::string& path : generated)
            list += (list.empty() ? "" : ",\r\n") + path;
        ShowMessage(text + "successfully converted.\r\nGenerated files:\r\n" + list, MessageKindInformation);
    }
}

void CPublicKeyPage::ShowKeysInfo()
{
    PublicKeyProfile profile;
    if (!BindProfile(m_ids.keysInfo, profile))
        return;
    const int encoding = m_keyFormat ? std::max(m_keyFormat->GetSelection(), 0) : 0;
    // Null for a key that is not given or cannot be opened. Only the empty edit passes silently; a
    // missing or unreadable file has been reported by then.
    auto open = [this](bool isPublic) -> ProviderPtr {
        std::string path;
        if (!(isPublic ? GetPublicKeyPath(path, false) : GetPrivateKeyPath(path, false)))
            return nullptr;
        ProviderPtr key = OpenInputFile(path);
        if (!key)
            ShowError(FileOpenErrorText(path, false));
        return key;
    };
    ProviderPtr publicKey = open(true);
    ProviderPtr privateKey = open(false);
    if (!publicKey && !privateKey) {
        ShowError("Empty public and private keys... Nothing to show");
        return;
    }
    // Zero-filled, so a first character other than 0 can only come from the engine and marks a
    // failure.
    char privateError[kErrorSize] = {};
    char publicError[kErrorSize] = {};
    std::string privateText, publicText;
    // Each key is read on its own, and one whose engine call is not set simply adds no text.
    if (privateKey && profile.engine.privateKeyInfo)
        privateText = profile.engine.privateKeyInfo(privateKey.get(), encoding, privateError, kErrorSize);
    if (publicKey && profile.engine.publicKeyInfo)
        publicText = profile.engine.publicKeyInfo(publicKey.get(), encoding, publicError, kErrorSize);
    // An error in either key stops the display, even if the other was read; the private key's
    // error is shown first and then hides the public one's.
    if (privateError[0]) {
        ShowError(std::string("Error Parsing Private Key\r\n") + privateError);
        return;
    }
    if (publicError[0]) {
        ShowError(std::string("Error Parsing Public Key\r\n") + publicError);
        return;
    }
    std::string text;
    if (!publicText.empty())
        text = "Public Key:\r\n" + publicText;
    // With both keys the public part comes first and a line break parts them.
    if (!privateText.empty())
        text += (text.empty() ? "" : "\r\n") + std::string("Private Key:\r\n") + privateText;
    CKeysInfoDialog::Show(GetWindow(), text);
}

// ---------------------------------------------------------------------------------------------------------------
// Encode, Decode, Sign and Verify

bool CPublicKeyPage::StartDataCommand(int commandId)
{
    // Has to come before CreateInputSource, which may open files and add a history entry.
    if (IsWorkerRunning())
        return false;
    ITabHost* host = GetHost();
    auto run = std::make_shared<KeyDataRequest>();
    // Ids other than encode, decode and sign become Verify, so callers may pass only the four
    // command ids, as OnCommand does.
    run->command = commandId == m_ids.encode   ? KeyCommand::Encode
                   : commandId == m_ids.decode ? KeyCommand::Decode
                   : commandId == m_ids.sign   ? KeyCommand::Sign
                                               : KeyCommand::Verify;
    const bool verify = run->command == KeyCommand::Verify;
    // Encoding and verifying take the public key, decoding and signing the private one.
    const bool publicKey = run->command == KeyCommand::Encode || verify;

    run->source = host->CreateInputSource();
    if (!run->source)
        return false;
    if (!run->source->GetErrorText().empty()) {
        ShowError(run->source->GetErrorText());
        return false;
    }
    if (!(publicKey ? GetPublicKeyPath(run->keyPath, true) : GetPrivateKeyPath(run->keyPath, true)))
        return false;
    const bool list = ITabHost::IsMultiFileType(run->source->GetInputType());
    if (!BindProfile(commandId, run->profile))
        return false;
    run->keyFormat = m_keyFormat ? std::max(m_keyFormat->GetSelection(), 0) : 0;
    // The PEM item can still be selected with an algorithm that has no PEM keys, so the request is
    // refused before an engine call sees the key.
    if (run->keyFormat == KeyEncoding_Pem && !run->profile.pemKeys) {
        ShowError("PEM Key not supported for selected algorithm");
        return false;
    }
    run->outputFormat = std::max(m_outputFormat->GetSelection(), 0);
    run->inputFormat = std::max(m_inputFormat->GetSelection(), 0);
    if (verify) {
        run->signatureSource = std::max(m_signatureSource->GetSelection(), 0);
        if (run->signatureSource == SignatureSource_HexBuffer && list) {
            // Every file would be checked against the same typed signature.
            ShowError("A \"Hex Buffer\" signature can only verify a single input.\r\nFor a folder or a list of "
                      "files choose a signature file form: each file's signature is read from FileName.ext" +
                      run->profile.signSuffix + ".");
            return false;
        }
        // For "Hex Buffer" this is the signature itself, for the file forms the text of the path
        // edit; signatureSource tells the job which.
        run->signatureText = GetDlgItemText(m_ids.signature);
    } else {
        // A file list has no single output file or buffer. Modes below OutputMode_NextToInput,
        // such as the Buffer answer given when no shown radio is ticked, are raised to it; this
        // relies on the order of the enum.
        run->mode = list && GetOutputMode() < OutputMode_NextToInput ? OutputMode_NextToInput : GetOutputMode();
        if (run->mode == OutputMode_SingleFolder && !GetOutputDirectory(run->outputFolder))
            return false;
        // The provider is passed so that the output can be compared with the input file.
        if (run->mode == OutputMode_File && !GetOutputFilePath(run->source->GetProvider(), run->outputFile))
            return false;
        // Only encoding takes a seed here, and it is read after the checks that can still refuse
        // the run.
        if (run->command == KeyCommand::Encode)
            run->seed = ReadSeed(m_encodingSeedKind.get(), m_ids.encodingSeed);
    }
    run->successBox = host->GetOptions() && host->GetOptions()->ShowMessageBoxOnSuccess != 0;
    // Cancel is offered for a folder or list of files; a single input runs to its end.
    m_cancelAllowed = list;
    // The id is copied out so that the worker reads no member of the page; the page pointer serves
    // only for posted calls.
    return StartWorker([run, page = this, resultId = m_ids.result](CWorker& worker) {
        MarkRunning(worker, page, true);
        CKeyWorkerReport report(worker, page, resultId);
        CKeyDataJob(*run, report).Run();
        // Released on the worker before the status returns to "Ready", so the input is not held
        // until the last owner of the request goes.
        run->source.reset();
        // Every run ends at "Ready", a canceled one too, after its "Operation Canceled".
        MarkRunning(worker, page, false);
    });
}
