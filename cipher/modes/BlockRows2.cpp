// SPDX-License-Identifier: GPL-3.0-or-later
// Block rows 8 to 15.
#include "cipher/modes/CipherOperations.h"

#include <cryptopp/rc2.h>
#include <cryptopp/rc5.h>
#include <cryptopp/rc6.h>
#include <cryptopp/safer.h>
#include <cryptopp/seed.h>
#include <cryptopp/serpent.h>
#include <cryptopp/shacal2.h>

// Binds eight library ciphers to the shared mode operations, each row pairing a name with the
// Crypto++ type and its block size in bytes.
TESSARIN_DEFINE_BLOCK_CIPHER(RC2, CryptoPP::RC2, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(RC5, CryptoPP::RC5, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(RC6, CryptoPP::RC6, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(SAFER_K, CryptoPP::SAFER_K, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(SAFER_SK, CryptoPP::SAFER_SK, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(SEED, CryptoPP::SEED, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(Serpent, CryptoPP::Serpent, 16);
// GCM and CCM refuse a 32-byte block, while EAX sizes its tag by the block, so CheckTagSize lets
// tags here reach 32 bytes.
TESSARIN_DEFINE_BLOCK_CIPHER(SHACAL2, CryptoPP::SHACAL2, 32);
