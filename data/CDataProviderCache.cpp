// SPDX-License-Identifier: GPL-3.0-or-later
// Read window over a provider.
#include "data/CDataProviderCache.h"

#include <cstring>
#include <new>

namespace {

// No machine we run on can hold more; refusing early keeps absurd sizes away from the allocator.
constexpr std::uint64_t kMaxBlock = std::uint64_t(1) << 40;

// An empty block when size is 0, absurd, or more than there is memory for.
tessarin::sys::IoBlock Allocate(std::uint64_t size)
{
    if (size == 0 || size > kMaxBlock) {
        return {};
    }
    try {
        return tessarin::sys::IoBlock(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace

CDataProviderCache::CDataProviderCache(std::uint64_t capacity)
    : m_size(capacity), m_block(Allocate(capacity)), m_capacity(capacity)
{
    if (m_block.empty()) {
        m_size = 0;
        m_capacity = 0;
    }
}

CDataProviderCache::~CDataProviderCache() = default;

int CDataProviderCache::Contains(std::uint64_t offset, std::uint64_t count)
{
    if (!m_valid || offset < m_offset) {
        return 0;
    }
    // Compare without overflow: offset + count ≤ window offset + size.
    const std::uint64_t inside = offset - m_offset;
    return (inside <= m_size && count <= m_size - inside) ? 1 : 0;
}

void CDataProviderCache::SetOffset(std::uint64_t offset)
{
    m_offset = offset;
    m_valid = 0;
}

int CDataProviderCache::SetSize(std::uint64_t size)
{
    if (size > m_capacity) {
        m_block = tessarin::sys::IoBlock(); // the old block goes first, as the new one may need its memory
        m_block = Allocate(size);
        m_valid = 0;
        if (m_block.empty()) {
            m_capacity = 0;
            m_size = 0;
            return 0;
        }
        m_capacity = size;
    }
    m_size = size;
    return m_block.empty() ? 0 : 1;
}

std::uint64_t CDataProviderCache::GetOffset()
{
    return m_offset;
}

std::uint64_t CDataProviderCache::GetSize()
{
    return m_size;
}

std::uint8_t* CDataProviderCache::GetBuffer()
{
    return m_block.data();
}

int CDataProviderCache::CopyOut(std::uint64_t offset, std::uint64_t count, void* destination)
{
    if (!Contains(offset, count)) {
        return 0;
    }
    if (count > 0) {
        std::memcpy(destination, m_block.data() + (offset - m_offset), static_cast<size_t>(count));
    }
    return 1;
}

void CDataProviderCache::SetValid(int valid)
{
    m_valid = valid ? 1 : 0;
}
