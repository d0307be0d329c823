// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of a provider window: every engine that streams a window reads it through this class, so
// "a window that cannot be delivered in full is a failure" is decided in one place.
#pragma once

#include "data/IDataProvider.h"
#include "platform/sys/IoBlock.h"

#include <algorithm>
#include <cstdint>

class CDataProviderCache;

/**
 * Reads [start, start + size) of a provider front to back at explicit offsets (the provider's position is
 * never moved). A window running past 2^64 ends there. A read that fails, or that delivers nothing before the
 * window's end (a file shorter than the window, or one that shrank), is a failure, the first byte included:
 * the bytes that did arrive are handed on first, then every later Read reports the failure. A null provider
 * fails at once unless the window is empty.
 */
class ProviderWindowReader
{
public:
    /** cache (may be null): pieces smaller than its capacity are read through it. */
    ProviderWindowReader(IDataProvider* provider, std::uint64_t start, std::uint64_t size,
                         CDataProviderCache* cache = nullptr);

    /**
     * Reads the next min(count, Remaining()) bytes into destination; delivered receives the bytes that arrived
     * (0 at the window's end). Returns false on a failure (see the class), with delivered 0.
     */
    bool Read(void* destination, std::uint64_t count, std::uint64_t* delivered);

    /** Reads exactly count bytes (count ≤ Remaining()); false when they cannot all be delivered. */
    bool ReadExactly(void* destination, std::uint64_t count);

    /** The offset of the next byte: after a failure, where the window stopped. */
    std::uint64_t Position() const { return m_position; }
    std::uint64_t Remaining() const { return m_end - m_position; }
    bool Failed() const { return m_failed; }

private:
    IDataProvider* m_provider;
    CDataProviderCache* m_cache;
    std::uint64_t m_position;
    std::uint64_t m_end;
    bool m_failed = false;
};

/** The block size that ForEachWindowBlock asks for when the window is larger. */
inline constexpr std::uint64_t kWindowBlockSize = std::uint64_t{1} << 18;

/**
 * Reads the whole window in blocks of up to blockSize bytes and hands each to
 * sink(const std::uint8_t* data, size_t length) in order. True when the whole window was delivered. What the
 * provider or the sink throws, and a failed allocation, go on to the caller: the entry function's guard
 * (GuardOperation) turns them into its failure.
 */
template <class Sink>
bool ForEachWindowBlock(IDataProvider* provider, std::uint64_t start, std::uint64_t size, Sink&& sink,
                        std::uint64_t blockSize = kWindowBlockSize)
{
    ProviderWindowReader reader(provider, start, size);
    if (reader.Remaining() == 0)
        return !reader.Failed();
    const std::uint64_t bytes = std::min(reader.Remaining(), blockSize);
    tessarin::sys::IoBlock block(static_cast<size_t>(bytes));
    std::uint64_t got = 0;
    while (reader.Read(block.data(), bytes, &got)) {
        if (got == 0)
            return true;
        sink(static_cast<const std::uint8_t*>(block.data()), static_cast<size_t>(got));
    }
    return false;
}
