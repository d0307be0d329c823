// SPDX-License-Identifier: GPL-3.0-or-later
// The operations behind every ProcessCipherMode_ and ProcessStreamCipher_ function. Included only by the files
// in this folder: the block rows share one compiled body per kind of mode, over a cipher object that their row
// builds; each stream row instantiates a small template.
#pragma once

#include "cipher/CipherErrors.h"
#include "cipher/CipherFunctions.h"

#include <cryptopp/cryptlib.h>

#include <memory>
#include <new>

namespace tessarin::cipher {

/**
 * Keys a plain mode or stream object and runs the plain pipeline (throws only the empty-IV and empty-key refusals).
 * twin, when given, is a second object of a counter mode: keyed alike, it ciphers half of every chunk of a large
 * window.
 */
int KeyAndRunPlain(CryptoPP::SymmetricCipher& cipher, bool needsUniqueIv, TESSARIN_PLAIN_OPERATION_PARAMS,
                   CryptoPP::SymmetricCipher* twin = nullptr);

/** Builds a row's block cipher object: its encryption direction when forward is true, else its decryption. */
using BlockCipherMaker = std::unique_ptr<CryptoPP::BlockCipher> (*)(bool forward);

template <class Cipher>
std::unique_ptr<CryptoPP::BlockCipher> MakeBlockCipher(bool forward)
{
    if (forward)
        return std::make_unique<typename Cipher::Encryption>();
    return std::make_unique<typename Cipher::Decryption>();
}

/**
 * The block-mode operation (ECB, CBC, CFB, OFB, CTR): the mode object is the library's, compiled once, over the
 * row's cipher object, so a row instantiates nothing but its cipher.
 */
int ProcessBlockModeOperation(CipherModeId mode, BlockCipherMaker makeCipher, TESSARIN_PLAIN_OPERATION_PARAMS);

/** The authenticated operation (CCM, GCM, EAX) over the row's cipher object. */
int ProcessAuthenticatedOperation(CipherModeId mode, BlockCipherMaker makeCipher, TESSARIN_AUTH_OPERATION_PARAMS);

/** The eight operations of one block row, in CipherModeId order. */
struct BlockModeOperations
{
    decltype(&ProcessCipherMode_ECB_AES) plain[5];
    decltype(&ProcessCipherMode_CCM_AES) authenticated[3];
};

/** Picks the operation by mode; a tag size of 0 becomes blockSize for CCM. */
int DispatchCipherMode(const BlockModeOperations& operations, int32_t blockSize, TESSARIN_BLOCK_ENTRY_PARAMS);

[[noreturn]] void ThrowInvalidOperation();

/** The engines' guard (GuardOperation) with 0 for a failure. */
template <class Operation>
int GuardCipherOperation(char* errorText, int32_t errorTextSize, Operation operation)
{
    return GuardOperation(errorText, errorTextSize, 0, operation);
}

/**
 * Mode: a Crypto++ stream cipher with Encryption and Decryption classes. NeedsUniqueIv: encrypting
 * with an empty IV is refused (the all-zero IV would repeat the keystream or nonce for every message).
 */
template <class Mode, bool NeedsUniqueIv>
int ProcessStreamOperation(TESSARIN_PLAIN_OPERATION_PARAMS)
{
    return GuardCipherOperation(errorText, errorTextSize, [&]() -> int {
        if (direction == CipherDirection::Encrypt) {
            typename Mode::Encryption cipher;
            return KeyAndRunPlain(cipher, NeedsUniqueIv, input, start, size, output, key, keyLength, useIV, iv,
                                  ivLength, padding, direction, errorText, errorTextSize);
        }
        if (direction == CipherDirection::Decrypt) {
            typename Mode::Decryption cipher;
            return KeyAndRunPlain(cipher, NeedsUniqueIv, input, start, size, output, key, keyLength, useIV, iv,
                                  ivLength, padding, direction, errorText, errorTextSize);
        }
        ThrowInvalidOperation();
    });
}

} // namespace tessarin::cipher

#define TESSARIN_PLAIN_ARGS                                                                                            \
    input, start, size, output, key, keyLength, useIV, iv, ivLength, padding, direction, errorText, errorTextSize
#define TESSARIN_AUTH_ARGS                                                                                             \
    input, start, size, output, key, keyLength, iv, ivLength, authData, authDataLength, tagSize, padding, direction,   \
        authOK, errorText, errorTextSize
#define TESSARIN_BLOCK_ENTRY_ARGS                                                                                      \
    input, start, size, output, key, keyLength, iv, ivLength, authData, authDataLength, tagSize, mode, padding,        \
        direction, authOK, errorText, errorTextSize

/**
 * Defines the ten functions of a block row: X is the row's identifier, C its Crypto++ block cipher, BLOCK its
 * block size in bytes (the default CCM tag size).
 */
#define TESSARIN_DEFINE_BLOCK_CIPHER(X, C, BLOCK)                                                                      \
    int ProcessCipherMode_ECB_##X(TESSARIN_PLAIN_OPERATION_PARAMS)                                                     \
    {                                                                                                                  \
        return tessarin::cipher::ProcessBlockModeOperation(CipherModeId::ECB, &tessarin::cipher::MakeBlockCipher<C>,   \
                                                           TESSARIN_PLAIN_ARGS);                                       \
    }                                                                                                                  \
    int ProcessCipherMode_CBC_##X(TESSARIN_PLAIN_OPERATION_PARAMS)                                                     \
    {                                                                                                                  \
        return tessarin::cipher::ProcessBlockModeOperation(CipherModeId::CBC, &tessarin::cipher::MakeBlockCipher<C>,   \
                                                           TESSARIN_PLAIN_ARGS);                                       \
    }                                                                                                                  \
    int ProcessCipherMode_CFB_##X(TESSARIN_PLAIN_OPERATION_PARAMS)                                                     \
    {                                                                                                                  \
        return tessarin::cipher::ProcessBlockModeOperation(CipherModeId::CFB, &tessarin::cipher::MakeBlockCipher<C>,   \
                                                           TESSARIN_PLAIN_ARGS);                                       \
    }                                                                                                                  \
    int ProcessCipherMode_OFB_##X(TESSARIN_PLAIN_OPERATION_PARAMS)                                                     \
    {                                                                                                                  \
        return tessarin::cipher::ProcessBlockModeOperation(CipherModeId::OFB, &tessarin::cipher::MakeBlockCipher<C>,   \
                                                           TESSARIN_PLAIN_ARGS);                                       \
    }                                                                                                                  \
    int ProcessCipherMode_CTR_##X(TESSARIN_PLAIN_OPERATION_PARAMS)                                                     \
    {                                                                                                                  \
        return tessarin::cipher::ProcessBlockModeOperation(CipherModeId::CTR, &tessarin::cipher::MakeBlockCipher<C>,   \
                                                           TESSARIN_PLAIN_ARGS);                                       \
    }                                                                                                                  \
    int ProcessCipherMode_CCM_##X(TESSARIN_AUTH_OPERATION_PARAMS)                                                      \
    {                                                                                                                  \
        return tessarin::cipher::ProcessAuthenticatedOperation(                                                        \
            CipherModeId::CCM, &tessarin::cipher::MakeBlockCipher<C>, TESSARIN_AUTH_ARGS);                             \
    }                                                                                                                  \
    int ProcessCipherMode_GCM_##X(TESSARIN_AUTH_OPERATION_PARAMS)                                                      \
    {                                                                                                                  \
        return tessarin::cipher::ProcessAuthenticatedOperation(                                                        \
            CipherModeId::GCM, &tessarin::cipher::MakeBlockCipher<C>, TESSARIN_AUTH_ARGS);                             \
    }                                                                                                                  \
    int ProcessCipherMode_EAX_##X(TESSARIN_AUTH_OPERATION_PARAMS)                                                      \
    {                                                                                                                  \
        return tessarin::cipher::ProcessAuthenticatedOperation(                                                        \
            CipherModeId::EAX, &tessarin::cipher::MakeBlockCipher<C>, TESSARIN_AUTH_ARGS);                             \
    }                                                                                                                  \
    int DispatchCipherMode_##X(TESSARIN_BLOCK_ENTRY_PARAMS)                                                            \
    {                                                                                                                  \
        static constexpr tessarin::cipher::BlockModeOperations operations = {                                          \
            {ProcessCipherMode_ECB_##X, ProcessCipherMode_CBC_##X, ProcessCipherMode_CFB_##X,                          \
             ProcessCipherMode_OFB_##X, ProcessCipherMode_CTR_##X},                                                    \
            {ProcessCipherMode_CCM_##X, ProcessCipherMode_GCM_##X, ProcessCipherMode_EAX_##X}};                        \
        return tessarin::cipher::DispatchCipherMode(operations, BLOCK, TESSARIN_BLOCK_ENTRY_ARGS);                     \
    }                                                                                                                  \
    int ProcessCipher_##X(TESSARIN_BLOCK_ENTRY_PARAMS)                                                                 \
    {                                                                                                                  \
        return DispatchCipherMode_##X(TESSARIN_BLOCK_ENTRY_ARGS);                                                      \
    }                                                                                                                  \
    static_assert(C::BLOCKSIZE == (BLOCK), "block size column")

/** Defines a stream row's operation over the Crypto++ class C and its entry, which passes USE_IV. */
#define TESSARIN_DEFINE_STREAM_CIPHER(X, C, USE_IV)                                                                    \
    int ProcessStreamCipher_##X(TESSARIN_PLAIN_OPERATION_PARAMS)                                                       \
    {                                                                                                                  \
        return tessarin::cipher::ProcessStreamOperation<C, true>(TESSARIN_PLAIN_ARGS);                                 \
    }                                                                                                                  \
    int ProcessCipher_##X(TESSARIN_STREAM_ENTRY_PARAMS)                                                                \
    {                                                                                                                  \
        return ProcessStreamCipher_##X(input, start, size, output, key, keyLength, USE_IV, iv, ivLength, padding,      \
                                       direction, errorText, errorTextSize);                                           \
    }
