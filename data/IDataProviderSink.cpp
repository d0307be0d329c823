// SPDX-License-Identifier: GPL-3.0-or-later
// Crypto++ sink writing into a data provider.
#include "data/IDataProviderSink.h"

#include <algorithm>

using CryptoPP::byte;

namespace {

const char kNotOpened[] = "IDataProviderSink: output stream not opened";
const char kWriteError[] = "IDataProviderSink: error writing to DataProvider";

} // namespace

IDataProviderSink::IDataProviderSink(IDataProvider* provider) : m_provider(provider)
{
    if (m_provider && !m_provider->IsOpen()) {
        m_provider->SetWritable(1);
        m_provider->Open();
    }
}

size_t IDataProviderSink::Put2(const byte* inString, size_t length, int, bool)
{
    if (!m_provider) {
        throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, kNotOpened);
    }
    while (length > 0) {
        std::uint64_t written = 0;
        const int ok = m_provider->Write(m_writeOffset, length, inString, &written);
        written = std::min<std::uint64_t>(written, length);
        m_writeOffset += written;
        inString += written;
        length -= static_cast<size_t>(written);
        if (!ok || written == 0) {
            throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, kWriteError);
        }
    }
    return 0;
}

bool IDataProviderSink::IsolatedFlush(bool, bool)
{
    return true;
}
