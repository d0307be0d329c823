// SPDX-License-Identifier: GPL-3.0-or-later
// Streams a provider window through xxHash's init, update and digest steps.
#include "hashing/backends/XxhashBackend.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library picks the widest vector unit of the running processor for XXH3 (as xxhsum does).
#include <xxh_x86dispatch.h>
// The macro stands for the one streaming call that differs between builds; reset and digest are
// the same functions on both branches, so a state can move freely between them.
#define TESSARIN_XXH3_UPDATE XXH3_128bits_update_dispatch
#else
// Other processors use the plain update, whose vector code is fixed when the library is compiled.
#define TESSARIN_XXH3_UPDATE XXH3_128bits_update
#endif

#include "data/EngineErrors.h"
#include "data/ProviderWindowReader.h"

#include <memory>

namespace {

// Deleter for the unique_ptr below: a state from XXH3_createState must go back through
// XXH3_freeState, as its aligned block would not suit delete or free.
struct Xxh3StateFree
{
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

} // namespace

XxHashResult* RunXxHash(IDataProvider* provider, XxHashResult* out, uint32_t type, uint64_t start, uint64_t size)
{
    if (out == nullptr)
        return nullptr;
    // The lambda spells out its return type because it returns both nullptr and out, from which no
    // single type could be deduced.
    return tessarin::engine::GuardOperation(nullptr, 0, static_cast<XxHashResult*>(nullptr), [&]() -> XxHashResult* {
        // The value is gathered in this local and copied to out only at the end, so a read that
        // stops halfway leaves the caller's struct as it was.
        XxHashResult result;
        bool complete = false;
        switch (type) {
        case XxHashType_XXH64: {
            XXH64_state_t state;
            XXH64_reset(&state, 0);
            complete = ForEachWindowBlock(
                provider, start, size, [&](const uint8_t* data, size_t length) { XXH64_update(&state, data, length); });
            result.low = XXH64_digest(&state);
            break;
        }
        case XxHashType_XXH3_128:
        // Both XXH3 widths share one state layout, reset and update, and part ways only at the
        // digest.
        case XxHashType_XXH3_64: {
            // The XXH3 state is large and wants 64-byte alignment; the library allocates it so.
            const std::unique_ptr<XXH3_state_t, Xxh3StateFree> state(XXH3_createState());
            if (!state)
                return nullptr;
            XXH3_128bits_reset(state.get());
            complete = ForEachWindowBlock(provider, start, size, [&](const uint8_t* data, size_t length) {
                TESSARIN_XXH3_UPDATE(state.get(), data, length);
            });
            if (type == XxHashType_XXH3_128) {
                const XXH128_hash_t value = XXH3_128bits_digest(state.get());
                result.low = value.low64;
                result.high = value.high64;
            } else {
                result.low = XXH3_64bits_digest(state.get());
            }
            break;
        }
        // XXH32 has no label of its own and lands here, so a new enumerator without a case would
        // silently be hashed as XXH32.
        default: {
            XXH32_state_t state;
            XXH32_reset(&state, 0);
            complete = ForEachWindowBlock(
                provider, start, size, [&](const uint8_t* data, size_t length) { XXH32_update(&state, data, length); });
            result.low = XXH32_digest(&state);
            break;
        }
        }
        // The digest above is computed even after a failed read; this test throws it away.
        if (!complete)
            return nullptr;
        *out = result;
        return out;
    });
}

std::optional<uint32_t> ComputeHash_xxHash32(IDataProvider* provider, uint64_t start, uint64_t size)
{
    XxHashResult result;
    if (RunXxHash(provider, &result, XxHashType_XXH32, start, size) == nullptr)
        return std::nullopt;
    // The cast loses nothing, as an XXH32 digest fills just the low 32 bits.
    return static_cast<uint32_t>(result.low);
}

std::optional<uint64_t> ComputeHash_xxHash64(IDataProvider* provider, uint64_t start, uint64_t size)
{
    XxHashResult result;
    if (RunXxHash(provider, &result, XxHashType_XXH64, start, size) == nullptr)
        return std::nullopt;
    return result.low;
}

std::optional<uint64_t> ComputeHash_xxHash3_64(IDataProvider* provider, uint64_t start, uint64_t size)
{
    XxHashResult result;
    if (RunXxHash(provider, &result, XxHashType_XXH3_64, start, size) == nullptr)
        return std::nullopt;
    return result.low;
}

std::optional<XxHashResult> ComputeHash_xxHash3_128(IDataProvider* provider, uint64_t start, uint64_t size)
{
    XxHashResult result;
    if (RunXxHash(provider, &result, XxHashType_XXH3_128, start, size) == nullptr)
        return std::nullopt;
    return result;
}
