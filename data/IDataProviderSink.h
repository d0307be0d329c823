// SPDX-License-Identifier: GPL-3.0-or-later
// Crypto++ sink that writes everything reaching it into a data provider from offset 0 on.
#pragma once

#include "data/IDataProvider.h"

#include <cryptopp/simple.h>

#include <cstdint>

/**
 * Writes each piece straight to the provider at a growing offset (from 0); never blocks. A closed provider is
 * made writable and opened at construction (a provider that cannot be opened or written makes the first Put2
 * fail, even one of an empty message). Errors are CryptoPP::Exception (IO_ERROR): "IDataProviderSink: output
 * stream not opened" without a provider, "IDataProviderSink: error writing to DataProvider" when the open or
 * a write fails, followed for a file by its path and the reason ("... DataProvider /x/out.bin: No space left
 * on device"). The message end changes nothing: the provider is neither cut nor closed. Never releases or
 * closes the provider.
 */
class IDataProviderSink : public CryptoPP::Sink, public CryptoPP::NotCopyable
{
public:
    explicit IDataProviderSink(IDataProvider* provider);

    size_t Put2(const CryptoPP::byte* inString, size_t length, int messageEnd, bool blocking) override;
    bool IsolatedFlush(bool hardFlush, bool blocking) override;

    /** Where the next byte goes. */
    std::uint64_t GetWriteOffset() const { return m_writeOffset; }

private:
    IDataProvider* m_provider;
    std::uint64_t m_writeOffset = 0;
    int m_openError = 0;
};
