// SPDX-License-Identifier: GPL-3.0-or-later
// What the public-key operations refuse: windows that cannot be read, non-canonical signatures, public points
// off their curve, private keys whose values are out of range or do not fit together, key files too large to be keys.
#include "publickey/EcSignatures.h"
#include "publickey/Ecies.h"
#include "publickey/KeyConversions.h"
#include "publickey/KeyInfo.h"
#include "publickey/RsaOperations.h"

#include "data/CFileDataProvider.h"
#include "tests/data/DataTestSupport.h"
#include "tests/publickey/PkTestSupport.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace tessarin::test {
namespace {

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string Base64(const std::string& bytes)
{
    std::string text;
    CryptoPP::StringSource(bytes, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), true, 64));
    return text;
}

using VerifyFn = int (*)(IDataProvider*, int, IDataProvider*, uint64_t, uint64_t, IDataProvider*, int, char*, int);

// Every operation that finishes a message from a data window: its output is made only at the message's end.
using WindowOperation = int (*)(IDataProvider* key, IDataProvider* data, uint64_t size, IDataProvider* out,
                                char* errorText, int errorTextSize);

struct WindowOperationCase
{
    const char* name;
    const char* keyFixture;
    WindowOperation run;
};

void PrintTo(const WindowOperationCase& c, std::ostream* os)
{
    *os << c.name;
}

const WindowOperationCase kWindowOperations[] = {
    {"SignRsa", "rsa_priv.pk8.der",
     [](IDataProvider* k, IDataProvider* d, uint64_t n, IDataProvider* o, char* e, int s) {
         return SignRsa(k, 0, d, 0, n, o, 0, e, s);
     }},
    {"SignEcdsa", "ecp_priv.pk8.der",
     [](IDataProvider* k, IDataProvider* d, uint64_t n, IDataProvider* o, char* e, int s) {
         return Sign_ECDSA_ECP(k, 0, d, 0, n, o, 0, e, s);
     }},
    {"SignEd25519", "ed25519_priv.pk8.der",
     [](IDataProvider* k, IDataProvider* d, uint64_t n, IDataProvider* o, char* e, int s) {
         return Sign_Ed25519(k, 0, d, 0, n, o, 0, e, s);
     }},
    {"EncryptEcies", "ecp_pub.spki.der",
     [](IDataProvider* k, IDataProvider* d, uint64_t n, IDataProvider* o, char* e, int s) {
         return Encrypt_ECIES_ECP(k, 0, nullptr, 0, d, 0, n, o, 0, e, s);
     }},
};

struct ReadFailure
{
    const char* name;
    ReadFault fault;
    uint64_t limit;
};

void PrintTo(const ReadFailure& c, std::ostream* os)
{
    *os << c.name;
}

const ReadFailure kReadFailures[] = {
    {"FailsAtTheFirstByte", ReadFault::Failure, 0},
    {"NothingAtTheFirstByte", ReadFault::EmptySuccess, 0},
    {"FailsPartWay", ReadFault::Failure, 700},
};

class UnreadableWindow : public ::testing::TestWithParam<std::tuple<WindowOperationCase, ReadFailure>>
{};

TEST_P(UnreadableWindow, IsAnErrorAndLeavesNoOutput)
{
    const auto& [operation, failure] = GetParam();
    InputBuffer key(PkFixture(operation.keyFixture));
    ScriptedProvider data(Pattern(1000), failure.fault, failure.limit);
    data.Open();
    OutputBuffer out;
    ErrorText error;
    EXPECT_EQ(operation.run(key.Get(), &data, 1000, out.Get(), error, sizeof error.text), 0);
    EXPECT_EQ(error.Str(), "IDataProviderStore: error reading from DataProvider");
    EXPECT_EQ(out.Bytes(), "") << "nothing of a finished message may reach the output";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableWindow,
                         ::testing::Combine(::testing::ValuesIn(kWindowOperations), ::testing::ValuesIn(kReadFailures)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

TEST(UnreadableWindow, AWindowPastTheEndOfAnEmptyFileSignsNothing)
{
    TempDir dir;
    CFileDataProvider data;
    data.SetFileName(dir.Write("empty.bin", "").c_str());
    InputBuffer key(PkFixture("rsa_priv.pk8.der"));
    OutputBuffer out;
    ErrorText error;
    EXPECT_EQ(SignRsa(key.Get(), 0, &data, 0, 10, out.Get(), 0, error, sizeof error.text), 0);
    EXPECT_EQ(error.Str(), "IDataProviderStore: error reading from DataProvider");
    EXPECT_EQ(out.Bytes(), "");
}

int VerifyWith(VerifyFn verify, const std::string& publicKey, const std::string& message, const std::string& signature,
               std::string* errorOut)
{
    InputBuffer key(publicKey), data(message), sig(signature);
    ErrorText error;
    const int code = verify(key.Get(), 0, data.Get(), 0, data.Size(), sig.Get(), 0, error, sizeof error.text);
    *errorOut = error.Str();
    return code;
}

TEST(NonCanonicalSignature, RsaRefusesSPlusN)
{
    // python3-cryptography: a 1024-bit key, PKCS #1 v1.5 with SHA-1 over the message; "plusN" is s + n, which
    // still fits in the signature's 128 bytes. openssl and python3-cryptography refuse it.
    const std::string publicKey = FromHex(
        "30819f300d06092a864886f70d010101050003818d00308189028181009ed0688c7fd2ea7fb6511a4181a3ee6f7abc48d2632a970fdf6"
        "e45d748e1625a4411b150633f4cfac615b99d3fbddf52aff78b326fc91a6db4a54e139cc5d29ff4eec80dfe18773b30facc428d1480bb"
        "24ca6ced745d95549349ae3acd8a4d606c2068fee23a6ba71aa94279e13b954304831607c6a9a078cc0d1a2c964261730203010001");
    const std::string message = "the signature representative must be below n";
    const std::string signature = FromHex(
        "3d63cee99c915834c8b54f9aeb9768204ab7d5b82da662e99afcc7077ec0e67028def864c93c389e40ee44ae98a87b484f4026ffd76e"
        "042767d4ff302e90fe1684bb2506e59a9c3ff13f4b5af7cc7e375d324662464b15ed4d06e7c5ac430f1724a449f80767260ac95efdd4"
        "6c40a5a3307ce5a71aa777873d0e9a9be97ec77f");
    const std::string plusN = FromHex(
        "dc3437761c6442b47f0669dc6d3b568fc5741e8a90d0f9f97a6b0cdec7a248ca6cf0a9b52c7b85990703fe4bd8665a9aff37b23247371e"
        "951c7a4d43cb56d0b679a9ed14e3b3137b223a179d84e0fef281fcb34fbaa8ab41e050960079cd5c7790c4b2f6e9a191b1e408404e4d7c"
        "3ae634fffbaee1511800091bb4c87fc128f2");
    std::string error;
    EXPECT_EQ(VerifyWith(VerifyRsa, publicKey, message, signature, &error), 1) << error;
    EXPECT_EQ(VerifyWith(VerifyRsa, publicKey, message, plusN, &error), 0);
    EXPECT_EQ(error, "");
}

TEST(NonCanonicalSignature, Ed25519RefusesSNotBelowTheGroupOrder)
{
    const std::string publicKey =
        FromHex("302a300506032b6570032100100fdf47fb94f1536a4f7c3fda27383fa03375a8f527c537e6f1703c47f94f86");
    const std::string message = FromHex("6a0bc2b0057cedfc0fa2e3f7f7d39279b30f454a69dfd1117c758d86b19d85e0");
    const std::string signature =
        FromHex("0971f86d2c9c78582524a103cb9cf949522ae528f8054dc20107d999be673ff4e25ebf2f2928766b1248bec6e91697775f8446"
                "639ede46ad4df4053000000010");
    std::string error;
    EXPECT_EQ(VerifyWith(Verify_Ed25519, publicKey, message, signature, &error), 0);
    EXPECT_EQ(error, "");
}

// The fixture's public key with the last bit of y flipped: x stays, and no point of the curve has that y.
std::string OffCurve(const std::string& fixture)
{
    std::string key = PkFixture(fixture);
    key.back() = static_cast<char>(key.back() ^ 1);
    return key;
}

const char kOffCurveText[] = "Invalid EC public key: its point is not on the key's curve";

TEST(PublicPointOffTheCurve, IsRefusedByEncryptionConversionAndKeyInformation)
{
    struct Case
    {
        const char* fixture;
        std::function<int(IDataProvider*, IDataProvider*, char*, int)> run;
    };
    const Case cases[] = {
        {"ecp_pub.spki.der",
         [](IDataProvider* key, IDataProvider* out, char* e, int s) {
             InputBuffer data("message");
             return Encrypt_ECIES_ECP(key, 0, nullptr, 0, data.Get(), 0, data.Size(), out, 0, e, s);
         }},
        {"ec2n_pub.spki.der",
         [](IDataProvider* key, IDataProvider* out, char* e, int s) {
             InputBuffer data("message");
             return Encrypt_ECIES_EC2N(key, 0, nullptr, 0, data.Get(), 0, data.Size(), out, 0, e, s);
         }},
        {"ecp_pub.spki.der", [](IDataProvider* key, IDataProvider* out, char* e,
                                int s) { return ConvertKeyDerToPem_EcPublicKey_ECP(key, 0, out, e, s); }},
        {"ec2n_pub.spki.der", [](IDataProvider* key, IDataProvider* out, char* e,
                                 int s) { return ConvertKeyDerToPem_EcPublicKey_EC2N(key, 0, out, e, s); }},
        {"ecp_pub.spki.der",
         [](IDataProvider* key, IDataProvider*, char* e, int s) {
             return GetKeyInfo_EcPublicKey_ECP(key, KeyEncoding_Der, e, s).empty() ? 0 : 1;
         }},
        {"ecp_pub.spki.pem",
         [](IDataProvider* key, IDataProvider*, char* e, int s) {
             return GetKeyInfo_EcPublicKey_ECP(key, KeyEncoding_Pem, e, s).empty() ? 0 : 1;
         }},
        {"ec2n_pub.spki.pem", [](IDataProvider* key, IDataProvider* out, char* e,
                                 int s) { return ConvertKeyPemToDer_EcPublicKey_EC2N(key, out, 0, e, s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const bool pem = std::string(c.fixture).ends_with(".pem");
        {
            InputBuffer good(PkFixture(c.fixture));
            OutputBuffer out;
            ErrorText error;
            EXPECT_EQ(c.run(good.Get(), out.Get(), error, sizeof error.text), 1) << error.Str();
        }
        // In PEM the flip goes into the DER under the Base64: through the DER form of the same key.
        std::string bad = OffCurve(pem ? std::string(c.fixture).replace(std::string(c.fixture).size() - 3, 3, "der")
                                       : std::string(c.fixture));
        if (pem) {
            bad = "-----BEGIN PUBLIC KEY-----\n" + Base64(bad) + "-----END PUBLIC KEY-----\n";
        }
        InputBuffer key(bad);
        OutputBuffer out;
        ErrorText error;
        EXPECT_EQ(c.run(key.Get(), out.Get(), error, sizeof error.text), 0);
        EXPECT_EQ(error.Str(), kOffCurveText);
        EXPECT_EQ(out.Bytes(), "");
    }
}

// Private keys whose values are out of range or do not fit together, made by tests/data/pk/make_bad_private_keys.py
// and refused there by openssl ("invalid private key", "RSA key not ok") or, for ed25519, shown by
// python3-cryptography to carry another seed's public key. Base64 of PKCS #8 DER, then of the traditional form
// inside it (RFC 5915 with the curve, PKCS #1).
enum class KeyFamily
{
    Rsa,
    EcPrime,
    EcBinary,
    Ed25519
};

struct PrivateKeyCase
{
    const char* name;
    KeyFamily family;
    const char* pkcs8;
    const char* traditional;
};

void PrintTo(const PrivateKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

const PrivateKeyCase kBadPrivateKeys[] = {
    {"EcPrimeZero", KeyFamily::EcPrime,
     "MFcCAQAwEAYHKoZIzj0CAQYFK4EEAAYEQDA+AgEBBA4AAAAAAAAAAAAAAAAAAKAHBgUrgQQABqEgAx4ABAlIcjmZWl7na1X5wvCY"
     "qJzlr4ckwKI+Dg/3dQA=",
     "MD4CAQEEDgAAAAAAAAAAAAAAAAAAoAcGBSuBBAAGoSADHgAECUhyOZlaXudrVfnC8JionOWvhyTAoj4OD/d1AA=="},
    {"EcPrimeOrder", KeyFamily::EcPrime,
     "MFcCAQAwEAYHKoZIzj0CAQYFK4EEAAYEQDA+AgEBBA7bfCq/YuNedijfrGVhxaAHBgUrgQQABqEgAx4ABAlIcjmZWl7na1X5wvCY"
     "qJzlr4ckwKI+Dg/3dQA=",
     "MD4CAQEEDtt8Kr9i4152KN+sZWHFoAcGBSuBBAAGoSADHgAECUhyOZlaXudrVfnC8JionOWvhyTAoj4OD/d1AA=="},
    {"EcPrimeAboveOrder", KeyFamily::EcPrime,
     "MFcCAQAwEAYHKoZIzj0CAQYFK4EEAAYEQDA+AgEBBA7//////////////////6AHBgUrgQQABqEgAx4ABAlIcjmZWl7na1X5wvCY"
     "qJzlr4ckwKI+Dg/3dQA=",
     "MD4CAQEEDv//////////////////oAcGBSuBBAAGoSADHgAECUhyOZlaXudrVfnC8JionOWvhyTAoj4OD/d1AA=="},
    {"EcBinaryReported", KeyFamily::EcBinary,
     "MH4CAQAwEAYHKoZIzj0CAQYFK4EEABsEZzBlAgEBBGAADrPWaUlpBqG5nz3h31Rzcz/GfM2OkaRCrQBfQeuhQAM+AAQAx1GN65vq"
     "wDzCNQNBXRnhYkrBfegkbIFxih4iK0UAR8z5l2b6rggYndEDAZcmkfhlYsB3nS5yMRZlFGA=",
     "MG4CAQEEYAAOs9ZpSWkGobmfPeHfVHNzP8Z8zY6RpEKtAF9B66FAAz4ABADHUY3rm+rAPMI1A0FdGeFiSsF96CRsgXGKHiIrRQBH"
     "zPmXZvquCBid0QMBlyaR+GViwHedLnIxFmUUYKAHBgUrgQQAGw=="},
    {"EcBinaryZero", KeyFamily::EcBinary,
     "MFoCAQAwEAYHKoZIzj0CAQYFK4EEAAQEQzBBAgEBBA8AAAAAAAAAAAAAAAAAAACgBwYFK4EEAAShIgMgAAQAnXNhbzX0qxQH1zVi"
     "wQ8ApSgwJ3lY7oTRMV7TGIY=",
     "MEECAQEEDwAAAAAAAAAAAAAAAAAAAKAHBgUrgQQABKEiAyAABACdc2FvNfSrFAfXNWLBDwClKDAneVjuhNExXtMYhg=="},
    {"EcBinaryOrder", KeyFamily::EcBinary,
     "MFoCAQAwEAYHKoZIzj0CAQYFK4EEAAQEQzBBAgEBBA8BAAAAAAAAANnM7Io55W+gBwYFK4EEAAShIgMgAAQAnXNhbzX0qxQH1zVi"
     "wQ8ApSgwJ3lY7oTRMV7TGIY=",
     "MEECAQEEDwEAAAAAAAAA2czsijnlb6AHBgUrgQQABKEiAyAABACdc2FvNfSrFAfXNWLBDwClKDAneVjuhNExXtMYhg=="},
    {"RsaModulusNotPTimesQ", KeyFamily::Rsa,
     "MIIBUwIBADANBgkqhkiG9w0BAQEFAASCAT0wggE5AgEAAkBWSeX2YWBGFPO1lI9Vr7dXzz9NRd2/Lb+oMwcdiWA5rYnBkq3m981E"
     "WTnqdGR2iwftpuz6nXN1I9wbz0xu779zAgMBAAECQBmcfYEPjf+/IEb4/UI1kXmiretFnXetIIHQA4Ck0cbMfrnuYPfsH3mRB76O"
     "mYb9nLXujhBskf7Rxb/qcGyUIDECIQCkDo6ZA9ZPO1V6Con2tU3rELwSusniId0HwQUPIzLpmwIhAIal1z6nruXS5ECJww0VHAEt"
     "1qNN2OfFq/K1BD80MwHjAiBdo81yu0T03noQebl7rsq1tEyVKDaZMxj1FxArLr0dpwIgMni7xFqqrq9sq9x35tGA29hI2pH1untY"
     "RvQfkWmJrS0CIQCJCW+aJNL9NV3Cvs/1hyBtKe6gh/1MQpupj6Ds7s9c8A==",
     "MIIBOQIBAAJAVknl9mFgRhTztZSPVa+3V88/TUXdvy2/qDMHHYlgOa2JwZKt5vfNRFk56nRkdosH7abs+p1zdSPcG89Mbu+/cwID"
     "AQABAkAZnH2BD43/vyBG+P1CNZF5oq3rRZ13rSCB0AOApNHGzH657mD37B95kQe+jpmG/Zy17o4QbJH+0cW/6nBslCAxAiEApA6O"
     "mQPWTztVegqJ9rVN6xC8ErrJ4iHdB8EFDyMy6ZsCIQCGpdc+p67l0uRAicMNFRwBLdajTdjnxavytQQ/NDMB4wIgXaPNcrtE9N56"
     "EHm5e67KtbRMlSg2mTMY9RcQKy69HacCIDJ4u8Raqq6vbKvcd+bRgNvYSNqR9bp7WEb0H5Fpia0tAiEAiQlvmiTS/TVdwr7P9Ycg"
     "bSnuoIf9TEKbqY+g7O7PXPA="},
    {"RsaDNotTheInverseOfE", KeyFamily::Rsa,
     "MIIBUwIBADANBgkqhkiG9w0BAQEFAASCAT0wggE5AgEAAkBWSeX2YWBGFPO1lI9Vr7dXzz9NRd2/Lb+oMwcdiWA5rYnBkq3m981E"
     "WTnqdGR2iwftpuz6nXN1I9wbz0xu779xAgMBAAECQBmcfYEPjf+/IEb4/UI1kXmiretFnXetIIHQA4Ck0cbMfrnuYPfsH3mRB76O"
     "mYb9nLXujhBskf7Rxb/qcGyUIDMCIQCkDo6ZA9ZPO1V6Con2tU3rELwSusniId0HwQUPIzLpmwIhAIal1z6nruXS5ECJww0VHAEt"
     "1qNN2OfFq/K1BD80MwHjAiBdo81yu0T03noQebl7rsq1tEyVKDaZMxj1FxArLr0dpwIgMni7xFqqrq9sq9x35tGA29hI2pH1untY"
     "RvQfkWmJrS0CIQCJCW+aJNL9NV3Cvs/1hyBtKe6gh/1MQpupj6Ds7s9c8A==",
     "MIIBOQIBAAJAVknl9mFgRhTztZSPVa+3V88/TUXdvy2/qDMHHYlgOa2JwZKt5vfNRFk56nRkdosH7abs+p1zdSPcG89Mbu+/cQID"
     "AQABAkAZnH2BD43/vyBG+P1CNZF5oq3rRZ13rSCB0AOApNHGzH657mD37B95kQe+jpmG/Zy17o4QbJH+0cW/6nBslCAzAiEApA6O"
     "mQPWTztVegqJ9rVN6xC8ErrJ4iHdB8EFDyMy6ZsCIQCGpdc+p67l0uRAicMNFRwBLdajTdjnxavytQQ/NDMB4wIgXaPNcrtE9N56"
     "EHm5e67KtbRMlSg2mTMY9RcQKy69HacCIDJ4u8Raqq6vbKvcd+bRgNvYSNqR9bp7WEb0H5Fpia0tAiEAiQlvmiTS/TVdwr7P9Ycg"
     "bSnuoIf9TEKbqY+g7O7PXPA="},
    {"RsaWrongExponent1", KeyFamily::Rsa,
     "MIIBUwIBADANBgkqhkiG9w0BAQEFAASCAT0wggE5AgEAAkBWSeX2YWBGFPO1lI9Vr7dXzz9NRd2/Lb+oMwcdiWA5rYnBkq3m981E"
     "WTnqdGR2iwftpuz6nXN1I9wbz0xu779xAgMBAAECQBmcfYEPjf+/IEb4/UI1kXmiretFnXetIIHQA4Ck0cbMfrnuYPfsH3mRB76O"
     "mYb9nLXujhBskf7Rxb/qcGyUIDECIQCkDo6ZA9ZPO1V6Con2tU3rELwSusniId0HwQUPIzLpmwIhAIal1z6nruXS5ECJww0VHAEt"
     "1qNN2OfFq/K1BD80MwHjAiBdo81yu0T03noQebl7rsq1tEyVKDaZMxj1FxArLr0dqQIgMni7xFqqrq9sq9x35tGA29hI2pH1untY"
     "RvQfkWmJrS0CIQCJCW+aJNL9NV3Cvs/1hyBtKe6gh/1MQpupj6Ds7s9c8A==",
     "MIIBOQIBAAJAVknl9mFgRhTztZSPVa+3V88/TUXdvy2/qDMHHYlgOa2JwZKt5vfNRFk56nRkdosH7abs+p1zdSPcG89Mbu+/cQID"
     "AQABAkAZnH2BD43/vyBG+P1CNZF5oq3rRZ13rSCB0AOApNHGzH657mD37B95kQe+jpmG/Zy17o4QbJH+0cW/6nBslCAxAiEApA6O"
     "mQPWTztVegqJ9rVN6xC8ErrJ4iHdB8EFDyMy6ZsCIQCGpdc+p67l0uRAicMNFRwBLdajTdjnxavytQQ/NDMB4wIgXaPNcrtE9N56"
     "EHm5e67KtbRMlSg2mTMY9RcQKy69HakCIDJ4u8Raqq6vbKvcd+bRgNvYSNqR9bp7WEb0H5Fpia0tAiEAiQlvmiTS/TVdwr7P9Ycg"
     "bSnuoIf9TEKbqY+g7O7PXPA="},
    {"RsaWrongCoefficient", KeyFamily::Rsa,
     "MIIBUwIBADANBgkqhkiG9w0BAQEFAASCAT0wggE5AgEAAkBWSeX2YWBGFPO1lI9Vr7dXzz9NRd2/Lb+oMwcdiWA5rYnBkq3m981E"
     "WTnqdGR2iwftpuz6nXN1I9wbz0xu779xAgMBAAECQBmcfYEPjf+/IEb4/UI1kXmiretFnXetIIHQA4Ck0cbMfrnuYPfsH3mRB76O"
     "mYb9nLXujhBskf7Rxb/qcGyUIDECIQCkDo6ZA9ZPO1V6Con2tU3rELwSusniId0HwQUPIzLpmwIhAIal1z6nruXS5ECJww0VHAEt"
     "1qNN2OfFq/K1BD80MwHjAiBdo81yu0T03noQebl7rsq1tEyVKDaZMxj1FxArLr0dpwIgMni7xFqqrq9sq9x35tGA29hI2pH1untY"
     "RvQfkWmJrS0CIQCJCW+aJNL9NV3Cvs/1hyBtKe6gh/1MQpupj6Ds7s9c8Q==",
     "MIIBOQIBAAJAVknl9mFgRhTztZSPVa+3V88/TUXdvy2/qDMHHYlgOa2JwZKt5vfNRFk56nRkdosH7abs+p1zdSPcG89Mbu+/cQID"
     "AQABAkAZnH2BD43/vyBG+P1CNZF5oq3rRZ13rSCB0AOApNHGzH657mD37B95kQe+jpmG/Zy17o4QbJH+0cW/6nBslCAxAiEApA6O"
     "mQPWTztVegqJ9rVN6xC8ErrJ4iHdB8EFDyMy6ZsCIQCGpdc+p67l0uRAicMNFRwBLdajTdjnxavytQQ/NDMB4wIgXaPNcrtE9N56"
     "EHm5e67KtbRMlSg2mTMY9RcQKy69HacCIDJ4u8Raqq6vbKvcd+bRgNvYSNqR9bp7WEb0H5Fpia0tAiEAiQlvmiTS/TVdwr7P9Ycg"
     "bSnuoIf9TEKbqY+g7O7PXPE="},
    {"Ed25519OtherPublicKey", KeyFamily::Ed25519,
     "MFMCAQEwBQYDK2VwBCIEIAABAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4foSMDIQB5tVYuj+ZU+UB4sRLoqYunkB+FOuaV"
     "vtfg45ELrQSWZA==",
     ""},
};

// The family's own fixtures: PKCS #8 DER, and openssl's traditional PEM file.
const PrivateKeyCase kGoodPrivateKeys[] = {
    {"Rsa", KeyFamily::Rsa, "rsa_priv.pk8.der", "rsa_priv.pkcs1.pem"},
    {"EcPrime", KeyFamily::EcPrime, "ecp_priv.pk8.der", "ecp_priv.trad.pem"},
    {"EcBinary", KeyFamily::EcBinary, "ec2n_priv.pk8.der", "ec2n_priv.trad.pem"},
    {"Ed25519", KeyFamily::Ed25519, "ed25519_priv.pk8.der", ""},
};

std::string Pem(const std::string& label, const std::string& der)
{
    return "-----BEGIN " + label + "-----\n" + Base64(der) + "-----END " + label + "-----\n";
}

std::string FromBase64(const char* text)
{
    std::string bytes;
    CryptoPP::StringSource(text, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(bytes)));
    return bytes;
}

// Every entry that loads a private key, run on a key in a KeyEncoding; 1 when it did its work.
using PrivateKeyEntry = int (*)(IDataProvider* key, int encoding, IDataProvider* out, char* e, int s);

template <auto Fn>
int KeyInfoOf(IDataProvider* key, int encoding, IDataProvider*, char* e, int s)
{
    return Fn(key, encoding, e, s).empty() ? 0 : 1;
}

template <auto Fn>
int DerToPemOf(IDataProvider* key, int encoding, IDataProvider* out, char* e, int s)
{
    return Fn(key, encoding == KeyEncoding_DerHex, out, e, s);
}

template <auto Fn>
int PemToDerOf(IDataProvider* key, int, IDataProvider* out, char* e, int s)
{
    return Fn(key, out, 0, e, s);
}

template <auto Fn>
int SignWith(IDataProvider* key, int encoding, IDataProvider* out, char* e, int s)
{
    InputBuffer data("message");
    return Fn(key, encoding == KeyEncoding_DerHex, data.Get(), 0, data.Size(), out, 0, e, s);
}

// Decrypts a ciphertext made for the family's fixture public key: the good key opens it.
template <auto Decrypt>
int DecryptWith(const std::string& ciphertext, IDataProvider* key, int encoding, IDataProvider* out, char* e, int s)
{
    InputBuffer data(ciphertext);
    return Decrypt(key, encoding == KeyEncoding_DerHex, data.Get(), 0, 0, data.Size(), out, 0, e, s);
}

template <auto Encrypt>
std::string EciesCiphertext(const char* publicKeyFixture)
{
    InputBuffer key(PkFixture(publicKeyFixture)), data("message");
    OutputBuffer out;
    ErrorText error;
    EXPECT_EQ(Encrypt(key.Get(), 0, nullptr, 0, data.Get(), 0, data.Size(), out.Get(), 0, error, sizeof error.text), 1)
        << error.Str();
    return out.Bytes();
}

struct PrivateKeyEntryCase
{
    const char* name;
    KeyFamily family;
    PrivateKeyEntry run;
    bool takesDer;
    bool takesPem;
};

const PrivateKeyEntryCase kPrivateKeyEntries[] = {
    {"KeyInfoRsa", KeyFamily::Rsa, KeyInfoOf<GetKeyInfo_RsaPrivateKey>, true, true},
    {"ConvertRsaDerToPem", KeyFamily::Rsa, DerToPemOf<ConvertKeyDerToPem_RsaPrivateKey>, true, false},
    {"ConvertRsaPemToDer", KeyFamily::Rsa, PemToDerOf<ConvertKeyPemToDer_RsaPrivateKey>, false, true},
    {"SignRsa", KeyFamily::Rsa, SignWith<SignRsa>, true, false},
    {"DecryptRsa", KeyFamily::Rsa,
     [](IDataProvider* k, int n, IDataProvider* o, char* e, int s) {
         return DecryptWith<DecryptRsa>(PkFixture("rsa_oaep_openssl.bin"), k, n, o, e, s);
     },
     true, false},
    {"KeyInfoEcPrime", KeyFamily::EcPrime, KeyInfoOf<GetKeyInfo_EcPrivateKey_ECP>, true, true},
    {"KeyInfoEcdsaPrime", KeyFamily::EcPrime, KeyInfoOf<GetKeyInfo_EcdsaPrivateKey_ECP>, true, true},
    {"KeyInfoEcgdsaPrime", KeyFamily::EcPrime, KeyInfoOf<GetKeyInfo_EcgdsaPrivateKey_ECP>, true, false},
    {"ConvertEcPrimeDerToPem", KeyFamily::EcPrime, DerToPemOf<ConvertKeyDerToPem_EcPrivateKey_ECP>, true, false},
    {"ConvertEcdsaPrimeDerToPem", KeyFamily::EcPrime, DerToPemOf<ConvertKeyDerToPem_EcdsaPrivateKey_ECP>, true, false},
    {"ConvertEcPrimePemToDer", KeyFamily::EcPrime, PemToDerOf<ConvertKeyPemToDer_EcPrivateKey_ECP>, false, true},
    {"ConvertEcdsaPrimePemToDer", KeyFamily::EcPrime, PemToDerOf<ConvertKeyPemToDer_EcdsaPrivateKey_ECP>, false, true},
    {"SignEcdsaPrime", KeyFamily::EcPrime, SignWith<Sign_ECDSA_ECP>, true, false},
    {"SignEcgdsaPrime", KeyFamily::EcPrime, SignWith<Sign_ECGDSA_ECP>, true, false},
    {"SignEcnrPrime", KeyFamily::EcPrime, SignWith<Sign_ECNR_ECP>, true, false},
    {"DecryptEciesPrime", KeyFamily::EcPrime,
     [](IDataProvider* k, int n, IDataProvider* o, char* e, int s) {
         static const std::string ciphertext = EciesCiphertext<Encrypt_ECIES_ECP>("ecp_pub.spki.der");
         return DecryptWith<Decrypt_ECIES_ECP>(ciphertext, k, n, o, e, s);
     },
     true, false},
    {"KeyInfoEcBinary", KeyFamily::EcBinary, KeyInfoOf<GetKeyInfo_EcPrivateKey_EC2N>, true, true},
    {"KeyInfoEcdsaBinary", KeyFamily::EcBinary, KeyInfoOf<GetKeyInfo_EcdsaPrivateKey_EC2N>, true, true},
    {"KeyInfoEcgdsaBinary", KeyFamily::EcBinary, KeyInfoOf<GetKeyInfo_EcgdsaPrivateKey_EC2N>, true, false},
    {"ConvertEcBinaryDerToPem", KeyFamily::EcBinary, DerToPemOf<ConvertKeyDerToPem_EcPrivateKey_EC2N>, true, false},
    {"ConvertEcdsaBinaryDerToPem", KeyFamily::EcBinary, DerToPemOf<ConvertKeyDerToPem_EcdsaPrivateKey_EC2N>, true,
     false},
    {"ConvertEcBinaryPemToDer", KeyFamily::EcBinary, PemToDerOf<ConvertKeyPemToDer_EcPrivateKey_EC2N>, false, true},
    {"ConvertEcdsaBinaryPemToDer", KeyFamily::EcBinary, PemToDerOf<ConvertKeyPemToDer_EcdsaPrivateKey_EC2N>, false,
     true},
    {"SignEcdsaBinary", KeyFamily::EcBinary, SignWith<Sign_ECDSA_EC2N>, true, false},
    {"SignEcgdsaBinary", KeyFamily::EcBinary, SignWith<Sign_ECGDSA_EC2N>, true, false},
    {"SignEcnrBinary", KeyFamily::EcBinary, SignWith<Sign_ECNR_EC2N>, true, false},
    {"DecryptEciesBinary", KeyFamily::EcBinary,
     [](IDataProvider* k, int n, IDataProvider* o, char* e, int s) {
         static const std::string ciphertext = EciesCiphertext<Encrypt_ECIES_EC2N>("ec2n_pub.spki.der");
         return DecryptWith<Decrypt_ECIES_EC2N>(ciphertext, k, n, o, e, s);
     },
     true, false},
    {"SignEd25519", KeyFamily::Ed25519, SignWith<Sign_Ed25519>, true, false},
};

struct KeyInput
{
    const char* form;
    int encoding;
    std::string bytes;
};

// The key in every encoding an entry may be given: DER, DER hex, PEM of PKCS #8 and PEM of the traditional form.
std::vector<KeyInput> Encodings(KeyFamily family, const std::string& pkcs8, const std::string& traditionalPem)
{
    std::vector<KeyInput> inputs = {{"Der", KeyEncoding_Der, pkcs8},
                                    {"DerHex", KeyEncoding_DerHex, ToHex(pkcs8)},
                                    {"PemPkcs8", KeyEncoding_Pem, Pem("PRIVATE KEY", pkcs8)}};
    if (family != KeyFamily::Ed25519)
        inputs.push_back({"PemTraditional", KeyEncoding_Pem, traditionalPem});
    return inputs;
}

struct EntryResult
{
    int code;
    std::string error;
    std::string output;
};

template <class Check>
void ForEveryEntry(KeyFamily family, const std::vector<KeyInput>& inputs, Check check)
{
    for (const auto& entry : kPrivateKeyEntries) {
        if (entry.family != family)
            continue;
        for (const auto& input : inputs) {
            if (!(input.encoding == KeyEncoding_Pem ? entry.takesPem : entry.takesDer))
                continue;
            SCOPED_TRACE(std::string(entry.name) + " " + input.form);
            InputBuffer key(input.bytes);
            OutputBuffer out;
            ErrorText error;
            const int code = entry.run(key.Get(), input.encoding, out.Get(), error, sizeof error.text);
            check(EntryResult{code, error.Str(), out.Bytes()});
        }
    }
}

class BadPrivateKey : public ::testing::TestWithParam<PrivateKeyCase>
{};

TEST_P(BadPrivateKey, IsRefusedByEveryEntryInEveryEncoding)
{
    const PrivateKeyCase& c = GetParam();
    const char* label = c.family == KeyFamily::Rsa ? "RSA PRIVATE KEY" : "EC PRIVATE KEY";
    ForEveryEntry(c.family, Encodings(c.family, FromBase64(c.pkcs8), Pem(label, FromBase64(c.traditional))),
                  [](const EntryResult& result) {
                      EXPECT_EQ(result.code, 0);
                      EXPECT_EQ(result.error, "invalid private key");
                      EXPECT_EQ(result.output, "");
                  });
}

INSTANTIATE_TEST_SUITE_P(Cases, BadPrivateKey, ::testing::ValuesIn(kBadPrivateKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GoodPrivateKey, IsTakenByEveryEntryInEveryEncoding)
{
    for (const PrivateKeyCase& c : kGoodPrivateKeys) {
        SCOPED_TRACE(c.name);
        ForEveryEntry(c.family, Encodings(c.family, PkFixture(c.pkcs8), *c.traditional ? PkFixture(c.traditional) : ""),
                      [](const EntryResult& result) {
                          EXPECT_EQ(result.code, 1);
                          EXPECT_EQ(result.error, "");
                      });
    }
}

TEST(KeyFiles, ALargerFileThanAnyKeyIsRefusedWithText)
{
    InputBuffer key(std::string(1024 * 1024 + 1, '\x30'));
    ErrorText error;
    EXPECT_EQ(GetKeyInfo_RsaPrivateKey(key.Get(), KeyEncoding_Der, error, sizeof error.text), "");
    EXPECT_EQ(error.Str(), "Key file too large: a key file holds at most 1 MiB");
    OutputBuffer out;
    EXPECT_EQ(ConvertKeyPemToDer_RsaPrivateKey(key.Get(), out.Get(), 0, error, sizeof error.text), 0);
    EXPECT_EQ(error.Str(), "Key file too large: a key file holds at most 1 MiB");
}

} // namespace
} // namespace tessarin::test
