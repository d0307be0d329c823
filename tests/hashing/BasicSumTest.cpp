// SPDX-License-Identifier: GPL-3.0-or-later
// The word sums as hash objects: values, wrapping, input cut anywhere, and what a final writes.
#include "hashing/BasicSum.h"

#include <gtest/gtest.h>

#include <cryptopp/cryptlib.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct SumCase
{
    const char* name;
    std::function<std::unique_ptr<CryptoPP::HashTransformation>()> make;
    const char* of0102030405; // expected digest of 01 02 03 04 05
    const char* ofFFFFFFFF;   // expected digest of FF FF FF FF
    const char* of01Then02;   // expected digest of 01 and 02 given in two calls
};

void PrintTo(const SumCase& c, std::ostream* os)
{
    *os << c.name;
}

template <class T>
std::unique_ptr<CryptoPP::HashTransformation> Make()
{
    return std::make_unique<T>();
}

std::string Hex(const std::vector<CryptoPP::byte>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (CryptoPP::byte b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Digest(CryptoPP::HashTransformation& sum, const std::vector<std::vector<CryptoPP::byte>>& pieces)
{
    for (const auto& piece : pieces) {
        sum.Update(piece.data(), piece.size());
    }
    std::vector<CryptoPP::byte> digest(sum.DigestSize());
    sum.Final(digest.data());
    return Hex(digest);
}

// Expected values worked by hand from the definition (words added modulo their width, the last one
// zero-padded at the end of the message, digest big-endian).
const SumCase kCases[] = {
    {"Sum8", Make<BasicSum8>, "0F", "FC", "03"},
    {"Sum16Little", Make<BasicSum16Little>, "0609", "FFFE", "0201"},
    {"Sum16Big", Make<BasicSum16Big>, "0906", "FFFE", "0102"},
    {"Sum32Little", Make<BasicSum32Little>, "04030206", "FFFFFFFF", "00000201"},
    {"Sum32Big", Make<BasicSum32Big>, "06020304", "FFFFFFFF", "01020000"},
    {"Sum64Little", Make<BasicSum64Little>, "0000000504030201", "00000000FFFFFFFF", "0000000000000201"},
    {"Sum64Big", Make<BasicSum64Big>, "0102030405000000", "FFFFFFFF00000000", "0102000000000000"},
};

class BasicSumTest : public ::testing::TestWithParam<SumCase>
{};

TEST_P(BasicSumTest, SumsWordsAndWraps)
{
    auto sum = GetParam().make();
    EXPECT_EQ(Digest(*sum, {{1, 2, 3, 4, 5}}), GetParam().of0102030405);
    EXPECT_EQ(Digest(*sum, {{0xFF, 0xFF, 0xFF, 0xFF}}), GetParam().ofFFFFFFFF);
    EXPECT_EQ(Digest(*sum, {}), std::string(2 * sum->DigestSize(), '0'));
    EXPECT_EQ(sum->AlgorithmName(), "BasicSum");
}

// A partial word waits for the next piece: the value does not depend on where the input is cut.
TEST_P(BasicSumTest, CarriesPartialWordsAcrossUpdates)
{
    auto sum = GetParam().make();
    EXPECT_EQ(Digest(*sum, {{1}, {2}}), GetParam().of01Then02);

    std::vector<CryptoPP::byte> data(1001);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<CryptoPP::byte>(i * 37 + 11);
    }
    const std::string whole = Digest(*sum, {data});
    for (size_t cut : {1u, 3u, 5u, 7u, 500u, 1000u}) {
        std::vector<std::vector<CryptoPP::byte>> pieces;
        for (size_t at = 0; at < data.size(); at += cut) {
            pieces.emplace_back(data.begin() + at, data.begin() + std::min(at + cut, data.size()));
        }
        EXPECT_EQ(Digest(*sum, pieces), whole) << "pieces of " << cut;
    }
}

// The library's Restart asks for no bytes into no buffer; a truncated final writes only what is asked.
TEST_P(BasicSumTest, FinalWritesOnlyTheBytesAskedAndRestarts)
{
    auto sum = GetParam().make();
    const CryptoPP::byte data[] = {1, 2, 3, 4, 5};
    sum->Update(data, sizeof(data));
    sum->Restart();
    EXPECT_EQ(Digest(*sum, {}), std::string(2 * sum->DigestSize(), '0'));

    sum->Update(data, sizeof(data));
    std::vector<CryptoPP::byte> out(sum->DigestSize() + 1, 0xEE);
    sum->TruncatedFinal(out.data(), 1);
    EXPECT_EQ(Hex({out[0]}), std::string(GetParam().of0102030405).substr(0, 2));
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0xEE) << "byte " << i << " written";
    }
    EXPECT_THROW(sum->TruncatedFinal(out.data(), sum->DigestSize() + 1), CryptoPP::Exception);
}

INSTANTIATE_TEST_SUITE_P(Sums, BasicSumTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
