// SPDX-License-Identifier: GPL-3.0-or-later
// What the Elliptic page's lists select (algorithm, field, curve) and the engine operations that serve it.
#pragma once

#include "publickey/EcAlgorithmCaps.h"

#include <cstdint>
#include <string>

class IDataProvider;

/** The algorithm list shows ECIES, ECDSA, ECGDSA, ECNR, ed25519: index 1 -> 0, 2 -> 1, 3 -> 2, 4 -> 4, else 3. */
EcAlgorithmId MapComboIndexToEcAlgorithmId(int index);

/**
 * A snapshot of the page's algorithm, field and curve lists. Each operation picks the engine call of the
 * algorithm and field (_ECP for field 0, _EC2N for field 1; ed25519 takes any field) and returns its result, or
 * 0 with the error text untouched when the combination has none. Error texts are 1024 bytes. Any thread.
 */
struct EcSelection
{
    EcAlgorithmId algorithm = EcAlgorithm_ECIES;
    int field = EcField_GFp;
    int curve = 0;         ///< index in the field's curve list
    std::string curveName; ///< the curve list's text

    static constexpr int kErrorTextSize = 1024;

    const EcAlgorithmCapsRow* Caps() const { return GetEcAlgorithmCaps(algorithm); }
    bool IsPemSupported() const;
    /** "ed25519", or the algorithm, "-", "P" or "2N" by the field, "-" and the curve name (ECDSA-P-secp256k1). */
    std::string BuildKeyFileTag() const;

    int GenerateKeyPair(const uint8_t* seed, uint32_t seedLength, IDataProvider* privateKeyOutput,
                        IDataProvider* publicKeyOutput, int asHex, char* errorText) const;
    int ConvertPublicKeyDerToPem(IDataProvider* input, int inputIsHex, IDataProvider* output, char* errorText) const;
    int ConvertPublicKeyPemToDer(IDataProvider* input, IDataProvider* output, int outputAsHex, char* errorText) const;
    int ConvertPrivateKeyDerToPem(IDataProvider* input, int inputIsHex, IDataProvider* output, char* errorText) const;
    int ConvertPrivateKeyPemToDer(IDataProvider* input, IDataProvider* output, int outputAsHex, char* errorText) const;
    /** Key information; empty with errorText untouched when the combination has none. */
    std::string GetPrivateKeyInfo(IDataProvider* key, int keyEncoding, char* errorText) const;
    std::string GetPublicKeyInfo(IDataProvider* key, int keyEncoding, char* errorText) const;

    int SignData(IDataProvider* key, int keyIsHex, IDataProvider* data, uint64_t start, uint64_t length,
                 IDataProvider* output, int outputAsHex, char* errorText) const;
    int VerifyData(IDataProvider* key, int keyIsHex, IDataProvider* data, uint64_t start, uint64_t length,
                   IDataProvider* signature, int signatureIsHex, char* errorText) const;
    int EncryptData(IDataProvider* key, int keyIsHex, const uint8_t* seed, uint32_t seedLength, IDataProvider* data,
                    uint64_t start, uint64_t length, IDataProvider* output, int outputAsHex, char* errorText) const;
    int DecryptData(IDataProvider* key, int keyIsHex, IDataProvider* data, uint64_t start, uint64_t length,
                    IDataProvider* output, int outputAsHex, char* errorText) const;
};
