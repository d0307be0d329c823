// SPDX-License-Identifier: GPL-3.0-or-later
// The printers and loaders behind the key information entries.
#pragma once

#include <cryptopp/eccrypto.h>
#include <cryptopp/rsa.h>

#include <string>

class IDataProvider;

namespace tessarin::pk {

using EcpPublicKeyBase = CryptoPP::DL_PublicKeyImpl<CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>>;
using Ec2nPublicKeyBase = CryptoPP::DL_PublicKeyImpl<CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N>>;
using EcpPrivateKeyBase = CryptoPP::DL_PrivateKeyImpl<CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>>;
using Ec2nPrivateKeyBase = CryptoPP::DL_PrivateKeyImpl<CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N>>;

// Each printer clears errorText and returns the whole text, or an empty text with the error: never part of it.
std::string PrintRsaPublicKey(const CryptoPP::RSAFunction& key, char* errorText, int errorTextSize);
std::string PrintRsaPrivateKey(const CryptoPP::InvertibleRSAFunction& key, char* errorText, int errorTextSize);
std::string PrintEcDomainParameters_ECP(const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& params, char* errorText,
                                        int errorTextSize);
std::string PrintEcDomainParameters_EC2N(const CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N>& params, char* errorText,
                                         int errorTextSize);
std::string PrintEcPublicKey_ECP(const EcpPublicKeyBase& key, char* errorText, int errorTextSize);
std::string PrintEcPublicKey_EC2N(const Ec2nPublicKeyBase& key, char* errorText, int errorTextSize);
std::string PrintEcPrivateKey_ECP(const EcpPrivateKeyBase& key, char* errorText, int errorTextSize);
std::string PrintEcPrivateKey_EC2N(const Ec2nPrivateKeyBase& key, char* errorText, int errorTextSize);

} // namespace tessarin::pk
