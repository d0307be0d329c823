// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/CipherPipelines.h"

#include "cipher/CipherErrors.h"
#include "data/IDataProvider.h"
#include "platform/sys/IoBlock.h"
#include "platform/sys/Thread.h"

#include <cryptopp/aes.h>
#include <cryptopp/authenc.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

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

[[noreturn]] void ThrowAuthenticationFailure()
{
    throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, kAuthFailureText);
}

/**
 * Leaves no unauthenticated plaintext behind: files and growing blocks become empty, a fixed block is
 * zero-filled; when the provider cannot be emptied, the bytes written are overwritten with zeros.
 */
void DiscardOutput(IDataProvider* output, uint64_t written)
{
    if (!output || output->Clear() || written == 0)
        return;
    tessarin::sys::IoBlock zeros(static_cast<size_t>(std::min(written, kChunkSize)));
    std::memset(zeros.data(), 0, zeros.size());
    for (uint64_t offset = 0; offset < written;) {
        uint64_t moved = 0;
        const uint64_t count = std::min(written - offset, static_cast<uint64_t>(zeros.size()));
        if (!output->Write(offset, count, zeros.data(), &moved) || moved == 0)
            return;
        offset += moved;
    }
}

/** Waits for the sink's writes (if any began) and discards the output: the larger of what was written and size. */
void DiscardAfterFailure(IDataProvider* output, ThreadedProviderSink* sink, uint64_t plainSize)
{
    if (sink) {
        sink->Stop();
        plainSize = std::max(sink->Written(), plainSize);
    }
    DiscardOutput(output, plainSize);
}

/**
 * Reads the window once and hands every chunk to here on this thread and, when aside is given, to aside: on a
 * thread of its own when the window is larger than a chunk, else here after the first.
 */
void ReadWindow(IDataProvider* input, uint64_t start, uint64_t size, const ChunkFeed& here, const ChunkFeed& aside)
{
    WindowReader reader(input, start, size);
    ChunkQueue toAside;
    std::exception_ptr asideError;
    std::thread asideThread;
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
    } joiner{toAside, asideThread};
    if (aside && size > kChunkSize) {
        asideThread = tessarin::sys::StartJoinableThread([&] {
            while (const Chunk* chunk = toAside.Pop()) {
                if (!asideError) {
                    try {
                        aside(*chunk);
                    } catch (...) {
                        asideError = std::current_exception();
                    }
                }
                reader.Release(chunk);
            }
        });
    }
    while (const Chunk* chunk = reader.Take()) {
        here(*chunk);
        if (asideThread.joinable()) {
            toAside.Push(const_cast<Chunk*>(chunk));
        } else {
            if (aside)
                aside(*chunk);
            reader.Release(chunk);
        }
    }
    toAside.Close();
    if (asideThread.joinable())
        asideThread.join();
    if (asideError)
        std::rethrow_exception(asideError);
}

/** One task at a time on a thread of its own: Run hands it over, Wait waits for it and throws what it threw. */
class SideWorker
{
public:
    SideWorker() : m_thread(tessarin::sys::StartJoinableThread([this] { Loop(); })) {}
    ~SideWorker()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    SideWorker(const SideWorker&) = delete;
    SideWorker& operator=(const SideWorker&) = delete;

    void Run(std::function<void()> task)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_task = std::move(task);
            m_busy = true;
        }
        m_changed.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_busy || m_quit; });
            if (!m_busy)
                return;
            const std::function<void()> task = std::move(m_task);
            lock.unlock();
            std::exception_ptr error;
            try {
                task();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_error = error;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_task;
    bool m_busy = false;
    bool m_quit = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

/**
 * Runs length bytes at offset of a counter mode's message (in to out) through keystream; with a side worker, the
 * second half goes through split's second keystream beside it, each keystream set to its half's place first.
 */
void CipherCounterChunk(CryptoPP::SymmetricCipher& keystream, const SplitKeystream* split, SideWorker* side,
                        const CryptoPP::byte* in, CryptoPP::byte* out, size_t length, uint64_t offset)
{
    if (!side) {
        keystream.ProcessData(out, in, length);
        return;
    }
    split->seek(0, offset);
    // Halves on a page boundary: a whole number of blocks for every cipher.
    const size_t half = length / 2 / 4096 * 4096;
    if (half == 0) {
        keystream.ProcessData(out, in, length);
        return;
    }
    side->Run([&] {
        split->seek(1, offset + half);
        split->second.ProcessData(out + half, in + half, length - half);
    });
    try {
        keystream.ProcessData(out, in, half);
    } catch (...) {
        side->Wait();
        throw;
    }
    side->Wait();
}

/** The window through a counter mode into sink, chunk by chunk; split (may be null) as CipherCounterChunk. */
void PumpCounterMode(IDataProvider* input, uint64_t start, uint64_t size, CryptoPP::SymmetricCipher& keystream,
                     const SplitKeystream* split, ThreadedProviderSink& sink)
{
    WindowReader reader(input, start, size);
    std::optional<SideWorker> side;
    if (split && size > kChunkSize)
        side.emplace();
    while (const Chunk* chunk = reader.Next()) {
        size_t space = chunk->length;
        CryptoPP::byte* target = sink.CreatePutSpace(space);
        CipherCounterChunk(keystream, split, side ? &*side : nullptr, chunk->bytes.data(), target, chunk->length,
                           chunk->offset);
        sink.Put(target, chunk->length);
    }
}

} // namespace

void RunCipherPipeline(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output,
                       CipherPadding padding, CryptoPP::StreamTransformation& cipher)
{
    auto* sink = new ThreadedProviderSink(output, size > kChunkSize);
    CryptoPP::StreamTransformationFilter filter(cipher, sink, Scheme(padding));
    PumpWindow(input, start, size, filter);
    filter.MessageEnd();
    sink->Finish();
}

void RunAuthenticatedEncryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                                size_t authDataLength, int32_t tagSize, CipherPadding padding,
                                CryptoPP::AuthenticatedSymmetricCipher& cipher, IDataProvider* output)
{
    auto* sink = new ThreadedProviderSink(output, size > kChunkSize);
    CryptoPP::AuthenticatedEncryptionFilter filter(cipher, sink, false, TagLength(tagSize, cipher),
                                                   CryptoPP::DEFAULT_CHANNEL, Scheme(padding));
    filter.ChannelPut(CryptoPP::AAD_CHANNEL, authData, authData ? authDataLength : 0);
    PumpWindow(input, start, size, filter);
    filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
    sink->Finish();
}

void RunAuthenticatedDecryption(IDataProvider* input, uint64_t start, uint64_t size, const uint8_t* authData,
                                size_t authDataLength, int32_t tagSize, CipherPadding padding,
                                CryptoPP::AuthenticatedSymmetricCipher& checkCipher,
                                CryptoPP::AuthenticatedSymmetricCipher& cipher, IDataProvider* output, int32_t* authOK)
{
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
            ThrowAuthenticationFailure();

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
            ThrowAuthenticationFailure();
    } catch (...) {
        // The filter owns the sink from its construction on (also when that throws).
        DiscardAfterFailure(output, filter ? sink : nullptr, plainSize);
        throw;
    }
    if (authOK)
        *authOK = 1;
}

namespace tessarin::cipher {

size_t CipherPartOf(const Chunk& chunk, uint64_t cipherLength)
{
    return chunk.offset >= cipherLength
               ? 0
               : static_cast<size_t>(std::min<uint64_t>(chunk.length, cipherLength - chunk.offset));
}

void TagCollector::Feed(const Chunk& chunk)
{
    for (size_t i = CipherPartOf(chunk, m_cipherLength); i < chunk.length; ++i) {
        const uint64_t at = chunk.offset + i - m_cipherLength;
        if (at < m_tag.size())
            m_tag[static_cast<size_t>(at)] = chunk.bytes.data()[i];
    }
}

struct WindowFingerprint::State
{
    CryptoPP::AES::Encryption cipher;
    CryptoPP::GCM<CryptoPP::AES>::Encryption ghash;
    CryptoPP::FixedSizeSecBlock<CryptoPP::byte, 16> key;
};

WindowFingerprint::WindowFingerprint() : m_state(std::make_unique<State>())
{
    CryptoPP::OS_GenerateRandomBlock(false, m_state->key.data(), m_state->key.size());
}

WindowFingerprint::~WindowFingerprint() = default;

void WindowFingerprint::Begin()
{
    // GMAC: the bytes go in as additional data, so only GHASH runs over them.
    const CryptoPP::byte iv[12] = {};
    m_state->ghash.SetKeyWithIV(m_state->key.data(), m_state->key.size(), iv, sizeof iv);
}

void WindowFingerprint::Feed(const Chunk& chunk)
{
    m_state->ghash.Update(chunk.bytes.data(), chunk.length);
}

CryptoPP::SecByteBlock WindowFingerprint::End()
{
    CryptoPP::SecByteBlock digest(16);
    m_state->ghash.TruncatedFinal(digest.data(), digest.size());
    return digest;
}

void RunCounterSideBySide(IDataProvider* input, uint64_t start, uint64_t size, CryptoPP::SymmetricCipher& keystream,
                          const SplitKeystream& split, IDataProvider* output)
{
    ThreadedProviderSink sink(output, size > kChunkSize);
    PumpCounterMode(input, start, size, keystream, &split, sink);
    sink.Finish();
}

void RunCounterEncryptionWithTag(IDataProvider* input, uint64_t start, uint64_t size,
                                 CryptoPP::SymmetricCipher& keystream, const ByteFeed& tagFeed,
                                 const std::function<CryptoPP::SecByteBlock()>& tag, IDataProvider* output)
{
    ThreadedProviderSink sink(output, size > kChunkSize, tagFeed);
    PumpCounterMode(input, start, size, keystream, nullptr, sink);
    sink.EndInspection();
    const CryptoPP::SecByteBlock tagBytes = tag();
    sink.Put(tagBytes.data(), tagBytes.size());
    sink.Finish();
}

void RunTwoReadingDecryption(IDataProvider* input, uint64_t start, uint64_t size, uint64_t cipherLength,
                             TwoReadingChecks& checks, CryptoPP::SymmetricCipher& keystream, IDataProvider* output,
                             int32_t* authOK, const SplitKeystream* split)
{
    if (authOK)
        *authOK = 0;
    std::unique_ptr<ThreadedProviderSink> sink;
    try {
        // First reading: the checks alone; nothing is deciphered and nothing written.
        ReadWindow(input, start, size, checks.check, checks.checkAside);
        if (!checks.checkHolds())
            ThrowAuthenticationFailure();

        // Second reading: the counter mode alone on this thread, while the recheck runs beside it, in case the
        // input changed since it was checked.
        sink = std::make_unique<ThreadedProviderSink>(output, size > kChunkSize);
        std::optional<SideWorker> side;
        if (split && cipherLength > kChunkSize)
            side.emplace();
        ReadWindow(
            input, start, size,
            [&](const Chunk& chunk) {
                const size_t part = CipherPartOf(chunk, cipherLength);
                if (part == 0)
                    return;
                size_t space = part;
                CryptoPP::byte* target = sink->CreatePutSpace(space);
                CipherCounterChunk(keystream, split, side ? &*side : nullptr, chunk.bytes.data(), target, part,
                                   chunk.offset);
                sink->Put(target, part);
            },
            checks.recheck);
        sink->Finish();
        if (!checks.recheckHolds())
            ThrowAuthenticationFailure();
    } catch (...) {
        DiscardAfterFailure(output, sink.get(), cipherLength);
        throw;
    }
    if (authOK)
        *authOK = 1;
}

} // namespace tessarin::cipher
