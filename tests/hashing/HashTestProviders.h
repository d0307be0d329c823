// SPDX-License-Identifier: GPL-3.0-or-later
// Providers for the hashing tests: a memory block or a file window, released when the test is done.
#pragma once

#include "data/CBufferDataProvider.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "data/IDataProvider.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tessarin::test {

struct ProviderRelease
{
    void operator()(IDataProvider* provider) const { provider->Release(); }
};
using ProviderPtr = std::unique_ptr<IDataProvider, ProviderRelease>;

/** An open buffer provider over bytes, which must outlive it. */
inline ProviderPtr OpenBuffer(std::string_view bytes)
{
    auto* provider = new CBufferDataProvider();
    provider->SetBuffer(bytes.data(), bytes.size());
    provider->Open();
    return ProviderPtr(provider);
}

/** An open, read-only file provider on path. */
inline ProviderPtr OpenFile(const std::string& path)
{
    auto* provider = new CFileDataProvider();
    provider->SetFileName(path.c_str());
    provider->Open();
    return ProviderPtr(provider);
}

/** An open, writable, empty expandable buffer provider. */
inline std::unique_ptr<CExpandableBufferDataProvider, ProviderRelease> OpenOutputBuffer()
{
    auto* provider = new CExpandableBufferDataProvider();
    provider->Reset(4096);
    provider->SetWritable(1);
    provider->Open();
    return std::unique_ptr<CExpandableBufferDataProvider, ProviderRelease>(provider);
}

/** The bytes held by an expandable buffer provider. */
inline std::string BufferBytes(CExpandableBufferDataProvider& provider)
{
    return std::string(reinterpret_cast<const char*>(provider.GetBuffer()), static_cast<size_t>(provider.GetSize()));
}

/** The n bytes (i * 131 + 7) & 0xFF that the vector files call "pattern:n". */
inline std::string PatternBytes(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
    return bytes;
}

} // namespace tessarin::test
