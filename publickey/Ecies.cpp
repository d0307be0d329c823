// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/Ecies.h"

#include "publickey/detail/EngineCommon.h"
#include "publickey/detail/SchemeOperations.h"

#include <cryptopp/eccrypto.h>

using namespace CryptoPP;
using namespace tessarin::pk;

namespace {

// The library answers a bad ephemeral point (off the curve, outside the subgroup) as it answers a wrong tag; it is
// checked here first so that such a ciphertext is named for what it is ("CryptoPP: invalid group element").
template <class EC>
class EciesDecryptor : public ECIES<EC>::Decryptor
{
public:
    // Replaces the library's Decrypt for keys used through DecryptWith. It checks the ephemeral
    // point at the front of the ciphertext, then hands the same arguments to the base class, so a
    // good message decrypts exactly as the library would do it.
    DecodingResult Decrypt(RandomNumberGenerator& rng, const byte* ciphertext, size_t ciphertextLength, byte* plaintext,
                           const NameValuePairs& parameters) const override
    {
        // The group comes from the private key, so the point is measured against the key's own
        // curve and not against anything the ciphertext claims.
        const DL_GroupParameters<typename EC::Point>& group = this->GetAbstractGroupParameters();
        // An uncompressed point takes one byte plus two coordinates: 1 + 32 + 32 = 65 bytes for
        // secp256k1. A shorter ciphertext holds no whole point, so it is not decoded here and goes
        // straight to the base class.
        if (ciphertextLength >= group.GetEncodedElementSize(true)) {
            // Decoding refuses a point off the curve and the identity; level 2 adds the subgroup.
            const typename EC::Point point = group.DecodeElement(ciphertext, true);
            // Being on the curve is not enough when the cofactor is above 1: a point of small
            // order would still decode. Level 2 multiplies by the subgroup order and expects the
            // identity. The null argument means there is no precomputed table for this point.
            if (!group.ValidateElement(2, point, nullptr))
                throw DL_BadElement();
        }
        // The qualified name is needed; an unqualified call would come back to this override
        // without end.
        return ECIES<EC>::Decryptor::Decrypt(rng, ciphertext, ciphertextLength, plaintext, parameters);
    }
};

} // namespace

// EncryptWith does the work for the prime-field encryptor. The 0 given to GuardOperation is the
// result when the lambda throws.
int Encrypt_ECIES_ECP(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
                      IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider,
                      int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return EncryptWith<ECIES<ECP>::Encryptor, false>(keyProvider, keyIsHex, seed, seedLength, dataProvider,
                                                         dataStart, dataSize, outputProvider, outputAsHex);
    });
}

// Same path for binary fields. A key on a prime-field curve fails while it is being loaded.
int Encrypt_ECIES_EC2N(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
                       IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize,
                       IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return EncryptWith<ECIES<EC2N>::Encryptor, false>(keyProvider, keyIsHex, seed, seedLength, dataProvider,
                                                          dataStart, dataSize, outputProvider, outputAsHex);
    });
}

// Uses EciesDecryptor and not the library's class, otherwise a bad point would be reported as a
// wrong tag.
int Decrypt_ECIES_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex,
                      uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex,
                      char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return DecryptWith<EciesDecryptor<ECP>, false>(keyProvider, keyIsHex, dataProvider, dataIsHex, dataStart,
                                                       dataSize, outputProvider, outputAsHex);
    });
}

// The binary-field twin needs the point check just as much, as curves such as sect163k1 have a
// cofactor above 1.
int Decrypt_ECIES_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex,
                       uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex,
                       char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return DecryptWith<EciesDecryptor<EC2N>, false>(keyProvider, keyIsHex, dataProvider, dataIsHex, dataStart,
                                                        dataSize, outputProvider, outputAsHex);
    });
}
