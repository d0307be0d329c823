// SPDX-License-Identifier: GPL-3.0-or-later
// ECDSA, ECGDSA and ECNR (SHA-1) signatures over prime and binary fields, and ed25519 signatures.
#pragma once

#include <cstdint>

class IDataProvider;

// Sign_*: reads the private key (PKCS #8 DER, hex text when keyIsHex), signs the data window and writes only
// the signature (raw, or upper-case hex when outputAsHex). 1 on success, 0 with the error text on failure.
// Verify_*: reads the public key (SubjectPublicKeyInfo) and the whole signature (hex text when signatureIsHex).
// 1 valid; 0 with an empty error text when it does not match; 0 with the error text on failure,
// "Signature size invalid" when its length is wrong (checked before the data is read).
// EC signatures are r then s, each padded to the byte length of the curve's subgroup order (not DER);
// ed25519 signatures are the 64 bytes of RFC 8032. errorText is cleared on entry and may be null.
// No shared state: several workers may sign or verify at the same time.
int Sign_ECDSA_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                   uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                   int errorTextSize);
int Verify_ECDSA_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                     uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                     int errorTextSize);
int Sign_ECDSA_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                    uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                    int errorTextSize);
int Verify_ECDSA_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                      uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                      int errorTextSize);
int Sign_ECGDSA_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                    uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                    int errorTextSize);
int Verify_ECGDSA_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                      uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                      int errorTextSize);
int Sign_ECGDSA_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                     uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                     int errorTextSize);
int Verify_ECGDSA_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                       uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                       int errorTextSize);
int Sign_ECNR_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                  uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                  int errorTextSize);
int Verify_ECNR_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                    uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                    int errorTextSize);
int Sign_ECNR_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                   uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                   int errorTextSize);
int Verify_ECNR_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                     uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                     int errorTextSize);
int Sign_Ed25519(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                 uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize);
int Verify_Ed25519(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                   uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                   int errorTextSize);
