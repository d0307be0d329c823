// SPDX-License-Identifier: GPL-3.0-or-later
// Crypto++ sink writing into a data provider.
#include "data/IDataProviderSink.h"

#include "platform/sys/File.h"

#include <algorithm>
#include <cerrno>

using CryptoPP::byte;

namespace {

const char kNotOpened[] = "IDataProviderSink: output stream not opened";
const char kWriteError[] = "IDataProviderSink: error writing to DataProvider";

// The write error, with the file's path and the system's reason when the provider is a file.
std::string WriteErrorText(IDataProvider* provider, int error)
{
    std::string text = kWriteError;
    char path[4096];
    if (provider->GetKindCode() == 3 && provider->GetDescription(path, sizeof path) && path[0]) {
        text += ' ';
        text += path;
        if (error != 0) {
            text += ": ";
            text += tessarin::sys::FileOpenErrorText(error);
        }
    }
    return text;
}

} // namespace

IDataProviderSink::IDataProviderSink(IDataProvider* provider) : m_provider(provider)
{
    if (m_provider && !m_provider->IsOpen()) {
        m_provider->SetWritable(1);
        errno = 0;
        if (!m_provider->Open()) {
            m_openError = errno;
        }
    }
}

size_t IDataProviderSink::Put2(const byte* inString, size_t length, int, bool)
{
    if (!m_provider) {
        throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, kNotOpened);
    }
    // An output that never opened fails even for an empty message, with the reason it did not open.
    if (!m_provider->IsOpen()) {
        throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, WriteErrorText(m_provider, m_openError));
    }
    while (length > 0) {
        std::uint64_t written = 0;
        errno = 0;
        const int ok = m_provider->Write(m_writeOffset, length, inString, &written);
        const int error = errno;
        written = std::min<std::uint64_t>(written, length);
        m_writeOffset += written;
        inString += written;
        length -= static_cast<size_t>(written);
        if (!ok || written == 0) {
            throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, WriteErrorText(m_provider, error));
        }
    }
    return 0;
}

bool IDataProviderSink::IsolatedFlush(bool, bool)
{
    return true;
}
