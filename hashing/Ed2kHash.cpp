// SPDX-License-Identifier: GPL-3.0-or-later
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "hashing/Ed2kHash.h"

#include "data/EngineErrors.h"
#include "data/IDataProvider.h"
#include "data/ProviderWindowReader.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/md4.h>

#include <algorithm>

using namespace CryptoPP;
using tessarin::engine::GuardOperation;

namespace {

// A chunk is not a multiple of this: 37 full blocks make 9,699,328 bytes, so the first chunk ends
// 28,672 bytes into the 38th. The callback must therefore split blocks.
constexpr size_t ReadBlockSize = 256 * 1024;

// Pumps everything within the constructor, so hex is complete on the next line. The source owns
// the encoder and sink passed with new. 16 bytes give 32 digits, without separators.
std::string ToUpperHex(const byte* digest, size_t length)
{
    std::string hex;
    StringSource(digest, length, true, new HexEncoder(new StringSink(hex), true, 0, "", ""));
    return hex;
}

} // namespace

std::string ComputeHash_Ed2k(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        Weak::MD4 chunkHash;
        Weak::MD4 outerHash;
        byte digest[Weak::MD4::DIGESTSIZE];
        // Rounds up without adding to size, which could overflow: 9,728,000 gives 1, 9,728,001
        // gives 2, and 0 gives 0.
        const uint64_t count = size / Ed2kChunkSize + (size % Ed2kChunkSize != 0 ? 1 : 0);
        // Each chunk's digest goes straight into the outer MD4 once the chunk is full: the same value as
        // hashing the digests laid end to end.
        uint64_t inChunk = 0;
        const bool complete = ForEachWindowBlock(
            data, start, size,
            [&](const uint8_t* bytes, size_t length) {
                while (length > 0) {
                    // inChunk is below the chunk size here, so n is at least 1 and the loop
                    // advances. n never exceeds length, so the cast loses nothing.
                    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, Ed2kChunkSize - inChunk));
                    chunkHash.Update(bytes, n);
                    bytes += n;
                    length -= n;
                    inChunk += n;
                    if (inChunk == Ed2kChunkSize) {
                        // Final also restarts chunkHash for the next chunk. digest keeps this
                        // value, which is the result when the window is exactly one full chunk.
                        chunkHash.Final(digest);
                        outerHash.Update(digest, sizeof(digest));
                        inChunk = 0;
                    }
                }
            },
            ReadBlockSize);
        if (!complete) {
            throw Exception(Exception::IO_ERROR, "Ed2kHash Error getting data");
        }
        // No chunk at all: the MD4 of the empty message. One chunk: its own digest, not the outer one.
        if (inChunk > 0 || count == 0) {
            chunkHash.Final(digest);
            outerHash.Update(digest, sizeof(digest));
        }
        // With 9,728,001 bytes, outerHash has by now taken two digests, and its own digest
        // replaces the last chunk's.
        if (count > 1) {
            outerHash.Final(digest);
        }
        return ToUpperHex(digest, sizeof(digest));
    });
}

std::string HashBufferHex(const uint8_t* data, uint32_t length, HashTransformation& hash, char* errorText,
                          int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        std::string hex;
        // The filter only refers to hash, which stays the caller's.
        StringSource(data, length, true, new HashFilter(hash, new HexEncoder(new StringSink(hex), true, 0, "", "")));
        return hex;
    });
}

std::string Md4BufferHex(const uint8_t* data, uint32_t length, char* errorText, int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        Weak::MD4 md4;
        return HashBufferHex(data, length, md4, errorText, errorTextSize);
    });
}
