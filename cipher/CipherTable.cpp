// SPDX-License-Identifier: GPL-3.0-or-later
// The constant cipher, mode and padding tables. Ids are persisted in the settings: never renumber.
#include "cipher/CipherTable.h"

#include "cipher/CipherFunctions.h"

// Gives every persisted id its cipher entry, mode text or padding text, so that a stored id can be
// used directly as an array index. In a cipher row the third value tells a caller which union
// member to call through; the member itself is set by the CipherEntryFn constructor that matches
// the function's signature, so flag and function have to be of the same kind. The compile-time
// check at the end ties ids and flags to positions. CipherEntryFn has no default constructor, so a
// missing row does not compile.
constexpr CipherTableRow CipherTable[CipherTableSize] = {
    {0, "IDEA", 1, ProcessCipher_IDEA},
    {1, "Blowfish", 1, ProcessCipher_Blowfish},
    {2, "AES", 1, ProcessCipher_AES},
    {3, "Camellia", 1, ProcessCipher_Camellia},
    {4, "CAST128", 1, ProcessCipher_CAST128},
    {5, "CAST256", 1, ProcessCipher_CAST256},
    {6, "GOST", 1, ProcessCipher_GOST},
    {7, "MARS", 1, ProcessCipher_MARS},
    {8, "RC2", 1, ProcessCipher_RC2},
    {9, "RC5", 1, ProcessCipher_RC5},
    {10, "RC6", 1, ProcessCipher_RC6},
    {11, "SAFER_K", 1, ProcessCipher_SAFER_K},
    {12, "SAFER_SK", 1, ProcessCipher_SAFER_SK},
    {13, "SEED", 1, ProcessCipher_SEED},
    {14, "Serpent", 1, ProcessCipher_Serpent},
    {15, "SHACAL2", 1, ProcessCipher_SHACAL2},
    {16, "SHARK", 1, ProcessCipher_SHARK},
    {17, "SKIPJACK", 1, ProcessCipher_SKIPJACK},
    {18, "Square", 1, ProcessCipher_Square},
    {19, "TEA", 1, ProcessCipher_TEA},
    {20, "ThreeWay", 1, ProcessCipher_ThreeWay},
    {21, "Twofish", 1, ProcessCipher_Twofish},
    {22, "XTEA", 1, ProcessCipher_XTEA},
    {23, "DES", 1, ProcessCipher_DES},
    {24, "DES_EDE2 (2-key Triple-DES)", 1, ProcessCipher_DES_EDE2_2_key_Triple_DES},
    {25, "DES_EDE3 (3-key Triple-DES)", 1, ProcessCipher_DES_EDE3_3_key_Triple_DES},
    {26, "DES_XEX3 (DESX)", 1, ProcessCipher_DES_XEX3_DESX},
    {27, "Threefish 256", 1, ProcessCipher_Threefish_256},
    {28, "Threefish 512", 1, ProcessCipher_Threefish_512},
    {29, "Threefish 1024", 1, ProcessCipher_Threefish_1024},
    {30, "ARIA", 1, ProcessCipher_ARIA},
    {31, "Kalyna 128", 1, ProcessCipher_Kalyna_128},
    {32, "Kalyna 256", 1, ProcessCipher_Kalyna_256},
    {33, "Kalyna 512", 1, ProcessCipher_Kalyna_512},
    {34, "SM4", 1, ProcessCipher_SM4},
    {35, "SIMON 128", 1, ProcessCipher_SIMON_128},
    {36, "SPECK 64", 1, ProcessCipher_SPECK_64},
    {37, "SPECK 128", 1, ProcessCipher_SPECK_128},
    {38, "CHAM 64", 1, ProcessCipher_CHAM_64},
    {39, "CHAM 128", 1, ProcessCipher_CHAM_128},
    {40, "Hight", 1, ProcessCipher_Hight},
    {41, "LEA", 1, ProcessCipher_LEA},
    {42, "Simeck 32", 1, ProcessCipher_Simeck_32},
    {43, "Simeck 64", 1, ProcessCipher_Simeck_64},
    {44, "ChaCha8", 0, ProcessCipher_ChaCha8},
    {45, "ChaCha12", 0, ProcessCipher_ChaCha12},
    {46, "ChaCha20", 0, ProcessCipher_ChaCha20},
    {47, "Salsa20", 0, ProcessCipher_Salsa20},
    {48, "XSalsa20", 0, ProcessCipher_XSalsa20},
    {49, "Panama LittleEndian", 0, ProcessCipher_Panama_LittleEndian},
    {50, "Panama BigEndian", 0, ProcessCipher_Panama_BigEndian},
    {51, "SEAL LittleEndian", 0, ProcessCipher_SEAL_LittleEndian},
    {52, "SEAL BigEndian", 0, ProcessCipher_SEAL_BigEndian},
    {53, "WAKE-OFB LittleEndian", 0, ProcessCipher_WAKE_OFB_LittleEndian},
    {54, "WAKE-OFB BigEndian", 0, ProcessCipher_WAKE_OFB_BigEndian},
    {55, "ChaCha_IETF", 0, ProcessCipher_ChaCha_IETF},
    {56, "XChaCha20", 0, ProcessCipher_XChaCha20},
    {57, "Rabbit", 0, ProcessCipher_Rabbit},
    {58, "HC-128", 0, ProcessCipher_HC_128},
    {59, "HC-256", 0, ProcessCipher_HC_256},
    {60, "Sosemanuk", 0, ProcessCipher_Sosemanuk},
};

// A new mode goes at the end, with its CipherModeId value and a larger CipherModeTableSize. If
// only the size grew, the extra row would be zero-filled, and its id 0 at position 8 would fail
// the check below.
constexpr CipherModeTableRow CipherModeTable[CipherModeTableSize] = {
    {0, "ECB (To avoid)", "ECB"},
    {1, "CBC", "CBC"},
    {2, "CFB", "CFB"},
    {3, "OFB", "OFB"},
    {4, "CTR", "CTR"},
    {5, "CCM (with Auth)", "CCM"},
    {6, "GCM (with Auth)", "GCM"},
    {7, "EAX (with Auth)", "EAX"},
};

// These texts carry no id, so the check below does not cover them: their order has to be kept in
// step with CipherPadding by hand, as with Pkcs5 = 2 and the text at index 2.
const char* const CipherPaddingNames[CipherPaddingCount] = {
    "No Padding", "0 Padding", "PKCS #5 Padding", "1 And 0 Padding", "W3C Padding", "Default Padding",
};

namespace {

constexpr bool IdsArePositions()
{
    for (size_t i = 0; i < CipherTableSize; ++i) {
        // The comparison yields 1 for positions below CipherBlockRowCount and 0 from there on: row
        // 43 must carry 1, row 44 must carry 0. A new block row would therefore have to shift the
        // stream ids.
        if (CipherTable[i].id != static_cast<int32_t>(i) || CipherTable[i].isBlockCipher != (i < CipherBlockRowCount))
            return false;
    }
    for (size_t i = 0; i < CipherModeTableSize; ++i) {
        if (CipherModeTable[i].id != static_cast<int32_t>(i))
            return false;
    }
    return true;
}

// Placed after both tables because the function reads their constexpr values; a misplaced row
// stops the build.
static_assert(IdsArePositions(), "table ids must equal positions, block rows first");

} // namespace
