// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/CRsaTab.h"

#include "platform/ui/Messages.h"
#include "publickey/KeyConversions.h"
#include "publickey/KeyInfo.h"
#include "publickey/RsaOperations.h"
#include "resources/ResourceIds.h"
#include "resources/pages/RsaPageIds.h"

#include <cstdlib>

namespace {

// Supplies the RSA-specific data and functions that the shared key page works with: its control
// ids, its layout and the engine calls of each command. A click on one of the four data buttons
// goes through OnCommand to StartDataCommand with that button's id, and other notifications go on
// to the base class. When a command starts, BindProfile fills the profile on the GUI thread from
// the fixed table in Profile, and for generation it also adds a call bound to the key length typed
// on the page.
constexpr PublicKeyPageIds kRsaIds{
    .keyGenerationGroup = IDC_RSA_KEY_GENERATION_GROUP,
    .operationsGroup = IDC_RSA_OPERATIONS_GROUP,
    .outputGroup = IDC_RSA_OUTPUT_GROUP,
    .keyLength = IDC_RSA_KEY_LENGTH,
    .seedKind = IDC_RSA_SEED_KIND,
    .seed = IDC_RSA_SEED,
    .generate = IDC_RSA_GENERATE,
    .keyFolder = IDC_RSA_KEY_FOLDER,
    .keyFolderBrowse = IDC_RSA_KEY_FOLDER_BROWSE,
    .derBinary = IDC_RSA_DER_BINARY,
    .derHex = IDC_RSA_DER_HEX,
    .pem = IDC_RSA_PEM,
    .publicKey = IDC_RSA_PUBLIC_KEY,
    .publicKeyBrowse = IDC_RSA_PUBLIC_KEY_BROWSE,
    .privateKey = IDC_RSA_PRIVATE_KEY,
    .privateKeyBrowse = IDC_RSA_PRIVATE_KEY_BROWSE,
    .keyFormat = IDC_RSA_KEY_FORMAT,
    .convertLabel = IDC_RSA_CONVERT_LABEL,
    .convert = IDC_RSA_CONVERT,
    .keysInfo = IDC_RSA_KEYS_INFO,
    .signatureSource = IDC_RSA_SIGNATURE_SOURCE,
    .signature = IDC_RSA_SIGNATURE,
    .signatureBrowse = IDC_RSA_SIGNATURE_BROWSE,
    .encodingSeedKind = IDC_RSA_ENCODING_SEED_KIND,
    .encodingSeed = IDC_RSA_ENCODING_SEED,
    .inputFormatLabel = IDC_RSA_INPUT_FORMAT_LABEL,
    .inputFormat = IDC_RSA_INPUT_FORMAT,
    .sign = IDC_RSA_SIGN,
    .verify = IDC_RSA_VERIFY,
    .encode = IDC_RSA_ENCODE,
    .decode = IDC_RSA_DECODE,
    .cancel = IDC_RSA_CANCEL,
    .outputFile = IDC_RSA_OUTPUT_FILE,
    .outputBuffer = IDC_RSA_OUTPUT_BUFFER,
    .outputFormat = IDC_RSA_OUTPUT_FORMAT,
    .output = IDC_RSA_OUTPUT,
    .outputBrowse = IDC_RSA_OUTPUT_BROWSE,
    .result = IDC_RSA_RESULT,
    .fileFormatLabel = IDC_RSA_FILE_FORMAT_LABEL,
    .nextToInput = IDC_RSA_NEXT_TO_INPUT,
    .singleFolder = IDC_RSA_SINGLE_FOLDER,
};

} // namespace

CRsaTab::CRsaTab(ITabHost* host)
    : CPublicKeyPage(host, kRsaIds, {.columnGap = 5, .outputInsideOperations = false},
                     "FileName.ext.sig in the FileName.ext directory")
{}

bool CRsaTab::OnInitDialog()
{
    // The initial text passes the length check in BindProfile, so keys can be generated without
    // typing a length first.
    SetDlgItemText(IDC_RSA_KEY_LENGTH, "4096");
    return CPublicKeyPage::OnInitDialog();
}

void CRsaTab::OnCommand(int id, int code)
{
    // Notifications other than a click are mapped to 0 and so reach the default branch, which
    // forwards the unchanged id and code to the base class.
    switch (code == tessarin::ui::BN_CLICKED ? id : 0) {
    case IDC_RSA_ENCODE:
        Encode();
        return;
    case IDC_RSA_DECODE:
        Decode();
        return;
    case IDC_RSA_SIGN:
        Sign();
        return;
    case IDC_RSA_VERIFY:
        Verify();
        return;
    default:
        CPublicKeyPage::OnCommand(id, code);
    }
}

// Leaves engine.generate unset, because that call depends on the key length field; BindProfile
// adds it for the generate command.
PublicKeyProfile CRsaTab::Profile()
{
    PublicKeyProfile profile;
    PublicKeyEngine& engine = profile.engine;
    engine.publicDerToPem = ConvertKeyDerToPem_RsaPublicKey;
    engine.privateDerToPem = ConvertKeyDerToPem_RsaPrivateKey;
    engine.publicPemToDer = ConvertKeyPemToDer_RsaPublicKey;
    engine.privatePemToDer = ConvertKeyPemToDer_RsaPrivateKey;
    engine.publicKeyInfo = GetKeyInfo_RsaPublicKey;
    engine.privateKeyInfo = GetKeyInfo_RsaPrivateKey;
    engine.encrypt = EncryptRsa;
    // DecryptRsa takes one more argument than the engine's decrypt call, between data and start;
    // the lambda fixes it at 0 and passes the rest through.
    engine.decrypt = [](IDataProvider* key, int keyIsHex, IDataProvider* data, std::uint64_t start, std::uint64_t size,
                        IDataProvider* output, int asHex, char* error, int errorSize) {
        return DecryptRsa(key, keyIsHex, data, 0, start, size, output, asHex, error, errorSize);
    };
    engine.sign = SignRsa;
    engine.verify = VerifyRsa;
    profile.name = "RSA";
    profile.encodeSuffix = ".rsa";
    profile.decodeSuffix = ".rsa.decoded";
    profile.signSuffix = ".sig";
    profile.resultsTitle = "RSA Signature checking results";
    profile.resultsIconId = IDI_RSA;
    return profile;
}

bool CRsaTab::BindProfile(int commandId, PublicKeyProfile& profile)
{
    profile = Profile();
    if (commandId != IDC_RSA_GENERATE)
        return true;
    const std::string text = GetDlgItemText(IDC_RSA_KEY_LENGTH);
    char* end = nullptr;
    // Empty text skips the parse and leaves end null, so the emptiness test must stay ahead of
    // *end in the condition below. strtoul itself accepts leading blanks and a sign, which the
    // digits-only test rejects: " 2048" and "+2048" fail, "15" fails the minimum and "16" passes.
    // The upper bound keeps the later cast to unsigned from cutting off bits.
    const unsigned long bits = text.empty() ? 0 : std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end || text.find_first_not_of("0123456789") != std::string::npos || bits < 16 ||
        bits > 0xFFFFFFFFul) {
        ShowError("Invalid key length !");
        return false;
    }
    // Captures bits by value because the call is made after this function has returned; later
    // edits of the field don't change a run already bound.
    profile.engine.generate = [bits](const std::uint8_t* seed, std::uint32_t seedLength, IDataProvider* privateKey,
                                     IDataProvider* publicKey, int asHex, char* error, int errorSize) {
        return GenerateKeyPair_Rsa(static_cast<unsigned>(bits), seed, seedLength, privateKey, publicKey, asHex, error,
                                   errorSize);
    };
    return true;
}
