// SPDX-License-Identifier: GPL-3.0-or-later
// Block rows 16 to 23.
#include "cipher/modes/CipherOperations.h"

#include <cryptopp/3way.h>
#include <cryptopp/des.h>
#include <cryptopp/shark.h>
#include <cryptopp/skipjack.h>
#include <cryptopp/square.h>
#include <cryptopp/tea.h>
#include <cryptopp/twofish.h>

// Gives the mode operations eight ciphers with blocks of 8, 12 or 16 bytes; GCM and CCM accept
// just the 16-byte ones.
TESSARIN_DEFINE_BLOCK_CIPHER(SHARK, CryptoPP::SHARK, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(SKIPJACK, CryptoPP::SKIPJACK, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(Square, CryptoPP::Square, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(TEA, CryptoPP::TEA, 8);
// The block is 12 bytes, not a power of two, so 24 bytes make two whole blocks but 32 bytes do
// not.
TESSARIN_DEFINE_BLOCK_CIPHER(ThreeWay, CryptoPP::ThreeWay, 12);
TESSARIN_DEFINE_BLOCK_CIPHER(Twofish, CryptoPP::Twofish, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(XTEA, CryptoPP::XTEA, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(DES, CryptoPP::DES, 8);
