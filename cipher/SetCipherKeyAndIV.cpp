// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/SetCipherKeyAndIV.h"

#include "cipher/CipherErrors.h"

#include <cryptopp/algparam.h>
#include <cryptopp/argnames.h>
#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>

#include <algorithm>
#include <cstring>

using namespace tessarin::cipher;

namespace {

// The IV buffer stays bounded for objects whose IV limit is huge (GCM), unless the IV given is longer.
constexpr size_t kIvBufferLimit = 4096;

// usedLength never exceeds bufferLength; the buffer is zero-filled, and only its first usedLength
// bytes go to the cipher.
struct IvFit
{
    size_t bufferLength;
    size_t usedLength;
};

// Fits the IV length to the object's limits. Where minimum and maximum are both 16, a 5-byte IV
// uses 16 bytes, a 20-byte one is cut to 16, and an absent one uses IVSize().
IvFit FitIv(const CryptoPP::SimpleKeyingInterface& cipher, size_t ivLength)
{
    try {
        const size_t maxIv = cipher.MaxIVLength();
        size_t buffer = maxIv;
        if (buffer > kIvBufferLimit) {
            // With a huge maximum the buffer follows the IV given: 5000 bytes get a buffer of
            // 5000, although that is above kIvBufferLimit.
            buffer = std::max(ivLength, static_cast<size_t>(cipher.IVSize()));
            if (buffer > kIvBufferLimit)
                buffer = std::max(ivLength, kIvBufferLimit);
        }
        size_t used = ivLength;
        if (ivLength == 0)
            used = cipher.IVSize();
        else if (ivLength > maxIv)
            used = maxIv;
        else if (ivLength < cipher.MinIVLength())
            used = cipher.MinIVLength();
        return {buffer, std::min(used, buffer)};
    } catch (const CryptoPP::Exception&) {
        // An object without IV limits: take its IV size (which throws on to the caller when it has none).
        const size_t buffer = cipher.IVSize();
        return {buffer, std::min(ivLength, buffer)};
    }
}

} // namespace

int SetCipherKeyAndIV(CryptoPP::SimpleKeyingInterface& cipher, const uint8_t* key, size_t keyLength, int32_t useIV,
                      const uint8_t* iv, size_t ivLength, char* errorText, int32_t errorTextSize,
                      const CryptoPP::NameValuePairs* extraParams)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        // An empty key is the all-zero key of the shortest valid length.
        const size_t validKeyLength = cipher.GetValidKeyLength(keyLength);
        // The key is padded with zeros or cut to the valid length: for AES, 20 bytes become 24 and
        // 40 become 32.
        CryptoPP::SecByteBlock keyBuffer(validKeyLength);
        std::memset(keyBuffer.data(), 0, keyBuffer.size());
        if (key && keyLength > 0)
            std::memcpy(keyBuffer.data(), key, std::min(keyLength, validKeyLength));

        const CryptoPP::NameValuePairs& extra = extraParams ? *extraParams : CryptoPP::g_nullNameValuePairs;
        if (useIV == 0) {
            cipher.SetKey(keyBuffer.data(), keyBuffer.size(), extra);
            return 1;
        }

        const IvFit fit = FitIv(cipher, ivLength);
        CryptoPP::SecByteBlock ivBuffer(fit.bufferLength);
        // An object may report an IV length of 0, which leaves the block without memory to clear.
        if (!ivBuffer.empty())
            std::memset(ivBuffer.data(), 0, ivBuffer.size());
        if (iv && ivLength > 0)
            std::memcpy(ivBuffer.data(), iv, std::min(ivLength, fit.usedLength));

        // The parameter points into ivBuffer rather than copying it, so the buffer must live until
        // SetKey returns. The false keeps Crypto++ from throwing when the object never reads the
        // IV.
        const CryptoPP::AlgorithmParameters ivParams = CryptoPP::MakeParameters(
            CryptoPP::Name::IV(),
            CryptoPP::ConstByteArrayParameter(static_cast<const CryptoPP::byte*>(ivBuffer.data()), fit.usedLength),
            false);
        // The IV pairs come first and are searched first, so an IV in extraParams does not replace
        // the fitted one.
        cipher.SetKey(keyBuffer.data(), keyBuffer.size(), CryptoPP::CombinedNameValuePairs(ivParams, extra));
        return 1;
    });
}
