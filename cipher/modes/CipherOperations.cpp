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
#include <cryptopp/gcm.h>
#include <cryptopp/modes.h>

#include <cstring>
#include <string>

namespace tessarin::cipher {

void ThrowInvalidOperation()
{
    throw CryptoPP::InvalidArgument(kInvalidOperationText);
}

int KeyAndRunPlain(CryptoPP::SymmetricCipher& cipher, bool needsUniqueIv, TESSARIN_PLAIN_OPERATION_PARAMS)
{
    if (needsUniqueIv && useIV != 0 && ivLength == 0 && direction == CipherDirection::Encrypt)
        throw CryptoPP::InvalidArgument(kEmptyIvText);
    if (!SetCipherKeyAndIV(cipher, key, keyLength, useIV, iv, ivLength, errorText, errorTextSize))
        return 0;
    return RunCipherPipeline(input, start, size, output, padding, cipher, errorText, errorTextSize);
}

namespace {

// The authenticated modes over a cipher object that the operation owns: the library's CCM, GCM and EAX
// bodies are compiled once instead of once per row.
template <class ModeBase>
class ModeOverCipher : public ModeBase
{
public:
    ModeOverCipher(CryptoPP::BlockCipher& cipher, bool encryption) : m_cipher(cipher), m_encryption(encryption) {}
    bool IsForwardTransformation() const override { return m_encryption; }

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

    /** J0 of the IV last set. */
    const CryptoPP::byte* PreCounter() const { return m_j0.data(); }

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

class EaxOverCipher final : public CryptoPP::EAX_Base
{
public:
    EaxOverCipher(CryptoPP::BlockCipher& cipher, bool encryption) : m_cmac(cipher), m_encryption(encryption) {}
    bool IsForwardTransformation() const override { return m_encryption; }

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
        return KeyAndRunPlain(*modeObject, needsUniqueIv, input, start, size, output, key, keyLength, useIV, iv,
                              ivLength, padding, direction, errorText, errorTextSize);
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

        if (encryption) {
            if (!KeyAuthenticated(*modeObject, isCcm, size, key, keyLength, iv, ivLength, authDataLength, tagSize,
                                  errorText, errorTextSize))
                return 0;
            return RunAuthenticatedEncryption(input, start, size, authData, authDataLength, tagSize, padding,
                                              *modeObject, output, errorText, errorTextSize);
        }
        if (isCcm && size < static_cast<uint64_t>(tagSize))
            throw CryptoPP::InvalidArgument(kShortMacText);
        const uint64_t messageLength = isCcm ? size - static_cast<uint64_t>(tagSize) : 0;
        const uint64_t gcmTag = tagSize == 0 ? 16 : static_cast<uint64_t>(tagSize);
        if (mode == CipherModeId::GCM && blockSize == 16 && size >= gcmTag && size - gcmTag <= kGcmMaxMessage &&
            (padding == CipherPadding::None || padding == CipherPadding::Default)) {
            // GCM checks its tag at the cost of one GHASH pass: see RunGcmDecryption.
            GcmOverCipher checkObject(*cipher, true);
            const std::unique_ptr<CryptoPP::BlockCipher> writeCipher = makeCipher(true);
            GcmOverCipher writeObject(*writeCipher, true);
            if (!KeyAuthenticated(checkObject, false, 0, key, keyLength, iv, ivLength, authDataLength, tagSize,
                                  errorText, errorTextSize) ||
                !KeyAuthenticated(writeObject, false, 0, key, keyLength, iv, ivLength, authDataLength, tagSize,
                                  errorText, errorTextSize))
                return 0;
            return RunGcmDecryption(input, start, size, authData, authDataLength, static_cast<size_t>(gcmTag), *cipher,
                                    checkObject.PreCounter(), checkObject, writeObject, output, authOK, errorText,
                                    errorTextSize);
        }
        // A second object, keyed alike, checks the whole window before the first writes anything.
        const std::unique_ptr<CryptoPP::BlockCipher> checkCipher = makeCipher(true);
        const std::unique_ptr<CryptoPP::AuthenticatedSymmetricCipher> checkObject =
            AuthenticatedModeOver(mode, encryption, *checkCipher);
        if (!KeyAuthenticated(*checkObject, isCcm, messageLength, key, keyLength, iv, ivLength, authDataLength, tagSize,
                              errorText, errorTextSize) ||
            !KeyAuthenticated(*modeObject, isCcm, messageLength, key, keyLength, iv, ivLength, authDataLength, tagSize,
                              errorText, errorTextSize))
            return 0;
        return RunAuthenticatedDecryption(input, start, size, authData, authDataLength, tagSize, padding, *checkObject,
                                          *modeObject, output, authOK, errorText, errorTextSize);
    });
}

int DispatchCipherMode(const BlockModeOperations& operations, int32_t blockSize, TESSARIN_BLOCK_ENTRY_PARAMS)
{
    // The flag reads "verified" only after an authenticated decryption whose tag checked.
    if (authOK)
        *authOK = 0;
    const auto index = static_cast<uint32_t>(mode);
    if (index <= static_cast<uint32_t>(CipherModeId::CTR)) {
        return operations.plain[index](input, start, size, output, key, keyLength, mode == CipherModeId::ECB ? 0 : 1,
                                       iv, ivLength, padding, direction, errorText, errorTextSize);
    }
    if (index <= static_cast<uint32_t>(CipherModeId::EAX)) {
        const int32_t tag = (mode == CipherModeId::CCM && tagSize == 0) ? blockSize : tagSize;
        return operations.authenticated[index - static_cast<uint32_t>(CipherModeId::CCM)](
            input, start, size, output, key, keyLength, iv, ivLength, authData, authDataLength, tag, padding, direction,
            authOK, errorText, errorTextSize);
    }
    SetErrorText(errorText, errorTextSize, (kInvalidModeText + std::to_string(static_cast<int32_t>(mode))).c_str());
    return 0;
}

} // namespace tessarin::cipher
