// SPDX-License-Identifier: GPL-3.0-or-later
// The xxHash rows: XXH32, XXH64, XXH3 64-bit and XXH3 128-bit (seed 0, default secret) of a provider window.
#pragma once

#include <cstdint>
#include <optional>

class IDataProvider;

/** An xxHash value: XXH32 in the low 32 bits of low; XXH64 and XXH3 64-bit in low; XXH3 128-bit in both. */
struct XxHashResult
{
    uint64_t low = 0;
    uint64_t high = 0;
};

/** Values of RunXxHash's type. */
enum XxHashType : uint32_t
{
    XxHashType_XXH32 = 0,
    XxHashType_XXH64 = 1,
    XxHashType_XXH3_128 = 2,
    XxHashType_XXH3_64 = 3,
};

/**
 * Hashes the provider's bytes [start, start + size) with the algorithm of type (any other value acts as
 * XXH32), read in large blocks at explicit offsets; the provider's position is never moved. Fills out and
 * returns it; returns null (out untouched) when a read fails or the data ends before the window does, so that
 * no partial value can pass for the window's. An empty window reads nothing and gives the empty message's
 * value. Thread-safe for distinct providers.
 */
XxHashResult* RunXxHash(IDataProvider* provider, XxHashResult* out, uint32_t type, uint64_t start, uint64_t size);

/** "xxHash32" (row 160), shown as "0x%08X"; empty on a failed read. */
std::optional<uint32_t> ComputeHash_xxHash32(IDataProvider* provider, uint64_t start, uint64_t size);
/** "xxHash64" (row 161), shown as "0x%016llX"; empty on a failed read. */
std::optional<uint64_t> ComputeHash_xxHash64(IDataProvider* provider, uint64_t start, uint64_t size);
/** "xxHash3_64" (row 162), shown as "0x%016llX"; empty on a failed read. */
std::optional<uint64_t> ComputeHash_xxHash3_64(IDataProvider* provider, uint64_t start, uint64_t size);
/** "xxHash3_128" (row 163), shown as "0x%016llX%016llX", high then low; empty on a failed read. */
std::optional<XxHashResult> ComputeHash_xxHash3_128(IDataProvider* provider, uint64_t start, uint64_t size);
