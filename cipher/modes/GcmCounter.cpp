// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/modes/GcmCounter.h"

#include <cstring>

namespace tessarin::cipher {

namespace {

// Big-endian: p[0] lands in the top byte, so bit 63 is the block's first bit in GCM's order.
uint64_t Load64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

void Store64(uint64_t v, uint8_t* p)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

} // namespace

void GcmMultiply(const uint8_t x[16], const uint8_t y[16], uint8_t out[16])
{
    // Both inputs are read before out is written; GcmPreCounter relies on this when it multiplies
    // y in place.
    const uint64_t xh = Load64(x);
    const uint64_t xl = Load64(x + 8);
    uint64_t vh = Load64(y);
    uint64_t vl = Load64(y + 8);
    uint64_t zh = 0;
    uint64_t zl = 0;
    for (int i = 0; i < 128; ++i) {
        const uint64_t bit = i < 64 ? (xh >> (63 - i)) & 1 : (xl >> (127 - i)) & 1;
        const uint64_t mask = 0 - bit;
        zh ^= vh & mask;
        zl ^= vl & mask;
        // Taken before the shift drops it: a 1 leaving the right end is folded back into vh as the
        // reduction constant.
        const uint64_t carry = 0 - (vl & 1);
        vl = (vl >> 1) | (vh << 63);
        vh = (vh >> 1) ^ (0xE100000000000000ull & carry);
    }
    Store64(zh, out);
    Store64(zl, out + 8);
}

void GcmPreCounter(const uint8_t h[16], const uint8_t* iv, size_t ivLength, uint8_t j0[16])
{
    if (ivLength == 12) {
        std::memcpy(j0, iv, 12);
        const uint8_t one[4] = {0, 0, 0, 1};
        std::memcpy(j0 + 12, one, 4);
        return;
    }
    // Other lengths are hashed in zero-padded 16-byte blocks: 20 bytes take two rounds, of 16 and
    // 4.
    uint8_t y[16] = {};
    for (size_t offset = 0; offset < ivLength; offset += 16) {
        const size_t n = ivLength - offset < 16 ? ivLength - offset : 16;
        for (size_t i = 0; i < n; ++i)
            y[i] ^= iv[offset + i];
        GcmMultiply(y, h, y);
    }
    uint8_t lengths[16] = {};
    // The length counts bits: a 16-byte IV gives 128, so the last byte is 0x80.
    Store64(static_cast<uint64_t>(ivLength) * 8, lengths + 8);
    for (int i = 0; i < 16; ++i)
        y[i] ^= lengths[i];
    GcmMultiply(y, h, j0);
}

void GcmIncrement32(uint8_t block[16])
{
    // The carry stops at byte 12: FF FF FF FF becomes four zeros and bytes 0 to 11 stay.
    for (int i = 15; i >= 12; --i) {
        if (++block[i] != 0)
            break;
    }
}

} // namespace tessarin::cipher
