// SPDX-License-Identifier: GPL-3.0-or-later
// A growing heap block as a provider.
#include "data/CExpandableBufferDataProvider.h"

#include <cryptopp/misc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint64_t kPage = 4096;
// No machine we run on can hold more; refusing early keeps absurd sizes away from the allocator.
constexpr std::uint64_t kMaxBlock = std::uint64_t(1) << 40;

void Report(std::uint64_t* out, std::uint64_t value)
{
    if (out) {
        *out = value;
    }
}

} // namespace

CExpandableBufferDataProvider::~CExpandableBufferDataProvider()
{
    FreeBlock();
}

void CExpandableBufferDataProvider::FreeBlock()
{
    // The block may hold decrypted data or a generated key: nothing of it stays in freed memory.
    if (m_block) {
        CryptoPP::SecureWipeBuffer(m_block, static_cast<size_t>(m_capacity));
    }
    std::free(m_block);
    m_block = nullptr;
    m_size = 0;
    m_capacity = 0;
}

int CExpandableBufferDataProvider::Close()
{
    // Size and capacity go with the data, so nothing can reach a freed block.
    FreeBlock();
    SetOpenFlag(0);
    return 1;
}

int CExpandableBufferDataProvider::Reserve(std::uint64_t capacity)
{
    if (capacity <= m_capacity) {
        return 1;
    }
    if (capacity > kMaxBlock) {
        return 0;
    }
    // Not realloc: the old block is wiped before it goes back to the heap.
    auto* grown = static_cast<std::uint8_t*>(std::calloc(static_cast<size_t>(capacity), 1));
    if (!grown) {
        return 0;
    }
    if (m_block) {
        std::memcpy(grown, m_block, static_cast<size_t>(m_size));
        CryptoPP::SecureWipeBuffer(m_block, static_cast<size_t>(m_capacity));
        std::free(m_block);
    }
    m_block = grown;
    m_capacity = capacity;
    return 1;
}

int CExpandableBufferDataProvider::SetBufferCopyWithCapacity(const void* data, std::uint64_t size,
                                                             std::uint64_t capacity)
{
    if (m_open) {
        Close();
    }
    FreeBlock();
    const std::uint64_t bytes = std::max(capacity, size);
    if (bytes > kMaxBlock) {
        return 0;
    }
    // calloc keeps the bytes past the data at zero, and a capacity of 0 still gives a block.
    m_block = static_cast<std::uint8_t*>(std::calloc(bytes ? static_cast<size_t>(bytes) : 1, 1));
    if (!m_block) {
        return 0;
    }
    if (data && size > 0) {
        std::memcpy(m_block, data, static_cast<size_t>(size));
    }
    m_size = size;
    m_capacity = bytes;
    return 1;
}

int CExpandableBufferDataProvider::Reset(std::uint64_t capacity)
{
    return SetBufferCopyWithCapacity(nullptr, 0, capacity);
}

int CExpandableBufferDataProvider::SetBufferCopy(const void* data, std::uint64_t size)
{
    const std::uint64_t doubled = size > UINT64_MAX / 2 ? UINT64_MAX : 2 * size;
    return SetBufferCopyWithCapacity(data, size, std::max(doubled, kPage));
}

int CExpandableBufferDataProvider::SetBuffer(const void* block, std::uint64_t size)
{
    return SetBufferCopy(block, size);
}

int CExpandableBufferDataProvider::Write(std::uint64_t offset, std::uint64_t count, const void* data,
                                         std::uint64_t* written)
{
    if (!m_writable) {
        return 0;
    }
    Report(written, 0);
    if (!m_open || !m_block) {
        return 0;
    }
    if (count == 0) {
        return 1;
    }
    if (offset > UINT64_MAX - count) {
        return 0;
    }
    const std::uint64_t end = offset + count;
    if (end > m_capacity) {
        // One page beyond the write's start, twice its length in whole pages, and a page of slack, so a run
        // of small writes reallocates about once per page or two.
        const std::uint64_t grown = (offset + kPage - offset % kPage) + (2 * count) / kPage * kPage + kPage;
        if (grown < end || !Reserve(grown)) {
            return 0;
        }
    }
    if (offset > m_size) {
        // A gap after the data reads as zeros, not as what an earlier, longer content left there.
        std::memset(m_block + m_size, 0, static_cast<size_t>(offset - m_size));
    }
    if (data) {
        std::memmove(m_block + offset, data, static_cast<size_t>(count));
    } else {
        std::memset(m_block + offset, 0, static_cast<size_t>(count));
    }
    if (end > m_size) {
        m_size = end;
    }
    Report(written, count);
    return 1;
}

int CExpandableBufferDataProvider::SetSize(std::uint64_t size)
{
    if (size >= m_capacity && !Reserve(size)) {
        return 0;
    }
    if (size > m_size) {
        // Bytes that become data read as zeros, not as what an earlier, longer content left there.
        std::memset(m_block + m_size, 0, static_cast<size_t>(size - m_size));
    } else if (m_block) {
        // What is cut off is wiped, not left behind in the block.
        CryptoPP::SecureWipeBuffer(m_block + size, static_cast<size_t>(m_size - size));
    }
    m_size = size;
    if (m_position > size) {
        m_position = size;
    }
    return 1;
}

int CExpandableBufferDataProvider::Clear()
{
    return SetSize(0);
}

int CExpandableBufferDataProvider::GetDescription(char* buffer, std::size_t capacity)
{
    return DescribeAs("Expandable buffer", buffer, capacity);
}
