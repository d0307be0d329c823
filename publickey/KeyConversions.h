// SPDX-License-Identifier: GPL-3.0-or-later
// Key encodings, and conversions of RSA and elliptic-curve keys between DER (bytes or hex text) and PEM.
#pragma once

class IDataProvider;

/** How a key provider is encoded; any other value names no encoding. */
enum KeyEncoding : int
{
    KeyEncoding_Der = 0,    // "DER Binary"
    KeyEncoding_DerHex = 1, // "DER Hex"
    KeyEncoding_Pem = 2,    // "PEM"
};

// DER forms: public keys as X.509 SubjectPublicKeyInfo, private keys as unencrypted PKCS #8.
// PEM forms written: "PUBLIC KEY" for public keys, "RSA PRIVATE KEY" (PKCS #1) and "EC PRIVATE KEY"
// (RFC 5915, named curve only). PEM forms read: those, plus "PRIVATE KEY" (PKCS #8), "RSA PUBLIC KEY"
// (PKCS #1) and "EC PUBLIC KEY"; encrypted private keys are refused.
//
// ConvertKeyDerToPem_*: reads the whole input as DER (hex text when inputIsHex) and writes the PEM text.
// ConvertKeyPemToDer_*: reads the whole input as PEM and writes the DER form (upper-case hex when
// outputAsHex). Both: 1 on success; 0 with the error text on failure (errorText cleared on entry, may be
// null). The output is written from offset 0; a failed conversion may leave part of it written.
// _ECP members are for prime-field curves, _EC2N members for binary-field curves. No shared state.

int ConvertKeyDerToPem_RsaPublicKey(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                    char* errorText, int errorTextSize);
int ConvertKeyPemToDer_RsaPublicKey(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                    char* errorText, int errorTextSize);
int ConvertKeyDerToPem_RsaPrivateKey(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                     char* errorText, int errorTextSize);
int ConvertKeyPemToDer_RsaPrivateKey(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                     char* errorText, int errorTextSize);
int ConvertKeyDerToPem_EcPublicKey_ECP(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                       char* errorText, int errorTextSize);
int ConvertKeyPemToDer_EcPublicKey_ECP(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                       char* errorText, int errorTextSize);
int ConvertKeyDerToPem_EcPublicKey_EC2N(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                        char* errorText, int errorTextSize);
int ConvertKeyPemToDer_EcPublicKey_EC2N(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                        char* errorText, int errorTextSize);
int ConvertKeyDerToPem_EcPrivateKey_ECP(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                        char* errorText, int errorTextSize);
int ConvertKeyPemToDer_EcPrivateKey_ECP(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                        char* errorText, int errorTextSize);
int ConvertKeyDerToPem_EcPrivateKey_EC2N(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                         char* errorText, int errorTextSize);
int ConvertKeyPemToDer_EcPrivateKey_EC2N(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                         char* errorText, int errorTextSize);
int ConvertKeyDerToPem_EcdsaPrivateKey_ECP(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                           char* errorText, int errorTextSize);
int ConvertKeyPemToDer_EcdsaPrivateKey_ECP(IDataProvider* inputProvider, IDataProvider* outputProvider, int outputAsHex,
                                           char* errorText, int errorTextSize);
int ConvertKeyDerToPem_EcdsaPrivateKey_EC2N(IDataProvider* inputProvider, int inputIsHex, IDataProvider* outputProvider,
                                            char* errorText, int errorTextSize);
int ConvertKeyPemToDer_EcdsaPrivateKey_EC2N(IDataProvider* inputProvider, IDataProvider* outputProvider,
                                            int outputAsHex, char* errorText, int errorTextSize);
