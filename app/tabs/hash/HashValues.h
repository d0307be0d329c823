// SPDX-License-Identifier: GPL-3.0-or-later
// The Hash page's values without its window: one row computed and formatted by its kind, the compare rule,
// the HMAC key forms, the CRC Custom fields and name suffix, and the cache of catalogue CRC engines.
#pragma once

#include "hashing/CrcCatalogue.h"
#include "hashing/HashAlgorithmTable.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCrcEngine;
class IDataProvider;

/** One engine per catalogue index 0..110, built on first use and kept (one cache per page). */
class CCrcCatalogCache
{
public:
    CCrcCatalogCache();
    ~CCrcCatalogCache();
    CCrcCatalogCache(const CCrcCatalogCache&) = delete;
    CCrcCatalogCache& operator=(const CCrcCatalogCache&) = delete;

    /** The engine of that catalogue index; null outside 0..110 or when it cannot be built. Any thread. */
    const CCrcEngine* Get(int32_t index);

private:
    std::mutex m_lock;
    std::unique_ptr<CCrcEngine> m_slots[CrcCatalogueCount];
};

/** The text of a row's value as the page shows it, or the reason of the failure (then value is empty). */
struct HashRowValue
{
    std::string value;
    std::string error;
    bool Ok() const { return !value.empty(); }
};

/** The engine convention's error text size. */
inline constexpr int kHashErrorTextSize = 1024;
/** The error text of a CRC row whose engine cannot be had. */
inline constexpr char kNoCrcEngineText[] = "Error getting crc object";

/**
 * Computes row over [start, start + size) of data, formatted by kind: digests upper-case hex as returned;
 * Adler-32 and the sums "0x" + digits; CRCs "0x" + (width + 3) / 4 digits; BinXml "0x%04X"; xxHash32 "0x%08X",
 * xxHash64 and XXH3-64 "0x%016llX", XXH3-128 the high half first; LibRHash rows as returned. hmacKey null:
 * plain hash; the keyed function is used when hmacKey is given and the row supports HMAC. customCrc: the
 * engine of the "CRC Custom" row (id 151); null gives kNoCrcEngineText. A failure of any kind leaves the value
 * empty and says why in error. Thread-safe for distinct providers.
 */
HashRowValue ComputeHashRowValue(const HashAlgorithmEntry& row, IDataProvider* data, uint64_t start, uint64_t size,
                                 const std::vector<uint8_t>* hmacKey, const CCrcEngine* customCrc,
                                 CCrcCatalogCache& catalog);

/**
 * The compare rule of single-value verification: typed (blanks already trimmed) equals value without regard
 * to case; for the checksum, CRC, sum, BinXml and xxHash kinds also with the value's "0x" left out, or with
 * both texts' "0x" and leading zeros left out. An empty typed text or an empty value (a failed computation)
 * never matches.
 */
bool HashValueMatches(const HashAlgorithmEntry& row, std::string_view typed, std::string_view value);

/** The HMAC key forms of the page's combo, in its order. */
enum HashKeyForm : int
{
    HashKeyForm_Hex = 0,     ///< "Hex Buffer"
    HashKeyForm_Ascii = 1,   ///< "Ascii String": the UTF-8 bytes of the text
    HashKeyForm_Unicode = 2, ///< "Unicode String": the UTF-16LE bytes of the text
};

/**
 * The key bytes of an HMAC key text in one of the three forms. Hex: the text's length in characters, blanks
 * included, must be even ("Invalid hex buffer: it's size is not a multiple of 2 !"); its hex digits are then
 * paired (other characters dropped, an odd last digit dropped) and must give at least one byte ("Invalid hex
 * buffer content !"). Returns the error text, "" on success; key is emptied first.
 */
std::string HashKeyTextToBytes(int form, const std::string& text, std::vector<uint8_t>& key);

/**
 * One CRC Custom number field: at most 127 bytes are read, blanks and tabs trimmed at both ends; "0x" or "0X"
 * makes the rest hexadecimal, else it is decimal; the leading number counts, what follows is ignored. Empty
 * for a text without a number or a number above 64 bits.
 */
std::optional<uint64_t> ParseCrcCustomNumber(std::string_view text);

/** The name of the CRC Custom row without its suffix. */
inline constexpr char kCrcCustomName[] = "CRC Custom";

/** Appends " (width,0xPOLY,0xINIT,refin,refout,0xXOROUT)": decimal width, upper-case hex, flags "1"/"0". */
void AppendCrcCustomSuffix(const CrcParameters& d, std::string& text);

/** "CRC Custom" followed by the suffix of d: the row's name in files and file names. */
std::string CrcCustomRowName(const CrcParameters& d);

/**
 * A hash-list name: "CRC Custom" (any case), blanks, then "(w,0xP,0xI,ri,ro,0xX)" with all six fields (flags
 * are on when not 0). Fills out (named "CRC Custom") and returns true; false when the prefix or a field is
 * missing. The width is taken as written; the engine judges it.
 */
bool ParseCrcCustomName(std::string_view name, CrcParameters& out);
