// SPDX-License-Identifier: GPL-3.0-or-later
// Block rows 38 to 43.
#include "cipher/modes/CipherOperations.h"

#include <cryptopp/cham.h>
#include <cryptopp/hight.h>
#include <cryptopp/lea.h>
#include <cryptopp/simeck.h>

// Gives the mode operations six lightweight ciphers with blocks of 4, 8 or 16 bytes.
TESSARIN_DEFINE_BLOCK_CIPHER(CHAM_64, CryptoPP::CHAM64, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(CHAM_128, CryptoPP::CHAM128, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(Hight, CryptoPP::HIGHT, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(LEA, CryptoPP::LEA, 16);
// The IV follows the 4-byte block: a 16-byte IV is cut to 4 bytes.
TESSARIN_DEFINE_BLOCK_CIPHER(Simeck_32, CryptoPP::SIMECK32, 4);
TESSARIN_DEFINE_BLOCK_CIPHER(Simeck_64, CryptoPP::SIMECK64, 8);
