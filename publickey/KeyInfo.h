// SPDX-License-Identifier: GPL-3.0-or-later
// Key information: the numbers inside a key file as labelled lines of text.
#pragma once

#include <string>

class IDataProvider;

// GetKeyInfo_*: reads the whole key provider in the given KeyEncoding (0 DER, 1 DER hex, 2 PEM; the ECGDSA
// kinds have no PEM form) and returns one line per number, "label value\r\n", numbers in lower-case hex
// followed by 'h' (binary-field elements with a comma between every two digits). Returns an empty text on
// failure, with the error in errorText (cleared on entry, may be null); an unknown encoding, or PEM for an
// ECGDSA kind, gives an empty text and an empty error. Never a partial text. No shared state.
std::string GetKeyInfo_RsaPublicKey(IDataProvider* keyProvider, int keyEncoding, char* errorText, int errorTextSize);
std::string GetKeyInfo_RsaPrivateKey(IDataProvider* keyProvider, int keyEncoding, char* errorText, int errorTextSize);
std::string GetKeyInfo_EcPublicKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText, int errorTextSize);
std::string GetKeyInfo_EcPublicKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                        int errorTextSize);
std::string GetKeyInfo_EcPrivateKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                        int errorTextSize);
std::string GetKeyInfo_EcPrivateKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                         int errorTextSize);
std::string GetKeyInfo_EcdsaPrivateKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                           int errorTextSize);
std::string GetKeyInfo_EcdsaPrivateKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                            int errorTextSize);
std::string GetKeyInfo_EcgdsaPublicKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                           int errorTextSize);
std::string GetKeyInfo_EcgdsaPublicKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                            int errorTextSize);
std::string GetKeyInfo_EcgdsaPrivateKey_ECP(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                            int errorTextSize);
std::string GetKeyInfo_EcgdsaPrivateKey_EC2N(IDataProvider* keyProvider, int keyEncoding, char* errorText,
                                             int errorTextSize);
