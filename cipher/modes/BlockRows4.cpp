// SPDX-License-Identifier: GPL-3.0-or-later
// Block rows 24 to 30.
#include "cipher/modes/CipherOperations.h"

#include <cryptopp/aria.h>
#include <cryptopp/des.h>
#include <cryptopp/threefish.h>

// Adds the multi-key DES variants, Threefish and ARIA, with blocks from 8 to 128 bytes.
TESSARIN_DEFINE_BLOCK_CIPHER(DES_EDE2_2_key_Triple_DES, CryptoPP::DES_EDE2, 8);
// A 16-byte key is zero-padded to 24 here, leaving the third DES key all zero, so the two-key row
// gives different ciphertext.
TESSARIN_DEFINE_BLOCK_CIPHER(DES_EDE3_3_key_Triple_DES, CryptoPP::DES_EDE3, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(DES_XEX3_DESX, CryptoPP::DES_XEX3, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(Threefish_256, CryptoPP::Threefish256, 32);
TESSARIN_DEFINE_BLOCK_CIPHER(Threefish_512, CryptoPP::Threefish512, 64);
TESSARIN_DEFINE_BLOCK_CIPHER(Threefish_1024, CryptoPP::Threefish1024, 128);
TESSARIN_DEFINE_BLOCK_CIPHER(ARIA, CryptoPP::ARIA, 16);
