// SPDX-License-Identifier: GPL-3.0-or-later
// Streams a provider window through LibRHash's init, update and final steps.
#include "hashing/backends/RhashBackend.h"

#include <mutex>
#include <vector>

#include <rhash.h>

#include "data/EngineErrors.h"
#include "data/ProviderWindowReader.h"
#include "hashing/HashAlgorithmTable.h"
#include "hashing/detail/rhash_edonr.h"
#include "platform/sys/Hex.h"

namespace {

// Computes unkeyed digests by streaming a provider window through LibRHash and returning the
// result as hex text. A ComputeHash function, called directly or found by id through
// FindStreamHashRow, has RunRow build a hash object on the stack; RunStreamHash then drives its
// Init, Update and Final in that order. Algorithms with a public library id share a heap context,
// while the two truncated EDON-R forms call the lower-level functions on a context inside the
// object. The only state shared between calls is the one-time library setup.
void InitRhashLibrary()
{
    // call_once makes concurrent first callers wait until the setup is done, so no thread reaches
    // rhash_init early.
    static std::once_flag once;
    std::call_once(once, [] { rhash_library_init(); });
}

} // namespace

bool CRhashLibraryHash::Init()
{
    InitRhashLibrary();
    // A repeated Init starts a new computation, so the former context is released first or it
    // would leak.
    if (m_context != nullptr)
        rhash_free(m_context);
    // Stored even when null: the member then never points at the freed context, and the destructor
    // has nothing to free twice.
    m_context = rhash_init(m_hashId);
    return m_context != nullptr;
}

void CRhashLibraryHash::Update(const void* data, uint32_t length)
{
    if (m_context != nullptr)
        rhash_update(m_context, data, length);
}

void CRhashLibraryHash::Final(uint8_t* digest)
{
    // Without a context the digest buffer is left untouched, so a caller must have seen Init
    // succeed before using it.
    if (m_context != nullptr)
        rhash_final(m_context, digest);
}

CRhashLibraryHash::~CRhashLibraryHash()
{
    if (m_context != nullptr)
        rhash_free(m_context);
}

// The second argument sizes the buffer that Final writes into, so it must match the library's
// digest length for the id: 160 bits are 20 bytes.
CHas160Hash::CHas160Hash() : CRhashLibraryHash(RHASH_HAS160, 20) {}
CGost12_256Hash::CGost12_256Hash() : CRhashLibraryHash(RHASH_GOST12_256, 32) {}
CGost12_512Hash::CGost12_512Hash() : CRhashLibraryHash(RHASH_GOST12_512, 64) {}
CGost94Hash::CGost94Hash() : CRhashLibraryHash(RHASH_GOST94, 32) {}
CGost94CryptoProHash::CGost94CryptoProHash() : CRhashLibraryHash(RHASH_GOST94_CRYPTOPRO, 32) {}
CEdonR256Hash::CEdonR256Hash() : CRhashLibraryHash(RHASH_EDONR256, 32) {}
CEdonR512Hash::CEdonR512Hash() : CRhashLibraryHash(RHASH_EDONR512, 64) {}

bool CEdonRTruncatedHash::Init()
{
    // The header reserves raw bytes to keep the library's type out of it; this stops the build if
    // the struct's size changes or it needs more than the 8-byte alignment given there.
    static_assert(sizeof(m_context) == sizeof(rhash_edonr_ctx) && alignof(rhash_edonr_ctx) <= 8);
    auto* ctx = reinterpret_cast<rhash_edonr_ctx*>(m_context);
    // Only the initial state is specific to 384 or 224; m_wide must choose the same family in
    // Update and Final, since both read what was set up here.
    if (m_wide)
        rhash_edonr384_init(ctx);
    else
        rhash_edonr224_init(ctx);
    // Nothing is allocated, so this Init cannot fail.
    return true;
}

void CEdonRTruncatedHash::Update(const void* data, uint32_t length)
{
    auto* ctx = reinterpret_cast<rhash_edonr_ctx*>(m_context);
    if (m_wide)
        rhash_edonr512_update(ctx, static_cast<const unsigned char*>(data), length);
    else
        rhash_edonr256_update(ctx, static_cast<const unsigned char*>(data), length);
}

void CEdonRTruncatedHash::Final(uint8_t* digest)
{
    auto* ctx = reinterpret_cast<rhash_edonr_ctx*>(m_context);
    if (m_wide)
        rhash_edonr512_final(ctx, digest);
    else
        rhash_edonr256_final(ctx, digest);
}

std::string RunStreamHash(IStreamHash& hash, IDataProvider* provider, uint64_t start, uint64_t size)
{
    // Value-only: a failure of any kind, a failed allocation included, is the empty text.
    return tessarin::engine::GuardOperation(nullptr, 0, std::string(), [&]() -> std::string {
        // The bare braces work because the lambda declares its std::string return type.
        if (!hash.Init())
            return {};
        // False when the window could not be read to its end; the blocks delivered before that
        // have already been hashed.
        const bool complete = ForEachWindowBlock(provider, start, size, [&](const uint8_t* data, size_t length) {
            hash.Update(data, static_cast<uint32_t>(length));
        });
        std::vector<uint8_t> digest(hash.GetDigestSize());
        hash.Final(digest.data());
        // Checked before any text is made, so the digest of a partial window is dropped.
        if (!complete)
            return {};
        // Two digits per byte: HAS-160's 20 bytes become 40 characters.
        return tessarin::sys::BytesToHexText(digest.data(), digest.size());
    });
}

namespace {

// A row: one fresh context of Hash over the window.
template <class Hash>
std::string RunRow(IDataProvider* provider, uint64_t start, uint64_t size)
{
    // Declared with its concrete type because IStreamHash's destructor is protected and not
    // virtual; leaving the scope frees the context, also after an exception.
    Hash hash;
    return RunStreamHash(hash, provider, start, size);
}

} // namespace

std::string ComputeHash_HAS_160(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CHas160Hash>(provider, start, size);
}

std::string ComputeHash_GOST12_256(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CGost12_256Hash>(provider, start, size);
}

std::string ComputeHash_GOST12_512(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CGost12_512Hash>(provider, start, size);
}

std::string ComputeHash_GOST94(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CGost94Hash>(provider, start, size);
}

std::string ComputeHash_GOST94_CryptoPro(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CGost94CryptoProHash>(provider, start, size);
}

std::string ComputeHash_EDONR_224(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CEdonR224Hash>(provider, start, size);
}

std::string ComputeHash_EDONR_256(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CEdonR256Hash>(provider, start, size);
}

std::string ComputeHash_EDONR_384(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CEdonR384Hash>(provider, start, size);
}

std::string ComputeHash_EDONR_512(IDataProvider* provider, uint64_t start, uint64_t size)
{
    return RunRow<CEdonR512Hash>(provider, start, size);
}

// Maps a table id to its function without running it. A new row needs a case here as well as its
// class and function.
StreamHashRowFn FindStreamHashRow(uint32_t id)
{
    switch (id) {
    case HashId_HAS_160:
        return ComputeHash_HAS_160;
    case HashId_GOST12_256:
        return ComputeHash_GOST12_256;
    case HashId_GOST12_512:
        return ComputeHash_GOST12_512;
    case HashId_GOST94:
        return ComputeHash_GOST94;
    case HashId_GOST94_CryptoPro:
        return ComputeHash_GOST94_CryptoPro;
    case HashId_EDONR_224:
        return ComputeHash_EDONR_224;
    case HashId_EDONR_256:
        return ComputeHash_EDONR_256;
    case HashId_EDONR_384:
        return ComputeHash_EDONR_384;
    case HashId_EDONR_512:
        return ComputeHash_EDONR_512;
    default:
        // Callers must test for null before calling through the result.
        return nullptr;
    }
}
