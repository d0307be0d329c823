// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/CipherPipelines.h"

#include "cipher/CipherErrors.h"
#include "data/IDataProvider.h"
#include "data/IDataProviderSink.h"

#include <cryptopp/authenc.h>
#include <cryptopp/filters.h>
#include <cryptopp/secblock.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

using namespace tessarin::cipher;

namespace {

// Large reads keep the cost of the provider calls far below the cipher's; 1 MiB measured best for files in
// the page cache, and memory stays constant whatever the window's size.
constexpr uint64_t kChunkSize = 1u << 20;

/**
 * Feeds the window to target in chunks, never for in-place work: Crypto++ 8.7's ARIA (SIMD path) gives wrong
 * CTR and CFB output when a chunk is transformed in place. A window that the input cannot deliver in full (a read
 * error, or an input that ended early) fails at the offset it reached, so a cut input never passes for a whole one.
 */
void PumpWindow(IDataProvider* input, uint64_t start, uint64_t size, CryptoPP::BufferedTransformation& target)
{
    if (size == 0)
        return;
    if (!input)
        throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, kReadErrorText + std::to_string(start));
    CryptoPP::SecByteBlock buffer(static_cast<size_t>(std::min(size, kChunkSize)));
    uint64_t offset = start;
    uint64_t remaining = size;
    while (remaining != 0) {
        const uint64_t count = std::min(remaining, static_cast<uint64_t>(buffer.size()));
        uint64_t read = 0;
        const int ok = input->Read(offset, count, buffer.data(), &read);
        read = std::min(read, count);
        if (!ok || read == 0)
            throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, kReadErrorText + std::to_string(offset));
        target.ChannelPut(CryptoPP::DEFAULT_CHANNEL, buffer.data(), static_cast<size_t>(read));
        offset += read;
        remaining -= read;
    }
}

/**
 * The sink offers the filters a put space as large as the chunk they transform, so each chunk is encrypted
 * straight into it and written with one call; without it the filters hand the sink 4 KiB pieces.
 */
class ChunkSink final : public IDataProviderSink
{
public:
    using IDataProviderSink::IDataProviderSink;

    CryptoPP::byte* CreatePutSpace(size_t& size) override
    {
        const size_t wanted = std::clamp<size_t>(size, kMinPutSpace, kChunkSize);
        if (m_space.size() < wanted)
            m_space.New(wanted);
        size = m_space.size();
        return m_space.data();
    }

private:
    static constexpr size_t kMinPutSpace = 64 * 1024;
    CryptoPP::SecByteBlock m_space;
};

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

} // namespace

int RunCipherPipeline(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, CipherPadding padding,
                      CryptoPP::StreamTransformation& cipher, char* errorText, int32_t errorTextSize)
{
    ClearErrorText(errorText, errorTextSize);
    try {
        CryptoPP::StreamTransformationFilter filter(cipher, new ChunkSink(output), Scheme(padding));
        PumpWindow(input, start, size, filter);
        filter.MessageEnd();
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
        CryptoPP::AuthenticatedEncryptionFilter filter(cipher, new ChunkSink(output), false, TagLength(tagSize, cipher),
                                                       CryptoPP::DEFAULT_CHANNEL, Scheme(padding));
        filter.ChannelPut(CryptoPP::AAD_CHANNEL, authData, authData ? authDataLength : 0);
        PumpWindow(input, start, size, filter);
        filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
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
    ChunkSink* sink = nullptr;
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
        sink = new ChunkSink(output);
        filter = std::make_unique<CryptoPP::AuthenticatedDecryptionFilter>(
            cipher, sink, CryptoPP::AuthenticatedDecryptionFilter::MAC_AT_END, TagLength(tagSize, cipher),
            Scheme(padding));
        filter->ChannelPut(CryptoPP::AAD_CHANNEL, authData, authData ? authDataLength : 0);
        PumpWindow(input, start, size, *filter);
        filter->ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
        if (!filter->GetLastResult())
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, kAuthFailureText);
    } catch (const CryptoPP::Exception& e) {
        // The filter owns the sink from its construction on (also when that throws).
        DiscardOutput(output, filter ? std::max(sink->GetWriteOffset(), plainSize) : plainSize);
        SetErrorText(errorText, errorTextSize, e.what());
        return 0;
    } catch (const std::bad_alloc&) {
        DiscardOutput(output, filter ? std::max(sink->GetWriteOffset(), plainSize) : plainSize);
        throw;
    }
    if (authOK)
        *authOK = 1;
    return 1;
}
