// SPDX-License-Identifier: GPL-3.0-or-later
// Test data and provider doubles shared by the CRC, xxHash, LibRHash and BinXml tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/CBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "tests/support/TempDir.h"

namespace tessarin::test {

/** Byte i is (31 i + i / 128) mod 256: reproducible in any tool (the expected values came from Python files). */
inline std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>(i * 31 + (i >> 7));
    return data;
}

inline std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

/**
 * A memory block that reads like a file: at most step bytes per Read, success with fewer bytes at the end
 * (also when the visible data was cut short by SetVisibleEnd, as a file that shrank), and a hard failure at
 * or past a chosen offset. Records the furthest byte it was asked for.
 */
class CFileLikeProvider : public CBufferDataProvider
{
public:
    explicit CFileLikeProvider(std::vector<uint8_t> data, uint64_t step = UINT64_MAX)
        : m_data(std::move(data)), m_step(step), m_visibleEnd(m_data.size())
    {
        SetBuffer(m_data.data(), m_data.size());
        Open();
    }
    ~CFileLikeProvider() override { Close(); }

    void SetVisibleEnd(uint64_t end) { m_visibleEnd = end; }
    void FailFrom(uint64_t offset) { m_failFrom = offset; }
    uint64_t FurthestAsked() const { return m_furthestAsked; }
    int Reads() const { return m_reads; }

    int Read(uint64_t offset, uint64_t count, void* destination, uint64_t* read) override
    {
        ++m_reads;
        m_furthestAsked = std::max(m_furthestAsked, offset + count);
        if (read != nullptr)
            *read = 0;
        if (offset + count > m_failFrom)
            return 0;
        const uint64_t end = std::min(m_visibleEnd, GetSize());
        const uint64_t n = offset >= end ? 0 : std::min({count, m_step, end - offset});
        std::copy_n(GetBuffer() + offset, n, static_cast<uint8_t*>(destination));
        if (read != nullptr)
            *read = n;
        return 1;
    }

private:
    std::vector<uint8_t> m_data;
    uint64_t m_step;
    uint64_t m_visibleEnd;
    uint64_t m_failFrom = UINT64_MAX;
    uint64_t m_furthestAsked = 0;
    int m_reads = 0;
};

/** One way a window can fail to be read: past the data's end, a file that shrank, or a read error. */
struct WindowFailureCase
{
    const char* name;
    uint64_t dataSize;
    uint64_t windowSize;
    uint64_t visibleEnd; // data a file-like provider still delivers
    uint64_t failFrom;   // first offset whose read fails
};

inline void PrintTo(const WindowFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

/** Pattern(c.dataSize) read 64 KiB at a time, failing as c says, with its position at position. */
class CFailingWindowProvider : public CFileLikeProvider
{
public:
    CFailingWindowProvider(const WindowFailureCase& c, uint64_t position)
        : CFileLikeProvider(Pattern(c.dataSize), 65536)
    {
        if (c.visibleEnd != UINT64_MAX)
            SetVisibleEnd(c.visibleEnd);
        FailFrom(c.failFrom);
        SetPosition(position);
    }
};

/** Writes data to "data.bin" in dir and opens that file read-only in file; false when either fails. */
inline bool OpenFileHolding(CFileDataProvider& file, const TempDir& dir, const std::vector<uint8_t>& data)
{
    const std::string path = dir.Write("data.bin", data);
    return file.SetFileName(path.c_str()) && file.Open();
}

/** A plain buffer provider over its own copy of the data, opened, with its position set where asked. */
class COpenBuffer : public CBufferDataProvider
{
public:
    explicit COpenBuffer(std::vector<uint8_t> data, uint64_t position = 0) : m_data(std::move(data))
    {
        SetBuffer(m_data.data(), m_data.size());
        Open();
        SetPosition(position);
    }
    ~COpenBuffer() override { Close(); }

private:
    std::vector<uint8_t> m_data;
};

} // namespace tessarin::test
