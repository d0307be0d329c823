// SPDX-License-Identifier: GPL-3.0-or-later
// ed25519, ECDSA against openssl, key sharing between the EC schemes, and ECIES details.
#include "publickey/EcSignatures.h"

#include "publickey/EcKeyGeneration.h"
#include "publickey/Ecies.h"
#include "publickey/EllipticCurveOidTable.h"
#include "tests/publickey/PkTestSupport.h"

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <gtest/gtest.h>

namespace tessarin::test {
namespace {

using SignFn = int (*)(IDataProvider*, int, IDataProvider*, uint64_t, uint64_t, IDataProvider*, int, char*, int);
using VerifyFn = int (*)(IDataProvider*, int, IDataProvider*, uint64_t, uint64_t, IDataProvider*, int, char*, int);

// The result of one call: code is 1 for success and 0 for a refusal. The output is copied after
// failed calls as well, so tests can check that nothing was written.
struct Outcome
{
    int code;
    std::string output;
    std::string error;
};

// Signs the whole of data as the window from 0 to its size. The texts are copied into the result
// before the providers go out of scope.
Outcome Sign(SignFn fn, const std::string& key, const std::string& data, int outputAsHex = 0)
{
    InputBuffer k(key), d(data);
    OutputBuffer out;
    ErrorText error;
    int code = fn(k.Get(), 0, d.Get(), 0, d.Size(), out.Get(), outputAsHex, error, sizeof error.text);
    return {code, out.Bytes(), error.Str()};
}

// Verification produces no output, so that member stays empty. A code of 0 has two meanings that
// the error text separates: empty for a signature that does not match, filled for input that could
// not be used.
Outcome Verify(VerifyFn fn, const std::string& key, const std::string& data, const std::string& signature,
               int signatureIsHex = 0)
{
    InputBuffer k(key), d(data), s(signature);
    ErrorText error;
    int code = fn(k.Get(), 0, d.Get(), 0, d.Size(), s.Get(), signatureIsHex, error, sizeof error.text);
    return {code, "", error.Str()};
}

struct Keys
{
    std::string privateKey;
    std::string publicKey;
};

// The check is an EXPECT because an ASSERT can't be used in a function that returns a value. After
// a failure the caller therefore still gets whatever the buffers hold.
Keys GenerateEd25519(const std::string& seed, int asHex = 0)
{
    OutputBuffer priv, pub;
    ErrorText error;
    EXPECT_EQ(GenerateKeyPair_Ed25519(reinterpret_cast<const uint8_t*>(seed.data()), static_cast<uint32_t>(seed.size()),
                                      priv.Get(), pub.Get(), asHex, error, sizeof error.text),
              1)
        << error.Str();
    return {priv.Bytes(), pub.Bytes()};
}

// DER of ECDSA-Sig-Value { r INTEGER, s INTEGER } from r || s, as openssl expects it.
std::string DerSignature(const std::string& rs)
{
    // DER wants the shortest form of a signed number. Leading zeros go, but one byte always stays,
    // so 00 00 becomes 02 01 00. A zero is put back when the top bit is set, as the number would
    // be negative otherwise: 00 8F becomes 8F, then 00 8F, and is written as 02 02 00 8F.
    auto integer = [](std::string bytes) {
        size_t zeros = 0;
        while (zeros + 1 < bytes.size() && bytes[zeros] == 0)
            ++zeros;
        bytes.erase(0, zeros);
        if (static_cast<unsigned char>(bytes[0]) & 0x80)
            bytes.insert(bytes.begin(), '\0');
        return std::string{'\x02', static_cast<char>(bytes.size())} + bytes;
    };
    // Both numbers are padded to the same width in the input, so the middle is the border between
    // them.
    const size_t half = rs.size() / 2;
    std::string body = integer(rs.substr(0, half)) + integer(rs.substr(half));
    // The length is written as a single byte, which DER allows up to 127. Halves of 32 bytes need
    // at most 2 * (2 + 33) = 70. Halves of up to 60 bytes fit, with 2 * (2 + 61) = 126, and wider
    // ones would need the long form.
    return std::string{'\x30', static_cast<char>(body.size())} + body;
}

TEST(Ed25519, KeyPairForms)
{
    Keys raw = GenerateEd25519("");
    // The PKCS#8 private key is 16 bytes of DER around 32 key bytes, and the public key below is
    // 12 + 32 = 44. Hex output doubles both.
    EXPECT_EQ(raw.privateKey.size(), 48u);
    EXPECT_EQ(raw.publicKey.size(), 44u);
    Keys hex = GenerateEd25519("seed", 1);
    EXPECT_EQ(hex.privateKey.size(), 96u);
    EXPECT_EQ(hex.publicKey.size(), 88u);
    EXPECT_TRUE(IsUpperHex(hex.privateKey));
    EXPECT_TRUE(IsUpperHex(hex.publicKey));
    // The seed does not fix the key: the same seed has to give a new key on every call.
    EXPECT_NE(GenerateEd25519("seed").privateKey, GenerateEd25519("seed").privateKey);
}

TEST(Ed25519, SignVerifyTamper)
{
    Keys keys = GenerateEd25519("k");
    Outcome first = Sign(Sign_Ed25519, keys.privateKey, "message");
    Outcome second = Sign(Sign_Ed25519, keys.privateKey, "message");
    ASSERT_EQ(first.code, 1) << first.error;
    EXPECT_EQ(first.output.size(), 64u);
    EXPECT_EQ(first.output, second.output); // deterministic
    EXPECT_EQ(Verify(Verify_Ed25519, keys.publicKey, "message", first.output).code, 1);

    std::string tampered = first.output;
    // Byte 10 lies in the first half of the signature, the encoded point R. The length stays 64,
    // so the signature is still well formed and merely wrong.
    tampered[10] ^= 0x04;
    Outcome invalid = Verify(Verify_Ed25519, keys.publicKey, "message", tampered);
    EXPECT_EQ(invalid.code, 0);
    // A mismatch is an ordinary answer and carries no text, unlike the lengths 63 and 65 below,
    // which are refused with a message.
    EXPECT_EQ(invalid.error, "");
    EXPECT_EQ(Verify(Verify_Ed25519, keys.publicKey, "messagE", first.output).code, 0);
    EXPECT_EQ(Verify(Verify_Ed25519, keys.publicKey, "message", first.output.substr(1)).error,
              "Signature size invalid");
    EXPECT_EQ(Verify(Verify_Ed25519, keys.publicKey, "message", first.output + "x").error, "Signature size invalid");

    // An empty message can be signed too. The 64 bytes become 128 hex digits, and Verify has to be
    // told so.
    Outcome hex = Sign(Sign_Ed25519, keys.privateKey, "", 1);
    ASSERT_EQ(hex.output.size(), 128u);
    EXPECT_EQ(Verify(Verify_Ed25519, keys.publicKey, "", hex.output, 1).code, 1);
    EXPECT_NE(Sign(Sign_Ed25519, keys.publicKey, "x").error.find("BER decode error"), std::string::npos);
}

TEST(Ed25519Openssl, SignatureIsByteIdenticalToOpenssl)
{
    const std::string message = PkFixture("message.bin");
    Outcome ours = Sign(Sign_Ed25519, PkFixture("ed25519_priv.pk8.der"), message);
    ASSERT_EQ(ours.code, 1) << ours.error;
    // A comparison byte by byte is possible because Ed25519 takes no random value when signing.
    // The ECDSA tests below have to let one side verify the other's signature instead.
    EXPECT_EQ(ours.output, PkFixture("ed25519_sig_openssl.bin"));
    EXPECT_EQ(
        Verify(Verify_Ed25519, PkFixture("ed25519_pub.spki.der"), message, PkFixture("ed25519_sig_openssl.bin")).code,
        1);
}

TEST(Ed25519Openssl, OpensslVerifiesOurKeysAndSignature)
{
    if (!OpensslAvailable())
        GTEST_SKIP() << "openssl not installed";
    Keys keys = GenerateEd25519("");
    Outcome signature = Sign(Sign_Ed25519, keys.privateKey, "to openssl");
    ASSERT_EQ(signature.code, 1);
    TempDir dir;
    EXPECT_TRUE(RunOpenssl("pkey -noout -inform DER -in " + dir.Write("priv.der", keys.privateKey)));
    // Ed25519 signs the message itself and not a digest of it, which is why openssl needs -rawin
    // here.
    EXPECT_TRUE(RunOpenssl("pkeyutl -verify -rawin -pubin -keyform DER -inkey " + dir.Write("pub.der", keys.publicKey) +
                           " -in " + dir.Write("m.bin", "to openssl") + " -sigfile " +
                           dir.Write("s.bin", signature.output)));
}

// One row for each kind of field, so the tests run the same steps over prime and binary curves.
// The tag is also the start of the fixture names: "ecp" leads to "ecp_pub.spki.der".
struct EcdsaField
{
    const char* tag;
    SignFn sign;
    VerifyFn verify;
};

const EcdsaField kEcdsaFields[] = {{"ecp", Sign_ECDSA_ECP, Verify_ECDSA_ECP},
                                   {"ec2n", Sign_ECDSA_EC2N, Verify_ECDSA_EC2N}};

TEST(EcdsaOpenssl, VerifiesOpensslSignature)
{
    const std::string message = PkFixture("message.bin");
    for (const EcdsaField& f : kEcdsaFields) {
        // The fixture holds r and s side by side without DER, the form that the verify functions
        // take.
        const std::string signature = PkFixture(std::string(f.tag) + "_ecdsa_sig_openssl.rs");
        const std::string key = PkFixture(std::string(f.tag) + "_pub.spki.der");
        Outcome valid = Verify(f.verify, key, message, signature);
        EXPECT_EQ(valid.code, 1) << f.tag << ": " << valid.error;
        std::string tampered = signature;
        // The last byte belongs to s, so this changes s by one and keeps the length.
        tampered.back() ^= 1;
        EXPECT_EQ(Verify(f.verify, key, message, tampered).code, 0) << f.tag;
    }
}

TEST(EcdsaOpenssl, OpensslVerifiesOurSignatures)
{
    if (!OpensslAvailable())
        GTEST_SKIP() << "openssl not installed";
    const std::string message = PkFixture("message.bin");
    TempDir dir;
    const std::string messagePath = dir.Write("m.bin", message);
    for (const EcdsaField& f : kEcdsaFields) {
        const std::string key = PkFixture(std::string(f.tag) + "_priv.pk8.der");
        Outcome first = Sign(f.sign, key, message);
        Outcome second = Sign(f.sign, key, message);
        ASSERT_EQ(first.code, 1) << first.error;
        EXPECT_NE(first.output, second.output) << f.tag; // a fresh random value per signature
        for (const Outcome* signature : {&first, &second}) {
            // Both signatures of a field go to the same file name, so each has to be verified
            // before the next one is written. The conversion is needed because openssl reads ECDSA
            // signatures as DER.
            const std::string path = dir.Write(std::string(f.tag) + "_sig.der", DerSignature(signature->output));
            // The signatures are made over a SHA-1 digest, so openssl has to be told -sha1 to
            // compute the same one.
            EXPECT_NE(OpensslOutput("dgst -sha1 -verify " + TestDataDir() + "/pk/" + f.tag +
                                    "_pub.spki.pem -signature " + path + " " + messagePath)
                          .find("Verified OK"),
                      std::string::npos)
                << f.tag;
        }
    }
}

TEST(EcKeys, EcdsaEcnrAndEciesShareTheirKeys)
{
    const std::string priv = PkFixture("ecp_priv.pk8.der");
    const std::string pub = PkFixture("ecp_pub.spki.der");
    Outcome ecnr = Sign(Sign_ECNR_ECP, priv, "shared");
    ASSERT_EQ(ecnr.code, 1) << ecnr.error;
    EXPECT_EQ(Verify(Verify_ECNR_ECP, pub, "shared", ecnr.output).code, 1);
    // An ECNR signature is no ECDSA signature, though the keys are the same.
    EXPECT_EQ(Verify(Verify_ECDSA_ECP, pub, "shared", ecnr.output).code, 0);

    // The same key pair now serves for encryption: the public half seals and the private half
    // opens. No seed is passed here, which is allowed.
    InputBuffer publicKey(pub), data("shared");
    OutputBuffer sealed;
    ErrorText error;
    ASSERT_EQ(Encrypt_ECIES_ECP(publicKey.Get(), 0, nullptr, 0, data.Get(), 0, data.Size(), sealed.Get(), 0, error,
                                sizeof error.text),
              1)
        << error.Str();
    InputBuffer privateKey(priv), ciphertext(sealed.Bytes());
    OutputBuffer plain;
    // Decryption takes one argument more than encryption: the first 0 after the ciphertext says
    // that it is not hex, and the next is the start of the window.
    ASSERT_EQ(Decrypt_ECIES_ECP(privateKey.Get(), 0, ciphertext.Get(), 0, 0, ciphertext.Size(), plain.Get(), 0, error,
                                sizeof error.text),
              1)
        << error.Str();
    EXPECT_EQ(plain.Bytes(), "shared");
}

TEST(EcKeys, WrongKeysAreRefusedWithText)
{
    struct Case
    {
        const char* name;
        SignFn sign;
        // Held by value, because several rows are built from temporary strings.
        std::string key;
    };
    const std::string ecp = PkFixture("ecp_priv.pk8.der");
    // The rows cover a key for the other kind of field, the wrong half of a pair, a cut-off key,
    // other algorithms and no key at all. The truncated one loses three bytes, so its outer DER
    // length promises more than there is.
    const Case cases[] = {
        {"prime key, binary field", Sign_ECDSA_EC2N, ecp},
        {"binary key, prime field", Sign_ECNR_ECP, PkFixture("ec2n_priv.pk8.der")},
        {"public key", Sign_ECDSA_ECP, PkFixture("ecp_pub.spki.der")},
        {"truncated", Sign_ECDSA_ECP, ecp.substr(0, ecp.size() - 3)},
        {"RSA key", Sign_ECDSA_ECP, PkFixture("rsa_priv.pk8.der")},
        {"ed25519 key", Sign_ECDSA_ECP, PkFixture("ed25519_priv.pk8.der")},
        {"EC key for ed25519", Sign_Ed25519, ecp},
        {"empty", Sign_ECGDSA_ECP, ""},
    };
    for (const Case& c : cases) {
        Outcome outcome = Sign(c.sign, c.key, "x");
        EXPECT_EQ(outcome.code, 0) << c.name;
        // Each of these has to fail while the key is decoded, before anything is signed, hence the
        // same text throughout and the empty output.
        EXPECT_NE(outcome.error.find("BER decode error"), std::string::npos) << c.name << ": " << outcome.error;
        EXPECT_EQ(outcome.output, "") << c.name;
    }
}

class EciesTest : public ::testing::Test
{
protected:
    // Each test gets a fresh secp256k1 pair. If that fails, the ASSERT keeps the test body from
    // running with empty keys.
    void SetUp() override
    {
        const CryptoPP::OID* curve = nullptr;
        GetCurveOid(13, 0, &curve); // secp256k1
        OutputBuffer priv, pub;
        ErrorText error;
        ASSERT_EQ(GenerateKeyPair_Ec_ECP(*curve, nullptr, 0, priv.Get(), pub.Get(), 0, error, sizeof error.text), 1);
        m_keys = {priv.Bytes(), pub.Bytes()};
    }

    // The seed is the same in every call, which is what gives the test for different ciphertexts
    // its meaning.
    Outcome Encrypt(const std::string& data, int outputAsHex = 0)
    {
        InputBuffer key(m_keys.publicKey), input(data);
        OutputBuffer out;
        ErrorText error;
        int code = Encrypt_ECIES_ECP(key.Get(), 0, reinterpret_cast<const uint8_t*>("seed"), 4, input.Get(), 0,
                                     input.Size(), out.Get(), outputAsHex, error, sizeof error.text);
        return {code, out.Bytes(), error.Str()};
    }

    // The window is measured in the bytes of data as given, so for hex it counts digits: a
    // ciphertext of 93 bytes is passed with a size of 186.
    Outcome Decrypt(const std::string& data, int dataIsHex = 0)
    {
        InputBuffer key(m_keys.privateKey), input(data);
        OutputBuffer out;
        ErrorText error;
        int code = Decrypt_ECIES_ECP(key.Get(), 0, input.Get(), dataIsHex, 0, input.Size(), out.Get(), 0, error,
                                     sizeof error.text);
        return {code, out.Bytes(), error.Str()};
    }

    Keys m_keys;
};

TEST_F(EciesTest, EmptyMessageIsPointAndTag)
{
    Outcome sealed = Encrypt("");
    ASSERT_EQ(sealed.code, 1) << sealed.error;
    // The uncompressed point takes 1 + 32 + 32 = 65 bytes and the tag 20. The message adds its own
    // length, here 0, so this is also the shortest valid ciphertext.
    EXPECT_EQ(sealed.output.size(), 85u);
    Outcome opened = Decrypt(sealed.output);
    EXPECT_EQ(opened.code, 1) << opened.error;
    EXPECT_EQ(opened.output, "");
}

TEST_F(EciesTest, SameSeedGivesDifferentCiphertexts)
{
    Outcome first = Encrypt("data");
    Outcome second = Encrypt("data");
    // A new ephemeral key is drawn for each message, and the seed does not make it repeat.
    EXPECT_NE(first.output, second.output);
    EXPECT_EQ(Decrypt(first.output).output, "data");
    EXPECT_EQ(Decrypt(second.output).output, "data");
}

TEST_F(EciesTest, HexCiphertextDecryptsLikeRaw)
{
    Outcome hex = Encrypt("hex data", 1);
    ASSERT_EQ(hex.code, 1);
    EXPECT_TRUE(IsUpperHex(hex.output));
    // "hex data" has 8 bytes, which makes 93 bytes and 186 digits.
    EXPECT_EQ(hex.output.size(), 2 * (85u + 8u));
    EXPECT_EQ(Decrypt(hex.output, 1).output, "hex data");
}

TEST_F(EciesTest, DamagedCiphertextWritesNothing)
{
    Outcome sealed = Encrypt("secret message");
    std::string tag = sealed.output;
    // The tag is at the end, so the point and the encrypted text stay intact and the failure comes
    // from the tag alone.
    tag.back() ^= 1;
    Outcome badTag = Decrypt(tag);
    EXPECT_EQ(badTag.code, 0);
    EXPECT_EQ(badTag.error, "ECIES: invalid ciphertext");
    EXPECT_EQ(badTag.output, "");

    std::string point = sealed.output;
    point[5] ^= 1; // the ephemeral point's x: no longer on the curve, so the point does not decode
    Outcome badPoint = Decrypt(point);
    EXPECT_EQ(badPoint.code, 0);
    // This text differs from the one for a bad tag, which shows that the point was refused first.
    EXPECT_EQ(badPoint.error, "CryptoPP: invalid group element");
    EXPECT_EQ(badPoint.output, "");

    // Shorter than the point and the tag: the library would read past the ciphertext.
    for (size_t length : {size_t{0}, size_t{1}, size_t{40}, size_t{84}}) {
        Outcome truncated = Decrypt(sealed.output.substr(0, length));
        EXPECT_EQ(truncated.code, 0) << length;
        EXPECT_EQ(truncated.error, "ECIES: invalid ciphertext") << length;
        // The hex form has to be measured after decoding. 84 bytes are 168 digits, which a limit
        // of 85 applied to the digits would let through.
        Outcome truncatedHex = Decrypt(ToHex(sealed.output.substr(0, length)), 1);
        EXPECT_EQ(truncatedHex.error, "ECIES: invalid ciphertext") << length;
    }
}

// The source pumps everything through in its constructor, so bytes is complete when the statement
// ends. Each filter owns the one attached to it, so the objects made with new are freed together
// with the source.
std::string HexBytes(const std::string& hex)
{
    std::string bytes;
    CryptoPP::StringSource(hex, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(bytes)));
    return bytes;
}

/** True when the encoded point lies on the curve and outside the subgroup of the base point. */
template <class EC>
bool OnCurveOutsideSubgroup(const CryptoPP::OID& oid, const std::string& encoded)
{
    // The decoder gets no length, so encoded must hold a full uncompressed point.
    const CryptoPP::DL_GroupParameters_EC<EC> group(oid);
    const typename EC::Point point =
        group.DecodeElement(reinterpret_cast<const CryptoPP::byte*>(encoded.data()), false);
    // A point of the subgroup times the subgroup order n gives the identity. Any other result
    // means that the point lies outside.
    return group.GetCurve().VerifyPoint(point) && !group.GetCurve().Multiply(group.GetSubgroupOrder(), point).identity;
}

// Curves with a cofactor have points that are on the curve but outside the key's subgroup; the point of such
// a ciphertext is refused as a point, before any tag is computed.
TEST(EciesEphemeralPoint, OutsideTheSubgroupIsAnInvalidGroupElement)
{
    const CryptoPP::OID* sect283k1 = nullptr;
    GetCurveOid(12, 1, &sect283k1);
    const CryptoPP::OID* secp128r2 = nullptr;
    GetCurveOid(3, 0, &secp128r2);

    // sect283k1 is y^2 + xy = x^3 + 1: x = 0 gives y = 1, a point that is its own negative (order 2).
    const std::string order2 = "\x04" + std::string(36 + 35, '\0') + "\x01";
    // The base point plus that point: on the curve, of order 2n.
    std::string shifted;
    {
        // The base point G has the odd order n and the added point T has order 2. So n(G + T) = nT
        // = T, which is not the identity, although the sum has a large order and looks like an
        // ordinary point.
        const CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N> group(*sect283k1);
        const CryptoPP::EC2NPoint sum =
            group.GetCurve().Add(group.GetSubgroupGenerator(), CryptoPP::EC2NPoint(CryptoPP::PolynomialMod2::Zero(),
                                                                                   CryptoPP::PolynomialMod2::One()));
        // The argument true asks for the uncompressed form. A field element of 283 bits takes 36
        // bytes, so the size is 1 + 36 + 36 = 73, the same as for the point of order 2.
        shifted.resize(group.GetEncodedElementSize(true));
        group.EncodeElement(true, sum, reinterpret_cast<CryptoPP::byte*>(shifted.data()));
    }
    // secp128r2 (cofactor 4): a point of order 4, n times a curve point, computed with python3 from SEC 2's
    // parameters.
    const std::string order4 = HexBytes("04EA1E91CC9229E872D1E910CE3EDCB318C4546D1CC297F9665785D3C2C61BD0EB");

    struct Case
    {
        const char* name;
        // Chooses the functions and the private key for the binary curve when true and for the
        // prime curve when false.
        bool binary;
        // A reference, so the strings above have to live as long as the table.
        const std::string& point;
    };
    const Case cases[] = {
        {"sect283k1, order 2", true, order2},
        {"sect283k1, base point + order 2", true, shifted},
        {"secp128r2, order 4", false, order4},
    };
    // Each curve needs a valid private key of its own, so that decryption gets past the key and as
    // far as the point.
    OutputBuffer binaryKey, binaryPublic, primeKey, primePublic;
    ErrorText error;
    ASSERT_EQ(GenerateKeyPair_Ec_EC2N(*sect283k1, nullptr, 0, binaryKey.Get(), binaryPublic.Get(), 0, error,
                                      sizeof error.text),
              1)
        << error.Str();
    ASSERT_EQ(
        GenerateKeyPair_Ec_ECP(*secp128r2, nullptr, 0, primeKey.Get(), primePublic.Get(), 0, error, sizeof error.text),
        1)
        << error.Str();
    const std::string binaryPrivate = binaryKey.Bytes(), primePrivate = primeKey.Bytes();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A point off the curve gives the same error text as one outside the subgroup. This check
        // makes sure that the refusal below comes from the subgroup and not from a mistyped point.
        ASSERT_TRUE(c.binary ? OnCurveOutsideSubgroup<CryptoPP::EC2N>(*sect283k1, c.point)
                             : OnCurveOutsideSubgroup<CryptoPP::ECP>(*secp128r2, c.point));
        // The point, a message and a tag: the tag is never reached.
        for (int hex : {0, 1}) {
            // The ciphertext is long enough to pass the length check: 73 + 7 + 20 = 100 bytes for
            // sect283k1 and 33 + 7 + 20 = 60 for secp128r2. The tag is filler, so if the point
            // were accepted, the error would be the one for an invalid ciphertext.
            const std::string ciphertext = c.point + "message" + std::string(20, '\x5A');
            InputBuffer key(c.binary ? binaryPrivate : primePrivate), input(hex ? ToHex(ciphertext) : ciphertext);
            OutputBuffer out;
            ErrorText decryptError;
            // The choice works because both functions have the same signature.
            const int code = (c.binary ? Decrypt_ECIES_EC2N : Decrypt_ECIES_ECP)(
                key.Get(), 0, input.Get(), hex, 0, input.Size(), out.Get(), 0, decryptError, sizeof decryptError.text);
            EXPECT_EQ(code, 0) << hex;
            EXPECT_EQ(decryptError.Str(), "CryptoPP: invalid group element") << hex;
            EXPECT_EQ(out.Bytes(), "") << hex;
        }
    }
}

} // namespace
} // namespace tessarin::test
