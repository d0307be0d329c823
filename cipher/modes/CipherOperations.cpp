// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/modes/CipherOperations.h"

#include "cipher/CipherPipelines.h"
#include "cipher/SetCipherKeyAndIV.h"
#include "cipher/modes/GcmCounter.h"

#include <cryptopp/algparam.h>
#include <cryptopp/argnames.h>
#include <cryptopp/ccm.h>
#include <cryptopp/cmac.h>
#include <cryptopp/eax.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/misc.h>
#include <cryptopp/modes.h>

#include <cstring>
#include <optional>
#include <string>

namespace tessarin::cipher {

void ThrowInvalidOperation()
{
    throw CryptoPP::InvalidArgument(kInvalidOperationText);
}

int KeyAndRunPlain(CryptoPP::SymmetricCipher& cipher, bool needsUniqueIv, TESSARIN_PLAIN_OPERATION_PARAMS,
                   CryptoPP::SymmetricCipher* twin)
{
    if (needsUniqueIv && useIV != 0 && ivLength == 0 && direction == CipherDirection::Encrypt)
        throw CryptoPP::InvalidArgument(kEmptyIvText);
    // An empty key is the all-zero key: nothing is made with it, but what was made with it still opens.
    if (keyLength == 0 && direction == CipherDirection::Encrypt)
        throw CryptoPP::InvalidArgument(kEmptyKeyText);
    if (!SetCipherKeyAndIV(cipher, key, keyLength, useIV, iv, ivLength, errorText, errorTextSize))
        return 0;
    // Padding does not apply to a counter mode; the others are left to the filter, which refuses them.
    if (twin && (padding == CipherPadding::None || padding == CipherPadding::Default)) {
        if (!SetCipherKeyAndIV(*twin, key, keyLength, useIV, iv, ivLength, errorText, errorTextSize))
            return 0;
        const SplitKeystream split{*twin,
                                   [&](int which, uint64_t offset) { (which == 0 ? cipher : *twin).Seek(offset); }};
        RunCounterSideBySide(input, start, size, cipher, split, output);
        return 1;
    }
    RunCipherPipeline(input, start, size, output, padding, cipher);
    return 1;
}

namespace {

/** A keyed authenticated mode's own counter mode, set to the first block of the message. */
class KeystreamAccess
{
public:
    virtual CryptoPP::SymmetricCipher& Keystream() = 0;

protected:
    ~KeystreamAccess() = default;
};

// The authenticated modes over a cipher object that the operation owns: the library's CCM, GCM and EAX
// bodies are compiled once instead of once per row.
template <class ModeBase>
class ModeOverCipher : public ModeBase, public KeystreamAccess
{
public:
    ModeOverCipher(CryptoPP::BlockCipher& cipher, bool encryption) : m_cipher(cipher), m_encryption(encryption) {}
    bool IsForwardTransformation() const override { return m_encryption; }
    CryptoPP::SymmetricCipher& Keystream() override { return this->AccessSymmetricCipher(); }

protected:
    CryptoPP::BlockCipher& AccessBlockCipher() override { return m_cipher; }

private:
    CryptoPP::BlockCipher& m_cipher;
    bool m_encryption;
};

class CcmOverCipher final : public ModeOverCipher<CryptoPP::CCM_Base>
{
public:
    using ModeOverCipher::ModeOverCipher;

private:
    int DefaultDigestSize() const override { return 16; }
};

/**
 * The library seeks its counter to J0 + 1 with a carry through all 128 bits, so a J0 ending in ffffffff (possible
 * with any IV that is not 12 bytes long) gives a wrong keystream. The counter is set here to inc32(J0), and back
 * to J0 for the tag; the library's own increments past that point already stay within the low 32 bits.
 */
class GcmOverCipher final : public ModeOverCipher<CryptoPP::GCM_Base>
{
public:
    using ModeOverCipher::ModeOverCipher;

private:
    CryptoPP::GCM_TablesOption GetTablesOption() const override { return CryptoPP::GCM_2K_Tables; }

    void Resync(const CryptoPP::byte* iv, size_t length) override
    {
        GCM_Base::Resync(iv, length);
        CryptoPP::byte h[16] = {};
        AccessBlockCipher().ProcessBlock(h);
        GcmPreCounter(h, iv, length, m_j0);
        CryptoPP::byte counter[16];
        std::memcpy(counter, m_j0.data(), sizeof counter);
        GcmIncrement32(counter);
        m_ctr.Resynchronize(counter, sizeof counter);
    }

public:
    /** Sets the counter mode to a byte offset of the message, a multiple of 16: inc32 applied 1 + offset / 16 times. */
    void SeekKeystream(uint64_t offset)
    {
        CryptoPP::byte counter[16];
        std::memcpy(counter, m_j0.data(), sizeof counter);
        const auto low = CryptoPP::GetWord<CryptoPP::word32>(false, CryptoPP::BIG_ENDIAN_ORDER, counter + 12);
        CryptoPP::PutWord(false, CryptoPP::BIG_ENDIAN_ORDER, counter + 12,
                          static_cast<CryptoPP::word32>(low + 1 + offset / 16));
        m_ctr.Resynchronize(counter, sizeof counter);
    }

private:
    void AuthenticateLastFooterBlock(CryptoPP::byte* mac, size_t macSize) override
    {
        m_ctr.Resynchronize(m_j0.data(), static_cast<int>(m_j0.size()));
        GCM_Base::AuthenticateLastFooterBlock(mac, macSize);
    }

    CryptoPP::FixedSizeSecBlock<CryptoPP::byte, 16> m_j0;
};

class CmacOverCipher final : public CryptoPP::CMAC_Base
{
public:
    explicit CmacOverCipher(CryptoPP::BlockCipher& cipher) : m_cipher(cipher) {}
    std::string AlgorithmName() const override { return "CMAC(" + m_cipher.AlgorithmName() + ")"; }
    size_t MinKeyLength() const override { return m_cipher.MinKeyLength(); }
    size_t MaxKeyLength() const override { return m_cipher.MaxKeyLength(); }
    size_t DefaultKeyLength() const override { return m_cipher.DefaultKeyLength(); }
    size_t GetValidKeyLength(size_t length) const override { return m_cipher.GetValidKeyLength(length); }
    IV_Requirement IVRequirement() const override { return NOT_RESYNCHRONIZABLE; }

private:
    CryptoPP::BlockCipher& AccessCipher() override { return m_cipher; }

    CryptoPP::BlockCipher& m_cipher;
};

class EaxOverCipher final : public CryptoPP::EAX_Base, public KeystreamAccess
{
public:
    EaxOverCipher(CryptoPP::BlockCipher& cipher, bool encryption) : m_cmac(cipher), m_encryption(encryption) {}
    bool IsForwardTransformation() const override { return m_encryption; }
    CryptoPP::SymmetricCipher& Keystream() override { return AccessSymmetricCipher(); }
    /** The CMAC under the mode's key (OMAC in EAX's terms). */
    CryptoPP::CMAC_Base& Mac() { return m_cmac; }

private:
    CryptoPP::CMAC_Base& AccessMAC() override { return m_cmac; }

    CmacOverCipher m_cmac;
    bool m_encryption;
};

std::unique_ptr<CryptoPP::SymmetricCipher> PlainModeOver(CipherModeId mode, bool encryption,
                                                         CryptoPP::BlockCipher& cipher)
{
    // The library's external-cipher modes take an IV at construction and CFB, OFB and CTR encrypt it at once:
    // the cipher gets an all-zero stand-in key until the mode object is keyed with the real key and IV.
    CryptoPP::SecByteBlock iv(cipher.BlockSize());
    std::memset(iv.data(), 0, iv.size());
    if (mode != CipherModeId::ECB) {
        CryptoPP::SecByteBlock standIn(cipher.DefaultKeyLength());
        std::memset(standIn.data(), 0, standIn.size());
        cipher.SetKey(standIn.data(), standIn.size());
    }
    using namespace CryptoPP;
    switch (mode) {
    case CipherModeId::ECB:
        if (encryption)
            return std::make_unique<ECB_Mode_ExternalCipher::Encryption>(cipher);
        return std::make_unique<ECB_Mode_ExternalCipher::Decryption>(cipher);
    case CipherModeId::CBC:
        if (encryption)
            return std::make_unique<CBC_Mode_ExternalCipher::Encryption>(cipher, iv.data());
        return std::make_unique<CBC_Mode_ExternalCipher::Decryption>(cipher, iv.data());
    case CipherModeId::CFB:
        if (encryption)
            return std::make_unique<CFB_Mode_ExternalCipher::Encryption>(cipher, iv.data());
        return std::make_unique<CFB_Mode_ExternalCipher::Decryption>(cipher, iv.data());
    case CipherModeId::OFB:
        return std::make_unique<OFB_Mode_ExternalCipher::Encryption>(cipher, iv.data());
    case CipherModeId::CTR:
        return std::make_unique<CTR_Mode_ExternalCipher::Encryption>(cipher, iv.data());
    default:
        throw CryptoPP::InvalidArgument(kInvalidModeText + std::to_string(static_cast<int32_t>(mode)));
    }
}

/**
 * Tag sizes: 0 asks for the mode's default; a negative size or one above what the mode makes is refused. New tags
 * are at least 4 bytes (a shorter one is forged by trying); decryption still checks shorter ones, so data made
 * with them still opens.
 */
constexpr int32_t kMinNewTagSize = 4;

// GCM's longest message: 2^32 - 2 blocks (the library refuses longer ones itself).
constexpr uint64_t kGcmMaxMessage = ((uint64_t{1} << 32) - 2) * 16;

void CheckTagSize(CipherModeId mode, int32_t tagSize, int32_t maxTagSize, CipherDirection direction)
{
    const std::string size = std::to_string(tagSize);
    if (tagSize < 0)
        throw CryptoPP::InvalidArgument("Invalid MAC size " + size + ": a MAC size cannot be negative");
    if (tagSize > maxTagSize) {
        throw CryptoPP::InvalidArgument("Invalid MAC size " + size + ": " +
                                        CipherModeTable[static_cast<int32_t>(mode)].shortName +
                                        " makes tags of at most " + std::to_string(maxTagSize) + " bytes here");
    }
    if (direction == CipherDirection::Encrypt && tagSize != 0 && tagSize < kMinNewTagSize) {
        throw CryptoPP::InvalidArgument("MAC size " + size + " is too short: new tags need at least " +
                                        std::to_string(kMinNewTagSize) + " bytes");
    }
}

/** Builds the authenticated object of mode over cipher. */
std::unique_ptr<CryptoPP::AuthenticatedSymmetricCipher> AuthenticatedModeOver(CipherModeId mode, bool encryption,
                                                                              CryptoPP::BlockCipher& cipher)
{
    if (mode == CipherModeId::CCM)
        return std::make_unique<CcmOverCipher>(cipher, encryption);
    if (mode == CipherModeId::GCM)
        return std::make_unique<GcmOverCipher>(cipher, encryption);
    if (mode == CipherModeId::EAX)
        return std::make_unique<EaxOverCipher>(cipher, encryption);
    throw CryptoPP::InvalidArgument(kInvalidModeText + std::to_string(static_cast<int32_t>(mode)));
}

/** Keys an authenticated object; CCM also learns its tag size and the data lengths. Returns false on failure. */
bool KeyAuthenticated(CryptoPP::AuthenticatedSymmetricCipher& cipher, bool isCcm, uint64_t messageLength,
                      const uint8_t* key, size_t keyLength, const uint8_t* iv, size_t ivLength, size_t authDataLength,
                      int32_t tagSize, char* errorText, int32_t errorTextSize)
{
    // CCM's tag length is part of its first block, so the tag size has to reach the object when it is keyed;
    // cutting a 16-byte tag instead gives tags that no other CCM implementation accepts.
    const CryptoPP::AlgorithmParameters ccmParams =
        CryptoPP::MakeParameters(CryptoPP::Name::DigestSize(), tagSize, false);
    if (!SetCipherKeyAndIV(cipher, key, keyLength, 1, iv, ivLength, errorText, errorTextSize,
                           isCcm ? &ccmParams : nullptr))
        return false;
    if (isCcm)
        cipher.SpecifyDataLengths(authDataLength, messageLength, 0);
    return true;
}

/** A row's cipher object and an authenticated mode over it. */
struct ModeObject
{
    std::unique_ptr<CryptoPP::BlockCipher> cipher;
    std::unique_ptr<CryptoPP::AuthenticatedSymmetricCipher> mode;
};

/**
 * GCM's tag over the ciphertext alone: a keyed GCM object takes what GHASH covers in the whole message as additional
 * data (the additional data padded to a block, then the ciphertext), so its tag differs from the message's only in
 * the length block L, by (L ^ L') * H.
 */
class GcmTagFeed
{
public:
    GcmTagFeed(CryptoPP::AuthenticatedSymmetricCipher& keyed, const CryptoPP::byte h[16], const uint8_t* authData,
               size_t authDataLength, uint64_t cipherLength, size_t tagLength)
        : m_keyed(keyed), m_cipherLength(cipherLength), m_authDataLength(authDataLength), m_tag(cipherLength, tagLength)
    {
        std::memcpy(m_h, h, sizeof m_h);
        const CryptoPP::byte zeros[16] = {};
        if (authDataLength)
            m_keyed.Update(authData, authDataLength);
        m_keyed.Update(zeros, (16 - authDataLength % 16) % 16);
    }

    void Feed(const Chunk& chunk)
    {
        if (const size_t part = CipherPartOf(chunk, m_cipherLength))
            m_keyed.Update(chunk.bytes.data(), part);
        m_tag.Feed(chunk);
    }

    /** Takes ciphertext alone (when encrypting, where no tag follows it). */
    void Update(const CryptoPP::byte* bytes, size_t length) { m_keyed.Update(bytes, length); }

    bool Holds()
    {
        const CryptoPP::SecByteBlock tag = Tag();
        return CryptoPP::VerifyBufsEqual(tag.data(), m_tag.Tag().data(), m_tag.Tag().size());
    }

    /** The message's full tag, once all of its ciphertext was taken. */
    CryptoPP::SecByteBlock Tag()
    {
        CryptoPP::SecByteBlock tag(16);
        m_keyed.TruncatedFinal(tag.data(), tag.size());
        const uint64_t paddedAuth = (m_authDataLength + 15) / 16 * 16;
        CryptoPP::byte lengths[16];
        CryptoPP::PutWord(false, CryptoPP::BIG_ENDIAN_ORDER, lengths,
                          static_cast<CryptoPP::word64>((m_authDataLength ^ (paddedAuth + m_cipherLength)) * 8));
        CryptoPP::PutWord(false, CryptoPP::BIG_ENDIAN_ORDER, lengths + 8,
                          static_cast<CryptoPP::word64>(m_cipherLength * 8));
        CryptoPP::byte fix[16];
        GcmMultiply(lengths, m_h, fix);
        CryptoPP::xorbuf(tag.data(), fix, 16);
        return tag;
    }

private:
    CryptoPP::AuthenticatedSymmetricCipher& m_keyed;
    CryptoPP::byte m_h[16];
    uint64_t m_cipherLength;
    size_t m_authDataLength;
    TagCollector m_tag;
};

/**
 * GCM encryption with its two passes side by side: the counter mode of counterMode enciphers on this thread while
 * GHASH (through tagMode, keyed alike) takes the ciphertext on another; the output is the ciphertext and the tag.
 */
void EncryptGcmSideBySide(CryptoPP::BlockCipher& keyedCipher, CryptoPP::AuthenticatedSymmetricCipher& counterMode,
                          CryptoPP::AuthenticatedSymmetricCipher& tagMode, IDataProvider* input, uint64_t start,
                          uint64_t size, const uint8_t* authData, size_t authDataLength, size_t tagLength,
                          IDataProvider* output)
{
    CryptoPP::byte h[16] = {};
    keyedCipher.ProcessBlock(h);
    GcmTagFeed tagFeed(tagMode, h, authData, authDataLength, size, tagLength);
    CryptoPP::SecureWipeBuffer(h, sizeof h);
    RunCounterEncryptionWithTag(
        input, start, size, dynamic_cast<KeystreamAccess&>(counterMode).Keystream(),
        [&](const CryptoPP::byte* bytes, size_t length) { tagFeed.Update(bytes, length); },
        [&] {
            CryptoPP::SecByteBlock tag = tagFeed.Tag();
            tag.resize(tagLength);
            return tag;
        },
        output);
}

/**
 * EAX's tag over the ciphertext alone, without its counter mode: tag = N' ^ H' ^ OMAC2(C). The keyed object's tag of
 * an empty message is N' ^ H' ^ OMAC2(empty), and its CMAC gives both OMAC2 values.
 */
class EaxTagFeed
{
public:
    EaxTagFeed(EaxOverCipher& keyed, const uint8_t* authData, size_t authDataLength, uint64_t cipherLength,
               size_t tagLength)
        : m_mac(keyed.Mac()), m_block(m_mac.TagSize()), m_expected(m_block), m_two(m_block),
          m_cipherLength(cipherLength), m_tag(cipherLength, tagLength)
    {
        keyed.Update(authData, authDataLength);
        keyed.TruncatedFinal(m_expected.data(), m_block); // the CMAC starts afresh after it
        std::memset(m_two.data(), 0, m_block);
        m_two[m_block - 1] = 2;
        CryptoPP::SecByteBlock empty(m_block);
        m_mac.Update(m_two.data(), m_block);
        m_mac.Final(empty.data());
        CryptoPP::xorbuf(m_expected.data(), empty.data(), m_block);
        m_mac.Update(m_two.data(), m_block);
    }

    void Feed(const Chunk& chunk)
    {
        if (const size_t part = CipherPartOf(chunk, m_cipherLength))
            m_mac.Update(chunk.bytes.data(), part);
        m_tag.Feed(chunk);
    }

    bool Holds()
    {
        CryptoPP::SecByteBlock omac(m_block);
        m_mac.Final(omac.data());
        CryptoPP::xorbuf(m_expected.data(), omac.data(), m_block);
        return CryptoPP::VerifyBufsEqual(m_expected.data(), m_tag.Tag().data(), m_tag.Tag().size());
    }

private:
    CryptoPP::CMAC_Base& m_mac;
    size_t m_block;
    CryptoPP::SecByteBlock m_expected;
    CryptoPP::SecByteBlock m_two;
    uint64_t m_cipherLength;
    TagCollector m_tag;
};

/** CCM's tag covers the plaintext: the keyed object deciphers the window into nothing to check it. */
class FilterTagFeed
{
public:
    FilterTagFeed(CryptoPP::AuthenticatedSymmetricCipher& keyed, const uint8_t* authData, size_t authDataLength,
                  size_t tagLength)
        : m_filter(keyed, new CryptoPP::BitBucket, CryptoPP::AuthenticatedDecryptionFilter::MAC_AT_END,
                   static_cast<int>(tagLength))
    {
        m_filter.ChannelPut(CryptoPP::AAD_CHANNEL, authData, authDataLength);
    }

    void Feed(const Chunk& chunk) { m_filter.ChannelPut(CryptoPP::DEFAULT_CHANNEL, chunk.bytes.data(), chunk.length); }

    bool Holds()
    {
        m_filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
        return m_filter.GetLastResult();
    }

private:
    CryptoPP::AuthenticatedDecryptionFilter m_filter;
};

/**
 * Decrypts in two readings (RunTwoReadingDecryption) with the checks of mode: GCM's tag over the ciphertext, checked
 * again while the plaintext is written; EAX's tag over the ciphertext, or CCM's deciphering into nothing, and a
 * fingerprint of the window in both readings.
 */
void DecryptInTwoReadings(CipherModeId mode, ModeObject& check, ModeObject& recheck, ModeObject& counter,
                          ModeObject& twin, IDataProvider* input, uint64_t start, uint64_t size,
                          const uint8_t* authData, size_t authDataLength, size_t tagLength, IDataProvider* output,
                          int32_t* authOK)
{
    const uint64_t cipherLength = size - tagLength;
    const size_t authLength = authData ? authDataLength : 0;
    TwoReadingChecks checks;
    std::optional<GcmTagFeed> gcmCheck;
    std::optional<GcmTagFeed> gcmRecheck;
    std::optional<EaxTagFeed> eaxCheck;
    std::optional<FilterTagFeed> ccmCheck;
    WindowFingerprint print;
    CryptoPP::SecByteBlock firstPrint;
    if (mode == CipherModeId::GCM) {
        CryptoPP::byte h[16] = {};
        counter.cipher->ProcessBlock(h);
        gcmCheck.emplace(*check.mode, h, authData, authLength, cipherLength, tagLength);
        gcmRecheck.emplace(*recheck.mode, h, authData, authLength, cipherLength, tagLength);
        CryptoPP::SecureWipeBuffer(h, sizeof h);
        checks.check = [&](const Chunk& chunk) { gcmCheck->Feed(chunk); };
        checks.checkHolds = [&] { return gcmCheck->Holds(); };
        checks.recheck = [&](const Chunk& chunk) { gcmRecheck->Feed(chunk); };
        checks.recheckHolds = [&] { return gcmRecheck->Holds(); };
    } else {
        if (mode == CipherModeId::EAX) {
            eaxCheck.emplace(dynamic_cast<EaxOverCipher&>(*check.mode), authData, authLength, cipherLength, tagLength);
            checks.check = [&](const Chunk& chunk) { eaxCheck->Feed(chunk); };
            checks.checkHolds = [&] { return eaxCheck->Holds(); };
        } else {
            ccmCheck.emplace(*check.mode, authData, authLength, tagLength);
            checks.check = [&](const Chunk& chunk) { ccmCheck->Feed(chunk); };
            checks.checkHolds = [&] { return ccmCheck->Holds(); };
        }
        print.Begin();
        checks.checkAside = [&](const Chunk& chunk) { print.Feed(chunk); };
        checks.recheck = [&](const Chunk& chunk) { print.Feed(chunk); };
        const auto holds = checks.checkHolds;
        checks.checkHolds = [&, holds] {
            firstPrint = print.End();
            print.Begin();
            return holds();
        };
        checks.recheckHolds = [&] {
            const CryptoPP::SecByteBlock secondPrint = print.End();
            return CryptoPP::VerifyBufsEqual(firstPrint.data(), secondPrint.data(), secondPrint.size());
        };
    }
    // GCM's counter can be set to any block: a second object deciphers half of every chunk beside the first.
    std::optional<SplitKeystream> split;
    if (mode == CipherModeId::GCM && twin.mode) {
        auto& first = dynamic_cast<GcmOverCipher&>(*counter.mode);
        auto& second = dynamic_cast<GcmOverCipher&>(*twin.mode);
        split.emplace(SplitKeystream{second.Keystream(), [&first, &second](int which, uint64_t offset) {
                                         (which == 0 ? first : second).SeekKeystream(offset);
                                     }});
    }
    RunTwoReadingDecryption(input, start, size, cipherLength, checks,
                            dynamic_cast<KeystreamAccess&>(*counter.mode).Keystream(), output, authOK,
                            split ? &*split : nullptr);
}

} // namespace

int ProcessBlockModeOperation(CipherModeId mode, BlockCipherMaker makeCipher, TESSARIN_PLAIN_OPERATION_PARAMS)
{
    return GuardCipherOperation(errorText, errorTextSize, [&] {
        if (direction != CipherDirection::Encrypt && direction != CipherDirection::Decrypt)
            ThrowInvalidOperation();
        const bool encryption = direction == CipherDirection::Encrypt;
        // ECB and CBC run the cipher backwards to decrypt; CFB, OFB and CTR always run it forwards.
        const bool forward = encryption || (mode != CipherModeId::ECB && mode != CipherModeId::CBC);
        const std::unique_ptr<CryptoPP::BlockCipher> cipher = makeCipher(forward);
        const std::unique_ptr<CryptoPP::SymmetricCipher> modeObject = PlainModeOver(mode, encryption, *cipher);
        // CBC's IV may repeat without revealing a keystream; CFB, OFB and CTR reuse theirs with an empty IV.
        const bool needsUniqueIv = mode != CipherModeId::ECB && mode != CipherModeId::CBC;
        // CTR's blocks are independent of each other: a second object ciphers half of every chunk beside the first.
        std::unique_ptr<CryptoPP::BlockCipher> twinCipher;
        std::unique_ptr<CryptoPP::SymmetricCipher> twin;
        if (mode == CipherModeId::CTR && size > kChunkSize) {
            twinCipher = makeCipher(true);
            twin = PlainModeOver(mode, encryption, *twinCipher);
        }
        return KeyAndRunPlain(*modeObject, needsUniqueIv, input, start, size, output, key, keyLength, useIV, iv,
                              ivLength, padding, direction, errorText, errorTextSize, twin.get());
    });
}

int ProcessAuthenticatedOperation(CipherModeId mode, BlockCipherMaker makeCipher, TESSARIN_AUTH_OPERATION_PARAMS)
{
    if (authOK)
        *authOK = 0;
    return GuardCipherOperation(errorText, errorTextSize, [&] {
        if (direction != CipherDirection::Encrypt && direction != CipherDirection::Decrypt)
            ThrowInvalidOperation();
        const bool encryption = direction == CipherDirection::Encrypt;
        const bool isCcm = mode == CipherModeId::CCM;
        // All three modes run the cipher forwards only.
        const std::unique_ptr<CryptoPP::BlockCipher> cipher = makeCipher(true);
        const std::unique_ptr<CryptoPP::AuthenticatedSymmetricCipher> modeObject =
            AuthenticatedModeOver(mode, encryption, *cipher);
        // EAX's tag is a CMAC of the cipher's block; GCM and CCM make 16 bytes at most (and refuse other blocks
        // themselves when keyed, with their own text).
        const auto blockSize = static_cast<int32_t>(cipher->BlockSize());
        if (mode == CipherModeId::EAX || blockSize == 16)
            CheckTagSize(mode, tagSize, blockSize, direction);
        if (ivLength == 0 && encryption)
            throw CryptoPP::InvalidArgument(kEmptyIvText);
        if (keyLength == 0 && encryption)
            throw CryptoPP::InvalidArgument(kEmptyKeyText);

        if (encryption) {
            if (!KeyAuthenticated(*modeObject, isCcm, size, key, keyLength, iv, ivLength, authDataLength, tagSize,
                                  errorText, errorTextSize))
                return 0;
            // GCM's counter mode and GHASH are independent passes over the ciphertext: run them side by side.
            if (mode == CipherModeId::GCM && blockSize == 16 && size <= kGcmMaxMessage &&
                (padding == CipherPadding::None || padding == CipherPadding::Default)) {
                const std::unique_ptr<CryptoPP::BlockCipher> tagCipher = makeCipher(true);
                const std::unique_ptr<CryptoPP::AuthenticatedSymmetricCipher> tagMode =
                    AuthenticatedModeOver(mode, true, *tagCipher);
                if (!KeyAuthenticated(*tagMode, false, size, key, keyLength, iv, ivLength, authDataLength, tagSize,
                                      errorText, errorTextSize))
                    return 0;
                EncryptGcmSideBySide(*cipher, *modeObject, *tagMode, input, start, size, authData,
                                     authData ? authDataLength : 0, tagSize != 0 ? static_cast<size_t>(tagSize) : 16,
                                     output);
                return 1;
            }
            RunAuthenticatedEncryption(input, start, size, authData, authDataLength, tagSize, padding, *modeObject,
                                       output);
            return 1;
        }
        if (isCcm && size < static_cast<uint64_t>(tagSize))
            throw CryptoPP::InvalidArgument(kShortMacText);
        const uint64_t messageLength = isCcm ? size - static_cast<uint64_t>(tagSize) : 0;
        // More objects keyed alike: the tag is checked over the whole window before anything is written.
        const auto keyedObject = [&]() -> ModeObject {
            ModeObject object{makeCipher(true), nullptr};
            object.mode = AuthenticatedModeOver(mode, false, *object.cipher);
            if (!KeyAuthenticated(*object.mode, isCcm, messageLength, key, keyLength, iv, ivLength, authDataLength,
                                  tagSize, errorText, errorTextSize))
                object.mode.reset();
            return object;
        };

        // GCM, EAX and CCM are a counter mode and a tag: the tag is checked in a first reading, and the counter
        // mode alone writes the plaintext in a second (GCM and CCM take 16-byte blocks only, and refuse others
        // with their own text when keyed).
        const size_t tagLength = tagSize != 0 ? static_cast<size_t>(tagSize) : static_cast<size_t>(blockSize);
        if (tagSize >= (isCcm ? 1 : 0) && size >= tagLength && (mode == CipherModeId::EAX || blockSize == 16) &&
            (mode != CipherModeId::GCM || size - tagLength <= kGcmMaxMessage) &&
            (padding == CipherPadding::None || padding == CipherPadding::Default)) {
            ModeObject check = keyedObject();
            ModeObject recheck = check.mode ? keyedObject() : ModeObject{};
            ModeObject counter = recheck.mode ? keyedObject() : ModeObject{};
            if (!counter.mode)
                return 0;
            ModeObject twin = mode == CipherModeId::GCM && size - tagLength > kChunkSize ? keyedObject() : ModeObject{};
            DecryptInTwoReadings(mode, check, recheck, counter, twin, input, start, size, authData, authDataLength,
                                 tagLength, output, authOK);
            return 1;
        }
        const ModeObject checkObject = keyedObject();
        if (!checkObject.mode || !KeyAuthenticated(*modeObject, isCcm, messageLength, key, keyLength, iv, ivLength,
                                                   authDataLength, tagSize, errorText, errorTextSize))
            return 0;
        RunAuthenticatedDecryption(input, start, size, authData, authDataLength, tagSize, padding, *checkObject.mode,
                                   *modeObject, output, authOK);
        return 1;
    });
}

int DispatchCipherMode(const BlockModeOperations& operations, int32_t blockSize, TESSARIN_BLOCK_ENTRY_PARAMS)
{
    // The flag reads "verified" only after an authenticated decryption whose tag checked.
    if (authOK)
        *authOK = 0;
    return GuardCipherOperation(errorText, errorTextSize, [&] {
        const auto index = static_cast<uint32_t>(mode);
        if (index <= static_cast<uint32_t>(CipherModeId::CTR)) {
            return operations.plain[index](input, start, size, output, key, keyLength,
                                           mode == CipherModeId::ECB ? 0 : 1, iv, ivLength, padding, direction,
                                           errorText, errorTextSize);
        }
        if (index <= static_cast<uint32_t>(CipherModeId::EAX)) {
            const int32_t tag = (mode == CipherModeId::CCM && tagSize == 0) ? blockSize : tagSize;
            return operations.authenticated[index - static_cast<uint32_t>(CipherModeId::CCM)](
                input, start, size, output, key, keyLength, iv, ivLength, authData, authDataLength, tag, padding,
                direction, authOK, errorText, errorTextSize);
        }
        throw CryptoPP::InvalidArgument(kInvalidModeText + std::to_string(static_cast<int32_t>(mode)));
    });
}

} // namespace tessarin::cipher
