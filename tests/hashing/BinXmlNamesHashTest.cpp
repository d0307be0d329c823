// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/BinXmlNamesHash.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/CFileDataProvider.h"
#include "tests/hashing/CrcTestProviders.h"
#include "tests/support/TempDir.h"

using tessarin::test::CFileLikeProvider;
using tessarin::test::COpenBuffer;
using tessarin::test::Pattern;

namespace {

// Checks a 16-bit name hash against precomputed values over a memory block, a provider that
// delivers its reads in limited pieces, and a real file. Utf16Le and Pattern supply the bytes, and
// kNames pairs them with the expected hashes. The later tests cover windows of odd length, windows
// that cannot be read in full, which must give nullopt, and the empty window, which must give 0
// without a read.
std::vector<uint8_t> Utf16Le(const std::u16string& text)
{
    std::vector<uint8_t> bytes;
    for (const char16_t unit : text) {
        // Low byte first whatever the host's byte order: U+00DC becomes DC 00.
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// Expected values: h = (63 h + unit) mod 2^16 over the little-endian units, an odd tail padded with a zero
// byte, computed in Python over the same bytes.
struct NameCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t hash;
};

// The "AB" row by hand: 63 * 0x41 + 0x42 = 4095 + 66 = 4161 = 0x1041.
const NameCase kNames[] = {
    {"Empty", {}, 0x0000},
    {"AB", Utf16Le(u"AB"), 0x1041},
    {"System", Utf16Le(u"System"), 0x546F},
    {"NonAscii", Utf16Le(u"\u00DCbersetzung-\u540D\u524D"), 0x364A},
    {"OddPattern1001", Pattern(1001), 0xA313},
    {"OddPattern70001", Pattern(70001), 0x556A},
    {"OddPattern2100003", Pattern(2100003), 0x452E},
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class BinXmlNames : public ::testing::TestWithParam<NameCase>
{};

TEST_P(BinXmlNames, HashOverBufferStreamAndFile)
{
    const NameCase& c = GetParam();
    COpenBuffer buffer(c.bytes, 0);
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&buffer, 0, c.bytes.size()), c.hash) << "buffer";

    // Reads that deliver odd counts split units across blocks.
    CFileLikeProvider streamed(c.bytes, 4097);
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&streamed, 0, c.bytes.size()), c.hash) << "streamed";
    // For the odd lengths this means the last byte's missing partner must be padded, not fetched.
    EXPECT_LE(streamed.FurthestAsked(), c.bytes.size());

    // Only the 70001 and 2100003 byte patterns go through a file on disk.
    if (c.bytes.size() > 65536) {
        tessarin::test::TempDir dir;
        const std::string path =
            dir.Write("names.bin", std::string_view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()));
        CFileDataProvider file;
        ASSERT_TRUE(file.SetFileName(path.c_str()));
        ASSERT_TRUE(file.Open());
        EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&file, 0, file.GetSize()), c.hash) << "file";
    }
}

INSTANTIATE_TEST_SUITE_P(Names, BinXmlNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BinXmlOddWindow, NeverReadsPastItsEnd)
{
    // 41 00 42 | 00: the odd window's last unit is 0x0042 whatever follows it.
    CFileLikeProvider inside({0x41, 0x00, 0x42, 0x7F});
    // Same units as "AB", so the same hash; taking in the 7F would turn the last unit into 0x7F42.
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&inside, 0, 3), 0x1041);
    EXPECT_EQ(inside.FurthestAsked(), 3u);

    // Ending at the end of a memory block no longer fails for want of a byte beyond it.
    COpenBuffer atEnd({0x41, 0x00, 0x42}, 2);
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&atEnd, 0, 3), 0x1041);
    EXPECT_EQ(atEnd.GetPosition(), 2u);

    // A one-byte window: the unit of that byte alone.
    COpenBuffer single({0x5A, 0xFF});
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&single, 0, 1), 0x005A);
}

TEST(BinXmlWindow, FailuresGiveNoValueAndKeepThePosition)
{
    COpenBuffer buffer(Utf16Le(u"System"), 4);
    // "System" takes 12 bytes, so this window and the next each reach one byte too far.
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&buffer, 0, 13), std::nullopt);
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&buffer, 12, 1), std::nullopt);
    EXPECT_EQ(buffer.GetPosition(), 4u);

    CFileLikeProvider shrunk(Pattern(100000), 8192);
    // Only the last byte is missing, so nearly the whole hash is done before the shortfall shows;
    // that partial value must not come out.
    shrunk.SetVisibleEnd(99999);
    shrunk.SetPosition(3);
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&shrunk, 0, 100000), std::nullopt);
    EXPECT_EQ(shrunk.GetPosition(), 3u);

    CFileLikeProvider failing(Pattern(100000), 8192);
    // Reads below offset 50000 succeed, so the error arrives after several good blocks.
    failing.FailFrom(50000);
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&failing, 0, 100000), std::nullopt);
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(nullptr, 0, 2), std::nullopt);
}

TEST(BinXmlWindow, EmptyWindowIsZeroWithoutReading)
{
    CFileLikeProvider counted(Utf16Le(u"AB"));
    // Offset 4 is the end of the data: an empty window may start there.
    EXPECT_EQ(ComputeHash_MS_BinXml_Names_Hash(&counted, 4, 0), 0);
    EXPECT_EQ(counted.Reads(), 0);
}

} // namespace
