// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/CDataProviderCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

TEST(CDataProviderCache, NewCacheAnswersNothing)
{
    CDataProviderCache cache(4096);
    EXPECT_EQ(cache.GetSize(), 4096u);
    EXPECT_EQ(cache.GetOffset(), 0u);
    EXPECT_NE(cache.GetBuffer(), nullptr);
    // Offset 0 and size 4096 would cover these ranges, but nothing has marked the window valid
    // yet, so even an empty range is refused.
    EXPECT_EQ(cache.Contains(0, 0), 0);
    EXPECT_EQ(cache.Contains(0, 1), 0);
    EXPECT_EQ(cache.Contains(100, 10), 0);
}

struct ContainsCase
{
    const char* name;
    std::uint64_t offset;
    std::uint64_t count;
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in place
// of its raw bytes.
void PrintTo(const ContainsCase& c, std::ostream* os)
{
    *os << c.name;
}

// The window is 1000 up to, not including, 1100. An empty range at 1100 still counts as inside. In
// the wrapping row 1050 + UINT64_MAX comes to 1049, below the end, so comparing the plain sum
// would wrongly accept it.
const ContainsCase kContains[] = {
    {"WholeWindow", 1000, 100, 1},
    {"LastByte", 1099, 1, 1},
    {"PastLastByte", 1099, 2, 0},
    {"BeforeStart", 999, 1, 0},
    {"EmptyInside", 1050, 0, 1},
    {"EmptyAtEnd", 1100, 0, 1},
    {"AfterEnd", 1100, 1, 0},
    {"CountWrapsAround", 1050, UINT64_MAX, 0},
    {"OffsetFarBeyond", UINT64_MAX, 1, 0},
};

class CacheContains : public ::testing::TestWithParam<ContainsCase>
{};

TEST_P(CacheContains, AnswersForAValidWindowAt1000Of100)
{
    CDataProviderCache cache(4096);
    cache.SetOffset(1000);
    ASSERT_EQ(cache.SetSize(100), 1);
    // This comes after SetOffset, which drops the valid mark, as the end of the test shows even
    // for an unchanged offset.
    cache.SetValid(1);
    EXPECT_EQ(cache.Contains(GetParam().offset, GetParam().count), GetParam().expected);
    cache.SetOffset(1000);
    EXPECT_EQ(cache.Contains(GetParam().offset, GetParam().count), 0) << "SetOffset invalidates";
}

INSTANTIATE_TEST_SUITE_P(Window, CacheContains, ::testing::ValuesIn(kContains),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CDataProviderCache, GrowsOnlyAboveCapacityAndNeverShrinks)
{
    CDataProviderCache cache(4096);
    EXPECT_EQ(cache.GetCapacity(), 4096u);
    ASSERT_EQ(cache.SetSize(8192), 1);
    EXPECT_EQ(cache.GetCapacity(), 8192u);
    EXPECT_EQ(cache.GetSize(), 8192u);
    // Shrinking moves only the size; the capacity of 8192 stays for later, larger windows.
    ASSERT_EQ(cache.SetSize(100), 1);
    EXPECT_EQ(cache.GetCapacity(), 8192u);
    EXPECT_EQ(cache.GetSize(), 100u);
}

TEST(CDataProviderCache, CopyOutTakesTheBytesAtTheWindowOffset)
{
    CDataProviderCache cache(4096);
    // Byte i holds the value i, so offset 5005 in a window starting at 5000 must deliver 5, 6, 7
    // and so on.
    std::iota(cache.GetBuffer(), cache.GetBuffer() + 64, 0);
    cache.SetOffset(5000);
    cache.SetSize(64);
    cache.SetValid(1);
    unsigned char out[10] = {};
    ASSERT_EQ(cache.CopyOut(5005, 10, out), 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(out[i], 5 + i);
    }
    unsigned char untouched[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // The range ends at 5066 and the window at 5064. The copy is refused as a whole; the two bytes
    // that exist are not delivered.
    EXPECT_EQ(cache.CopyOut(5062, 4, untouched), 0);
    EXPECT_EQ(untouched[0], 0xEE);
}

TEST(CDataProviderCache, ARefusedAllocationLeavesNoBufferAndAnswersNothing)
{
    CDataProviderCache cache(16);
    EXPECT_EQ(cache.SetSize(UINT64_MAX), 0);
    EXPECT_EQ(cache.GetBuffer(), nullptr);
    EXPECT_EQ(cache.GetSize(), 0u);
    // The earlier 16 bytes are gone too, and the valid mark alone cannot make a cache without a
    // buffer answer.
    cache.SetValid(1);
    EXPECT_EQ(cache.Contains(0, 1), 0);
}

TEST(CDataProviderCache, ZeroCapacityHasNoBuffer)
{
    CDataProviderCache cache(0);
    EXPECT_EQ(cache.GetBuffer(), nullptr);
    // Size 0 reports failure because there is still no buffer; the next call, with 32, allocates
    // one.
    EXPECT_EQ(cache.SetSize(0), 0);
    EXPECT_EQ(cache.SetSize(32), 1);
    EXPECT_NE(cache.GetBuffer(), nullptr);
}

} // namespace
