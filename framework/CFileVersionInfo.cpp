// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CFileVersionInfo.h"

#include "platform/sys/ElfSection.h"

#include <cstdio>
#include <cstring>

namespace {

// Loads a version block from an ELF section, answers name lookups in it, and cuts version texts to
// three components. Read keeps the raw section in m_block, decodes its first 20 bytes into
// m_fixed, then fills the string members through QueryString, which scans the same block. The
// major and minor numbers come last because they are parsed from m_fileVersion. ShortenVersionText
// stands alone and uses none of this state.
constexpr std::string_view kSectionName = ".tessarin_version";
constexpr std::size_t kFixedSize = 5 * 4;

std::uint32_t Le32(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    // Goes from the highest byte down, so the bytes BD 04 EF FE give 0xFEEF04BD. The cast keeps
    // bytes from 0x80 up from being sign-extended into the result.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

void CFileVersionInfo::Reset()
{
    m_block.clear();
    m_fixed = {};
    m_major = m_minor = 0;
    for (std::string* s : {&m_companyName, &m_fileDescription, &m_fileVersion, &m_internalName, &m_legalCopyright,
                           &m_originalFilename, &m_productName, &m_productVersion})
        s->clear();
}

bool CFileVersionInfo::Read(const std::string& path)
{
    Reset();
    // The size check has to precede the Le32 calls, which index the fixed part without bounds
    // checks.
    if (!tessarin::sys::ReadElfSection(path, kSectionName, m_block) || m_block.size() < kFixedSize) {
        m_block.clear();
        return false;
    }
    m_fixed = {Le32(m_block, 0), Le32(m_block, 4), Le32(m_block, 8), Le32(m_block, 12), Le32(m_block, 16)};
    m_companyName = QueryString("CompanyName");
    m_fileDescription = QueryString("FileDescription");
    m_fileVersion = QueryString("FileVersion");
    m_internalName = QueryString("InternalName");
    m_legalCopyright = QueryString("LegalCopyright");
    m_originalFilename = QueryString("OriginalFilename");
    m_productName = QueryString("ProductName");
    m_productVersion = QueryString("ProductVersion");
    unsigned major = 0, minor = 0;
    // One number is enough: "7" gives major 7 and minor 0.
    if (std::sscanf(m_fileVersion.c_str(), "%u.%u", &major, &minor) >= 1) {
        m_major = major;
        m_minor = minor;
    }
    // With a wrong signature the result is false, but the strings and fixed fields read above stay
    // filled.
    return m_fixed.signature == kVersionSignature;
}

std::string CFileVersionInfo::QueryString(std::string_view name) const
{
    // "Name\0Value\0" pairs after the fixed part, ended by an empty name (or the end of the block).
    std::size_t pos = kFixedSize;
    while (pos < m_block.size()) {
        const std::size_t nameEnd = m_block.find('\0', pos);
        if (nameEnd == std::string::npos || nameEnd == pos)
            break;
        const std::size_t valueEnd = m_block.find('\0', nameEnd + 1);
        // A value without its terminating zero counts as missing.
        if (valueEnd == std::string::npos)
            break;
        if (std::string_view(m_block).substr(pos, nameEnd - pos) == name)
            return m_block.substr(nameEnd + 1, valueEnd - nameEnd - 1);
        pos = valueEnd + 1;
    }
    return {};
}

bool ShortenVersionText(std::size_t outputSize, std::string_view versionText, std::string& out)
{
    out.clear();
    if (outputSize == 0)
        return false;
    if (versionText.find(',') == std::string_view::npos) {
        out = std::string(versionText.substr(0, outputSize - 1));
        int dots = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if (out[i] == '.' && ++dots == 3) {
                out.resize(i);
                return true;
            }
        }
        return false;
    }
    // The resource-script form: "1, 4, 2, 7".
    std::size_t remaining = outputSize - 1;
    std::size_t pos = 0;
    for (int component = 1; component <= 3; ++component) {
        const std::size_t comma = versionText.find(',', pos);
        const std::string_view part =
            versionText.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        // Every component but the first also needs room for its dot. With outputSize 4, "1.4" uses
        // all 3 bytes and ".2" fails, leaving "1.4" in out.
        const std::size_t needed = part.size() + (component > 1 ? 1 : 0);
        if (needed > remaining)
            return false;
        if (component > 1)
            out.push_back('.');
        out.append(part);
        remaining -= needed;
        if (comma == std::string_view::npos)
            return component == 3;
        pos = comma + 2;
        // A text ending in a comma puts pos past its end, where substr would throw.
        if (pos > versionText.size())
            return component == 3;
    }
    return true;
}
