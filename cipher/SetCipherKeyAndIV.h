// SPDX-License-Identifier: GPL-3.0-or-later
// Keys a freshly built Crypto++ cipher object from key and IV bytes of any length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CryptoPP {
class SimpleKeyingInterface;
class NameValuePairs;
} // namespace CryptoPP

/**
 * Keys cipher with key and, when useIV is not 0, with iv, both fitted to what the object accepts: the key to
 * the nearest valid length (zero-padded or cut); the IV within the object's IV limits (an empty IV is the
 * all-zero IV of its default size, a short one is zero-padded, a long one cut). An empty key is the all-zero
 * key of the shortest valid length (the operations refuse it for encryption, kEmptyKeyText).
 * extraParams, when given, reach the object's keying beside the IV (a CCM digest size).
 * Returns 1 when keyed; 0 with the library's text in errorText.
 */
int SetCipherKeyAndIV(CryptoPP::SimpleKeyingInterface& cipher, const uint8_t* key, size_t keyLength, int32_t useIV,
                      const uint8_t* iv, size_t ivLength, char* errorText, int32_t errorTextSize,
                      const CryptoPP::NameValuePairs* extraParams = nullptr);
