// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/RsaOperations.h"

#include "publickey/detail/EngineCommon.h"
#include "publickey/detail/SchemeOperations.h"

#include <cryptopp/oaep.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

using namespace CryptoPP;
using namespace tessarin::pk;

namespace {

using RsaOaep = RSAES<OAEP<SHA1>>;
using RsaPkcs1 = RSASS<PKCS1v15, SHA1>;

// RFC 8017 5.2.2: the signature representative must be below the modulus; the library reduces s + n to s.
bool BelowModulus(const RsaPkcs1::Verifier& verifier, const SecByteBlock& signature)
{
    // The bytes are read as a big-endian number. With modulus 3233, signature 65 passes, while
    // 3298 (65 + 3233) fills the same two bytes and would reduce to 65, but gives false here.
    return Integer(signature, signature.size()) < verifier.GetKey().GetModulus();
}

} // namespace

// Both outputs are opened inside the guarded lambda, so a null provider or an error while
// generating or encoding ends as 0 with the error text.
int GenerateKeyPair_Rsa(unsigned keyBits, const uint8_t* seed, uint32_t seedLength, IDataProvider* privateKeyOutput,
                        IDataProvider* publicKeyOutput, int asHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        SeededPool rng(seed, seedLength);
        InvertibleRSAFunction privateKey;
        // Given a random generator, this overload creates new primes; 17 is the public exponent
        // and ends up in both encoded keys.
        privateKey.Initialize(rng, keyBits, Integer(17));

        member_ptr<BufferedTransformation> privateOut(NewOutput(privateKeyOutput, asHex != 0));
        privateKey.DEREncode(*privateOut);
        // Ending the message makes the chain pass on whatever it still holds. The private key is
        // complete before the public output is opened, so a failure further down leaves it
        // written.
        privateOut->MessageEnd();

        // Copying into the base class keeps only the modulus and public exponent, so no private
        // value can reach the public output.
        RSAFunction publicKey(privateKey);
        member_ptr<BufferedTransformation> publicOut(NewOutput(publicKeyOutput, asHex != 0));
        publicKey.DEREncode(*publicOut);
        publicOut->MessageEnd();
        return 1;
    });
}

int EncryptRsa(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
               IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider,
               int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        // OAEP with SHA-1 takes 2 * 20 + 2 = 42 bytes of the modulus length: a 2048-bit key (256
        // bytes) holds at most 214 bytes of data.
        return EncryptWith<RsaOaep::Encryptor, true>(keyProvider, keyIsHex, seed, seedLength, dataProvider, dataStart,
                                                     dataSize, outputProvider, outputAsHex);
    });
}

int DecryptRsa(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex, uint64_t dataStart,
               uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        // Must use the same RsaOaep alias as EncryptRsa, since a different hash would make the
        // padding check fail.
        return DecryptWith<RsaOaep::Decryptor, true>(keyProvider, keyIsHex, dataProvider, dataIsHex, dataStart,
                                                     dataSize, outputProvider, outputAsHex);
    });
}

int SignRsa(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
            uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        // No seed is taken because PKCS #1 v1.5 signature padding is deterministic: the same key
        // and data give the same signature.
        return SignWith<RsaPkcs1::Signer>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize, outputProvider,
                                          outputAsHex);
    });
}

int VerifyRsa(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, uint64_t dataStart,
              uint64_t dataSize, IDataProvider* signatureProvider, int signatureIsHex, char* errorText,
              int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        // BelowModulus is handed over as an extra condition on the signature, beside the scheme's
        // own check.
        return VerifyWith<RsaPkcs1::Verifier>(keyProvider, keyIsHex, dataProvider, dataStart, dataSize,
                                              signatureProvider, signatureIsHex, BelowModulus);
    });
}
