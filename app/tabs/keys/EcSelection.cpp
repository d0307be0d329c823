// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/EcSelection.h"

#include "publickey/EcKeyGeneration.h"
#include "publickey/EcSignatures.h"
#include "publickey/Ecies.h"
#include "publickey/EllipticCurveOidTable.h"
#include "publickey/KeyConversions.h"
#include "publickey/KeyInfo.h"

namespace {

// Routes each operation on an elliptic curve selection to the engine function for its algorithm
// and field. Most methods ask Pick for one column of the kOperations table and call the result,
// and a null entry turns into 0 or an empty string. Ed25519 has no table row, so key generation,
// signing and verifying branch to its own functions before Pick is reached. The constant here is
// passed as the size of every error buffer, so a caller must supply at least that many bytes.
// Nothing is modified in the selection, and the table is constant.
constexpr int kErr = EcSelection::kErrorTextSize;

using GenerateFn = int (*)(const CryptoPP::OID&, const uint8_t*, uint32_t, IDataProvider*, IDataProvider*, int, char*,
                           int);
using ToPemFn = int (*)(IDataProvider*, int, IDataProvider*, char*, int);
using ToDerFn = int (*)(IDataProvider*, IDataProvider*, int, char*, int);
using InfoFn = std::string (*)(IDataProvider*, int, char*, int);
using SignFn = int (*)(IDataProvider*, int, IDataProvider*, uint64_t, uint64_t, IDataProvider*, int, char*, int);
using EncryptFn = int (*)(IDataProvider*, int, const uint8_t*, uint32_t, IDataProvider*, uint64_t, uint64_t,
                          IDataProvider*, int, char*, int);
using DecryptFn = int (*)(IDataProvider*, int, IDataProvider*, int, uint64_t, uint64_t, IDataProvider*, int, char*,
                          int);

/** The engine calls of one algorithm over GF(p) [0] and GF(2n) [1]; null where there is none. */
struct EcOperations
{
    // The rows of kOperations are filled by position, so the order of these fields must match the
    // order inside each row. Columns of the same type, such as sign and verify, could be swapped
    // without the compiler noticing.
    GenerateFn generate[2];
    // A null pair in the four PEM and DER columns means the algorithm has no such conversion, as
    // with ECGDSA.
    ToPemFn publicToPem[2];
    ToDerFn publicToDer[2];
    ToPemFn privateToPem[2];
    ToDerFn privateToDer[2];
    InfoFn privateInfo[2];
    InfoFn publicInfo[2];
    SignFn sign[2];
    // Shares the type of sign: the provider that receives the output there carries the signature
    // here, and the int after it says whether that signature is hex.
    SignFn verify[2];
    EncryptFn encrypt[2];
    // Has one more int than sign, directly after the data provider, which tells the engine whether
    // the ciphertext is hex.
    DecryptFn decrypt[2];
};

// Indexed by EcAlgorithmId; ed25519 has no row (it has no field and only signs).
const EcOperations kOperations[4] = {
    // ECDSA
    {{GenerateKeyPair_Ecdsa_ECP, GenerateKeyPair_Ecdsa_EC2N},
     {ConvertKeyDerToPem_EcPublicKey_ECP, ConvertKeyDerToPem_EcPublicKey_EC2N},
     {ConvertKeyPemToDer_EcPublicKey_ECP, ConvertKeyPemToDer_EcPublicKey_EC2N},
     {ConvertKeyDerToPem_EcdsaPrivateKey_ECP, ConvertKeyDerToPem_EcdsaPrivateKey_EC2N},
     {ConvertKeyPemToDer_EcdsaPrivateKey_ECP, ConvertKeyPemToDer_EcdsaPrivateKey_EC2N},
     {GetKeyInfo_EcdsaPrivateKey_ECP, GetKeyInfo_EcdsaPrivateKey_EC2N},
     {GetKeyInfo_EcPublicKey_ECP, GetKeyInfo_EcPublicKey_EC2N},
     {Sign_ECDSA_ECP, Sign_ECDSA_EC2N},
     {Verify_ECDSA_ECP, Verify_ECDSA_EC2N},
     {nullptr, nullptr},
     {nullptr, nullptr}},
    // ECGDSA: no PEM form
    {{GenerateKeyPair_Ecgdsa_ECP, GenerateKeyPair_Ecgdsa_EC2N},
     {nullptr, nullptr},
     {nullptr, nullptr},
     {nullptr, nullptr},
     {nullptr, nullptr},
     {GetKeyInfo_EcgdsaPrivateKey_ECP, GetKeyInfo_EcgdsaPrivateKey_EC2N},
     {GetKeyInfo_EcgdsaPublicKey_ECP, GetKeyInfo_EcgdsaPublicKey_EC2N},
     {Sign_ECGDSA_ECP, Sign_ECGDSA_EC2N},
     {Verify_ECGDSA_ECP, Verify_ECGDSA_EC2N},
     {nullptr, nullptr},
     {nullptr, nullptr}},
    // ECNR
    {{GenerateKeyPair_Ec_ECP, GenerateKeyPair_Ec_EC2N},
     {ConvertKeyDerToPem_EcPublicKey_ECP, ConvertKeyDerToPem_EcPublicKey_EC2N},
     {ConvertKeyPemToDer_EcPublicKey_ECP, ConvertKeyPemToDer_EcPublicKey_EC2N},
     {ConvertKeyDerToPem_EcPrivateKey_ECP, ConvertKeyDerToPem_EcPrivateKey_EC2N},
     {ConvertKeyPemToDer_EcPrivateKey_ECP, ConvertKeyPemToDer_EcPrivateKey_EC2N},
     {GetKeyInfo_EcPrivateKey_ECP, GetKeyInfo_EcPrivateKey_EC2N},
     {GetKeyInfo_EcPublicKey_ECP, GetKeyInfo_EcPublicKey_EC2N},
     {Sign_ECNR_ECP, Sign_ECNR_EC2N},
     {Verify_ECNR_ECP, Verify_ECNR_EC2N},
     {nullptr, nullptr},
     {nullptr, nullptr}},
    // ECIES
    {{GenerateKeyPair_Ec_ECP, GenerateKeyPair_Ec_EC2N},
     {ConvertKeyDerToPem_EcPublicKey_ECP, ConvertKeyDerToPem_EcPublicKey_EC2N},
     {ConvertKeyPemToDer_EcPublicKey_ECP, ConvertKeyPemToDer_EcPublicKey_EC2N},
     {ConvertKeyDerToPem_EcPrivateKey_ECP, ConvertKeyDerToPem_EcPrivateKey_EC2N},
     {ConvertKeyPemToDer_EcPrivateKey_ECP, ConvertKeyPemToDer_EcPrivateKey_EC2N},
     {GetKeyInfo_EcPrivateKey_ECP, GetKeyInfo_EcPrivateKey_EC2N},
     {GetKeyInfo_EcPublicKey_ECP, GetKeyInfo_EcPublicKey_EC2N},
     {nullptr, nullptr},
     {nullptr, nullptr},
     {Encrypt_ECIES_ECP, Encrypt_ECIES_EC2N},
     {Decrypt_ECIES_ECP, Decrypt_ECIES_EC2N}},
};

/** The call of the selection's algorithm and field from one column of the table, or null. */
template <class Fn>
Fn Pick(const EcSelection& selection, Fn (EcOperations::*column)[2])
{
    // This test has to come before the table access. The table has four rows, for ids 0 to 3, and
    // each column has two entries, so Ed25519 (4) or a field such as -1 would otherwise index
    // outside it.
    if (selection.algorithm >= EcAlgorithm_Ed25519 || (selection.field != 0 && selection.field != 1))
        return nullptr;
    // The member pointer selects the column, then the field selects the entry. ECNR (2) with field
    // 1 and the sign column gives Sign_ECNR_EC2N; ECDSA (0) with the encrypt column gives null.
    return (kOperations[selection.algorithm].*column)[selection.field];
}

} // namespace

EcAlgorithmId MapComboIndexToEcAlgorithmId(int index)
{
    // The list order differs from the enum order, so the index can't simply be cast: index 1 is
    // ECDSA with id 0, while ECIES is listed first but has id 3.
    switch (index) {
    case 1:
        return EcAlgorithm_ECDSA;
    case 2:
        return EcAlgorithm_ECGDSA;
    case 3:
        return EcAlgorithm_ECNR;
    case 4:
        return EcAlgorithm_Ed25519;
    // Covers index 0, which is ECIES, and also any index outside the list, such as -1.
    default:
        return EcAlgorithm_ECIES;
    }
}

bool EcSelection::IsPemSupported() const
{
    // An algorithm without a capability row counts as having no PEM support.
    const EcAlgorithmCapsRow* row = Caps();
    return row && row->pemSupported;
}

std::string EcSelection::BuildKeyFileTag() const
{
    // Indexed by EcAlgorithmId, so the order must follow the enum and not the page's list.
    static const char* const kNames[] = {"ECDSA", "ECGDSA", "ECNR", "ECIES"};
    if (algorithm == EcAlgorithm_Ed25519)
        return "ed25519";
    // The bound check keeps an id beyond the four names from indexing past the array; such an id
    // leaves the first part of the tag empty.
    std::string tag = algorithm < EcAlgorithm_Ed25519 ? kNames[algorithm] : "";
    tag += '-';
    // A field that is neither of the two leaves this part empty but keeps both dashes. ECIES over
    // GF(2n) with the curve name sect233k1 gives "ECIES-2N-sect233k1".
    tag += field == EcField_GFp ? "P" : field == EcField_GF2n ? "2N" : "";
    tag += '-';
    // Takes at most the first 255 bytes of the curve name, which bounds the length of the tag.
    tag += curveName.substr(0, 255);
    return tag;
}

int EcSelection::GenerateKeyPair(const uint8_t* seed, uint32_t seedLength, IDataProvider* privateKeyOutput,
                                 IDataProvider* publicKeyOutput, int asHex, char* errorText) const
{
    // Handled before Pick, which returns null for Ed25519. Neither the field nor the curve is
    // looked at on this path.
    if (algorithm == EcAlgorithm_Ed25519)
        return GenerateKeyPair_Ed25519(seed, seedLength, privateKeyOutput, publicKeyOutput, asHex, errorText, kErr);
    GenerateFn fn = Pick(*this, &EcOperations::generate);
    if (!fn)
        return 0;
    // The curve index only has meaning together with the field, since each field has its own curve
    // list. The lookup hands back a pointer to the OID, which is then passed on by reference.
    const CryptoPP::OID* oid = nullptr;
    GetCurveOid(curve, field, &oid);
    return fn(*oid, seed, seedLength, privateKeyOutput, publicKeyOutput, asHex, errorText, kErr);
}

int EcSelection::ConvertPublicKeyDerToPem(IDataProvider* input, int inputIsHex, IDataProvider* output,
                                          char* errorText) const
{
    // Null for ECGDSA and for Ed25519, so both return 0 here without writing an error text.
    ToPemFn fn = Pick(*this, &EcOperations::publicToPem);
    return fn ? fn(input, inputIsHex, output, errorText, kErr) : 0;
}

int EcSelection::ConvertPublicKeyPemToDer(IDataProvider* input, IDataProvider* output, int outputAsHex,
                                          char* errorText) const
{
    // The PEM side needs no hex flag for its input; outputAsHex only selects the form of the DER
    // result.
    ToDerFn fn = Pick(*this, &EcOperations::publicToDer);
    return fn ? fn(input, output, outputAsHex, errorText, kErr) : 0;
}

int EcSelection::ConvertPrivateKeyDerToPem(IDataProvider* input, int inputIsHex, IDataProvider* output,
                                           char* errorText) const
{
    // Private keys have their own column because ECDSA uses a different converter from ECNR and
    // ECIES, whereas the public key converters are shared by all three.
    ToPemFn fn = Pick(*this, &EcOperations::privateToPem);
    return fn ? fn(input, inputIsHex, output, errorText, kErr) : 0;
}

int EcSelection::ConvertPrivateKeyPemToDer(IDataProvider* input, IDataProvider* output, int outputAsHex,
                                           char* errorText) const
{
    ToDerFn fn = Pick(*this, &EcOperations::privateToDer);
    return fn ? fn(input, output, outputAsHex, errorText, kErr) : 0;
}

std::string EcSelection::GetPrivateKeyInfo(IDataProvider* key, int keyEncoding, char* errorText) const
{
    // Unlike the PEM columns, this one is filled for ECGDSA too. Only Ed25519 or an invalid field
    // leads to the empty string.
    InfoFn fn = Pick(*this, &EcOperations::privateInfo);
    return fn ? fn(key, keyEncoding, errorText, kErr) : std::string();
}

std::string EcSelection::GetPublicKeyInfo(IDataProvider* key, int keyEncoding, char* errorText) const
{
    InfoFn fn = Pick(*this, &EcOperations::publicInfo);
    return fn ? fn(key, keyEncoding, errorText, kErr) : std::string();
}

int EcSelection::SignData(IDataProvider* key, int keyIsHex, IDataProvider* data, uint64_t start, uint64_t length,
                          IDataProvider* output, int outputAsHex, char* errorText) const
{
    // ed25519 keeps the field list's selection but has no field of its own.
    if (algorithm == EcAlgorithm_Ed25519)
        return field == 0 || field == 1
                   ? Sign_Ed25519(key, keyIsHex, data, start, length, output, outputAsHex, errorText, kErr)
                   : 0;
    // ECIES has null in this column, so signing with it returns 0.
    SignFn fn = Pick(*this, &EcOperations::sign);
    return fn ? fn(key, keyIsHex, data, start, length, output, outputAsHex, errorText, kErr) : 0;
}

int EcSelection::VerifyData(IDataProvider* key, int keyIsHex, IDataProvider* data, uint64_t start, uint64_t length,
                            IDataProvider* signature, int signatureIsHex, char* errorText) const
{
    // Mirrors SignData: the field must still be 0 or 1 for Ed25519, although its value isn't
    // passed to the engine.
    if (algorithm == EcAlgorithm_Ed25519)
        return field == 0 || field == 1
                   ? Verify_Ed25519(key, keyIsHex, data, start, length, signature, signatureIsHex, errorText, kErr)
                   : 0;
    SignFn fn = Pick(*this, &EcOperations::verify);
    return fn ? fn(key, keyIsHex, data, start, length, signature, signatureIsHex, errorText, kErr) : 0;
}

int EcSelection::EncryptData(IDataProvider* key, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
                             IDataProvider* data, uint64_t start, uint64_t length, IDataProvider* output,
                             int outputAsHex, char* errorText) const
{
    // Only the ECIES row has an entry here; for the signature algorithms the call returns 0 with
    // the error text unchanged.
    EncryptFn fn = Pick(*this, &EcOperations::encrypt);
    return fn ? fn(key, keyIsHex, seed, seedLength, data, start, length, output, outputAsHex, errorText, kErr) : 0;
}

int EcSelection::DecryptData(IDataProvider* key, int keyIsHex, IDataProvider* data, uint64_t start, uint64_t length,
                             IDataProvider* output, int outputAsHex, char* errorText) const
{
    // The page never hands hex ciphertext to the engine: the input data format has decoded it already.
    DecryptFn fn = Pick(*this, &EcOperations::decrypt);
    // The literal 0 is the flag for hex ciphertext. The start and length therefore count raw bytes
    // of the data provider.
    return fn ? fn(key, keyIsHex, data, 0, start, length, output, outputAsHex, errorText, kErr) : 0;
}
