// SPDX-License-Identifier: GPL-3.0-or-later
// The Hash page's values: each kind's formatting against independent tools, failures of every engine kind,
// the compare rule, the HMAC key forms and the CRC Custom fields and names.
#include "app/tabs/hash/HashValues.h"

#include "hashing/CrcEngine.h"
#include "tests/app/tabs/hash/HashCoreTestSupport.h"
#include "tests/hashing/CrcTestProviders.h"

#include <gtest/gtest.h>

namespace {

using tessarin::test::Bytes;
using tessarin::test::CFileLikeProvider;
using tessarin::test::COpenBuffer;

// The looked-up pointer is dereferenced without a check, so each id used in these tests must have
// a row in the algorithm table.
const HashAlgorithmEntry& Row(uint32_t id)
{
    return *tessarin::test::HashRow(id);
}

// `value` is the exact text expected, including hex case, the "0x" prefix where the kind has one,
// and leading zeros. `keyed` decides whether the loop passes the shared two-byte key or a null
// pointer.
struct ValueCase
{
    uint32_t id;
    std::string data;
    bool keyed;
    std::string value;
};

// Expected values: python3 hashlib/hmac/zlib, xxhsum -H0..-H3, rhash --has160, the CRC catalogue's check
// values of "123456789"; BinXml by its definition in Python (h = h * 63 + unit over UTF-16LE units).
TEST(HashRowValue, EachKindFormattedAsThePageShowsIt)
{
    const std::string check = "123456789";
    // Some rows can be followed by hand. The bytes 0x31 to 0x39 add up to 477 = 0x1DD, and the
    // 8-bit sum keeps 0xDD. Adler-32 of one zero byte leaves both halves at 1, and the key passed
    // with it changes nothing; that input is built with a length because a plain "\0" literal
    // would become an empty string. BinXml reads the bytes in pairs as 0x3231, 0x3433, 0x3635,
    // 0x3837, then the odd last byte as 0x0039, which modulo 65536 gives 1205 = 0x04B5.
    const ValueCase cases[] = {
        {HashId_SHA256, check, false, "15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225"},
        {HashId_SHA256, check, true, "208E58CC530087B5534510FCECA02C2854B3AD7295BE3697F7441CC3C8206C2C"},
        // No keyed form: the plain digest even with a key.
        {HashId_SHA3_256, check, true, "87CD084D190E436F147322B90E7384F6A8E0676C99D21EF519EA718E51D45F9C"},
        {HashId_Adler32, check, false, "0x091E01DE"},
        {HashId_Adler32, std::string(1, '\0'), true, "0x00010001"},
        {HashId_Sum_8_bits, check, false, "0xDD"},
        {HashId_CrcFirst + 0, check, false, "0x4"}, // CRC-3/GSM: one digit
        {HashId_CrcFirst + 0, "", false, "0x7"},
        {HashId_CrcFirst + 99, check, false, "0xCBF43926"},          // CRC-32/ISO-HDLC
        {HashId_CrcFirst + 110, check, false, "0x995DC9BBDF1939FA"}, // CRC-64/XZ
        {HashId_CrcFirst + 105, "", false, "0x0000000000000000"},    // CRC-64/ECMA-182: 16 digits
        {HashId_CrcCustom, check, false, "0xCBF43926"},
        {HashId_MS_BinXml_Names_Hash, check, false, "0x04B5"},
        {HashId_xxHash32, check, false, "0x937BAD67"},
        {HashId_xxHash64, check, false, "0x8CB841DB40E6AE83"},
        {HashId_xxHash3_64, check, false, "0x72DCB18B67A17DFF"},
        {HashId_xxHash3_128, check, false, "0x33119477EDE5DCD5E9716427681D5860"}, // high half first
        {HashId_HAS_160, check, false, "A0DA48CCD36C9D24AA630D4B3673525E9109A83C"},
    };
    CCrcCatalogCache catalog;
    CCrcEngine custom;
    // An assertion, not an expectation: the custom CRC row depends on this engine. The default
    // parameters describe the same CRC as catalogue index 99, hence the same expected value in
    // both rows.
    ASSERT_TRUE(custom.InitFromParameters(tessarin::test::DefaultCrcCustom()));
    const std::vector<uint8_t> key = {0x12, 0x34};
    for (const ValueCase& c : cases) {
        COpenBuffer data(Bytes(c.data));
        // Each row gets the same arguments whether it needs them or not, so this also shows that a
        // custom engine or a key does not disturb kinds that don't use it.
        const HashRowValue v =
            ComputeHashRowValue(Row(c.id), &data, 0, c.data.size(), c.keyed ? &key : nullptr, &custom, catalog);
        EXPECT_EQ(v.value, c.value) << Row(c.id).name;
        EXPECT_EQ(v.error, "") << Row(c.id).name;
        EXPECT_TRUE(v.Ok());
    }
}

TEST(HashRowValue, WindowIsHonoured)
{
    CCrcCatalogCache catalog;
    // The window starts at offset 2 and is 9 bytes long, so the two bytes on either side must stay
    // out of the result. The values equal those of the bare check string. The custom engine may be
    // null here because a catalogue CRC gets its engine from the cache.
    COpenBuffer data(Bytes("xx123456789yy"));
    EXPECT_EQ(ComputeHashRowValue(Row(HashId_CrcFirst + 99), &data, 2, 9, nullptr, nullptr, catalog).value,
              "0xCBF43926");
    EXPECT_EQ(ComputeHashRowValue(Row(HashId_Adler32), &data, 2, 9, nullptr, nullptr, catalog).value, "0x091E01DE");
}

// A window that runs past the data, and a read that fails: every engine kind gives its error, never a value
// (and never a bare "0x").
TEST(HashRowValue, FailuresOfEveryKindGiveTheErrorAndNoValue)
{
    const uint32_t ids[] = {HashId_SHA256,   HashId_Ed2k,     HashId_Adler32,    HashId_Sum_64_bits_big_0_padding,
                            HashId_CrcFirst, HashId_CrcLast,  HashId_CrcCustom,  HashId_MS_BinXml_Names_Hash,
                            HashId_xxHash32, HashId_xxHash64, HashId_xxHash3_64, HashId_xxHash3_128,
                            HashId_HAS_160,  HashId_GOST94,   HashId_EDONR_224,  HashId_EDONR_512};
    CCrcCatalogCache catalog;
    CCrcEngine custom;
    ASSERT_TRUE(custom.InitFromParameters(tessarin::test::DefaultCrcCustom()));
    const std::vector<uint8_t> key = {1, 2, 3};
    for (const uint32_t id : ids) {
        // A key can change how a row is computed, as the two SHA-256 values in the first test
        // show, so failures are checked both with and without one.
        for (const bool keyed : {false, true}) {
            // Three bytes are available but 100 are requested; a digest of just the three must not
            // be returned as if it covered the window.
            COpenBuffer shortData(Bytes("abc"));
            const HashRowValue pastEnd =
                ComputeHashRowValue(Row(id), &shortData, 0, 100, keyed ? &key : nullptr, &custom, catalog);
            EXPECT_EQ(pastEnd.value, "") << Row(id).name;
            EXPECT_NE(pastEnd.error, "") << Row(id).name;
            EXPECT_FALSE(pastEnd.Ok());

            // The failure point lies well inside the 200000-byte window, after data that can be
            // read, so state already gathered from the good part must not leak out as a value.
            CFileLikeProvider failing(tessarin::test::Pattern(200000), 65536);
            failing.FailFrom(70000);
            const HashRowValue readError =
                ComputeHashRowValue(Row(id), &failing, 0, 200000, keyed ? &key : nullptr, &custom, catalog);
            EXPECT_EQ(readError.value, "") << Row(id).name;
            EXPECT_NE(readError.error, "") << Row(id).name;
        }
    }
}

TEST(HashRowValue, CrcWithoutEngine)
{
    CCrcCatalogCache catalog;
    COpenBuffer data(Bytes("123456789"));
    const HashRowValue none = ComputeHashRowValue(Row(HashId_CrcCustom), &data, 0, 9, nullptr, nullptr, catalog);
    EXPECT_EQ(none.value, "");
    EXPECT_EQ(none.error, kNoCrcEngineText);
    // An engine whose parameters it refused (poly wider than the width) is no engine either.
    CrcParameters bad = tessarin::test::DefaultCrcCustom();
    // The default polynomial 0x4C11DB7 needs 27 bits, so it cannot fit a width of 8 and
    // initialisation fails.
    bad.width = 8;
    CCrcEngine refused;
    EXPECT_FALSE(refused.InitFromParameters(bad));
    // The pointer is not null this time, so a null check alone is not enough: the engine's own
    // state has to be consulted before it is used.
    EXPECT_EQ(ComputeHashRowValue(Row(HashId_CrcCustom), &data, 0, 9, nullptr, &refused, catalog).error,
              kNoCrcEngineText);
}

TEST(CrcCatalogCache, BuildsOnceAndRefusesOutsideTheCatalogue)
{
    CCrcCatalogCache catalog;
    // Catalogue indexes count from 0, so 99 here is the same CRC as `HashId_CrcFirst + 99` in the
    // value tests.
    const CCrcEngine* first = catalog.Get(99);
    ASSERT_NE(first, nullptr);
    // Pointer equality shows that the second request returns the engine already built, not a new
    // one with equal parameters.
    EXPECT_EQ(catalog.Get(99), first);
    EXPECT_EQ(first->ComputeBuffer(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    EXPECT_NE(catalog.Get(0), nullptr);
    EXPECT_NE(catalog.Get(110), nullptr);
    // Valid indexes run from 0 to 110. The custom index is refused as well, because its parameters
    // are not in the catalogue and its engine is handed to `ComputeHashRowValue` separately.
    EXPECT_EQ(catalog.Get(111), nullptr);
    EXPECT_EQ(catalog.Get(-1), nullptr);
    EXPECT_EQ(catalog.Get(HashCrcIndex_Custom), nullptr);
}

// `typed` is the text to compare and `value` the computed text in the form the row displays.
struct MatchCase
{
    uint32_t id;
    const char* typed;
    const char* value;
    bool match;
};

TEST(HashValueMatches, CompareRules)
{
    // Rows shown with "0x" compare as numbers: case, an optional prefix and leading zeros don't
    // matter, so "4b5" matches "0x04B5". At least one digit is still required, which is why "0"
    // matches zero but "0x" does not. Digest rows compare as text, ignoring only case: a prefix,
    // or a leading zero added or dropped, makes a mismatch, since each digit there stands for part
    // of a byte.
    const MatchCase cases[] = {
        {HashId_Adler32, "1a2b", "0x00001A2B", true},
        {HashId_Adler32, "0x1A2B", "0x00001A2B", true},
        {HashId_Adler32, "0X00001a2b", "0x00001A2B", true},
        {HashId_Adler32, "00001a2b", "0x00001A2B", true},
        {HashId_Adler32, "1a2c", "0x00001A2B", false},
        {HashId_Adler32, "0", "0x00000000", true},
        {HashId_Adler32, "0x", "0x00000000", false},
        {HashId_CrcFirst + 99, "cbf43926", "0xCBF43926", true},
        {HashId_MS_BinXml_Names_Hash, "4b5", "0x04B5", true},
        {HashId_xxHash64, "8cb841db40e6ae83", "0x8CB841DB40E6AE83", true},
        {HashId_Sum_8_bits, "dd", "0xDD", true},
        {HashId_SHA256, "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225",
         "15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225", true},
        {HashId_SHA256, "0x15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225",
         "15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225", false},
        {HashId_SHA256, "05E2B0D3", "05E2B0D3", true},
        {HashId_SHA256, "5E2B0D3", "05E2B0D3", false},
        {HashId_HAS_160, "a0da48cc", "A0DA48CC", true},
        {HashId_HAS_160, "0a0da48cc", "A0DA48CC", false},
        // A failed computation is never a match, an empty typed value neither.
        {HashId_Adler32, "", "", false},
        {HashId_SHA256, "", "", false},
        {HashId_Adler32, "", "0x00000000", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(HashValueMatches(Row(c.id), c.typed, c.value), c.match) << Row(c.id).name << " " << c.typed;
}

struct KeyCase
{
    int form;
    std::string text;
    std::vector<uint8_t> key;
    std::string error;
};

TEST(HashKeyTextToBytes, ThreeForms)
{
    const std::string odd = "Invalid hex buffer: it's size is not a multiple of 2 !";
    const std::string bad = "Invalid hex buffer content !";
    // For hex, the parity check counts characters before spaces are dropped: "12 34" has five and
    // is refused, while "12  34" has six and passes. "é1" is three bytes but two characters, so it
    // gets past parity and fails on content; its literal is split so that the 1 is not taken into
    // the hex escape. The ASCII form keeps the UTF-8 bytes as they are, and the Unicode form gives
    // UTF-16LE with no terminator.
    const KeyCase cases[] = {
        {HashKeyForm_Hex, "12 34", {}, odd},
        {HashKeyForm_Hex, "1234", {0x12, 0x34}, ""},
        {HashKeyForm_Hex, "12  34", {0x12, 0x34}, ""},
        {HashKeyForm_Hex, "abCD", {0xAB, 0xCD}, ""},
        {HashKeyForm_Hex, "123", {}, odd},
        {HashKeyForm_Hex, "zz", {}, bad},
        {HashKeyForm_Hex, "", {}, bad},
        // Counted in characters: "é" is one.
        {HashKeyForm_Hex,
         "\xC3\xA9"
         "1",
         {},
         bad},
        {HashKeyForm_Ascii, "k\xC3\xA9y", {'k', 0xC3, 0xA9, 'y'}, ""},
        {HashKeyForm_Unicode, "k\xC3\xA9", {'k', 0, 0xE9, 0}, ""},
    };
    for (const KeyCase& c : cases) {
        // Starting with a stale byte shows that success replaces the old contents instead of
        // appending, and that an error leaves the key empty.
        std::vector<uint8_t> key = {0x55};
        EXPECT_EQ(HashKeyTextToBytes(c.form, c.text, key), c.error) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
    }
}

struct NumberCase
{
    const char* text;
    // Empty means that no number could be read, which keeps it distinct from a real zero.
    std::optional<uint64_t> value;
};

TEST(ParseCrcCustomNumber, Fields)
{
    // Leading blanks are skipped, "0x" selects hex, and reading stops at the first character that
    // is not a digit of that base, so "12abc" gives 12. At least one digit is needed and a sign is
    // refused. The largest 64-bit value is accepted in both bases; one more is refused, not
    // wrapped to 0.
    const NumberCase cases[] = {
        {"32", 32},
        {" \t32 \t", 32},
        {"0x40", 64},
        {"0X1d", 0x1D},
        {"0x4C11DB7", 0x4C11DB7},
        {"12abc", 12},
        {"0x1Fg", 0x1F},
        {"18446744073709551615", UINT64_MAX},
        {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"0x10000000000000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0x", std::nullopt},
        {"abc", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(ParseCrcCustomNumber(c.text), c.value) << c.text;
}

TEST(CrcCustomName, SuffixAndItsReading)
{
    std::string name = "CRC Custom";
    // The suffix is added to the text already in `name`. Width is decimal, the polynomial, initial
    // value and final XOR are hex without padding, and the two reflection flags are 0 or 1.
    AppendCrcCustomSuffix(tessarin::test::DefaultCrcCustom(), name);
    EXPECT_EQ(name, "CRC Custom (32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)");
    EXPECT_EQ(CrcCustomRowName(tessarin::test::DefaultCrcCustom()), name);

    // Value initialisation leaves the unset fields at zero, so the initial value prints as "0x0"
    // and both flags as 0.
    CrcParameters wide{};
    wide.width = 64;
    wide.poly = 0x42F0E1EBA9EA3693;
    wide.xorout = 0xFFFFFFFFFFFFFFFF;
    EXPECT_EQ(CrcCustomRowName(wide), "CRC Custom (64,0x42F0E1EBA9EA3693,0x0,0,0,0xFFFFFFFFFFFFFFFF)");

    CrcParameters read{};
    ASSERT_TRUE(ParseCrcCustomName(name, read));
    // The name read back ends before the space and the parenthesis.
    EXPECT_STREQ(read.name, "CRC Custom");
    EXPECT_EQ(read.width, 32u);
    EXPECT_EQ(read.poly, 0x4C11DB7u);
    EXPECT_EQ(read.init, 0xFFFFFFFFu);
    EXPECT_TRUE(read.refin);
    EXPECT_TRUE(read.refout);
    EXPECT_EQ(read.xorout, 0xFFFFFFFFu);

    // Case and the space before the parenthesis are optional, and a nonzero flag such as 2 counts
    // as true. `read` still holds the previous result, so `refin` turning false shows that the
    // fields are overwritten.
    ASSERT_TRUE(ParseCrcCustomName("crc custom(3,0x3,0x0,0,2,0x7)", read));
    EXPECT_EQ(read.width, 3u);
    EXPECT_FALSE(read.refin);
    EXPECT_TRUE(read.refout);
    EXPECT_EQ(read.xorout, 7u);
    // The width is the engine's to judge.
    ASSERT_TRUE(ParseCrcCustomName("CRC CUSTOM (99,0x3,0x0,0,0,0x7)", read));
    EXPECT_EQ(read.width, 99u);

    // Refused in turn: no suffix, only a trailing space, five fields instead of six, no opening
    // parenthesis, a misspelt name, a polynomial without "0x", and another algorithm's name.
    for (const char* bad : {"CRC Custom", "CRC Custom ", "CRC Custom (32,0x4C11DB7,0xFFFFFFFF,1,1)",
                            "CRC Custom 32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)", "CRC Custo (32,0x1,0x0,1,1,0x0)",
                            "CRC Custom (32,4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)", "SHA256"})
        EXPECT_FALSE(ParseCrcCustomName(bad, read)) << bad;
}

} // namespace
