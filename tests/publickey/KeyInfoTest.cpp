// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/KeyInfo.h"

#include "publickey/EcKeyGeneration.h"
#include "publickey/EllipticCurveOidTable.h"
#include "publickey/KeyConversions.h"
#include "publickey/detail/KeyInfoPrinters.h"
#include "tests/publickey/PkTestSupport.h"

#include <cryptopp/oids.h>
#include <gtest/gtest.h>

#include <ostream>

namespace tessarin::test {
namespace {

using KeyInfoFn = std::string (*)(IDataProvider*, int, char*, int);

struct Info
{
    std::string text;
    std::string error;
};

Info KeyInfo(KeyInfoFn fn, const std::string& key, int encoding)
{
    InputBuffer in(key);
    ErrorText error;
    std::string text = fn(in.Get(), encoding, error, sizeof error.text);
    return {text, error.Str()};
}

// Expected texts derived by make_fixtures.py from openssl's view of each key.
struct GoldenCase
{
    const char* name;
    KeyInfoFn entry;
    const char* der;
    const char* pem;
    const char* golden;
};

void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

const GoldenCase kGoldenCases[] = {
    {"RsaPublic", GetKeyInfo_RsaPublicKey, "rsa_pub.spki.der", "rsa_pub.spki.pem", "rsa_keyinfo_public.txt"},
    {"RsaPrivate", GetKeyInfo_RsaPrivateKey, "rsa_priv.pk8.der", "rsa_priv.pkcs1.pem", "rsa_keyinfo_private.txt"},
    {"EcPublicPrime", GetKeyInfo_EcPublicKey_ECP, "ecp_pub.spki.der", "ecp_pub.spki.pem", "ecp_keyinfo_public.txt"},
    {"EcPrivatePrime", GetKeyInfo_EcPrivateKey_ECP, "ecp_priv.pk8.der", "ecp_priv.trad.pem", "ecp_keyinfo_private.txt"},
    {"EcdsaPrivatePrime", GetKeyInfo_EcdsaPrivateKey_ECP, "ecp_priv.pk8.der", "ecp_priv.pk8.pem",
     "ecp_keyinfo_private.txt"},
    {"EcPublicBinary", GetKeyInfo_EcPublicKey_EC2N, "ec2n_pub.spki.der", "ec2n_pub.spki.pem",
     "ec2n_keyinfo_public.txt"},
    {"EcPrivateBinary", GetKeyInfo_EcPrivateKey_EC2N, "ec2n_priv.pk8.der", "ec2n_priv.trad.pem",
     "ec2n_keyinfo_private.txt"},
    {"EcdsaPrivateBinary", GetKeyInfo_EcdsaPrivateKey_EC2N, "ec2n_priv.pk8.der", "ec2n_priv.pk8.pem",
     "ec2n_keyinfo_private.txt"},
};

class KeyInfoGoldenTest : public ::testing::TestWithParam<GoldenCase>
{};

TEST_P(KeyInfoGoldenTest, EveryEncodingGivesTheGoldenText)
{
    const GoldenCase& c = GetParam();
    const std::string golden = PkFixture(c.golden);
    ASSERT_FALSE(golden.empty());
    const std::string der = PkFixture(c.der);
    std::string lowerHex = ToHex(der);
    for (char& ch : lowerHex)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::pair<std::string, int> inputs[] = {
        {der, KeyEncoding_Der}, {lowerHex + "\r\n", KeyEncoding_DerHex}, {PkFixture(c.pem), KeyEncoding_Pem}};
    for (const auto& [input, encoding] : inputs) {
        Info info = KeyInfo(c.entry, input, encoding);
        EXPECT_EQ(info.error, "") << "encoding " << encoding;
        EXPECT_EQ(info.text, golden) << "encoding " << encoding;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyInfoGoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyInfo, UnknownEncodingGivesNothingAndNoError)
{
    Info rsa = KeyInfo(GetKeyInfo_RsaPublicKey, PkFixture("rsa_pub.spki.der"), 3);
    EXPECT_EQ(rsa.text, "");
    EXPECT_EQ(rsa.error, "");
    Info ecgdsaPem = KeyInfo(GetKeyInfo_EcgdsaPublicKey_ECP, PkFixture("ecp_pub.spki.pem"), KeyEncoding_Pem);
    EXPECT_EQ(ecgdsaPem.text, "");
    EXPECT_EQ(ecgdsaPem.error, "");
}

TEST(KeyInfo, KeysOfTheWrongKindGiveAnErrorAndNoText)
{
    struct Case
    {
        KeyInfoFn entry;
        const char* fixture;
        int encoding;
        const char* error;
    };
    const Case cases[] = {
        {GetKeyInfo_RsaPrivateKey, "rsa_pub.spki.der", KeyEncoding_Der, "BER decode error"},
        {GetKeyInfo_EcPublicKey_EC2N, "ecp_pub.spki.der", KeyEncoding_Der, "BER decode error"},
        {GetKeyInfo_EcPrivateKey_ECP, "ec2n_priv.pk8.der", KeyEncoding_Der, "BER decode error"},
        {GetKeyInfo_RsaPublicKey, "rsa_pub.spki.pem", KeyEncoding_Der, "BER decode error"},
        {GetKeyInfo_RsaPrivateKey, "rsa_priv.enc_trad.pem", KeyEncoding_Pem, "PEM_Load: RSA private key is encrypted"},
        {GetKeyInfo_EcPublicKey_ECP, "rsa_pub.spki.pem", KeyEncoding_Pem, "PEM_Load: not a public EC key"},
    };
    for (const Case& c : cases) {
        Info info = KeyInfo(c.entry, PkFixture(c.fixture), c.encoding);
        EXPECT_EQ(info.text, "") << c.fixture;
        EXPECT_NE(info.error.find(c.error), std::string::npos) << c.fixture << ": " << info.error;
    }
}

TEST(KeyInfo, EcgdsaKeysShowTheirCurve)
{
    const CryptoPP::OID* curve = nullptr;
    GetCurveOid(0, 0, &curve); // secp112r1, the curve of the golden prime-field texts
    OutputBuffer priv, pub;
    ErrorText error;
    ASSERT_EQ(GenerateKeyPair_Ecgdsa_ECP(*curve, nullptr, 0, priv.Get(), pub.Get(), 1, error, sizeof error.text), 1);
    const std::string golden = PkFixture("ecp_keyinfo_public.txt");
    const std::string domain = golden.substr(0, golden.find("Public Point"));
    Info publicInfo = KeyInfo(GetKeyInfo_EcgdsaPublicKey_ECP, pub.Bytes(), KeyEncoding_DerHex);
    EXPECT_EQ(publicInfo.text.substr(0, domain.size()), domain) << publicInfo.error;
    Info privateInfo = KeyInfo(GetKeyInfo_EcgdsaPrivateKey_ECP, priv.Bytes(), KeyEncoding_DerHex);
    EXPECT_EQ(privateInfo.text.substr(0, domain.size()), domain) << privateInfo.error;
    EXPECT_NE(privateInfo.text.find("Private Number: "), std::string::npos);
}

TEST(KeyInfoPrinters, FailingCurvePartGivesNoPartialText)
{
    using namespace CryptoPP;
    // An order of 0 makes the cofactor a division by zero inside the library.
    const DL_GroupParameters_EC<ECP> good(ASN1::secp112r1());
    DL_GroupParameters_EC<ECP> broken;
    broken.Initialize(good.GetCurve(), good.GetSubgroupGenerator(), Integer::Zero(), Integer::Zero());
    DL_PublicKey_EC<ECP> key;
    key.AccessGroupParameters() = broken;
    key.SetPublicElement(good.GetSubgroupGenerator());

    ErrorText error;
    EXPECT_EQ(pk::PrintEcDomainParameters_ECP(broken, error, sizeof error.text), "");
    EXPECT_EQ(error.Str(), "Integer: division by zero");
    ErrorText keyError;
    EXPECT_EQ(pk::PrintEcPublicKey_ECP(key, keyError, sizeof keyError.text), "");
    EXPECT_EQ(keyError.Str(), "Integer: division by zero");
    EXPECT_EQ(pk::PrintEcPublicKey_ECP(key, nullptr, 0), "");
}

} // namespace
} // namespace tessarin::test
