// SPDX-License-Identifier: GPL-3.0-or-later
// Known answers from tools and vectors that share no code with Crypto++'s modes (openssl, python3-cryptography
// and Crypto++'s published TestVectors; tests/data/cipher/known_answers.vec names each source), each run through
// the cipher table's entries in both directions by one driver.
#include "CipherTestSupport.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

using namespace tessarin::test;

namespace {

struct Vector
{
    std::string source;
    std::string row;
    CipherModeId mode = CipherModeId::ECB; // ignored by stream rows
    CipherPadding padding = CipherPadding::None;
    int32_t tagSize = 0;
    Bytes key;
    Bytes iv;
    Bytes aad;
    Bytes plain;
    Bytes cipher;
    int line = 0;
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
        fields.push_back(Trim(line.substr(from, bar - from)));
    fields.push_back(Trim(line.substr(from)));
    return fields;
}

Bytes HexField(const std::string& field)
{
    return field == "-" ? Bytes() : FromHex(field);
}

CipherModeId ModeNamed(const std::string& name)
{
    if (name == "-")
        return CipherModeId::ECB;
    for (const auto& mode : CipherModeTable) {
        if (name == mode.shortName)
            return static_cast<CipherModeId>(mode.id);
    }
    throw std::invalid_argument("no mode " + name);
}

CipherPadding PaddingNamed(const std::string& name)
{
    const char* const names[] = {"None", "Zeros", "Pkcs5", "OneAndZeros", "W3c", "Default"};
    for (int i = 0; i < 6; ++i) {
        if (name == names[i])
            return static_cast<CipherPadding>(i);
    }
    throw std::invalid_argument("no padding " + name);
}

const std::vector<Vector>& Vectors()
{
    static const std::vector<Vector> vectors = [] {
        std::vector<Vector> out;
        std::ifstream in(TestDataDir() + "/cipher/known_answers.vec");
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.empty() || line[0] == '#')
                continue;
            const std::vector<std::string> f = Fields(line);
            if (f.size() != 10)
                throw std::runtime_error("known_answers.vec line " + std::to_string(number) + ": 10 fields wanted");
            out.push_back({f[0], f[1], ModeNamed(f[2]), PaddingNamed(f[3]), std::stoi(f[4]), HexField(f[5]),
                           HexField(f[6]), HexField(f[7]), HexField(f[8]), HexField(f[9]), number});
        }
        return out;
    }();
    return vectors;
}

bool IsAuthenticated(CipherModeId mode)
{
    return mode == CipherModeId::CCM || mode == CipherModeId::GCM || mode == CipherModeId::EAX;
}

void CheckVector(const Vector& v)
{
    const CipherTableRow& row = RowNamed(v.row);
    const CipherCall call{v.key, v.iv, v.aad, v.tagSize, v.mode, v.padding};

    const CipherResult enc = Encrypt(row, call, v.plain);
    ASSERT_EQ(enc.result, 1) << enc.error;
    EXPECT_EQ(enc.error, "");
    EXPECT_EQ(ToHex(enc.output), ToHex(v.cipher));

    // Zero padding cannot be told from data that ends in zeros: decryption keeps the zeros.
    Bytes expected = v.plain;
    if (v.padding == CipherPadding::Zeros && (v.mode == CipherModeId::ECB || v.mode == CipherModeId::CBC))
        expected.resize(v.cipher.size(), '\0');
    const CipherResult dec = Decrypt(row, call, v.cipher);
    ASSERT_EQ(dec.result, 1) << dec.error;
    EXPECT_EQ(ToHex(dec.output), ToHex(expected));
    if (row.isBlockCipher && IsAuthenticated(v.mode)) {
        EXPECT_EQ(dec.authOK, 1);
    }
}

/** Runs every vector whose source starts with prefix; returns how many. */
int CheckSource(const std::string& prefix)
{
    int count = 0;
    for (const Vector& v : Vectors()) {
        if (v.source.compare(0, prefix.size(), prefix) != 0)
            continue;
        ++count;
        SCOPED_TRACE("known_answers.vec line " + std::to_string(v.line) + ": " + v.source + " " + v.row + " " +
                     CipherModeTable[static_cast<int>(v.mode)].shortName + " " +
                     CipherPaddingNames[static_cast<int>(v.padding)]);
        CheckVector(v);
    }
    return count;
}

// One test per source with every case traced by its line: starting a process per vector costs more than the
// vector.
TEST(OpensslKnownAnswer, EncryptsAndDecrypts)
{
    EXPECT_EQ(CheckSource("openssl"), 193);
}

TEST(PythonAeadKnownAnswer, EncryptsAndVerifies)
{
    EXPECT_EQ(CheckSource("python3-cryptography"), 44);
}

TEST(CryptoppVector, EncryptsAndDecrypts)
{
    EXPECT_EQ(CheckSource("crypto++:"), 234);
}

// Rows without a vector for the library's settings: the published RC5 and SAFER data and openssl's RC2 use other
// round counts or effective key lengths than the library's defaults, and SEAL is published big-endian only.
// They are covered by the round trips.
const char* const kRowsWithoutIndependentVector[] = {
    "RC2", "RC5", "SAFER_K", "SAFER_SK", "SEAL LittleEndian",
};

TEST(KnownAnswerCoverage, EveryRowHasAVectorOrAStatedReason)
{
    std::set<std::string> covered;
    for (const Vector& v : Vectors())
        covered.insert(v.row);
    for (const char* name : kRowsWithoutIndependentVector)
        EXPECT_TRUE(covered.insert(name).second) << name << " has a vector now: drop it from the list";
    for (const auto& row : CipherTable)
        EXPECT_TRUE(covered.count(row.name)) << row.name;
}

} // namespace
