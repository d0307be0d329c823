// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/BasicSum.h"

#include <algorithm>
#include <cstring>

// Adds a message up word by word for a Crypto++ pipeline that may cut it anywhere. Update
// completes the word left from the previous piece, passes whole words straight to AddWord, and
// parks the remaining bytes in m_partial. TruncatedFinal pads and adds that remainder, writes the
// sum and clears both members for the next message.
template <typename Word, bool BigEndian>
void BasicSumBase<Word, BigEndian>::AddWord(const CryptoPP::byte* bytes)
{
    Word word = 0;
    for (unsigned int i = 0; i < WordSize; ++i) {
        // Bytes 12 34 in a 16-bit word shift by 8 and 0 when big-endian (0x1234), by 0 and 8
        // otherwise (0x3412).
        const unsigned int shift = BigEndian ? 8 * (WordSize - 1 - i) : 8 * i;
        word = static_cast<Word>(word | (static_cast<Word>(bytes[i]) << shift));
    }
    m_sum = static_cast<Word>(m_sum + word);
}

template <typename Word, bool BigEndian>
void BasicSumBase<Word, BigEndian>::Update(const CryptoPP::byte* input, size_t length)
{
    // The parked bytes come earlier in the message, so they must be completed before any word is
    // read from input directly.
    if (m_partialLength > 0) {
        const size_t take = std::min<size_t>(length, WordSize - m_partialLength);
        std::memcpy(m_partial + m_partialLength, input, take);
        m_partialLength += static_cast<unsigned int>(take);
        input += take;
        length -= take;
        if (m_partialLength < WordSize) {
            return;
        }
        AddWord(m_partial);
        m_partialLength = 0;
    }
    for (; length >= WordSize; input += WordSize, length -= WordSize) {
        AddWord(input);
    }
    if (length > 0) {
        std::memcpy(m_partial, input, length);
        m_partialLength = static_cast<unsigned int>(length);
    }
}

template <typename Word, bool BigEndian>
void BasicSumBase<Word, BigEndian>::TruncatedFinal(CryptoPP::byte* digest, size_t size)
{
    // Checked before any state changes; a size above WordSize would make the shift below wrap.
    ThrowIfInvalidTruncatedSize(size);
    if (m_partialLength > 0) {
        std::memset(m_partial + m_partialLength, 0, WordSize - m_partialLength);
        AddWord(m_partial);
    }
    // Restart() asks for no bytes and passes no buffer: write only what is asked.
    for (size_t i = 0; i < size; ++i) {
        digest[i] = static_cast<CryptoPP::byte>(static_cast<uint64_t>(m_sum) >> (8 * (WordSize - 1 - i)));
    }
    m_sum = 0;
    m_partialLength = 0;
}

template class BasicSumBase<uint8_t, false>;
template class BasicSumBase<uint16_t, false>;
template class BasicSumBase<uint16_t, true>;
template class BasicSumBase<uint32_t, false>;
template class BasicSumBase<uint32_t, true>;
template class BasicSumBase<uint64_t, false>;
template class BasicSumBase<uint64_t, true>;
