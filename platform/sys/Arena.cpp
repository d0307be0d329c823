// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/Arena.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tessarin::sys {
namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
} // namespace

Arena::Arena(std::size_t chunkSize) : m_chunkSize(chunkSize < kAlign ? kAlign : chunkSize) {}

Arena::~Arena()
{
    Reset();
}

void* Arena::Allocate(std::size_t size) noexcept
{
    if (size == 0)
        size = 1;
    // Rounds up to a multiple of kAlign: with 16, a size of 20 becomes 32. Near the top of size_t
    // the addition wraps and the result is smaller than size, which the next test catches.
    const std::size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
    if (rounded < size)
        return nullptr;
    // m_used belongs to the last chunk only, so opening a new chunk gives up the space left in the
    // one before.
    if (m_chunks.empty() || m_chunks.back().size - m_used < rounded) {
        const std::size_t chunkSize = rounded > m_chunkSize ? rounded : m_chunkSize;
        // calloc gives zero-filled memory that is aligned for any fundamental type.
        auto* data = static_cast<unsigned char*>(std::calloc(1, chunkSize));
        if (!data)
            return nullptr;
        try {
            m_chunks.push_back({data, chunkSize});
        } catch (const std::bad_alloc&) {
            std::free(data);
            return nullptr;
        }
        // Cleared only after the push succeeded, so a failed allocation leaves the previous chunk
        // usable.
        m_used = 0;
    }
    unsigned char* block = m_chunks.back().data + m_used;
    m_used += rounded;
    m_allocated += rounded;
    return block;
}

void Arena::Reset() noexcept
{
    for (const Chunk& chunk : m_chunks)
        std::free(chunk.data);
    m_chunks.clear();
    m_used = 0;
    m_allocated = 0;
}

} // namespace tessarin::sys
