// SPDX-License-Identifier: GPL-3.0-or-later
// Every curve of the table with every elliptic algorithm: generate, sign, verify, tamper, encrypt, decrypt.
#include "publickey/EcAlgorithmCaps.h"
#include "publickey/EcKeyGeneration.h"
#include "publickey/EcSignatures.h"
#include "publickey/Ecies.h"
#include "publickey/EllipticCurveOidTable.h"
#include "tests/publickey/PkTestSupport.h"

#include <cryptopp/asn.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace tessarin::test {
namespace {

// Names and OIDs from SEC 2 and RFC 5639; byte lengths of the subgroup order and of a field element as
// openssl's explicit parameters give them.
struct CurveCase
{
    const char* name;
    const char* oid;
    // Sizes the signature checks: a signature is expected to be twice this long. It can differ
    // from the field length either way: sect233k1 has 29 against 30, secp160r1 has 21 against 20.
    int orderBytes;
    // Sizes the ECIES check, where the ephemeral point carries two coordinates of this length.
    int fieldBytes;
    // 1 for the binary curves, 0 for the prime ones; it selects the column that index counts in
    // and the EC2N or ECP functions under test.
    int field;
    // Position within the column of its field, so it starts again at 0 with secp112r1.
    int index;
    int cost = 0; // 1, 2: slow binary curves, see EveryAlgorithmWorks
};

// Lets GoogleTest name the curve in its messages instead of dumping the bytes of the struct.
void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rows that leave out the last value get cost 0 and so run every check.
const CurveCase kCurves[] = {
    {"sect113r1", "1.3.132.0.4", 15, 15, 1, 0},
    {"sect113r2", "1.3.132.0.5", 15, 15, 1, 1},
    {"sect131r1", "1.3.132.0.22", 17, 17, 1, 2},
    {"sect131r2", "1.3.132.0.23", 17, 17, 1, 3},
    {"sect163k1", "1.3.132.0.1", 21, 21, 1, 4},
    {"sect163r1", "1.3.132.0.2", 21, 21, 1, 5},
    {"sect163r2", "1.3.132.0.15", 21, 21, 1, 6},
    {"sect193r1", "1.3.132.0.24", 25, 25, 1, 7},
    {"sect193r2", "1.3.132.0.25", 25, 25, 1, 8},
    {"sect233k1", "1.3.132.0.26", 29, 30, 1, 9},
    {"sect233r1", "1.3.132.0.27", 30, 30, 1, 10},
    {"sect239k1", "1.3.132.0.3", 30, 30, 1, 11},
    {"sect283k1", "1.3.132.0.16", 36, 36, 1, 12, 1},
    {"sect283r1", "1.3.132.0.17", 36, 36, 1, 13, 1},
    {"sect409k1", "1.3.132.0.36", 51, 52, 1, 14},
    {"sect409r1", "1.3.132.0.37", 52, 52, 1, 15},
    {"sect571k1", "1.3.132.0.38", 72, 72, 1, 16, 2},
    {"sect571r1", "1.3.132.0.39", 72, 72, 1, 17, 2},
    {"secp112r1", "1.3.132.0.6", 14, 14, 0, 0},
    {"secp112r2", "1.3.132.0.7", 14, 14, 0, 1},
    {"secp128r1", "1.3.132.0.28", 16, 16, 0, 2},
    {"secp128r2", "1.3.132.0.29", 16, 16, 0, 3},
    {"secp160r1", "1.3.132.0.8", 21, 20, 0, 4},
    {"secp160k1", "1.3.132.0.9", 21, 20, 0, 5},
    {"secp160r2", "1.3.132.0.30", 21, 20, 0, 6},
    {"brainpoolP160r1", "1.3.36.3.3.2.8.1.1.1", 20, 20, 0, 7},
    {"secp192k1", "1.3.132.0.31", 24, 24, 0, 8},
    {"brainpoolP192r1", "1.3.36.3.3.2.8.1.1.3", 24, 24, 0, 9},
    {"secp224k1", "1.3.132.0.32", 29, 28, 0, 10},
    {"secp224r1", "1.3.132.0.33", 28, 28, 0, 11},
    {"brainpoolP224r1", "1.3.36.3.3.2.8.1.1.5", 28, 28, 0, 12},
    {"secp256k1", "1.3.132.0.10", 32, 32, 0, 13},
    {"brainpoolP256r1", "1.3.36.3.3.2.8.1.1.7", 32, 32, 0, 14},
    {"brainpoolP320r1", "1.3.36.3.3.2.8.1.1.9", 40, 40, 0, 15},
    {"secp384r1", "1.3.132.0.34", 48, 48, 0, 16},
    {"brainpoolP384r1", "1.3.36.3.3.2.8.1.1.11", 48, 48, 0, 17},
    {"secp521r1", "1.3.132.0.35", 66, 66, 0, 18},
    {"brainpoolP512r1", "1.3.36.3.3.2.8.1.1.13", 64, 64, 0, 19},
};
// A curve added to the table without a case here stops the build. Only the total is compared;
// which curve sits at which index is left to TableGivesTheCurveOid.
static_assert(sizeof(kCurves) / sizeof(kCurves[0]) == kEllipticCurveCountGF2n + kEllipticCurveCountGFp);

// Writes the separator before each number except the first, so the text has no trailing dot and
// can be compared with the oid strings above.
std::string Dotted(const CryptoPP::OID& oid)
{
    std::ostringstream text;
    for (size_t i = 0; i < oid.GetValues().size(); ++i)
        text << (i ? "." : "") << oid.GetValues()[i];
    return text.str();
}

using KeyGenFn = int (*)(const CryptoPP::OID&, const uint8_t*, uint32_t, IDataProvider*, IDataProvider*, int, char*,
                         int);
using SignFn = int (*)(IDataProvider*, int, IDataProvider*, uint64_t, uint64_t, IDataProvider*, int, char*, int);
using VerifyFn = int (*)(IDataProvider*, int, IDataProvider*, uint64_t, uint64_t, IDataProvider*, int, char*, int);
using EncryptFn = int (*)(IDataProvider*, int, const uint8_t*, uint32_t, IDataProvider*, uint64_t, uint64_t,
                          IDataProvider*, int, char*, int);
using DecryptFn = int (*)(IDataProvider*, int, IDataProvider*, int, uint64_t, uint64_t, IDataProvider*, int, char*,
                          int);

struct Keys
{
    std::string privateKey;
    std::string publicKey;
};

// Makes a key pair from the same four seed bytes each time. A failure is recorded but does not
// stop the caller, which then gets whatever the two buffers hold.
Keys Generate(KeyGenFn fn, const CryptoPP::OID& curve)
{
    OutputBuffer priv, pub;
    ErrorText error;
    EXPECT_EQ(
        fn(curve, reinterpret_cast<const uint8_t*>("seed"), 4, priv.Get(), pub.Get(), 0, error, sizeof error.text), 1)
        << error.Str();
    return {priv.Bytes(), pub.Bytes()};
}

// What one call gave: its return code, the bytes it wrote and its error text. Verify has nothing
// to write, so it leaves output empty.
struct Outcome
{
    int code;
    std::string output;
    std::string error;
};

// Signs the whole of data as one window, from offset 0 to its full size, with buffers made afresh
// for each call so that nothing carries over.
Outcome Sign(SignFn fn, const std::string& key, const std::string& data)
{
    InputBuffer k(key), d(data);
    OutputBuffer out;
    ErrorText error;
    int code = fn(k.Get(), 0, d.Get(), 0, d.Size(), out.Get(), 0, error, sizeof error.text);
    return {code, out.Bytes(), error.Str()};
}

// The signature goes in as a provider without a length argument, so a short one can be recognised
// only from the size of that provider.
Outcome Verify(VerifyFn fn, const std::string& key, const std::string& data, const std::string& signature)
{
    InputBuffer k(key), d(data), s(signature);
    ErrorText error;
    int code = fn(k.Get(), 0, d.Get(), 0, d.Size(), s.Get(), 0, error, sizeof error.text);
    return {code, "", error.Str()};
}

// Sign, verify, and refuse a signature of the wrong size and a changed signature.
void CheckSignatures(const char* scheme, SignFn sign, VerifyFn verify, const Keys& keys, size_t signatureLength,
                     bool tamper = true)
{
    SCOPED_TRACE(scheme);
    const std::string data = "curve table";
    Outcome signature = Sign(sign, keys.privateKey, data);
    // Ends only this helper when signing fails; the calling test goes on to its next scheme.
    ASSERT_EQ(signature.code, 1) << signature.error;
    EXPECT_EQ(signature.output.size(), signatureLength);
    Outcome valid = Verify(verify, keys.publicKey, data, signature.output);
    EXPECT_EQ(valid.code, 1) << valid.error;
    EXPECT_EQ(valid.error, "");
    // Dropping the first byte leaves a signature one byte short, such as 29 instead of 30 on
    // sect113r1. The error text tells this case from a signature of the right size that does not
    // match.
    EXPECT_EQ(Verify(verify, keys.publicKey, data, signature.output.substr(1)).error, "Signature size invalid");
    if (!tamper)
        return;

    std::string tampered = signature.output;
    // A third of the way in lies within the first of the two halves: byte 10 of 30 on sect113r1,
    // whose first half is bytes 0 to 14. The length stays right, so the size check is not what
    // refuses it.
    tampered[tampered.size() / 3] ^= 0x01;
    Outcome invalid = Verify(verify, keys.publicKey, data, tampered);
    EXPECT_EQ(invalid.code, 0);
    // A mismatch is an answer and not an error: code 0 with no text, unlike the wrong size above.
    EXPECT_EQ(invalid.error, "");
}

class EllipticCurveTest : public ::testing::TestWithParam<CurveCase>
{};

TEST_P(EllipticCurveTest, TableGivesTheCurveOid)
{
    const CurveCase& c = GetParam();
    // Starts as null so that a call which leaves it unset is caught before the pointer is
    // followed.
    const CryptoPP::OID* oid = nullptr;
    EXPECT_EQ(GetCurveOid(c.index, c.field, &oid), 1);
    ASSERT_NE(oid, nullptr);
    EXPECT_EQ(Dotted(*oid), c.oid);
    EXPECT_STREQ(GetCurveName(c.index, c.field), c.name);
}

TEST_P(EllipticCurveTest, EveryAlgorithmWorks)
{
    const CurveCase& c = GetParam();
    const bool binary = c.field == EcField_GF2n;
    const CryptoPP::OID* curve = nullptr;
    GetCurveOid(c.index, c.field, &curve);
    // Two numbers, each padded to the length of the order: 42 bytes on secp160r1, where the field
    // length would give 40.
    const size_t signatureLength = 2 * static_cast<size_t>(c.orderBytes);

    // On the 283- and 571-bit binary curves (pentanomial fields) one point multiplication costs the library
    // a fifth to a half of a second, ten times that under the sanitizers: there the ECNR/ECIES key pair alone
    // is made and serves ECDSA, untampered, and ECIES only on the 283-bit curves. ECGDSA, ECNR and the
    // tampering run on the 34 other curves, the other pentanomial ones included.
    const Keys ec = Generate(binary ? GenerateKeyPair_Ec_EC2N : GenerateKeyPair_Ec_ECP, *curve);
    if (c.cost > 0) {
        CheckSignatures("ECDSA", binary ? Sign_ECDSA_EC2N : Sign_ECDSA_ECP,
                        binary ? Verify_ECDSA_EC2N : Verify_ECDSA_ECP, ec, signatureLength, false);
    } else {
        const Keys ecdsa = Generate(binary ? GenerateKeyPair_Ecdsa_EC2N : GenerateKeyPair_Ecdsa_ECP, *curve);
        CheckSignatures("ECDSA", binary ? Sign_ECDSA_EC2N : Sign_ECDSA_ECP,
                        binary ? Verify_ECDSA_EC2N : Verify_ECDSA_ECP, ecdsa, signatureLength);

        const Keys ecgdsa = Generate(binary ? GenerateKeyPair_Ecgdsa_EC2N : GenerateKeyPair_Ecgdsa_ECP, *curve);
        CheckSignatures("ECGDSA", binary ? Sign_ECGDSA_EC2N : Sign_ECGDSA_ECP,
                        binary ? Verify_ECGDSA_EC2N : Verify_ECGDSA_ECP, ecgdsa, signatureLength);

        CheckSignatures("ECNR", binary ? Sign_ECNR_EC2N : Sign_ECNR_ECP, binary ? Verify_ECNR_EC2N : Verify_ECNR_ECP,
                        ec, signatureLength);
    }

    // ECIES: the ephemeral point (uncompressed), the message, a 20-byte tag.
    if (c.cost > 1)
        return;
    const EncryptFn encrypt = binary ? Encrypt_ECIES_EC2N : Encrypt_ECIES_ECP;
    const DecryptFn decrypt = binary ? Decrypt_ECIES_EC2N : Decrypt_ECIES_ECP;
    const std::string message = "ECIES message";
    InputBuffer publicKey(ec.publicKey), data(message);
    OutputBuffer ciphertext;
    ErrorText error;
    // Must stop the test on failure, because the lines below index into the ciphertext and would
    // have nothing to read.
    ASSERT_EQ(encrypt(publicKey.Get(), 0, nullptr, 0, data.Get(), 0, data.Size(), ciphertext.Get(), 0, error,
                      sizeof error.text),
              1)
        << error.Str();
    const std::string sealed = ciphertext.Bytes();
    // On sect113r1 this is 1 + 2 * 15 + 13 + 20 = 64 bytes.
    EXPECT_EQ(sealed.size(), 1 + 2 * static_cast<size_t>(c.fieldBytes) + message.size() + 20);
    // The prefix byte that marks an uncompressed point, followed by both coordinates in full.
    EXPECT_EQ(sealed[0], '\x04');

    // Decrypts the given bytes with the private key of the ec pair. Shared by the intact and the
    // tampered ciphertext, with new buffers each time so that output from the first cannot show up
    // in the second.
    auto open = [&](const std::string& bytes) {
        InputBuffer privateKey(ec.privateKey), input(bytes);
        OutputBuffer plain;
        ErrorText decryptError;
        int code = decrypt(privateKey.Get(), 0, input.Get(), 0, 0, input.Size(), plain.Get(), 0, decryptError,
                           sizeof decryptError.text);
        return Outcome{code, plain.Bytes(), decryptError.Str()};
    };
    Outcome opened = open(sealed);
    ASSERT_EQ(opened.code, 1) << opened.error;
    EXPECT_EQ(opened.output, message);
    // The 283-bit curves stop after one round trip, which spares them a second decryption.
    if (c.cost > 0)
        return;

    std::string tampered = sealed;
    // The tag fills the last 20 bytes and the 13 message bytes lie before it, so 25 from the end
    // is message byte 8, counted from 0. With a message shorter than 5 bytes the change would land
    // in the point instead.
    tampered[tampered.size() - 25] ^= 0x80; // a byte of the encrypted message
    Outcome refused = open(tampered);
    EXPECT_EQ(refused.code, 0);
    EXPECT_EQ(refused.error, "ECIES: invalid ciphertext");
    // A refused ciphertext must leave no plaintext behind, not even a part of it.
    EXPECT_EQ(refused.output, "");
}

// The curve names serve as test names unchanged, since they hold only letters and digits and no
// two are alike, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(AllCurves, EllipticCurveTest, ::testing::ValuesIn(kCurves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EllipticCurveTable, IndexOutsideTheColumnGivesTheFirstCurve)
{
    const CryptoPP::OID* oid = nullptr;
    // The binary column ends at index 17, so 19 is outside it, while the same index is the last
    // valid one in the prime column, as the call with field 7 shows.
    GetCurveOid(19, 1, &oid);
    EXPECT_EQ(Dotted(*oid), "1.3.132.0.4"); // sect113r1
    GetCurveOid(-1, 1, &oid);
    EXPECT_EQ(Dotted(*oid), "1.3.132.0.4");
    GetCurveOid(-1, 0, &oid);
    EXPECT_EQ(Dotted(*oid), "1.3.132.0.6"); // secp112r1
    GetCurveOid(19, 7, &oid);               // any field but 1 is GF(p)
    EXPECT_EQ(Dotted(*oid), "1.3.36.3.3.2.8.1.1.13");
    EXPECT_EQ(GetCurveCount(1), 18);
    EXPECT_EQ(GetCurveCount(0), 20);
}

TEST(EcAlgorithmCaps, Rows)
{
    struct Expected
    {
        // The id to look up, kept apart from the id inside the row so that the test also sees
        // whether the row found carries the id asked for.
        unsigned id;
        EcAlgorithmCapsRow row;
    };
    const Expected rows[] = {
        {0, {0, 1, 1, 1, 0, 1, 1}}, {1, {1, 1, 1, 1, 0, 0, 1}}, {2, {2, 1, 1, 1, 0, 1, 1}},
        {3, {3, 1, 1, 0, 1, 1, 1}}, {4, {4, 0, 0, 1, 0, 0, 0}},
    };
    for (const Expected& e : rows) {
        const EcAlgorithmCapsRow* row = GetEcAlgorithmCaps(e.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->id, e.row.id);
        EXPECT_EQ(row->curveSelectable, e.row.curveSelectable) << e.id;
        EXPECT_EQ(row->fieldSelectable, e.row.fieldSelectable) << e.id;
        EXPECT_EQ(row->signSupported, e.row.signSupported) << e.id;
        EXPECT_EQ(row->encryptSupported, e.row.encryptSupported) << e.id;
        EXPECT_EQ(row->pemSupported, e.row.pemSupported) << e.id;
        EXPECT_EQ(row->keyInfoSupported, e.row.keyInfoSupported) << e.id;
    }
    // The first id after the last row, then the largest unsigned value, which would pass for -1 if
    // the bound were checked on a signed number.
    EXPECT_EQ(GetEcAlgorithmCaps(5), nullptr);
    EXPECT_EQ(GetEcAlgorithmCaps(0xFFFFFFFFu), nullptr);
}

} // namespace
} // namespace tessarin::test
