// SPDX-License-Identifier: GPL-3.0-or-later
// Crypto++ store over a window of a data provider.
#include "data/IDataProviderStore.h"

#include "data/ProviderWindowReader.h"

#include <algorithm>

using CryptoPP::BufferedTransformation;
using CryptoPP::byte;
using CryptoPP::lword;

namespace {

const char kReadError[] = "IDataProviderStore: error reading from DataProvider";
const char kSeekError[] = "IDataProviderStore: maximum seek offset exceeded";

} // namespace

IDataProviderStore::IDataProviderStore() = default;

void IDataProviderStore::ThrowReadError()
{
    throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, kReadError);
}

void IDataProviderStore::StoreInitialize(const CryptoPP::NameValuePairs& parameters)
{
    m_provider = nullptr;
    parameters.GetValue("IDataProvider", m_provider);
    m_cache.SetOffset(0);
    m_position = 0;
    m_windowEnd = 0;
    m_block = tessarin::sys::IoBlock(); // sized for the new window at its first transfer
    m_pendingLength = 0;
    m_waiting = false;
    if (!m_provider) {
        return;
    }
    if (!m_provider->IsOpen()) {
        m_provider->Open(); // a failure shows as a read error
    }
    lword start = 0;
    if (parameters.GetValue("Start", start)) {
        m_position = start;
    }
    lword size = 0;
    if (parameters.GetValue("Size", size)) {
        // A window running past 2^64 ends there; no read can reach beyond it anyway.
        m_windowEnd = size > UINT64_MAX - m_position ? UINT64_MAX : m_position + size;
    } else {
        m_windowEnd = m_provider->GetSize();
    }
}

std::uint64_t IDataProviderStore::Remaining() const
{
    if (!m_provider || m_position >= m_windowEnd) {
        return 0;
    }
    return m_windowEnd - m_position;
}

lword IDataProviderStore::MaxRetrievable() const
{
    // Bytes a blocked target has not taken yet are still to come.
    return Remaining() + (m_waiting ? m_pendingLength : 0);
}

bool IDataProviderStore::AnyRetrievable() const
{
    // Never a look-ahead read: one that failed would read as "no more data", and the message would end
    // (a valid signature of the empty message) before the error came.
    return MaxRetrievable() != 0;
}

size_t IDataProviderStore::TransferTo2(BufferedTransformation& target, lword& transferBytes, const std::string& channel,
                                       bool blocking)
{
    if (!m_provider) {
        transferBytes = 0;
        return 0;
    }
    lword requested = transferBytes;
    transferBytes = 0;
    if (m_waiting) {
        const size_t blocked = target.ChannelPut2(channel, m_block.data(), m_pendingLength, 0, blocking);
        if (blocked != 0) {
            return blocked;
        }
        m_waiting = false;
        const lword accepted = std::min<lword>(m_pendingLength, requested);
        requested -= accepted;
        transferBytes += m_pendingLength;
        m_pendingLength = 0;
    }
    ProviderWindowReader reader(m_provider, m_position, Remaining(), &m_cache);
    // Never into a target's put space: a hash lends just the rest of its 64-byte block, and other spaces may
    // start anywhere in a page, where the kernel's copy can be several times slower.
    if (reader.Remaining() > 0 && m_block.empty()) {
        m_block = tessarin::sys::IoBlock(static_cast<size_t>(std::min<lword>(kBlockSize, reader.Remaining())));
    }
    while (requested > 0 && reader.Remaining() > 0) {
        std::uint64_t delivered = 0;
        if (!reader.Read(m_block.data(), std::min<std::uint64_t>(requested, m_block.size()), &delivered)) {
            ThrowReadError();
        }
        m_position = reader.Position();
        m_pendingLength = static_cast<size_t>(delivered);
        const size_t blocked = target.ChannelPut2(channel, m_block.data(), m_pendingLength, 0, blocking);
        if (blocked != 0) {
            m_waiting = true;
            return blocked;
        }
        requested -= delivered;
        transferBytes += delivered;
        m_pendingLength = 0;
    }
    if (reader.Failed()) {
        ThrowReadError(); // a failed read that delivered part: what arrived went on first
    }
    return 0;
}

size_t IDataProviderStore::CopyRangeTo2(BufferedTransformation& target, lword& begin, lword end,
                                        const std::string& channel, bool blocking) const
{
    // Bytes a blocked target has not taken yet come first; they are still in the provider.
    const std::uint64_t base = m_position - (m_waiting ? m_pendingLength : 0);
    if (!m_provider || base >= m_windowEnd || begin >= end) {
        return 0;
    }
    const lword available = m_windowEnd - base;
    if (begin >= available) {
        return 0;
    }
    const lword last = std::min(end, available);
    ProviderWindowReader reader(m_provider, base + begin, last - begin, &m_cache);
    // Pieces go through a block of their own: a copy must not disturb the bytes a blocked target has not taken.
    tessarin::sys::IoBlock piece(static_cast<size_t>(std::min<lword>(last - begin, kBlockSize)));
    while (begin < last) {
        std::uint64_t delivered = 0;
        if (!reader.Read(piece.data(), piece.size(), &delivered)) {
            ThrowReadError();
        }
        const size_t blocked = target.ChannelPut2(channel, piece.data(), static_cast<size_t>(delivered), 0, blocking);
        if (blocked != 0) {
            begin += delivered - blocked;
            return blocked;
        }
        begin += delivered;
    }
    return 0;
}

lword IDataProviderStore::Skip(lword skipMax)
{
    if (!m_provider) {
        return 0;
    }
    // The last byte that may be reached is window end − 1; a skip landing on the end itself is refused too.
    if (m_position >= m_windowEnd || skipMax >= m_windowEnd - m_position) {
        throw CryptoPP::InvalidArgument(kSeekError);
    }
    m_position += skipMax;
    return skipMax;
}
