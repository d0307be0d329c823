// SPDX-License-Identifier: GPL-3.0-or-later
// The algorithm table's shape (ids, kinds, columns, display order) and lookup by name.
#include "hashing/HashAlgorithmTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// States the expected kind for each id range apart from the table. The tests run upwards, so each
// one relies on those before it: 153 is above 151 and not above 158, which makes it a sum.
HashAlgorithmKind KindOfId(uint32_t id)
{
    if (id <= 38) {
        return HashKind_Function;
    }
    if (id == 39) {
        return HashKind_Checksum;
    }
    if (id <= 151) {
        return HashKind_Crc;
    }
    if (id <= 158) {
        return HashKind_Sum;
    }
    if (id == 159) {
        return HashKind_BinXml;
    }
    return id <= 163 ? HashKind_XxHash : HashKind_Extra;
}

// Ids whose rows must offer a keyed digest. They all lie within 0 to 38, so no row outside the
// function kind may have one.
const std::set<uint32_t> kKeyedIds = {0,  1,  3,  4,  5,  6,  7,  8,  13, 14, 19, 20, 21, 22,
                                      25, 26, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};

TEST(HashAlgorithmTable, IdsKindsAndColumns)
{
    std::set<uint32_t> ids;
    std::set<std::string> lowerNames;
    for (const HashAlgorithmEntry& row : HashAlgorithmTable) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id";
        // Lookup by name ignores ASCII case, so two names that differ only in case could not be
        // told apart by a query.
        std::string lower(row.name);
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_TRUE(lowerNames.insert(lower).second) << "names must differ in more than case";
        EXPECT_EQ(row.kind, KindOfId(row.id));
        // The CRC, BinXml, xxHash and extra rows must leave this pointer null, so callers have to
        // check it before use.
        const bool hasHash = row.kind == HashKind_Function || row.kind == HashKind_Checksum || row.kind == HashKind_Sum;
        EXPECT_EQ(row.hashFn != nullptr, hasHash);
        EXPECT_EQ(row.hmacSupported, kKeyedIds.count(row.id) ? 1 : 0);
        EXPECT_EQ(row.hmacFn != nullptr, row.hmacSupported == 1);
        if (row.kind == HashKind_Crc) {
            // CRC indexes follow the ids from 40: id 40 has index 0 and id 150 has index 110. The
            // custom CRC, id 151, has no place in that run and carries -2.
            EXPECT_EQ(row.crcIndex, row.id == HashId_CrcCustom ? -2 : static_cast<int32_t>(row.id) - 40);
        } else {
            EXPECT_EQ(row.crcIndex, row.kind == HashKind_Sum ? 0 : -1);
        }
    }
    // With 173 distinct unsigned ids and a largest of 172, the ids fill 0 to 172 without a gap.
    EXPECT_EQ(ids.size(), 173u);
    EXPECT_EQ(*ids.rbegin(), 172u);
}

// Table position is not the id. The expected order is put together from runs of ids, and the
// comparison covers the whole table, so a moved, added or missing row fails.
TEST(HashAlgorithmTable, DisplayOrder)
{
    std::vector<uint32_t> order;
    for (const HashAlgorithmEntry& row : HashAlgorithmTable) {
        order.push_back(row.id);
    }
    std::vector<uint32_t> expected;
    for (uint32_t id = 0; id <= 38; ++id) {
        expected.push_back(id);
    }
    for (uint32_t id = 159; id <= 172; ++id) {
        expected.push_back(id);
    }
    for (uint32_t id = 152; id <= 158; ++id) {
        expected.push_back(id);
    }
    // The runs above fill 39 + 14 + 7 = 60 places, so id 39 lands at index 60 and id 151 at 61,
    // the rows checked by name below.
    expected.push_back(39);
    expected.push_back(151);
    for (uint32_t id = 40; id <= 131; ++id) {
        expected.push_back(id);
    }
    // Ids 132 to 143, each once, but not in numeric order.
    for (uint32_t id : {139, 138, 134, 132, 133, 135, 136, 137, 140, 141, 142, 143}) {
        expected.push_back(id);
    }
    for (uint32_t id = 144; id <= 150; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(order, expected);
    EXPECT_STREQ(HashAlgorithmTable[60].name, "Adler32");
    EXPECT_STREQ(HashAlgorithmTable[61].name, "CRC Custom");
    EXPECT_STREQ(HashAlgorithmTable[172].name, "CRC-64 XZ");
}

struct LookupCase
{
    const char* query;
    // Signed, so that -1 can stand beside the unsigned ids.
    int expectedId; // -1: no row
};

// The quotes make trailing blanks and the empty query visible in a failure message.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << '"' << c.query << '"';
}

class FindByName : public ::testing::TestWithParam<LookupCase>
{};

TEST_P(FindByName, MatchesWholeNameIgnoringAsciiCaseOnly)
{
    const HashAlgorithmEntry* row = FindHashAlgorithmByName(GetParam().query);
    if (GetParam().expectedId < 0) {
        EXPECT_EQ(row, nullptr);
    } else {
        // Stops here on a missing row, before the next line would dereference null.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->id, static_cast<uint32_t>(GetParam().expectedId));
    }
}

// The persisted names, irregular blanks included.
const LookupCase kLookups[] = {
    {"sha256", 6},
    {"SHA-256", -1},
    {"crc custom", 151},
    {"CRC-32 CRC-32Q / AIXM ", 132},
    {"CRC-32 CRC-32Q / AIXM", -1},
    {"CRC-16 IBM-3740 / AUTOSAR /CCITT-FALSE", 99},
    {"CRC-16 ISO-IEC-14443-3-B / CRC-B  / X-25/ IBM-SDLC / ISO-HDLC", 100},
    {"CRC-16 ISO-IEC-14443-3-B / CRC-B / X-25 / IBM-SDLC / ISO-HDLC", -1},
    {"shake-256", 33},
    {"SUM 16 BITS LITTLE (0 PADDING)", 153},
    {"GOST94 (CryptoPro)", 168},
    {"MS-BinXml Names Hash", 159},
    {"xxhash3_128", 163},
    {"EDONR-224", 169},
    {"", -1},
    {"MD5 ", -1},
};

// Test names allow only letters, digits and underscores, which the queries break, so cases are
// named by index.
INSTANTIATE_TEST_SUITE_P(Names, FindByName, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(HashAlgorithmTable, FindById)
{
    ASSERT_NE(FindHashAlgorithmById(HashId_CrcCustom), nullptr);
    EXPECT_STREQ(FindHashAlgorithmById(HashId_CrcCustom)->name, "CRC Custom");
    // One past the largest id in the table.
    EXPECT_EQ(FindHashAlgorithmById(173), nullptr);
}

} // namespace
