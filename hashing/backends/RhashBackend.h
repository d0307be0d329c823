// SPDX-License-Identifier: GPL-3.0-or-later
// The LibRHash rows: HAS-160, GOST R 34.11-2012 and -94, EDON-R, streamed over a provider window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IDataProvider;
struct rhash_context;

/**
 * One LibRHash computation: Init, any number of Updates, Final. Objects are plain values built on the
 * caller's stack and used for one digest; the context is undefined before Init.
 */
class IStreamHash
{
public:
    virtual bool Init() = 0;
    virtual void Update(const void* data, uint32_t length) = 0;
    /** Writes GetDigestSize() bytes. */
    virtual void Final(uint8_t* digest) = 0;
    virtual uint32_t GetDigestSize() const = 0;

protected:
    ~IStreamHash() = default;
};

/** A row over one of LibRHash's public algorithm ids; the library keeps the context on its heap. */
class CRhashLibraryHash : public IStreamHash
{
public:
    CRhashLibraryHash(const CRhashLibraryHash&) = delete;
    CRhashLibraryHash& operator=(const CRhashLibraryHash&) = delete;

    bool Init() override;
    void Update(const void* data, uint32_t length) override;
    void Final(uint8_t* digest) override;
    uint32_t GetDigestSize() const override { return m_digestSize; }

protected:
    CRhashLibraryHash(unsigned hashId, uint32_t digestSize) : m_hashId(hashId), m_digestSize(digestSize) {}
    ~CRhashLibraryHash();

private:
    unsigned m_hashId;
    uint32_t m_digestSize;
    rhash_context* m_context = nullptr;
};

/** "HAS-160" (row 164), 20 bytes. */
class CHas160Hash final : public CRhashLibraryHash
{
public:
    CHas160Hash();
};

/** "GOST12-256" (row 165): GOST R 34.11-2012 with the 256-bit output, 32 bytes. */
class CGost12_256Hash final : public CRhashLibraryHash
{
public:
    CGost12_256Hash();
};

/** "GOST12-512" (row 166): GOST R 34.11-2012 with the 512-bit output, 64 bytes. */
class CGost12_512Hash final : public CRhashLibraryHash
{
public:
    CGost12_512Hash();
};

/** "GOST94" (row 167): GOST R 34.11-94 with the test parameter set, 32 bytes. */
class CGost94Hash final : public CRhashLibraryHash
{
public:
    CGost94Hash();
};

/** "GOST94 (CryptoPro)" (row 168): GOST R 34.11-94 with the CryptoPro parameter set, 32 bytes. */
class CGost94CryptoProHash final : public CRhashLibraryHash
{
public:
    CGost94CryptoProHash();
};

/** "EDONR-256" (row 170), 32 bytes. */
class CEdonR256Hash final : public CRhashLibraryHash
{
public:
    CEdonR256Hash();
};

/** "EDONR-512" (row 172), 64 bytes. */
class CEdonR512Hash final : public CRhashLibraryHash
{
public:
    CEdonR512Hash();
};

/**
 * EDON-R 224 and 384, which the library has no public id for: its own init for them over the update and final
 * of EDON-R 256 and 512, with the context held in the object.
 */
class CEdonRTruncatedHash : public IStreamHash
{
public:
    bool Init() override;
    void Update(const void* data, uint32_t length) override;
    void Final(uint8_t* digest) override;
    uint32_t GetDigestSize() const override { return m_wide ? 48 : 28; }

protected:
    explicit CEdonRTruncatedHash(bool wide) : m_wide(wide) {}
    ~CEdonRTruncatedHash() = default;

private:
    bool m_wide;
    alignas(8) unsigned char m_context[272] = {};
};

/** "EDONR-224" (row 169), 28 bytes. */
class CEdonR224Hash final : public CEdonRTruncatedHash
{
public:
    CEdonR224Hash() : CEdonRTruncatedHash(false) {}
};

/** "EDONR-384" (row 171), 48 bytes. */
class CEdonR384Hash final : public CEdonRTruncatedHash
{
public:
    CEdonR384Hash() : CEdonRTruncatedHash(true) {}
};

/**
 * The digest of the provider's bytes [start, start + size) as two upper-case hex digits per byte, in the
 * library's byte order. Read in large blocks at explicit offsets; the provider's position is never moved.
 * Empty when a read fails or the data ends before the window does, so that a partial digest is never shown as
 * the window's. An empty window reads nothing and gives the empty message's digest.
 */
std::string RunStreamHash(IStreamHash& hash, IDataProvider* provider, uint64_t start, uint64_t size);

/** The row functions: RunStreamHash with the row's class. Shown unchanged; empty means failure. */
std::string ComputeHash_HAS_160(IDataProvider* provider, uint64_t start, uint64_t size);
std::string ComputeHash_GOST12_256(IDataProvider* provider, uint64_t start, uint64_t size);
std::string ComputeHash_GOST12_512(IDataProvider* provider, uint64_t start, uint64_t size);
std::string ComputeHash_GOST94(IDataProvider* provider, uint64_t start, uint64_t size);
std::string ComputeHash_GOST94_CryptoPro(IDataProvider* provider, uint64_t start, uint64_t size);
std::string ComputeHash_EDONR_224(IDataProvider* provider, uint64_t start, uint64_t size);
std::string ComputeHash_EDONR_256(IDataProvider* provider, uint64_t start, uint64_t size);
std::string ComputeHash_EDONR_384(IDataProvider* provider, uint64_t start, uint64_t size);
std::string ComputeHash_EDONR_512(IDataProvider* provider, uint64_t start, uint64_t size);

using StreamHashRowFn = std::string (*)(IDataProvider* provider, uint64_t start, uint64_t size);

/** The row function of a LibRHash row id (164 to 172), or null for any other id. */
StreamHashRowFn FindStreamHashRow(uint32_t id);
