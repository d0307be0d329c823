// SPDX-License-Identifier: GPL-3.0-or-later
// What the base class does for every provider: positions, addresses, cached reads, hex text, lifetime.
#include "data/CBufferDataProvider.h"
#include "data/CDataProviderCache.h"
#include "data/CExpandableBufferDataProvider.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/ExpandableOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using tessarin::test::Pattern;
using tessarin::test::ReadFault;
using tessarin::test::ScriptedProvider;

namespace {

using Output = tessarin::test::ExpandableOutput;

// Exercises the shared provider services through concrete classes: plain buffers for positions and
// addresses, a scripted source that logs its reads and can fail from a chosen offset, and an
// expandable output that collects converted text or bytes. In the hex tests data is read from an
// opened source, converted, and written to the destination at a given offset. Result and reported
// count are checked separately, because a failed call may still have delivered something. This
// first test pins the position rule: the highest position that can be set is the last offset, 9
// for ten bytes, and an empty provider still accepts 0 although no offset in it is valid.
TEST(IDataProvider, PositionClampsToTheLastOffset)
{
    std::string empty;
    CBufferDataProvider none;
    none.SetBuffer(empty.data(), 0);
    EXPECT_EQ(none.GetLastOffset(), 0u);
    EXPECT_EQ(none.IsOffsetBeyondEnd(0), 1);
    EXPECT_EQ(none.IsOffsetValid(0), 0);
    EXPECT_EQ(none.SetPosition(0), 1);
    EXPECT_EQ(none.SetPosition(1), 0);
    EXPECT_EQ(none.GetPosition(), 0u);

    std::string ten = Pattern(10);
    CBufferDataProvider p;
    p.SetBuffer(ten.data(), ten.size());
    p.SetBaseAddress(0x1000);
    EXPECT_EQ(p.SetPosition(9), 1);
    EXPECT_EQ(p.SetPosition(10), 0);
    EXPECT_EQ(p.GetPosition(), 9u);
    EXPECT_EQ(p.GetLastAddress(), 0x1009u);
    EXPECT_EQ(p.AddressToOffset(0x1003), 3u);
    EXPECT_EQ(p.OffsetToAddress(3), 0x1003u);
}

TEST(IDataProvider, AddressFormsRefuseAddressesBelowTheBase)
{
    std::string bytes = Pattern(16);
    CBufferDataProvider p;
    p.SetBuffer(bytes.data(), bytes.size());
    p.SetBaseAddress(0x1000);
    p.SetWritable(1);
    ASSERT_EQ(p.Open(), 1);

    unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    std::uint64_t n = 99;
    // 0xFFF lies one below the base, so an unsigned subtraction would wrap to a huge offset; the
    // call must fail, report 0 and leave the whole output zeroed instead of keeping the 0xEE
    // marks.
    EXPECT_EQ(p.ReadAtAddress(0xFFF, 4, out, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string(4, '\0'));

    EXPECT_EQ(p.ReadAtAddress(0x1002, 4, out, &n), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), bytes.substr(2, 4));

    n = 99;
    EXPECT_EQ(p.WriteAtAddress(0xFFF, 1, "x", &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(p.WriteAtAddress(0x1001, 1, "x", &n), 1);
    // The provider writes straight into the caller's string: address 0x1001 minus base 0x1000 is
    // index 1.
    EXPECT_EQ(bytes[1], 'x');
}

TEST(IDataProvider, PositionFormsAdvanceByWhatWasReportedEvenOnFailure)
{
    std::string bytes = Pattern(10);
    CBufferDataProvider p;
    p.SetBuffer(bytes.data(), bytes.size());
    ASSERT_EQ(p.Open(), 1);
    p.SetPosition(6);
    char out[8];
    std::uint64_t n = 0;
    EXPECT_EQ(p.ReadAtPosition(8, out, &n), 0); // the buffer runs out after 4
    EXPECT_EQ(n, 4u);
    // Start 6 plus the 4 bytes reported gives 10, one past the last offset. Reading may leave the
    // position there, although SetPosition refuses that same value for a ten-byte buffer.
    EXPECT_EQ(p.GetPosition(), 10u);
}

TEST(IDataProvider, ReadCachedReadsTheProviderOncePerWindow)
{
    ScriptedProvider p(Pattern(100));
    ASSERT_EQ(p.Open(), 1);
    CDataProviderCache cache(4096);
    char out[10];
    std::uint64_t n = 0;
    ASSERT_EQ(p.ReadCached(&cache, 10, 10, out, &n), 1);
    ASSERT_EQ(p.ReadCached(&cache, 10, 10, out, &n), 1);
    EXPECT_EQ(std::string(out, 10), Pattern(100).substr(10, 10));
    // The buffer provider fails a read of 4096 at 10 but delivered what was asked: accepted, one read.
    EXPECT_EQ(p.reads.size(), 1u);
    // Offsets 95 to 104 are wanted but the block ends after 99, so 5 bytes arrive and the result
    // is still 0.
    EXPECT_EQ(p.ReadCached(&cache, 95, 10, out, &n), 0); // a memory block that runs out fails
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(out, 5), Pattern(100).substr(95, 5));
    EXPECT_EQ(p.ReadCached(&cache, 3, 0, out, &n), 1);
    EXPECT_EQ(n, 0u);
    // After the short read the next miss still asks for a whole window, not for the 5 bytes it last got.
    EXPECT_EQ(p.ReadCached(&cache, 0, 1, out, &n), 1);
    EXPECT_EQ(p.reads.back(), std::make_pair(std::uint64_t{0}, std::uint64_t{4096}));
}

TEST(IDataProvider, ReadCachedNeverReportsSuccessWithNothingDelivered)
{
    // Like a file that ends at 50: the provider "succeeds" with 0 bytes there.
    ScriptedProvider p(Pattern(100), ReadFault::EmptySuccess, 50);
    ASSERT_EQ(p.Open(), 1);
    CDataProviderCache cache(16);
    char out[8];
    std::uint64_t n = 99;
    // At 60 the source is already past its limit of 50 and answers 1 with 0 bytes. ReadCached has
    // to turn that into a failure, or a caller looping on success would make no progress.
    EXPECT_EQ(p.ReadCached(&cache, 60, 8, out, &n), 0);
    EXPECT_EQ(n, 0u);
    // From 46 the source has 50 - 46 = 4 bytes left before its limit and again answers 1, so here
    // the short count is passed on as a success.
    EXPECT_EQ(p.ReadCached(&cache, 46, 8, out, &n), 1) << "a short read at the end is still a success";
    EXPECT_EQ(n, 4u);
}

TEST(IDataProvider, ReadCachedFailsWhenTheCacheCannotGrow)
{
    ScriptedProvider p(Pattern(100));
    ASSERT_EQ(p.Open(), 1);
    CDataProviderCache cache(16);
    char out[1];
    std::uint64_t n = 99;
    // No cache can hold UINT64_MAX bytes, so the call has to give up before it touches the source;
    // the empty read log below proves that it does.
    EXPECT_EQ(p.ReadCached(&cache, 0, UINT64_MAX, out, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(p.reads.empty());
}

TEST(IDataProvider, ReleaseClosesAnOpenProviderBeforeDestroyingIt)
{
    // Static because a member function of a local class cannot use the enclosing function's
    // automatic variables.
    static int closes = 0;
    class Probe : public CExpandableBufferDataProvider
    {
    public:
        // Counts closes made while the object is still a Probe. A virtual call from a base class
        // destructor would no longer reach this override, so the count shows that Close ran before
        // destruction began.
        int Close() override
        {
            ++closes;
            return CExpandableBufferDataProvider::Close();
        }
    };
    auto* p = new Probe;
    p->Reset(16);
    ASSERT_EQ(p->Open(), 1);
    // A new provider starts with one reference, held by its creator, so the first AddRef returns 2
    // and it takes two Release calls to destroy it.
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(closes, 1);
}

// Hex text out: expected bytes written by hand from the definition (two upper-case digits per byte).
struct ToHexCase
{
    const char* name;
    std::string source;
    // Null and the empty string both mean that the digit pairs follow each other directly.
    const char* separator;
    bool wide;
    // The raw output bytes including the terminator, which is one zero byte for ANSI and two for
    // Unicode.
    std::string expected;
};

void PrintTo(const ToHexCase& c, std::ostream* os)
{
    *os << c.name;
}

// Spells ASCII text as UTF-16 with the low byte first: "5A" becomes 35 00 41 00. It holds for
// ASCII alone, since the high byte is fixed at zero.
std::string Wide(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Separators stand between bytes and not after the last one: 0F F0 with ", " gives 4 digits, 2
// separator characters and 1 terminator. The zero is appended by hand because a string built from
// a literal stops at its first zero. An empty source yields no output at all, not even a
// terminator.
const ToHexCase kToHex[] = {
    {"AnsiSeparator", "\x01\xAB\xFF", ":", false, std::string("01:AB:FF") + '\0'},
    {"AnsiNoSeparator", "\x01\xAB\xFF", "", false, std::string("01ABFF") + '\0'},
    {"AnsiNullSeparator", "\x01\xAB\xFF", nullptr, false, std::string("01ABFF") + '\0'},
    {"AnsiLongSeparator", "\x0F\xF0", ", ", false, std::string("0F, F0") + '\0'},
    {"UnicodeOneByte", "\x5A", nullptr, true, Wide("5A") + std::string(2, '\0')},
    {"UnicodeSeparator", "\x01\xAB", "-", true, Wide("01-AB") + std::string(2, '\0')},
    {"AnsiEmpty", "", "", false, ""},
};

class ToHex : public ::testing::TestWithParam<ToHexCase>
{};

TEST_P(ToHex, WritesDigitsSeparatorsAndOneTerminator)
{
    const auto& c = GetParam();
    ScriptedProvider source(c.source);
    ASSERT_EQ(source.Open(), 1);
    Output out;
    int result;
    if (c.wide) {
        std::u16string sep;
        // The test on s comes first because the separator may be null; a null one is then also
        // handed on as null below, so the wide form meets that case too.
        for (const char* s = c.separator; s && *s; ++s) {
            sep += static_cast<char16_t>(*s);
        }
        result = source.ToHexUnicode(0, c.source.size(), &out.provider, 0, c.separator ? sep.c_str() : nullptr);
    } else {
        result = source.ToHexAnsi(0, c.source.size(), &out.provider, 0, c.separator);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.Bytes(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToHex, ::testing::ValuesIn(kToHex),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IDataProvider, ToHexCarriesOnAcrossReadChunks)
{
    ScriptedProvider source(Pattern(4097));
    source.Open();
    Output out;
    ASSERT_EQ(source.ToHexAnsi(0, 4097, &out.provider, 0, nullptr), 1);
    const std::string text = out.Bytes();
    // From python3: bytes.hex().upper() of the pattern.
    ASSERT_EQ(text.size(), 8194u + 1);
    EXPECT_EQ(text.substr(0, 16), "078A12951DA028AB");
    // Each byte takes two digits, so position 8186 is where byte 4093 starts; the tail covers the
    // last four bytes, 4093 to 4096, and the terminator.
    EXPECT_EQ(text.substr(8186), std::string("36B941C4") + '\0');
}

TEST(IDataProvider, ToHexWritesAtTheOutputOffset)
{
    ScriptedProvider source("\xC3");
    source.Open();
    Output out;
    out.provider.Write(0, 4, "abcd", nullptr);
    ASSERT_EQ(source.ToHexAnsi(0, 1, &out.provider, 2, nullptr), 1);
    // The two digits replace "cd" and the terminator lands at offset 4, growing the output from 4
    // to 5 bytes; the text before the output offset stays.
    EXPECT_EQ(out.Bytes(), std::string("abC3") + '\0');
}

struct ToHexFaultCase
{
    const char* name;
    ReadFault fault;
    std::uint64_t limit;
    std::uint64_t count;
};

void PrintTo(const ToHexFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// The source holds 8192 bytes. The first two ranges fit inside it, so their failure comes from the
// scripted fault alone; the third asks for 9000, 808 more than exist, and relies on the buffer
// provider's own refusal.
const ToHexFaultCase kToHexFaults[] = {
    {"ReadFails", ReadFault::Failure, 5000, 6000},
    {"SourceEndsEarlyWithEmptySuccess", ReadFault::EmptySuccess, 4096, 6000},
    {"RangePastTheData", ReadFault::None, UINT64_MAX, 9000},
};

class ToHexSourceFault : public ::testing::TestWithParam<ToHexFaultCase>
{};

TEST_P(ToHexSourceFault, ReturnsZeroAndNeverLoopsOrInventsDigits)
{
    const auto& c = GetParam();
    ScriptedProvider source(Pattern(8192), c.fault, c.limit);
    ASSERT_EQ(source.Open(), 1);
    Output ansi;
    Output wide;
    EXPECT_EQ(source.ToHexAnsi(0, c.count, &ansi.provider, 0, nullptr), 0);
    EXPECT_EQ(source.ToHexUnicode(0, c.count, &wide.provider, 0, nullptr), 0);
    // Whatever was written is the hex of real bytes, and no terminator claims the text complete.
    EXPECT_LE(ansi.Bytes().size(), 2 * 8192u);
    // Hex digits are never zero bytes, so a zero found here could only be a terminator.
    EXPECT_EQ(ansi.Bytes().find('\0'), std::string::npos);
    // The log covers both conversions. Code that took result 1 with 0 bytes for progress would ask
    // for the same offset again and again and run past this bound.
    EXPECT_LT(source.reads.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToHexSourceFault, ::testing::ValuesIn(kToHexFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IDataProvider, ToHexReturnsZeroWhenTheOutputRefuses)
{
    ScriptedProvider source("\x01\x02");
    source.Open();
    CExpandableBufferDataProvider readOnly;
    readOnly.Reset(16);
    readOnly.Open();
    EXPECT_EQ(source.ToHexAnsi(0, 2, &readOnly, 0, nullptr), 0);
    // The output refuses writes, yet this succeeds, because a count of 0 does not write even a
    // terminator.
    EXPECT_EQ(source.ToHexAnsi(0, 0, &readOnly, 0, nullptr), 1) << "count 0 writes nothing";
}

// Hex text in: every form, from text to bytes (expected bytes written by hand).
struct FromHexCase
{
    const char* name;
    std::string text;
    std::string expected;
};

void PrintTo(const FromHexCase& c, std::ostream* os)
{
    *os << c.name;
}

// Digits are paired across whatever stands between them, and a lone last digit is dropped: "A B:C"
// gives AB and loses C, and "0g1G2" pairs 0 with 1 and loses 2.
const FromHexCase kFromHex[] = {
    {"LowerAndUpper", "0a1B2", "\x0A\x1B"},
    {"SkipsNonDigitsEvenInsideAPair", "A B:C", "\xAB"},
    {"NoDigits", "xyz -", ""},
    {"Empty", "", ""},
    {"Separated", "de:ad be-EF", "\xDE\xAD\xBE\xEF"},
    {"NotHexLetters", "0g1G2", "\x01"},
};

class FromHex : public ::testing::TestWithParam<FromHexCase>
{};

TEST_P(FromHex, PairsDigitsInEveryForm)
{
    const auto& c = GetParam();
    std::u16string wideText;
    for (char ch : c.text) {
        // Going through unsigned char keeps a negative char from being sign-extended into a
        // different UTF-16 unit.
        wideText += static_cast<char16_t>(static_cast<unsigned char>(ch));
    }
    std::string wideBytes;
    for (char16_t ch : wideText) {
        wideBytes += static_cast<char>(ch & 0xFF);
        wideBytes += static_cast<char>(ch >> 8);
    }
    ScriptedProvider ansiSource(c.text);
    ansiSource.Open();
    ScriptedProvider wideSource(wideBytes);
    wideSource.Open();

    for (int form = 0; form < 4; ++form) {
        Output out;
        std::uint64_t written = 99;
        int result = 0;
        switch (form) {
        case 0:
            result = out.provider.FromHexAnsiString(0, c.text.c_str(), &written);
            break;
        case 1:
            result = out.provider.FromHexUnicodeString(0, wideText.c_str(), &written);
            break;
        case 2:
            result = out.provider.FromHexAnsi(0, &ansiSource, 0, c.text.size(), &written);
            break;
        case 3:
            // The range is counted in bytes, not characters, so it is twice the length of the
            // text.
            result = out.provider.FromHexUnicode(0, &wideSource, 0, wideBytes.size(), &written);
            break;
        }
        EXPECT_EQ(result, 1) << "form " << form;
        EXPECT_EQ(written, c.expected.size()) << "form " << form;
        EXPECT_EQ(out.Bytes(), c.expected) << "form " << form;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FromHex, ::testing::ValuesIn(kFromHex),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IDataProvider, FromHexUnicodeIgnoresCharactersThatOnlyLookLikeDigitsInTheLowByte)
{
    // U+0141 has low byte 0x41 ('A'); U+FF11 is a full-width one. Neither is a hex digit.
    const char16_t text[] = {0x0141, u'1', 0xFF11, u'2', 0};
    Output out;
    std::uint64_t written = 0;
    EXPECT_EQ(out.provider.FromHexUnicodeString(0, text, &written), 1);
    // Looking at low bytes alone would read A, 1 and 2 and produce A1; with the two lookalikes
    // skipped, 1 and 2 pair to 12.
    EXPECT_EQ(out.Bytes(), "\x12");
}

TEST(IDataProvider, FromHexAnsiAsksTheSourceForWholeWindows)
{
    std::string text(5000, 'a');
    ScriptedProvider source(text);
    source.Open();
    Output out;
    std::uint64_t written = 0;
    ASSERT_EQ(out.provider.FromHexAnsi(0, &source, 0, 5000, &written), 1);
    EXPECT_EQ(written, 2500u);
    ASSERT_EQ(source.reads.size(), 2u);
    EXPECT_EQ(source.reads[0], std::make_pair(std::uint64_t{0}, std::uint64_t{4096}));
    // Only 904 characters remain at 4096, yet a full window is requested. The buffer provider
    // fails that read but delivers the 904, which is all the range needs, so the conversion
    // succeeds.
    EXPECT_EQ(source.reads[1], std::make_pair(std::uint64_t{4096}, std::uint64_t{4096}));
}

TEST(IDataProvider, FromHexFailsWhenTheSourceStopsBeforeTheRangeEnds)
{
    const ReadFault faults[] = {ReadFault::EmptySuccess, ReadFault::Failure};
    for (ReadFault fault : faults) {
        ScriptedProvider source(std::string(100, 'f'), fault, 40);
        source.Open();
        Output out;
        std::uint64_t written = 0;
        EXPECT_EQ(out.provider.FromHexAnsi(0, &source, 0, 100, &written), 0);
        // Forty characters arrive before the limit and make 20 bytes. These stay in the
        // destination although the call fails, under either kind of fault.
        EXPECT_EQ(written, 20u) << "only bytes from text that arrived";
        EXPECT_EQ(out.Bytes(), std::string(20, '\xFF'));
    }
}

TEST(IDataProvider, FromHexFailsWhenTheDestinationRefuses)
{
    CExpandableBufferDataProvider readOnly;
    readOnly.Reset(16);
    readOnly.Open();
    std::uint64_t written = 99;
    EXPECT_EQ(readOnly.FromHexAnsiString(0, "0102", &written), 0);
    EXPECT_EQ(written, 0u);
}

} // namespace
