// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the data layer's tests: a byte pattern and a provider whose reads can be scripted to misbehave.
#pragma once

#include "data/CBufferDataProvider.h"
#include "data/CFileDataProvider.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin::test {

/** The bytes (i * 131 + 7) mod 251: the same pattern the expected digests were made from (python3 hashlib). */
inline std::string Pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 131 + 7) % 251);
    }
    return s;
}

/** A buffer provider over bytes (which must outlive it), opened. */
class COpenedBuffer : public CBufferDataProvider
{
public:
    explicit COpenedBuffer(std::string_view bytes)
    {
        SetBuffer(bytes.data(), bytes.size());
        Open();
    }
};

/** Cuts the file at path to size through a second, writable handle, as another program would. */
inline bool ShrinkFile(const std::string& path, std::uint64_t size)
{
    CFileDataProvider cutter;
    cutter.SetFileName(path.c_str());
    cutter.SetWritable(1);
    cutter.SetCreationDisposition(CFileDataProvider::kOpenExisting);
    return cutter.Open() == 1 && cutter.SetSize(size) == 1;
}

/** How a ScriptedProvider answers a read that reaches its limit. */
enum class ReadFault
{
    None,         ///< a buffer provider's own rule
    EmptySuccess, ///< result 1 with 0 bytes from the limit on, like a file that shrank there
    Failure,      ///< result 0: bytes before the limit are delivered, then the read fails
};

/** A memory provider that records its reads and can misbehave from a byte offset on. */
class ScriptedProvider : public CBufferDataProvider
{
public:
    explicit ScriptedProvider(std::string bytes, ReadFault fault = ReadFault::None, std::uint64_t limit = UINT64_MAX)
        : m_bytes(std::move(bytes)), m_fault(fault), m_limit(limit)
    {
        SetBuffer(m_bytes.data(), m_bytes.size());
    }

    int Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read) override
    {
        reads.emplace_back(offset, count);
        if (m_fault == ReadFault::None || offset + count <= m_limit) {
            return CBufferDataProvider::Read(offset, count, destination, read);
        }
        const std::uint64_t before = offset < m_limit ? m_limit - offset : 0;
        std::uint64_t n = 0;
        if (before > 0) {
            CBufferDataProvider::Read(offset, before, destination, &n);
        }
        if (read) {
            *read = n;
        }
        if (m_fault == ReadFault::EmptySuccess) {
            return 1;
        }
        return 0;
    }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> reads;

private:
    std::string m_bytes;
    ReadFault m_fault;
    std::uint64_t m_limit;
};

} // namespace tessarin::test
