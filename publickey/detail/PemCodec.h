// SPDX-License-Identifier: GPL-3.0-or-later
// Our PEM layer (RFC 7468 text around DER) for RSA and elliptic-curve keys, on Crypto++'s ASN.1 and Base64 codecs.
#pragma once

#include "publickey/detail/EngineCommon.h"

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

namespace tessarin::pem {

// Readers. Each takes the whole PEM text waiting in bt and loads the key, or raises the library's
// exception: no PEM object, a key of another kind, an encrypted private key (never decrypted: there
// is no password), or malformed text. An "EC PARAMETERS" block before the key is skipped.
//   RSA public:  "PUBLIC KEY" (SubjectPublicKeyInfo), "RSA PUBLIC KEY" (PKCS #1)
//   RSA private: "PRIVATE KEY" (PKCS #8), "RSA PRIVATE KEY" (PKCS #1)
//   EC public:   "PUBLIC KEY", "EC PUBLIC KEY" (SubjectPublicKeyInfo)
//   EC private:  "PRIVATE KEY" (PKCS #8), "EC PRIVATE KEY" (RFC 5915)
void PEM_Load(CryptoPP::BufferedTransformation& bt, CryptoPP::RSAFunction& key);
void PEM_Load(CryptoPP::BufferedTransformation& bt, CryptoPP::InvertibleRSAFunction& key);
void PEM_Load(CryptoPP::BufferedTransformation& bt, CryptoPP::DL_PublicKey_EC<CryptoPP::ECP>& key);
void PEM_Load(CryptoPP::BufferedTransformation& bt, CryptoPP::DL_PublicKey_EC<CryptoPP::EC2N>& key);
void PEM_Load(CryptoPP::BufferedTransformation& bt, CryptoPP::DL_PrivateKey_EC<CryptoPP::ECP>& key);
void PEM_Load(CryptoPP::BufferedTransformation& bt, CryptoPP::DL_PrivateKey_EC<CryptoPP::EC2N>& key);

/** Reads a whole provider as PEM text into key through PEM_Load; the key must pass pk::RequireValidKey. */
template <class Key>
void LoadPemKey(Key& key, IDataProvider* provider)
{
    const pk::SecretString text = pk::ReadWhole(provider, false);
    CryptoPP::StringSource source(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size(), true);
    PEM_Load(source, key);
    pk::RequireValidKey(key);
}

// Writers: the opening boundary and CR LF, the Base64 of the DER in lines of 64 characters each
// ending with LF, the closing boundary and CR LF. RSA public and EC public keys as "PUBLIC KEY",
// RSA private keys as "RSA PRIVATE KEY" (PKCS #1), EC private keys as "EC PRIVATE KEY" (RFC 5915 with
// the curve's OID and the public point); an EC private key without a named curve is refused.
void PEM_Save(CryptoPP::BufferedTransformation& bt, const CryptoPP::RSAFunction& key);
void PEM_Save(CryptoPP::BufferedTransformation& bt, const CryptoPP::InvertibleRSAFunction& key);
void PEM_Save(CryptoPP::BufferedTransformation& bt, const CryptoPP::DL_PublicKey_EC<CryptoPP::ECP>& key);
void PEM_Save(CryptoPP::BufferedTransformation& bt, const CryptoPP::DL_PublicKey_EC<CryptoPP::EC2N>& key);
void PEM_Save(CryptoPP::BufferedTransformation& bt, const CryptoPP::DL_PrivateKey_EC<CryptoPP::ECP>& key);
void PEM_Save(CryptoPP::BufferedTransformation& bt, const CryptoPP::DL_PrivateKey_EC<CryptoPP::EC2N>& key);

} // namespace tessarin::pem
