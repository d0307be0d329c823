// SPDX-License-Identifier: GPL-3.0-or-later
// RSA key pairs, RSAES-OAEP (SHA-1) encryption and RSASSA-PKCS1-v1_5 (SHA-1) signatures over data providers.
#pragma once

#include <cstdint>

class IDataProvider;

// Every operation: clears errorText on entry (a null buffer is allowed); on failure copies the error text
// (cut to errorTextSize - 1 bytes, terminated) and returns 0. Keys are DER (X.509 SubjectPublicKeyInfo or
// PKCS #8), as hex text when keyIsHex is set; outputs are written from offset 0, as upper-case hex when
// asked. No shared state: any number may run at once on different threads.

/**
 * Generates a key pair with a modulus of keyBits bits and public exponent 17, the private key (PKCS #8)
 * written first, then the public key. The seed is mixed into the system's entropy, never replaces it.
 */
int GenerateKeyPair_Rsa(unsigned keyBits, const uint8_t* seed, uint32_t seedLength, IDataProvider* privateKeyOutput,
                        IDataProvider* publicKeyOutput, int asHex, char* errorText, int errorTextSize);

/** Encrypts the data window as one OAEP message (at most modulus bytes - 42) to the public key. */
int EncryptRsa(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
               IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider,
               int outputAsHex, char* errorText, int errorTextSize);

/** Decrypts the data window (bytes, or hex text when dataIsHex) as one ciphertext with the private key. */
int DecryptRsa(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex, uint64_t dataStart,
               uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize);

/** Signs the data window; only the signature (modulus length) is written. */
int SignRsa(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
            uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize);

/**
 * Verifies a signature over the data window.
 * @return 1 valid; 0 with empty errorText when the signature does not match; 0 with errorText on failure
 *         ("Signature size invalid" when its length is not the modulus length).
 */
int VerifyRsa(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
              uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
              int errorTextSize);
