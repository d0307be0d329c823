// SPDX-License-Identifier: GPL-3.0-or-later
// The caller's-block and growing-block providers.
#include "data/CBufferDataProvider.h"
#include "data/CExpandableBufferDataProvider.h"
#include "tests/data/DataTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using tessarin::test::Pattern;

namespace {

// Checks two memory providers: one that works on a block owned by the caller, whose size is fixed,
// and one that owns a block which grows with its writes. The fixture sets up the first over 100
// known bytes, so a test can compare the caller's string directly after each call. The expandable
// tests follow a provider from Reset or a copy through Open, writes and size changes to Close,
// checking size, capacity and the bytes in the block. The fixture's string is filled before its
// address is handed over and must not be reallocated afterwards.
class BufferOf100 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bytes = Pattern(100);
        m_provider.SetBuffer(m_bytes.data(), m_bytes.size());
        m_provider.SetWritable(1);
        ASSERT_EQ(m_provider.Open(), 1);
    }
    // Declared before the provider, so it is destroyed after it and the borrowed block stays valid
    // throughout.
    std::string m_bytes;
    CBufferDataProvider m_provider;
};

struct TransferCase
{
    const char* name;
    bool write;
    std::uint64_t offset;
    std::uint64_t count;
    int result;
    // The count reported back, which can be above 0 even when the result is 0.
    std::uint64_t moved;
};

void PrintTo(const TransferCase& c, std::ostream* os)
{
    *os << c.name;
}

// A transfer that is cut short moves what fits and fails: 10 bytes from 95 move 5. Empty transfers
// differ by direction: a read of 0 bytes at offset 100 fails, while a write of 0 bytes succeeds
// even at 500.
const TransferCase kTransfers[] = {
    {"ReadInside", false, 10, 10, 1, 10},        {"ReadRunsPastTheEnd", false, 95, 10, 0, 5},
    {"ReadNothingInside", false, 50, 0, 1, 0},   {"ReadNothingAtTheEnd", false, 100, 0, 0, 0},
    {"ReadBeyond", false, 200, 1, 0, 0},         {"WriteInside", true, 10, 10, 1, 10},
    {"WriteRunsPastTheEnd", true, 95, 10, 0, 5}, {"WriteNothingFarBeyond", true, 500, 0, 1, 0},
    {"WriteBeyond", true, 100, 1, 0, 0},
};

class BufferTransfer : public BufferOf100, public ::testing::WithParamInterface<TransferCase>
{};

TEST_P(BufferTransfer, MovesWhatFitsAndFailsWhenShort)
{
    const auto& c = GetParam();
    // Source for the writes and destination for the reads, sized to the full count so that a read
    // has room for all it asks for.
    std::string data(static_cast<size_t>(c.count), 'w');
    std::uint64_t moved = 99;
    const int result = c.write ? m_provider.Write(c.offset, c.count, data.data(), &moved)
                               : m_provider.Read(c.offset, c.count, data.data(), &moved);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(moved, c.moved);
    // When nothing was moved the whole block is compared, which catches a write that reports 0 but
    // changed bytes anyway.
    if (c.moved == 0) {
        EXPECT_EQ(m_bytes, Pattern(100));
    } else if (c.write) {
        EXPECT_EQ(m_bytes.substr(static_cast<size_t>(c.offset), c.moved), std::string(c.moved, 'w'));
    } else {
        EXPECT_EQ(data.substr(0, c.moved), m_bytes.substr(static_cast<size_t>(c.offset), c.moved));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferTransfer, ::testing::ValuesIn(kTransfers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BufferOf100, RefusesWhenClosedOrNotWritable)
{
    char out[4];
    std::uint64_t n = 99;
    m_provider.SetWritable(0);
    EXPECT_EQ(m_provider.Write(0, 4, "abcd", &n), 0);
    m_provider.Close();
    EXPECT_EQ(m_provider.Read(0, 4, out, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(m_bytes, Pattern(100));
}

TEST_F(BufferOf100, FillAndZeroWorkOnTheCallersBlock)
{
    // Fill cuts the range to the block, here 5 bytes, and still returns 1, whereas Read and Write
    // return 0 for the same range. It fails only when it starts at the end, as the call at 100
    // does.
    EXPECT_EQ(m_provider.Fill(95, 10, 0xAA), 1);
    EXPECT_EQ(m_bytes.substr(95), std::string(5, '\xAA'));
    EXPECT_EQ(m_provider.Fill(100, 1, 0xAA), 0);
    // For a caller's block Clear zeroes the bytes; the expandable provider below also drops its
    // size to 0.
    EXPECT_EQ(m_provider.Clear(), 1);
    EXPECT_EQ(m_bytes, std::string(100, '\0'));
    EXPECT_EQ(m_provider.SetSize(10), 0) << "a caller's block never changes size";
}

TEST(CBufferDataProvider, WithoutABlockNothingOpens)
{
    CBufferDataProvider p;
    EXPECT_EQ(p.Open(), 0);
    EXPECT_EQ(p.IsOpen(), 0);
    EXPECT_EQ(p.ZeroBuffer(), 0);
    EXPECT_EQ(p.Fill(0, 1, 0), 0);
    EXPECT_EQ(p.GetKindCode(), 2u);
    EXPECT_EQ(p.GetClassCode(), 3u);
}

TEST(CBufferDataProvider, DescriptionNamesTheBaseAddressOnlyWhenSet)
{
    std::string bytes = Pattern(10);
    CBufferDataProvider p;
    p.SetBuffer(bytes.data(), bytes.size());
    char text[200];
    ASSERT_EQ(p.GetDescription(text, sizeof text), 1);
    EXPECT_EQ(std::string(text).find("BaseAddress"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(text).rfind("Buffer at 0x", 0), 0u);
    EXPECT_NE(std::string(text).find(", with size 10"), std::string::npos);
    p.SetBaseAddress(0xABCDEF12345ull);
    ASSERT_EQ(p.GetDescription(text, sizeof text), 1);
    EXPECT_NE(std::string(text).find("(seen at BaseAddress 0xABCDEF12345), with size 10"), std::string::npos);
    char small[8];
    ASSERT_EQ(p.GetDescription(small, sizeof small), 1);
    // Eight characters of room hold 7 of text and the terminator; a cut description still counts
    // as success.
    EXPECT_EQ(std::string(small), "Buffer ");
    EXPECT_EQ(p.GetDescription(nullptr, 10), 0);
}

// Expandable: the growth rule, from the definition of the next capacity.
struct GrowthCase
{
    const char* name;
    std::uint64_t firstOffset, firstCount; // a write done first (count 0: none)
    std::uint64_t offset, count;
    std::uint64_t capacity, size;
};

void PrintTo(const GrowthCase& c, std::ostream* os)
{
    *os << c.name;
}

// The size is where the furthest write ends, so 1024 bytes at 4096 give 5120. Capacity moves only
// when that end exceeds it: 4096 bytes fill the first page exactly and it stays, while 5120 leads
// to three pages of 4096 and a first write of 5000 to four.
const GrowthCase kGrowth[] = {
    {"FitsInThePage", 0, 0, 0, 1024, 4096, 1024},
    {"SecondPageWrite", 0, 1024, 4096, 1024, 12288, 5120},
    {"LargeFirstWrite", 0, 0, 0, 5000, 16384, 5000},
    {"ExactlyTheCapacity", 0, 0, 0, 4096, 4096, 4096},
};

class ExpandableGrowth : public ::testing::TestWithParam<GrowthCase>
{};

TEST_P(ExpandableGrowth, GrowsToThePageRule)
{
    const auto& c = GetParam();
    CExpandableBufferDataProvider p;
    ASSERT_EQ(p.Reset(4096), 1);
    p.SetWritable(1);
    ASSERT_EQ(p.Open(), 1);
    std::uint64_t n = 0;
    if (c.firstCount > 0) {
        ASSERT_EQ(p.Write(c.firstOffset, c.firstCount, Pattern(c.firstCount).data(), &n), 1);
    }
    const std::string data = Pattern(c.count);
    ASSERT_EQ(p.Write(c.offset, c.count, data.data(), &n), 1);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(p.GetCapacity(), c.capacity);
    EXPECT_EQ(p.GetSize(), c.size);
    // The buffer address is fetched after the write, since growing may have moved the block.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.GetBuffer()) + c.offset, c.count), data);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandableGrowth, ::testing::ValuesIn(kGrowth),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CExpandableBufferDataProvider, NullDataWritesZerosAndGapsReadAsZeros)
{
    CExpandableBufferDataProvider p;
    // The pattern is a temporary that dies at the end of this statement, which works only because
    // the provider copies it.
    p.SetBufferCopy(Pattern(50).data(), 50);
    p.SetWritable(1);
    ASSERT_EQ(p.Open(), 1);
    ASSERT_EQ(p.Write(10, 5, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.GetBuffer()) + 10, 5), std::string(5, '\0'));
    // Shrink, then write past the new end: the old bytes between must not come back as data.
    ASSERT_EQ(p.SetSize(20), 1);
    ASSERT_EQ(p.Write(40, 2, "zz", nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.GetBuffer()) + 20, 20), std::string(20, '\0'));
    ASSERT_EQ(p.SetSize(10), 1);
    // Growing again from 10 to 30 must show zeros in 10 to 29, not what stood there before the
    // cut.
    ASSERT_EQ(p.SetSize(30), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.GetBuffer()) + 10, 20), std::string(20, '\0'));
}

TEST(CExpandableBufferDataProvider, CopiesGetCapacityOfTwiceTheSizeAtLeastAPage)
{
    CExpandableBufferDataProvider p;
    const std::string small = Pattern(10);
    ASSERT_EQ(p.SetBufferCopy(small.data(), small.size()), 1);
    // Twice 10 is only 20, so the one-page minimum of 4096 applies; for 3000 bytes below, the
    // doubled 6000 is larger and wins.
    EXPECT_EQ(p.GetCapacity(), 4096u);
    const std::string big = Pattern(3000);
    ASSERT_EQ(p.SetBuffer(big.data(), big.size()), 1);
    EXPECT_EQ(p.GetCapacity(), 6000u);
    EXPECT_NE(p.GetBuffer(), reinterpret_cast<const std::uint8_t*>(big.data())) << "a copy, not the caller's block";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.GetBuffer()), p.GetSize()), big);
    EXPECT_EQ(p.Reserve(100), 1);
    EXPECT_EQ(p.GetCapacity(), 6000u) << "never shrinks";
    // An allocation this large cannot succeed; the failure must leave size, capacity and contents
    // usable.
    EXPECT_EQ(p.Reserve(std::uint64_t(1) << 62), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.GetBuffer()), p.GetSize()), big) << "old block kept";
}

TEST(CExpandableBufferDataProvider, SetSizeMovesAPositionBeyondIt)
{
    CExpandableBufferDataProvider p;
    p.SetBufferCopy(Pattern(100).data(), 100);
    p.SetWritable(1);
    p.Open();
    p.SetPosition(50);
    ASSERT_EQ(p.SetSize(10), 1);
    EXPECT_EQ(p.GetSize(), 10u);
    // The position 50 is pulled back to the new size, 10, which is one past the last valid offset.
    EXPECT_EQ(p.GetPosition(), 10u);
    ASSERT_EQ(p.Clear(), 1);
    EXPECT_EQ(p.GetSize(), 0u);
}

TEST(CExpandableBufferDataProvider, BytesCutOffAreWipedInTheBlock)
{
    // The block may hold decrypted data: what SetSize or Clear cuts off must not stay readable in it.
    CExpandableBufferDataProvider p;
    p.SetBufferCopy(Pattern(100).data(), 100);
    p.SetWritable(1);
    p.Open();
    ASSERT_EQ(p.SetSize(10), 1);
    const std::uint8_t* block = p.GetBuffer();
    // Looks past the size of 10 but stays inside the allocation, since a copy gets at least one
    // page of capacity.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block) + 10, 90), std::string(90, '\0'));
    ASSERT_EQ(p.Clear(), 1);
    // Clear keeps the same allocation, which is also what makes reading through the old pointer on
    // the next line valid.
    EXPECT_EQ(p.GetBuffer(), block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 10), std::string(10, '\0'));
}

TEST(CExpandableBufferDataProvider, CloseLeavesAConsistentEmptyProvider)
{
    CExpandableBufferDataProvider p;
    p.Reset(4096);
    p.SetWritable(1);
    ASSERT_EQ(p.Open(), 1);
    ASSERT_EQ(p.Write(0, 100, Pattern(100).data(), nullptr), 1);
    ASSERT_EQ(p.Close(), 1);
    EXPECT_EQ(p.GetSize(), 0u);
    EXPECT_EQ(p.GetCapacity(), 0u);
    EXPECT_EQ(p.GetBuffer(), nullptr);
    EXPECT_EQ(p.IsOffsetValid(0), 0);
    EXPECT_EQ(p.Fill(0, 10, 0xFF), 0) << "nothing may reach the freed block";
    EXPECT_EQ(p.ZeroBuffer(), 0);
    char out[4];
    std::uint64_t n = 99;
    EXPECT_EQ(p.Read(0, 4, out, &n), 0);
    EXPECT_EQ(p.Write(0, 4, "abcd", &n), 0);
    // Close has given up the block, so there is nothing left to open; a closed expandable provider
    // needs a new block first.
    EXPECT_EQ(p.Open(), 0);
    char text[100];
    ASSERT_EQ(p.GetDescription(text, sizeof text), 1);
    EXPECT_NE(std::string(text).find("Expandable buffer at 0x"), std::string::npos);
    EXPECT_NE(std::string(text).find(", with size 0"), std::string::npos);
    EXPECT_EQ(p.GetClassCode(), 4u);
}

TEST(CExpandableBufferDataProvider, ASetterWhileOpenClosesFirst)
{
    CExpandableBufferDataProvider p;
    p.Reset(16);
    p.SetWritable(1);
    ASSERT_EQ(p.Open(), 1);
    // Reset on an open provider replaces the block and leaves it closed, so the caller has to call
    // Open again. The capacity is exactly the 32 requested, without the one-page minimum that
    // copies get.
    ASSERT_EQ(p.Reset(32), 1);
    EXPECT_EQ(p.IsOpen(), 0);
    EXPECT_EQ(p.GetCapacity(), 32u);
    EXPECT_EQ(p.GetSize(), 0u);
}

} // namespace
