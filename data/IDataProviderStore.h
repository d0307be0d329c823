// SPDX-License-Identifier: GPL-3.0-or-later
// Crypto++ store over a window of a data provider: the input end of every engine pipeline.
#pragma once

#include "data/CDataProviderCache.h"
#include "data/IDataProvider.h"
#include "platform/sys/IoBlock.h"

#include <cryptopp/filters.h>

#include <cstdint>

/**
 * Delivers the window (start, size) of a provider as one message. Parameters of StoreInitialize:
 * "IDataProvider" (IDataProvider*, required), "Start" (CryptoPP::lword, default 0) and "Size"
 * (CryptoPP::lword, default: to the provider's end). A closed provider is opened (never closed or released
 * here). The window is read through ProviderWindowReader in large blocks into a page-aligned block of the store's
 * own (small pieces through a cache), both wiped when the store goes, as keys are read through them too;
 * targets' put spaces are never read into. A read that fails, or that delivers nothing before the window's end (a file
 * shorter than the window, or one that shrank), throws "IDataProviderStore: error reading from DataProvider"
 * after the bytes that did arrive, the first byte included, before the message can end; so do copies and
 * peeks that cannot be delivered.
 */
class IDataProviderStore : public CryptoPP::Store, public CryptoPP::NotCopyable
{
public:
    IDataProviderStore();

    /** window end − position, plus bytes a blocked target has not taken yet. */
    CryptoPP::lword MaxRetrievable() const override;
    /** MaxRetrievable() != 0: whether bytes remain is known without reading ahead. */
    bool AnyRetrievable() const override;
    size_t TransferTo2(CryptoPP::BufferedTransformation& target, CryptoPP::lword& transferBytes,
                       const std::string& channel = CryptoPP::DEFAULT_CHANNEL, bool blocking = true) override;
    size_t CopyRangeTo2(CryptoPP::BufferedTransformation& target, CryptoPP::lword& begin,
                        CryptoPP::lword end = CryptoPP::LWORD_MAX,
                        const std::string& channel = CryptoPP::DEFAULT_CHANNEL, bool blocking = true) const override;
    /**
     * Advances by n. Throws CryptoPP::InvalidArgument "IDataProviderStore: maximum seek offset exceeded" when
     * position + n lies beyond the window's last byte (so a skip ending exactly at the window end throws too).
     */
    CryptoPP::lword Skip(CryptoPP::lword skipMax = ULONG_MAX) override;

    /** Bytes the store reads from the provider in one go (its block: this, or the whole window when smaller). */
    static constexpr size_t kBlockSize = 1024 * 1024;

private:
    void StoreInitialize(const CryptoPP::NameValuePairs& parameters) override;
    [[noreturn]] static void ThrowReadError();
    std::uint64_t Remaining() const;

    mutable CDataProviderCache m_cache{4096};
    IDataProvider* m_provider = nullptr;
    std::uint64_t m_position = 0;
    std::uint64_t m_windowEnd = 0;
    tessarin::sys::IoBlock m_block;
    size_t m_pendingLength = 0;
    bool m_waiting = false;
};
