// SPDX-License-Identifier: GPL-3.0-or-later
// BLAKE2b-512 and BLAKE2s-256 over LibB2, whose vectorised compression runs about twice as fast as Crypto++ 8.7's.
#pragma once

#include <cryptopp/cryptlib.h>

#include <memory>

namespace hashing_detail {

/** A Crypto++ hash over LibB2's unkeyed BLAKE2b (64-byte digest), so it runs through the usual hash filter. */
class LibB2Blake2b final : public CryptoPP::HashTransformation
{
public:
    LibB2Blake2b();
    ~LibB2Blake2b() override;

    std::string AlgorithmName() const override { return "BLAKE2b"; }
    unsigned int DigestSize() const override { return 64; }
    unsigned int BlockSize() const override { return 128; }
    void Update(const CryptoPP::byte* input, size_t length) override;
    void TruncatedFinal(CryptoPP::byte* digest, size_t size) override;
    void Restart() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/** The same over LibB2's unkeyed BLAKE2s (32-byte digest). */
class LibB2Blake2s final : public CryptoPP::HashTransformation
{
public:
    LibB2Blake2s();
    ~LibB2Blake2s() override;

    std::string AlgorithmName() const override { return "BLAKE2s"; }
    unsigned int DigestSize() const override { return 32; }
    unsigned int BlockSize() const override { return 64; }
    void Update(const CryptoPP::byte* input, size_t length) override;
    void TruncatedFinal(CryptoPP::byte* digest, size_t size) override;
    void Restart() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace hashing_detail
