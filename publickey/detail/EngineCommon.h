// SPDX-License-Identifier: GPL-3.0-or-later
// What every public-key operation shares: error text, key and data reading, output chains, generators.
#pragma once

#include "data/EngineErrors.h"
#include "data/SecretString.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/osrng.h>

#include <cstdint>
#include <string>

class IDataProvider;

namespace tessarin::pk {

using tessarin::engine::GuardOperation;
using tessarin::engine::SecretString;

/** Throws the library's exception of the invalid-argument kind. */
[[noreturn]] void ThrowInvalidArgument(const std::string& text);

/** The most a key file may hold (decoded); a key of any size we make is far smaller. */
inline constexpr size_t kMaxKeyFileBytes = 1024 * 1024;
inline constexpr char kKeyFileTooLargeText[] = "Key file too large: a key file holds at most 1 MiB";

/**
 * Reads a whole provider (offset 0, its full size), through a hex decoder when hex is set, into memory that
 * is wiped when freed.
 * @param maxBytes the decoded bytes may not exceed it (0: kMaxKeyFileBytes, with kKeyFileTooLargeText): more
 *        raises the library's invalid-argument exception with tooLongText, before more than that is held.
 */
SecretString ReadWhole(IDataProvider* provider, bool hex, size_t maxBytes = 0, const char* tooLongText = nullptr);

/**
 * Raises the library's invalid-argument exception when key is an EC public key whose point is not on its
 * curve, is the identity, or lies outside the base point's subgroup: a ciphertext for it could never be opened.
 */
void RequireValidPublicPoint(const CryptoPP::CryptoMaterial& key);

/** The text for a private key whose values are out of range or do not fit together (openssl's words). */
inline constexpr char kInvalidPrivateKeyText[] = "invalid private key";

/**
 * The check every loaded key passes, whatever its encoding: an EC public key must pass RequireValidPublicPoint;
 * a private key whose values fail the library's check raises the invalid-argument exception with
 * kInvalidPrivateKeyText: an EC private value outside 1 .. order-1, RSA values that do not fit together (n = p*q,
 * e*d = 1, the CRT values), an ed25519 key carrying a public key that is not its secret's.
 */
void RequireValidKey(const CryptoPP::CryptoMaterial& key);

/**
 * Reads a whole key provider (DER, hex text when hex) into key material; trailing bytes are ignored. The key
 * must pass RequireValidKey.
 */
void LoadKey(CryptoPP::CryptoMaterial& key, IDataProvider* keyProvider, bool hex);

/** The provider's size as it reports it (0 when it cannot tell). */
uint64_t ProviderSize(IDataProvider* provider);

/** The bytes the window can deliver: size, cut at the provider's end. */
uint64_t EffectiveWindow(IDataProvider* provider, uint64_t start, uint64_t size);

/** Pumps the window [start, start + size) of a provider completely into attachment (which it takes). */
void PumpWindow(IDataProvider* provider, uint64_t start, uint64_t size, CryptoPP::BufferedTransformation* attachment);

/** A new sink over the provider, behind an upper-case hex encoder without separators when asHex is set. */
CryptoPP::BufferedTransformation* NewOutput(IDataProvider* provider, bool asHex);

/** Writes bytes to the provider from offset 0 through NewOutput and ends the message. */
void WriteOutput(IDataProvider* provider, bool asHex, const std::string& bytes);

/**
 * The seeded pool of the operations that take a seed: seeded from the system's generator, with the
 * caller's seed mixed in on top, so the seed never replaces the system's entropy.
 */
class SeededPool : public CryptoPP::AutoSeededRandomPool
{
public:
    SeededPool(const uint8_t* seed, uint32_t seedLength);
};

/**
 * A filter that passes bytes on but raises the library's invalid-argument exception with tooLongText once
 * more than maxBytes have reached it, and with tooShortText when the message ends before minBytes did
 * (before the end of the message is passed on, so a decryptor behind it never sees a short ciphertext).
 */
class LengthLimitFilter : public CryptoPP::Bufferless<CryptoPP::Filter>
{
public:
    LengthLimitFilter(size_t minBytes, std::string tooShortText, size_t maxBytes, std::string tooLongText,
                      CryptoPP::BufferedTransformation* attachment);
    size_t Put2(const CryptoPP::byte* inString, size_t length, int messageEnd, bool blocking) override;

private:
    size_t m_minBytes;
    size_t m_maxBytes;
    size_t m_seen = 0;
    std::string m_tooShortText;
    std::string m_tooLongText;
};

} // namespace tessarin::pk
