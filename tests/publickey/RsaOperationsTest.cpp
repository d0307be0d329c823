// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/RsaOperations.h"

#include "data/CFileDataProvider.h"
#include "tests/publickey/PkTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessarin::test {
namespace {

// Drives RSA key generation, OAEP encryption and decryption, signing and verification, and pins
// their return codes, error texts and output sizes. Small wrappers load keys and data into input
// buffers, call one engine function over the full data, and hand back code, output and error as
// plain values. RsaTest cases share one generated pair and must leave it unchanged, while the
// other suites generate small keys or read fixtures. Where openssl takes part, it is the
// independent check on the engine's formats.
struct KeyPair
{
    std::string privateKey;
    std::string publicKey;
};

// Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
// value. A failed generation is recorded, but the function goes on and returns whatever the
// buffers hold, so later checks in the caller may fail as well.
KeyPair Generate(unsigned bits, const std::string& seed = "seed", int asHex = 0)
{
    OutputBuffer priv, pub;
    ErrorText error;
    EXPECT_EQ(GenerateKeyPair_Rsa(bits, reinterpret_cast<const uint8_t*>(seed.data()),
                                  static_cast<uint32_t>(seed.size()), priv.Get(), pub.Get(), asHex, error,
                                  sizeof error.text),
              1)
        << error.Str();
    EXPECT_EQ(error.Str(), "");
    return {priv.Bytes(), pub.Bytes()};
}

struct Result
{
    int code;
    std::string output;
    std::string error;
};

Result Encrypt(const std::string& publicKey, const std::string& data, int keyIsHex = 0, int outputAsHex = 0)
{
    InputBuffer key(publicKey), input(data);
    OutputBuffer out;
    ErrorText error;
    int code = EncryptRsa(key.Get(), keyIsHex, reinterpret_cast<const uint8_t*>("s"), 1, input.Get(), 0, input.Size(),
                          out.Get(), outputAsHex, error, sizeof error.text);
    return {code, out.Bytes(), error.Str()};
}

// The two flags stand in the opposite order to Encrypt's: here the data's comes first, then the
// key's. Both are plain ints, so a swap compiles without complaint.
Result Decrypt(const std::string& privateKey, const std::string& data, int dataIsHex = 0, int keyIsHex = 0)
{
    InputBuffer key(privateKey), input(data);
    OutputBuffer out;
    ErrorText error;
    int code = DecryptRsa(key.Get(), keyIsHex, input.Get(), dataIsHex, 0, input.Size(), out.Get(), 0, error,
                          sizeof error.text);
    return {code, out.Bytes(), error.Str()};
}

Result Sign(const std::string& privateKey, const std::string& data, int outputAsHex = 0)
{
    InputBuffer key(privateKey), input(data);
    OutputBuffer out;
    ErrorText error;
    int code = SignRsa(key.Get(), 0, input.Get(), 0, input.Size(), out.Get(), outputAsHex, error, sizeof error.text);
    return {code, out.Bytes(), error.Str()};
}

// A code of 0 has two meanings that only the error tells apart: empty text for a signature that
// does not match, and a message for a check that could not be made.
Result Verify(const std::string& publicKey, const std::string& data, const std::string& signature,
              int signatureIsHex = 0)
{
    InputBuffer key(publicKey), input(data), sig(signature);
    ErrorText error;
    int code =
        VerifyRsa(key.Get(), 0, input.Get(), 0, input.Size(), sig.Get(), signatureIsHex, error, sizeof error.text);
    return {code, "", error.Str()};
}

// One 1024-bit pair for the whole suite: generation is the slow part.
class RsaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pair = new KeyPair(Generate(1024)); }
    static void TearDownTestSuite()
    {
        delete s_pair;
        s_pair = nullptr;
    }
    static KeyPair* s_pair;
};
KeyPair* RsaTest::s_pair = nullptr;

TEST_F(RsaTest, GeneratedPrivateKeyIsPkcs8WithExponent17)
{
    if (!OpensslAvailable())
        GTEST_SKIP() << "openssl not installed";
    TempDir dir;
    const std::string text =
        OpensslOutput("pkey -inform DER -noout -text -in " + dir.Write("k.der", s_pair->privateKey));
    EXPECT_NE(text.find("publicExponent: 17 (0x11)"), std::string::npos) << text;
    // The bracket stays open because openssl versions differ in what follows the bit count.
    EXPECT_NE(text.find("Private-Key: (1024 bit"), std::string::npos) << text;
    const std::string pub =
        OpensslOutput("pkey -pubin -inform DER -noout -text -in " + dir.Write("p.der", s_pair->publicKey));
    EXPECT_NE(pub.find("Exponent: 17 (0x11)"), std::string::npos) << pub;
}

TEST_F(RsaTest, HexOutputsAreUpperCaseDigitsOnly)
{
    // 512 bits leave room for the message: the modulus is 64 bytes and OAEP with SHA-1 takes 42,
    // so up to 22 bytes fit and "abc" is well inside.
    KeyPair hex = Generate(512, "", 1);
    EXPECT_TRUE(IsUpperHex(hex.privateKey));
    EXPECT_TRUE(IsUpperHex(hex.publicKey));
    // A hex key reads like its binary form, in either case.
    std::string lower = hex.publicKey;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Result encrypted = Encrypt(lower, "abc", 1);
    ASSERT_EQ(encrypted.code, 1) << encrypted.error;
    Result decrypted = Decrypt(hex.privateKey, encrypted.output, 0, 1);
    ASSERT_EQ(decrypted.code, 1) << decrypted.error;
    EXPECT_EQ(decrypted.output, "abc");
}

TEST(RsaKeyGeneration, EqualSeedsGiveDifferentKeys)
{
    // The seed is mixed into the system's entropy, never a replacement for it.
    KeyPair first = Generate(512, "same seed");
    KeyPair second = Generate(512, "same seed");
    EXPECT_NE(first.privateKey, second.privateKey);
    EXPECT_NE(first.publicKey, second.publicKey);
}

TEST(RsaKeyGeneration, TooSmallModulusFailsAndWritesNothing)
{
    OutputBuffer priv, pub;
    ErrorText error;
    EXPECT_EQ(GenerateKeyPair_Rsa(15, nullptr, 0, priv.Get(), pub.Get(), 0, error, sizeof error.text), 0);
    EXPECT_EQ(error.Str(), "InvertibleRSAFunction: specified modulus size is too small");
    EXPECT_EQ(priv.Bytes(), "");
    EXPECT_EQ(pub.Bytes(), "");
}

TEST(RsaKeyGeneration, KeyTooShortForTheSchemes)
{
    // A 256-bit modulus has 32 bytes, fewer than the 42 that OAEP with SHA-1 needs even for an
    // empty message. Generation itself accepts the size; the schemes refuse it on use.
    KeyPair tiny = Generate(256);
    EXPECT_EQ(Sign(tiny.privateKey, "data").error, "PK_Signer: key too short for this signature scheme");
    EXPECT_EQ(Verify(tiny.publicKey, "data", std::string(32, 'x')).error,
              "PK_Signer: key too short for this signature scheme");
    EXPECT_EQ(Encrypt(tiny.publicKey, "data").error,
              "RSA/OAEP-MGF1(SHA-1): this key is too short to encrypt any messages");
    // An empty message used to pass the length check and overrun the library's padding buffer.
    Result empty = Encrypt(tiny.publicKey, "");
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.error, "RSA/OAEP-MGF1(SHA-1): this key is too short to encrypt any messages");
    EXPECT_EQ(empty.output, "");
}

TEST_F(RsaTest, EncryptionIsRandomisedAndRoundTrips)
{
    const std::string data = "attack at dawn";
    Result first = Encrypt(s_pair->publicKey, data);
    Result second = Encrypt(s_pair->publicKey, data);
    ASSERT_EQ(first.code, 1) << first.error;
    ASSERT_EQ(second.code, 1) << second.error;
    // A ciphertext is as long as the modulus whatever the message length: 1024 / 8 = 128 bytes.
    EXPECT_EQ(first.output.size(), 128u);
    EXPECT_NE(first.output, second.output);
    EXPECT_EQ(Decrypt(s_pair->privateKey, first.output).output, data);
    EXPECT_EQ(Decrypt(s_pair->privateKey, second.output).output, data);
}

TEST_F(RsaTest, HexCiphertextWithSeparatorsDecrypts)
{
    Result encrypted = Encrypt(s_pair->publicKey, "hex", 0, 1);
    ASSERT_EQ(encrypted.code, 1);
    ASSERT_EQ(encrypted.output.size(), 256u);
    EXPECT_TRUE(IsUpperHex(encrypted.output));
    std::string spaced;
    // Puts a separator after each two digits: a line break at i = 30, 62 and so on up to 254,
    // elsewhere a space. The 256 digits become eight lines of 16 bytes.
    for (size_t i = 0; i < encrypted.output.size(); i += 2)
        spaced += encrypted.output.substr(i, 2) + (i % 32 == 30 ? "\r\n" : " ");
    Result decrypted = Decrypt(s_pair->privateKey, spaced, 1);
    ASSERT_EQ(decrypted.code, 1) << decrypted.error;
    EXPECT_EQ(decrypted.output, "hex");
}

TEST_F(RsaTest, MessageLengthLimit)
{
    // The limit is the modulus less two SHA-1 digests and two bytes: 128 - 2 * 20 - 2 = 86.
    // Testing 86 and 87 pins both sides of it.
    EXPECT_EQ(Encrypt(s_pair->publicKey, std::string(86, 'a')).code, 1);
    Result tooLong = Encrypt(s_pair->publicKey, std::string(87, 'a'));
    EXPECT_EQ(tooLong.code, 0);
    EXPECT_EQ(tooLong.error,
              "RSA/OAEP-MGF1(SHA-1): message length of 87 exceeds the maximum of 86 for this public key");
    EXPECT_EQ(tooLong.output, "");
}

TEST_F(RsaTest, AlteredOrOverlongCiphertextFails)
{
    Result encrypted = Encrypt(s_pair->publicKey, "x");
    std::string altered = encrypted.output;
    // One flipped bit keeps the length right, so decryption runs and it is the OAEP padding check
    // that fails.
    altered[5] ^= 1;
    EXPECT_EQ(Decrypt(s_pair->privateKey, altered).error, "RSA/OAEP-MGF1(SHA-1): invalid ciphertext");
    Result truncated = Decrypt(s_pair->privateKey, encrypted.output.substr(0, 60));
    EXPECT_EQ(truncated.code, 0);
    EXPECT_FALSE(truncated.error.empty());
    EXPECT_EQ(Decrypt(s_pair->privateKey, "").code, 0);
    // Longer than one block: refused before it is gathered, raw or as hex.
    Result overlong = Decrypt(s_pair->privateKey, encrypted.output + "z");
    EXPECT_EQ(overlong.code, 0);
    EXPECT_NE(overlong.error.find("ciphertext length"), std::string::npos) << overlong.error;
    // The extra bytes go in before the hex conversion, so the 260 digits are valid hex for 130
    // bytes and only the length can be at fault.
    Result overlongHex = Decrypt(s_pair->privateKey, ToHex(encrypted.output + "zz"), 1);
    EXPECT_EQ(overlongHex.code, 0);
    EXPECT_NE(overlongHex.error.find("ciphertext length"), std::string::npos) << overlongHex.error;
}

TEST_F(RsaTest, SignatureChecks)
{
    Result signature = Sign(s_pair->privateKey, "signed data");
    ASSERT_EQ(signature.code, 1) << signature.error;
    ASSERT_EQ(signature.output.size(), 128u);

    Result valid = Verify(s_pair->publicKey, "signed data", signature.output);
    EXPECT_EQ(valid.code, 1);
    EXPECT_EQ(valid.error, "");

    std::string flipped = signature.output;
    // Right size, wrong content: this must give 0 with no error text, unlike the size errors
    // further down.
    flipped[40] ^= 0x10;
    Result invalid = Verify(s_pair->publicKey, "signed data", flipped);
    EXPECT_EQ(invalid.code, 0);
    EXPECT_EQ(invalid.error, "");

    // One byte short (127), one byte too long (129), and one too long in hex, where "00" adds a
    // whole byte.
    EXPECT_EQ(Verify(s_pair->publicKey, "signed data", signature.output.substr(1)).error, "Signature size invalid");
    EXPECT_EQ(Verify(s_pair->publicKey, "signed data", signature.output + "!").error, "Signature size invalid");
    EXPECT_EQ(Verify(s_pair->publicKey, "signed data", ToHex(signature.output) + "00", 1).error,
              "Signature size invalid");

    std::string spacedHex;
    // Separates single digits, so the two halves of a byte are split too: "4A" becomes "4 A" and a
    // line break. The signature must still be read as the same 128 bytes.
    for (char c : ToHex(signature.output))
        spacedHex += std::string(1, c) + (c == 'A' ? "\n" : " ");
    EXPECT_EQ(Verify(s_pair->publicKey, "signed data", spacedHex, 1).code, 1);
}

TEST_F(RsaTest, KeysOfTheWrongKindAreRefused)
{
    EXPECT_NE(Decrypt(s_pair->publicKey, std::string(128, 'a')).error.find("BER decode error"), std::string::npos);
    EXPECT_NE(Sign(s_pair->publicKey, "x").error.find("BER decode error"), std::string::npos);
    EXPECT_NE(Encrypt(s_pair->privateKey, "x").error.find("BER decode error"), std::string::npos);
    EXPECT_NE(Verify(s_pair->privateKey, "x", std::string(128, 'a')).error.find("BER decode error"), std::string::npos);
    // Half of a DER key still starts with the header that announces the full length, so the
    // decoder runs out of bytes.
    std::string truncated = s_pair->publicKey.substr(0, s_pair->publicKey.size() / 2);
    EXPECT_NE(Encrypt(truncated, "x").error.find("BER decode error"), std::string::npos);
}

TEST(RsaErrors, NullErrorBufferStillFails)
{
    InputBuffer key("not a key"), data("x");
    OutputBuffer out;
    EXPECT_EQ(EncryptRsa(key.Get(), 0, nullptr, 0, data.Get(), 0, 1, out.Get(), 0, nullptr, 0), 0);
    char small[8];
    EXPECT_EQ(EncryptRsa(key.Get(), 0, nullptr, 0, data.Get(), 0, 1, out.Get(), 0, small, sizeof small), 0);
    EXPECT_EQ(std::string(small), "BER dec"); // cut to the buffer and terminated
}

TEST(RsaWindow, HugeWindowIsRefusedBeforeItIsGathered)
{
    // A sparse 4 GiB file: gathering it whole first would take the time and memory that the check saves.
    TempDir dir;
    const std::string path = dir.Write("big.bin", "");
    // 4 << 30 is 4294967296, one more than 32 bits can hold. A length cut to 32 bits would become
    // 0 and slip under the limit of 86; the full number in the expected text shows that it is
    // kept.
    std::filesystem::resize_file(path, 4ull << 30);
    CFileDataProvider file;
    ASSERT_EQ(file.SetFileName(path.c_str()), 1);
    ASSERT_EQ(file.Open(), 1);

    InputBuffer publicKey(PkFixture("rsa_pub.spki.der")), privateKey(PkFixture("rsa_priv.pk8.der"));
    OutputBuffer out;
    ErrorText error;
    EXPECT_EQ(EncryptRsa(publicKey.Get(), 0, nullptr, 0, &file, 0, 4ull << 30, out.Get(), 0, error, sizeof error.text),
              0);
    EXPECT_EQ(error.Str(),
              "RSA/OAEP-MGF1(SHA-1): message length of 4294967296 exceeds the maximum of 86 for this public key");
    EXPECT_EQ(DecryptRsa(privateKey.Get(), 0, &file, 0, 0, 4ull << 30, out.Get(), 0, error, sizeof error.text), 0);
    EXPECT_EQ(error.Str(), "RSA/OAEP-MGF1(SHA-1): ciphertext length exceeds the required length of 128 for this key");
    EXPECT_EQ(out.Bytes(), "");
}

// Interoperability with openssl: fixtures it made once, and openssl itself where installed.
TEST(RsaOpenssl, DecryptsOpensslCiphertext)
{
    // Starts from bytes openssl made, so a mistake that Encrypt and Decrypt share, which a round
    // trip would hide, shows up here.
    Result decrypted = Decrypt(PkFixture("rsa_priv.pk8.der"), PkFixture("rsa_oaep_openssl.bin"));
    ASSERT_EQ(decrypted.code, 1) << decrypted.error;
    EXPECT_EQ(decrypted.output, PkFixture("message.bin"));
}

TEST(RsaOpenssl, SignatureIsByteIdenticalToOpenssl)
{
    const std::string message = PkFixture("message.bin");
    Result signature = Sign(PkFixture("rsa_priv.pk8.der"), message);
    ASSERT_EQ(signature.code, 1) << signature.error;
    // Comparing bytes works because this signature scheme adds no randomness; ciphertexts differ
    // each time and are checked by decrypting instead.
    EXPECT_EQ(signature.output, PkFixture("rsa_sig_sha1_openssl.bin"));
    EXPECT_EQ(Verify(PkFixture("rsa_pub.spki.der"), message, PkFixture("rsa_sig_sha1_openssl.bin")).code, 1);
}

TEST(RsaOpenssl, OpensslDecryptsOurCiphertext)
{
    if (!OpensslAvailable())
        GTEST_SKIP() << "openssl not installed";
    const std::string message = PkFixture("message.bin");
    Result encrypted = Encrypt(PkFixture("rsa_pub.spki.der"), message);
    ASSERT_EQ(encrypted.code, 1) << encrypted.error;
    TempDir dir;
    const std::string in = dir.Write("c.bin", encrypted.output);
    // openssl must be told the scheme the engine names in its errors: OAEP with SHA-1 for both the
    // digest and the mask. Without the padding option pkeyutl would assume PKCS#1 v1.5. The PEM
    // key has to belong to the same pair as the DER public key used above.
    ASSERT_TRUE(RunOpenssl("pkeyutl -decrypt -inkey " + TestDataDir() + "/pk/rsa_priv.pk8.pem -in " + in + " -out " +
                           dir.File("m.bin") +
                           " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -pkeyopt rsa_mgf1_md:sha1"));
    EXPECT_EQ(ReadFileBytes(dir.File("m.bin")), message);
}

} // namespace
} // namespace tessarin::test
