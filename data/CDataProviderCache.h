// SPDX-License-Identifier: GPL-3.0-or-later
// A read window over a provider, filled by IDataProvider::ReadCached, so byte-wise readers ask for whole blocks.
#pragma once

#include "platform/sys/IoBlock.h"

#include <cstdint>

/**
 * One page-aligned block holding a copy of a provider's bytes from some offset on (wiped when freed: every small
 * key file passes through one), and a validity flag. It knows nothing of providers: IDataProvider::ReadCached
 * fills and asks it. One reader, one provider, one pass; a reader turning to another provider calls SetOffset
 * first.
 */
class CDataProviderCache
{
public:
    /** Offset 0, size = capacity, a buffer of capacity bytes (none for 0), invalid. */
    explicit CDataProviderCache(std::uint64_t capacity = 4096);
    CDataProviderCache(const CDataProviderCache&) = delete;
    CDataProviderCache& operator=(const CDataProviderCache&) = delete;

    virtual ~CDataProviderCache();
    /** 1 when valid and [offset, offset + count) lies inside the window. */
    virtual int Contains(std::uint64_t offset, std::uint64_t count);
    /** Moves the window and invalidates it. */
    virtual void SetOffset(std::uint64_t offset);
    /**
     * Sets the window size. Above the capacity the buffer is replaced by one of exactly that size (old
     * bytes lost). Returns 1 when a buffer exists; on a failed allocation 0, with no buffer and size 0.
     */
    virtual int SetSize(std::uint64_t size);
    virtual std::uint64_t GetOffset();
    virtual std::uint64_t GetSize();
    /** The window's first byte (null when no buffer). */
    virtual std::uint8_t* GetBuffer();
    /** When Contains(offset, count): copies those bytes out and returns 1; else 0 and nothing copied. */
    virtual int CopyOut(std::uint64_t offset, std::uint64_t count, void* destination);
    virtual void SetValid(int valid);

    /** Bytes allocated. */
    std::uint64_t GetCapacity() const { return m_capacity; }

private:
    std::uint64_t m_offset = 0;
    std::uint64_t m_size = 0;
    tessarin::sys::IoBlock m_block;
    std::uint64_t m_capacity = 0;
    std::int32_t m_valid = 0;
};
