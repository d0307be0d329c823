// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/CPublicKeyPage.h"

#include "app/CInputSource.h"
#include "app/COptions.h"
#include "app/tabs/keys/CKeysInfoDialog.h"
#include "app/tabs/keys/CSignatureResultsDialog.h"
#include "app/tabs/keys/PublicKeyFiles.h"
#include "app/tabs/shared/TabHelpers.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "framework/CWideStringBuffer.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "framework/ui/ShellDialogs.h"
#include "hashing/Base64Operations.h"
#include "platform/sys/TextCodec.h"
#include "platform/ui/FileDialogs.h"
#include "publickey/KeyConversions.h"
#include "resources/ResourceIds.h"
#include "resources/pages/RsaPageIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kErrorSize = 1024;

/** The items of the page's lists, in their order. */
const char* const kTypedKinds[] = {"Hex Buffer", "Ascii String", "Unicode String"};
const char* const kDataFormats[] = {"Binary", "Hex", "Base64", "Base64 URL"};
const char* const kKeyFormats[] = {"DER Binary", "DER Hex", "PEM"};
const char* const kSignatureSources[] = {"Binary File", "Hex File", "Base64 File", "Base64 URL File", "Hex Buffer"};
constexpr int kSignatureHexBuffer = 4;

template <std::size_t N>
void Fill(CComboBoxControl& combo, const char* const (&items)[N])
{
    for (const char* item : items)
        combo.AddString(item);
    combo.SetSelection(0);
}

std::string CommandStatus(int command, const PublicKeyPageIds& ids)
{
    if (command == ids.encode)
        return "Encoding...";
    if (command == ids.decode)
        return "Decoding...";
    if (command == ids.sign)
        return "Signing...";
    return "Verifying...";
}

/** The decoded plaintext as the result text shows it: hex, then ASCII or UTF-16 text when it reads as one. */
std::string DecodedResultText(const std::string& name, const std::uint8_t* bytes, std::size_t count)
{
    std::string text = name + " decoded result (hexa):\r\n" + BytesToHexText(bytes, count);
    const std::string_view view(reinterpret_cast<const char*>(bytes), count);
    if (view.find('\0') == std::string_view::npos) {
        text += "\r\n\r\n" + name + " decoded result (Ascii text):\r\n";
        text += view;
        return text;
    }
    const std::u16string units = tessarin::sys::Utf16LeBytesToString(view.substr(0, count & ~std::size_t(1)));
    if (units.find(u'\0') == std::u16string::npos) {
        text += "\r\n\r\n" + name + " decoded result (Unicode text):\r\n";
        text += tessarin::sys::Utf16ToUtf8(units);
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// What a command took from the page when it started: the worker reads nothing else of the page.

struct CPublicKeyPage::DataRun
{
    CPublicKeyPage* page = nullptr; // only inside worker.OnGui / worker.Post
    PublicKeyPageIds ids{};
    int command = 0;
    PublicKeyProfile profile;
    std::unique_ptr<CInputSource> source;
    bool list = false;
    OutputMode mode = OutputMode_Buffer;
    std::string outputFolder; // mode 3
    std::string outputFile;   // mode 1
    std::string keyPath;
    int keyFormat = 0;
    int outputFormat = 0;
    int inputFormat = 0;
    int signatureSource = 0;
    std::string signatureText;
    SecretBytes seed;
    bool successBox = true;
};

struct CPublicKeyPage::KeyRun
{
    CPublicKeyPage* page = nullptr; // only inside worker.OnGui / worker.Post
    PublicKeyProfile profile;
    bool derBinary = false, derHex = false, pem = false;
    std::string folder; // ends with '/'
    SecretBytes seed;
};

CPublicKeyPage::CPublicKeyPage(ITabHost* host, const PublicKeyPageIds& ids, std::string signaturePlaceholder)
    : CWorkingPage(host), m_ids(ids), m_placeholder(std::move(signaturePlaceholder))
{}

CPublicKeyPage::~CPublicKeyPage() = default;

// ---------------------------------------------------------------------------------------------------------------
// Controls

bool CPublicKeyPage::OnInitDialog()
{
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

    SetButtonIcon(m_ids.convert, IDI_CONVERT_TO_PEM, 16, 16);
    for (int id : {m_ids.derBinary, m_ids.derHex, m_ids.pem, m_ids.outputFile, m_ids.nextToInput})
        CheckDlgButton(id, true);
    SetDlgItemText(m_ids.keyFolder, GetApplicationDirectory());
    const std::pair<int, int> icons[] = {{m_ids.generate, IDI_GENERATE}, {m_ids.encode, IDI_ENCODE},
                                         {m_ids.decode, IDI_DECODE},     {m_ids.sign, IDI_SIGN},
                                         {m_ids.verify, IDI_VERIFY},     {m_ids.cancel, IDI_CANCEL},
                                         {m_ids.keysInfo, IDI_KEYS_INFO}};
    for (auto [id, icon] : icons)
        SetButtonIcon(id, icon, 16, 16);
    EnableDlgItem(m_ids.cancel, false);
    InstallEditSelectAll(*this, m_ids.result);
    InstallPathCompletion(*this, {m_ids.keyFolder, m_ids.publicKey, m_ids.privateKey, m_ids.output});

    // The file-list controls take the places of the single-input ones.
    QWidget* file = GetDlgItem(m_ids.outputFile);
    QWidget* buffer = GetDlgItem(m_ids.outputBuffer);
    if (file && buffer) {
        if (QWidget* label = GetDlgItem(m_ids.fileFormatLabel))
            label->move(file->pos());
        if (QWidget* next = GetDlgItem(m_ids.nextToInput))
            next->move(buffer->pos());
        if (QWidget* single = GetDlgItem(m_ids.singleFolder))
            single->move(buffer->x(), buffer->geometry().bottom() + 1 + 10);
    }
    OnInputTypeChanged(GetHost() ? GetHost()->GetInputType() : InputType_File);
    Layout();
    return true;
}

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

void CPublicKeyPage::OnSelectionChanged(QComboBox* combo, int index, std::intptr_t)
{
    if (!m_keyFormat || combo != m_keyFormat->GetWindow())
        return;
    const bool toDer = index == KeyEncoding_Pem;
    SetDlgItemText(m_ids.convertLabel, toDer ? "Convert Key from PEM to DER" : "Convert Key from DER to PEM");
    SetButtonIcon(m_ids.convert, toDer ? IDI_CONVERT_TO_DER : IDI_CONVERT_TO_PEM, 16, 16);
}

void CPublicKeyPage::OnInputTypeChanged(InputType type)
{
    if (!GetWindow() || !m_inputFormat)
        return;
    const bool files = IsFileType(type);
    ShowDlgItem(m_ids.inputFormatLabel, files);
    ShowDlgItem(m_ids.inputFormat, files);
    SetFileListLayout(ITabHost::IsMultiFileType(type));
}

void CPublicKeyPage::SetFileListLayout(bool on)
{
    if (on == m_fileListLayout)
        return;
    m_fileListLayout = on;
    QWidget* output = GetDlgItem(m_ids.output);
    QWidget* browse = GetDlgItem(m_ids.outputBrowse);
    QWidget* anchor = GetDlgItem(on ? m_ids.singleFolder : m_ids.outputFormat);
    for (int id : {m_ids.outputFile, m_ids.outputBuffer, m_ids.result})
        ShowDlgItem(id, !on);
    for (int id : {m_ids.fileFormatLabel, m_ids.nextToInput, m_ids.singleFolder})
        ShowDlgItem(id, on);
    if (output && browse && anchor) {
        const int right = output->geometry().right();
        const int left = anchor->geometry().right() + 1 + 5;
        output->setGeometry(left, anchor->y(), std::max(right - left + 1, 20), anchor->height());
        browse->move(output->geometry().right() + 1 + 5, anchor->y());
    }
    if (on) {
        SetDlgItemText(m_ids.signature, m_placeholder);
    } else if (GetDlgItemText(m_ids.signature) == m_placeholder) {
        SetDlgItemText(m_ids.signature, "");
    }
    EnableDlgItem(m_ids.signature, !on);
    EnableDlgItem(m_ids.signatureBrowse, !on);
    Layout();
}

void CPublicKeyPage::OnSize(int, QSize)
{
    Layout();
}

void CPublicKeyPage::Layout()
{
    QWidget* page = GetWindow();
    if (!page)
        return;
    const int width = page->width();
    auto item = [this](int id) { return id ? GetDlgItem(id) : nullptr; };
    // Groups keep their left margin on both sides; the Output group ends 5 pixels above the page's bottom.
    int groupRight = width;
    for (int id : {m_ids.keyGenerationGroup, m_ids.operationsGroup, m_ids.outputGroup}) {
        if (QWidget* group = item(id)) {
            const int x = group->x();
            group->resize(std::max(width - 2 * x, 50), group->height());
            groupRight = group->geometry().right();
        }
    }
    if (QWidget* group = item(m_ids.outputGroup))
        group->resize(group->width(), std::max(page->height() - 5 - group->y(), 40));

    // The command column keeps its distance to the groups' right edge; the "..." buttons and the edits follow.
    QWidget* encode = item(m_ids.encode);
    QWidget* generate = item(m_ids.generate);
    if (!encode || !generate)
        return;
    const int column = groupRight - 5 - encode->width() + 1;
    for (int id : {m_ids.generate, m_ids.encode, m_ids.decode, m_ids.sign, m_ids.verify, m_ids.cancel})
        if (QWidget* button = item(id))
            button->move(column, button->y());
    auto anchorRight = [&](int buttonId, int editId, int rightEdge) {
        QWidget* button = item(buttonId);
        QWidget* edit = item(editId);
        int editRight = rightEdge;
        if (button) {
            button->move(rightEdge - button->width() + 1, button->y());
            editRight = button->x() - 5 - 1;
        }
        if (edit)
            edit->resize(std::max(editRight - edit->x() + 1, 20), edit->height());
    };
    const int beforeColumn = column - 5 - 1;
    anchorRight(m_ids.keyFolderBrowse, m_ids.keyFolder, beforeColumn);
    anchorRight(0, m_ids.seed, beforeColumn);
    anchorRight(m_ids.publicKeyBrowse, m_ids.publicKey, beforeColumn);
    anchorRight(m_ids.privateKeyBrowse, m_ids.privateKey, beforeColumn);
    anchorRight(m_ids.signatureBrowse, m_ids.signature, beforeColumn);
    anchorRight(0, m_ids.encodingSeed, beforeColumn);
    if (QWidget* keysInfo = item(m_ids.keysInfo)) {
        keysInfo->move(beforeColumn - keysInfo->width() + 1, keysInfo->y());
        if (QWidget* convert = item(m_ids.convert))
            convert->move(keysInfo->x() - 2 - convert->width(), convert->y());
    }
    if (QWidget* output = item(m_ids.outputGroup)) {
        const int inside = output->geometry().right() - 5;
        anchorRight(m_ids.outputBrowse, m_ids.output, inside);
        if (QWidget* result = item(m_ids.result))
            result->setGeometry(result->x(), result->y(), std::max(inside - result->x() + 1, 20),
                                std::max(output->geometry().bottom() - 5 - result->y() + 1, 20));
    }
}

void CPublicKeyPage::SetCommandsEnabled(bool enabled)
{
    for (int id : {m_ids.generate, m_ids.encode, m_ids.decode, m_ids.sign, m_ids.verify})
        EnableDlgItem(id, enabled);
    EnableDlgItem(m_ids.cancel, !enabled && m_cancelAllowed);
}

void CPublicKeyPage::OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos)
{
    if (paths.empty() || !GetWindow())
        return;
    QWidget* target = GetWindow()->childAt(pos);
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
        std::string folder = path;
        if (FileExists(path) && !GetDirectoryPart(path, folder))
            folder = path;
        SetDlgItemText(m_ids.keyFolder, folder);
    } else if (on(m_ids.signature)) {
        SetDlgItemText(m_ids.signature, path);
        if (m_signatureSource && m_signatureSource->GetSelection() == kSignatureHexBuffer)
            m_signatureSource->SetSelection(0);
    }
}

void CPublicKeyPage::OnCommand(int id, int code)
{
    if (m_keyFormat && m_keyFormat->OnCommand(id, code))
        return;
    if (code != tessarin::ui::BN_CLICKED)
        return;
    if (id == m_ids.keyFolderBrowse || (id == m_ids.outputBrowse && m_fileListLayout)) {
        CFolderBrowser browser;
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
        const QWidget* radio = GetDlgItem(id);
        return radio && !radio->isHidden() && IsDlgButtonChecked(id);
    };
    if (ticked(m_ids.singleFolder))
        return OutputMode_SingleFolder;
    if (ticked(m_ids.nextToInput))
        return OutputMode_NextToInput;
    if (ticked(m_ids.outputFile))
        return OutputMode_File;
    return OutputMode_Buffer;
}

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
    if (input && input->IsSameFileName(path.c_str())) {
        ShowError("Output file can't be the same as input file");
        return false;
    }
    return true;
}

SecretBytes CPublicKeyPage::ReadSeed(CComboBoxControl* kind, int editId) const
{
    if (!kind)
        return SecretBytes();
    // The typed text is as secret as the bytes made of it.
    std::string text = GetDlgItemText(editId);
    SecretBytes seed(TypedTextToBytes(kind->GetSelection(), text));
    explicit_bzero(text.data(), text.size());
    return seed;
}

// ---------------------------------------------------------------------------------------------------------------
// Key generation: read on the GUI thread, run on the page's worker (a large modulus takes seconds).

bool CPublicKeyPage::GenerateKeys()
{
    auto run = std::make_shared<KeyRun>();
    auto stop = [this] {
        GetHost()->SetStatusText("Ready");
        return false;
    };
    if (!BindProfile(m_ids.generate, run->profile))
        return stop();
    run->derBinary = IsDlgButtonChecked(m_ids.derBinary);
    run->derHex = IsDlgButtonChecked(m_ids.derHex);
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
    run->seed = ReadSeed(m_seedKind.get(), m_ids.seed);
    run->page = this;
    m_cancelAllowed = false;
    return StartWorker([run](CWorker& worker) {
        MarkRunning(worker, run->page, true);
        RunGenerate(worker, *run);
        MarkRunning(worker, run->page, false);
    });
}

void CPublicKeyPage::MarkRunning(const CWorker& worker, CPublicKeyPage* page, bool running)
{
    worker.Post([page, running] { page->SetWaitCursor(running); });
    if (!running)
        worker.SetStatusText("Ready");
}

void CPublicKeyPage::RunGenerate(const CWorker& worker, KeyRun& run)
{
    const PublicKeyProfile& profile = run.profile;
    worker.SetStatusText("Generating " + profile.name + " keys. Please Wait...");

    const KeyFileSet files = ChooseKeyFileNames(run.folder, profile.keyFileTag, tessarin::sys::GetLocalTime(),
                                                {run.derBinary, run.derHex, run.pem});
    std::vector<std::string> written;
    char error[kErrorSize] = {};
    bool ok = false;
    bool opened = true;

    // Opens a key file of the set: never over an existing file, private keys for the owner alone.
    auto create = [&](const std::string& path, bool secret) -> ProviderPtr {
        ProviderPtr file = CreateKeyFile(path, secret);
        if (!file) {
            worker.ShowMessage(FileOpenErrorText(path, true), MessageKindError);
            opened = false;
        }
        return file;
    };
    auto generate = [&](IDataProvider* privateKey, IDataProvider* publicKey, int asHex) {
        return profile.engine.generate &&
               profile.engine.generate(run.seed.data(), static_cast<std::uint32_t>(run.seed.size()), privateKey,
                                       publicKey, asHex, error, kErrorSize) == 1;
    };
    // PEM from the DER keys: both are attempted, either failure fails the whole.
    auto toPem = [&](IDataProvider* privateDer, IDataProvider* publicDer, int derIsHex) {
        ProviderPtr publicPem = create(files.publicPem, false);
        ProviderPtr privatePem = publicPem ? create(files.privatePem, true) : nullptr;
        if (!privatePem)
            return false;
        written.push_back(files.publicPem);
        written.push_back(files.privatePem);
        const bool privateOk =
            profile.engine.privateDerToPem &&
            profile.engine.privateDerToPem(privateDer, derIsHex, privatePem.get(), error, kErrorSize) == 1;
        const bool publicOk =
            profile.engine.publicDerToPem &&
            profile.engine.publicDerToPem(publicDer, derIsHex, publicPem.get(), error, kErrorSize) == 1;
        return privateOk && publicOk;
    };

    if (!run.derBinary && !run.derHex) {
        ProviderPtr privateDer = NewMemoryProvider();
        ProviderPtr publicDer = NewMemoryProvider();
        ok = privateDer && publicDer && generate(privateDer.get(), publicDer.get(), 0) &&
             toPem(privateDer.get(), publicDer.get(), 0);
        WipeMemoryProvider(privateDer.get());
    } else {
        const bool binary = run.derBinary;
        const std::string& publicPath = binary ? files.publicBin : files.publicHex;
        const std::string& privatePath = binary ? files.privateBin : files.privateHex;
        ProviderPtr publicKey = create(publicPath, false);
        ProviderPtr privateKey = publicKey ? create(privatePath, true) : nullptr;
        if (privateKey) {
            written.push_back(publicPath);
            written.push_back(privatePath);
            ok = generate(privateKey.get(), publicKey.get(), binary ? 0 : 1);
            if (ok && binary && run.derHex) {
                // The hex copies of the .bin files, public first.
                const std::pair<IDataProvider*, std::pair<const std::string*, bool>> copies[] = {
                    {publicKey.get(), {&files.publicHex, false}}, {privateKey.get(), {&files.privateHex, true}}};
                for (const auto& [source, target] : copies) {
                    ProviderPtr hex = CreateKeyFile(*target.first, target.second);
                    if (!hex) {
                        worker.ShowMessage("Error opening " + *target.first, MessageKindError);
                        ok = false;
                        opened = false;
                        break;
                    }
                    written.push_back(*target.first);
                    if (!source->ToHexAnsi(0, source->GetSize(), hex.get(), 0, nullptr)) {
                        std::snprintf(error, sizeof error, "Error writing %s", target.first->c_str());
                        ok = false;
                        break;
                    }
                }
            }
            if (ok && run.pem)
                ok = toPem(privateKey.get(), publicKey.get(), binary ? 0 : 1);
        }
    }

    if (ok) {
        worker.SetStatusText(profile.name + " keys Generation Completed");
        if (worker.ShowMessage("Key generation successfully completed\r\nDo you want to open the output directory ?",
                               MessageKindQuestion) == tessarin::ui::IDYES)
            OpenFolderAndSelectFiles(run.folder, written);
    } else if (opened) {
        worker.SetStatusText(profile.name + " keys Generation Failure");
        worker.ShowMessage(EngineErrorText(profile.name + " keys Generation Failure", error), MessageKindError);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Key conversion and key information: small files, on the GUI thread.

void CPublicKeyPage::ConvertKeys()
{
    PublicKeyProfile profile;
    if (!BindProfile(m_ids.convert, profile))
        return;
    ITabHost* host = GetHost();
    const int format = m_keyFormat ? std::max(m_keyFormat->GetSelection(), 0) : 0;
    host->SetStatusText("Converting " + profile.name + " keys...");
    std::string list;
    bool failed = false;
    bool converted[2] = {false, false};

    for (int which = 0; which < 2; ++which) {
        const bool isPublic = which == 0;
        const int edit = isPublic ? m_ids.publicKey : m_ids.privateKey;
        if (GetDlgItemText(edit).empty())
            continue;
        std::string path;
        if (!(isPublic ? GetPublicKeyPath(path, false) : GetPrivateKeyPath(path, false))) {
            failed = true;
            continue;
        }
        ProviderPtr key = OpenInputFile(path);
        if (!key) {
            ShowError(FileOpenErrorText(path, false));
            failed = true;
            continue;
        }
        const std::string kind = profile.name + (isPublic ? " PublicKey " : " PrivateKey ");
        const std::string base = PathWithoutExtension(path);
        // One output: never replaced without asking; private keys for the owner alone.
        auto convertInto = [&](const std::string& output, auto&& convert, const std::string& message) {
            if (FileExists(output) && ShowMessage("File " + output + " already exists.\r\nDo you want to replace it ?",
                                                  MessageKindQuestion) != tessarin::ui::IDYES)
                return false;
            ProviderPtr file = CreateOutputFile(output, !isPublic);
            if (!file) {
                ShowError(FileOpenErrorText(output, true));
                return false;
            }
            char error[kErrorSize] = {};
            if (!convert(file.get(), error)) {
                ShowError(EngineErrorText(message, error));
                return false;
            }
            list += (list.empty() ? "" : ",\r\n") + output;
            return true;
        };
        bool ok = true;
        if (format == KeyEncoding_Pem) {
            const auto& fn = isPublic ? profile.engine.publicPemToDer : profile.engine.privatePemToDer;
            const std::string message = kind + "PEM To DER conversion error";
            std::string output = base + "_DER.bin";
            for (int asHex = 0; asHex < 2; ++asHex) {
                if (asHex)
                    ReplaceFileExtension("hex", output);
                ok = convertInto(
                         output,
                         [&](IDataProvider* out, char* error) {
                             return fn && fn(key.get(), out, asHex, error, kErrorSize) == 1;
                         },
                         message) &&
                     ok;
            }
        } else {
            const auto& fn = isPublic ? profile.engine.publicDerToPem : profile.engine.privateDerToPem;
            ok = convertInto(
                base + "_PEM.txt",
                [&](IDataProvider* out, char* error) {
                    return fn && fn(key.get(), format == KeyEncoding_DerHex ? 1 : 0, out, error, kErrorSize) == 1;
                },
                kind + "DER To PEM conversion error");
        }
        converted[which] = ok;
        failed = failed || !ok;
    }

    if (failed) {
        host->SetStatusText("Errors during " + profile.name + " keys conversion");
    } else if (!converted[0] && !converted[1]) {
        host->SetStatusText("No key to convert");
        ShowError("Empty public and private keys... Nothing to convert");
    } else {
        host->SetStatusText(profile.name + " keys conversion success");
        std::string text;
        if (converted[0])
            text += "Public Key ";
        if (converted[0] && converted[1])
            text += "and ";
        if (converted[1])
            text += "Private Key ";
        ShowMessage(text + "successfully converted.\r\nGenerated files:\r\n" + list, MessageKindInformation);
    }
}

void CPublicKeyPage::ShowKeysInfo()
{
    PublicKeyProfile profile;
    if (!BindProfile(m_ids.keysInfo, profile))
        return;
    const int encoding = m_keyFormat ? std::max(m_keyFormat->GetSelection(), 0) : 0;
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
    char privateError[kErrorSize] = {};
    char publicError[kErrorSize] = {};
    std::string privateText, publicText;
    if (privateKey && profile.engine.privateKeyInfo)
        privateText = profile.engine.privateKeyInfo(privateKey.get(), encoding, privateError, kErrorSize);
    if (publicKey && profile.engine.publicKeyInfo)
        publicText = profile.engine.publicKeyInfo(publicKey.get(), encoding, publicError, kErrorSize);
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
    if (!privateText.empty())
        text += (text.empty() ? "" : "\r\n") + std::string("Private Key:\r\n") + privateText;
    CKeysInfoDialog::Show(GetWindow(), text);
}

// ---------------------------------------------------------------------------------------------------------------
// Encode, Decode, Sign and Verify

bool CPublicKeyPage::StartDataCommand(int commandId)
{
    if (IsWorkerRunning())
        return false;
    ITabHost* host = GetHost();
    auto run = std::make_shared<DataRun>();
    run->command = commandId;
    const bool verify = commandId == m_ids.verify;
    const bool publicKey = commandId == m_ids.encode || verify;

    run->source = host->CreateInputSource();
    if (!run->source)
        return false;
    if (!run->source->GetErrorText().empty()) {
        ShowError(run->source->GetErrorText());
        return false;
    }
    if (!(publicKey ? GetPublicKeyPath(run->keyPath, true) : GetPrivateKeyPath(run->keyPath, true)))
        return false;
    run->list = ITabHost::IsMultiFileType(run->source->GetInputType());
    if (!BindProfile(commandId, run->profile))
        return false;
    run->keyFormat = m_keyFormat ? std::max(m_keyFormat->GetSelection(), 0) : 0;
    if (run->keyFormat == KeyEncoding_Pem && !run->profile.pemKeys) {
        ShowError("PEM Key not supported for selected algorithm");
        return false;
    }
    run->outputFormat = std::max(m_outputFormat->GetSelection(), 0);
    run->inputFormat = std::max(m_inputFormat->GetSelection(), 0);
    if (verify) {
        run->signatureSource = std::max(m_signatureSource->GetSelection(), 0);
        if (run->signatureSource == kSignatureHexBuffer && run->list) {
            // Every file would be checked against the same typed signature.
            ShowError("A \"Hex Buffer\" signature can only verify a single input.\r\nFor a folder or a list of "
                      "files choose a signature file form: each file's signature is read from FileName.ext" +
                      run->profile.signSuffix + ".");
            return false;
        }
        run->signatureText = GetDlgItemText(m_ids.signature);
    } else {
        run->mode = run->list && GetOutputMode() < OutputMode_NextToInput ? OutputMode_NextToInput : GetOutputMode();
        if (run->mode == OutputMode_SingleFolder && !GetOutputDirectory(run->outputFolder))
            return false;
        if (run->mode == OutputMode_File && !GetOutputFilePath(run->source->GetProvider(), run->outputFile))
            return false;
        if (commandId == m_ids.encode)
            run->seed = ReadSeed(m_encodingSeedKind.get(), m_ids.encodingSeed);
    }
    run->successBox = host->GetOptions() && host->GetOptions()->ShowMessageBoxOnSuccess != 0;
    run->page = this;
    run->ids = m_ids;
    m_cancelAllowed = run->list;
    return StartWorker([run](CWorker& worker) {
        MarkRunning(worker, run->page, true);
        if (run->command == run->ids.verify)
            RunVerify(worker, *run);
        else
            RunData(worker, *run);
        run->source.reset();
        MarkRunning(worker, run->page, false);
    });
}

namespace {

/** A file provider's path; empty for memory inputs. */
std::string SourcePath(IDataProvider* source)
{
    if (!source || source->GetClassCode() != 11)
        return {};
    char path[4096] = {};
    static_cast<CFileDataProvider*>(source)->GetFinalPathName(path, sizeof path);
    return path;
}

/** One line of the error list: "name:" (when there is a name), the text and a line end. */
void AppendItemError(CWideStringBuffer& errors, const std::string& shortName, const std::string& text)
{
    errors.Append((shortName.empty() ? "" : shortName + ":") + text + "\r\n");
}

/** One input item as the data commands see it. */
struct Item
{
    ProviderPtr owned; // a list's file
    IDataProvider* data = nullptr;
    std::uint64_t start = 0, size = 0;
    std::string path, shortName, folder;
};

} // namespace

/**
 * Runs the steps that Encode, Decode, Sign and Verify share: the file list, then per item the cancel test, the
 * item's data decoded by the input format and the progress, and at the end the status and the error list;
 * perItem does the command's own part. Returns false when the run ended before the items.
 */
static bool ForEachItem(const CWorker& worker, CInputSource& source, bool list, int inputFormat,
                        CWideStringBuffer& errors, const std::function<void(Item&)>& perItem)
{
    std::size_t count = 1;
    if (list) {
        worker.SetStatusText("Generating files list...");
        int stopped = 0;
        const int found = source.BuildFileList(&worker.CancelEvent(), stopped);
        if (stopped) {
            worker.SetStatusText("Operation Canceled");
            return false;
        }
        if (!found) {
            const bool folder = source.GetInputType() == InputType_Folder;
            const char* text = folder ? "No file found. Check folder filters" : "Empty file list";
            worker.ShowMessage(text, MessageKindError);
            worker.SetStatusText(folder ? "No files found. Check folder filters" : "Empty file list");
            return false;
        }
        count = source.GetItemCount();
    } else if (!source.GetProvider()) {
        return false;
    }
    worker.SetProgress(0);
    const bool decodeInput = IsFileType(source.GetInputType()) && inputFormat != 0;
    for (std::size_t index = 0; index < count; ++index) {
        if (worker.IsCancelRequested()) {
            worker.SetStatusText("Operation Canceled");
            break;
        }
        Item item;
        bool usable = true;
        if (list) {
            item.owned.reset(source.OpenNextFile());
            if (!item.owned) {
                errors.Append(source.GetErrorText());
                usable = false;
            } else {
                item.data = item.owned.get();
                item.size = item.data->GetSize();
                item.path = SourcePath(item.data);
                item.shortName = std::string(GetFileNamePart(item.path));
            }
        } else {
            item.data = source.GetProvider();
            if (source.GetInputType() == InputType_Custom) {
                item.start = source.GetOffset();
                item.size = source.GetLength();
            } else {
                item.size = item.data->GetSize();
            }
            item.path = SourcePath(item.data);
            item.shortName = std::string(GetFileNamePart(item.path));
        }
        ProviderPtr decoded;
        if (usable) {
            if (!GetDirectoryPart(item.path, item.folder))
                item.folder = GetApplicationDirectory();
            if (!item.shortName.empty())
                worker.SetStatusText("Processing " + item.shortName + "...");
            if (decodeInput) {
                std::string error;
                decoded = DecodeInputData(item.data, item.start, item.size, inputFormat, error);
                if (!decoded) {
                    AppendItemError(errors, item.shortName, error);
                    usable = false;
                } else {
                    item.data = decoded.get();
                    item.start = 0;
                    item.size = decoded->GetSize();
                }
            }
        }
        if (usable)
            perItem(item);
        if (count > 1)
            worker.SetProgress(static_cast<int>(index * 100 / count));
    }
    if (!worker.IsCancelRequested()) {
        worker.SetProgress(100);
        worker.SetStatusText("Operation Completed");
    }
    if (errors.Count()) {
        errors.PrependErrorHeader();
        worker.ShowMessage(errors.Text(), MessageKindError);
    }
    return true;
}

/** The key of a run: the key file, or its DER form in memory for a PEM key; null after the message. */
static ProviderPtr OpenRunKey(const CWorker& worker, const std::string& path, int keyFormat,
                              const PublicKeyEngine::PemToDerFn& pemToDer, const std::string& message, int& keyIsHex)
{
    keyIsHex = keyFormat == KeyEncoding_DerHex ? 1 : 0;
    ProviderPtr key = OpenInputFile(path);
    if (!key) {
        worker.ShowMessage(FileOpenErrorText(path, false), MessageKindError);
        return nullptr;
    }
    if (keyFormat != KeyEncoding_Pem)
        return key;
    ProviderPtr der = NewMemoryProvider();
    char error[kErrorSize] = {};
    if (!der || !pemToDer || pemToDer(key.get(), der.get(), 0, error, kErrorSize) != 1) {
        WipeMemoryProvider(der.get());
        worker.ShowMessage(EngineErrorText(message, error), MessageKindError);
        return nullptr;
    }
    keyIsHex = 0;
    return der;
}

void CPublicKeyPage::RunData(const CWorker& worker, DataRun& run)
{
    const PublicKeyProfile& profile = run.profile;
    const PublicKeyEngine& engine = profile.engine;
    const bool encode = run.command == run.ids.encode;
    const bool decode = run.command == run.ids.decode;
    worker.SetStatusText(CommandStatus(run.command, run.ids));

    int keyIsHex = 0;
    const bool publicKey = encode;
    ProviderPtr key = OpenRunKey(
        worker, run.keyPath, run.keyFormat, publicKey ? engine.publicPemToDer : engine.privatePemToDer,
        profile.name + (publicKey ? " PublicKey" : " PrivateKey") + " PEM To DER conversion error", keyIsHex);
    if (!key)
        return;
    const std::string& suffix = encode ? profile.encodeSuffix : decode ? profile.decodeSuffix : profile.signSuffix;

    CWideStringBuffer errors;
    std::vector<std::string> generated;
    // The engine call of the command into output (hex text when asHex).
    auto call = [&](Item& item, IDataProvider* output, int asHex, char* error) {
        if (encode)
            return engine.encrypt &&
                   engine.encrypt(key.get(), keyIsHex, run.seed.data(), static_cast<std::uint32_t>(run.seed.size()),
                                  item.data, item.start, item.size, output, asHex, error, kErrorSize) == 1;
        const auto& fn = decode ? engine.decrypt : engine.sign;
        return fn && fn(key.get(), keyIsHex, item.data, item.start, item.size, output, asHex, error, kErrorSize) == 1;
    };

    const bool ran = ForEachItem(worker, *run.source, run.list, run.inputFormat, errors, [&](Item& item) {
        char error[kErrorSize] = {};
        bool ok = false;
        if (run.mode == OutputMode_Buffer) {
            ProviderPtr memory = NewMemoryProvider();
            ok = memory && call(item, memory.get(), encode ? 1 : 0, error);
            if (ok) {
                auto* buffer = static_cast<CExpandableBufferDataProvider*>(memory.get());
                const std::uint8_t* bytes = buffer->GetBuffer();
                const std::size_t size = static_cast<std::size_t>(buffer->GetSize());
                std::string text;
                if (encode)
                    text.assign(reinterpret_cast<const char*>(bytes), size);
                else if (decode)
                    text = DecodedResultText(profile.name, bytes, size);
                else
                    text = BytesToHexText(bytes, size);
                worker.Post([page = run.page, id = run.ids.result, text] { page->SetDlgItemText(id, text); });
            }
            if (decode)
                WipeMemoryProvider(memory.get());
        } else {
            const std::string path =
                run.mode == OutputMode_File
                    ? run.outputFile
                    : (run.mode == OutputMode_SingleFolder ? run.outputFolder : item.folder) + item.shortName + suffix;
            // Decrypted data is for the owner alone.
            ProviderPtr file = CreateOutputFile(path, decode);
            if (!file) {
                errors.Append("Error opening file " + path + " for writing\r\n");
                return;
            }
            generated.push_back(path);
            if (run.outputFormat >= 2) {
                ProviderPtr memory = NewMemoryProvider();
                ok = memory && call(item, memory.get(), 0, error) &&
                     EncodeBase64(memory.get(), 0, memory->GetSize(), file.get(), run.outputFormat == 3 ? 1 : 0, error,
                                  kErrorSize) == 1;
                if (decode)
                    WipeMemoryProvider(memory.get());
            } else {
                ok = call(item, file.get(), run.outputFormat, error);
            }
        }
        if (!ok && error[0])
            AppendItemError(errors, item.shortName, error);
    });
    WipeMemoryProvider(key.get());
    if (!ran)
        return;

    if (run.mode == OutputMode_SingleFolder) {
        if (!generated.empty() &&
            worker.ShowMessage("Operation completed\r\nDo you want to open the output directory ?",
                               MessageKindQuestion) == tessarin::ui::IDYES)
            OpenFolderAndSelectFiles(run.outputFolder, generated);
    } else if (!errors.Count() && run.successBox) {
        worker.ShowMessage("Operation Completed", MessageKindInformation);
    }
}

void CPublicKeyPage::RunVerify(const CWorker& worker, DataRun& run)
{
    const PublicKeyProfile& profile = run.profile;
    worker.SetStatusText("Verifying...");
    int keyIsHex = 0;
    ProviderPtr key = OpenRunKey(worker, run.keyPath, run.keyFormat, profile.engine.publicPemToDer,
                                 profile.name + " PublicKey PEM To DER conversion error", keyIsHex);
    if (!key)
        return;

    CWideStringBuffer errors;
    std::vector<SignatureResultEntry> entries;
    const bool ran = ForEachItem(worker, *run.source, run.list, run.inputFormat, errors, [&](Item& item) {
        ProviderPtr signature;
        int signatureIsHex = 0;
        if (run.signatureSource == kSignatureHexBuffer) {
            const std::vector<std::uint8_t> bytes = HexTextToBytes(run.signatureText);
            signature = NewMemoryProvider();
            if (!signature || !static_cast<CExpandableBufferDataProvider*>(signature.get())
                                   ->SetBufferCopy(bytes.data(), bytes.size())) {
                errors.Append("Error reteiving signature hex buffer\r\n");
                return;
            }
            signature->Open();
        } else {
            const std::string path = run.list ? item.path + profile.signSuffix : ResolvePath(run.signatureText);
            if (!FileExists(path)) {
                errors.Append("Signature file " + path + " doesn't exists !\r\n");
                return;
            }
            ProviderPtr file = OpenInputFile(path);
            if (!file) {
                errors.Append("Error opening signature file " + path + "\r\n");
                return;
            }
            if (run.signatureSource >= 2) {
                std::string error;
                signature = DecodeInputData(file.get(), 0, file->GetSize(), run.signatureSource, error);
                if (!signature) {
                    AppendItemError(errors, item.shortName, error);
                    return;
                }
            } else {
                signatureIsHex = run.signatureSource == 1 ? 1 : 0;
                signature = std::move(file);
            }
        }
        char error[kErrorSize] = {};
        const int result =
            profile.engine.verify && profile.engine.verify(key.get(), keyIsHex, item.data, item.start, item.size,
                                                           signature.get(), signatureIsHex, error, kErrorSize) == 1;
        if (!result && error[0])
            AppendItemError(errors, item.shortName, error);
        entries.push_back({item.shortName, result});
    });
    WipeMemoryProvider(key.get());
    if (!ran)
        return;

    if (entries.size() == 1) {
        const SignatureResultEntry& entry = entries.front();
        const std::string forName = entry.name.empty() ? "" : "for " + entry.name;
        if (entry.result)
            worker.ShowMessage("Verification success " + forName, MessageKindInformation);
        else
            worker.ShowMessage("Verification failure " + forName, MessageKindError);
    } else if (entries.size() > 1) {
        worker.OnGui([&] {
            CSignatureResultsDialog::Show(run.page->GetWindow(), profile.resultsTitle, std::move(entries),
                                          profile.resultsIconId);
        });
    }
}
