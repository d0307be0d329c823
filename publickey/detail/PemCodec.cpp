// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/detail/PemCodec.h"

#include "data/SecretString.h"

#include <cryptopp/asn.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/oids.h>
#include <cryptopp/queue.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessarin::pem {

using namespace CryptoPP;
using tessarin::engine::SecretString;
using SecretSink = StringSinkTemplate<SecretString>;

// Converts RSA and elliptic-curve keys between PEM text and Crypto++ key objects. A load drains
// the input, splits it into labelled blocks, picks the key block, checks its label and, for the
// generic labels, its algorithm OID, and then hands the DER to the key's own decoder. A save runs
// the other way: the key is encoded to DER, which WriteBlock wraps in Base64 and boundaries.
// Nothing is shared between calls except two constant OIDs. Key values are not checked here, so a
// caller of PEM_Load must do that itself, as LoadPemKey does.
static const byte* Bytes(const SecretString& s)
{
    return reinterpret_cast<const byte*>(s.data());
}

namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";

// Uses Crypto++'s own exception type, so one handler for that type catches these errors as well as
// the library's decoding errors.
[[noreturn]] void Fail(const std::string& text)
{
    throw Exception(Exception::OTHER_ERROR, text);
}

// Owns copies of its label and bytes, so a block outlives the text it was parsed from. When
// encryptedHeaders is set, der stays empty because the body was never decoded.
struct PemBlock
{
    std::string label;
    bool encryptedHeaders = false;
    SecretString der;
};

// Removing the carriage return here lets CR LF and LF files parse alike, since ParseBlocks splits
// at the line feed only.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

SecretString DecodeBase64Body(const SecretString& body)
{
    // Crypto++'s decoder skips foreign characters silently; a key must not be read from damaged text.
    size_t padding = 0;
    // Once one '=' has been seen, only further '=' may follow: "QUI=" passes, while "QU=I" fails
    // at the 'I'.
    for (char c : body) {
        if (c == '=')
            ++padding;
        else if (!IsBase64Char(c) || padding)
            Fail("PEM_Load: invalid Base64 text");
    }
    // The body arrives without line breaks or blanks, so its length must be a multiple of four.
    // "QQ==" (two pads) gives one byte and "QUI=" gives two; an empty body or three pads is
    // refused.
    if (body.empty() || padding > 2 || (body.size() % 4) != 0)
        Fail("PEM_Load: invalid Base64 text");
    SecretString der;
    StringSource(reinterpret_cast<const byte*>(body.data()), body.size(), true, new Base64Decoder(new SecretSink(der)));
    return der;
}

// Splits the text into its PEM blocks, in order; text outside the blocks is ignored.
std::vector<PemBlock> ParseBlocks(const SecretString& text)
{
    // These views point into text, so they are valid only while the caller keeps it alive and
    // unchanged.
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t eol = rest.find('\n');
        lines.push_back(Trim(rest.substr(0, eol)));
        // The last line may lack a line feed; it has been stored by now, and adding 1 to npos
        // would wrap to 0 and loop forever.
        if (eol == std::string_view::npos)
            break;
        rest.remove_prefix(eol + 1);
    }

    std::vector<PemBlock> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.substr(0, kBegin.size()) != kBegin)
            continue;
        // The shortest line accepted is 16 characters, 11 for the opening and 5 dashes, which
        // gives an empty label.
        if (line.size() < kBegin.size() + kDashes.size() || line.substr(line.size() - kDashes.size()) != kDashes)
            Fail("PEM_Load: invalid PEM header");
        PemBlock block;
        block.label = std::string(line.substr(kBegin.size(), line.size() - kBegin.size() - kDashes.size()));
        const std::string endLine = std::string(kEnd) + block.label + std::string(kDashes);

        SecretString body;
        bool closed = false;
        bool inHeaders = true;
        // The inner loop advances the outer index, so the search for the next block resumes after
        // this block's trailer.
        for (++i; i < lines.size(); ++i) {
            std::string_view l = lines[i];
            if (l.substr(0, kEnd.size()) == kEnd) {
                if (l != endLine)
                    Fail("PEM_Load: PEM header and trailer do not match");
                closed = true;
                break;
            }
            // A new opening inside an open block means the trailer is missing; without this check
            // two blocks would run together.
            if (l.substr(0, kBegin.size()) == kBegin)
                Fail("PEM_Load: PEM trailer not found");
            // Header lines hold a colon, which Base64 never does. The first line without one, even
            // a blank line, ends the headers; a colon after that lands in the body and makes
            // decoding fail.
            if (inHeaders && l.find(':') != std::string_view::npos) {
                if (l.substr(0, 9) == "Proc-Type" || l.substr(0, 8) == "DEK-Info")
                    block.encryptedHeaders = true;
                continue;
            }
            inHeaders = false;
            for (char c : l)
                if (c != ' ' && c != '\t')
                    body.push_back(c);
        }
        if (!closed)
            Fail("PEM_Load: PEM trailer not found");
        // An encrypted body is kept undecoded rather than refused here, so that the private-key
        // loaders can report the encryption in their own words.
        if (!block.encryptedHeaders)
            block.der = DecodeBase64Body(body);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// The key block of the text: the first block that is not "EC PARAMETERS".
PemBlock ReadKeyBlock(BufferedTransformation& bt)
{
    SecretString text;
    SecretSink sink(text);
    bt.TransferAllTo(sink);
    // All blocks are parsed before one is chosen, so damage in any block, even one after the key,
    // fails the whole load.
    for (auto& block : ParseBlocks(text))
        if (block.label != "EC PARAMETERS")
            return std::move(block);
    Fail("PEM_Load: PEM object not available");
}

// The algorithm OID of a SubjectPublicKeyInfo (withVersion false) or a PKCS #8 PrivateKeyInfo.
OID AlgorithmOf(const SecretString& der, bool withVersion)
{
    StringSource source(Bytes(der), der.size(), true);
    BERSequenceDecoder info(source);
    // Only PKCS #8 has a version ahead of the algorithm; a value other than 0 or 1 raises a
    // decoding error.
    if (withVersion) {
        word32 version;
        BERDecodeUnsigned<word32>(info, version, INTEGER, 0, 1);
    }
    BERSequenceDecoder algorithm(info);
    OID oid;
    // Reading stops at the OID. The parameters and key bytes left over are no error, because the
    // decoders' destructors swallow the complaint about unread content.
    oid.BERDecode(algorithm);
    return oid;
}

// "PUBLIC KEY" and "PRIVATE KEY" do not name the algorithm, so this turns a key of another kind
// into a clear message before the key's decoder runs. It parses through its own source, leaving
// the caller's unread.
void RequireAlgorithm(const SecretString& der, bool privateInfo, const OID& expected, const char* wrongKindText)
{
    if (AlgorithmOf(der, privateInfo) != expected)
        Fail(wrongKindText);
}

const OID& RsaEncryptionOid()
{
    static const OID oid = ASN1::rsaEncryption();
    return oid;
}

const OID& EcPublicKeyOid()
{
    static const OID oid = ASN1::id_ecPublicKey();
    return oid;
}

template <class EC>
void LoadEcPublic(BufferedTransformation& bt, DL_PublicKey_EC<EC>& key)
{
    PemBlock block = ReadKeyBlock(bt);
    if (block.label != "PUBLIC KEY" && block.label != "EC PUBLIC KEY")
        Fail("PEM_Load: not a public EC key");
    RequireAlgorithm(block.der, false, EcPublicKeyOid(), "PEM_Load: not a public EC key");
    StringSource source(Bytes(block.der), block.der.size(), true);
    key.BERDecode(source);
}

// The encryption test comes first, because a block with encrypted headers has no DER to decode.
// After that the label selects the format: PKCS #8 names its algorithm and is checked for it,
// while RFC 5915 has no such field.
template <class EC>
void LoadEcPrivate(BufferedTransformation& bt, DL_PrivateKey_EC<EC>& key)
{
    PemBlock block = ReadKeyBlock(bt);
    if (block.label == "ENCRYPTED PRIVATE KEY" || (block.label == "EC PRIVATE KEY" && block.encryptedHeaders))
        Fail("PEM_Load: EC private key is encrypted");
    if (block.label == "PRIVATE KEY") {
        RequireAlgorithm(block.der, true, EcPublicKeyOid(), "PEM_Load: not a private EC key");
        StringSource source(Bytes(block.der), block.der.size(), true);
        key.BERDecode(source);
    } else if (block.label == "EC PRIVATE KEY") {
        // RFC 5915 carries the curve in its [0] field, which the library's decoder reads.
        StringSource source(Bytes(block.der), block.der.size(), true);
        key.BERDecodePrivateKey(source, false, block.der.size());
    } else {
        Fail("PEM_Load: not a private EC key");
    }
}

// Leaves the message on bt open: it only puts the text, and ending the message is up to the
// caller.
void WriteBlock(BufferedTransformation& bt, const std::string& label, const SecretString& der)
{
    SecretString base64;
    StringSource(Bytes(der), der.size(), true, new Base64Encoder(new SecretSink(base64), false));
    SecretString text;
    text.append(kBegin).append(label).append(kDashes).append("\r\n");
    // The encoder was told not to break lines, so they are cut here. The last append stops at the
    // end of the text: 100 characters give lines of 64 and 36, and exactly 64 give one line with
    // no empty line after it.
    for (size_t at = 0; at < base64.size(); at += 64) {
        text.append(base64, at, 64);
        text.push_back('\n');
    }
    text.append(kEnd).append(label).append(kDashes).append("\r\n");
    bt.Put(reinterpret_cast<const byte*>(text.data()), text.size());
}

template <class Key>
SecretString PublicDer(const Key& key)
{
    SecretString der;
    SecretSink sink(der);
    key.DEREncode(sink);
    return der;
}

template <class EC>
void SaveEcPrivate(BufferedTransformation& bt, const DL_PrivateKey_EC<EC>& key)
{
    const DL_GroupParameters_EC<EC>& params = key.GetGroupParameters();
    OID curve;
    // The curve is written only as an OID, so a key with explicit parameters and no OID cannot be
    // expressed and is refused before any output.
    if (!params.GetValue(Name::GroupOID(), curve) || curve.Empty())
        Fail("PEM_DEREncode: failed to retrieve curve OID");

    // The public point is computed from the private number, as the private key object does not
    // carry it. The false arguments choose the uncompressed form, 65 bytes on a 256-bit prime
    // curve.
    const typename EC::Point q = params.ExponentiateBase(key.GetPrivateExponent());
    SecByteBlock point(params.GetCurve().EncodedPointSize(false));
    params.GetCurve().EncodePoint(point, q, false);
    // The secret has the fixed width of the subgroup order, padded with leading zeros: with a
    // 32-byte order, the value 5 becomes 31 zero bytes and then 05.
    SecByteBlock secret(params.GetSubgroupOrder().ByteCount());
    key.GetPrivateExponent().Encode(secret, secret.size());

    // RFC 5915 ECPrivateKey: version 1, the private number, [0] the curve, [1] the public point.
    SecretString der;
    SecretSink sink(der);
    DERSequenceEncoder seq(sink);
    DEREncodeUnsigned<word32>(seq, 1);
    DEREncodeOctetString(seq, secret);
    // The tag works out to A0 for the curve and A1 for the point below. Each encoder holds its
    // content until MessageEnd, when the length is known, so the inner ones must end before seq,
    // and seq before der is used.
    DERGeneralEncoder parameters(seq, CONTEXT_SPECIFIC | CONSTRUCTED | 0);
    curve.DEREncode(parameters);
    parameters.MessageEnd();
    DERGeneralEncoder publicKey(seq, CONTEXT_SPECIFIC | CONSTRUCTED | 1);
    DEREncodeBitString(publicKey, point, point.size());
    publicKey.MessageEnd();
    seq.MessageEnd();
    WriteBlock(bt, "EC PRIVATE KEY", der);
}

} // namespace

void PEM_Load(BufferedTransformation& bt, RSAFunction& key)
{
    PemBlock block = ReadKeyBlock(bt);
    StringSource source(Bytes(block.der), block.der.size(), true);
    if (block.label == "PUBLIC KEY") {
        RequireAlgorithm(block.der, false, RsaEncryptionOid(), "PEM_Load: not a RSA public key");
        key.BERDecode(source);
    } else if (block.label == "RSA PUBLIC KEY") {
        key.BERDecodePublicKey(source, false, block.der.size());
    } else {
        Fail("PEM_Load: not a RSA public key");
    }
}

// Tests for encryption before choosing a decoder, so the user learns that the key is encrypted
// instead of seeing a wrong-kind or decoding error.
void PEM_Load(BufferedTransformation& bt, InvertibleRSAFunction& key)
{
    PemBlock block = ReadKeyBlock(bt);
    if (block.label == "ENCRYPTED PRIVATE KEY" || (block.label == "RSA PRIVATE KEY" && block.encryptedHeaders))
        Fail("PEM_Load: RSA private key is encrypted");
    StringSource source(Bytes(block.der), block.der.size(), true);
    if (block.label == "PRIVATE KEY") {
        RequireAlgorithm(block.der, true, RsaEncryptionOid(), "PEM_Load: not a RSA private key");
        key.BERDecode(source);
    } else if (block.label == "RSA PRIVATE KEY") {
        key.BERDecodePrivateKey(source, false, block.der.size());
    } else {
        Fail("PEM_Load: not a RSA private key");
    }
}

void PEM_Load(BufferedTransformation& bt, DL_PublicKey_EC<ECP>& key)
{
    LoadEcPublic(bt, key);
}
void PEM_Load(BufferedTransformation& bt, DL_PublicKey_EC<EC2N>& key)
{
    LoadEcPublic(bt, key);
}
void PEM_Load(BufferedTransformation& bt, DL_PrivateKey_EC<ECP>& key)
{
    LoadEcPrivate(bt, key);
}
void PEM_Load(BufferedTransformation& bt, DL_PrivateKey_EC<EC2N>& key)
{
    LoadEcPrivate(bt, key);
}

void PEM_Save(BufferedTransformation& bt, const RSAFunction& key)
{
    WriteBlock(bt, "PUBLIC KEY", PublicDer(key));
}

void PEM_Save(BufferedTransformation& bt, const InvertibleRSAFunction& key)
{
    SecretString der;
    SecretSink sink(der);
    // Writes the bare PKCS #1 structure that the label promises; DEREncode would wrap it in PKCS
    // #8, which belongs under "PRIVATE KEY".
    key.DEREncodePrivateKey(sink);
    WriteBlock(bt, "RSA PRIVATE KEY", der);
}

void PEM_Save(BufferedTransformation& bt, const DL_PublicKey_EC<ECP>& key)
{
    WriteBlock(bt, "PUBLIC KEY", PublicDer(key));
}

void PEM_Save(BufferedTransformation& bt, const DL_PublicKey_EC<EC2N>& key)
{
    WriteBlock(bt, "PUBLIC KEY", PublicDer(key));
}

void PEM_Save(BufferedTransformation& bt, const DL_PrivateKey_EC<ECP>& key)
{
    SaveEcPrivate(bt, key);
}
void PEM_Save(BufferedTransformation& bt, const DL_PrivateKey_EC<EC2N>& key)
{
    SaveEcPrivate(bt, key);
}

} // namespace tessarin::pem
