// SPDX-License-Identifier: GPL-3.0-or-later
// GCM's counter blocks and field product written out (NIST SP 800-38D): Crypto++ 8.7 carries the first counter
// increment into the IV half of the block, so the engine sets the counters itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessarin::cipher {

/** x * y in GCM's field, bit order of the standard (its algorithm 1); out may alias x or y. */
void GcmMultiply(const uint8_t x[16], const uint8_t y[16], uint8_t out[16]);

/** The pre-counter block J0 of iv under the hash subkey h (E_K of the zero block). */
void GcmPreCounter(const uint8_t h[16], const uint8_t* iv, size_t ivLength, uint8_t j0[16]);

/** inc32: adds one to the low 32 bits only, which wrap. */
void GcmIncrement32(uint8_t block[16]);

} // namespace tessarin::cipher
