// SPDX-License-Identifier: GPL-3.0-or-later
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "hashing/KeyedDigestOperations.h"

#include "data/EngineErrors.h"
#include "hashing/DigestOperations.h"

#include <cryptopp/hmac.h>
#include <cryptopp/lsh.h>
#include <cryptopp/md2.h>
#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/panama.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/shake.h>
#include <cryptopp/siphash.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

using namespace CryptoPP;
using tessarin::engine::GuardOperation;

namespace {

// Computes a keyed digest of a byte window read from a data provider. One thin function per
// algorithm picks a Crypto++ class and passes its arguments unchanged to ComputeKeyedRow, which
// builds that object from the key and lets HashDataProviderRange stream the window through it and
// return the text. Both steps run inside GuardOperation, so a rejected key and a failed read reach
// the caller the same way, as an empty string. Calls share nothing but the constant noKey byte. A
// new algorithm needs a type that can be constructed from a key pointer and a length.
template <class Mac>
std::string ComputeKeyedRow(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                            char* errorText, int errorTextSize)
{
    // An empty key may come without a buffer; the library copies from the pointer it is given.
    static const byte noKey = 0;
    // The std::string() argument is the value handed back on failure; callers can tell it from a
    // digest because a digest is never empty.
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        // Built inside the guarded lambda because the constructor sets the key and throws on a
        // length the algorithm refuses. Being local, it is destroyed, key material included,
        // before the result leaves this function.
        Mac mac(key != nullptr ? key : &noKey, keyLength);
        // The mac is passed as an ordinary hash object: once it holds its key, it takes data and
        // gives its tag through the same Crypto++ interface as an unkeyed hash.
        return HashDataProviderRange(data, start, size, mac, errorText, errorTextSize);
    });
}

} // namespace

std::string ComputeHmac_MD2(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                            char* errorText, int errorTextSize)
{
    // MD2 works on 16-byte blocks, so HMAC first hashes a key of 17 bytes or more down to 16; the
    // other HMAC hashes here accept at least 64 key bytes unhashed.
    return ComputeKeyedRow<HMAC<Weak::MD2>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_MD4(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                            char* errorText, int errorTextSize)
{
    // The Weak namespace can be named here because CRYPTOPP_ENABLE_NAMESPACE_WEAK is defined ahead
    // of the library's headers; the define has to stay above them.
    return ComputeKeyedRow<HMAC<Weak::MD4>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_MD5(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                            char* errorText, int errorTextSize)
{
    // HMAC pads a short key with zeros to the 64-byte block, so a 2-byte key and the same key with
    // a zero byte added give one and the same digest.
    return ComputeKeyedRow<HMAC<Weak::MD5>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_SHA1(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                             char* errorText, int errorTextSize)
{
    // A 65-byte key exceeds the 64-byte block and is replaced by its 20-byte SHA-1 digest; passing
    // that digest as the key gives the same result.
    return ComputeKeyedRow<HMAC<SHA1>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_SHA224(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                               uint32_t keyLength, char* errorText, int errorTextSize)
{
    // SHA-224 starts from other initial values than SHA-256, so this result is not a shortened
    // ComputeHmac_SHA256.
    return ComputeKeyedRow<HMAC<SHA224>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_SHA256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                               uint32_t keyLength, char* errorText, int errorTextSize)
{
    // HMAC hashes in two layers, the padded key with the window and then the padded key with that
    // 32-byte digest, so the window is read just once.
    return ComputeKeyedRow<HMAC<SHA256>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_SHA384(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                               uint32_t keyLength, char* errorText, int errorTextSize)
{
    // The block is 128 bytes here: a 100-byte key is used as it is, while ComputeHmac_SHA256 would
    // hash it first.
    return ComputeKeyedRow<HMAC<SHA384>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_SHA512(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                               uint32_t keyLength, char* errorText, int errorTextSize)
{
    // Same 128-byte key threshold as SHA-384, but a longer key shrinks to 64 bytes instead of 48.
    return ComputeKeyedRow<HMAC<SHA512>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_Tiger(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                              uint32_t keyLength, char* errorText, int errorTextSize)
{
    // A key above 64 bytes shrinks to Tiger's 24-byte digest before padding.
    return ComputeKeyedRow<HMAC<Tiger>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_Whirlpool(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize)
{
    // Whirlpool's digest and block are both 64 bytes, so a hashed long key fills the block and
    // needs no zero padding.
    return ComputeKeyedRow<HMAC<Whirlpool>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_RIPEMD128(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize)
{
    // Keys above 64 bytes shrink to 16 bytes, the shortest of the four RIPEMD variants.
    return ComputeKeyedRow<HMAC<RIPEMD128>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_RIPEMD160(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize)
{
    return ComputeKeyedRow<HMAC<RIPEMD160>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_RIPEMD256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize)
{
    // RIPEMD-256 is a hash of its own, not RIPEMD-128 run longer, so neither result can be derived
    // from the other.
    return ComputeKeyedRow<HMAC<RIPEMD256>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_RIPEMD320(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize)
{
    return ComputeKeyedRow<HMAC<RIPEMD320>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeMac_PanamaLittleEndian(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                          uint32_t keyLength, char* errorText, int errorTextSize)
{
    // Not an HMAC: the Panama MAC feeds the key into the hash ahead of the window in a single
    // pass, so there is no block threshold and no zero padding.
    return ComputeKeyedRow<Weak::PanamaMAC<LittleEndian>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeMac_PanamaBigEndian(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                       uint32_t keyLength, char* errorText, int errorTextSize)
{
    // The template argument sets the byte order in which input and output words are taken; the
    // rest matches the little-endian row.
    return ComputeKeyedRow<Weak::PanamaMAC<BigEndian>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeMac_SipHash_2_4_64(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                      uint32_t keyLength, char* errorText, int errorTextSize)
{
    // The arguments are 2 rounds per 8-byte message word, 4 closing rounds, and false for the
    // 8-byte tag.
    return ComputeKeyedRow<SipHash<2, 4, false>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeMac_SipHash_2_4_128(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                       uint32_t keyLength, char* errorText, int errorTextSize)
{
    // The true flag selects the 16-byte tag and also changes the starting state, so its first half
    // is not the 64-bit result.
    return ComputeKeyedRow<SipHash<2, 4, true>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeMac_SipHash_4_8_64(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                      uint32_t keyLength, char* errorText, int errorTextSize)
{
    // Twice the rounds of the 2-4 form in both phases, with the same 16-byte key.
    return ComputeKeyedRow<SipHash<4, 8, false>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeMac_SipHash_4_8_128(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                       uint32_t keyLength, char* errorText, int errorTextSize)
{
    return ComputeKeyedRow<SipHash<4, 8, true>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_SHAKE_128(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize)
{
    // SHAKE has no fixed output length; HMAC takes the class's default of 32 bytes for both
    // layers. Its block is 168 bytes, so longer keys are hashed first.
    return ComputeKeyedRow<HMAC<SHAKE128>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_SHAKE_256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize)
{
    // The default output grows to 64 bytes while the block drops to 136, so a 150-byte key is
    // hashed here but not under SHAKE128.
    return ComputeKeyedRow<HMAC<SHAKE256>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_LSH_256_224(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize)
{
    // Crypto++'s LSH224 is the 224-bit output of the LSH-256 family, with 128-byte blocks.
    return ComputeKeyedRow<HMAC<LSH224>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_LSH_256_256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize)
{
    return ComputeKeyedRow<HMAC<LSH256>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_LSH_512_256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize)
{
    // LSH512_256 names the family first and the output second; swapping in LSH256 would compile
    // and give a different digest of the same length.
    return ComputeKeyedRow<HMAC<LSH512_256>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_LSH_512_384(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize)
{
    // LSH384 belongs to the LSH-512 family, whose 256-byte block leaves keys up to that length
    // unhashed.
    return ComputeKeyedRow<HMAC<LSH384>>(data, start, size, key, keyLength, errorText, errorTextSize);
}

std::string ComputeHmac_LSH_512_512(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize)
{
    return ComputeKeyedRow<HMAC<LSH512>>(data, start, size, key, keyLength, errorText, errorTextSize);
}
