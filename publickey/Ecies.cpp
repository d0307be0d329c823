// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/Ecies.h"

#include "publickey/detail/EngineCommon.h"
#include "publickey/detail/SchemeOperations.h"

#include <cryptopp/eccrypto.h>

using namespace CryptoPP;
using namespace tessarin::pk;

int Encrypt_ECIES_ECP(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
                      IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider,
                      int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return EncryptWith<ECIES<ECP>::Encryptor, false>(keyProvider, keyIsHex, seed, seedLength, dataProvider,
                                                         dataStart, dataSize, outputProvider, outputAsHex);
    });
}

int Encrypt_ECIES_EC2N(IDataProvider* keyProvider, int keyIsHex, const uint8_t* seed, uint32_t seedLength,
                       IDataProvider* dataProvider, uint64_t dataStart, uint64_t dataSize,
                       IDataProvider* outputProvider, int outputAsHex, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return EncryptWith<ECIES<EC2N>::Encryptor, false>(keyProvider, keyIsHex, seed, seedLength, dataProvider,
                                                          dataStart, dataSize, outputProvider, outputAsHex);
    });
}

int Decrypt_ECIES_ECP(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex,
                      uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex,
                      char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return DecryptWith<ECIES<ECP>::Decryptor, false>(keyProvider, keyIsHex, dataProvider, dataIsHex, dataStart,
                                                         dataSize, outputProvider, outputAsHex);
    });
}

int Decrypt_ECIES_EC2N(IDataProvider* keyProvider, int keyIsHex, IDataProvider* dataProvider, int dataIsHex,
                       uint64_t dataStart, uint64_t dataSize, IDataProvider* outputProvider, int outputAsHex,
                       char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        return DecryptWith<ECIES<EC2N>::Decryptor, false>(keyProvider, keyIsHex, dataProvider, dataIsHex, dataStart,
                                                          dataSize, outputProvider, outputAsHex);
    });
}
