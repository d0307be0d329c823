// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/EcSignatures.h"

#include "publickey/detail/EngineCommon.h"
#include "publickey/detail/SchemeOperations.h"

#include <cryptopp/eccrypto.h>
#include <cryptopp/sha.h>
#include <cryptopp/xed25519.h>

using namespace CryptoPP;
using namespace tessarin::pk;

namespace {

// RFC 8032 5.1.7: S (the signature's second half, little-endian) must be below the group order L.
bool ScalarBelowOrder(const ed25519Verifier&, const SecByteBlock& signature)
{
    // The decimal text is parsed on the first call and the number kept for later ones.
    static const Integer order("7237005577332262213973186563042994240857116359379907606001950938285454250989");
    // A 64-byte signature splits into R, bytes 0 to 31, and S, bytes 32 to 63. The byte order is
    // named because Integer reads big-endian by default. Without this bound S and S + L would both
    // satisfy the verification equation, giving one message two accepted signatures.
    const size_t half = signature.size() / 2;
    return Integer(signature + half, half, Integer::UNSIGNED, LITTLE_ENDIAN_ORDER) < order;
}

} // namespace

// The Signer type fixes scheme, field and hash, here SHA-1 on a prime-field curve, and the curve
// itself comes with the key. Key decoding also runs inside the guard, so an unreadable key ends as
// 0 with its text. The signature uses a fresh random number, so signing the same data twice gives
// different results that both verify.
int Sign_ECDSA_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                   uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                   int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return SignWith<ECDSA<ECP, SHA1>::Signer>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                  outputProvider, outputAsHex);
    });
}

// Must name the same field and hash as Sign_ECDSA_ECP. The library's signature is r and s at fixed
// width: on a 256-bit curve 32 + 32 = 64 bytes, before any hex.
int Verify_ECDSA_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                     uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                     int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return VerifyWith<ECDSA<ECP, SHA1>::Verifier>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                      signatureProvider, signatureIsHex);
    });
}

// The binary-field twin. ECP and EC2N keys are separate types, so the caller has to choose the
// function by the field of the key's curve.
int Sign_ECDSA_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                    uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                    int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return SignWith<ECDSA<EC2N, SHA1>::Signer>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                   outputProvider, outputAsHex);
    });
}

// Takes the public key that belongs to the private key used in Sign_ECDSA_EC2N, on the same
// binary-field curve.
int Verify_ECDSA_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                      uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                      int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return VerifyWith<ECDSA<EC2N, SHA1>::Verifier>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                       signatureProvider, signatureIsHex);
    });
}

// ECGDSA multiplies by the private number where ECDSA divides by the random one, so no inverse is
// needed while signing. Its keys come from the GenerateKeyPair_Ecgdsa functions.
int Sign_ECGDSA_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                    uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                    int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return SignWith<ECGDSA<ECP, SHA1>::Signer>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                   outputProvider, outputAsHex);
    });
}

// Expects the ECGDSA public point, x^-1 G. The point that ECDSA derives from the same x is x G and
// does not fit these signatures.
int Verify_ECGDSA_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                      uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                      int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return VerifyWith<ECGDSA<ECP, SHA1>::Verifier>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                       signatureProvider, signatureIsHex);
    });
}

// Pairs with keys from GenerateKeyPair_Ecgdsa_EC2N.
int Sign_ECGDSA_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                     uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                     int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return SignWith<ECGDSA<EC2N, SHA1>::Signer>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                    outputProvider, outputAsHex);
    });
}

// The same rule for the public point holds as on prime fields; only the curve arithmetic differs.
int Verify_ECGDSA_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                       uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                       int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return VerifyWith<ECGDSA<EC2N, SHA1>::Verifier>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                        signatureProvider, signatureIsHex);
    });
}

// ECNR adds the hash to the x coordinate of the random point to get r, and needs no modular
// inverse. It uses the plain EC keys from GenerateKeyPair_Ec_ECP, which are encoded like ECDSA's.
int Sign_ECNR_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                  uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return SignWith<ECNR<ECP, SHA1>::Signer>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                 outputProvider, outputAsHex);
    });
}

// Rebuilds the random point from r, s and the public key, adds the hash and compares with r. An
// ECDSA signature by the same key does not pass, although the key and the signature's length are
// alike.
int Verify_ECNR_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                    uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                    int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return VerifyWith<ECNR<ECP, SHA1>::Verifier>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                     signatureProvider, signatureIsHex);
    });
}

// Takes keys from GenerateKeyPair_Ec_EC2N.
int Sign_ECNR_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                   uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText,
                   int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return SignWith<ECNR<EC2N, SHA1>::Signer>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                  outputProvider, outputAsHex);
    });
}

// The field and SHA-1 must match those of Sign_ECNR_EC2N, since the signature itself records
// neither.
int Verify_ECNR_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                     uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                     int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return VerifyWith<ECNR<EC2N, SHA1>::Verifier>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                                      signatureProvider, signatureIsHex);
    });
}

// There is no hash or field to choose: ed25519 fixes its curve and uses SHA-512 inside. It draws
// no random number, so the same key and data give the same 64 bytes each time. The message is
// hashed twice in signing, which is why the library's accumulator keeps all of it, and memory use
// grows with dataSize.
int Sign_Ed25519(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                 uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return SignWith<ed25519Signer>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize, outputProvider,
                                       outputAsHex);
    });
}

int Verify_Ed25519(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
                   uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
                   int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        // The one verification here that hands over an extra check: ScalarBelowOrder adds the
        // range rule for S to the library's own test.
        return VerifyWith<ed25519Verifier>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize, signatureProvider,
                                           signatureIsHex, ScalarBelowOrder);
    });
}
