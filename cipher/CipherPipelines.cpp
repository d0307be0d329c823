// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/CipherPipelines.h"

#include "cipher/CipherErrors.h"
#include "cipher/CipherWindowIo.h"
#include "cipher/modes/GcmCounter.h"
#include "data/IDataProvider.h"
#include "platform/sys/Thread.h"

#include <cryptopp/authenc.h>
#include <cryptopp/filters.h>
#include <cryptopp/misc.h>
#include <cryptopp/modes.h>
#include <cryptopp/secblock.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>

using namespace tessarin::cipher;

namespace {

/**
 * Feeds the window to target chunk by chunk, never for in-place work: Crypto++ 8.7's ARIA (SIMD path) gives wrong
 * CTR and CFB output when a chunk is transformed in place.
 */
void PumpWindow(IDataProvider* input, uint64_t start, uint64_t size, CryptoPP::BufferedTransformation& target)
{
    WindowReader reader(input, start, size);
    while (const Chunk* chunk = reader.Next())
        target.ChannelPut(CryptoPP::DEFAULT_CHANNEL, chunk->bytes.data(), chunk->length);
}

int TagLength(int32_t tagSize, const CryptoPP::AuthenticatedSymmetricCipher& cipher)
{
    return (tagSize == 0 && !cipher.NeedsPrespecifiedDataLengths()) ? -1 : tagSize;
}

CryptoPP::BlockPaddingSchemeDef::BlockPaddingScheme Scheme(CipherPadding padding)
{
    return static_cast<CryptoPP::BlockPaddingSchemeDef::BlockPaddingScheme>(padding);
}

/**
 * Leaves no unauthenticated plaintext behind: files and growing blocks become empty, a fixed block is
 * zero-filled; when the provider cannot be emptied, the bytes written are overwritten with zeros.
 */
void DiscardOutput(IDataProvider* output, uint64_t written)
{
    if (!output || output->Clear() || written == 0)
        return;
    CryptoPP::SecByteBlock zeros(static_cast<size_t>(std::min(written, kChunkSize)));
    std::memset(zeros.data(), 0, zeros.size());
    for (uint64_t offset = 0; offset < written;) {
        uint64_t moved = 0;
        const uint64_t count = std::min(written - offset, static_cast<uint64_t>(zeros.size()));
        if (!output->Write(offset, count, zeros.data(), &moved) || moved == 0)
            return;
        offset += moved;
    }
}

/** Waits for the sink's writes; the larger of what it wrote and the plaintext's size. */
uint64_t WrittenAfterStop(ThreadedProviderSink& sink, uint64_t plainSize)
{
    sink.Stop();
    return std::max(sink.Written(), plainSize);
}

} // namespace

int RunCipherPipeline(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, CipherPadding padding,
                      CryptoPP::StreamTransformation& cipher, char* errorText, int32_t errorTextSize)
{
    ClearErrorText(errorText, errorTextSize);
    try {
        auto* sink = new ThreadedProviderSink(output, size > kChunkSize);
        CryptoPP::StreamTransformationFilter filter(cipher, sink, Scheme(padding));
        PumpWindow(input, start, size, filter);
        filter.MessageEnd();
        sink->Finish();
        return 1;
    } catch (const CryptoPP::Exception& e) {
        SetErrorText(errorText, errorTextSize, e.what());
        return 0;
    }
}

int RunAuthenticatedEncryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                               size_t authDataLength, int32_t tagSize, CipherPadding padding,
                               CryptoPP::AuthenticatedSymmetricCipher& cipher, IDataProvider* output, char* errorText,
                               int32_t errorTextSize)
{
    ClearErrorText(errorText, errorTextSize);
    try {
        auto* sink = new ThreadedProviderSink(output, size > kChunkSize);
        CryptoPP::AuthenticatedEncryptionFilter filter(cipher, sink, false, TagLength(tagSize, cipher),
                                                       CryptoPP::DEFAULT_CHANNEL, Scheme(padding));
        filter.ChannelPut(CryptoPP::AAD_CHANNEL, authData, authData ? authDataLength : 0);
        PumpWindow(input, start, size, filter);
        filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
        sink->Finish();
        return 1;
    } catch (const CryptoPP::Exception& e) {
        SetErrorText(errorText, errorTextSize, e.what());
        return 0;
    }
}

int RunAuthenticatedDecryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                               size_t authDataLength, int32_t tagSize, CipherPadding padding,
                               CryptoPP::AuthenticatedSymmetricCipher& checkCipher,
                               CryptoPP::AuthenticatedSymmetricCipher& cipher, IDataProvider* output, int32_t* authOK,
                               char* errorText, int32_t errorTextSize)
{
    ClearErrorText(errorText, errorTextSize);
    if (authOK)
        *authOK = 0;
    const uint64_t plainSize = size > static_cast<uint64_t>(std::max(tagSize, 0)) ? size - std::max(tagSize, 0) : 0;
    std::unique_ptr<CryptoPP::AuthenticatedDecryptionFilter> filter;
    ThreadedProviderSink* sink = nullptr;
    try {
        // First run: the whole window is authenticated and its plaintext dropped, so a forged or damaged
        // message never reaches the output, not even for a moment (a killed process, a full disk).
        CryptoPP::AuthenticatedDecryptionFilter check(checkCipher, new CryptoPP::BitBucket,
                                                      CryptoPP::AuthenticatedDecryptionFilter::MAC_AT_END,
                                                      TagLength(tagSize, checkCipher), Scheme(padding));
        check.ChannelPut(CryptoPP::AAD_CHANNEL, authData, authData ? authDataLength : 0);
        PumpWindow(input, start, size, check);
        check.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
        if (!check.GetLastResult())
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, kAuthFailureText);

        // Second run: the plaintext is written, and the tag checked again in case the input changed meanwhile.
        sink = new ThreadedProviderSink(output, size > kChunkSize);
        filter = std::make_unique<CryptoPP::AuthenticatedDecryptionFilter>(
            cipher, sink, CryptoPP::AuthenticatedDecryptionFilter::MAC_AT_END, TagLength(tagSize, cipher),
            Scheme(padding));
        filter->ChannelPut(CryptoPP::AAD_CHANNEL, authData, authData ? authDataLength : 0);
        PumpWindow(input, start, size, *filter);
        filter->ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
        sink->Finish();
        if (!filter->GetLastResult())
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, kAuthFailureText);
    } catch (const CryptoPP::Exception& e) {
        // The filter owns the sink from its construction on (also when that throws).
        DiscardOutput(output, filter ? WrittenAfterStop(*sink, plainSize) : plainSize);
        SetErrorText(errorText, errorTextSize, e.what());
        return 0;
    } catch (const std::bad_alloc&) {
        DiscardOutput(output, filter ? WrittenAfterStop(*sink, plainSize) : plainSize);
        throw;
    }
    if (authOK)
        *authOK = 1;
    return 1;
}

namespace {

/** CTR whose counter carries within its low 32 bits only (GCM's inc32), like the library's own GCM counter. */
class Inc32Counter final : public CryptoPP::CTR_Mode_ExternalCipher::Encryption
{
public:
    Inc32Counter(CryptoPP::BlockCipher& cipher, const CryptoPP::byte* counter)
        : CryptoPP::CTR_Mode_ExternalCipher::Encryption(cipher, counter)
    {}

protected:
    void IncrementCounterBy256() override { CryptoPP::IncrementCounterByOne(m_counterArray + BlockSize() - 4, 3); }
};

/**
 * Feeds an authenticated object, as additional data, the bytes that GHASH covers in a whole message: the
 * additional data padded to a block, then the ciphertext; it keeps the tag bytes that follow the ciphertext.
 */
class GhashFeed
{
public:
    GhashFeed(CryptoPP::AuthenticatedSymmetricCipher& tagger, const uint8_t* authData, size_t authDataLength,
              uint64_t cipherLength, size_t tagLength)
        : m_tagger(tagger), m_cipherLength(cipherLength), m_tag(tagLength), m_authDataLength(authDataLength)
    {
        const CryptoPP::byte zeros[16] = {};
        if (authData && authDataLength)
            m_tagger.Update(authData, authDataLength);
        m_tagger.Update(zeros, (16 - authDataLength % 16) % 16);
    }

    void Feed(const Chunk& chunk)
    {
        const size_t cipherPart = CipherPart(chunk);
        if (cipherPart)
            m_tagger.Update(chunk.bytes.data(), cipherPart);
        for (size_t i = cipherPart; i < chunk.length; ++i)
            m_tag[static_cast<size_t>(chunk.offset + i - m_cipherLength)] = chunk.bytes[i];
    }

    size_t CipherPart(const Chunk& chunk) const
    {
        return chunk.offset >= m_cipherLength
                   ? 0
                   : static_cast<size_t>(std::min<uint64_t>(chunk.length, m_cipherLength - chunk.offset));
    }

    /**
     * Whether the tag read matches the message's: the object's tag covers (additional data || ciphertext) as
     * additional data alone, so the two differ only in the length block L, by (L ^ L') * H.
     */
    bool TagHolds(const CryptoPP::byte h[16])
    {
        CryptoPP::SecByteBlock tag(16);
        m_tagger.TruncatedFinal(tag.data(), tag.size());
        const uint64_t paddedAuth = (m_authDataLength + 15) / 16 * 16;
        CryptoPP::byte lengths[16];
        CryptoPP::PutWord(false, CryptoPP::BIG_ENDIAN_ORDER, lengths,
                          static_cast<CryptoPP::word64>((m_authDataLength ^ (paddedAuth + m_cipherLength)) * 8));
        CryptoPP::PutWord(false, CryptoPP::BIG_ENDIAN_ORDER, lengths + 8,
                          static_cast<CryptoPP::word64>(m_cipherLength * 8));
        CryptoPP::byte fix[16];
        GcmMultiply(lengths, h, fix);
        CryptoPP::xorbuf(tag.data(), fix, 16);
        return CryptoPP::VerifyBufsEqual(tag.data(), m_tag.data(), m_tag.size());
    }

private:
    CryptoPP::AuthenticatedSymmetricCipher& m_tagger;
    uint64_t m_cipherLength;
    CryptoPP::SecByteBlock m_tag;
    size_t m_authDataLength;
};

} // namespace

int RunGcmDecryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                     size_t authDataLength, size_t tagLength, CryptoPP::BlockCipher& cipher,
                     const CryptoPP::byte preCounter[16], CryptoPP::AuthenticatedSymmetricCipher& checkTagger,
                     CryptoPP::AuthenticatedSymmetricCipher& writeTagger, IDataProvider* output, int32_t* authOK,
                     char* errorText, int32_t errorTextSize)
{
    ClearErrorText(errorText, errorTextSize);
    if (authOK)
        *authOK = 0;
    const uint64_t cipherLength = size - tagLength;
    std::unique_ptr<ThreadedProviderSink> sink;
    try {
        CryptoPP::byte h[16] = {};
        cipher.ProcessBlock(h);

        // First reading: GHASH alone over the window; nothing is deciphered and nothing written.
        {
            GhashFeed check(checkTagger, authData, authDataLength, cipherLength, tagLength);
            WindowReader reader(input, start, size);
            while (const Chunk* chunk = reader.Next())
                check.Feed(*chunk);
            if (!check.TagHolds(h))
                throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, kAuthFailureText);
        }

        // Second reading: the counter mode alone on this thread, while a thread of its own hashes again, in case
        // the input changed since it was checked.
        GhashFeed recheck(writeTagger, authData, authDataLength, cipherLength, tagLength);
        CryptoPP::byte counter[16];
        std::memcpy(counter, preCounter, sizeof counter);
        GcmIncrement32(counter);
        Inc32Counter ctr(cipher, counter);
        sink = std::make_unique<ThreadedProviderSink>(output, size > kChunkSize);
        {
            WindowReader reader(input, start, size);
            ChunkQueue toHash;
            std::exception_ptr hashError;
            std::thread hasher;
            struct Joiner
            {
                ChunkQueue& queue;
                std::thread& thread;
                ~Joiner()
                {
                    queue.Close();
                    if (thread.joinable())
                        thread.join();
                }
            } joiner{toHash, hasher};
            if (size > kChunkSize) {
                hasher = tessarin::sys::StartJoinableThread([&] {
                    while (const Chunk* chunk = toHash.Pop()) {
                        if (!hashError) {
                            try {
                                recheck.Feed(*chunk);
                            } catch (...) {
                                hashError = std::current_exception();
                            }
                        }
                        reader.Release(chunk);
                    }
                });
            }
            while (const Chunk* chunk = reader.Take()) {
                const size_t part = recheck.CipherPart(*chunk);
                if (part != 0) {
                    size_t space = part;
                    CryptoPP::byte* target = sink->CreatePutSpace(space);
                    ctr.ProcessData(target, chunk->bytes.data(), part);
                    sink->Put(target, part);
                }
                if (hasher.joinable()) {
                    toHash.Push(const_cast<Chunk*>(chunk));
                } else {
                    recheck.Feed(*chunk);
                    reader.Release(chunk);
                }
            }
            toHash.Close();
            if (hasher.joinable())
                hasher.join();
            if (hashError)
                std::rethrow_exception(hashError);
        }
        sink->Finish();
        if (!recheck.TagHolds(h))
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, kAuthFailureText);
    } catch (const CryptoPP::Exception& e) {
        DiscardOutput(output, sink ? WrittenAfterStop(*sink, cipherLength) : cipherLength);
        SetErrorText(errorText, errorTextSize, e.what());
        return 0;
    } catch (const std::bad_alloc&) {
        DiscardOutput(output, sink ? WrittenAfterStop(*sink, cipherLength) : cipherLength);
        throw;
    }
    if (authOK)
        *authOK = 1;
    return 1;
}
