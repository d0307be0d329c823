// SPDX-License-Identifier: GPL-3.0-or-later
// The word sums: words of 8 to 64 bits added modulo their width, as Crypto++ hash objects.
#pragma once

#include <cryptopp/cryptlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

/**
 * Adds the input's words of sizeof(Word) bytes, read little- or big-endian, modulo 2^(8 * sizeof(Word)).
 * A trailing partial word is zero-padded (its bytes are the word's first bytes in memory order), but only at
 * the end of the message: a partial word is carried into the next Update, so the digest does not depend on
 * how the input is cut. The digest is the accumulator, big-endian. One object per thread.
 */
template <typename Word, bool BigEndian>
class BasicSumBase : public CryptoPP::HashTransformation
{
public:
    static constexpr unsigned int WordSize = sizeof(Word);

    std::string AlgorithmName() const override { return "BasicSum"; }
    unsigned int DigestSize() const override { return WordSize; }

    /** Adds the words of this piece; a partial word waits for the next piece or the final. */
    void Update(const CryptoPP::byte* input, size_t length) override;

    /** Writes the first size bytes of the digest (none for size 0), then starts a new message. */
    void TruncatedFinal(CryptoPP::byte* digest, size_t size) override;

private:
    void AddWord(const CryptoPP::byte* bytes);

    Word m_sum = 0;
    CryptoPP::byte m_partial[WordSize] = {};
    unsigned int m_partialLength = 0;
};

using BasicSum8 = BasicSumBase<uint8_t, false>;
using BasicSum16Little = BasicSumBase<uint16_t, false>;
using BasicSum16Big = BasicSumBase<uint16_t, true>;
using BasicSum32Little = BasicSumBase<uint32_t, false>;
using BasicSum32Big = BasicSumBase<uint32_t, true>;
using BasicSum64Little = BasicSumBase<uint64_t, false>;
using BasicSum64Big = BasicSumBase<uint64_t, true>;

extern template class BasicSumBase<uint8_t, false>;
extern template class BasicSumBase<uint16_t, false>;
extern template class BasicSumBase<uint16_t, true>;
extern template class BasicSumBase<uint32_t, false>;
extern template class BasicSumBase<uint32_t, true>;
extern template class BasicSumBase<uint64_t, false>;
extern template class BasicSumBase<uint64_t, true>;
