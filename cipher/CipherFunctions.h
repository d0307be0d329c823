// SPDX-License-Identifier: GPL-3.0-or-later
// The per-row functions behind CipherTable: entries, mode dispatchers, mode and stream operations.
#pragma once

#include "cipher/CipherTable.h"

// Argument lists, spelled once. The names follow BlockCipherEntryFn.
#define TESSARIN_BLOCK_ENTRY_PARAMS                                                                                    \
    IDataProvider *input, uint64_t start, uint64_t size, IDataProvider *output, const uint8_t *key, size_t keyLength,  \
        const uint8_t *iv, size_t ivLength, const uint8_t *authData, size_t authDataLength, int32_t tagSize,           \
        CipherModeId mode, CipherPadding padding, CipherDirection direction, int32_t *authOK, char *errorText,         \
        int32_t errorTextSize

/** Plain mode and stream operations: the entry's list without mode and authentication, with useIV. */
#define TESSARIN_PLAIN_OPERATION_PARAMS                                                                                \
    IDataProvider *input, uint64_t start, uint64_t size, IDataProvider *output, const uint8_t *key, size_t keyLength,  \
        int32_t useIV, const uint8_t *iv, size_t ivLength, CipherPadding padding, CipherDirection direction,           \
        char *errorText, int32_t errorTextSize

/** Authenticated operations (CCM, GCM, EAX): the entry's list without the mode. */
#define TESSARIN_AUTH_OPERATION_PARAMS                                                                                 \
    IDataProvider *input, uint64_t start, uint64_t size, IDataProvider *output, const uint8_t *key, size_t keyLength,  \
        const uint8_t *iv, size_t ivLength, const uint8_t *authData, size_t authDataLength, int32_t tagSize,           \
        CipherPadding padding, CipherDirection direction, int32_t *authOK, char *errorText, int32_t errorTextSize

// Differs from TESSARIN_PLAIN_OPERATION_PARAMS only in lacking useIV, which sits there between
// keyLength and iv. An entry that forwards its arguments to its operation must insert the flag at
// that place; the rest keeps its order. The list also carries the parameter names, so a definition
// written with it uses them as they stand here.
#define TESSARIN_STREAM_ENTRY_PARAMS                                                                                   \
    IDataProvider *input, uint64_t start, uint64_t size, IDataProvider *output, const uint8_t *key, size_t keyLength,  \
        const uint8_t *iv, size_t ivLength, CipherPadding padding, CipherDirection direction, char *errorText,         \
        int32_t errorTextSize

// Block row: ProcessCipher_X (the table's entry), DispatchCipherMode_X and ProcessCipherMode_<Mode>_X.
#define TESSARIN_DECLARE_BLOCK_CIPHER(X)                                                                               \
    int ProcessCipher_##X(TESSARIN_BLOCK_ENTRY_PARAMS);                                                                \
    int DispatchCipherMode_##X(TESSARIN_BLOCK_ENTRY_PARAMS);                                                           \
    int ProcessCipherMode_ECB_##X(TESSARIN_PLAIN_OPERATION_PARAMS);                                                    \
    int ProcessCipherMode_CBC_##X(TESSARIN_PLAIN_OPERATION_PARAMS);                                                    \
    int ProcessCipherMode_CFB_##X(TESSARIN_PLAIN_OPERATION_PARAMS);                                                    \
    int ProcessCipherMode_OFB_##X(TESSARIN_PLAIN_OPERATION_PARAMS);                                                    \
    int ProcessCipherMode_CTR_##X(TESSARIN_PLAIN_OPERATION_PARAMS);                                                    \
    int ProcessCipherMode_CCM_##X(TESSARIN_AUTH_OPERATION_PARAMS);                                                     \
    int ProcessCipherMode_GCM_##X(TESSARIN_AUTH_OPERATION_PARAMS);                                                     \
    int ProcessCipherMode_EAX_##X(TESSARIN_AUTH_OPERATION_PARAMS)

// Stream row: ProcessCipher_X (the table's entry) and its operation ProcessStreamCipher_X.
#define TESSARIN_DECLARE_STREAM_CIPHER(X)                                                                              \
    int ProcessCipher_##X(TESSARIN_STREAM_ENTRY_PARAMS);                                                               \
    int ProcessStreamCipher_##X(TESSARIN_PLAIN_OPERATION_PARAMS)

// Each use declares ten functions: the entry, the mode dispatcher and eight mode operations. The
// argument is pasted into their names, here ProcessCipher_IDEA down to ProcessCipherMode_EAX_IDEA,
// so a rename must reach the definitions and callers too. A declaration does not mean that the
// mode suits the cipher: IDEA has 8-byte blocks, while GCM and CCM are defined for 16-byte blocks.
TESSARIN_DECLARE_BLOCK_CIPHER(IDEA);
TESSARIN_DECLARE_BLOCK_CIPHER(Blowfish);
TESSARIN_DECLARE_BLOCK_CIPHER(AES);
TESSARIN_DECLARE_BLOCK_CIPHER(Camellia);
TESSARIN_DECLARE_BLOCK_CIPHER(CAST128);
TESSARIN_DECLARE_BLOCK_CIPHER(CAST256);
TESSARIN_DECLARE_BLOCK_CIPHER(GOST);
TESSARIN_DECLARE_BLOCK_CIPHER(MARS);
TESSARIN_DECLARE_BLOCK_CIPHER(RC2);
TESSARIN_DECLARE_BLOCK_CIPHER(RC5);
TESSARIN_DECLARE_BLOCK_CIPHER(RC6);
TESSARIN_DECLARE_BLOCK_CIPHER(SAFER_K);
TESSARIN_DECLARE_BLOCK_CIPHER(SAFER_SK);
TESSARIN_DECLARE_BLOCK_CIPHER(SEED);
TESSARIN_DECLARE_BLOCK_CIPHER(Serpent);
TESSARIN_DECLARE_BLOCK_CIPHER(SHACAL2);
TESSARIN_DECLARE_BLOCK_CIPHER(SHARK);
TESSARIN_DECLARE_BLOCK_CIPHER(SKIPJACK);
TESSARIN_DECLARE_BLOCK_CIPHER(Square);
TESSARIN_DECLARE_BLOCK_CIPHER(TEA);
TESSARIN_DECLARE_BLOCK_CIPHER(ThreeWay);
TESSARIN_DECLARE_BLOCK_CIPHER(Twofish);
TESSARIN_DECLARE_BLOCK_CIPHER(XTEA);
TESSARIN_DECLARE_BLOCK_CIPHER(DES);
// The two-key form uses its first key again for the third DES step, so it takes 16 key bytes where
// the three-key form takes 24. The block stays at 8 bytes in both.
TESSARIN_DECLARE_BLOCK_CIPHER(DES_EDE2_2_key_Triple_DES);
TESSARIN_DECLARE_BLOCK_CIPHER(DES_EDE3_3_key_Triple_DES);
// DESX runs DES once and XORs a further key before and after it, so its three 8-byte keys do not
// make it a form of Triple DES.
TESSARIN_DECLARE_BLOCK_CIPHER(DES_XEX3_DESX);
// The number is the block size in bits, and the key is as long as the block: 32, 64 and 128 bytes
// for the three rows. Threefish also defines a tweak, for which the shared parameter lists have no
// place.
TESSARIN_DECLARE_BLOCK_CIPHER(Threefish_256);
TESSARIN_DECLARE_BLOCK_CIPHER(Threefish_512);
TESSARIN_DECLARE_BLOCK_CIPHER(Threefish_1024);
TESSARIN_DECLARE_BLOCK_CIPHER(ARIA);
// The number is the block size, not the key size: Kalyna with 128-bit blocks takes a 16-byte or a
// 32-byte key, so keyLength has to tell them apart.
TESSARIN_DECLARE_BLOCK_CIPHER(Kalyna_128);
TESSARIN_DECLARE_BLOCK_CIPHER(Kalyna_256);
TESSARIN_DECLARE_BLOCK_CIPHER(Kalyna_512);
TESSARIN_DECLARE_BLOCK_CIPHER(SM4);
TESSARIN_DECLARE_BLOCK_CIPHER(SIMON_128);
// Here too the number counts block bits: 8-byte blocks, with a key of 12 or 16 bytes.
TESSARIN_DECLARE_BLOCK_CIPHER(SPECK_64);
TESSARIN_DECLARE_BLOCK_CIPHER(SPECK_128);
TESSARIN_DECLARE_BLOCK_CIPHER(CHAM_64);
TESSARIN_DECLARE_BLOCK_CIPHER(CHAM_128);
TESSARIN_DECLARE_BLOCK_CIPHER(Hight);
TESSARIN_DECLARE_BLOCK_CIPHER(LEA);
// The blocks are 4 and 8 bytes, which changes padded lengths: with PKCS padding in ECB, 10 bytes
// become 12 in Simeck_32 and 16 in Simeck_64.
TESSARIN_DECLARE_BLOCK_CIPHER(Simeck_32);
TESSARIN_DECLARE_BLOCK_CIPHER(Simeck_64);

// Each use declares two functions with different lists: the entry without useIV and the operation
// with it. The number in the ChaCha names is the round count; data written with one count cannot
// be read with another.
TESSARIN_DECLARE_STREAM_CIPHER(ChaCha8);
TESSARIN_DECLARE_STREAM_CIPHER(ChaCha12);
TESSARIN_DECLARE_STREAM_CIPHER(ChaCha20);
TESSARIN_DECLARE_STREAM_CIPHER(Salsa20);
TESSARIN_DECLARE_STREAM_CIPHER(XSalsa20);
// Byte order is part of the cipher's definition here: the same key gives different keystream bytes
// in the two rows, so decryption must use the row that encrypted.
TESSARIN_DECLARE_STREAM_CIPHER(Panama_LittleEndian);
TESSARIN_DECLARE_STREAM_CIPHER(Panama_BigEndian);
TESSARIN_DECLARE_STREAM_CIPHER(SEAL_LittleEndian);
TESSARIN_DECLARE_STREAM_CIPHER(SEAL_BigEndian);
TESSARIN_DECLARE_STREAM_CIPHER(WAKE_OFB_LittleEndian);
TESSARIN_DECLARE_STREAM_CIPHER(WAKE_OFB_BigEndian);
// The IETF form has a 12-byte nonce and a 32-bit block counter, which covers 2^32 blocks of 64
// bytes, or 256 GiB. XChaCha20 takes a 24-byte nonce.
TESSARIN_DECLARE_STREAM_CIPHER(ChaCha_IETF);
TESSARIN_DECLARE_STREAM_CIPHER(XChaCha20);
// The macro yields one operation per cipher, so Rabbit's second one has its own declaration below;
// both share a parameter list and must change together.
TESSARIN_DECLARE_STREAM_CIPHER(Rabbit);
// The number is the key size in bits, and the IV has the same length: 16 bytes here, 32 for
// HC_256.
TESSARIN_DECLARE_STREAM_CIPHER(HC_128);
TESSARIN_DECLARE_STREAM_CIPHER(HC_256);
TESSARIN_DECLARE_STREAM_CIPHER(Sosemanuk);

/** The "Rabbit" row's operation with an IV (its entry picks it when the IV is not empty). */
int ProcessStreamCipher_RabbitWithIV(TESSARIN_PLAIN_OPERATION_PARAMS);
