// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ProviderWindowReader.h"

#include "data/CDataProviderCache.h"

ProviderWindowReader::ProviderWindowReader(IDataProvider* provider, std::uint64_t start, std::uint64_t size,
                                           CDataProviderCache* cache)
    : m_provider(provider), m_cache(cache), m_position(start),
      m_end(size > UINT64_MAX - start ? UINT64_MAX : start + size)
{
    m_failed = !provider && size > 0;
}

bool ProviderWindowReader::Read(void* destination, std::uint64_t count, std::uint64_t* delivered)
{
    *delivered = 0;
    if (m_failed)
        return false;
    const std::uint64_t want = std::min(count, Remaining());
    if (want == 0)
        return true;
    std::uint64_t got = 0;
    const int ok = m_cache && want < m_cache->GetCapacity()
                       ? m_provider->ReadCached(m_cache, m_position, want, destination, &got)
                       : m_provider->Read(m_position, want, destination, &got);
    got = std::min(got, want);
    // Nothing before the window's end is a failure even when the provider calls it success: the data is
    // shorter than the window, and a quiet short result would pass for the whole.
    if (got == 0) {
        m_failed = true;
        return false;
    }
    m_position += got;
    *delivered = got;
    if (!ok && m_position < m_end)
        m_failed = true; // what arrived goes on; the next Read reports the failure
    return true;
}

bool ProviderWindowReader::ReadExactly(void* destination, std::uint64_t count)
{
    auto* out = static_cast<std::uint8_t*>(destination);
    while (count > 0) {
        std::uint64_t got = 0;
        if (!Read(out, count, &got) || got == 0) {
            return false;
        }
        out += got;
        count -= got;
    }
    return true;
}
