// SPDX-License-Identifier: GPL-3.0-or-later
// Code pages through iconv; the expected bytes were taken from the iconv command of this machine.
#include "platform/sys/CodePages.h"

#include "platform/sys/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <ostream>

namespace {
std::atomic<int> g_iconvOpens{0};
} // namespace

// Counts the program's iconv_open calls, then hands them on to the C library.
extern "C" iconv_t iconv_open(const char* to, const char* from)
{
    using Open = iconv_t (*)(const char*, const char*);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    ++g_iconvOpens;
    return next(to, from);
}

namespace tessarin::sys {
namespace {

// Runs first in its process (each test case runs alone under CTest): the list is built from the table, without
// trying iconv on every number, which took half a second of every start.
TEST(CodePages, ListCostsTheStartNoIconvSearch)
{
    const int before = g_iconvOpens;
    const auto& list = CodePageList();
    EXPECT_GT(list.size(), 100u);
    EXPECT_EQ(g_iconvOpens - before, 0);
}

struct CodePageCase
{
    const char* name;
    uint32_t codePage;
    const char* utf8;
    std::string bytes;
    const char* decoded; // what the bytes decode to: the text, or its default characters when it was lossy
};

void PrintTo(const CodePageCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodePageConversion : public ::testing::TestWithParam<CodePageCase>
{};

TEST_P(CodePageConversion, EncodesAsIconvDoes)
{
    const CodePageCase& c = GetParam();
    std::string out;
    ASSERT_TRUE(Utf16ToCodePage(c.codePage, Utf8ToUtf16(c.utf8), out));
    EXPECT_EQ(out, c.bytes);
}

TEST_P(CodePageConversion, DecodesBack)
{
    const CodePageCase& c = GetParam();
    std::u16string text;
    ASSERT_TRUE(CodePageToUtf16(c.codePage, c.bytes, text));
    EXPECT_EQ(Utf16ToUtf8(text), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CodePageConversion,
    ::testing::Values(CodePageCase{"Oem437", 437, "A\xC3\xA9", "\x41\x82", "A\xC3\xA9"},
                      CodePageCase{"Oem437EuroIsDefault", 437, "\xE2\x82\xAC", "\x3F", "?"},
                      CodePageCase{"Windows1252", 1252, "A\xC3\xA9\xE2\x82\xAC", "\x41\xE9\x80",
                                   "A\xC3\xA9\xE2\x82\xAC"},
                      CodePageCase{"Windows1252CyrillicIsDefault", 1252, "\xD0\x96", "\x3F", "?"},
                      CodePageCase{"MacRoman", 10000, "A\xC3\xA9", "\x41\x8E", "A\xC3\xA9"},
                      CodePageCase{"Ebcdic037", 37, "A?\xC3\xA9", "\xC1\x6F\x51", "A?\xC3\xA9"},
                      CodePageCase{"Ebcdic037DefaultIsItsQuestionMark", 37, "\xD0\x96", "\x6F", "?"},
                      CodePageCase{"Koi8R", 20866, "\xD0\x96", "\xF6", "\xD0\x96"},
                      CodePageCase{"Iso8859Greek", 28597, "\xCE\xA9\xCE\xBB", "\xD9\xEB", "\xCE\xA9\xCE\xBB"},
                      CodePageCase{"Dos866", 866, "\xD0\x96", "\x86", "\xD0\x96"},
                      CodePageCase{"Utf8", 65001, "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
                      CodePageCase{"SurrogatePairIsOneDefault", 1252, "a\xF0\x9F\x98\x80", "a?", "a?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePages, UndefinedByteDecodesAsReplacementCharacter)
{
    std::u16string text;
    ASSERT_TRUE(CodePageToUtf16(1252,
                                "A\x81"
                                "B",
                                text));
    EXPECT_EQ(text, u"A\uFFFDB");
}

TEST(CodePages, UnknownCodePageFails)
{
    std::string out = "x";
    EXPECT_FALSE(Utf16ToCodePage(12345, u"A", out));
    EXPECT_TRUE(out.empty());
    std::u16string text;
    EXPECT_FALSE(CodePageToUtf16(12345, "A", text));
}

TEST(CodePages, ListStartsWithTheComputersThree)
{
    const auto& list = CodePageList();
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0].codePage, kCodePageAnsi);
    EXPECT_EQ(list[0].name.rfind("Computer ANSI - ", 0), 0u);
    EXPECT_EQ(list[1].codePage, 437u);
    EXPECT_EQ(list[1].name.rfind("Computer OEM - ", 0), 0u);
    EXPECT_EQ(list[2].codePage, 10000u);
    EXPECT_EQ(list[2].name.rfind("Computer MAC - ", 0), 0u);
}

// The fixed table against a search of iconv over every number: the same code pages with the same names.
TEST(CodePages, ListIsEverySingleByteCodePageIconvConverts)
{
    const auto& list = CodePageList();
    std::vector<std::pair<uint32_t, std::string>> listed;
    for (size_t i = 3; i < list.size(); ++i)
        listed.emplace_back(list[i].codePage, list[i].name);
    std::vector<std::pair<uint32_t, std::string>> found;
    for (uint32_t cp = 4; cp < 65000; ++cp) {
        if (IsSingleByteCodePage(cp))
            found.emplace_back(cp, std::to_string(cp) + " (" + IconvNameOfCodePage(cp) + ")");
    }
    EXPECT_EQ(listed, found);
}

TEST(CodePages, ListHoldsSingleByteCodePagesInOrder)
{
    const auto& list = CodePageList();
    std::vector<uint32_t> rest;
    for (size_t i = 3; i < list.size(); ++i)
        rest.push_back(list[i].codePage);
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
    const auto has = [&](uint32_t cp) { return std::find(rest.begin(), rest.end(), cp) != rest.end(); };
    for (uint32_t cp : {37u, 437u, 850u, 866u, 1250u, 1252u, 1258u, 10000u, 20866u, 28591u, 28605u})
        EXPECT_TRUE(has(cp)) << cp;
    // Multi-byte (Shift JIS, GBK, Big5, Johab) and shift-state (EBCDIC DBCS) code pages stay out.
    for (uint32_t cp : {932u, 936u, 949u, 950u, 1361u, 930u, 65001u})
        EXPECT_FALSE(has(cp)) << cp;
    EXPECT_TRUE(IsSingleByteCodePage(1252));
    EXPECT_FALSE(IsSingleByteCodePage(932));
}

} // namespace
} // namespace tessarin::sys
