// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of every algorithm of the hash page: 173 constant rows in display order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class IDataProvider;

/** How a row is computed. The value 2 is not assigned. */
enum HashAlgorithmKind : uint32_t
{
    HashKind_Function = 0, ///< the row's own hashFn (Crypto++ digests and Ed2k), hmacFn when keyed
    HashKind_Checksum = 1, ///< Adler-32, through hashFn
    HashKind_Crc = 3,      ///< the CRC engine with the catalogue model crcIndex (or the custom model)
    HashKind_Sum = 4,      ///< the word sums, through hashFn
    HashKind_BinXml = 5,   ///< the MS-BinXml names hash, called directly
    HashKind_XxHash = 6,   ///< the xxHash driver, called directly by id
    HashKind_Extra = 7,    ///< the LibRHash driver, called directly by id
};

/**
 * Row ids. They are stored in the settings and never change; they do not follow the display order.
 * The CRC rows 40 to 150 have the catalogue index id - 40.
 */
enum HashAlgorithmId : uint32_t
{
    HashId_MD2 = 0,
    HashId_MD4 = 1,
    HashId_Ed2k = 2,
    HashId_MD5 = 3,
    HashId_SHA1 = 4,
    HashId_SHA224 = 5,
    HashId_SHA256 = 6,
    HashId_SHA384 = 7,
    HashId_SHA512 = 8,
    HashId_SHA3_224 = 9,
    HashId_SHA3_256 = 10,
    HashId_SHA3_384 = 11,
    HashId_SHA3_512 = 12,
    HashId_Tiger = 13,
    HashId_Whirlpool = 14,
    HashId_Keccak_224 = 15,
    HashId_Keccak_256 = 16,
    HashId_Keccak_384 = 17,
    HashId_Keccak_512 = 18,
    HashId_RIPEMD128 = 19,
    HashId_RIPEMD160 = 20,
    HashId_RIPEMD256 = 21,
    HashId_RIPEMD320 = 22,
    HashId_BLAKE2s = 23,
    HashId_BLAKE2b = 24,
    HashId_PanamaLittleEndian = 25,
    HashId_PanamaBigEndian = 26,
    HashId_SM3 = 27,
    HashId_SipHash_2_4_64 = 28,
    HashId_SipHash_2_4_128 = 29,
    HashId_SipHash_4_8_64 = 30,
    HashId_SipHash_4_8_128 = 31,
    HashId_SHAKE_128 = 32,
    HashId_SHAKE_256 = 33,
    HashId_LSH_256_224 = 34,
    HashId_LSH_256_256 = 35,
    HashId_LSH_512_256 = 36,
    HashId_LSH_512_384 = 37,
    HashId_LSH_512_512 = 38,
    HashId_Adler32 = 39,
    HashId_CrcFirst = 40, ///< "CRC-3 GSM", catalogue index 0
    HashId_CrcLast = 150, ///< "CRC-64 XZ", catalogue index 110
    HashId_CrcCustom = 151,
    HashId_Sum_8_bits = 152,
    HashId_Sum_16_bits_little_0_padding = 153,
    HashId_Sum_16_bits_big_0_padding = 154,
    HashId_Sum_32_bits_little_0_padding = 155,
    HashId_Sum_32_bits_big_0_padding = 156,
    HashId_Sum_64_bits_little_0_padding = 157,
    HashId_Sum_64_bits_big_0_padding = 158,
    HashId_MS_BinXml_Names_Hash = 159,
    HashId_xxHash32 = 160,
    HashId_xxHash64 = 161,
    HashId_xxHash3_64 = 162,
    HashId_xxHash3_128 = 163,
    HashId_HAS_160 = 164,
    HashId_GOST12_256 = 165,
    HashId_GOST12_512 = 166,
    HashId_GOST94 = 167,
    HashId_GOST94_CryptoPro = 168,
    HashId_EDONR_224 = 169,
    HashId_EDONR_256 = 170,
    HashId_EDONR_384 = 171,
    HashId_EDONR_512 = 172,
};

/** The catalogue index of the "CRC Custom" row, whose model the hash page builds from its settings. */
inline constexpr int32_t HashCrcIndex_Custom = -2;
/** The catalogue index of rows that have none. */
inline constexpr int32_t HashCrcIndex_None = -1;

/**
 * A row's hash function: the digest of the window [start, start + size) of data as upper-case hex digits,
 * or an empty string with the reason in errorText (cleared on entry; may be null).
 */
using HashEntryFn = std::string (*)(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize);

/** A row's keyed function: as HashEntryFn, keyed with keyLength raw bytes of key. */
using KeyedHashEntryFn = std::string (*)(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                         uint32_t keyLength, char* errorText, int errorTextSize);

/** One row of the table. */
struct HashAlgorithmEntry
{
    uint32_t id;             ///< HashAlgorithmId, unique over the table
    int32_t hmacSupported;   ///< 1 when hmacFn is present
    HashAlgorithmKind kind;  ///< how the row is computed
    const char* name;        ///< display name; persisted in hash-list files and file names, used exactly
    HashEntryFn hashFn;      ///< present exactly for kinds 0, 1 and 4
    KeyedHashEntryFn hmacFn; ///< present exactly when hmacSupported is 1
    int32_t crcIndex;        ///< kind 3: catalogue index or HashCrcIndex_Custom; -1 elsewhere (0 on the sum rows)
};

inline constexpr size_t HashAlgorithmCount = 173;

/** The rows in display order. Constant; read from any thread. */
extern const HashAlgorithmEntry HashAlgorithmTable[HashAlgorithmCount];

/**
 * The row whose name equals name without regard to the case of ASCII letters, or null (also for an empty
 * name). No other normalisation: blanks, hyphens and underscores must match. Thread-safe.
 */
const HashAlgorithmEntry* FindHashAlgorithmByName(std::string_view name);

/** The row with this id, or null. Thread-safe. */
const HashAlgorithmEntry* FindHashAlgorithmById(uint32_t id);
