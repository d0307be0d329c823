// SPDX-License-Identifier: GPL-3.0-or-later
// The pipelines that move a data-source window through a keyed cipher object into another data source. They throw
// on failure; the entry's guard (GuardOperation) turns what they throw into the error text.
#pragma once

#include "cipher/CipherTable.h"
#include "cipher/CipherWindowIo.h"

#include <cryptopp/secblock.h>

#include <functional>

namespace CryptoPP {
class StreamTransformation;
class SymmetricCipher;
class AuthenticatedSymmetricCipher;
} // namespace CryptoPP

/**
 * Runs [start, start + size) of input through a StreamTransformationFilter over cipher, with padding, into
 * output from offset 0. Reads in chunks of 1 MiB; a window that the input cannot deliver in full (a failed
 * read, or an input shorter than the window) fails with "Error reading offset " and the offset reached.
 */
void RunCipherPipeline(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output,
                       CipherPadding padding, CryptoPP::StreamTransformation& cipher);

/**
 * Encrypts the window with an authenticated mode: authData is authenticated but not written; the output is
 * the ciphertext followed by the tag. tagSize 0 asks for the full tag when the mode does not need the data
 * lengths in advance (GCM, EAX).
 */
void RunAuthenticatedEncryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                                size_t authDataLength, int32_t tagSize, CipherPadding padding,
                                CryptoPP::AuthenticatedSymmetricCipher& cipher, IDataProvider* output);

/**
 * Decrypts the window (ciphertext followed by a tag of tagSize bytes) with the library's filter, after checking
 * the tag before anything is written: checkCipher authenticates the whole window first and drops its plaintext;
 * only when the tag holds does cipher (keyed alike) decrypt into output, checking the tag again. For the paddings
 * that the two-reading decryption below does not take. authOK (may be null) is 0 until the tag has verified, then
 * 1. On any failure ("Authentication Failure" among them) the output is emptied (a memory block is zero-filled)
 * before the exception goes on.
 */
void RunAuthenticatedDecryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                                size_t authDataLength, int32_t tagSize, CipherPadding padding,
                                CryptoPP::AuthenticatedSymmetricCipher& checkCipher,
                                CryptoPP::AuthenticatedSymmetricCipher& cipher, IDataProvider* output, int32_t* authOK);

namespace tessarin::cipher {

/** Takes the chunks of a window in order. */
using ChunkFeed = std::function<void(const Chunk&)>;

/** The bytes of chunk that lie before cipherLength (the ciphertext; the tag follows it). */
size_t CipherPartOf(const Chunk& chunk, uint64_t cipherLength);

/** Keeps the tag: the bytes of the window from cipherLength on. */
class TagCollector
{
public:
    TagCollector(uint64_t cipherLength, size_t tagLength) : m_cipherLength(cipherLength), m_tag(tagLength) {}
    void Feed(const Chunk& chunk);
    const CryptoPP::SecByteBlock& Tag() const { return m_tag; }

private:
    uint64_t m_cipherLength;
    CryptoPP::SecByteBlock m_tag;
};

/**
 * A GHASH of the window under a key of its own, drawn at random: two fingerprints of one object are equal only when
 * both readings saw the same bytes (a changed window passes with a chance of about its length in blocks over 2^128).
 */
class WindowFingerprint
{
public:
    WindowFingerprint();
    ~WindowFingerprint();
    /** Starts a reading. */
    void Begin();
    void Feed(const Chunk& chunk);
    /** The fingerprint of the reading since Begin. */
    CryptoPP::SecByteBlock End();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/**
 * The checks of a decryption in two readings. The first reading feeds every chunk to check (on the reading thread)
 * and to checkAside (may be empty; on a thread of its own); checkHolds then says whether the tag holds. The second
 * reading, which writes the plaintext, feeds every chunk to recheck on a thread of its own; recheckHolds then says
 * whether it read what the first reading checked.
 */
struct TwoReadingChecks
{
    ChunkFeed check;
    ChunkFeed checkAside;
    std::function<bool()> checkHolds;
    ChunkFeed recheck;
    std::function<bool()> recheckHolds;
};

/**
 * Encrypts the window with keystream (a counter mode set to the first block of the message) while tagFeed takes the
 * ciphertext on a thread of its own, so that the mode's two passes run side by side; the output is the ciphertext
 * followed by what tag gives once tagFeed has taken all of it.
 */
void RunCounterEncryptionWithTag(IDataProvider* input, uint64_t start, uint64_t size,
                                 CryptoPP::SymmetricCipher& keystream, const ByteFeed& tagFeed,
                                 const std::function<CryptoPP::SecByteBlock()>& tag, IDataProvider* output);

/**
 * A second keystream object keyed alike, and how to set the first (0) or the second (1) to a byte offset of the
 * message (a multiple of 16).
 */
struct SplitKeystream
{
    CryptoPP::SymmetricCipher& second;
    std::function<void(int, uint64_t)> seek;
};

/**
 * Runs the window through a counter mode (keystream, set to the start of the message) into output; in a window
 * larger than a chunk, split's second keystream ciphers the second half of every chunk on a thread of its own.
 */
void RunCounterSideBySide(IDataProvider* input, uint64_t start, uint64_t size, CryptoPP::SymmetricCipher& keystream,
                          const SplitKeystream& split, IDataProvider* output);

/**
 * Decrypts the window (ciphertext of cipherLength bytes, then the tag) with the tag checked before any plaintext is
 * written, at about the cost of one pass when the threads can run side by side: the first reading runs the checks
 * alone, the second runs keystream (a counter mode keyed and set to the first block of the message) over the
 * ciphertext into output while the recheck runs beside it; with split, the second keystream deciphers the second
 * half of every chunk on a thread of its own. authOK and the output on failure as RunAuthenticatedDecryption.
 */
void RunTwoReadingDecryption(IDataProvider* input, uint64_t start, uint64_t size, uint64_t cipherLength,
                             TwoReadingChecks& checks, CryptoPP::SymmetricCipher& keystream, IDataProvider* output,
                             int32_t* authOK, const SplitKeystream* split = nullptr);

} // namespace tessarin::cipher
