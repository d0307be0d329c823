// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/backends/Blake2Backend.h"

#include <cryptopp/misc.h>
#include <openssl/evp.h>

#include <cstring>

namespace hashing_detail {

namespace {

// libcrypto fails here only when out of memory or for a bad context; say so loudly all the same.
void Check(int result, const char* what)
{
    if (result != 1)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, what);
}

} // namespace

struct EvpBlake2::State
{
    EVP_MD_CTX* context = nullptr;
    const EVP_MD* md = nullptr;
    ~State() { EVP_MD_CTX_free(context); } // frees and clears the state
};

EvpBlake2::EvpBlake2(bool wide)
    : m_state(std::make_unique<State>()), m_name(wide ? "BLAKE2b" : "BLAKE2s"), m_digestSize(wide ? 64 : 32),
      m_blockSize(wide ? 128 : 64)
{
    m_state->md = wide ? EVP_blake2b512() : EVP_blake2s256();
    m_state->context = EVP_MD_CTX_new();
    if (!m_state->context || !m_state->md)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, std::string(m_name) + ": not available");
    Restart();
}

EvpBlake2::~EvpBlake2() = default;

void EvpBlake2::Restart()
{
    Check(EVP_DigestInit_ex(m_state->context, m_state->md, nullptr), "BLAKE2: initialisation failed");
}

void EvpBlake2::Update(const CryptoPP::byte* input, size_t length)
{
    if (length)
        Check(EVP_DigestUpdate(m_state->context, input, length), "BLAKE2: update failed");
}

// A digest asked shorter than the full one is the full digest cut, as Crypto++'s TruncatedFinal gives it.
void EvpBlake2::TruncatedFinal(CryptoPP::byte* digest, size_t size)
{
    ThrowIfInvalidTruncatedSize(size);
    CryptoPP::byte out[EVP_MAX_MD_SIZE];
    unsigned int written = 0;
    Check(EVP_DigestFinal_ex(m_state->context, out, &written), "BLAKE2: final failed");
    std::memcpy(digest, out, size < written ? size : written);
    CryptoPP::SecureWipeBuffer(out, sizeof(out));
    Restart();
}

} // namespace hashing_detail
