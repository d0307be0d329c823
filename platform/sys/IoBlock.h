// SPDX-License-Identifier: GPL-3.0-or-later
// The one way to get a block for reading or writing files. The kernel copies page cache into a block that
// starts on a page boundary several times faster than into one the allocator placed a few bytes past it (seen
// on AMD processors: 16 bytes past a page made pread five times slower), so every block starts on a page.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessarin::sys {

/** The boundary every block starts on: the system's page size. */
std::size_t IoBlockAlignment();

/**
 * Tests only: observer is called with the bytes of each block just before they are freed (after the wipe), on
 * the thread that frees it, so a test can see what a freed block still held; null (as at the start) for none.
 * The observer must be safe to call from any thread.
 */
using IoBlockFreeObserver = void (*)(const std::uint8_t* data, std::size_t size);
void SetIoBlockFreeObserver(IoBlockFreeObserver observer);

/** A page-aligned block of bytes, not initialised, freed by its one owner. */
class IoBlock
{
public:
    IoBlock() = default;
    /**
     * size bytes (rounded up to whole pages behind the scenes), overwritten with zeros before they are freed:
     * any file read or written may be a key or a plain text, and the wipe costs nothing next to the I/O that
     * filled the block. wipe false only for a block whose owner knows it carries neither. Throws
     * std::bad_alloc when there is no memory.
     */
    explicit IoBlock(std::size_t size, bool wipe = true);
    ~IoBlock();
    IoBlock(IoBlock&& other) noexcept;
    IoBlock& operator=(IoBlock&& other) noexcept;
    IoBlock(const IoBlock&) = delete;
    IoBlock& operator=(const IoBlock&) = delete;

    std::uint8_t* data() { return m_data; }
    const std::uint8_t* data() const { return m_data; }
    char* chars() { return reinterpret_cast<char*>(m_data); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    void Release() noexcept;

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_wipe = false;
};

} // namespace tessarin::sys
