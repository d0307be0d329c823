// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/HashAlgorithmTable.h"

#include "hashing/DigestOperations.h"
#include "hashing/Ed2kHash.h"
#include "hashing/KeyedDigestOperations.h"

// Display order. Ids and names are persisted (settings, hash-list files, file names): never change them,
// irregular blanks included.
const HashAlgorithmEntry HashAlgorithmTable[HashAlgorithmCount] = {
    {0, 1, HashKind_Function, "MD2", ComputeHash_MD2, ComputeHmac_MD2, HashCrcIndex_None},
    {1, 1, HashKind_Function, "MD4", ComputeHash_MD4, ComputeHmac_MD4, HashCrcIndex_None},
    {2, 0, HashKind_Function, "Ed2k", ComputeHash_Ed2k, nullptr, HashCrcIndex_None},
    {3, 1, HashKind_Function, "MD5", ComputeHash_MD5, ComputeHmac_MD5, HashCrcIndex_None},
    {4, 1, HashKind_Function, "SHA1", ComputeHash_SHA1, ComputeHmac_SHA1, HashCrcIndex_None},
    {5, 1, HashKind_Function, "SHA224", ComputeHash_SHA224, ComputeHmac_SHA224, HashCrcIndex_None},
    {6, 1, HashKind_Function, "SHA256", ComputeHash_SHA256, ComputeHmac_SHA256, HashCrcIndex_None},
    {7, 1, HashKind_Function, "SHA384", ComputeHash_SHA384, ComputeHmac_SHA384, HashCrcIndex_None},
    {8, 1, HashKind_Function, "SHA512", ComputeHash_SHA512, ComputeHmac_SHA512, HashCrcIndex_None},
    {9, 0, HashKind_Function, "SHA3_224", ComputeHash_SHA3_224, nullptr, HashCrcIndex_None},
    {10, 0, HashKind_Function, "SHA3_256", ComputeHash_SHA3_256, nullptr, HashCrcIndex_None},
    {11, 0, HashKind_Function, "SHA3_384", ComputeHash_SHA3_384, nullptr, HashCrcIndex_None},
    {12, 0, HashKind_Function, "SHA3_512", ComputeHash_SHA3_512, nullptr, HashCrcIndex_None},
    {13, 1, HashKind_Function, "Tiger", ComputeHash_Tiger, ComputeHmac_Tiger, HashCrcIndex_None},
    {14, 1, HashKind_Function, "Whirlpool", ComputeHash_Whirlpool, ComputeHmac_Whirlpool, HashCrcIndex_None},
    {15, 0, HashKind_Function, "Keccak_224", ComputeHash_Keccak_224, nullptr, HashCrcIndex_None},
    {16, 0, HashKind_Function, "Keccak_256", ComputeHash_Keccak_256, nullptr, HashCrcIndex_None},
    {17, 0, HashKind_Function, "Keccak_384", ComputeHash_Keccak_384, nullptr, HashCrcIndex_None},
    {18, 0, HashKind_Function, "Keccak_512", ComputeHash_Keccak_512, nullptr, HashCrcIndex_None},
    {19, 1, HashKind_Function, "RIPEMD128", ComputeHash_RIPEMD128, ComputeHmac_RIPEMD128, HashCrcIndex_None},
    {20, 1, HashKind_Function, "RIPEMD160", ComputeHash_RIPEMD160, ComputeHmac_RIPEMD160, HashCrcIndex_None},
    {21, 1, HashKind_Function, "RIPEMD256", ComputeHash_RIPEMD256, ComputeHmac_RIPEMD256, HashCrcIndex_None},
    {22, 1, HashKind_Function, "RIPEMD320", ComputeHash_RIPEMD320, ComputeHmac_RIPEMD320, HashCrcIndex_None},
    {23, 0, HashKind_Function, "BLAKE2s", ComputeHash_BLAKE2s, nullptr, HashCrcIndex_None},
    {24, 0, HashKind_Function, "BLAKE2b", ComputeHash_BLAKE2b, nullptr, HashCrcIndex_None},
    {25, 1, HashKind_Function, "PanamaLittleEndian", ComputeHash_PanamaLittleEndian, ComputeMac_PanamaLittleEndian,
     HashCrcIndex_None},
    {26, 1, HashKind_Function, "PanamaBigEndian", ComputeHash_PanamaBigEndian, ComputeMac_PanamaBigEndian,
     HashCrcIndex_None},
    {27, 0, HashKind_Function, "SM3", ComputeHash_SM3, nullptr, HashCrcIndex_None},
    {28, 1, HashKind_Function, "SipHash-2-4-64", ComputeHash_SipHash_2_4_64, ComputeMac_SipHash_2_4_64,
     HashCrcIndex_None},
    {29, 1, HashKind_Function, "SipHash-2-4-128", ComputeHash_SipHash_2_4_128, ComputeMac_SipHash_2_4_128,
     HashCrcIndex_None},
    {30, 1, HashKind_Function, "SipHash-4-8-64", ComputeHash_SipHash_4_8_64, ComputeMac_SipHash_4_8_64,
     HashCrcIndex_None},
    {31, 1, HashKind_Function, "SipHash-4-8-128", ComputeHash_SipHash_4_8_128, ComputeMac_SipHash_4_8_128,
     HashCrcIndex_None},
    {32, 1, HashKind_Function, "SHAKE-128", ComputeHash_SHAKE_128, ComputeHmac_SHAKE_128, HashCrcIndex_None},
    {33, 1, HashKind_Function, "SHAKE-256", ComputeHash_SHAKE_256, ComputeHmac_SHAKE_256, HashCrcIndex_None},
    {34, 1, HashKind_Function, "LSH-256-224", ComputeHash_LSH_256_224, ComputeHmac_LSH_256_224, HashCrcIndex_None},
    {35, 1, HashKind_Function, "LSH-256-256", ComputeHash_LSH_256_256, ComputeHmac_LSH_256_256, HashCrcIndex_None},
    {36, 1, HashKind_Function, "LSH-512-256", ComputeHash_LSH_512_256, ComputeHmac_LSH_512_256, HashCrcIndex_None},
    {37, 1, HashKind_Function, "LSH-512-384", ComputeHash_LSH_512_384, ComputeHmac_LSH_512_384, HashCrcIndex_None},
    {38, 1, HashKind_Function, "LSH-512-512", ComputeHash_LSH_512_512, ComputeHmac_LSH_512_512, HashCrcIndex_None},
    {159, 0, HashKind_BinXml, "MS-BinXml Names Hash", nullptr, nullptr, HashCrcIndex_None},
    {160, 0, HashKind_XxHash, "xxHash32", nullptr, nullptr, HashCrcIndex_None},
    {161, 0, HashKind_XxHash, "xxHash64", nullptr, nullptr, HashCrcIndex_None},
    {162, 0, HashKind_XxHash, "xxHash3_64", nullptr, nullptr, HashCrcIndex_None},
    {163, 0, HashKind_XxHash, "xxHash3_128", nullptr, nullptr, HashCrcIndex_None},
    {164, 0, HashKind_Extra, "HAS-160", nullptr, nullptr, HashCrcIndex_None},
    {165, 0, HashKind_Extra, "GOST12-256", nullptr, nullptr, HashCrcIndex_None},
    {166, 0, HashKind_Extra, "GOST12-512", nullptr, nullptr, HashCrcIndex_None},
    {167, 0, HashKind_Extra, "GOST94", nullptr, nullptr, HashCrcIndex_None},
    {168, 0, HashKind_Extra, "GOST94 (CryptoPro)", nullptr, nullptr, HashCrcIndex_None},
    {169, 0, HashKind_Extra, "EDONR-224", nullptr, nullptr, HashCrcIndex_None},
    {170, 0, HashKind_Extra, "EDONR-256", nullptr, nullptr, HashCrcIndex_None},
    {171, 0, HashKind_Extra, "EDONR-384", nullptr, nullptr, HashCrcIndex_None},
    {172, 0, HashKind_Extra, "EDONR-512", nullptr, nullptr, HashCrcIndex_None},
    {152, 0, HashKind_Sum, "Sum 8 bits", ComputeHash_Sum_8_bits, nullptr, 0},
    {153, 0, HashKind_Sum, "Sum 16 bits little (0 padding)", ComputeHash_Sum_16_bits_little_0_padding, nullptr, 0},
    {154, 0, HashKind_Sum, "Sum 16 bits big (0 padding)", ComputeHash_Sum_16_bits_big_0_padding, nullptr, 0},
    {155, 0, HashKind_Sum, "Sum 32 bits little (0 padding)", ComputeHash_Sum_32_bits_little_0_padding, nullptr, 0},
    {156, 0, HashKind_Sum, "Sum 32 bits big (0 padding)", ComputeHash_Sum_32_bits_big_0_padding, nullptr, 0},
    {157, 0, HashKind_Sum, "Sum 64 bits little (0 padding)", ComputeHash_Sum_64_bits_little_0_padding, nullptr, 0},
    {158, 0, HashKind_Sum, "Sum 64 bits big (0 padding)", ComputeHash_Sum_64_bits_big_0_padding, nullptr, 0},
    {39, 0, HashKind_Checksum, "Adler32", ComputeHash_Adler32, nullptr, HashCrcIndex_None},
    {151, 0, HashKind_Crc, "CRC Custom", nullptr, nullptr, HashCrcIndex_Custom},
    {40, 0, HashKind_Crc, "CRC-3 GSM", nullptr, nullptr, 0},
    {41, 0, HashKind_Crc, "CRC-3 ROCH", nullptr, nullptr, 1},
    {42, 0, HashKind_Crc, "CRC-4 G-704 / ITU", nullptr, nullptr, 2},
    {43, 0, HashKind_Crc, "CRC-4 INTERLAKEN", nullptr, nullptr, 3},
    {44, 0, HashKind_Crc, "CRC-5 EPC-C1G2", nullptr, nullptr, 4},
    {45, 0, HashKind_Crc, "CRC-5 G-704 / ITU", nullptr, nullptr, 5},
    {46, 0, HashKind_Crc, "CRC-5 USB", nullptr, nullptr, 6},
    {47, 0, HashKind_Crc, "CRC-6 CDMA2000-A", nullptr, nullptr, 7},
    {48, 0, HashKind_Crc, "CRC-6 CDMA2000-B", nullptr, nullptr, 8},
    {49, 0, HashKind_Crc, "CRC-6 DARC", nullptr, nullptr, 9},
    {50, 0, HashKind_Crc, "CRC-6 G-704 / ITU", nullptr, nullptr, 10},
    {51, 0, HashKind_Crc, "CRC-6 GSM", nullptr, nullptr, 11},
    {52, 0, HashKind_Crc, "CRC-7 MMC", nullptr, nullptr, 12},
    {53, 0, HashKind_Crc, "CRC-7 ROHC", nullptr, nullptr, 13},
    {54, 0, HashKind_Crc, "CRC-7 UMTS", nullptr, nullptr, 14},
    {55, 0, HashKind_Crc, "CRC-8 AUTOSAR", nullptr, nullptr, 15},
    {56, 0, HashKind_Crc, "CRC-8 BLUETOOTH", nullptr, nullptr, 16},
    {57, 0, HashKind_Crc, "CRC-8 CDMA2000", nullptr, nullptr, 17},
    {58, 0, HashKind_Crc, "CRC-8 DARC", nullptr, nullptr, 18},
    {59, 0, HashKind_Crc, "CRC-8 DVB-S2", nullptr, nullptr, 19},
    {60, 0, HashKind_Crc, "CRC-8 GSM-A", nullptr, nullptr, 20},
    {61, 0, HashKind_Crc, "CRC-8 GSM-B", nullptr, nullptr, 21},
    {62, 0, HashKind_Crc, "CRC-8 HITAG", nullptr, nullptr, 22},
    {63, 0, HashKind_Crc, "CRC-8 I-432-1 / ITU", nullptr, nullptr, 23},
    {64, 0, HashKind_Crc, "CRC-8 I-CODE", nullptr, nullptr, 24},
    {65, 0, HashKind_Crc, "CRC-8 LTE", nullptr, nullptr, 25},
    {66, 0, HashKind_Crc, "CRC-8 MAXIM-DOW", nullptr, nullptr, 26},
    {67, 0, HashKind_Crc, "CRC-8 MIFARE-MAD", nullptr, nullptr, 27},
    {68, 0, HashKind_Crc, "CRC-8 NRSC-5", nullptr, nullptr, 28},
    {69, 0, HashKind_Crc, "CRC-8 OPENSAFETY", nullptr, nullptr, 29},
    {70, 0, HashKind_Crc, "CRC-8 ROHC", nullptr, nullptr, 30},
    {71, 0, HashKind_Crc, "CRC-8 SAE-J1850", nullptr, nullptr, 31},
    {72, 0, HashKind_Crc, "CRC-8 SMBUS", nullptr, nullptr, 32},
    {73, 0, HashKind_Crc, "CRC-8 TECH-3250", nullptr, nullptr, 33},
    {74, 0, HashKind_Crc, "CRC-8 WCDMA", nullptr, nullptr, 34},
    {75, 0, HashKind_Crc, "CRC-10 ATM", nullptr, nullptr, 35},
    {76, 0, HashKind_Crc, "CRC-10 CDMA2000", nullptr, nullptr, 36},
    {77, 0, HashKind_Crc, "CRC-10 GSM", nullptr, nullptr, 37},
    {78, 0, HashKind_Crc, "CRC-11 CRC-11 / FLEXRAY", nullptr, nullptr, 38},
    {79, 0, HashKind_Crc, "CRC-11 UMTS", nullptr, nullptr, 39},
    {80, 0, HashKind_Crc, "CRC-12 CDMA2000", nullptr, nullptr, 40},
    {81, 0, HashKind_Crc, "CRC-12 DECT / X-CRC-12", nullptr, nullptr, 41},
    {82, 0, HashKind_Crc, "CRC-12 GSM", nullptr, nullptr, 42},
    {83, 0, HashKind_Crc, "CRC-12 UMTS / 3GPP", nullptr, nullptr, 43},
    {84, 0, HashKind_Crc, "CRC-13 BBC", nullptr, nullptr, 44},
    {85, 0, HashKind_Crc, "CRC-14 DARC", nullptr, nullptr, 45},
    {86, 0, HashKind_Crc, "CRC-14 GSM", nullptr, nullptr, 46},
    {87, 0, HashKind_Crc, "CRC-15 CAN", nullptr, nullptr, 47},
    {88, 0, HashKind_Crc, "CRC-15 MPT1327", nullptr, nullptr, 48},
    {89, 0, HashKind_Crc, "CRC-16 CRC-16 / ARC / CRC-IBM / LHA", nullptr, nullptr, 49},
    {90, 0, HashKind_Crc, "CRC-16 CDMA2000", nullptr, nullptr, 50},
    {91, 0, HashKind_Crc, "CRC-16 CMS", nullptr, nullptr, 51},
    {92, 0, HashKind_Crc, "CRC-16 DDS-110", nullptr, nullptr, 52},
    {93, 0, HashKind_Crc, "CRC-16 DECT-R / R-CRC-16", nullptr, nullptr, 53},
    {94, 0, HashKind_Crc, "CRC-16 DECT-X / X-CRC-16", nullptr, nullptr, 54},
    {95, 0, HashKind_Crc, "CRC-16 DNP", nullptr, nullptr, 55},
    {96, 0, HashKind_Crc, "CRC-16 EN-13757", nullptr, nullptr, 56},
    {97, 0, HashKind_Crc, "CRC-16 GENIBUS / DARC / EPC / EPC-C1G2 / I-CODE", nullptr, nullptr, 57},
    {98, 0, HashKind_Crc, "CRC-16 GSM", nullptr, nullptr, 58},
    {99, 0, HashKind_Crc, "CRC-16 IBM-3740 / AUTOSAR /CCITT-FALSE", nullptr, nullptr, 59},
    {100, 0, HashKind_Crc, "CRC-16 ISO-IEC-14443-3-B / CRC-B  / X-25/ IBM-SDLC / ISO-HDLC", nullptr, nullptr, 60},
    {101, 0, HashKind_Crc, "CRC-16 ISO-IEC-14443-3-A / CRC-A", nullptr, nullptr, 61},
    {102, 0, HashKind_Crc, "CRC-16 KERMIT / BLUETOOTH / CCITT / CCITT-TRUE / V-41-LSB", nullptr, nullptr, 62},
    {103, 0, HashKind_Crc, "CRC-16 LJ1200", nullptr, nullptr, 63},
    {104, 0, HashKind_Crc, "CRC-16 M17", nullptr, nullptr, 64},
    {105, 0, HashKind_Crc, "CRC-16 MAXIM_DOW", nullptr, nullptr, 65},
    {106, 0, HashKind_Crc, "CRC-16 MCRF4XX", nullptr, nullptr, 66},
    {107, 0, HashKind_Crc, "CRC-16 MODBUS", nullptr, nullptr, 67},
    {108, 0, HashKind_Crc, "CRC-16 NRSC-5", nullptr, nullptr, 68},
    {109, 0, HashKind_Crc, "CRC-16 OPENSAFETY-A", nullptr, nullptr, 69},
    {110, 0, HashKind_Crc, "CRC-16 OPENSAFETY-B", nullptr, nullptr, 70},
    {111, 0, HashKind_Crc, "CRC-16 PROFIBUS / IEC-61158-2", nullptr, nullptr, 71},
    {112, 0, HashKind_Crc, "CRC-16 RIELLO", nullptr, nullptr, 72},
    {113, 0, HashKind_Crc, "CRC-16 SPI_FUJITSU / AUG-CCITT", nullptr, nullptr, 73},
    {114, 0, HashKind_Crc, "CRC-16 T10_DIF", nullptr, nullptr, 74},
    {115, 0, HashKind_Crc, "CRC-16 TELEDISK", nullptr, nullptr, 75},
    {116, 0, HashKind_Crc, "CRC-16 TMS37157", nullptr, nullptr, 76},
    {117, 0, HashKind_Crc, "CRC-16 UMTS / BUYPASS / VERIFONE", nullptr, nullptr, 77},
    {118, 0, HashKind_Crc, "CRC-16 USB", nullptr, nullptr, 78},
    {119, 0, HashKind_Crc, "CRC-16 XMODEM / ACORN / LTE / V-41-MSB / ZMODEM", nullptr, nullptr, 79},
    {120, 0, HashKind_Crc, "CRC-17 CAN_FD", nullptr, nullptr, 80},
    {121, 0, HashKind_Crc, "CRC-21 CAN_FD", nullptr, nullptr, 81},
    {122, 0, HashKind_Crc, "CRC-24 BLE", nullptr, nullptr, 82},
    {123, 0, HashKind_Crc, "CRC-24 FLEXRAY-A", nullptr, nullptr, 83},
    {124, 0, HashKind_Crc, "CRC-24 FLEXRAY-B", nullptr, nullptr, 84},
    {125, 0, HashKind_Crc, "CRC-24 INTERLAKEN", nullptr, nullptr, 85},
    {126, 0, HashKind_Crc, "CRC-24 LTE-A", nullptr, nullptr, 86},
    {127, 0, HashKind_Crc, "CRC-24 LTE-B", nullptr, nullptr, 87},
    {128, 0, HashKind_Crc, "CRC-24 OPENPGP", nullptr, nullptr, 88},
    {129, 0, HashKind_Crc, "CRC-24 OS-9", nullptr, nullptr, 89},
    {130, 0, HashKind_Crc, "CRC-30 CDMA", nullptr, nullptr, 90},
    {131, 0, HashKind_Crc, "CRC-31 PHILIPS", nullptr, nullptr, 91},
    {139, 0, HashKind_Crc, "CRC-32 CRC-32 / ISO_HDLC / ADCCP / V-42 / XZ / PKZIP", nullptr, nullptr, 99},
    {138, 0, HashKind_Crc, "CRC-32 CRC-32C / ISCSI / BASE91-C / CASTAGNOLI / INTERLAKEN", nullptr, nullptr, 98},
    {134, 0, HashKind_Crc, "CRC-32 CRC-32D / BASE91-D", nullptr, nullptr, 94},
    {132, 0, HashKind_Crc, "CRC-32 CRC-32Q / AIXM ", nullptr, nullptr, 92},
    {133, 0, HashKind_Crc, "CRC-32 AUTOSAR", nullptr, nullptr, 93},
    {135, 0, HashKind_Crc, "CRC-32 BZIP2 / AAL5 / DECT-B / B-CRC-32", nullptr, nullptr, 95},
    {136, 0, HashKind_Crc, "CRC-32 CD_ROM_EDC", nullptr, nullptr, 96},
    {137, 0, HashKind_Crc, "CRC-32 CKSUM / POSIX", nullptr, nullptr, 97},
    {140, 0, HashKind_Crc, "CRC-32 JAMCRC", nullptr, nullptr, 100},
    {141, 0, HashKind_Crc, "CRC-32 MEF", nullptr, nullptr, 101},
    {142, 0, HashKind_Crc, "CRC-32 MPEG-2", nullptr, nullptr, 102},
    {143, 0, HashKind_Crc, "CRC-32 XFER", nullptr, nullptr, 103},
    {144, 0, HashKind_Crc, "CRC-40 GSM", nullptr, nullptr, 104},
    {145, 0, HashKind_Crc, "CRC-64 ECMA-182", nullptr, nullptr, 105},
    {146, 0, HashKind_Crc, "CRC-64 GO-ISO", nullptr, nullptr, 106},
    {147, 0, HashKind_Crc, "CRC-64 MS", nullptr, nullptr, 107},
    {148, 0, HashKind_Crc, "CRC-64 REDIS", nullptr, nullptr, 108},
    {149, 0, HashKind_Crc, "CRC-64 WE", nullptr, nullptr, 109},
    {150, 0, HashKind_Crc, "CRC-64 XZ", nullptr, nullptr, 110},
};

// The array is declared with HashAlgorithmCount as its bound, so one initialiser too many does not
// compile, while a row left out would be filled with zeros: id 0, a null name and no functions.
// The name lookup reads every name as a C string and so relies on none being null. When adding a
// row, raise the count in the header and add the initialiser in the same change.
static_assert(sizeof(HashAlgorithmTable) / sizeof(HashAlgorithmTable[0]) == HashAlgorithmCount);
// HashId_EDONR_512 is 172, the highest id, and 172 + 1 is 173. A new algorithm takes the next free
// id, 173, and this line must then name the new last enumerator. The check compares only the
// highest id with the count; that each id occurs once is up to whoever edits the rows. A new row
// may stand anywhere in the table, since ids say nothing about position: the EDONR-512 row itself
// is followed by the sum, checksum and CRC rows.
static_assert(HashId_EDONR_512 + 1 == HashAlgorithmCount, "ids run from 0 to the row count - 1");

namespace {

// Folds only the 26 ASCII capitals and does not consult the locale, so a name stored under one
// system language is found again under another. Digits, blanks, punctuation and the bytes of
// multi-byte characters come back unchanged.
char LowerAscii(char c)
{
    // For 'Q' this is 81 - 65 + 97 = 113, which is 'q'. Where char is signed, bytes from 0x80 up
    // are negative and fail the first test; where it is unsigned they fail the second, so both
    // platforms leave them alone. The arithmetic is done in int, hence the cast back.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares byte by byte after folding both sides, so the order of the arguments does not matter.
// Nothing is trimmed or rewritten: "sha3_256" equals "SHA3_256", but "sha3-256" does not, because
// '-' and '_' differ at the fifth character. Two empty views are equal.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Folding replaces one byte by one byte, so texts of different length can never match. The
    // test is also what keeps b[i] in range below, since the loop is bounded by a.size() alone. It
    // settles most rows of a lookup without looking at a character.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Both sides have to be folded, because the table's names are mixed case themselves
        // ("xxHash32", "Tiger") and the caller's text may have any case.
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// Scans the rows in display order and returns the first match. No two names in the table are equal
// when case is ignored, and new names must keep it so, or the later row could not be reached by
// name. For "md5" the rows MD2 and MD4 fail at the third character, Ed2k fails on its length, and
// the fourth row matches, giving id 3. The pointer leads into the constant table: it stays valid
// for the whole run and must not be freed.
const HashAlgorithmEntry* FindHashAlgorithmByName(std::string_view name)
{
    // No row has an empty name, so the scan would end in null too; this answers at once. A
    // default-constructed view, whose data pointer is null, also leaves here.
    if (name.empty()) {
        return nullptr;
    }
    // The loop variable must stay a reference. With a copy, the address returned below would be
    // that of a local that is gone once the function returns.
    for (const HashAlgorithmEntry& row : HashAlgorithmTable) {
        // The conversion of row.name to a string_view measures it up to its terminating zero, so
        // blanks inside or at the end count. The row "CRC-32 CRC-32Q / AIXM " ends in a blank, and
        // the same text without it is one byte shorter and finds nothing. Callers that trim names
        // before the lookup would lose that row. The aliases within a name are not searched one by
        // one either: "CRC-32C" alone does not find the row that lists it.
        if (EqualsIgnoringAsciiCase(row.name, name)) {
            return &row;
        }
    }
    // An unknown name is an ordinary outcome, for instance "SHA-256", as the row is called
    // "SHA256". Callers must test for null before they use the row.
    return nullptr;
}

// Searches instead of indexing, because the table is in display order and a row's position is not
// its id. Ids 0 to 38 happen to stand at their own index, but index 39 holds id 159, Adler32 with
// id 39 stands at index 60, and id 139 comes just before id 138. HashAlgorithmTable[id] would thus
// work for the first digests and then pick a wrong algorithm. As with the lookup by name, the
// result points into the constant table and is not owned by the caller.
const HashAlgorithmEntry* FindHashAlgorithmById(uint32_t id)
{
    for (const HashAlgorithmEntry& row : HashAlgorithmTable) {
        // Ids are unique, so the first hit is the only one. Id 0 is a real row, MD2, and cannot
        // serve as a mark for "nothing selected".
        if (row.id == id) {
            return &row;
        }
    }
    // The ids 0 to 172 all have a row, so this is reached only for 173 and above, such as a
    // negative number converted to uint32_t. A caller that takes the id from stored settings has
    // to handle null here.
    return nullptr;
}
