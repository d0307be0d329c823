// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/modes/CipherOperations.h"

#include "cipher/CipherPipelines.h"
#include "cipher/SetCipherKeyAndIV.h"

#include <cryptopp/algparam.h>
#include <cryptopp/argnames.h>

#include <string>

namespace tessarin::cipher {

void ThrowInvalidOperation()
{
    throw CryptoPP::InvalidArgument(kInvalidOperationText);
}

int KeyAndRunPlain(CryptoPP::SymmetricCipher& cipher, bool needsUniqueIv, TESSARIN_PLAIN_OPERATION_PARAMS)
{
    if (needsUniqueIv && useIV != 0 && ivLength == 0 && direction == CipherDirection::Encrypt)
        throw CryptoPP::InvalidArgument(kEmptyIvText);
    if (!SetCipherKeyAndIV(cipher, key, keyLength, useIV, iv, ivLength, errorText, errorTextSize))
        return 0;
    return RunCipherPipeline(input, start, size, output, padding, cipher, errorText, errorTextSize);
}

int KeyAndRunAuthenticated(CryptoPP::AuthenticatedSymmetricCipher& cipher, bool isCcm, TESSARIN_AUTH_OPERATION_PARAMS)
{
    if (ivLength == 0 && direction == CipherDirection::Encrypt)
        throw CryptoPP::InvalidArgument(kEmptyIvText);

    // CCM's tag length is part of its first block, so the tag size has to reach the object when it is keyed;
    // cutting a 16-byte tag instead gives tags that no other CCM implementation accepts.
    const CryptoPP::AlgorithmParameters ccmParams =
        CryptoPP::MakeParameters(CryptoPP::Name::DigestSize(), tagSize, false);
    if (!SetCipherKeyAndIV(cipher, key, keyLength, 1, iv, ivLength, errorText, errorTextSize,
                           isCcm ? &ccmParams : nullptr))
        return 0;

    if (direction == CipherDirection::Encrypt) {
        if (isCcm)
            cipher.SpecifyDataLengths(authDataLength, size, 0);
        return RunAuthenticatedEncryption(input, start, size, authData, authDataLength, tagSize, padding, cipher,
                                          output, errorText, errorTextSize);
    }
    if (isCcm) {
        if (size < static_cast<uint64_t>(static_cast<uint32_t>(tagSize)))
            throw CryptoPP::InvalidArgument(kShortMacText);
        cipher.SpecifyDataLengths(authDataLength, size - static_cast<uint32_t>(tagSize), 0);
    }
    return RunAuthenticatedDecryption(input, start, size, authData, authDataLength, tagSize, padding, cipher, output,
                                      authOK, errorText, errorTextSize);
}

int DispatchCipherMode(const BlockModeOperations& operations, int32_t blockSize, TESSARIN_BLOCK_ENTRY_PARAMS)
{
    // The flag reads "verified" only after an authenticated decryption whose tag checked.
    if (authOK)
        *authOK = 0;
    const auto index = static_cast<uint32_t>(mode);
    if (index <= static_cast<uint32_t>(CipherModeId::CTR)) {
        return operations.plain[index](input, start, size, output, key, keyLength, mode == CipherModeId::ECB ? 0 : 1,
                                       iv, ivLength, padding, direction, errorText, errorTextSize);
    }
    if (index <= static_cast<uint32_t>(CipherModeId::EAX)) {
        const int32_t tag = (mode == CipherModeId::CCM && tagSize == 0) ? blockSize : tagSize;
        return operations.authenticated[index - static_cast<uint32_t>(CipherModeId::CCM)](
            input, start, size, output, key, keyLength, iv, ivLength, authData, authDataLength, tag, padding, direction,
            authOK, errorText, errorTextSize);
    }
    SetErrorText(errorText, errorTextSize, (kInvalidModeText + std::to_string(static_cast<int32_t>(mode))).c_str());
    return 0;
}

} // namespace tessarin::cipher
