// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey/detail/EngineCommon.h"

#include "data/IDataProvider.h"
#include "data/IDataProviderSink.h"
#include "data/IDataProviderSource.h"

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/misc.h>
#include <cryptopp/rsa.h>
#include <cryptopp/xed25519.h>

namespace tessarin::pk {

using namespace CryptoPP;

// Raises the library's own exception type, so errors found here and errors from Crypto++ can be
// caught alike as CryptoPP::Exception.
void ThrowInvalidArgument(const std::string& text)
{
    throw InvalidArgument(text);
}

LengthLimitFilter::LengthLimitFilter(size_t minBytes, std::string tooShortText, size_t maxBytes,
                                     std::string tooLongText, BufferedTransformation* attachment)
    : m_minBytes(minBytes), m_maxBytes(maxBytes), m_tooShortText(std::move(tooShortText)),
      m_tooLongText(std::move(tooLongText))
{
    // The filter takes ownership of the attachment and deletes it with itself.
    Detach(attachment);
}

size_t LengthLimitFilter::Put2(const byte* inString, size_t length, int messageEnd, bool blocking)
{
    // m_seen never exceeds m_maxBytes, so the subtraction cannot wrap, whereas m_seen + length
    // could. With a maximum of 10 and 8 seen, 3 more bytes are refused before they are passed on.
    if (length > m_maxBytes - m_seen)
        throw InvalidArgument(m_tooLongText);
    m_seen += length;
    // The minimum can only be judged at the end of the message; earlier chunks have already gone
    // to the attachment by then.
    if (messageEnd && m_seen < m_minBytes)
        throw InvalidArgument(m_tooShortText);
    // The count starts afresh, so the limits apply to each message separately.
    if (messageEnd)
        m_seen = 0;
    return AttachedTransformation()->Put2(inString, length, messageEnd, blocking);
}

SecretString ReadWhole(IDataProvider* provider, bool hex, size_t maxBytes, const char* tooLongText)
{
    if (!provider)
        ThrowInvalidArgument("No key or signature provider");
    // Zero selects the key file limit together with its text, replacing any text the caller
    // passed.
    if (maxBytes == 0) {
        maxBytes = kMaxKeyFileBytes;
        tooLongText = kKeyFileTooLargeText;
    }
    // Raw input is refused by size before anything is read. Hex text is longer than the bytes it
    // stands for (200 digits for 100 bytes), so there only the filter below applies the limit.
    if (!hex && provider->GetSize() > maxBytes)
        ThrowInvalidArgument(tooLongText ? tooLongText : "Input too long");
    SecretString bytes;
    // The chain is built from its end: each new stage owns the one before it, and the limit sits
    // after the hex decoder so that it counts decoded bytes.
    BufferedTransformation* chain = new StringSinkTemplate<SecretString>(bytes);
    chain = new LengthLimitFilter(0, std::string(), maxBytes, tooLongText ? tooLongText : "Input too long", chain);
    if (hex)
        chain = new HexDecoder(chain);
    PumpWindow(provider, 0, provider->GetSize(), chain);
    return bytes;
}

namespace {

template <class Element>
bool HoldsValidPoint(const CryptoMaterial& key)
{
    // The cast gives null for a key of another kind or field, which then counts as valid.
    const auto* publicKey = dynamic_cast<const DL_PublicKey<Element>*>(&key);
    // Level 2: on the curve, not the identity, and in the subgroup of the base point.
    return !publicKey ||
           publicKey->GetAbstractGroupParameters().ValidateElement(2, publicKey->GetPublicElement(), nullptr);
}

} // namespace

void RequireValidPublicPoint(const CryptoMaterial& key)
{
    // A key matches at most one of the two point types and passes the other test unexamined; an
    // RSA key passes both.
    if (!HoldsValidPoint<ECPPoint>(key) || !HoldsValidPoint<EC2NPoint>(key))
        ThrowInvalidArgument("Invalid EC public key: its point is not on the key's curve");
}

void RequireValidKey(const CryptoMaterial& key)
{
    RequireValidPublicPoint(key);
    // Public keys are done after the point check; the levels below concern private keys only.
    if (!dynamic_cast<const PrivateKey*>(&key))
        return;
    // The library's levels that stay cheap at every load. Level 0 holds an elliptic private value to 1 .. order-1
    // (level 1 would test a binary field's polynomial for irreducibility, 160 ms on sect571r1). RSA at level 1
    // checks that the values fit together, without level 2's primality tests. ed25519 needs level 3 to compare the
    // public key a file carries with the secret's: signing under another public key gives the secret away.
    unsigned level = 0;
    if (dynamic_cast<const InvertibleRSAFunction*>(&key))
        level = 1;
    else if (dynamic_cast<const ed25519PrivateKey*>(&key))
        level = 3;
    // NullRNG throws when asked for random bytes, so a level chosen above must not need any.
    if (!key.Validate(NullRNG(), level))
        ThrowInvalidArgument(kInvalidPrivateKeyText);
}

void LoadKey(CryptoMaterial& key, IDataProvider* keyProvider, bool hex)
{
    const SecretString der = ReadWhole(keyProvider, hex);
    StringSource source(reinterpret_cast<const byte*>(der.data()), der.size(), true);
    // Load only decodes the structure and throws on malformed DER; the values themselves are
    // checked by the next call, so the key must not be used before it returns.
    key.Load(source);
    RequireValidKey(key);
}

uint64_t ProviderSize(IDataProvider* provider)
{
    return provider ? provider->GetSize() : 0;
}

uint64_t EffectiveWindow(IDataProvider* provider, uint64_t start, uint64_t size)
{
    if (!provider)
        return size;
    const uint64_t total = provider->GetSize();
    // The comparison keeps the unsigned subtraction from wrapping. Of 100 bytes, start 90 and size
    // 20 give 10, and start 120 gives 0.
    const uint64_t available = total > start ? total - start : 0;
    return size < available ? size : available;
}

void PumpWindow(IDataProvider* provider, uint64_t start, uint64_t size, BufferedTransformation* attachment)
{
    if (!provider) {
        // This function owns the attachment even when it fails, so callers must not delete it
        // afterwards.
        delete attachment;
        ThrowInvalidArgument("No input provider");
    }
    IDataProviderSource source(provider, start, size, true, attachment);
}

BufferedTransformation* NewOutput(IDataProvider* provider, bool asHex)
{
    if (!provider)
        ThrowInvalidArgument("No output provider");
    BufferedTransformation* sink = new IDataProviderSink(provider);
    // Upper-case digits without grouping: bytes 0A FF become "0AFF". The encoder owns the sink,
    // and the caller owns whichever object is returned.
    if (asHex)
        return new HexEncoder(sink, true, 0, "", "");
    return sink;
}

void WriteOutput(IDataProvider* provider, bool asHex, const std::string& bytes)
{
    member_ptr<BufferedTransformation> out(NewOutput(provider, asHex));
    out->Put(reinterpret_cast<const byte*>(bytes.data()), bytes.size());
    // Needed even for empty bytes, as it completes the message and flushes the encoder.
    out->MessageEnd();
}

SeededPool::SeededPool(const uint8_t* seed, uint32_t seedLength)
{
    // A null or empty seed is skipped, leaving the pool with the system's entropy alone.
    if (seed && seedLength)
        IncorporateEntropy(seed, seedLength);
}

} // namespace tessarin::pk
