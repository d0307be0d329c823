// SPDX-License-Identifier: GPL-3.0-or-later
// BLAKE2b-512 and BLAKE2s-256 over OpenSSL's libcrypto, whose compression runs about 1.8 times as fast as
// Crypto++ 8.7's here (and as fast as b2sum), with the same digests.
#pragma once

#include <cryptopp/cryptlib.h>

#include <memory>

namespace hashing_detail {

/** A Crypto++ hash over one unkeyed OpenSSL digest, so it runs through the usual hash filter. */
class EvpBlake2 : public CryptoPP::HashTransformation
{
public:
    ~EvpBlake2() override;

    std::string AlgorithmName() const override { return m_name; }
    unsigned int DigestSize() const override { return m_digestSize; }
    unsigned int BlockSize() const override { return m_blockSize; }
    void Update(const CryptoPP::byte* input, size_t length) override;
    void TruncatedFinal(CryptoPP::byte* digest, size_t size) override;
    void Restart() override;

protected:
    /** wide: BLAKE2b (64-byte digest, 128-byte blocks), else BLAKE2s (32, 64). */
    explicit EvpBlake2(bool wide);

private:
    struct State;
    std::unique_ptr<State> m_state;
    const char* m_name;
    unsigned int m_digestSize;
    unsigned int m_blockSize;
};

class EvpBlake2b final : public EvpBlake2
{
public:
    EvpBlake2b() : EvpBlake2(true) {}
};

class EvpBlake2s final : public EvpBlake2
{
public:
    EvpBlake2s() : EvpBlake2(false) {}
};

} // namespace hashing_detail
