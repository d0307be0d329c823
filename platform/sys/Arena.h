// SPDX-License-Identifier: GPL-3.0-or-later
// A private heap: zero-filled blocks carved from large chunks and released all at once.
#pragma once

#include <cstddef>
#include <vector>

namespace tessarin::sys {

class Arena
{
public:
    /** chunkSize: bytes requested from the system at a time (larger blocks get a chunk of their own). */
    explicit Arena(std::size_t chunkSize = 64 * 1024);
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    /**
     * A zero-filled block of size bytes aligned for any fundamental type, valid until Reset or destruction;
     * nullptr when the system has no memory (never throws). Not thread-safe.
     */
    void* Allocate(std::size_t size) noexcept;
    /** Releases every block at once. */
    void Reset() noexcept;
    /** Bytes handed out since construction or the last Reset. */
    std::size_t BytesAllocated() const { return m_allocated; }

private:
    struct Chunk
    {
        unsigned char* data;
        std::size_t size;
    };
    std::vector<Chunk> m_chunks;
    std::size_t m_chunkSize;
    std::size_t m_used = 0; // bytes used in the last chunk
    std::size_t m_allocated = 0;
};

} // namespace tessarin::sys
