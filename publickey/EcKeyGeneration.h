// SPDX-License-Identifier: GPL-3.0-or-later
// Elliptic-curve key pairs on a named curve, and ed25519 key pairs.
#pragma once

#include <cstdint>

class IDataProvider;
namespace CryptoPP {
class OID;
}

// Each writes the private key (PKCS #8) first, then the public key (X.509 SubjectPublicKeyInfo), both
// raw DER or both upper-case hex text (asHex). The curve is written by its OID, points uncompressed.
// The seed is mixed into the system's entropy: equal seeds still give different keys.
// Result: 1 when both keys were written; 0 with the error text on failure; 0 with an empty error text
// when the new private key fails the library's full validation (nothing written then).
// _ECP members take a prime-field curve, _EC2N members a binary-field curve. No shared state.

/** ECDSA (SHA-1) key pair. */
int GenerateKeyPair_Ecdsa_ECP(const CryptoPP::OID& curve, const uint8_t* seed, uint32_t seedLength,
                              IDataProvider* privateKeyOutput, IDataProvider* publicKeyOutput, int asHex,
                              char* errorText, int errorTextSize);
int GenerateKeyPair_Ecdsa_EC2N(const CryptoPP::OID& curve, const uint8_t* seed, uint32_t seedLength,
                               IDataProvider* privateKeyOutput, IDataProvider* publicKeyOutput, int asHex,
                               char* errorText, int errorTextSize);
/** ECGDSA key pair (its own key kind: the public point is x^-1 G). */
int GenerateKeyPair_Ecgdsa_ECP(const CryptoPP::OID& curve, const uint8_t* seed, uint32_t seedLength,
                               IDataProvider* privateKeyOutput, IDataProvider* publicKeyOutput, int asHex,
                               char* errorText, int errorTextSize);
int GenerateKeyPair_Ecgdsa_EC2N(const CryptoPP::OID& curve, const uint8_t* seed, uint32_t seedLength,
                                IDataProvider* privateKeyOutput, IDataProvider* publicKeyOutput, int asHex,
                                char* errorText, int errorTextSize);
/** Key pair for ECNR and ECIES (the same encoding as ECDSA's). */
int GenerateKeyPair_Ec_ECP(const CryptoPP::OID& curve, const uint8_t* seed, uint32_t seedLength,
                           IDataProvider* privateKeyOutput, IDataProvider* publicKeyOutput, int asHex, char* errorText,
                           int errorTextSize);
int GenerateKeyPair_Ec_EC2N(const CryptoPP::OID& curve, const uint8_t* seed, uint32_t seedLength,
                            IDataProvider* privateKeyOutput, IDataProvider* publicKeyOutput, int asHex, char* errorText,
                            int errorTextSize);
/** ed25519 key pair in the forms of RFC 8410: a 48-byte private key, a 44-byte public key. */
int GenerateKeyPair_Ed25519(const uint8_t* seed, uint32_t seedLength, IDataProvider* privateKeyOutput,
                            IDataProvider* publicKeyOutput, int asHex, char* errorText, int errorTextSize);
