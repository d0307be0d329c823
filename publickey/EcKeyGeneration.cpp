// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/EcKeyGeneration.h"

#include "publickey/detail/EngineCommon.h"

#include <cryptopp/eccrypto.h>
#include <cryptopp/sha.h>
#include <cryptopp/xed25519.h>

using namespace CryptoPP;
using namespace tessarin::pk;

namespace {

// Generates key pairs and writes both halves in DER, as bytes or hex. One template does the work
// for the curve-based schemes, and a macro stamps out a named function for each scheme and field,
// with ed25519 handled apart because it takes no curve. The private key is checked before either
// key is encoded, and a failed check throws, so it is reported like any other error. The public
// key is derived only after the private one is written, so a later failure can leave the first
// output filled.
template <class PrivateKey, class PublicKey, class EC>
int GenerateEc(const OID& curve, const uint8_t* seed, uint32_t seedLength, IDataProvider* privateKeyOutput,
               IDataProvider* publicKeyOutput, int asHex)
{
    SeededPool rng(seed, seedLength);
    PrivateKey privateKey;
    member_ptr<BufferedTransformation> privateOut(NewOutput(privateKeyOutput, asHex != 0));
    const DL_GroupParameters_EC<EC> params(curve);
    privateKey.Initialize(rng, params);
    // A failure comes with its text: the page shows it instead of an empty error.
    if (!privateKey.Validate(rng, 3))
        throw Exception(Exception::OTHER_ERROR, "EC key generation: the generated private key failed validation");
    privateKey.DEREncode(*privateOut);
    privateOut->MessageEnd();

    PublicKey publicKey;
    privateKey.MakePublicKey(publicKey);
    member_ptr<BufferedTransformation> publicOut(NewOutput(publicKeyOutput, asHex != 0));
    publicKey.DEREncode(*publicOut);
    publicOut->MessageEnd();
    return 1;
}

} // namespace

// The whole generation runs inside GuardOperation, so that an exception, also one from an
// unsuitable curve, becomes the result 0 with its text.
#define TESSARIN_EC_KEYGEN(Name, PrivateKey, PublicKey, EC)                                                            \
    int Name(const OID& curve, const uint8_t* seed, uint32_t seedLength, IDataProvider* privateKeyOutput,              \
             IDataProvider* publicKeyOutput, int asHex, char* errorText, int errorTextSize)                            \
    {                                                                                                                  \
        return GuardOperation(errorText, errorTextSize, 0, [&] {                                                       \
            return GenerateEc<PrivateKey, PublicKey, EC>(curve, seed, seedLength, privateKeyOutput, publicKeyOutput,   \
                                                         asHex);                                                       \
        });                                                                                                            \
    }

// The Ecdsa and Ec names use the same key classes, so their keys are interchangeable. ECGDSA needs
// its own, because it derives the public point from the inverse of the private number.
TESSARIN_EC_KEYGEN(GenerateKeyPair_Ecdsa_ECP, DL_PrivateKey_EC<ECP>, DL_PublicKey_EC<ECP>, ECP)
TESSARIN_EC_KEYGEN(GenerateKeyPair_Ecdsa_EC2N, DL_PrivateKey_EC<EC2N>, DL_PublicKey_EC<EC2N>, EC2N)
TESSARIN_EC_KEYGEN(GenerateKeyPair_Ecgdsa_ECP, DL_PrivateKey_ECGDSA<ECP>, DL_PublicKey_ECGDSA<ECP>, ECP)
TESSARIN_EC_KEYGEN(GenerateKeyPair_Ecgdsa_EC2N, DL_PrivateKey_ECGDSA<EC2N>, DL_PublicKey_ECGDSA<EC2N>, EC2N)
TESSARIN_EC_KEYGEN(GenerateKeyPair_Ec_ECP, DL_PrivateKey_EC<ECP>, DL_PublicKey_EC<ECP>, ECP)
TESSARIN_EC_KEYGEN(GenerateKeyPair_Ec_EC2N, DL_PrivateKey_EC<EC2N>, DL_PublicKey_EC<EC2N>, EC2N)

int GenerateKeyPair_Ed25519(const uint8_t* seed, uint32_t seedLength, IDataProvider* privateKeyOutput,
                            IDataProvider* publicKeyOutput, int asHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        SeededPool rng(seed, seedLength);
        ed25519Signer signer;
        signer.AccessPrivateKey().GenerateRandom(rng);
        // Takes the public half from the signer's key, so the two outputs belong together.
        const ed25519Verifier verifier(signer);

        member_ptr<BufferedTransformation> privateOut(NewOutput(privateKeyOutput, asHex != 0));
        // Version 0 of RFC 8410: the private key alone, without the optional public key.
        static_cast<const ed25519PrivateKey&>(signer.GetPrivateKey()).DEREncode(*privateOut, 0);
        // Marks the key as complete, so that filters pass on what they still hold.
        privateOut->MessageEnd();

        member_ptr<BufferedTransformation> publicOut(NewOutput(publicKeyOutput, asHex != 0));
        // The library returns the general key type here; the cast reaches the encoder of the
        // ed25519 class.
        static_cast<const ed25519PublicKey&>(verifier.GetPublicKey()).DEREncode(*publicOut);
        publicOut->MessageEnd();
        return 1;
    });
}
