// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/backends/XxhashBackend.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/CFileDataProvider.h"
#include "tests/hashing/CrcTestProviders.h"
#include "tests/support/TempDir.h"

using tessarin::test::CFailingWindowProvider;
using tessarin::test::CFileLikeProvider;
using tessarin::test::COpenBuffer;
using tessarin::test::Pattern;
using tessarin::test::WindowFailureCase;

namespace {

// Pattern(length) hashed by `xxhsum -H0`, `-H1`, `-H2` (high half first) and `-H3` (xxHash 0.8.1).
struct XxCase
{
    // The lengths serve as test name suffixes too, so they must stay distinct.
    size_t length;
    uint32_t xxh32;
    uint64_t xxh64;
    uint64_t xxh3_128High;
    uint64_t xxh3_128Low;
    uint64_t xxh3_64;
};

// The lengths sit on both sides of the points where XXH3 changes its method: 3 and 4, 16 and 17,
// 128 and 129, 240 and 241. For 1 to 3 bytes and above 240 the 64-bit value equals the low half of
// the 128-bit one, as in the rows 3 and 241. In between, and for no bytes, the two differ, so
// swapping the functions shows up there.
const XxCase kXxhsum[] = {
    {0, 0x02cc5d05, 0xef46db3751d8e999, 0x99aa06d3014798d8, 0x6001c324468d497f, 0x2d06800538d394c2},
    {1, 0xcf65b03e, 0xe934a84adb052768, 0xa6cd5e9392000f6a, 0xc44bdff4074eecdb, 0xc44bdff4074eecdb},
    {3, 0x7b62c7c0, 0xe5d2be4ae4b3469a, 0x4af3603b5bd30dfe, 0x3698b80191e625f9, 0x3698b80191e625f9},
    {4, 0x22ed09a4, 0x3b4d7f7c6bd1ae90, 0x11527735d62fce43, 0xeecdfa5a3b083ba8, 0x2e4ac2f1c52157fc},
    {15, 0xa2cde740, 0xebbd222d9941bf49, 0x2ae877108d0a889d, 0x387e5a3cea243c36, 0x169c3d71d6ffc07e},
    {16, 0x966847d0, 0xe20ac46c35c498da, 0x8d0b1cd2088b9620, 0x843f49fff931d541, 0xf9fbd0260ba978df},
    {17, 0x1131f184, 0xd9a4e9e8ef334438, 0x340f6f9202ad1131, 0xa378e80882221151, 0xc56f339d36cc73d7},
    {128, 0xd1dd3592, 0x729016672b503798, 0x9ac3a2d505dc8bba, 0xffb5b9abed8b314d, 0x31ccf8dec850d035},
    {129, 0xcfada74c, 0x26e2da3be56d139a, 0xc9d9aae17636505a, 0xf7975ae4259e265a, 0xc83883544ac7eea1},
    {240, 0x071eabc0, 0xb29706e6303e7d6a, 0x34d9b8df8ad93272, 0xe5d74b2fb1ae9faa, 0x8402d524dbaccb26},
    {241, 0x646a7207, 0xe2cf8d14b79207b6, 0xd04f5d232c8b6fa7, 0x2cbccf88ae17f35d, 0x2cbccf88ae17f35d},
    {1000, 0xdea0af95, 0x00a897fbef2a5472, 0xf5faf30a65e95af7, 0xc97ac64d558d1a1f, 0xc97ac64d558d1a1f},
    {65536, 0xf9a41ee4, 0x610d9d55117549f6, 0x42dec78137444163, 0xea1725fc02bace9d, 0xea1725fc02bace9d},
    {65537, 0x0eb9295e, 0xa728d6a3e6ace355, 0xfa0f1ed3c79cc4da, 0x0969c71343868dc2, 0x0969c71343868dc2},
    {1048577, 0x1cdc8437, 0xd9cbb0990bb3873d, 0x423fc54d9ac97781, 0xccf349bf0d6444bf, 0xccf349bf0d6444bf},
    {3145733, 0xb33abc6b, 0xd038a60c00397b07, 0x441beb8bff3b49e5, 0xf4626365a33a6e25, 0xf4626365a33a6e25},
};

// GoogleTest finds this through the argument's namespace, so it must stay beside XxCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const XxCase& c, std::ostream* os)
{
    *os << c.length << " bytes";
}

// The ASSERT inside ends this helper but not the test that called it, so the caller goes on to its
// next provider. The text in where tells which provider failed.
void ExpectRows(IDataProvider* provider, uint64_t start, const XxCase& c, const std::string& where)
{
    // An empty optional is unequal to any number, so a failed read and a wrong hash both fail here
    // without an extra check.
    EXPECT_EQ(ComputeHash_xxHash32(provider, start, c.length), c.xxh32) << where;
    EXPECT_EQ(ComputeHash_xxHash64(provider, start, c.length), c.xxh64) << where;
    EXPECT_EQ(ComputeHash_xxHash3_64(provider, start, c.length), c.xxh3_64) << where;
    const std::optional<XxHashResult> wide = ComputeHash_xxHash3_128(provider, start, c.length);
    // The two halves are read through the optional below, so an empty one has to stop the helper
    // first.
    ASSERT_TRUE(wide.has_value()) << where;
    EXPECT_EQ(wide->high, c.xxh3_128High) << where;
    EXPECT_EQ(wide->low, c.xxh3_128Low) << where;
}

class XxhashAgainstXxhsum : public ::testing::TestWithParam<XxCase>
{};

TEST_P(XxhashAgainstXxhsum, EveryRowOverBufferStreamAndFile)
{
    const XxCase& c = GetParam();
    const std::vector<uint8_t> data = Pattern(c.length);

    COpenBuffer buffer(data, 0);
    ExpectRows(&buffer, 0, c, "buffer");

    // The same bytes as a window after three other bytes, delivered in uneven pieces.
    std::vector<uint8_t> framed = {0xAA, 0xBB, 0xCC};
    // The window covers offsets 3 up to but not including 3 + length. For length 0 the block is AA
    // BB CC DD with an empty window at offset 3.
    framed.insert(framed.end(), data.begin(), data.end());
    framed.push_back(0xDD);
    CFileLikeProvider streamed(framed, 65521);
    // Position 2 is one before the window. A hash that read from the current position instead of
    // start would take 0xCC first and give another value, and one that left the position moved
    // fails the check below.
    streamed.SetPosition(2);
    ExpectRows(&streamed, 3, c, "streamed window");
    EXPECT_EQ(streamed.GetPosition(), 2u);
    // The byte 0xDD lies at offset 3 + length, so asking for even one byte more than the window
    // breaks this bound.
    EXPECT_LE(streamed.FurthestAsked(), 3 + c.length);

    // This holds for the rows 65537, 1048577 and 3145733.
    if (c.length > 65536) {
        tessarin::test::TempDir dir;
        // The file provider is declared after the directory, so it is destroyed first.
        CFileDataProvider file;
        ASSERT_TRUE(tessarin::test::OpenFileHolding(file, dir, data));
        ExpectRows(&file, 0, c, "file");
    }
}

// GoogleTest wants unique names of letters, digits and underscores, which "Bytes" plus a distinct
// length gives.
INSTANTIATE_TEST_SUITE_P(Lengths, XxhashAgainstXxhsum, ::testing::ValuesIn(kXxhsum),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.length); });

TEST(RunXxHash, UnknownTypeActsAsXxh32AndNullOutIsRefused)
{
    COpenBuffer buffer(Pattern(1000));
    XxHashResult result;
    // The preset value makes the later check for 0 meaningful: the 32-bit hash has to clear the
    // high half, not just leave it.
    result.high = 0x1234;
    ASSERT_EQ(RunXxHash(&buffer, &result, 7, 0, 1000), &result);
    EXPECT_EQ(result.low, 0xdea0af95u);
    EXPECT_EQ(result.high, 0u);
    EXPECT_EQ(RunXxHash(&buffer, nullptr, XxHashType_XXH64, 0, 1000), nullptr);
}

// Each way a window can fail to be read: none may yield a value, and the position stays.
const WindowFailureCase kFailures[] = {
    {"PastTheEndOfTheData", 100, 101, UINT64_MAX, UINT64_MAX},
    {"FileShorterThanTheWindow", 200000, 200000, 150000, UINT64_MAX},
    {"ShortFileOneByteMissing", 100, 100, 99, UINT64_MAX},
    {"ReadErrorAtTheStart", 5000, 5000, UINT64_MAX, 0},
    {"ReadErrorPartWay", 3000000, 3000000, UINT64_MAX, 1500000},
};

class XxhashFailure : public ::testing::TestWithParam<WindowFailureCase>
{};

TEST_P(XxhashFailure, GivesNoValueAndKeepsThePosition)
{
    const WindowFailureCase& c = GetParam();
    CFailingWindowProvider provider(c, 11);
    // All the calls share one provider, so a position lost in one of them would still show in the
    // check at the end.
    EXPECT_EQ(ComputeHash_xxHash32(&provider, 0, c.windowSize), std::nullopt);
    EXPECT_EQ(ComputeHash_xxHash64(&provider, 0, c.windowSize), std::nullopt);
    EXPECT_EQ(ComputeHash_xxHash3_64(&provider, 0, c.windowSize), std::nullopt);
    EXPECT_FALSE(ComputeHash_xxHash3_128(&provider, 0, c.windowSize).has_value());
    // The values go to low and then high. They are unlike each other and unlike zero, so clearing,
    // swapping or partly writing the result on failure is noticed.
    XxHashResult untouched{1, 2};
    EXPECT_EQ(RunXxHash(&provider, &untouched, XxHashType_XXH64, 0, c.windowSize), nullptr);
    EXPECT_EQ(untouched.low, 1u);
    EXPECT_EQ(untouched.high, 2u);
    EXPECT_EQ(provider.GetPosition(), 11u);
}

INSTANTIATE_TEST_SUITE_P(Windows, XxhashFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XxhashWindow, PastTheEndOfAMemoryBlockFails)
{
    COpenBuffer buffer(Pattern(100), 11);
    EXPECT_EQ(ComputeHash_xxHash32(&buffer, 0, 101), std::nullopt);
    // The length 51 alone would fit in 100 bytes, but 50 + 51 = 101 does not, so the bound has to
    // include the start.
    EXPECT_EQ(ComputeHash_xxHash3_64(&buffer, 50, 51), std::nullopt);
    EXPECT_EQ(buffer.GetPosition(), 11u);
}

TEST(XxhashWindow, EmptyWindowReadsNothingAndGivesTheEmptyMessagesValue)
{
    CFileLikeProvider provider(Pattern(10));
    // The start equals the size of the data, which is allowed for an empty window. The expected
    // values are those of the row for length 0.
    EXPECT_EQ(ComputeHash_xxHash32(&provider, 10, 0), 0x02cc5d05u);
    EXPECT_EQ(ComputeHash_xxHash3_64(&provider, 4, 0), 0x2d06800538d394c2u);
    EXPECT_EQ(provider.Reads(), 0);
}

} // namespace
