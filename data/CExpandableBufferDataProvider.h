// SPDX-License-Identifier: GPL-3.0-or-later
// A heap block that the provider owns and grows with every write beyond its capacity.
#pragma once

#include "data/CBufferDataProvider.h"

/**
 * Owns its block from Reset / SetBuffer / SetBufferCopy / SetBufferCopyWithCapacity / Reserve until Close
 * or destruction. It may hold decrypted data or generated keys: a block is wiped before it is freed or
 * replaced by a larger one, and bytes cut off by SetSize are wiped. Calling order for an output: Reset(4096),
 * SetWritable(1), Open, hand to the engine, read GetBuffer and GetSize, Release.
 */
class CExpandableBufferDataProvider : public CBufferDataProvider
{
public:
    CExpandableBufferDataProvider() = default;
    ~CExpandableBufferDataProvider() override;

    /** Frees the block; the provider is left empty (no block, size 0, capacity 0) and closed. */
    int Close() override;
    std::uint32_t GetClassCode() override { return 4; }
    /** Grows the capacity when needed (new bytes zero); a position beyond the new size becomes the size. */
    int SetSize(std::uint64_t size) override;
    /** SetSize(0). */
    int Clear() override;
    /** "Expandable buffer at 0x…, with size N" (with the base-address clause when set). */
    int GetDescription(char* buffer, std::size_t capacity) override;
    /** SetBufferCopy: the block is copied, not shown. */
    int SetBuffer(const void* block, std::uint64_t size) override;
    /** Writes count bytes (zeros for null data), growing the block when needed; fails only when memory does. */
    int Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written) override;

    /** An empty block of that capacity. */
    virtual int Reset(std::uint64_t capacity);
    /** A copy of size bytes with capacity max(2 × size, 4096). */
    virtual int SetBufferCopy(const void* data, std::uint64_t size);
    /**
     * Closes when open, frees any block, allocates max(capacity, size) bytes and copies size bytes (zeros for
     * null data). 0 on a failed allocation, leaving no block.
     */
    virtual int SetBufferCopyWithCapacity(const void* data, std::uint64_t size, std::uint64_t capacity);
    /** Grows to capacity (new bytes zero); never shrinks; 0 and the old block kept when memory fails. */
    virtual int Reserve(std::uint64_t capacity);

    std::uint64_t GetCapacity() const { return m_capacity; }

private:
    void FreeBlock();

    std::uint64_t m_capacity = 0;
};
