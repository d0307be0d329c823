// SPDX-License-Identifier: GPL-3.0-or-later
// The four pipeline shapes that RSA, the elliptic schemes and ed25519 share: sign, verify, encrypt, decrypt.
#pragma once

#include "publickey/detail/EngineCommon.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/misc.h>
#include <cryptopp/pubkey.h>

namespace tessarin::pk {

template <class Signer>
int SignWith(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
             uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex)
{
    using namespace CryptoPP;
    Signer signer;
    LoadKey(signer.AccessPrivateKey(), keyProvider, keyIsHex != 0);
    AutoSeededRandomPool rng;
    PumpWindow(dataProvider, dataStart, dataSize,
               new SignerFilter(rng, signer, NewOutput(outputProvider, outputAsHex != 0), false));
    return 1;
}

/** Accepts every signature the library accepts. */
struct AnySignature
{
    template <class Verifier>
    bool operator()(const Verifier&, const CryptoPP::SecByteBlock&) const
    {
        return true;
    }
};

/** canonical(verifier, signature): false for a signature that must verify as false before any check. */
template <class Verifier, class Canonical = AnySignature>
int VerifyWith(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
               uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, Canonical canonical = {})
{
    using namespace CryptoPP;
    static const char* const kSizeInvalid = "Signature size invalid";
    Verifier verifier;
    LoadKey(verifier.AccessPublicKey(), keyProvider, keyIsHex != 0);
    const size_t length = verifier.SignatureLength();

    // The signature's size is known before it is read: never gather more than one signature.
    if (!signatureProvider)
        ThrowInvalidArgument("No signature provider");
    if (!signatureIsHex && ProviderSize(signatureProvider) != length)
        ThrowInvalidArgument(kSizeInvalid);
    const SecretString read = ReadWhole(signatureProvider, signatureIsHex != 0, length, kSizeInvalid);
    if (read.size() != length)
        ThrowInvalidArgument(kSizeInvalid);
    SecByteBlock signature(reinterpret_cast<const byte*>(read.data()), length);
    // A signature the scheme's standard calls invalid verifies as false, whatever the library would say.
    if (!canonical(verifier, signature))
        return 0;

    SignatureVerificationFilter filter(
        verifier, nullptr, SignatureVerificationFilter::SIGNATURE_AT_BEGIN | SignatureVerificationFilter::PUT_RESULT);
    filter.Put(signature, signature.size());
    PumpWindow(dataProvider, dataStart, dataSize, new Redirector(filter));
    return filter.GetLastResult() ? 1 : 0; // the SecByteBlock wipes itself
}

/**
 * Encrypts the window as one message. With a fixed maximum (RSA), the window is checked against it
 * before anything is gathered, and a key that cannot carry even an empty message is refused.
 */
template <class Encryptor, bool HasFixedMaximum>
int EncryptWith(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
                IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider,
                int outputAsHex)
{
    using namespace CryptoPP;
    Encryptor encryptor;
    LoadKey(encryptor.AccessPublicKey(), keyProvider, keyIsHex != 0);
    if constexpr (HasFixedMaximum) {
        const size_t maximum = encryptor.FixedMaxPlaintextLength();
        if (maximum == 0)
            ThrowInvalidArgument(encryptor.AlgorithmName() + ": this key is too short to encrypt any messages");
        const uint64_t length = EffectiveWindow(dataProvider, dataStart, dataSize);
        if (length > maximum)
            ThrowInvalidArgument(encryptor.AlgorithmName() + ": message length of " + IntToString(length) +
                                 " exceeds the maximum of " + IntToString(maximum) + " for this public key");
    }
    SeededPool rng(seed, seedLength);
    PumpWindow(dataProvider, dataStart, dataSize,
               new PK_EncryptorFilter(rng, encryptor, NewOutput(outputProvider, outputAsHex != 0)));
    return 1;
}

/** Decrypts the window as one ciphertext; with a fixed ciphertext length (RSA) nothing longer is gathered. */
template <class Decryptor, bool HasFixedLength>
int DecryptWith(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex,
                uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex)
{
    using namespace CryptoPP;
    Decryptor decryptor;
    LoadKey(decryptor.AccessPrivateKey(), keyProvider, keyIsHex != 0);
    AutoSeededRandomPool rng;
    BufferedTransformation* chain = new PK_DecryptorFilter(rng, decryptor, NewOutput(outputProvider, outputAsHex != 0));
    const std::string invalid = decryptor.AlgorithmName() + ": invalid ciphertext";
    if constexpr (HasFixedLength) {
        const size_t required = decryptor.FixedCiphertextLength();
        const std::string tooLong = decryptor.AlgorithmName() + ": ciphertext length exceeds the required length of " +
                                    IntToString(required) + " for this key";
        if (!dataIsHex && EffectiveWindow(dataProvider, dataStart, dataSize) > required) {
            delete chain;
            ThrowInvalidArgument(tooLong);
        }
        chain = new LengthLimitFilter(0, invalid, required, tooLong, chain);
    } else {
        // The library reads the ephemeral point without checking that the ciphertext holds one.
        chain = new LengthLimitFilter(decryptor.CiphertextLength(0), invalid, static_cast<size_t>(-1), invalid, chain);
    }
    if (dataIsHex)
        chain = new HexDecoder(chain);
    PumpWindow(dataProvider, dataStart, dataSize, chain);
    return 1;
}

} // namespace tessarin::pk
