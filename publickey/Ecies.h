// SPDX-License-Identifier: GPL-3.0-or-later
// ECIES (the library's default options: ECDH, KDF2 and HMAC with SHA-1) over prime and binary fields.
#pragma once

#include <cstdint>

class IDataProvider;

// Encrypt_*: the public key (SubjectPublicKeyInfo DER, hex text when keyIsHex) encrypts the whole data window
// as one message: the ephemeral point (uncompressed), the encrypted message and a 20-byte tag. The seed is
// mixed into the system's entropy. Decrypt_*: the private key (PKCS #8) decrypts the window (bytes, or hex text
// when dataIsHex); nothing is written unless the tag verifies ("ECIES: invalid ciphertext"). An ephemeral point
// off the curve or outside the key's subgroup is refused before that ("CryptoPP: invalid group element").
// Output raw or upper-case hex (outputAsHex), from offset 0. 1 on success; 0 with the error text on failure
// (errorText cleared on entry, may be null). The whole window is held in memory. No shared state.
int Encrypt_ECIES_ECP(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
                      IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider,
                      int outputAsHex, char* errorText, int errorTextSize);
int Encrypt_ECIES_EC2N(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
                       IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize,
                       IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize);
int Decrypt_ECIES_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex,
                      uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex,
                      char* errorText, int errorTextSize);
int Decrypt_ECIES_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex,
                       uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex,
                       char* errorText, int errorTextSize);
