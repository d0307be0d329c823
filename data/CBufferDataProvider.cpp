// SPDX-License-Identifier: GPL-3.0-or-later
// A caller's memory block as a provider.
#include "data/CBufferDataProvider.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

void Report(std::uint64_t* out, std::uint64_t value)
{
    if (out) {
        *out = value;
    }
}

} // namespace

// Only the open flag is lowered; the block belongs to the caller and is not freed.
CBufferDataProvider::~CBufferDataProvider()
{
    SetOpenFlag(0);
}

int CBufferDataProvider::Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read)
{
    if (RefuseCanceledRead(read)) {
        return 0;
    }
    // Zeroed first, so the early returns below report no bytes.
    Report(read, 0);
    // This also keeps m_size - offset below from wrapping. An offset equal to the size is refused
    // even when count is 0.
    if (!m_open || !m_block || offset >= m_size) {
        return 0;
    }
    if (count == 0) {
        return 1;
    }
    // Clipping by subtraction avoids overflow in offset + count. With size 100, offset 90 and
    // count 20, n is 10: ten bytes are copied and reported, and the result is 0.
    const std::uint64_t n = std::min(count, m_size - offset);
    std::memcpy(destination, m_block + offset, static_cast<size_t>(n));
    Report(read, n);
    return n == count ? 1 : 0;
}

int CBufferDataProvider::Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written)
{
    if (!m_open || !m_writable) {
        return 0;
    }
    Report(written, 0);
    if (!m_block) {
        return 0;
    }
    if (count == 0) {
        return 1;
    }
    if (offset >= m_size) {
        return 0;
    }
    const std::uint64_t n = std::min(count, m_size - offset);
    // Null data asks for zeros. Otherwise memmove is needed, as the source may overlap the target
    // inside the same block.
    if (data) {
        std::memmove(m_block + offset, data, static_cast<size_t>(n));
    } else {
        std::memset(m_block + offset, 0, static_cast<size_t>(n));
    }
    Report(written, n);
    return n == count ? 1 : 0;
}

int CBufferDataProvider::Open()
{
    m_position = 0;
    if (!m_block) {
        return 0;
    }
    SetOpenFlag(1);
    return 1;
}

int CBufferDataProvider::Close()
{
    SetOpenFlag(0);
    return 1;
}

int CBufferDataProvider::Clear()
{
    return ZeroBuffer();
}

// Text longer than capacity is cut by snprintf, still terminated, and the result is still 1.
int CBufferDataProvider::DescribeAs(const char* kind, char* buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0) {
        return 0;
    }
    if (m_baseAddress != 0) {
        std::snprintf(buffer, capacity,
                      "%s at 0x%016" PRIXPTR " (seen at BaseAddress 0x%" PRIX64 "), with size %" PRIu64, kind,
                      reinterpret_cast<std::uintptr_t>(m_block), m_baseAddress, m_size);
    } else {
        std::snprintf(buffer, capacity, "%s at 0x%016" PRIXPTR ", with size %" PRIu64, kind,
                      reinterpret_cast<std::uintptr_t>(m_block), m_size);
    }
    return 1;
}

int CBufferDataProvider::GetDescription(char* buffer, std::size_t capacity)
{
    return DescribeAs("Buffer", buffer, capacity);
}

int CBufferDataProvider::SetBuffer(const void* block, std::uint64_t size)
{
    // Closing first means an open provider never changes its block; Open must be called again and
    // restarts the position at 0.
    if (m_open) {
        Close();
    }
    // The block stays the caller's; writes through a writable provider change it in place.
    m_block = static_cast<std::uint8_t*>(const_cast<void*>(block));
    // A null block forces size 0, whatever the caller passed.
    m_size = block ? size : 0;
    return 1;
}

std::uint8_t* CBufferDataProvider::GetBuffer()
{
    return m_block;
}

int CBufferDataProvider::Fill(std::uint64_t offset, std::uint64_t count, std::uint8_t value)
{
    if (!m_block || m_size == 0 || offset >= m_size) {
        return 0;
    }
    // Clipped as in Write, but a short fill still returns 1: size 100, offset 90 and count 20 set
    // ten bytes.
    const std::uint64_t n = std::min(count, m_size - offset);
    std::memset(m_block + offset, value, static_cast<size_t>(n));
    return 1;
}

void CBufferDataProvider::SetBaseAddress(std::uint64_t address)
{
    // Changes only what is reported and described; offsets still count from the start of the
    // block.
    m_baseAddress = address;
}

int CBufferDataProvider::ZeroBuffer()
{
    if (!m_block) {
        return 0;
    }
    // A block of size 0 has nothing to clear and counts as success.
    if (m_size > 0) {
        std::memset(m_block, 0, static_cast<size_t>(m_size));
    }
    return 1;
}
