// SPDX-License-Identifier: GPL-3.0-or-later
// Files and buffers of the key pages: providers released by scope, secrets wiped after use, input decoding,
// typed paths and the names of generated key files.
#pragma once

#include "data/IDataProvider.h"
#include "platform/sys/LocalTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ReleaseProvider
{
    void operator()(IDataProvider* provider) const
    {
        if (provider)
            provider->Release();
    }
};
/** A provider released when it goes out of scope. */
using ProviderPtr = std::unique_ptr<IDataProvider, ReleaseProvider>;

/** Bytes of a seed or a key: wiped when they are dropped. */
class SecretBytes
{
public:
    SecretBytes() = default;
    explicit SecretBytes(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes() { Wipe(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    void Wipe();

private:
    std::vector<std::uint8_t> m_bytes;
};

/** An open, writable, empty memory provider (4096 bytes reserved); null when memory fails. */
ProviderPtr NewMemoryProvider();
/** Zero-fills a memory provider's block (key material, plaintexts); null and files are left alone. */
void WipeMemoryProvider(IDataProvider* provider);
/** A file opened for reading; null when it does not open. */
ProviderPtr OpenInputFile(const std::string& path);

/**
 * Decodes a window by the data format index (1 hex text, 2 Base64, 3 Base64 URL) into a new memory provider;
 * null with the reason in error.
 */
ProviderPtr DecodeInputData(IDataProvider* input, std::uint64_t start, std::uint64_t size, int format,
                            std::string& error);

/** A path typed by the user: '\' taken as '/', relative paths against the program's folder. */
std::string ResolvePath(std::string path);
/** The path without the extension of its file name (from its last '.'); the whole path when there is none. */
std::string PathWithoutExtension(const std::string& path);

/** The key files of one generation, by form; empty names for the forms not asked for. */
struct KeyFileSet
{
    std::string publicBin, privateBin, publicHex, privateHex, publicPem, privatePem;
};
struct KeyForms
{
    bool derBinary, derHex, pem;
};
/**
 * Names folder + "PublicKey_" / "PrivateKey_" + (tag + "_") + the time as YYYY_MM_DD_hh_mm_ss + ".bin", ".hex"
 * or "_PEM.txt". When a name of the asked forms is taken already (a file of a generation in the same second, any
 * other entry, a dangling link too), the time gets "_2", "_3", ... until none is, so one set always shares one stamp.
 */
KeyFileSet ChooseKeyFileNames(const std::string& folder, const std::string& tag, const tessarin::sys::LocalTime& time,
                              KeyForms forms);
