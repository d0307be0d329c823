// SPDX-License-Identifier: GPL-3.0-or-later
// Block rows 0 to 7. The rows are spread over a few files so that the build runs in parallel and stays short.
#include "cipher/modes/CipherOperations.h"

#include <cryptopp/aes.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/camellia.h>
#include <cryptopp/cast.h>
#include <cryptopp/gost.h>
#include <cryptopp/idea.h>
#include <cryptopp/mars.h>

TESSARIN_DEFINE_BLOCK_CIPHER(IDEA, CryptoPP::IDEA, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(Blowfish, CryptoPP::Blowfish, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(AES, CryptoPP::AES, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(Camellia, CryptoPP::Camellia, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(CAST128, CryptoPP::CAST128, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(CAST256, CryptoPP::CAST256, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(GOST, CryptoPP::GOST, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(MARS, CryptoPP::MARS, 16);
