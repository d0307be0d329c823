// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/KeyConversions.h"

#include "publickey/EcKeyGeneration.h"
#include "publickey/EllipticCurveOidTable.h"
#include "publickey/RsaOperations.h"
#include "tests/publickey/PkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace tessarin::test {
namespace {

using PemToDerFn = int (*)(IDataProvider*, IDataProvider*, int, char*, int);
using DerToPemFn = int (*)(IDataProvider*, int, IDataProvider*, char*, int);

struct Result
{
    int code;
    std::string output;
    std::string error;
};

Result PemToDer(PemToDerFn fn, const std::string& input, int outputAsHex = 0)
{
    InputBuffer in(input);
    OutputBuffer out;
    ErrorText error;
    int code = fn(in.Get(), out.Get(), outputAsHex, error, sizeof error.text);
    return {code, out.Bytes(), error.Str()};
}

Result DerToPem(DerToPemFn fn, const std::string& input, int inputIsHex = 0)
{
    InputBuffer in(input);
    OutputBuffer out;
    ErrorText error;
    int code = fn(in.Get(), inputIsHex, out.Get(), error, sizeof error.text);
    return {code, out.Bytes(), error.Str()};
}

std::string WithoutCr(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// openssl's own PEM files, read by our PEM layer: accepted with the expected DER, or refused with a text.
struct PemReadCase
{
    const char* name;
    const char* fixture; // a fixture file, or literal text when it starts with '='
    PemToDerFn member;
    const char* expectedDer; // fixture holding the DER expected, or "" when not byte-comparable
    const char* error;       // expected error text (prefix), or "" on success
};

void PrintTo(const PemReadCase& c, std::ostream* os)
{
    *os << c.name;
}

const PemReadCase kPemReadCases[] = {
    {"RsaPublicSpki", "rsa_pub.spki.pem", ConvertKeyPemToDer_RsaPublicKey, "rsa_pub.spki.der", ""},
    {"RsaPublicPkcs1", "rsa_pub.pkcs1.pem", ConvertKeyPemToDer_RsaPublicKey, "rsa_pub.spki.der", ""},
    {"RsaPrivatePkcs8", "rsa_priv.pk8.pem", ConvertKeyPemToDer_RsaPrivateKey, "rsa_priv.pk8.der", ""},
    {"RsaPrivatePkcs1", "rsa_priv.pkcs1.pem", ConvertKeyPemToDer_RsaPrivateKey, "rsa_priv.pk8.der", ""},
    {"RsaPrivateEncryptedTraditional", "rsa_priv.enc_trad.pem", ConvertKeyPemToDer_RsaPrivateKey, "",
     "PEM_Load: RSA private key is encrypted"},
    {"RsaPrivateEncryptedPkcs8", "rsa_priv.enc_pk8.pem", ConvertKeyPemToDer_RsaPrivateKey, "",
     "PEM_Load: RSA private key is encrypted"},
    {"EcPublicPrime", "ecp_pub.spki.pem", ConvertKeyPemToDer_EcPublicKey_ECP, "ecp_pub.spki.der", ""},
    {"EcPublicBinary", "ec2n_pub.spki.pem", ConvertKeyPemToDer_EcPublicKey_EC2N, "ec2n_pub.spki.der", ""},
    {"EcPrivateWithParametersBlock", "ecp_priv.trad.pem", ConvertKeyPemToDer_EcPrivateKey_ECP, "", ""},
    {"EcdsaPrivateWithParametersBlock", "ecp_priv.trad.pem", ConvertKeyPemToDer_EcdsaPrivateKey_ECP, "", ""},
    {"EcPrivatePkcs8", "ecp_priv.pk8.pem", ConvertKeyPemToDer_EcPrivateKey_ECP, "", ""},
    {"EcPrivateBinary", "ec2n_priv.trad.pem", ConvertKeyPemToDer_EcPrivateKey_EC2N, "", ""},
    {"EcdsaPrivateBinaryPkcs8", "ec2n_priv.pk8.pem", ConvertKeyPemToDer_EcdsaPrivateKey_EC2N, "", ""},
    {"EcPrivateEncrypted", "ecp_priv.enc_trad.pem", ConvertKeyPemToDer_EcPrivateKey_ECP, "",
     "PEM_Load: EC private key is encrypted"},
    {"EcPrivateEncryptedPkcs8", "rsa_priv.enc_pk8.pem", ConvertKeyPemToDer_EcdsaPrivateKey_EC2N, "",
     "PEM_Load: EC private key is encrypted"},
    {"RsaKeyForEcPrivate", "rsa_priv.pk8.pem", ConvertKeyPemToDer_EcPrivateKey_ECP, "",
     "PEM_Load: not a private EC key"},
    {"EcKeyForRsaPrivate", "ecp_priv.pk8.pem", ConvertKeyPemToDer_RsaPrivateKey, "", "PEM_Load: not a RSA private key"},
    {"EcKeyForRsaPublic", "ecp_pub.spki.pem", ConvertKeyPemToDer_RsaPublicKey, "", "PEM_Load: not a RSA public key"},
    {"RsaKeyForEcPublic", "rsa_pub.spki.pem", ConvertKeyPemToDer_EcPublicKey_ECP, "", "PEM_Load: not a public EC key"},
    {"PrivateForPublic", "rsa_priv.pkcs1.pem", ConvertKeyPemToDer_RsaPublicKey, "", "PEM_Load: not a RSA public key"},
    {"PublicForPrivate", "ecp_pub.spki.pem", ConvertKeyPemToDer_EcPrivateKey_ECP, "", "PEM_Load: not a private EC key"},
    {"PrimeCurveForBinaryField", "ecp_pub.spki.pem", ConvertKeyPemToDer_EcPublicKey_EC2N, "", "BER decode error"},
    {"BinaryCurveForPrimeField", "ec2n_priv.trad.pem", ConvertKeyPemToDer_EcPrivateKey_ECP, "", "BER decode error"},
    {"Empty", "=", ConvertKeyPemToDer_RsaPublicKey, "", "PEM_Load: PEM object not available"},
    {"Garbage", "=just some text\n", ConvertKeyPemToDer_RsaPublicKey, "", "PEM_Load: PEM object not available"},
    {"OnlyParameters", "=-----BEGIN EC PARAMETERS-----\nBgUrgQQABg==\n-----END EC PARAMETERS-----\n",
     ConvertKeyPemToDer_EcPrivateKey_ECP, "", "PEM_Load: PEM object not available"},
    {"NoTrailer", "=-----BEGIN PUBLIC KEY-----\nMCQwDQYJKoZIhvcNAQEBBQADEwAwEAIJAMT8\n",
     ConvertKeyPemToDer_RsaPublicKey, "", "PEM_Load: PEM trailer not found"},
    {"MismatchedTrailer", "=-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
     ConvertKeyPemToDer_RsaPublicKey, "", "PEM_Load: PEM header and trailer do not match"},
    {"BadBase64", "=-----BEGIN PUBLIC KEY-----\nMC*wDQ==\n-----END PUBLIC KEY-----\n", ConvertKeyPemToDer_RsaPublicKey,
     "", "PEM_Load: invalid Base64 text"},
    {"TruncatedBody", "=-----BEGIN PUBLIC KEY-----\nMCQwDQYJKoZIhvcNAQEB\n-----END PUBLIC KEY-----\n",
     ConvertKeyPemToDer_RsaPublicKey, "", "BER decode error"},
};

class PemReadTest : public ::testing::TestWithParam<PemReadCase>
{};

TEST_P(PemReadTest, ReadsOrRefuses)
{
    const PemReadCase& c = GetParam();
    const std::string input = c.fixture[0] == '=' ? std::string(c.fixture + 1) : PkFixture(c.fixture);
    Result result = PemToDer(c.member, input);
    if (*c.error) {
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.error.substr(0, std::string(c.error).size()), c.error) << result.error;
        return;
    }
    ASSERT_EQ(result.code, 1) << result.error;
    EXPECT_EQ(result.error, "");
    if (*c.expectedDer)
        EXPECT_EQ(result.output, PkFixture(c.expectedDer));
    else
        EXPECT_FALSE(result.output.empty());
}

INSTANTIATE_TEST_SUITE_P(OpensslFiles, PemReadTest, ::testing::ValuesIn(kPemReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PemRead, EcPrivateKeyFromEveryFormIsTheSamePkcs8)
{
    Result fromTraditional = PemToDer(ConvertKeyPemToDer_EcPrivateKey_ECP, PkFixture("ecp_priv.trad.pem"));
    Result fromPkcs8 = PemToDer(ConvertKeyPemToDer_EcPrivateKey_ECP, PkFixture("ecp_priv.pk8.pem"));
    ASSERT_EQ(fromTraditional.code, 1) << fromTraditional.error;
    EXPECT_EQ(fromTraditional.output, fromPkcs8.output);
    if (!OpensslAvailable())
        GTEST_SKIP() << "openssl not installed";
    // openssl reads our PKCS #8 DER back to the very key it wrote: the same public key follows from it.
    TempDir dir;
    EXPECT_EQ(OpensslOutput("pkey -pubout -inform DER -in " + dir.Write("k.der", fromPkcs8.output)),
              PkFixture("ecp_pub.spki.pem"));
}

TEST(PemRead, HexOutputIsUpperCaseDer)
{
    Result hex = PemToDer(ConvertKeyPemToDer_RsaPublicKey, PkFixture("rsa_pub.spki.pem"), 1);
    ASSERT_EQ(hex.code, 1) << hex.error;
    EXPECT_EQ(hex.output, ToHex(PkFixture("rsa_pub.spki.der")));
}

// Our PEM text, compared with what openssl writes for the same key (openssl ends every line with LF alone).
struct PemWriteCase
{
    const char* name;
    const char* der;
    DerToPemFn member;
    const char* opensslPem;
    const char* firstLine;
};

void PrintTo(const PemWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

const PemWriteCase kPemWriteCases[] = {
    {"RsaPublic", "rsa_pub.spki.der", ConvertKeyDerToPem_RsaPublicKey, "rsa_pub.spki.pem",
     "-----BEGIN PUBLIC KEY-----"},
    {"RsaPrivate", "rsa_priv.pk8.der", ConvertKeyDerToPem_RsaPrivateKey, "rsa_priv.pkcs1.pem",
     "-----BEGIN RSA PRIVATE KEY-----"},
    {"EcPublicPrime", "ecp_pub.spki.der", ConvertKeyDerToPem_EcPublicKey_ECP, "ecp_pub.spki.pem",
     "-----BEGIN PUBLIC KEY-----"},
    {"EcPublicBinary", "ec2n_pub.spki.der", ConvertKeyDerToPem_EcPublicKey_EC2N, "ec2n_pub.spki.pem",
     "-----BEGIN PUBLIC KEY-----"},
    {"EcPrivatePrime", "ecp_priv.pk8.der", ConvertKeyDerToPem_EcPrivateKey_ECP, "ecp_priv.trad.pem",
     "-----BEGIN EC PRIVATE KEY-----"},
    {"EcdsaPrivateBinary", "ec2n_priv.pk8.der", ConvertKeyDerToPem_EcdsaPrivateKey_EC2N, "ec2n_priv.trad.pem",
     "-----BEGIN EC PRIVATE KEY-----"},
};

class PemWriteTest : public ::testing::TestWithParam<PemWriteCase>
{};

TEST_P(PemWriteTest, MatchesOpensslText)
{
    const PemWriteCase& c = GetParam();
    Result pem = DerToPem(c.member, PkFixture(c.der));
    ASSERT_EQ(pem.code, 1) << pem.error;
    EXPECT_EQ(pem.output.substr(0, std::string(c.firstLine).size() + 2), std::string(c.firstLine) + "\r\n");
    ASSERT_GE(pem.output.size(), 2u);
    EXPECT_EQ(pem.output.substr(pem.output.size() - 2), "\r\n");
    std::string expected = PkFixture(c.opensslPem);
    // openssl puts the curve's parameters block before its EC private key; ours has the curve inside.
    const std::string paramsEnd = "-----END EC PARAMETERS-----\n";
    if (size_t at = expected.find(paramsEnd); at != std::string::npos)
        expected.erase(0, at + paramsEnd.size());
    EXPECT_EQ(WithoutCr(pem.output), expected);
}

INSTANTIATE_TEST_SUITE_P(OpensslFiles, PemWriteTest, ::testing::ValuesIn(kPemWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PemWrite, EcPrivateKeyWithoutNamedCurveIsRefused)
{
    Result pem = DerToPem(ConvertKeyDerToPem_EcPrivateKey_ECP, PkFixture("ecp_priv.explicit.pk8.der"));
    EXPECT_EQ(pem.code, 0);
    EXPECT_EQ(pem.error, "PEM_DEREncode: failed to retrieve curve OID");
}

TEST(DerRead, HexInputInAnyCaseWithLineBreaks)
{
    std::string hex = ToHex(PkFixture("rsa_pub.spki.der"));
    std::string messy;
    for (size_t i = 0; i < hex.size(); ++i) {
        messy.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i]))));
        if (i % 60 == 59)
            messy += "\r\n";
    }
    Result fromHex = DerToPem(ConvertKeyDerToPem_RsaPublicKey, messy, 1);
    Result fromBinary = DerToPem(ConvertKeyDerToPem_RsaPublicKey, PkFixture("rsa_pub.spki.der"));
    ASSERT_EQ(fromHex.code, 1) << fromHex.error;
    EXPECT_EQ(fromHex.output, fromBinary.output);
}

TEST(DerRead, BadDerIsRefused)
{
    const std::string der = PkFixture("rsa_priv.pk8.der");
    for (const std::string& input : {der.substr(0, der.size() - 10), std::string(), PkFixture("rsa_priv.pk8.pem"),
                                     PkFixture("rsa_pub.spki.der")}) {
        Result result = DerToPem(ConvertKeyDerToPem_RsaPrivateKey, input);
        EXPECT_EQ(result.code, 0);
        EXPECT_NE(result.error.find("BER decode error"), std::string::npos) << result.error;
    }
}

TEST(RoundTrip, DerPemDerKeepsTheBytes)
{
    struct Pair
    {
        const char* der;
        DerToPemFn toPem;
        PemToDerFn toDer;
    };
    const Pair pairs[] = {
        {"rsa_pub.spki.der", ConvertKeyDerToPem_RsaPublicKey, ConvertKeyPemToDer_RsaPublicKey},
        {"rsa_priv.pk8.der", ConvertKeyDerToPem_RsaPrivateKey, ConvertKeyPemToDer_RsaPrivateKey},
        {"ecp_pub.spki.der", ConvertKeyDerToPem_EcPublicKey_ECP, ConvertKeyPemToDer_EcPublicKey_ECP},
        {"ec2n_pub.spki.der", ConvertKeyDerToPem_EcPublicKey_EC2N, ConvertKeyPemToDer_EcPublicKey_EC2N},
    };
    for (const Pair& p : pairs) {
        Result pem = DerToPem(p.toPem, PkFixture(p.der));
        ASSERT_EQ(pem.code, 1) << p.der << ": " << pem.error;
        Result der = PemToDer(p.toDer, pem.output);
        ASSERT_EQ(der.code, 1) << p.der << ": " << der.error;
        EXPECT_EQ(der.output, PkFixture(p.der)) << p.der;
    }
}

// Keys this program generates load in openssl, as DER and as our PEM.
TEST(OpensslReadsOurKeys, GeneratedKeysInDerAndPem)
{
    if (!OpensslAvailable())
        GTEST_SKIP() << "openssl not installed";
    TempDir dir;
    auto check = [&](const std::string& name, const std::string& priv, const std::string& pub, DerToPemFn privToPem,
                     DerToPemFn pubToPem) {
        EXPECT_TRUE(RunOpenssl("pkey -noout -inform DER -in " + dir.Write(name + "_priv.der", priv))) << name;
        EXPECT_TRUE(RunOpenssl("pkey -noout -pubin -inform DER -in " + dir.Write(name + "_pub.der", pub))) << name;
        Result privPem = DerToPem(privToPem, priv);
        Result pubPem = DerToPem(pubToPem, pub);
        ASSERT_EQ(privPem.code, 1) << privPem.error;
        ASSERT_EQ(pubPem.code, 1) << pubPem.error;
        // openssl derives the public key from our PEM private key: it must be the one we wrote.
        EXPECT_EQ(OpensslOutput("pkey -pubout -in " + dir.Write(name + "_priv.pem", privPem.output)),
                  WithoutCr(pubPem.output))
            << name;
        EXPECT_TRUE(RunOpenssl("pkey -noout -pubin -in " + dir.Write(name + "_pub.pem", pubPem.output))) << name;
    };

    OutputBuffer rsaPriv, rsaPub;
    ErrorText error;
    ASSERT_EQ(GenerateKeyPair_Rsa(512, nullptr, 0, rsaPriv.Get(), rsaPub.Get(), 0, error, sizeof error.text), 1);
    check("rsa", rsaPriv.Bytes(), rsaPub.Bytes(), ConvertKeyDerToPem_RsaPrivateKey, ConvertKeyDerToPem_RsaPublicKey);

    const CryptoPP::OID* curve = nullptr;
    GetCurveOid(13, 0, &curve); // secp256k1
    OutputBuffer ecpPriv, ecpPub;
    ASSERT_EQ(GenerateKeyPair_Ecdsa_ECP(*curve, nullptr, 0, ecpPriv.Get(), ecpPub.Get(), 0, error, sizeof error.text),
              1);
    check("ecp", ecpPriv.Bytes(), ecpPub.Bytes(), ConvertKeyDerToPem_EcdsaPrivateKey_ECP,
          ConvertKeyDerToPem_EcPublicKey_ECP);

    GetCurveOid(4, 1, &curve); // sect163k1
    OutputBuffer ec2nPriv, ec2nPub;
    ASSERT_EQ(GenerateKeyPair_Ec_EC2N(*curve, nullptr, 0, ec2nPriv.Get(), ec2nPub.Get(), 0, error, sizeof error.text),
              1);
    check("ec2n", ec2nPriv.Bytes(), ec2nPub.Bytes(), ConvertKeyDerToPem_EcPrivateKey_EC2N,
          ConvertKeyDerToPem_EcPublicKey_EC2N);
}

} // namespace
} // namespace tessarin::test
