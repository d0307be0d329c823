// SPDX-License-Identifier: GPL-3.0-or-later
// Every hash and keyed row against digests from other tools (tests/data/hash/digests.vec, see
// make_vectors.py there), over a memory block and over a file window at an odd offset.
#include "hashing/HashAlgorithmTable.h"

#include "tests/hashing/HashTestProviders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tessarin::test::OpenBuffer;
using tessarin::test::OpenFile;
using tessarin::test::PatternBytes;

struct Vector
{
    std::string row;
    std::string key; // message form, or "-" for the plain column
    std::string message;
    std::string digest;
    int line = 0;
};

std::string FromHex(std::string_view hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// The message forms of the vector file: "text:", "hex:", "pattern:N", "repeat:N:T", "rephex:N:H".
std::string Expand(const std::string& form)
{
    const size_t colon = form.find(':');
    const std::string kind = form.substr(0, colon);
    const std::string rest = form.substr(colon + 1);
    if (kind == "text") {
        return rest;
    }
    if (kind == "hex") {
        return FromHex(rest);
    }
    if (kind == "pattern") {
        return PatternBytes(std::stoul(rest));
    }
    if (kind == "repeat" || kind == "rephex") {
        const size_t split = rest.find(':');
        const std::string unit = kind == "repeat" ? rest.substr(split + 1) : FromHex(rest.substr(split + 1));
        std::string out;
        for (unsigned long i = std::stoul(rest.substr(0, split)); i > 0; --i) {
            out += unit;
        }
        return out;
    }
    throw std::invalid_argument("unknown message form: " + form);
}

const std::vector<Vector>& Vectors()
{
    static const std::vector<Vector> vectors = [] {
        std::vector<Vector> out;
        std::ifstream in(tessarin::test::TestDataDir() + "/hash/digests.vec");
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            // Fields are separated by " | " exactly: a key such as "text:The " keeps its blank.
            std::vector<std::string> fields;
            for (size_t from = 0;;) {
                const size_t to = line.find(" | ", from);
                fields.push_back(line.substr(from, to - from));
                if (to == std::string::npos) {
                    break;
                }
                from = to + 3;
            }
            if (fields.size() != 4) {
                throw std::runtime_error("digests.vec line " + std::to_string(number) + ": four fields expected");
            }
            out.push_back({fields[0], fields[1], fields[2], fields[3], number});
        }
        return out;
    }();
    return vectors;
}

struct RowCase
{
    const HashAlgorithmEntry* row;
    bool keyed;
    std::string Label() const { return std::string(row->name) + (keyed ? " (keyed)" : ""); }
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.Label();
}

// Rows with a function of their own in the digest pipeline; Ed2k has its own test.
std::vector<RowCase> RowCases()
{
    std::vector<RowCase> cases;
    for (const HashAlgorithmEntry& row : HashAlgorithmTable) {
        if (row.hashFn != nullptr && row.id != HashId_Ed2k) {
            cases.push_back({&row, false});
        }
    }
    for (const HashAlgorithmEntry& row : HashAlgorithmTable) {
        if (row.hmacFn != nullptr) {
            cases.push_back({&row, true});
        }
    }
    return cases;
}

std::vector<const Vector*> VectorsOf(const RowCase& c)
{
    std::vector<const Vector*> out;
    for (const Vector& v : Vectors()) {
        if (v.row == c.row->name && (v.key != "-") == c.keyed) {
            out.push_back(&v);
        }
    }
    return out;
}

std::string Compute(const RowCase& c, IDataProvider* data, uint64_t start, uint64_t size, const std::string& key,
                    char* error)
{
    if (c.keyed) {
        return c.row->hmacFn(data, start, size, reinterpret_cast<const uint8_t*>(key.data()),
                             static_cast<uint32_t>(key.size()), error, 1024);
    }
    return c.row->hashFn(data, start, size, error, 1024);
}

class DigestKnownAnswer : public ::testing::TestWithParam<RowCase>
{};

TEST_P(DigestKnownAnswer, MatchesReferenceOverMemoryAndOddFileWindow)
{
    const RowCase& c = GetParam();
    const auto vectors = VectorsOf(c);
    ASSERT_FALSE(vectors.empty()) << c.Label() << " has no vectors";
    tessarin::test::TempDir dir;
    for (const Vector* v : vectors) {
        SCOPED_TRACE("digests.vec line " + std::to_string(v->line));
        const std::string message = Expand(v->message);
        const std::string key = v->key == "-" ? std::string() : Expand(v->key);
        char error[1024] = "stale";

        auto memory = OpenBuffer(message);
        EXPECT_EQ(Compute(c, memory.get(), 0, message.size(), key, error), v->digest);
        EXPECT_STREQ(error, "");

        // The same bytes inside a file, from an odd offset, with other bytes on both sides.
        const std::string file =
            dir.Write("window.bin", std::string(1001, '\xA5') + message + std::string(777, '\x5A'));
        auto window = OpenFile(file);
        EXPECT_EQ(Compute(c, window.get(), 1001, message.size(), key, error), v->digest);
        EXPECT_STREQ(error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DigestKnownAnswer, ::testing::ValuesIn(RowCases()),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                             std::string name;
                             for (char ch : info.param.Label()) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// Every row has an empty message and one that crosses the readers' block sizes (every vector also runs
// over an odd file window).
TEST(DigestKnownAnswerCoverage, EveryRowHasEmptyAndLongVectors)
{
    for (const RowCase& c : RowCases()) {
        bool empty = false;
        bool crossing = false;
        for (const Vector* v : VectorsOf(c)) {
            const size_t length = Expand(v->message).size();
            empty = empty || length == 0;
            crossing = crossing || length > 4096;
        }
        EXPECT_TRUE(empty && crossing) << c.Label() << " lacks " << (empty ? "" : "an empty message ")
                                       << (crossing ? "" : "a long message");
    }
    // Every vector names a row of the table.
    for (const Vector& v : Vectors()) {
        EXPECT_NE(FindHashAlgorithmByName(v.row), nullptr) << "line " << v.line;
    }
}

} // namespace
