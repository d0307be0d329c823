// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/backends/Blake2Backend.h"

#include <blake2.h>
#include <cryptopp/misc.h>

#include <cstring>

namespace hashing_detail {

namespace {

// LibB2 reports failure only for bad parameters (never for ours) or a null pointer; say so loudly all the same.
void Check(int result, const char* what)
{
    if (result != 0)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, what);
}

// A digest asked shorter than the full one is the full digest cut, as Crypto++'s TruncatedFinal gives it.
template <class Final, class StateT>
void FinalInto(Final final, StateT* state, size_t full, CryptoPP::byte* digest, size_t size, const char* what)
{
    CryptoPP::byte out[64];
    Check(final(state, out, full), what);
    std::memcpy(digest, out, size < full ? size : full);
    CryptoPP::SecureWipeBuffer(out, sizeof(out));
}

} // namespace

struct LibB2Blake2b::State
{
    blake2b_state s;
};

LibB2Blake2b::LibB2Blake2b() : m_state(std::make_unique<State>())
{
    Restart();
}

LibB2Blake2b::~LibB2Blake2b() = default;

void LibB2Blake2b::Restart()
{
    Check(blake2b_init(&m_state->s, 64), "BLAKE2b: initialisation failed");
}

void LibB2Blake2b::Update(const CryptoPP::byte* input, size_t length)
{
    if (length)
        Check(blake2b_update(&m_state->s, input, length), "BLAKE2b: update failed");
}

void LibB2Blake2b::TruncatedFinal(CryptoPP::byte* digest, size_t size)
{
    ThrowIfInvalidTruncatedSize(size);
    FinalInto(blake2b_final, &m_state->s, 64, digest, size, "BLAKE2b: final failed");
    Restart();
}

struct LibB2Blake2s::State
{
    blake2s_state s;
};

LibB2Blake2s::LibB2Blake2s() : m_state(std::make_unique<State>())
{
    Restart();
}

LibB2Blake2s::~LibB2Blake2s() = default;

void LibB2Blake2s::Restart()
{
    Check(blake2s_init(&m_state->s, 32), "BLAKE2s: initialisation failed");
}

void LibB2Blake2s::Update(const CryptoPP::byte* input, size_t length)
{
    if (length)
        Check(blake2s_update(&m_state->s, input, length), "BLAKE2s: update failed");
}

void LibB2Blake2s::TruncatedFinal(CryptoPP::byte* digest, size_t size)
{
    ThrowIfInvalidTruncatedSize(size);
    FinalInto(blake2s_final, &m_state->s, 32, digest, size, "BLAKE2s: final failed");
    Restart();
}

} // namespace hashing_detail
