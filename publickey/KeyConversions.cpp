// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/KeyConversions.h"

#include "publickey/detail/EngineCommon.h"
#include "publickey/detail/PemCodec.h"

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

using namespace CryptoPP;
using namespace tessarin::pk;

namespace {

// Converts RSA and elliptic-curve keys between DER and PEM by parsing the input into a Crypto++
// key object and encoding that object again. The exported functions differ only in the key type
// and direction they choose; the work is done by two templates, DerToPem and PemToDer. Because the
// key is really parsed, input that does not decode as the chosen type fails instead of being
// wrapped under a new label. Each call runs inside GuardOperation, which gives 0 when something
// throws. Nothing is shared between calls.
template <class Key>
int DerToPem(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider)
{
    Key key;
    // Loading comes before the output is created, so a key that cannot be parsed leaves the output
    // untouched.
    LoadKey(key, inputProvider, inputIsHex != 0);
    // PEM is already text, so the hex option is off. member_ptr deletes the output chain when the
    // function leaves, also when PEM_Save throws.
    member_ptr<BufferedTransformation> output(NewOutput(outputProvider, false));
    // The overload is chosen by the type of key, and with it the PEM label and inner format.
    tessarin::pem::PEM_Save(*output, key);
    // Signals the end of the data so that filters in the chain pass on what they still hold;
    // without it the tail of the text could be missing.
    output->MessageEnd();
    return 1;
}

// The reverse direction. There is no flag for hex input, since PEM is text by definition; the hex
// choice applies to the output instead.
template <class Key>
int PemToDer(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex)
{
    Key key;
    // As in DerToPem, the key is complete before the output is opened.
    tessarin::pem::LoadPemKey(key, inputProvider);
    member_ptr<BufferedTransformation> output(NewOutput(outputProvider, outputAsHex != 0));
    // Writes SubjectPublicKeyInfo or PKCS #8 depending on Key, whichever form the PEM text had. A
    // PKCS #1 "RSA PRIVATE KEY" therefore comes out as PKCS #8 and not as the decoded PEM body.
    key.DEREncode(*output);
    output->MessageEnd();
    return 1;
}

} // namespace

// RSAFunction is the library's public half, modulus and public exponent only.
int ConvertKeyDerToPem_RsaPublicKey(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                    char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return DerToPem<RSAFunction>(inputProvider, inputIsHex, outputProvider); });
}

int ConvertKeyPemToDer_RsaPublicKey(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                    char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return PemToDer<RSAFunction>(inputProvider, outputProvider, outputAsHex); });
}

// InvertibleRSAFunction also carries the private exponent, the primes and the CRT values. PKCS #8
// wraps the PKCS #1 structure, so this direction sheds the wrapper.
int ConvertKeyDerToPem_RsaPrivateKey(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                     char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return DerToPem<InvertibleRSAFunction>(inputProvider, inputIsHex, outputProvider); });
}

// Accepts both private PEM forms, and gives the same DER for the same key in either.
int ConvertKeyPemToDer_RsaPrivateKey(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                     char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return PemToDer<InvertibleRSAFunction>(inputProvider, outputProvider, outputAsHex); });
}

// DL_PublicKey_EC holds the curve parameters and the public point, with no signature or encryption
// scheme attached.
int ConvertKeyDerToPem_EcPublicKey_ECP(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                       char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return DerToPem<DL_PublicKey_EC<ECP>>(inputProvider, inputIsHex, outputProvider); });
}

int ConvertKeyPemToDer_EcPublicKey_ECP(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                       char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return PemToDer<DL_PublicKey_EC<ECP>>(inputProvider, outputProvider, outputAsHex); });
}

// The field is part of the C++ type, so it must be known before loading: a prime-field key given
// to this function fails to parse.
int ConvertKeyDerToPem_EcPublicKey_EC2N(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                        char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return DerToPem<DL_PublicKey_EC<EC2N>>(inputProvider, inputIsHex, outputProvider); });
}

int ConvertKeyPemToDer_EcPublicKey_EC2N(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                        char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return PemToDer<DL_PublicKey_EC<EC2N>>(inputProvider, outputProvider, outputAsHex); });
}

// Writing the PEM form needs a named curve, so a DER key that loads can still fail here, after the
// output has been created.
int ConvertKeyDerToPem_EcPrivateKey_ECP(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                        char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return DerToPem<DL_PrivateKey_EC<ECP>>(inputProvider, inputIsHex, outputProvider); });
}

int ConvertKeyPemToDer_EcPrivateKey_ECP(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                        char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return PemToDer<DL_PrivateKey_EC<ECP>>(inputProvider, outputProvider, outputAsHex); });
}

// Binary-field counterpart, with the same named-curve condition on the PEM side.
int ConvertKeyDerToPem_EcPrivateKey_EC2N(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                         char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return DerToPem<DL_PrivateKey_EC<EC2N>>(inputProvider, inputIsHex, outputProvider); });
}

int ConvertKeyPemToDer_EcPrivateKey_EC2N(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                         char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0,
                          [&] { return PemToDer<DL_PrivateKey_EC<EC2N>>(inputProvider, outputProvider, outputAsHex); });
}

// ECDSA's PrivateKey is a class of its own derived from DL_PrivateKey_EC, hence a separate
// instantiation. SHA1 only completes the scheme type; the encoded key holds no hash choice.
int ConvertKeyDerToPem_EcdsaPrivateKey_ECP(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                           char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return DerToPem<ECDSA<ECP, SHA1>::PrivateKey>(inputProvider, inputIsHex, outputProvider);
    });
}

// The DER is ordinary PKCS #8 for an elliptic-curve key and does not record that it came through
// the ECDSA type.
int ConvertKeyPemToDer_EcdsaPrivateKey_ECP(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                           char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return PemToDer<ECDSA<ECP, SHA1>::PrivateKey>(inputProvider, outputProvider, outputAsHex);
    });
}

int ConvertKeyDerToPem_EcdsaPrivateKey_EC2N(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                            char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return DerToPem<ECDSA<EC2N, SHA1>::PrivateKey>(inputProvider, inputIsHex, outputProvider);
    });
}

// Last of the family; as elsewhere, outputAsHex changes only how the bytes are written and not the
// key encoding.
int ConvertKeyPemToDer_EcdsaPrivateKey_EC2N(IDataProvider* inputProvider, IDataProvider* outputProvider,
                                            int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return PemToDer<ECDSA<EC2N, SHA1>::PrivateKey>(inputProvider, outputProvider, outputAsHex);
    });
}
