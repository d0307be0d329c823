// SPDX-License-Identifier: GPL-3.0-or-later
// The version information that the build writes into an executable (cmake/TessarinVersionInfo.cmake:
// an ELF section ".tessarin_version"), read back from the file given, and the three-part version text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/** The fixed part of the block; signature is 0xFEEF04BD when valid. */
struct VersionFixedInfo
{
    std::uint32_t signature = 0;
    std::uint32_t fileVersionMs = 0; // major << 16 | minor
    std::uint32_t fileVersionLs = 0; // patch << 16 | build
    std::uint32_t productVersionMs = 0;
    std::uint32_t productVersionLs = 0;
};

inline constexpr std::uint32_t kVersionSignature = 0xFEEF04BD;

class CFileVersionInfo
{
public:
    /**
     * Reads the version block of the file at path. True when the block was found and its signature is
     * right; missing strings stay empty. A file without a block gives false and leaves the strings empty.
     * Can be called again (the previous values are replaced).
     */
    bool Read(const std::string& path);

    const VersionFixedInfo& GetFixedInfo() const { return m_fixed; }
    /** The first two numbers of "FileVersion". */
    std::uint32_t GetFileVersionMajor() const { return m_major; }
    std::uint32_t GetFileVersionMinor() const { return m_minor; }

    const std::string& CompanyName() const { return m_companyName; }
    const std::string& FileDescription() const { return m_fileDescription; }
    const std::string& FileVersion() const { return m_fileVersion; }
    const std::string& InternalName() const { return m_internalName; }
    const std::string& LegalCopyright() const { return m_legalCopyright; }
    const std::string& OriginalFilename() const { return m_originalFilename; }
    const std::string& ProductName() const { return m_productName; }
    const std::string& ProductVersion() const { return m_productVersion; }

    /** The value of a string by its name ("ProductName", ...); empty when missing. */
    std::string QueryString(std::string_view name) const;

private:
    void Reset();

    std::string m_block;
    VersionFixedInfo m_fixed;
    std::uint32_t m_major = 0;
    std::uint32_t m_minor = 0;
    std::string m_companyName, m_fileDescription, m_fileVersion, m_internalName, m_legalCopyright, m_originalFilename,
        m_productName, m_productVersion;
};

/**
 * The first three components of a version text joined by '.', into out (at most outputSize - 1 bytes).
 * "1.4.2.7" gives "1.4.2" and true; "1.4.2" gives "1.4.2" and false; the resource form "1, 4, 2, 7" gives
 * "1.4.2" and true; "1, 4" gives "1.4" and false. False also when a component does not fit.
 */
bool ShortenVersionText(std::size_t outputSize, std::string_view versionText, std::string& out);
