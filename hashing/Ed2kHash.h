// SPDX-License-Identifier: GPL-3.0-or-later
// The eD2k file hash: MD4 of each 9,728,000-byte chunk, then MD4 of the chunk digests.
#pragma once

#include <cstdint>
#include <string>

class IDataProvider;
namespace CryptoPP {
class HashTransformation;
}

/** Bytes per eD2k chunk. */
inline constexpr uint64_t Ed2kChunkSize = 9728000;

/**
 * The eD2k hash of the window [start, start + size) of data as 32 upper-case hex digits (HashEntryFn). One
 * chunk (up to 9,728,000 bytes, a full chunk included) gives its plain MD4; more give the MD4 of the chunk
 * digests; an empty window gives the MD4 of the empty message. The provider is read at explicit offsets and
 * must be open. A failed or empty read inside the window gives an empty result and "Ed2kHash Error getting
 * data" in errorText (cleared on entry, may be null).
 */
std::string ComputeHash_Ed2k(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);

/** The upper-case hex digest of a memory block under hash, or empty with the library's text in errorText. */
std::string HashBufferHex(const uint8_t* data, uint32_t length, CryptoPP::HashTransformation& hash, char* errorText,
                          int errorTextSize);

/** HashBufferHex with a fresh MD4. */
std::string Md4BufferHex(const uint8_t* data, uint32_t length, char* errorText, int errorTextSize);
