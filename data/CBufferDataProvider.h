// SPDX-License-Identifier: GPL-3.0-or-later
// A caller's memory block seen as a provider of fixed size.
#pragma once

#include "data/IDataProvider.h"

/**
 * Shows a block that the caller owns and keeps alive (never freed here). Reads and writes that run past
 * the end copy what fits, report it and return 0; the block never grows.
 * Calling order: SetBuffer, (SetWritable), Open, use, Release.
 */
class CBufferDataProvider : public IDataProvider
{
public:
    CBufferDataProvider() = default;

    /** Copies min(count, size − offset); 1 only when all count bytes were copied. Closed or no block: 0. */
    int Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read) override;
    ~CBufferDataProvider() override;
    /** Position 0; 0 without a block. */
    int Open() override;
    int Close() override;
    std::uint32_t GetKindCode() override { return 2; }
    std::uint32_t GetClassCode() override { return 3; }
    std::uint64_t GetBaseAddress() override { return m_baseAddress; }
    std::uint64_t GetSize() override { return m_size; }
    /** ZeroBuffer. */
    int Clear() override;
    /** "Buffer at 0x…, with size N", with "(seen at BaseAddress 0x…)" when a base address is set. */
    int GetDescription(char* buffer, std::size_t capacity) override;

    /** In place, never grows: min(count, size − offset) bytes; 1 only when all were written. */
    int Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written) override;

    /** Closes when open, then shows block (size bytes); the provider stays closed. */
    virtual int SetBuffer(const void* block, std::uint64_t size);
    virtual std::uint8_t* GetBuffer();
    /** Sets min(count, size − offset) bytes from offset to value; 0 when offset is beyond the last offset. */
    virtual int Fill(std::uint64_t offset, std::uint64_t count, std::uint8_t value);
    virtual void SetBaseAddress(std::uint64_t address);
    /** Zero-fills the size bytes; 0 without a block. */
    virtual int ZeroBuffer();

protected:
    int DescribeAs(const char* kind, char* buffer, std::size_t capacity);

    std::uint8_t* m_block = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_baseAddress = 0;
};
