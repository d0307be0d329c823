// SPDX-License-Identifier: GPL-3.0-or-later
// The three pipelines that move a data-source window through a keyed cipher object into another data source.
#pragma once

#include "cipher/CipherTable.h"

namespace CryptoPP {
class StreamTransformation;
class AuthenticatedSymmetricCipher;
class BlockCipher;
} // namespace CryptoPP

/**
 * Runs [start, start + size) of input through a StreamTransformationFilter over cipher, with padding, into
 * output from offset 0. Reads in chunks of 1 MiB; a window that the input cannot deliver in full (a failed
 * read, or an input shorter than the window) fails with "Error reading offset " and the offset reached.
 * Returns 1 when the filter finished; 0 with the reason in errorText (may be null).
 */
int RunCipherPipeline(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, CipherPadding padding,
                      CryptoPP::StreamTransformation& cipher, char* errorText, int32_t errorTextSize);

/**
 * Encrypts the window with an authenticated mode: authData is authenticated but not written; the output is
 * the ciphertext followed by the tag. tagSize 0 asks for the full tag when the mode does not need the data
 * lengths in advance (GCM, EAX). Returns 1, or 0 with the reason in errorText.
 */
int RunAuthenticatedEncryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                               size_t authDataLength, int32_t tagSize, CipherPadding padding,
                               CryptoPP::AuthenticatedSymmetricCipher& cipher, IDataProvider* output, char* errorText,
                               int32_t errorTextSize);

/**
 * Decrypts the window (ciphertext followed by a tag of tagSize bytes) and checks the tag before anything is
 * written: checkCipher authenticates the whole window first and drops its plaintext; only when the tag holds
 * does cipher (keyed alike) decrypt into output, checking the tag again. authOK (may be null) is 0 until the tag
 * has verified, then 1. On any failure, "Authentication Failure" among them, the output is emptied (a memory
 * block is zero-filled). Returns 1, or 0 with the reason in errorText.
 */
int RunAuthenticatedDecryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                               size_t authDataLength, int32_t tagSize, CipherPadding padding,
                               CryptoPP::AuthenticatedSymmetricCipher& checkCipher,
                               CryptoPP::AuthenticatedSymmetricCipher& cipher, IDataProvider* output, int32_t* authOK,
                               char* errorText, int32_t errorTextSize);

/**
 * GCM decryption of the window with the tag checked first, at about the cost of one pass: the first reading runs
 * GHASH alone (checkTagger, keyed with the IV, takes the window as additional data and the tag is corrected for
 * the length block); the second runs the counter mode alone from inc32(preCounter) over cipher (keyed), while
 * writeTagger (keyed alike) hashes again on the reader's thread, so a window that changed in between fails.
 * The window must hold at least tagLength bytes. Results and output as RunAuthenticatedDecryption.
 */
int RunGcmDecryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                     size_t authDataLength, size_t tagLength, CryptoPP::BlockCipher& cipher,
                     const uint8_t preCounter[16], CryptoPP::AuthenticatedSymmetricCipher& checkTagger,
                     CryptoPP::AuthenticatedSymmetricCipher& writeTagger, IDataProvider* output, int32_t* authOK,
                     char* errorText, int32_t errorTextSize);
