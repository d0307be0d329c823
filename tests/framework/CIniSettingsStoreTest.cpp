// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CIniSettingsStore.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;
using tessarin::test::Wide;

namespace {

// Checks a settings store that keeps strings, integers and binary data as text in the sections of
// an INI file. Tests choose a current section with SetSection and then read or write keys in it,
// while the calls with Section in their name that take a key get the section as an argument.
// Several tests compare the raw bytes of the file, so they pin the stored format and not just the
// round trip. The two bytes here are the UTF-16 little-endian byte order mark that starts the
// file.
const std::string kMark("\xFF\xFE", 2);

class IniStore : public ::testing::Test
{
protected:
    TempDir m_dir;
    // Built from m_dir, which must therefore stay declared first.
    std::string m_path = m_dir.File("cfg/tessarin/tessarin.ini");
};

TEST_F(IniStore, ConstructionCreatesFoldersAndAMarkOnlyFile)
{
    CIniSettingsStore store(m_path);
    // The file exists before any value is written and holds nothing but the mark.
    EXPECT_EQ(ReadFileBytes(m_path), kMark);
    EXPECT_EQ(store.CopySection(), "Default");
    ASSERT_TRUE(store.WriteSectionInt("S", "A", 1));
    // The first section follows the mark directly, without a blank line, and lines end in CR LF.
    EXPECT_EQ(ReadFileBytes(m_path), kMark + Wide("[S]\r\nA=1\r\n"));
}

TEST_F(IniStore, SetSectionLimit)
{
    CIniSettingsStore store(m_path);
    // 259 characters is the longest name accepted. A longer one is refused, not cut, and the
    // earlier section stays current.
    EXPECT_TRUE(store.SetSection(std::string(259, 's')));
    EXPECT_FALSE(store.SetSection(std::string(260, 't')));
    EXPECT_EQ(store.CopySection(), std::string(259, 's'));
}

TEST_F(IniStore, ReadStringReportsPossiblyCutValues)
{
    CIniSettingsStore store(m_path);
    store.SetSection("S");
    ASSERT_TRUE(store.WriteString("Seven", "1234567"));
    ASSERT_TRUE(store.WriteString("Eight", "12345678"));
    std::string out;
    // With size 10, seven characters give true but eight give false, although all eight are
    // returned. False therefore means that the value may have been cut, not that it was.
    EXPECT_TRUE(store.ReadString("Seven", "", out, 10));
    EXPECT_EQ(out, "1234567");
    EXPECT_FALSE(store.ReadString("Eight", "", out, 10));
    EXPECT_EQ(out, "12345678");
    ASSERT_TRUE(store.WriteString("Long", "abcdefghijkl"));
    EXPECT_FALSE(store.ReadString("Long", "", out, 10));
    EXPECT_EQ(out, "abcdefghi"); // size - 1 bytes
    // A cut never splits a character: "é" is two bytes.
    ASSERT_TRUE(store.WriteString("Accent", "abcdefgh\xC3\xA9"));
    // The value has ten bytes and nine fit, which would keep half of the last character. That
    // character is dropped whole, leaving eight letters.
    EXPECT_FALSE(store.ReadString("Accent", "", out, 10));
    EXPECT_EQ(out, "abcdefgh");
    EXPECT_TRUE(store.ReadString("Missing", "dflt", out, 10));
    EXPECT_EQ(out, "dflt");
}

TEST_F(IniStore, UInt64RoundTripAndFailures)
{
    CIniSettingsStore store(m_path);
    store.SetSection("S");
    ASSERT_TRUE(store.WriteUInt64("Max", UINT64_MAX));
    EXPECT_EQ(ReadFileBytes(m_path), kMark + Wide("[S]\r\nMax=18446744073709551615\r\n"));
    std::uint64_t v = 0;
    EXPECT_TRUE(store.ReadUInt64("Max", 7, v));
    EXPECT_EQ(v, UINT64_MAX);
    ASSERT_TRUE(store.WriteString("Letters", "abc"));
    // Text that is not a number gives the default and false, while a missing key gives the default
    // and true, so a caller can tell the two apart.
    EXPECT_FALSE(store.ReadUInt64("Letters", 7, v));
    EXPECT_EQ(v, 7u);
    EXPECT_TRUE(store.ReadUInt64("Missing", 42, v));
    EXPECT_EQ(v, 42u);
}

TEST_F(IniStore, IntegersAsDecimalText)
{
    CIniSettingsStore store(m_path);
    store.SetSection("S");
    ASSERT_TRUE(store.WriteInt("Neg", -5));
    EXPECT_EQ(ReadFileBytes(m_path), kMark + Wide("[S]\r\nNeg=-5\r\n"));
    int v = 0;
    EXPECT_TRUE(store.ReadInt("Neg", 3, v));
    EXPECT_EQ(v, -5);
    ASSERT_TRUE(store.WriteString("Text", "x12"));
    // Unlike ReadUInt64, ReadInt returns true for text that is not a number, so only the default
    // value 3 shows it.
    EXPECT_TRUE(store.ReadInt("Text", 3, v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(store.ReadSectionInt("Nope", "Neg", 9, v));
    EXPECT_EQ(v, 9);
}

TEST_F(IniStore, BinaryAsUpperCaseHexPairs)
{
    CIniSettingsStore store(m_path);
    store.SetSection("S");
    // The zero byte shows that leading zeros are kept: each byte takes exactly two digits, with no
    // separator.
    const std::uint8_t bytes[] = {0x00, 0xAB, 0xFF};
    ASSERT_TRUE(store.WriteBinary("B", bytes, 3));
    EXPECT_EQ(ReadFileBytes(m_path), kMark + Wide("[S]\r\nB=00ABFF\r\n"));

    std::uint8_t buffer[44] = {};
    // Starts at a value no read here yields, so a count left unset would be noticed.
    std::size_t count = 99;
    // Lower-case digits are read too, and the seventh digit has no partner and is dropped, leaving
    // three bytes.
    ASSERT_TRUE(store.WriteString("Odd", "00abff1"));
    EXPECT_TRUE(store.ReadBinary("Odd", buffer, 10, count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0xAB);
    EXPECT_EQ(buffer[2], 0xFF);
    // Decoding ends at the first bad pair: 00 is stored, ZZ stops it, and FF is not reached. The
    // call still returns true, so the count has to be checked.
    ASSERT_TRUE(store.WriteString("Bad", "00ZZFF"));
    EXPECT_TRUE(store.ReadBinary("Bad", buffer, 10, count));
    EXPECT_EQ(count, 1u);
    // 88 digits fill the 44 bytes exactly. One digit more makes the read fail with count 0, even
    // though a lone last digit is ignored when there is room.
    ASSERT_TRUE(store.WriteString("Full", std::string(88, 'A')));
    EXPECT_TRUE(store.ReadBinary("Full", buffer, 44, count));
    EXPECT_EQ(count, 44u);
    ASSERT_TRUE(store.WriteString("TooLong", std::string(89, 'A')));
    EXPECT_FALSE(store.ReadBinary("TooLong", buffer, 44, count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(store.ReadBinary("Missing", buffer, 44, count));
    EXPECT_EQ(count, 0u);
}

TEST_F(IniStore, SectionNamesInFileOrderUntilTheCallbackStops)
{
    CIniSettingsStore store(m_path);
    // The sections are created out of alphabetical order, so a sorted result would fail the test.
    ASSERT_TRUE(store.WriteSectionString("B", "k", "1"));
    ASSERT_TRUE(store.WriteSectionString("A", "k", "1"));
    ASSERT_TRUE(store.WriteSectionString("C", "k", "1"));
    std::vector<std::string> names;
    EXPECT_TRUE(store.EnumSectionNames([&](const std::string& name) {
        names.push_back(name);
        // False after the second name ends the enumeration before "C", and EnumSectionNames still
        // returns true.
        return names.size() < 2;
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"B", "A"}));
}

TEST_F(IniStore, StoresOnTwoThreadsLoseNoKey)
{
    const auto worker = [this](const char* prefix) {
        for (int i = 0; i < 40; ++i) {
            // A new store for each write means that the threads share just the file, not an
            // object. If one store wrote back contents read before the other's change, that key
            // would be lost.
            CIniSettingsStore store(m_path);
            store.SetSection("Options");
            EXPECT_TRUE(store.WriteInt(prefix + std::to_string(i), i));
        }
    };
    // The prefixes keep the keys apart, A0 to A39 and B0 to B39, so no thread overwrites a key of
    // the other.
    std::thread a(worker, "A");
    std::thread b(worker, "B");
    a.join();
    b.join();
    CIniSettingsStore store(m_path);
    store.SetSection("Options");
    for (int i = 0; i < 40; ++i) {
        // -1 is never written, so a lost key shows up as a mismatch.
        int a = -1, b = -1;
        store.ReadInt("A" + std::to_string(i), -1, a);
        store.ReadInt("B" + std::to_string(i), -1, b);
        EXPECT_EQ(a, i);
        EXPECT_EQ(b, i);
    }
}

} // namespace
