// SPDX-License-Identifier: GPL-3.0-or-later
// Streams a data-provider window in large blocks: shared by the CRC engine and the other value-only hashes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/IDataProvider.h"

/** Bytes asked of the provider per read: few system calls, and the block still sits in the L2 cache when hashed. */
inline constexpr uint64_t ProviderWindowBlockSize = uint64_t{1} << 18;

/**
 * Reads [start, start + size) of the provider at explicit offsets (its position is never moved) and hands
 * every block to sink(const uint8_t* data, size_t length) in order. Returns true when the whole window was
 * delivered; false when the provider is null, the window wraps past 2^64, a read fails, or a read delivers
 * nothing before the end of the window (data shorter than the window). An empty window reads nothing.
 */
template <class Sink>
bool ReadProviderWindow(IDataProvider* provider, uint64_t start, uint64_t size, Sink&& sink)
{
    if (size == 0)
        return true;
    if (provider == nullptr || start + size < start)
        return false;
    const uint64_t blockSize = std::min(size, ProviderWindowBlockSize);
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(blockSize));
    uint64_t offset = start;
    uint64_t left = size;
    while (left > 0) {
        const uint64_t want = std::min(left, blockSize);
        uint64_t got = 0;
        if (!provider->Read(offset, want, block.get(), &got) || got == 0 || got > want)
            return false;
        sink(static_cast<const uint8_t*>(block.get()), static_cast<size_t>(got));
        offset += got;
        left -= got;
    }
    return true;
}
