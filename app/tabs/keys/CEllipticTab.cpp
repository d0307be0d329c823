// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/CEllipticTab.h"

#include "app/ITabHost.h"
#include "app/tabs/shared/TabHelpers.h"
#include "publickey/EllipticCurveOidTable.h"
#include "publickey/KeyConversions.h"
#include "resources/ResourceIds.h"
#include "resources/pages/EllipticPageIds.h"

#include <QComboBox>

#include <algorithm>

namespace {

// Hands the shared key page the ids of this page's controls, so that its layout, enabling and
// command code works on them. The 0 for keyLength means no such control; Layout of the base page
// turns an id of 0 into a null widget.
constexpr PublicKeyPageIds kEllipticIds{
    .keyGenerationGroup = IDC_EC_KEYGEN_GROUP,
    .operationsGroup = IDC_EC_OPERATIONS_GROUP,
    .outputGroup = IDC_EC_OUTPUT_GROUP,
    .keyLength = 0,
    .seedKind = IDC_EC_SEED_KIND,
    .seed = IDC_EC_SEED,
    .generate = IDC_EC_GENERATE,
    .keyFolder = IDC_EC_KEY_FOLDER,
    .keyFolderBrowse = IDC_EC_KEY_FOLDER_BROWSE,
    .derBinary = IDC_EC_FORM_DER_BIN,
    .derHex = IDC_EC_FORM_DER_HEX,
    .pem = IDC_EC_FORM_PEM,
    .publicKey = IDC_EC_PUBLIC_KEY,
    .publicKeyBrowse = IDC_EC_PUBLIC_KEY_BROWSE,
    .privateKey = IDC_EC_PRIVATE_KEY,
    .privateKeyBrowse = IDC_EC_PRIVATE_KEY_BROWSE,
    .keyFormat = IDC_EC_KEY_FORMAT,
    .convertLabel = IDC_EC_CONVERT_LABEL,
    .convert = IDC_EC_CONVERT,
    .keysInfo = IDC_EC_KEYS_INFO,
    .signatureSource = IDC_EC_SIGNATURE_SOURCE,
    .signature = IDC_EC_SIGNATURE,
    .signatureBrowse = IDC_EC_SIGNATURE_BROWSE,
    .encodingSeedKind = IDC_EC_ENCODING_SEED_KIND,
    .encodingSeed = IDC_EC_ENCODING_SEED,
    .inputFormatLabel = IDC_EC_INPUT_FORMAT_LABEL,
    .inputFormat = IDC_EC_INPUT_FORMAT,
    .sign = IDC_EC_SIGN,
    .verify = IDC_EC_VERIFY,
    .encode = IDC_EC_ENCODE,
    .decode = IDC_EC_DECODE,
    .cancel = IDC_EC_CANCEL,
    .outputFile = IDC_EC_OUTPUT_FILE,
    .outputBuffer = IDC_EC_OUTPUT_BUFFER,
    .outputFormat = IDC_EC_OUTPUT_FORMAT,
    .output = IDC_EC_OUTPUT_PATH,
    .outputBrowse = IDC_EC_OUTPUT_PATH_BROWSE,
    .result = IDC_EC_RESULT,
    .fileFormatLabel = IDC_EC_FILE_FORMAT_LABEL,
    .nextToInput = IDC_EC_OUTPUT_BESIDE_INPUT,
    .singleFolder = IDC_EC_OUTPUT_SINGLE_FOLDER,
};

// The order is the contract: the row's index goes through MapComboIndexToEcAlgorithmId, so a moved
// or inserted item needs the same change there.
const char* const kAlgorithmItems[] = {"ECIES-SHA1 (Encode/Decode)", "ECDSA-SHA1 (Sign/Verify)",
                                       "ECGDSA-SHA1 (Sign/Verify)", "ECNR-SHA1 (Sign/Verify)", "ed25519 (Sign/Verify)"};
// GetSelection stores the row's index directly as the field and OnFieldChanged compares it with
// EcField_GF2n, so the order has to follow the EcField values.
const char* const kFieldItems[] = {"GF(p)", "GF(2n)"};

} // namespace

// The output group sits inside the operations group on this page, so the base layout stretches the
// operations group to the page's bottom and fits the output into it. The last text is what the
// signature edit shows while the input is a file list.
CEllipticTab::CEllipticTab(ITabHost* host)
    : CPublicKeyPage(host, kEllipticIds, {.columnGap = 20, .outputInsideOperations = true},
                     "FileName.ext.algo.sig in the FileName.ext directory")
{}

CEllipticTab::~CEllipticTab() = default;

// Creates this page's three lists before the base initialisation, because that one calls the
// virtual OnInputTypeChanged, which comes back to this class and reads the lists through
// GetSelection. What depends on the base's own lists, such as taking "PEM" out of the key formats,
// has to wait until the base is done.
bool CEllipticTab::OnInitDialog()
{
    m_algorithmList = std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_EC_ALGORITHM), this);
    m_fieldList = std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_EC_FIELD), this);
    // No listener: nothing on the page follows the curve, and GetSelection reads it when a command
    // needs it.
    m_curveList = std::make_unique<CComboBoxControl>(GetDlgItemAs<QComboBox>(IDC_EC_CURVE), nullptr);
    for (const char* item : kAlgorithmItems)
        m_algorithmList->AddString(item);
    for (const char* item : kFieldItems)
        m_fieldList->AddString(item);
    m_algorithmList->SetSelection(0);
    m_fieldList->SetSelection(0);
    if (!CPublicKeyPage::OnInitDialog())
        return false;
    // The base page installs completion for the key folder, both keys and the output, but not for
    // the signature.
    InstallPathCompletion(*this, {IDC_EC_SIGNATURE});
    // Every control that depends on the algorithm, and the curves of the field.
    OnAlgorithmChanged(m_algorithmList->GetSelection());
    // Fills the curve list, which is empty until this call.
    OnFieldChanged(m_fieldList->GetSelection());
    Layout();
    return true;
}

// The algorithm list goes first because GetSelection and OnInputTypeChanged test only that pointer
// before they use the other lists.
bool CEllipticTab::OnClose()
{
    m_algorithmList.reset();
    m_fieldList.reset();
    m_curveList.reset();
    return CPublicKeyPage::OnClose();
}

// The algorithm and field lists see the command first; one that takes it ends the routing. The
// rest, the key format list included, belongs to the base page. The pointers are null before
// OnInitDialog and after OnClose.
void CEllipticTab::OnCommand(int id, int code)
{
    for (CComboBoxControl* list : {m_algorithmList.get(), m_fieldList.get()})
        if (list && list->OnCommand(id, code))
            return;
    CPublicKeyPage::OnCommand(id, code);
}

// Tells the lists apart by their widget, since the algorithm and field lists report to this same
// listener. Other combos go to the base page, which acts on the key format list.
void CEllipticTab::OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData)
{
    if (m_algorithmList && combo == m_algorithmList->GetWindow())
        OnAlgorithmChanged(index);
    else if (m_fieldList && combo == m_fieldList->GetWindow())
        OnFieldChanged(index);
    else
        CPublicKeyPage::OnSelectionChanged(combo, index, itemData);
}

// Brings the page in line with the capabilities row of the algorithm. An index without a row
// changes nothing, so the controls keep the state of the previous algorithm.
void CEllipticTab::OnAlgorithmChanged(int index)
{
    const EcAlgorithmCapsRow* row = GetEcAlgorithmCaps(MapComboIndexToEcAlgorithmId(index));
    if (!row)
        return;
    EnableDlgItem(IDC_EC_FORM_PEM, row->pemSupported != 0);
    EnableDlgItem(IDC_EC_CONVERT, row->pemSupported != 0);

    // "PEM" is offered only where the algorithm has it; another selection survives the refill.
    CComboBoxControl* formats = KeyFormatList();
    if (QComboBox* list = formats ? formats->GetWindow() : nullptr) {
        // Qt gives -1 for a combo without a selection; that counts as the first format.
        const int before = std::max(0, list->currentIndex());
        list->clear();
        list->addItem("DER Binary");
        list->addItem("DER Hex");
        if (row->pemSupported == 1)
            list->addItem("PEM");
        // With "PEM" (index 2) selected and an algorithm without it, the list has 2 items, 2 < 2
        // fails and the selection falls back to 0. "DER Hex" (index 1) is kept in either case.
        const int selection = before < list->count() ? before : 0;
        list->setCurrentIndex(selection);
        // The selected format is no longer the one the Convert label and icon were set for, so the
        // base handler is called to set them again.
        if (selection != before)
            CPublicKeyPage::OnSelectionChanged(list, selection, 0);
    }

    UpdateOperationControls(row);
    EnableDlgItem(IDC_EC_FIELD, row->fieldSelectable != 0);
    EnableDlgItem(IDC_EC_CURVE, row->curveSelectable != 0);
}

// Refills the curves for the field and selects the first one; the earlier curve is not kept, as an
// index means another curve in the other field. An index other than EcField_GF2n, -1 included,
// counts as GF(p).
void CEllipticTab::OnFieldChanged(int index)
{
    QComboBox* list = m_curveList ? m_curveList->GetWindow() : nullptr;
    if (!list)
        return;
    const int field = index == EcField_GF2n ? EcField_GF2n : EcField_GFp;
    list->clear();
    for (int i = 0; i < GetCurveCount(field); ++i)
        list->addItem(GetCurveName(i, field));
    list->setCurrentIndex(0);
}

// Sets each control outright from the row, so it also enables. It must therefore not run while a
// command has the buttons disabled; SetControlsEnabled and OnInputTypeChanged see to that.
void CEllipticTab::UpdateOperationControls(const EcAlgorithmCapsRow* row)
{
    if (!row)
        return;
    for (int id : {IDC_EC_ENCODE, IDC_EC_DECODE, IDC_EC_ENCODING_SEED_KIND, IDC_EC_ENCODING_SEED})
        EnableDlgItem(id, row->encryptSupported != 0);
    EnableDlgItem(IDC_EC_SIGN, row->signSupported != 0);
    EnableDlgItem(IDC_EC_VERIFY, row->signSupported != 0);
    EnableDlgItem(IDC_EC_KEYS_INFO, row->keyInfoSupported != 0);
    // The input type tells whether the input is a list; building an input source to find out would add a
    // history entry and open files.
    const bool list = GetHost() && ITabHost::IsMultiFileType(GetHost()->GetInputType());
    // The source stays open for a file list, where it tells the form of the signature files. The
    // edit and its browse button do not, as the edit then holds only the placeholder.
    EnableDlgItem(IDC_EC_SIGNATURE_SOURCE, row->signSupported != 0);
    EnableDlgItem(IDC_EC_SIGNATURE, row->signSupported != 0 && !list);
    EnableDlgItem(IDC_EC_SIGNATURE_BROWSE, row->signSupported != 0 && !list);
}

// The base enables all command buttons alike, so on enabling the capabilities are applied
// afterwards to take back those the algorithm lacks. On disabling that step is left out, or it
// would switch buttons on again during the run.
void CEllipticTab::SetControlsEnabled(bool enable, bool cancelAllowed)
{
    CPublicKeyPage::SetControlsEnabled(enable, cancelAllowed);
    const EcAlgorithmCapsRow* row = GetSelection().Caps();
    if (enable)
        UpdateOperationControls(row);
    // The lists stay as the running command took them.
    EnableDlgItem(IDC_EC_ALGORITHM, enable);
    // Field and curve return only where the algorithm lets them be chosen; without a row they stay
    // disabled.
    EnableDlgItem(IDC_EC_FIELD, enable && row && row->fieldSelectable);
    EnableDlgItem(IDC_EC_CURVE, enable && row && row->curveSelectable);
}

// The base enables the signature edit by the input type alone, so the algorithm's limits are put
// on top. During a run this waits for SetControlsEnabled, which applies them when the run ends.
void CEllipticTab::OnInputTypeChanged(InputType type)
{
    CPublicKeyPage::OnInputTypeChanged(type);
    if (m_algorithmList && !IsWorkerRunning())
        UpdateOperationControls(GetSelection().Caps());
}

// Adds the algorithm group to the base layout, with its left margin repeated on the right: at x =
// 10 on a page 800 wide it becomes 780 wide, and never less than 50.
void CEllipticTab::Layout()
{
    CPublicKeyPage::Layout();
    QWidget* page = GetWindow();
    QWidget* algorithms = GetDlgItem(IDC_EC_ALGORITHM_GROUP);
    if (page && algorithms)
        algorithms->resize(std::max(50, page->width() - 2 * algorithms->x()), algorithms->height());
}

// Takes a snapshot of the lists, the curve's name included, so that later use needs no widget.
// Before OnInitDialog and after OnClose it is a default selection.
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

// Each lambda holds its own copy of the selection, so a run on the worker keeps the algorithm,
// field and curve it started with, whatever the lists show later. The unnamed last int, the size
// of the error buffer, is not passed on, as the selection's calls take the buffer alone.
PublicKeyProfile CEllipticTab::Profile(const EcSelection& selection)
{
    PublicKeyProfile profile;
    PublicKeyEngine& engine = profile.engine;
    // Each call goes through the selection, which picks the operation of its algorithm and field.
    engine.generate = [selection](const std::uint8_t* seed, std::uint32_t seedLength, IDataProvider* privateKey,
                                  IDataProvider* publicKey, int asHex, char* error, int) {
        return selection.GenerateKeyPair(seed, seedLength, privateKey, publicKey, asHex, error);
    };
    engine.publicDerToPem = [selection](IDataProvider* input, int inputIsHex, IDataProvider* output, char* error, int) {
        return selection.ConvertPublicKeyDerToPem(input, inputIsHex, output, error);
    };
    engine.privateDerToPem = [selection](IDataProvider* input, int inputIsHex, IDataProvider* output, char* error,
                                         int) {
        return selection.ConvertPrivateKeyDerToPem(input, inputIsHex, output, error);
    };
    engine.publicPemToDer = [selection](IDataProvider* input, IDataProvider* output, int asHex, char* error, int) {
        return selection.ConvertPublicKeyPemToDer(input, output, asHex, error);
    };
    engine.privatePemToDer = [selection](IDataProvider* input, IDataProvider* output, int asHex, char* error, int) {
        return selection.ConvertPrivateKeyPemToDer(input, output, asHex, error);
    };
    engine.publicKeyInfo = [selection](IDataProvider* key, int encoding, char* error, int) {
        return selection.GetPublicKeyInfo(key, encoding, error);
    };
    engine.privateKeyInfo = [selection](IDataProvider* key, int encoding, char* error, int) {
        return selection.GetPrivateKeyInfo(key, encoding, error);
    };
    engine.encrypt = [selection](IDataProvider* key, int keyIsHex, const std::uint8_t* seed, std::uint32_t seedLength,
                                 IDataProvider* data, std::uint64_t start, std::uint64_t size, IDataProvider* output,
                                 int asHex, char* error, int) {
        return selection.EncryptData(key, keyIsHex, seed, seedLength, data, start, size, output, asHex, error);
    };
    engine.decrypt = [selection](IDataProvider* key, int keyIsHex, IDataProvider* data, std::uint64_t start,
                                 std::uint64_t size, IDataProvider* output, int asHex, char* error, int) {
        return selection.DecryptData(key, keyIsHex, data, start, size, output, asHex, error);
    };
    engine.sign = [selection](IDataProvider* key, int keyIsHex, IDataProvider* data, std::uint64_t start,
                              std::uint64_t size, IDataProvider* output, int asHex, char* error, int) {
        return selection.SignData(key, keyIsHex, data, start, size, output, asHex, error);
    };
    engine.verify = [selection](IDataProvider* key, int keyIsHex, IDataProvider* data, std::uint64_t start,
                                std::uint64_t size, IDataProvider* signature, int signatureIsHex, char* error, int) {
        return selection.VerifyData(key, keyIsHex, data, start, size, signature, signatureIsHex, error);
    };
    // For a tag T, "a.bin" gives "a.bin.T" when encoded, "a.bin.T.sig" when signed and the ending
    // ".T.decoded" when decoded. The sign suffix is also the one by which the signatures of a file
    // list are found.
    const std::string tag = selection.BuildKeyFileTag();
    profile.name = "EC";
    profile.keyFileTag = tag;
    profile.encodeSuffix = "." + tag;
    profile.decodeSuffix = "." + tag + ".decoded";
    profile.signSuffix = "." + tag + ".sig";
    // Without this the base page drops the PEM form from key generation and refuses a PEM key for
    // the data commands.
    profile.pemKeys = selection.IsPemSupported();
    profile.resultsTitle = "EC Signature checking results";
    profile.resultsIconId = IDI_ELLIPTIC;
    return profile;
}

// The same profile serves every command, so the id is not used and no command is refused here. It
// reads the lists and so has to run on the GUI thread, before the worker starts.
bool CEllipticTab::BindProfile(int, PublicKeyProfile& profile)
{
    profile = Profile(GetSelection());
    return true;
}
