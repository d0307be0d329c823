// SPDX-License-Identifier: GPL-3.0-or-later
// A hash wrapper that lends the data-source store a large put space, so files are read in big blocks.
#pragma once

#include <cryptopp/cryptlib.h>

#include <algorithm>
#include <vector>

namespace hashing_detail {

/**
 * Forwards every call to the wrapped hash but lends a space of its own. The data-source store reads straight
 * into the space that the hash filter's target offers, and Crypto++'s iterated hashes (SHA-2, MD5, ...) offer
 * their one-block buffer: 64 bytes per read, which more than halves the speed over a file. With this space
 * the store reads up to LendSize bytes at once. The digest is unchanged: the wrapped hash sees the same bytes
 * in the same order.
 */
class LendingHash final : public CryptoPP::HashTransformation
{
public:
    static constexpr size_t LendSize = 256 * 1024;

    explicit LendingHash(CryptoPP::HashTransformation& inner) : m_inner(inner) {}

    std::string AlgorithmName() const override { return m_inner.AlgorithmName(); }
    std::string AlgorithmProvider() const override { return m_inner.AlgorithmProvider(); }
    unsigned int DigestSize() const override { return m_inner.DigestSize(); }
    unsigned int BlockSize() const override { return m_inner.BlockSize(); }
    unsigned int OptimalBlockSize() const override { return m_inner.OptimalBlockSize(); }
    unsigned int OptimalDataAlignment() const override { return m_inner.OptimalDataAlignment(); }
    void Update(const CryptoPP::byte* input, size_t length) override { m_inner.Update(input, length); }
    void TruncatedFinal(CryptoPP::byte* digest, size_t size) override { m_inner.TruncatedFinal(digest, size); }
    void Restart() override { m_inner.Restart(); }

    CryptoPP::byte* CreateUpdateSpace(size_t& size) override
    {
        if (m_space.empty()) {
            m_space.resize(LendSize);
        }
        size = size == 0 ? LendSize : std::min(size, LendSize);
        return m_space.data();
    }

private:
    CryptoPP::HashTransformation& m_inner;
    std::vector<CryptoPP::byte> m_space;
};

} // namespace hashing_detail
