// SPDX-License-Identifier: GPL-3.0-or-later
// Ed2k over sparse files around the 9,728,000-byte chunk, against values from rhash
// (tests/data/hash/make_ed2k_vectors.py).
#include "hashing/Ed2kHash.h"

#include "hashing/HashAlgorithmTable.h"
#include "tests/hashing/HashTestProviders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace {

using tessarin::test::OpenBuffer;
using tessarin::test::OpenFile;

// A sparse file of size bytes, zero but for 8-byte little-endian markers: p + 1 at every p = k * 1000003,
// then the size in the last 8 bytes. Quick to make at any size, and every chunk differs from the others.
std::string MakeMarkedFile(const tessarin::test::TempDir& dir, uint64_t size)
{
    const std::string path = dir.File("ed2k-" + std::to_string(size) + ".bin");
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    auto put = [fd](uint64_t at, uint64_t value) {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        }
        EXPECT_EQ(::pwrite(fd, bytes, 8, static_cast<off_t>(at)), 8);
    };
    for (uint64_t p = 0; p + 8 <= size; p += 1000003) {
        put(p, p + 1);
    }
    if (size >= 8) {
        put(size - 8, size);
    }
    ::close(fd);
    return path;
}

struct Ed2kCase
{
    const char* name;
    uint64_t fileSize;
    uint64_t start;
    uint64_t length;
    const char* expected;
};

void PrintTo(const Ed2kCase& c, std::ostream* os)
{
    *os << c.name;
}

// rhash --ed2k, except at exact multiples of the chunk, where rhash hashes one more, empty chunk: there the
// values are MD4 of the chunk's bytes (one chunk) or MD4 of the chunks' MD4s (rhash --md4 on each).
const Ed2kCase kCases[] = {
    {"Below", 100000, 0, 100000, "1471D1F59E791E953311CFDFB227D6FF"},
    {"OneByteShortOfAChunk", 9727999, 0, 9727999, "A897F2A0555D56EF30231540D934C553"},
    {"ExactlyOneChunk", 9728000, 0, 9728000, "D9476752A0E7BC7E524B147E8FABC728"},
    {"OneByteIntoTheSecondChunk", 9728001, 0, 9728001, "83C7289B34D29D6339939AFFE567BAA9"},
    {"ExactlyTwoChunks", 19456000, 0, 19456000, "6FA372633C7BD347C3A3611239840F02"},
    {"TwoChunksAndAByte", 19456001, 0, 19456001, "044D0CDF4924FAFF244A94785408F066"},
    {"OddWindow", 19460000, 1001, 9728001, "8FA09CF9A66F88C037A216435C434545"},
};

class Ed2kTest : public ::testing::TestWithParam<Ed2kCase>
{};

TEST_P(Ed2kTest, MatchesReference)
{
    const Ed2kCase& c = GetParam();
    tessarin::test::TempDir dir;
    auto file = OpenFile(MakeMarkedFile(dir, c.fileSize));
    char error[1024] = "stale";
    EXPECT_EQ(ComputeHash_Ed2k(file.get(), c.start, c.length, error, sizeof(error)), c.expected);
    EXPECT_STREQ(error, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Ed2kTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ed2k, EmptyWindowIsTheMd4OfTheEmptyMessage)
{
    const std::string bytes = "abc";
    auto memory = OpenBuffer(bytes);
    char error[1024] = "stale";
    // MD4("") from RFC 1320.
    EXPECT_EQ(ComputeHash_Ed2k(memory.get(), 1, 0, error, sizeof(error)), "31D6CFE0D16AE931B73C59D7E0C089C0");
    EXPECT_STREQ(error, "");
    EXPECT_EQ(ComputeHash_Ed2k(nullptr, 0, 0, nullptr, 0), "31D6CFE0D16AE931B73C59D7E0C089C0");
}

TEST(Ed2k, OneChunkEqualsMd4AndTheTableRowCallsIt)
{
    const std::string bytes = "abc";
    auto memory = OpenBuffer(bytes);
    const HashAlgorithmEntry* row = FindHashAlgorithmByName("Ed2k");
    ASSERT_NE(row, nullptr);
    // MD4("abc") from RFC 1320.
    EXPECT_EQ(row->hashFn(memory.get(), 0, 3, nullptr, 0), "A448017AAF21D8525FC10AE87AA6729D");
}

TEST(Ed2k, WindowPastTheEndFails)
{
    tessarin::test::TempDir dir;
    const std::string bytes(100, 'x');
    auto memory = OpenBuffer(bytes);
    auto file = OpenFile(dir.Write("short.bin", bytes));
    for (IDataProvider* provider : {memory.get(), file.get()}) {
        char error[1024] = "stale";
        EXPECT_EQ(ComputeHash_Ed2k(provider, 50, 51, error, sizeof(error)), "");
        EXPECT_STREQ(error, "Ed2kHash Error getting data");
    }
    char small[8];
    EXPECT_EQ(ComputeHash_Ed2k(memory.get(), 0, 101, small, sizeof(small)), "");
    EXPECT_STREQ(small, "Ed2kHas");
}

TEST(Ed2k, BufferHelpers)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    char error[1024] = "stale";
    EXPECT_EQ(Md4BufferHex(abc, 3, error, sizeof(error)), "A448017AAF21D8525FC10AE87AA6729D");
    EXPECT_STREQ(error, "");
}

} // namespace
