// SPDX-License-Identifier: GPL-3.0-or-later
// EDON-R entry points that the static LibRHash carries but its public header does not name.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

/**
 * The library's EDON-R context (edonr.h of LibRHash 1.4): a 256-byte union of the 256- and 512-bit message
 * buffers and states, the byte count and the digest length. 272 bytes, as the library's init functions write.
 */
struct rhash_edonr_ctx
{
    uint64_t state[32];
    uint64_t length;
    unsigned digestLength;
};

void rhash_edonr224_init(rhash_edonr_ctx* ctx);
void rhash_edonr256_update(rhash_edonr_ctx* ctx, const unsigned char* data, size_t length);
void rhash_edonr256_final(rhash_edonr_ctx* ctx, unsigned char* result);
void rhash_edonr384_init(rhash_edonr_ctx* ctx);
void rhash_edonr512_update(rhash_edonr_ctx* ctx, const unsigned char* data, size_t length);
void rhash_edonr512_final(rhash_edonr_ctx* ctx, unsigned char* result);
}

static_assert(sizeof(rhash_edonr_ctx) == 272, "layout of LibRHash's edonr_ctx");
