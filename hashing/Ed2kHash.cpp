// SPDX-License-Identifier: GPL-3.0-or-later
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "hashing/Ed2kHash.h"

#include "data/IDataProvider.h"
#include "hashing/detail/ErrorText.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/md4.h>

#include <algorithm>
#include <vector>

using namespace CryptoPP;
using hashing_detail::ClearErrorText;
using hashing_detail::SetErrorText;

namespace {

constexpr size_t ReadBlockSize = 256 * 1024;

std::string ToUpperHex(const byte* digest, size_t length)
{
    std::string hex;
    StringSource(digest, length, true, new HexEncoder(new StringSink(hex), true, 0, "", ""));
    return hex;
}

// Feeds bytes [offset, offset + length) of data to md4; every byte must come.
void HashChunk(IDataProvider* data, uint64_t offset, uint64_t length, Weak::MD4& md4, std::vector<byte>& buffer)
{
    while (length > 0) {
        const uint64_t want = std::min<uint64_t>(length, buffer.size());
        uint64_t got = 0;
        if (data->Read(offset, want, buffer.data(), &got) == 0 || got == 0) {
            throw Exception(Exception::IO_ERROR, "Ed2kHash Error getting data");
        }
        got = std::min(got, want);
        md4.Update(buffer.data(), static_cast<size_t>(got));
        offset += got;
        length -= got;
    }
}

} // namespace

std::string ComputeHash_Ed2k(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    ClearErrorText(errorText, errorTextSize);
    try {
        Weak::MD4 chunkHash;
        byte digest[Weak::MD4::DIGESTSIZE];
        if (size == 0) {
            // No chunk at all: the value is the MD4 of the empty message, not of an unset digest.
            chunkHash.Final(digest);
            return ToUpperHex(digest, sizeof(digest));
        }
        if (data == nullptr) {
            throw Exception(Exception::IO_ERROR, "Ed2kHash Error getting data");
        }
        const uint64_t count = size / Ed2kChunkSize + (size % Ed2kChunkSize != 0 ? 1 : 0);
        std::vector<byte> buffer(static_cast<size_t>(std::min<uint64_t>(ReadBlockSize, size)));
        // The chunk digests go straight into the outer MD4: the same value as hashing them laid end to end.
        Weak::MD4 outerHash;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t length = (i + 1 < count) ? Ed2kChunkSize : size - (count - 1) * Ed2kChunkSize;
            chunkHash.Restart();
            HashChunk(data, start + i * Ed2kChunkSize, length, chunkHash, buffer);
            chunkHash.Final(digest);
            outerHash.Update(digest, sizeof(digest));
        }
        if (count > 1) {
            outerHash.Final(digest);
        }
        return ToUpperHex(digest, sizeof(digest));
    } catch (const Exception& e) {
        SetErrorText(errorText, errorTextSize, e.what());
        return {};
    }
}

std::string HashBufferHex(const uint8_t* data, uint32_t length, HashTransformation& hash, char* errorText,
                          int errorTextSize)
{
    ClearErrorText(errorText, errorTextSize);
    try {
        std::string hex;
        StringSource(data, length, true, new HashFilter(hash, new HexEncoder(new StringSink(hex), true, 0, "", "")));
        return hex;
    } catch (const Exception& e) {
        SetErrorText(errorText, errorTextSize, e.what());
        return {};
    }
}

std::string Md4BufferHex(const uint8_t* data, uint32_t length, char* errorText, int errorTextSize)
{
    ClearErrorText(errorText, errorTextSize);
    try {
        Weak::MD4 md4;
        return HashBufferHex(data, length, md4, errorText, errorTextSize);
    } catch (const Exception& e) {
        SetErrorText(errorText, errorTextSize, e.what());
        return {};
    }
}
