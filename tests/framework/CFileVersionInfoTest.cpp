// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CFileVersionInfo.h"

#include "platform/sys/SystemPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using tessarin::test::TempDir;

namespace {

// The values given to tessarin_embed_version_info in tests/framework/CMakeLists.txt.
TEST(FileVersionInfo, ReadsTheBlockTheBuildWroteIntoThisExecutable)
{
    // The same object is read several times below, so the later checks also show what one read
    // leaves behind for the next.
    CFileVersionInfo info;
    ASSERT_TRUE(info.Read(tessarin::sys::GetExecutablePath()));
    EXPECT_EQ(info.GetFixedInfo().signature, 0xFEEF04BDu);
    // Each 32-bit word packs two 16-bit numbers, high half first: 0x00010004 is 1.4 and 0x00020007
    // is 2.7, which together match the text 1.4.2.7.
    EXPECT_EQ(info.GetFixedInfo().fileVersionMs, 0x00010004u);
    EXPECT_EQ(info.GetFixedInfo().fileVersionLs, 0x00020007u);
    EXPECT_EQ(info.GetFixedInfo().productVersionMs, 0x00010004u);
    EXPECT_EQ(info.ProductName(), "Tessarin Test");
    EXPECT_EQ(info.ProductVersion(), "1.4.2.7");
    EXPECT_EQ(info.FileVersion(), "1.4.2.7");
    EXPECT_EQ(info.FileDescription(), "Tessarin Test");
    EXPECT_EQ(info.CompanyName(), "Tessarin developers");
    // The stored text is (C) "quoted" back\slash \0 1, where \0 is a backslash and a zero digit,
    // not a NUL byte. Quotes and backslashes must come through the build step unchanged.
    EXPECT_EQ(info.LegalCopyright(), "(C) \"quoted\" back\\slash \\0 1");
    EXPECT_EQ(info.InternalName(), "test_framework_CFileVersionInfoTest");
    EXPECT_EQ(info.OriginalFilename(), "test_framework_CFileVersionInfoTest");
    EXPECT_EQ(info.GetFileVersionMajor(), 1u);
    EXPECT_EQ(info.GetFileVersionMinor(), 4u);
    // An unknown name gives empty text, the same as a file without a block.
    EXPECT_EQ(info.QueryString("Missing"), "");

    std::string shortVersion;
    EXPECT_TRUE(ShortenVersionText(64, info.ProductVersion(), shortVersion));
    EXPECT_EQ(shortVersion, "1.4.2");

    // A second read on the same object replaces the values.
    TempDir dir;
    // The failed read must clear what the first one stored, otherwise the old product name and
    // major version 1 would still be returned.
    EXPECT_FALSE(info.Read(dir.Write("plain.txt", "no version here")));
    EXPECT_EQ(info.ProductName(), "");
    EXPECT_EQ(info.GetFileVersionMajor(), 0u);
    EXPECT_TRUE(info.Read(tessarin::sys::GetExecutablePath()));
    EXPECT_EQ(info.ProductName(), "Tessarin Test");
}

TEST(FileVersionInfo, FilesWithoutABlock)
{
    CFileVersionInfo info;
    EXPECT_FALSE(info.Read("/bin/sh")); // an ELF file without the section
    EXPECT_EQ(info.ProductVersion(), "");
    EXPECT_FALSE(info.Read("/no/such/file"));
    TempDir dir;
    // The literal is split because the hex escape would otherwise take the E as a further digit.
    // The file holds just the four magic bytes, with no ELF header behind them.
    EXPECT_FALSE(info.Read(dir.Write("elf", "\x7F"
                                            "ELF")));
    EXPECT_FALSE(info.Read(dir.Path()));
}

struct ShortenCase
{
    const char* text;
    std::size_t size;
    const char* expected;
    bool result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShortenCase. A failing row is then shown by its text and size.
void PrintTo(const ShortenCase& c, std::ostream* os)
{
    *os << '"' << c.text << "\" in " << c.size;
}

// Components are kept whole: with size 6, "100.200" would need seven characters, so the output
// stays at "100". The result is not a plain "text changed" flag, since "1, 4" becomes "1.4" and
// still gives false.
const ShortenCase kShorten[] = {
    {"1.4.2.7", 64, "1.4.2", true},   {"1.4.2", 64, "1.4.2", false},      {"1, 4, 2, 7", 64, "1.4.2", true},
    {"1, 4", 64, "1.4", false},       {"1, 4, 2", 64, "1.4.2", true},     {"10.20.30.40.50", 64, "10.20.30", true},
    {".1.2.3.4", 64, ".1.2.3", true},                                     // dots are counted from the second character
    {".1.2.3", 64, ".1.2.3", false},  {"100, 200, 300", 6, "100", false}, // the second component does not fit
};

class Shorten : public ::testing::TestWithParam<ShortenCase>
{};

TEST_P(Shorten, FirstThreeComponents)
{
    const ShortenCase& c = GetParam();
    std::string out;
    EXPECT_EQ(ShortenVersionText(c.size, c.text, out), c.result);
    EXPECT_EQ(out, c.expected);
}

// Each row runs as a test of its own, so a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(FileVersionInfo, Shorten, ::testing::ValuesIn(kShorten));

} // namespace
