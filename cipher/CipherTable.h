// SPDX-License-Identifier: GPL-3.0-or-later
// The cipher and mode tables and the vocabulary that travels with every cipher call.
#pragma once

#include <cstddef>
#include <cstdint>

class IDataProvider;

/** Modes of operation for the block rows. Persisted by value: never renumber. */
enum class CipherModeId : int32_t
{
    ECB = 0,
    CBC = 1,
    CFB = 2,
    OFB = 3,
    CTR = 4,
    CCM = 5,
    GCM = 6,
    EAX = 7,
};

/** Paddings, equal to the position in the padding list and to Crypto++'s BlockPaddingScheme. */
enum class CipherPadding : int32_t
{
    None = 0,
    Zeros = 1,
    Pkcs5 = 2,
    OneAndZeros = 3,
    W3c = 4,
    Default = 5,
};

enum class CipherDirection : int32_t
{
    Encrypt = 0,
    Decrypt = 1,
};

/**
 * Entry of a block row: encrypts or decrypts the window [start, start + size) of input into output (written
 * from offset 0). Key and IV of any length are fitted to the cipher; authData and tagSize are used by CCM,
 * GCM and EAX only (tagSize 0: the default tag). authOK, when given, reads 1 only after an authenticated
 * decryption whose tag verified. errorText (may be null, errorTextSize bytes) is emptied on entry and holds
 * the reason of a failure. Returns 1 when the whole window was processed and written, else 0.
 * Thread-safe: every call builds its own objects.
 */
using BlockCipherEntryFn = int (*)(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output,
                                   const uint8_t* key, size_t keyLength, const uint8_t* iv, size_t ivLength,
                                   const uint8_t* authData, size_t authDataLength, int32_t tagSize, CipherModeId mode,
                                   CipherPadding padding, CipherDirection direction, int32_t* authOK, char* errorText,
                                   int32_t errorTextSize);

/** Entry of a stream row: the block entry's arguments without mode, additional data, tag size and flag. */
using StreamCipherEntryFn = int (*)(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output,
                                    const uint8_t* key, size_t keyLength, const uint8_t* iv, size_t ivLength,
                                    CipherPadding padding, CipherDirection direction, char* errorText,
                                    int32_t errorTextSize);

/** A row's entry: read `block` when the row's isBlockCipher is 1, `stream` otherwise. */
union CipherEntryFn
{
    BlockCipherEntryFn block;
    StreamCipherEntryFn stream;

    constexpr CipherEntryFn(BlockCipherEntryFn fn) : block(fn) {}
    constexpr CipherEntryFn(StreamCipherEntryFn fn) : stream(fn) {}
};

struct CipherTableRow
{
    int32_t id;            ///< equals the row's position; persisted, never renumbered
    const char* name;      ///< listed name, also written into output file names
    int32_t isBlockCipher; ///< 1: block row (entry.block), 0: stream row (entry.stream)
    CipherEntryFn entry;
};

struct CipherModeTableRow
{
    int32_t id;              ///< a CipherModeId
    const char* displayName; ///< shown in the mode list
    const char* shortName;   ///< used in output file names
};

inline constexpr size_t CipherTableSize = 61;
inline constexpr size_t CipherBlockRowCount = 44;
inline constexpr size_t CipherModeTableSize = 8;
inline constexpr size_t CipherPaddingCount = 6;

/** 61 rows in id order: 0 to 43 block ciphers, 44 to 60 stream ciphers. Constant; read without locks. */
extern const CipherTableRow CipherTable[CipherTableSize];

/** The eight modes in CipherModeId order; ids 5 and above are the authenticated modes. */
extern const CipherModeTableRow CipherModeTable[CipherModeTableSize];

/** The padding list's texts in CipherPadding order ("No Padding" ... "Default Padding"). */
extern const char* const CipherPaddingNames[CipherPaddingCount];
